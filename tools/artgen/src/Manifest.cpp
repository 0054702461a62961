/*
 * Turns manifest text into a ParseResult: typed entries plus a list of issues. parseManifest goes
 * line by line, cuts a line into a keyword and '|' fields, checks them and stores an entry; a bad
 * line adds an issue and the loop goes on, so one run can report many mistakes. Picture and frame
 * options pass through parseStyle, which overlays tokens on a PictureStyle and can therefore be
 * replayed by styleWithFamilies once the family rules are known. Maps kept for the whole parse
 * catch output files and frame names used twice. A frame joins the sheet line above it, so line
 * order matters there.
 */
#include "artgen/Manifest.h"

#include <cctype>
#include <charconv>
#include <map>
#include <set>
#include <sstream>

namespace artgen {
namespace {

// Inclusive limit for width and height alike; parseSize also prints it in its message, so the
// check and the text stay in step.
constexpr int kMaxPictureSide = 4096;

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Strips blanks and tabs from both ends only. A string of nothing but blanks gives b == e and so
// an empty result.
std::string trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && isBlank(s[b])) ++b;
    while (e > b && isBlank(s[e - 1])) --e;
    return s.substr(b, e - b);
}

// Always returns at least one field, so callers may read f[0] without a size check. Empty fields
// are kept: "a.png | 8x8 |" gives "a.png", "8x8" and "". The cut happens before any quote is
// looked at, so a '|' inside a quoted caption still ends the field.
std::vector<std::string> splitFields(const std::string& rest) {
    std::vector<std::string> fields;
    size_t start = 0;
    while (true) {
        size_t bar = rest.find('|', start);
        fields.push_back(trim(rest.substr(start, bar == std::string::npos ? std::string::npos : bar - start)));
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    return fields;
}

bool endsWith(const std::string& s, const std::string& suffix) {
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Succeeds only if the whole string is one decimal number that fits an int. from_chars takes a
// leading '-' but no '+' and no leading blanks, and reports overflow through ec. Comparing p with
// e rejects trailing text, so "12" passes and "12px" does not.
bool parseInt(const std::string& s, int& out) {
    if (s.empty()) return false;
    const char* b = s.data();
    const char* e = s.data() + s.size();
    auto [p, ec] = std::from_chars(b, e, out);
    return ec == std::errc() && p == e;
}

// "<w>x<h>", both within 1..kMaxPictureSide.
bool parseSize(const std::string& s, int& w, int& h, std::string& why) {
    size_t x = s.find('x');
    if (x == std::string::npos) {
        why = "size '" + s + "' is not <width>x<height>";
        return false;
    }
    // The cut is at the first 'x', so "64x32x2" leaves "32x2" for the height, which parseInt
    // refuses. w and h may already be written when this fails.
    if (!parseInt(s.substr(0, x), w) || !parseInt(s.substr(x + 1), h)) {
        why = "size '" + s + "' is not <width>x<height>";
        return false;
    }
    if (w < 1 || h < 1 || w > kMaxPictureSide || h > kMaxPictureSide) {
        why = "size '" + s + "' is outside 1.." + std::to_string(kMaxPictureSide);
        return false;
    }
    return true;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Two hex digits make one channel: "#ff8000" gives 15*16+15 = 255, 8*16+0 = 128 and 0. out is
// written only after all six digits have passed.
bool parseColour(const std::string& s, Rgb& out) {
    if (s.size() != 7 || s[0] != '#') return false;
    int v[6];
    for (int i = 0; i < 6; ++i)
        if ((v[i] = hexDigit(s[1 + i])) < 0) return false;
    out = Rgb{uint8_t(v[0] * 16 + v[1]), uint8_t(v[2] * 16 + v[3]), uint8_t(v[4] * 16 + v[5])};
    return true;
}

// Blank-separated tokens; a token may hold a double-quoted part with blanks
// (caption="two words"). An unterminated quote is an error.
bool tokenize(const std::string& s, std::vector<std::string>& tokens, std::string& why) {
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && isBlank(s[i])) ++i;
        if (i >= s.size()) break;
        std::string token;
        bool quoted = false;
        // Quotes only switch blank handling on and off and are dropped from the token, so
        // caption="two words" becomes the single token caption=two words. A bare pair of quotes
        // still produces an empty token.
        while (i < s.size() && (quoted || !isBlank(s[i]))) {
            if (s[i] == '"') {
                quoted = !quoted;
            } else {
                token += s[i];
            }
            ++i;
        }
        if (quoted) {
            why = "unterminated quote in '" + s + "'";
            return false;
        }
        tokens.push_back(token);
    }
    return true;
}

// "a,b,c": exactly n whole numbers.
bool parseInts(const std::string& s, int* out, int n) {
    size_t start = 0;
    for (int i = 0; i < n; ++i) {
        size_t comma = s.find(',', start);
        // A comma must be missing exactly when the last number is reached. For n = 3, "1,2" fails
        // at i = 1 because no comma follows, and "1,2,3,4" fails at i = 2 because one does.
        if ((comma == std::string::npos) != (i == n - 1)) return false;
        if (!parseInt(s.substr(start, comma == std::string::npos ? std::string::npos : comma - start), out[i]))
            return false;
        start = comma + 1;
    }
    return true;
}

// Overlays the options in field on style, left to right, so a later token overrides an earlier one
// and whatever is not named keeps its value. Whether a token is accepted depends on its text
// alone, not on the style passed in. It stops at the first bad token, with the earlier ones
// already applied.
bool parseStyle(const std::string& field, PictureStyle& style, std::string& why) {
    std::vector<std::string> tokens;
    if (!tokenize(field, tokens, why)) return false;
    for (const std::string& t : tokens) {
        if (t == "flat") {
            style.shape = Shape::Flat;
        } else if (t == "round") {
            style.shape = Shape::Round;
        } else if (t == "ellipse") {
            style.shape = Shape::Ellipse;
        } else if (t == "transparent") {
            style.transparent = true;
        } else if (t == "noborder") {
            style.border = false;
        } else if (t == "nocaption") {
            style.showCaption = false;
        } else if (t == "pot") {
            style.pot = true;
        } else if (!t.empty() && t[0] == '#') {
            Rgb c;
            if (!parseColour(t, c)) {
                why = "colour '" + t + "' is not #rrggbb";
                return false;
            }
            // A token starting with '#' can be read as a colour here because only a '#' at the
            // start of a whole line marks a comment.
            style.colour = c;
        } else if (t.rfind("ink=", 0) == 0) {
            Rgb c;
            if (!parseColour(t.substr(4), c)) {
                why = "'" + t + "' is not ink=#rrggbb";
                return false;
            }
            style.ink = c;
        } else if (t.rfind("alpha=", 0) == 0) {
            int a = 0;
            if (!parseInt(t.substr(6), a) || a < 0 || a > 255) {
                why = "'" + t + "' needs an alpha of 0..255";
                return false;
            }
            style.alpha = a;
        } else if (t.rfind("caption=", 0) == 0) {
            style.caption = t.substr(8);
        } else if (t.rfind("motif=", 0) == 0) {
            style.motif = t.substr(6);
        } else if (t == "nomotif") {
            // Lets an entry drop a motif that a family rule gave it, since entry options are
            // applied after the rules.
            style.motif.clear();
        } else if (t.rfind("scene=", 0) == 0) {
            style.scene = t.substr(6);
        } else if (t == "bare") {
            // bare brings transparent with it, and opaque clears both, so of "bare opaque" and
            // "opaque bare" the last word decides.
            style.bare = true;
            style.transparent = true;
        } else if (t == "opaque") {
            style.transparent = false;
            style.bare = false;
        } else if (t == "pressed") {
            style.pressed = true;
        } else if (t == "disabled") {
            style.disabled = true;
        } else if (t.rfind("head=", 0) == 0) {
            int v[3];
            // Only the diameter has a lower bound; x and y of the head may be negative, unlike
            // those of spot.
            if (!parseInts(t.substr(5), v, 3) || v[2] < 1) {
                why = "'" + t + "' is not head=<x>,<y>,<diameter>";
                return false;
            }
            style.headX = v[0], style.headY = v[1], style.headD = v[2];
        } else if (t.rfind("spot=", 0) == 0) {
            int v[2];
            if (!parseInts(t.substr(5), v, 2) || v[0] < 0 || v[1] < 0) {
                why = "'" + t + "' is not spot=<x>,<y>";
                return false;
            }
            style.spotX = v[0], style.spotY = v[1];
        } else {
            why = "unknown option '" + t + "'";
            return false;
        }
    }
    return true;
}

// The loop variable is unsigned so that UTF-8 bytes from 0x80 up are not seen as negative values
// below 0x20.
bool hasControlCharacter(const std::string& s) {
    for (unsigned char c : s)
        if (c < 0x20 || c == 0x7f) return true;
    return false;
}

}  // namespace

