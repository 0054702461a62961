/*
 * Turns font names into FreeType faces and converts text between UTF-8 and code points. A font
 * name becomes a file name, then a path found through FileUtils, then a face cached by that path;
 * if that fails the default font is tried. A separate candidate list yields one fallback face,
 * searched for on first demand. The registry owns the faces and the FreeType library, so a face
 * pointer is good only until destroyInstance(). Failed loads are remembered, so the resource paths
 * should be set before fonts are asked for.
 */
#include "eng/FontRegistry.h"

#include <memory>

#include "TextInternal.h"
#include "eng/FileUtils.h"
#include "eng/Log.h"

namespace eng {

namespace {
// Holding the registry in a pointer lets destroyInstance() drop it and a later getInstance() build
// a new one.
std::unique_ptr<FontRegistry>& instanceSlot() {
    static std::unique_ptr<FontRegistry> instance;
    return instance;
}

bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

bool regularFileExists(const std::string& path) { return !path.empty() && FileUtils::getInstance().isFileExist(path); }
}  // namespace

namespace text {

// Bad input never stops decoding: the offending byte gives U+FFFD and decoding resumes one byte
// later. The bytes E4 B8 41 give U+FFFD, U+FFFD, 'A', so the valid letter after a broken sequence
// is kept.
std::vector<char32_t> decodeUtf8(const std::string& s) {
    std::vector<char32_t> out;
    out.reserve(s.size());
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const size_t n = s.size();
    size_t i = 0;
    while (i < n) {
        const unsigned char c = p[i];
        int extra = 0;
        char32_t cp = 0;
        if (c < 0x80) {
            out.push_back(c);
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            cp = c & 0x07;
        } else {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        bool ok = true;  // a sequence cut short by the end of the string fails below
        for (int k = 1; ok && k <= extra; ++k) {
            if (i + k >= n || (p[i + k] & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are refused.
        static const char32_t minimum[4] = {0, 0x80, 0x800, 0x10000};
        // The minimum is indexed by the number of continuation bytes. C0 80 decodes to 0, below
        // the 0x80 a two-byte form must reach, and is refused.
        if (!ok || cp < minimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += extra + 1;
    }
    return out;
}

// Encodes the range from begin up to but not including end, cut at the end of the vector, so a
// begin past it gives an empty string. Values are not checked here. 0x20AC takes the three-byte
// branch and gives E2 82 AC.
std::string encodeUtf8(const std::vector<char32_t>& cps, size_t begin, size_t end) {
    std::string out;
    for (size_t i = begin; i < end && i < cps.size(); ++i) {
        const char32_t c = cps[i];
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

}  // namespace text

FontRegistry& FontRegistry::getInstance() {
    auto& slot = instanceSlot();
    if (!slot) slot.reset(new FontRegistry());
    return *slot;
}

// Frees the loaded faces as well, so pointers obtained earlier must not be used afterwards.
void FontRegistry::destroyInstance() { instanceSlot().reset(); }

FontRegistry::FontRegistry() {
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0) {
        ENG_ERROR("FontRegistry: FreeType could not start; labels draw boxes");
        lib = nullptr;
    }
    // A null library is allowed: loadFace() then returns null for paths not yet cached instead of
    // calling FreeType.
    library_ = lib;
    fallbackCandidates_ = {
        "fonts/NotoSansCJK-Regular.ttc",
        "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
        "/usr/share/fonts/opentype/noto/NotoSerifCJK-Regular.ttc",
        "/usr/share/fonts/truetype/noto/NotoSansCJK-Regular.ttc",
        "/usr/share/fonts/opentype/noto/NotoSansCJKjp-Regular.otf",
        "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf",
        "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",
    };
}

// Faces are released before the library, because FT_Done_FreeType destroys the faces still open in
// it. Null entries stand for failed loads.
FontRegistry::~FontRegistry() {
    for (auto& [path, face] : faces_) {
        if (face && face->face) FT_Done_Face(face->face);
        delete face;
    }
    faces_.clear();
    if (library_) FT_Done_FreeType(static_cast<FT_Library>(library_));
}

std::string FontRegistry::fileForName(const std::string& fontName) {
    static const std::map<std::string, std::string> table = {
        // Liberation Sans has Helvetica's and Arial's letter widths, so text
        // fits the boxes the screens size for those faces.
        {"Helvetica-Bold", "LiberationSans-Bold.ttf"}, {"Arial", "LiberationSans-Regular.ttf"},
        {"ArialMT", "LiberationSans-Regular.ttf"},     {"Aria", "LiberationSans-Regular.ttf"},
        {"Georgia-Bold", "DejaVuSerif-Bold.ttf"},      {"MarkerFelt-Thin", "DejaVuSansCondensed.ttf"},
        {"ChalkboardSE-Bold", "DejaVuSans-Bold.ttf"},
    };
    auto it = table.find(fontName);
    if (it != table.end()) return it->second;
    // A name that already looks like a font file is passed through. The test is case-sensitive, so
    // "X.TTF" ends up with the default font and a warning, given once per name.
    if (endsWith(fontName, ".ttf") || endsWith(fontName, ".ttc") || endsWith(fontName, ".otf")) return fontName;
    if (loggedNames_.insert(fontName).second)
        ENG_WARN("FontRegistry: unknown font '%s', using %s", fontName.c_str(), kDefaultFontFile);
    return kDefaultFontFile;
}

// Tries "fonts/" in the resources, then the name as given, then the system folders by base name.
// An empty result means nothing was found, which is reported once per file.
std::string FontRegistry::pathForFile(const std::string& fileName) {
    if (fileName.empty()) return "";
    FileUtils& files = FileUtils::getInstance();
    const bool absolute = fileName[0] == '/';
    if (!absolute) {
        const std::string underFonts = files.fullPathForFilename("fonts/" + fileName);
        // An unchanged name means the lookup missed. Without this comparison a file of that name
        // in the working directory would be taken.
        if (underFonts != "fonts/" + fileName && regularFileExists(underFonts)) return underFonts;
    }
    const std::string asGiven = files.fullPathForFilename(fileName);
    if ((absolute || asGiven != fileName) && regularFileExists(asGiven)) return asGiven;
    // A name with folders ("fonts/x.ttf") may also be a system font file.
    const std::string base = fileName.substr(fileName.find_last_of('/') + 1);
    for (const char* folder : kSystemFontDirs) {
        const std::string system = std::string(folder) + base;
        if (regularFileExists(system)) return system;
    }
    if (loggedFiles_.insert(fileName).second) reportMissingResource("font " + fileName);
    return "";
}

// The cache is keyed by path alone; the callers here all ask for face index 0. Null means FreeType
// is missing or could not open the file.
FontFace* FontRegistry::loadFace(const std::string& path, int index) {
    auto it = faces_.find(path);
    if (it != faces_.end()) return it->second;
    FontFace* result = nullptr;
    if (library_) {
        FT_Face face = nullptr;
        if (FT_New_Face(static_cast<FT_Library>(library_), path.c_str(), index, &face) == 0) {
            // Selects the Unicode table so that glyphs can be looked up by code point.
            FT_Select_Charmap(face, FT_ENCODING_UNICODE);
            result = new FontFace{face, path};
        } else {
            ENG_WARN("FontRegistry: '%s' is not a readable font", path.c_str());
        }
    }
    faces_[path] = result;  // remember failures too, so they are tried once
    return result;
}

FontFace* FontRegistry::faceForName(const std::string& fontName) {
    const std::string file = fileForName(fontName);
    std::string path = pathForFile(file);
    FontFace* face = path.empty() ? nullptr : loadFace(path, 0);
    // No second try when the default file was the one that failed. The result is null if the
    // default cannot be loaded either.
    if (!face && file != kDefaultFontFile) {
        path = pathForFile(kDefaultFontFile);
        face = path.empty() ? nullptr : loadFace(path, 0);
    }
    return face;
}

// Makes the next fallbackFace() search again. Faces already loaded stay in the cache, so pointers
// to them remain valid.
void FontRegistry::setFallbackCandidates(std::vector<std::string> paths) {
    fallbackCandidates_ = std::move(paths);
    fallbackSearched_ = false;
    fallback_ = nullptr;
    fallbackPath_.clear();
}

FontFace* FontRegistry::fallbackFace() {
    if (fallbackSearched_) return fallback_;
    // Set before the search so that a miss is remembered too; a font installed later is noticed
    // only after setFallbackCandidates().
    fallbackSearched_ = true;
    FileUtils& files = FileUtils::getInstance();
    for (const std::string& candidate : fallbackCandidates_) {
        const std::string path = files.fullPathForFilename(candidate);
        if (!regularFileExists(path)) continue;
        if (FontFace* face = loadFace(path, 0)) {
            fallback_ = face;
            fallbackPath_ = path;
            return fallback_;
        }
    }
    ENG_LOG("FontRegistry: no CJK face installed; characters missing from a font draw as boxes");
    return nullptr;
}

std::string FontRegistry::fallbackFacePath() {
    // Runs the search if it has not happened yet, since that is what fills in the path.
    fallbackFace();
    return fallbackPath_;
}

}  // namespace eng
