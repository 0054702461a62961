/*
 * Turns the merged manifest into placeholder pictures, packed sprite sheets, bitmap fonts, tones,
 * copied fonts and checked data files, with a tab-separated listing of the result. Each stage of
 * generate builds its bytes in memory and hands them to one shared Writer, and adds its listing
 * lines only when the write succeeded. Problems gather in one Report, so a bad entry is skipped
 * and the rest still run, while an unusable manifest or caption font ends the run before any
 * output. The previous listing is read early and replaced last, because the difference between it
 * and the names written this time decides which old files are deleted.
 */
#include "artgen/Generator.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace artgen {
namespace {

// The first folder of the ':'-separated font folder list that holds the
// file; the first folder when none does (the caller reports it).
fs::path fontFile(const std::string& fontDirs, const std::string& file) {
    fs::path first;
    size_t start = 0;
    while (start <= fontDirs.size()) {
        size_t end = fontDirs.find(':', start);
        if (end == std::string::npos) end = fontDirs.size();
        // Empty items, as in "a::b" or an empty list, are skipped instead of being taken as the
        // current folder.
        if (end > start) {
            const fs::path candidate = fs::path(fontDirs.substr(start, end - start)) / file;
            if (first.empty()) first = candidate;
            // With an error code, a folder that cannot be examined counts as not holding the file
            // instead of throwing.
            std::error_code ec;
            if (fs::is_regular_file(candidate, ec)) return candidate;
        }
        start = end + 1;
    }
    return first.empty() ? fs::path(file) : first;
}

// Empty pixels kept between packed frames and along the texture's edges.
constexpr int kGutter = 2;
// Largest texture side packFrames tries; the "does not fit" message in generate spells the same
// number out.
constexpr int kMaxTexture = 4096;
constexpr int kSampleRate = 22050;

// 32-bit FNV-1a, where the unsigned wraparound is part of the hash. Unlike std::hash it gives the
// same value on every platform, so a sound derived from its name stays the same from build to
// build.
uint32_t fnv1a(const std::string& s) {
    uint32_t h = 2166136261u;
    for (unsigned char c : s) {
        h ^= c;
        h *= 16777619u;
    }
    return h;
}

// Smallest power of two that is at least n: 26 gives 32, 32 stays 32, and anything up to 1 gives
// 1.
int nextPowerOfTwo(int n) {
    int p = 1;
    while (p < n) p <<= 1;
    return p;
}

// An empty file is a success with no bytes, so a caller that needs content must test for that
// itself. When the file cannot be opened, out keeps its old content.
bool readFile(const fs::path& path, std::vector<uint8_t>& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// Everything written goes through here: folders are made, a file whose bytes
// are already right is left alone (so its time stamp stays), and new bytes
// land through a temporary file and a rename.
class Writer {
public:
    Writer(fs::path root, Report& report) : root_(std::move(root)), report_(report) {}

    bool write(const std::string& name, const std::vector<uint8_t>& bytes) {
        // Recorded before the comparison with the disk, because a file left alone still belongs to
        // this run; generate deletes previously listed files that are missing from this set.
        written_.insert(name);
        const fs::path target = root_ / fs::path(name);
        std::vector<uint8_t> existing;
        std::error_code ec;
        if (fs::is_regular_file(target, ec) && readFile(target, existing) && existing == bytes) {
            ++report_.filesKept;
            return true;
        }
        fs::create_directories(target.parent_path(), ec);
        // The error code is tested and not the return value, which is also false when the folder
        // already exists.
        if (ec) {
            report_.errors.push_back("cannot make folder for '" + name + "': " + ec.message());
            return false;
        }
        // The temporary file sits beside its target, so the rename stays on one file system and
        // swaps the content in one step. The suffix is joined without a separator: "a.png" becomes
        // "a.png.artgen-tmp".
        fs::path temp = target;
        temp += ".artgen-tmp";
        {
            std::ofstream out(temp, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
            // Closing before the test flushes the buffer, so a full disk shows in the stream
            // state. A failed open ends up in the same branch, since writing to a failed stream
            // does nothing.
            out.close();
            if (!out) {
                report_.errors.push_back("cannot write '" + target.string() + "'");
                fs::remove(temp, ec);
                return false;
            }
        }
        fs::rename(temp, target, ec);
        if (ec) {
            // The message is built before the clean-up, which overwrites ec.
            report_.errors.push_back("cannot replace '" + target.string() + "': " + ec.message());
            fs::remove(temp, ec);
            return false;
        }
        ++report_.filesWritten;
        return true;
    }
    bool write(const std::string& name, const std::string& text) {
        return write(name, std::vector<uint8_t>(text.begin(), text.end()));
    }
    // A picture that cannot be encoded is reported under its file name and never reaches write, so
    // any file already on disk is left as it was.
    bool writePicture(const std::string& name, const Canvas& canvas) {
        std::vector<uint8_t> png;
        std::string error;
        if (!encodePng(canvas, png, error)) {
            report_.errors.push_back("'" + name + "': " + error);
            return false;
        }
        return write(name, png);
    }
    const std::set<std::string>& written() const { return written_; }

private:
    fs::path root_;
    // Held by reference, so the report must outlive the writer.
    Report& report_;
    // Names as passed to write, relative to root_.
    std::set<std::string> written_;
};

// ---------------------------------------------------------------- plists

pugi::xml_node startPlist(pugi::xml_document& doc) {
    // Nodes are saved in the order they are appended, so the declaration and doctype must come
    // before the root. The returned node is only a handle into doc, which has to stay alive while
    // it is filled.
    pugi::xml_node decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "UTF-8";
    doc.append_child(pugi::node_doctype)
        .set_value("plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\"");
    pugi::xml_node plist = doc.append_child("plist");
    plist.append_attribute("version") = "1.0";
    return plist.append_child("dict");
}

// A plist dict holds keys and values as alternating siblings, so every call must be followed by
// exactly one value element. The helpers below do that; for "rotated", generate appends the value
// itself.
void addKey(pugi::xml_node dict, const std::string& key) { dict.append_child("key").text().set(key.c_str()); }
void addString(pugi::xml_node dict, const std::string& key, const std::string& value) {
    addKey(dict, key);
    dict.append_child("string").text().set(value.c_str());
}
void addInteger(pugi::xml_node dict, const std::string& key, int value) {
    addKey(dict, key);
    dict.append_child("integer").text().set(value);
}
pugi::xml_node addDict(pugi::xml_node dict, const std::string& key) {
    addKey(dict, key);
    return dict.append_child("dict");
}

// Saved to memory, so that Writer can compare the bytes with the file on disk before touching it.
std::string saveXml(const pugi::xml_document& doc) {
    std::ostringstream out;
    doc.save(out, "\t", pugi::format_default, pugi::encoding_utf8);
    return out.str();
}

std::string pair(int a, int b) { return "{" + std::to_string(a) + "," + std::to_string(b) + "}"; }
// For example, rect(2, 14, 10, 20) gives "{{2,14},{10,20}}".
std::string rect(int x, int y, int w, int h) { return "{" + pair(x, y) + "," + pair(w, h) + "}"; }

// A data file ending in .plist must be XML with a <plist> root holding one
// dict or array; the message says what is wrong.
bool checkPlist(const std::vector<uint8_t>& bytes, std::string& why) {
    pugi::xml_document doc;
    pugi::xml_parse_result parsed = doc.load_buffer(bytes.data(), bytes.size());
    if (!parsed) {
        why = std::string("not well-formed XML (") + parsed.description() + " at byte " +
              std::to_string(parsed.offset) + ")";
        return false;
    }
    pugi::xml_node plist = doc.child("plist");
    if (!plist) {
        why = "no <plist> root element";
        return false;
    }
    // Only elements count, not text between them. top keeps the last one found, which is the only
    // one once the count is 1.
    int elements = 0;
    pugi::xml_node top;
    for (pugi::xml_node n = plist.first_child(); n; n = n.next_sibling())
        if (n.type() == pugi::node_element) ++elements, top = n;
    if (elements != 1 || (std::string(top.name()) != "dict" && std::string(top.name()) != "array")) {
        why = "<plist> must hold exactly one <dict> or <array>";
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- sounds

void putLe(std::vector<uint8_t>& out, uint32_t v, int bytes) {
    // Lowest byte first, whatever the machine's own order: 22050 is hex 5622, so four bytes come
    // out as 22 56 00 00.
    for (int i = 0; i < bytes; ++i) out.push_back(uint8_t((v >> (8 * i)) & 0xFF));
}

// Builds a 44-byte header followed by 16-bit mono samples. generate subtracts the same 44 to work
// out the playing time, so a change to the header must be made there too.
std::vector<uint8_t> wavFile(const std::vector<int16_t>& samples) {
    std::vector<uint8_t> out;
    const uint32_t dataBytes = uint32_t(samples.size() * 2);
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size leaves out the first 8 bytes of the file: 44 - 8 = 36 header bytes plus the
    // samples.
    putLe(out, 36 + dataBytes, 4);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    // Length of the format block, which is the next six fields.
    putLe(out, 16, 4);
    putLe(out, 1, 2);  // PCM
    putLe(out, 1, 2);  // mono
    putLe(out, kSampleRate, 4);
    // Bytes per second, then bytes per sample frame, then bits per sample. All three follow from
    // one channel of 16 bits and must change together.
    putLe(out, kSampleRate * 2, 4);
    putLe(out, 2, 2);
    putLe(out, 16, 2);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    putLe(out, dataBytes, 4);
    for (int16_t s : samples) putLe(out, uint16_t(s), 2);
    return out;
}

// Appends to samples, so successive calls play one after another. The volume climbs from zero over
// the first 5 ms (110 samples) and then falls in a straight line almost to zero, so that joined
// notes do not click.
void appendTone(std::vector<int16_t>& samples, double hz, int ms, double loudness) {
    const int n = kSampleRate * ms / 1000;
    const int attack = std::max(1, kSampleRate * 5 / 1000);
    for (int i = 0; i < n; ++i) {
        const double t = double(i) / kSampleRate;
        double env = i < attack ? double(i) / attack : 1.0 - double(i - attack) / std::max(1, n - attack);
        env = std::max(0.0, env);
        // A sine plus its octave at a quarter of the strength. The sum stays within 1.25, so
        // dividing by 1.25 keeps the sample inside 16 bits for any loudness up to 1.
        const double wave = std::sin(2 * M_PI * hz * t) + 0.25 * std::sin(4 * M_PI * hz * t);
        samples.push_back(int16_t(std::lround(wave / 1.25 * env * loudness * 32767.0)));
    }
}

// Uses nothing but the entry, so an unchanged entry yields identical bytes and Writer leaves the
// file alone. A zero frequency or length means a default is chosen.
std::vector<uint8_t> synthesise(const SoundEntry& s) {
    const uint32_t h = fnv1a(s.name);
    std::vector<int16_t> samples;
    if (s.music) {
        // A short pentatonic tune from the name; the player loops it.
        static const double scale[] = {261.63, 293.66, 329.63, 392.00, 440.00, 523.25, 587.33, 659.25};
        // The length is cut to whole notes of 250 ms, with at least one: 600 ms gives 2 notes, and
        // the default 2000 ms gives 8.
        const int total = s.milliseconds ? s.milliseconds : 2000;
        const int notes = std::max(1, total / 250);
        uint32_t state = h;
        for (int i = 0; i < notes; ++i) {
            // One step of a linear congruential generator, with wraparound intended; the name's
            // hash is the seed.
            state = state * 1103515245u + 12345u;
            // The upper bits are used because the lowest three bits of such a generator repeat
            // every 8 steps. The 8 must match the length of scale.
            appendTone(samples, scale[(state >> 16) % 8u], 250, 0.25);
        }
    } else {
        // Without a given frequency the name picks one from 330 to 989 Hz.
        const int hz = s.frequency ? s.frequency : 330 + int(h % 660u);
        appendTone(samples, hz, s.milliseconds ? s.milliseconds : 180, 0.35);
    }
    return wavFile(samples);
}

// ---------------------------------------------------------------- listing

std::set<std::string> filesListedIn(const fs::path& listing) {
    // A listing that does not exist gives an empty set, so a first run has nothing to delete.
    std::set<std::string> files;
    std::ifstream in(listing);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> f;
        std::stringstream ss(line);
        std::string field;
        while (std::getline(ss, field, '\t')) f.push_back(field);
        if (f.size() < 2) continue;
        const std::string& kind = f[0];
        // A frame line names a picture inside a sheet, not a file. Were it kept, generate could
        // delete a real file of that name as stale.
        if (kind == "frame") continue;
        files.insert(f[1]);
        // Sheets and bitmap fonts are two files on one line: the texture in the second field and
        // its description in the fifth, after width and height.
        if ((kind == "sheet" || kind == "bmfont") && f.size() >= 5) files.insert(f[4]);
    }
    return files;
}

std::string pathRelativeTo(const std::string& file, const std::string& from) {
    // Works on the text of the paths alone, so neither file has to exist yet. "ui/a.png" seen from
    // "ui/a.plist" is "a.png", and "tex/a.png" is "../tex/a.png".
    const fs::path folder = fs::path(from).parent_path();
    return fs::path(file).lexically_relative(folder.empty() ? fs::path(".") : folder).generic_string();
}

}  // namespace

// Fills rows from left to right for each power-of-two width and keeps the smallest texture. Two 10
// x 10 frames start at width 16, one per row, and need 2+10+2+10+2 = 26 rows, so 16 x 32. Width 32
// takes both in one row as 32 x 16, the same area and no squarer, so the first result stays. A
// width of 0 in the result means no frames or no fit.
PackedSheet packFrames(const std::vector<PictureEntry>& frames) {
    PackedSheet best;
    if (frames.empty()) return best;
    std::vector<size_t> order(frames.size());
    // Indices are sorted instead of the frames, so each position can be stored at the caller's own
    // index.
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    // Tallest first, so the first frame of a row sets its height and little is wasted above the
    // later ones. The name settles ties, which keeps the layout independent of manifest order.
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        if (frames[a].height != frames[b].height) return frames[a].height > frames[b].height;
        if (frames[a].width != frames[b].width) return frames[a].width > frames[b].width;
        return frames[a].name < frames[b].name;
    });
    int widest = 0;
    for (const PictureEntry& f : frames) widest = std::max(widest, f.width);
    long long bestArea = 0;
    // The first width takes the widest frame with a gutter on both sides, so a fresh row has room
    // for any frame. A frame wider than 4092 starts beyond the limit and the loop does not run.
    for (int width = nextPowerOfTwo(std::max(16, widest + 2 * kGutter)); width <= kMaxTexture; width <<= 1) {
        PackedSheet sheet;
        sheet.frames.resize(frames.size());
        int x = kGutter, y = kGutter, shelf = 0;
        for (size_t i : order) {
            const PictureEntry& f = frames[i];
            // The extra gutter keeps the gap at the right edge. shelf is the height of the tallest
            // frame in the current row, and so how far down the next row starts.
            if (x + f.width + kGutter > width) {
                x = kGutter;
                y += shelf + kGutter;
                shelf = 0;
            }
            sheet.frames[i] = PackedFrame{x, y, f.width, f.height};
            x += f.width + kGutter;
            shelf = std::max(shelf, f.height);
        }
        const int height = nextPowerOfTwo(y + shelf + kGutter);
        // Too tall at this width, but a wider texture needs fewer rows and may still fit.
        if (height > kMaxTexture) continue;
        sheet.width = width;
        sheet.height = height;
        const long long area = (long long)width * height;
        // Equal areas go to the squarer shape. If that is equal too, the narrower one found
        // earlier stays.
        if (best.width == 0 || area < bestArea ||
            (area == bestArea && std::abs(width - height) < std::abs(best.width - best.height))) {
            best = sheet;
            bestArea = area;
        }
    }
    return best;
}

namespace {

// Adds at the end and keeps the order, which the per-entry file lists in generate depend on.
template <typename T>
void appendAll(std::vector<T>& to, std::vector<T>&& from) {
    for (T& item : from) to.push_back(std::move(item));
}

// The main manifest passes through here as well, so a list that is not appended here never reaches
// generate.
void appendManifest(Manifest& to, Manifest&& from) {
    appendAll(to.pictures, std::move(from.pictures));
    appendAll(to.sheets, std::move(from.sheets));
    appendAll(to.sounds, std::move(from.sounds));
    appendAll(to.fonts, std::move(from.fonts));
    appendAll(to.bitmapFonts, std::move(from.bitmapFonts));
    appendAll(to.data, std::move(from.data));
    appendAll(to.families, std::move(from.families));
}

}  // namespace

// Having no manifest.d folder is normal and gives an empty list.
std::vector<std::string> manifestPartFiles(const std::string& manifestPath) {
    std::vector<std::string> files;
    const fs::path dir = fs::path(manifestPath).parent_path() / "manifest.d";
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return files;
    for (const auto& entry : fs::directory_iterator(dir, ec))
        if (entry.is_regular_file() && entry.path().extension() == ".txt") files.push_back(entry.path().string());
    // Directory order is unspecified; sorting gives the same merge order on every machine.
    std::sort(files.begin(), files.end());
    return files;
}

// Runs in fixed phases: merge the manifests, claim the generated names, list the data files, open
// the fonts, write each kind of output, then tidy up. Errors after the fonts are open do not stop
// the other entries, but they do prevent the tidying and the new listing.
Report generate(const Options& options) {
    Report report;
    const std::string manifestLabel = fs::path(options.manifestPath).filename().string();

    // The main manifest, then each area's own list in manifest.d/ beside it
    // (*.txt in name order), so screens built side by side add their
    // pictures without touching one file.
    std::vector<std::string> manifestFiles{options.manifestPath};
    for (const std::string& extra : manifestPartFiles(options.manifestPath)) manifestFiles.push_back(extra);
    Manifest m;
    bool parsedOk = true;
    std::vector<std::string> pictureFiles;  // which manifest file each picture came from
    std::vector<std::string> sheetFiles;
    for (const std::string& file : manifestFiles) {
        std::vector<uint8_t> manifestBytes;
        if (!readFile(file, manifestBytes)) {
            report.errors.push_back(file + ": cannot read the manifest");
            return report;
        }
        ParseResult parsed = parseManifest(std::string(manifestBytes.begin(), manifestBytes.end()));
        // Parsing goes on after a file with issues, so one run reports those of all manifest
        // files; an unreadable file ends the run at once.
        for (const Issue& issue : parsed.issues) report.errors.push_back(formatIssue(file, issue));
        parsedOk = parsedOk && parsed.ok();
        // Grows by as many items as m.pictures does, so pictureFiles[i] is the file that
        // m.pictures[i] came from. sheetFiles pairs with m.sheets in the same way.
        pictureFiles.insert(pictureFiles.end(), parsed.manifest.pictures.size(), file);
        sheetFiles.insert(sheetFiles.end(), parsed.manifest.sheets.size(), file);
        appendManifest(m, std::move(parsed.manifest));
    }
    if (!parsedOk) return report;

    // The generated names, so data files cannot silently replace them.
    std::map<std::string, int> generated;
    // The value is the manifest line that claims the name; 0 stands for the listing, and the clash
    // message further down tells the two apart.
    generated[kGeneratedManifest] = 0;  // the listing itself
    for (const PictureEntry& p : m.pictures) generated[p.name] = p.line;
    for (const SheetEntry& s : m.sheets) generated[s.plist] = generated[s.texture] = s.line;
    for (const SoundEntry& s : m.sounds) generated[s.name] = s.line;
    for (const FontEntry& f : m.fonts) generated["fonts/" + f.file] = f.line;
    // A bitmap font claims its own name and its page texture. The page name swaps the last four
    // characters for ".png", "a.fnt" to "a.png", exactly as the font stage does, and the two must
    // stay alike.
    for (const BitmapFontEntry& b : m.bitmapFonts)
        generated[b.name] = generated[b.name.substr(0, b.name.size() - 4) + ".png"] = b.line;

    // The hand-authored data files, in a stable order.
    std::vector<std::string> dataFiles;
    std::error_code ec;
    if (!options.dataDir.empty() && fs::is_directory(options.dataDir, ec)) {
        // The error-code forms stop the walk at the first failure, which is then reported, where a
        // plain ++ would throw.
        for (auto it = fs::recursive_directory_iterator(options.dataDir, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec)) {
            // Relative and with forward slashes on every platform, so it compares equal to names
            // in the manifest.
            const std::string rel = fs::path(it->path()).lexically_relative(options.dataDir).generic_string();
            const std::string leaf = it->path().filename().string();
            if (!leaf.empty() && leaf[0] == '.') {
                // Skipping a hidden folder's own entry is not enough: the files inside it need not
                // start with a dot and would still be visited and copied.
                if (it->is_directory()) it.disable_recursion_pending();
                continue;
            }
            if (it->is_regular_file()) dataFiles.push_back(rel);
        }
        if (ec) report.errors.push_back(options.dataDir + ": cannot list: " + ec.message());
    }
    std::sort(dataFiles.begin(), dataFiles.end());
    std::set<std::string> dataSet(dataFiles.begin(), dataFiles.end());
    std::set<std::string> declared;
    // Compares the declared data files with those on disk. A missing one is an error in strict
    // mode and otherwise a warning; the opposite case, present but undeclared, is handled during
    // copying.
    for (const DataEntry& d : m.data) {
        declared.insert(d.name);
        if (!dataSet.count(d.name)) {
            const std::string msg = formatIssue(options.manifestPath, Issue{d.line, "data file '" + d.name +
                                                "' is not in " + options.dataDir + " yet (not copied)"});
            (options.strict ? report.errors : report.warnings).push_back(msg);
        }
    }

    std::string error;
    // The caption font is required, unlike the emoji font below, whose absence only costs a
    // warning.
    std::unique_ptr<TextRenderer> text = TextRenderer::open(fontFile(options.fontDir, "DejaVuSans-Bold.ttf").string(), error);
    if (!text) {
        report.errors.push_back("captions: " + error);
        return report;
    }

    // Motifs: the colour emoji face, if there is one.
    std::unique_ptr<EmojiFont> emoji;
    {
        // An explicitly given emoji font replaces the search through the font folders.
        const fs::path emojiPath =
            options.emojiFont.empty() ? fontFile(options.fontDir, "NotoColorEmoji.ttf") : fs::path(options.emojiFont);
        std::string why;
        if (fs::is_regular_file(emojiPath, ec)) emoji = EmojiFont::open(emojiPath.string(), why);
        else why = "no emoji font at " + emojiPath.string();
        if (!emoji) report.warnings.push_back("motifs: " + why + " (pictures show their shapes alone)");
    }
    // Holds bare pointers, so text and emoji must outlive all drawing. The emoji pointer is null
    // when no face was opened.
    DrawTools tools;
    tools.text = text.get();
    tools.emoji = emoji.get();
    tools.debugNames = options.debugNames;
    // A motif or scene left out is a warning with its manifest line; a
    // missing emoji font was said once above.
    auto draw = [&](Canvas& canvas, int x, int y, const PictureEntry& p, const std::string& file) {
        // Gets the families of all manifest files, as m is already merged.
        const PictureStyle style = styleWithFamilies(p, m.families);
        const DrawOutcome outcome = drawPlaceholder(canvas, x, y, p.width, p.height, p.name, style, tools);
        // The compared text must match the drawing code's message word for word, or every picture
        // with a motif would repeat the warning.
        if (!outcome.problem.empty() && !(emoji == nullptr && outcome.problem == "no emoji font"))
            report.warnings.push_back(formatIssue(file, Issue{p.line, "'" + p.name + "': " + outcome.problem +
                                                                          " (drawn without it)"}));
    };

    const fs::path out(options.outDir);
    // Must be read before the listing is replaced at the end, or the names of stale files would be
    // lost.
    const std::set<std::string> previous = filesListedIn(out / kGeneratedManifest);
    Writer writer(out, report);
    std::ostringstream listing;
    listing << "# Written by artgen from " << manifestLabel << "; tab-separated, see tools/artgen/include/artgen/Generator.h\n";

    // Pictures.
    for (size_t i = 0; i < m.pictures.size(); ++i) {
        const PictureEntry& p = m.pictures[i];
        Canvas canvas(p.width, p.height);
        draw(canvas, 0, 0, p, pictureFiles[i]);
        if (writer.writePicture(p.name, canvas))
            listing << "picture\t" << p.name << '\t' << p.width << '\t' << p.height << '\n';
    }

    // Sheets: one texture and one plist each.
    for (size_t sheetIndex = 0; sheetIndex < m.sheets.size(); ++sheetIndex) {
        const SheetEntry& s = m.sheets[sheetIndex];
        const PackedSheet packed = packFrames(s.frames);
        if (packed.width == 0) {
            report.errors.push_back(formatIssue(options.manifestPath,
                                                Issue{s.line, "sheet '" + s.plist + "' does not fit in 4096 x 4096"}));
            continue;
        }
        Canvas canvas(packed.width, packed.height);
        pugi::xml_document doc;
        pugi::xml_node root = startPlist(doc);
        pugi::xml_node frames = addDict(root, "frames");
        // Frames are written in name order, so moving one in the manifest does not reorder the
        // plist. Each i still indexes both s.frames and packed.frames.
        std::vector<size_t> byName(s.frames.size());
        for (size_t i = 0; i < byName.size(); ++i) byName[i] = i;
        std::sort(byName.begin(), byName.end(), [&](size_t a, size_t b) { return s.frames[a].name < s.frames[b].name; });
        for (size_t i : byName) {
            const PictureEntry& f = s.frames[i];
            const PackedFrame& r = packed.frames[i];
            draw(canvas, r.x, r.y, f, sheetFiles[sheetIndex]);
            pugi::xml_node d = addDict(frames, f.name);
            addString(d, "frame", rect(r.x, r.y, r.width, r.height));
            // Frames are stored whole and upright, hence no offset, no rotation and a source
            // rectangle that covers the full size.
            addString(d, "offset", pair(0, 0));
            addKey(d, "rotated");
            d.append_child("false");
            addString(d, "sourceColorRect", rect(0, 0, r.width, r.height));
            addString(d, "sourceSize", pair(r.width, r.height));
        }
        pugi::xml_node meta = addDict(root, "metadata");
        // The texture is named as seen from the plist's folder, not from the output root.
        const std::string textureName = pathRelativeTo(s.texture, s.plist);
        addInteger(meta, "format", 2);
        addString(meta, "realTextureFileName", textureName);
        addString(meta, "size", pair(packed.width, packed.height));
        addString(meta, "textureFileName", textureName);
        // The texture goes first: if it fails, the plist is not written and does not describe a
        // picture that is not there.
        if (writer.writePicture(s.texture, canvas) && writer.write(s.plist, saveXml(doc))) {
            listing << "sheet\t" << s.texture << '\t' << packed.width << '\t' << packed.height << '\t' << s.plist << '\n';
            for (size_t i : byName) {
                const PackedFrame& r = packed.frames[i];
                listing << "frame\t" << s.frames[i].name << '\t' << r.width << '\t' << r.height << '\t' << s.plist << '\t'
                        << r.x << '\t' << r.y << '\n';
            }
        }
    }

    // Bitmap fonts: printable ASCII rendered white into one page.
    for (const BitmapFontEntry& b : m.bitmapFonts) {
        std::string why;
        std::unique_ptr<TextRenderer> face = TextRenderer::open(fontFile(options.fontDir, b.ttf).string(), why);
        if (!face) {
            report.errors.push_back(formatIssue(options.manifestPath, Issue{b.line, why}));
            continue;
        }
        const std::string page = b.name.substr(0, b.name.size() - 4) + ".png";
        std::vector<TextRenderer::Glyph> glyphs;
        std::vector<PictureEntry> boxes;
        for (uint32_t cp = 32; cp < 127; ++cp) {
            TextRenderer::Glyph g;
            // A character the face lacks becomes an empty glyph and still takes a place, so
            // glyphs[i] is always character 32 + i.
            if (!face->glyph(cp, b.pixelSize, g)) g = TextRenderer::Glyph{};
            PictureEntry box;
            box.name = std::to_string(cp);
            // An empty glyph gets a 1 x 1 box in the texture, while its char line below still
            // gives the true size of 0.
            box.width = std::max(1, g.width);
            box.height = std::max(1, g.height);
            glyphs.push_back(std::move(g));
            boxes.push_back(box);
        }
        const PackedSheet packed = packFrames(boxes);
        Canvas canvas(packed.width, packed.height);
        int ascender = 0, lineHeight = 0;
        face->lineMetrics(b.pixelSize, ascender, lineHeight);
        std::ostringstream fnt;
        fnt << "info face=\"" << face->familyName() << "\" size=" << b.pixelSize
            << " bold=0 italic=0 charset=\"\" unicode=1 stretchH=100 smooth=1 aa=1 padding=0,0,0,0 spacing=2,2\n";
        fnt << "common lineHeight=" << lineHeight << " base=" << ascender << " scaleW=" << packed.width
            << " scaleH=" << packed.height << " pages=1 packed=0\n";
        fnt << "page id=0 file=\"" << pathRelativeTo(page, b.name) << "\"\n";
        fnt << "chars count=" << glyphs.size() << "\n";
        for (size_t i = 0; i < glyphs.size(); ++i) {
            const TextRenderer::Glyph& g = glyphs[i];
            const PackedFrame& r = packed.frames[i];
            for (int y = 0; y < g.height; ++y)
                for (int x = 0; x < g.width; ++x) {
                    // Colour is plain white and the shape lies in alpha alone. Coverage holds one
                    // byte per pixel in rows of g.width, without padding.
                    uint8_t* p = canvas.at(r.x + x, r.y + y);
                    p[0] = p[1] = p[2] = 255;
                    p[3] = g.coverage[size_t(y) * size_t(g.width) + size_t(x)];
                }
            // yoffset runs down from the top of the line while g.top is measured up from the
            // baseline: an ascender of 30 and a top of 22 give 8.
            fnt << "char id=" << (32 + i) << " x=" << r.x << " y=" << r.y << " width=" << g.width
                << " height=" << g.height << " xoffset=" << g.left << " yoffset=" << (ascender - g.top)
                << " xadvance=" << g.advance << " page=0 chnl=15\n";
        }
        if (writer.writePicture(page, canvas) && writer.write(b.name, fnt.str()))
            listing << "bmfont\t" << page << '\t' << packed.width << '\t' << packed.height << '\t' << b.name << '\n';
    }

    // Sounds.
    for (const SoundEntry& s : m.sounds) {
        const std::vector<uint8_t> wav = synthesise(s);
        // Measured from the samples, not from the requested length. The default tune has 8 notes
        // of 5512 samples, 44096 in all, and is listed as 1999 ms.
        const int ms = int((wav.size() - 44) / 2 * 1000 / kSampleRate);
        if (writer.write(s.name, wav)) listing << "sound\t" << s.name << '\t' << ms << '\n';
    }

    // Fonts, copied unchanged.
    for (const FontEntry& f : m.fonts) {
        std::vector<uint8_t> bytes;
        // An empty font file is treated like a missing one.
        if (!readFile(fontFile(options.fontDir, f.file), bytes) || bytes.empty()) {
            report.errors.push_back(formatIssue(options.manifestPath, Issue{f.line, "font '" + f.file + "' not found in " +
                                                options.fontDir}));
            continue;
        }
        if (writer.write("fonts/" + f.file, bytes)) listing << "font\tfonts/" << f.file << '\n';
    }

    // Hand-authored data, checked where the format is known.
    for (const std::string& rel : dataFiles) {
        if (!isSafeRelativePath(rel)) {
            report.errors.push_back(options.dataDir + "/" + rel + ": unusable file name");
            continue;
        }
        // Checked before anything is copied; generated files are already in place by now and would
        // be overwritten.
        auto clash = generated.find(rel);
        if (clash != generated.end()) {
            report.errors.push_back(options.dataDir + "/" + rel + ": clashes with the generated " +
                                    (clash->second ? "file of " + manifestLabel + " line " + std::to_string(clash->second)
                                                   : std::string("listing")));
            continue;
        }
        std::vector<uint8_t> bytes;
        if (!readFile(fs::path(options.dataDir) / rel, bytes)) {
            report.errors.push_back(options.dataDir + "/" + rel + ": cannot read");
            continue;
        }
        std::string why;
        // The length test comes first because the subtraction is unsigned and would wrap for a
        // short name. Other kinds of file are copied without a look at their content.
        if (rel.size() > 6 && rel.compare(rel.size() - 6, 6, ".plist") == 0 && !checkPlist(bytes, why)) {
            report.errors.push_back(options.dataDir + "/" + rel + ": " + why);
            continue;
        }
        if (!declared.count(rel))
            report.warnings.push_back(options.dataDir + "/" + rel + ": copied, but not listed in " + manifestLabel);
        if (writer.write(rel, bytes)) listing << "data\t" << rel << '\n';
    }

    if (!report.ok()) return report;  // the old listing stays; the next build retries

    // Files an earlier run wrote that the manifest no longer names.
    for (const std::string& old : previous) {
        // The names come from a file on disk, so each is checked again before it is used to delete
        // something. Names written or kept in this run stay.
        if (!isSafeRelativePath(old) || writer.written().count(old)) continue;
        fs::remove(out / old, ec);
    }
    // Last, so that a run cut short leaves the old listing in place and the next run can still
    // find the stale files. A failure here is not tested because the writer has already put it in
    // the report.
    writer.write(kGeneratedManifest, listing.str());
    return report;
}

}  // namespace artgen
