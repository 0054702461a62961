#pragma once
// The font table: phone font names map to DejaVu files that ship with the
// game (Resources/fonts/) and with Debian (fonts-dejavu). A name ending in
// ".ttf" is that file. Anything else uses DejaVuSans.ttf, and the unknown
// name is logged once.
//
// Files are looked up through FileUtils under "fonts/", then as given, then
// in the system DejaVu folder. A file that is found nowhere falls back to
// DejaVuSans.ttf (logged once per file). Faces are loaded once and kept for
// the life of the registry.
//
// For characters a face lacks (the Japanese language file) there is one
// fallback face: a CJK face from Debian's fonts-noto-cjk (or a
// "fonts/NotoSansCJK-Regular.ttc" among the resources) when installed.
// Without one such characters draw as boxes.
#include <map>
#include <set>
#include <string>
#include <vector>

namespace eng {

// A loaded FreeType face (opaque to users of the header).
struct FontFace;

class FontRegistry {
public:
    static FontRegistry& getInstance();
    // Tests: drops every face and forgets which names were logged.
    static void destroyInstance();

    // The font file a name maps to (no lookup on disk). Logs an unknown name
    // once.
    std::string fileForName(const std::string& fontName);
    // Where that file is on disk: "" when it is found nowhere (logged once
    // per file).
    std::string pathForFile(const std::string& fileName);
    // The face for a font name, with every fallback applied; nullptr only
    // when not even DejaVuSans.ttf can be loaded.
    FontFace* faceForName(const std::string& fontName);
    // The CJK fallback face, or nullptr when none is installed.
    FontFace* fallbackFace();
    // The path of the CJK face in use ("" when none).
    std::string fallbackFacePath();

    // Folders searched for a CJK face, first match wins. Replaceable for
    // tests (an empty list means "no CJK face").
    void setFallbackCandidates(std::vector<std::string> paths);

    static constexpr const char* kDefaultFontFile = "DejaVuSans.ttf";
    static constexpr const char* kSystemFontDir = "/usr/share/fonts/truetype/dejavu/";
    // System folders searched, in order, for a font file missing from the
    // resources.
    static constexpr const char* kSystemFontDirs[] = {kSystemFontDir, "/usr/share/fonts/truetype/liberation2/"};

    ~FontRegistry();

private:
    FontRegistry();
    FontFace* loadFace(const std::string& path, int index);

    void* library_ = nullptr;  // FT_Library
    std::map<std::string, FontFace*> faces_;  // by path
    std::set<std::string> loggedNames_;
    std::set<std::string> loggedFiles_;
    std::vector<std::string> fallbackCandidates_;
    bool fallbackSearched_ = false;
    FontFace* fallback_ = nullptr;
    std::string fallbackPath_;
};

}  // namespace eng