// A power of two has one bit set, and n - 1 flips it and the bits below: 64 & 63 is 0, while 96 &
// 95 is 64. The n > 0 test is needed because 0 would otherwise pass.
bool isPowerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }

bool matchesPattern(const std::string& pattern, const std::string& name) {
    // Iterative glob with one backtrack point for the last '*'.
    size_t p = 0, n = 0, star = std::string::npos, mark = 0;
    // Take "a*b" against "axbb". The star is noted at mark 1, 'x' is not 'b', so the star swallows
    // it and mark becomes 2. The first 'b' then matches but uses up the pattern with a letter
    // left, so the star takes that one too, and the last 'b' ends both strings.
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
            ++p, ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            mark = n;
        } else if (star != std::string::npos) {
            p = star + 1;
            n = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

bool parsePictureOptions(const std::string& options, PictureStyle& style, std::string& why) {
    return parseStyle(options, style, why);
}

// Builds the final style from defaults, then the matching rules in list order, then the entry's
// own options, so the entry wins over its families. The stored entry.style cannot be used as the
// top layer, because it does not tell an option that was written from a default. With no matching
// rule it is already the answer.
PictureStyle styleWithFamilies(const PictureEntry& entry, const std::vector<FamilyRule>& families) {
    PictureStyle style;
    std::string why;
    bool any = false;
    for (const FamilyRule& rule : families) {
        if (!matchesPattern(rule.pattern, entry.name)) continue;
        // The result is ignored because parseManifest has already run the same text through
        // parseStyle and kept only rules and entries that parsed.
        parseStyle(rule.options, style, why);
        any = true;
    }
    if (!any) return entry.style;
    parseStyle(entry.options, style, why);
    return style;
}

bool isSafeRelativePath(const std::string& name) {
    if (name.empty() || name[0] == '/' || name.find('\\') != std::string::npos || hasControlCharacter(name))
        return false;
    std::stringstream parts(name);
    std::string part;
    int count = 0;
    while (std::getline(parts, part, '/')) {
        ++count;
        // An empty part means a doubled slash, as in "a//b"; the dot names would make a path stay
        // put or climb out of its folder.
        if (part.empty() || part == "." || part == "..") return false;
    }
    // getline gives no empty last part for "a/", so a trailing slash needs its own test.
    return count > 0 && name.back() != '/';
}

std::string formatIssue(const std::string& file, const Issue& issue) {
    if (issue.line > 0) return file + ":" + std::to_string(issue.line) + ": " + issue.message;
    return file + ": " + issue.message;
}

ParseResult parseManifest(const std::string& text) {
    ParseResult result;
    Manifest& m = result.manifest;
    std::map<std::string, int> outputs;  // output file -> line that claimed it
    // Lives outside the line loop, so a frame name must be unique across all sheets, not just
    // within its own.
    std::map<std::string, int> frameNames;
    // Points into m.sheets, whose storage may move when a sheet is added. That is sound only
    // because the sheet branch clears it first and sets it again right after push_back; adding to
    // m.sheets elsewhere would leave it dangling.
    SheetEntry* currentSheet = nullptr;

    auto fail = [&](int line, std::string message) { result.issues.push_back(Issue{line, std::move(message)}); };
    // Every written file must be claimed once; returns false on a clash.
    auto claim = [&](int line, const std::string& name) {
        auto [it, fresh] = outputs.emplace(name, line);
        // emplace leaves an existing record alone, so it->second is the line that claimed the name
        // first.
        if (!fresh) fail(line, "'" + name + "' is already produced by line " + std::to_string(it->second));
        return fresh;
    };
    auto checkName = [&](int line, const std::string& name, const char* extension, const char* what) {
        if (!isSafeRelativePath(name)) {
            fail(line, std::string(what) + " name '" + name + "' is not a plain relative path");
            return false;
        }
        if (extension && !endsWith(name, extension)) {
            fail(line, std::string(what) + " name '" + name + "' must end in " + extension);
            return false;
        }
        return true;
    };
    auto parsePicture = [&](int line, const std::vector<std::string>& f, const char* what, PictureEntry& out) {
        if (f.size() < 2 || f.size() > 3) {
            fail(line, std::string(what) + " needs '<name> | <w>x<h> [| options]'");
            return false;
        }
        out.name = f[0];
        out.line = line;
        std::string why;
        if (!parseSize(f[1], out.width, out.height, why)) {
            fail(line, why);
            return false;
        }
        if (f.size() == 3 && !parseStyle(f[2], out.style, why)) {
            fail(line, why);
            return false;
        }
        // The raw text is kept beside the parsed style so that styleWithFamilies can replay it on
        // top of the family rules.
        if (f.size() == 3) out.options = f[2];
        if (out.style.pot && (!isPowerOfTwo(out.width) || !isPowerOfTwo(out.height))) {
            fail(line, "'" + out.name + "' is marked pot but " + f[1] + " is not a power of two");
            return false;
        }
        return true;
    };

    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    while (std::getline(in, raw)) {
        ++lineNo;
        // getline splits at '\n' only, so text with Windows line ends would otherwise keep a '\r'
        // and fail the control character check below.
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        const std::string line = trim(raw);
        if (line.empty() || line[0] == '#') continue;
        bool control = false;
        for (unsigned char c : line) control = control || ((c < 0x20 && c != '\t') || c == 0x7f);
        if (control) {
            fail(lineNo, "control character in line");
            continue;
        }
        size_t space = 0;
        while (space < line.size() && !isBlank(line[space])) ++space;
        const std::string keyword = line.substr(0, space);
        const std::string rest = trim(line.substr(space));
        if (rest.empty()) {
            fail(lineNo, "'" + keyword + "' without a name");
            continue;
        }
        const std::vector<std::string> f = splitFields(rest);

        if (keyword == "picture") {
            PictureEntry e;
            if (!parsePicture(lineNo, f, "picture", e)) continue;
            if (!checkName(lineNo, e.name, ".png", "picture") || !claim(lineNo, e.name)) continue;
            m.pictures.push_back(std::move(e));
        } else if (keyword == "sheet") {
            // Cleared before any check, so after a rejected sheet line its frames are reported
            // instead of slipping into the previous sheet.
            currentSheet = nullptr;
            if (f.size() > 2) {
                fail(lineNo, "sheet needs '<plist> [| <png>]'");
                continue;
            }
            SheetEntry s;
            s.plist = f[0];
            s.line = lineNo;
            if (!checkName(lineNo, s.plist, ".plist", "sheet")) continue;
            // The 6 is the length of ".plist", which checkName has just confirmed: "ui/a.plist"
            // gives "ui/a.png".
            s.texture = f.size() == 2 ? f[1] : s.plist.substr(0, s.plist.size() - 6) + ".png";
            if (!checkName(lineNo, s.texture, ".png", "sheet texture")) continue;
            if (!claim(lineNo, s.plist) || !claim(lineNo, s.texture)) continue;
            m.sheets.push_back(std::move(s));
            currentSheet = &m.sheets.back();
        } else if (keyword == "frame") {
            PictureEntry e;
            if (!parsePicture(lineNo, f, "frame", e)) continue;
            if (!currentSheet) {
                fail(lineNo, "frame '" + e.name + "' comes before any (valid) sheet line");
                continue;
            }
            if (hasControlCharacter(e.name) || e.name.find('/') != std::string::npos) {
                fail(lineNo, "frame name '" + e.name + "' may not hold '/' or control characters");
                continue;
            }
            auto [it, fresh] = frameNames.emplace(e.name, lineNo);
            if (!fresh) {
                fail(lineNo, "frame '" + e.name + "' is already defined on line " + std::to_string(it->second));
                continue;
            }
            currentSheet->frames.push_back(std::move(e));
        } else if (keyword == "sound") {
            SoundEntry s;
            s.name = f[0];
            s.line = lineNo;
            if (f.size() > 2) {
                fail(lineNo, "sound needs '<file> [| <hz>Hz <ms>ms [music]]'");
                continue;
            }
            // No extension is passed because two are allowed; they are tested just after.
            if (!checkName(lineNo, s.name, nullptr, "sound")) continue;
            if (!endsWith(s.name, ".wav") && !endsWith(s.name, ".mp3")) {
                fail(lineNo, "sound name '" + s.name + "' must end in .wav or .mp3");
                continue;
            }
            bool good = true;
            if (f.size() == 2) {
                std::vector<std::string> tokens;
                std::string why;
                // Emptying the tokens skips the loop below, so the message from tokenize is the
                // one reported.
                if (!tokenize(f[1], tokens, why)) tokens.clear(), good = false;
                for (const std::string& t : tokens) {
                    int v = 0;
                    if (t == "music") {
                        s.music = true;
                    } else if (endsWith(t, "Hz") && parseInt(t.substr(0, t.size() - 2), v) && v >= 50 && v <= 5000) {
                        s.frequency = v;
                    } else if (endsWith(t, "ms") && parseInt(t.substr(0, t.size() - 2), v) && v >= 20 && v <= 10000) {
                        s.milliseconds = v;
                    } else {
                        why = "sound option '" + t + "' is not <50..5000>Hz, <20..10000>ms or music";
                        good = false;
                        break;
                    }
                }
                if (!good) {
                    fail(lineNo, why);
                    continue;
                }
            }
            if (!claim(lineNo, s.name)) continue;
            m.sounds.push_back(std::move(s));
        } else if (keyword == "font") {
            FontEntry e{f[0], lineNo};
            if (f.size() != 1) {
                fail(lineNo, "font needs just '<file>.ttf'");
                continue;
            }
            // Claimed with the "fonts/" prefix, so it clashes with any other entry that names the
            // same file under that folder.
            if (!checkName(lineNo, e.file, ".ttf", "font") || !claim(lineNo, "fonts/" + e.file)) continue;
            if (e.file.find('/') != std::string::npos) {
                fail(lineNo, "font '" + e.file + "' must be a plain file name");
                continue;
            }
            m.fonts.push_back(std::move(e));
        } else if (keyword == "bmfont") {
            BitmapFontEntry e;
            e.name = f[0];
            e.line = lineNo;
            if (f.size() < 2 || f.size() > 3 || !parseInt(f[1], e.pixelSize) || e.pixelSize < 6 || e.pixelSize > 128) {
                fail(lineNo, "bmfont needs '<file>.fnt | <6..128 pixel size> [| <ttf>]'");
                continue;
            }
            e.ttf = f.size() == 3 ? f[2] : "DejaVuSans-Bold.ttf";
            if (!checkName(lineNo, e.name, ".fnt", "bitmap font")) continue;
            if (!isSafeRelativePath(e.ttf) || !endsWith(e.ttf, ".ttf")) {
                fail(lineNo, "bitmap font face '" + e.ttf + "' must be a .ttf file name");
                continue;
            }
            // A bitmap font claims two files: "big.fnt" also takes "big.png", so a picture of that
            // name is refused.
            const std::string page = e.name.substr(0, e.name.size() - 4) + ".png";
            if (!claim(lineNo, e.name) || !claim(lineNo, page)) continue;
            m.bitmapFonts.push_back(std::move(e));
        } else if (keyword == "family") {
            FamilyRule rule;
            rule.line = lineNo;
            if (f.size() != 2 || f[0].empty() || f[1].empty()) {
                fail(lineNo, "family needs '<name pattern> | <options>'");
                continue;
            }
            rule.pattern = f[0];
            rule.options = f[1];
            // Parsed into a throwaway style just to report a bad rule on its own line; the text
            // itself is what gets stored.
            PictureStyle probe;
            std::string why;
            if (!parseStyle(rule.options, probe, why)) {
                fail(lineNo, why);
                continue;
            }
            m.families.push_back(std::move(rule));
        } else if (keyword == "data") {
            DataEntry e{f[0], lineNo};
            if (f.size() != 1) {
                fail(lineNo, "data needs just '<file>'");
                continue;
            }
            if (!checkName(lineNo, e.name, nullptr, "data") || !claim(lineNo, e.name)) continue;
            m.data.push_back(std::move(e));
        } else {
            fail(lineNo, "unknown entry kind '" + keyword + "'");
        }
    }
    // Can only be judged once all lines are read, so these issues come last in the list, whatever
    // their line numbers.
    for (const SheetEntry& s : m.sheets)
        if (s.frames.empty()) fail(s.line, "sheet '" + s.plist + "' has no frames");
    return result;
}

}  // namespace artgen
