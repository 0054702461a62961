#pragma once
// The resource manifest (resources/manifest.txt): what the placeholder-art
// generator writes. The syntax is described at the top of that file; in
// short, one entry per line:
//
//   picture <file> | <w>x<h> [| <options>]
//   sheet   <plist file> [| <png file>]
//   frame   <frame name> | <w>x<h> [| <options>]    (belongs to the sheet above)
//   sound   <file> [| <hz>Hz <ms>ms [music]]
//   font    <ttf file>
//   bmfont  <fnt file> | <pixel size> [| <ttf file>]
//   data    <file>
//
// Fields are separated by " | " (a bar with any surrounding blanks), so
// names keep their inner spaces byte for byte. Parsing never throws: every
// malformed line becomes an Issue with its line number and is left out.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace artgen {

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

enum class Shape { Flat, Round, Ellipse };

// How one picture (a file or a sheet frame) is drawn.
struct PictureStyle {
    Shape shape = Shape::Flat;
    std::optional<Rgb> colour;       // default: derived from the name
    std::optional<std::string> caption;  // default: the file stem
    bool transparent = false;        // alpha 0 outside the shape
    int alpha = 255;                 // alpha of the shape itself
    bool border = true;              // 1-pixel darker border
    bool showCaption = true;
    bool pot = false;                // the size must be a power of two
    std::string motif;               // what the picture shows ("syringe"); empty: none
};

struct PictureEntry {
    std::string name;  // path under Resources/, e.g. "bonus/0.png"
    int width = 0, height = 0;
    PictureStyle style;
    int line = 0;
};

struct SheetEntry {
    std::string plist;    // e.g. "DrawResources/ui/common.plist"
    std::string texture;  // e.g. "DrawResources/ui/common.png"
    std::vector<PictureEntry> frames;  // name = frame name
    int line = 0;
};

struct SoundEntry {
    std::string name;
    int frequency = 0;     // Hz; 0 = derived from the name
    int milliseconds = 0;  // 0 = default length
    bool music = false;    // a short looping tune instead of one tone
    int line = 0;
};

struct FontEntry {
    std::string file;  // copied to fonts/<file>
    int line = 0;
};

struct BitmapFontEntry {
    std::string name;  // the .fnt file; the page is the same name with .png
    int pixelSize = 0;
    std::string ttf;   // the face the glyphs come from
    int line = 0;
};

struct DataEntry {
    std::string name;  // relative to the data folder and to Resources/
    int line = 0;
};

struct Issue {
    int line = 0;  // 1-based; 0 for problems not tied to a line
    std::string message;
};

struct Manifest {
    std::vector<PictureEntry> pictures;
    std::vector<SheetEntry> sheets;
    std::vector<SoundEntry> sounds;
    std::vector<FontEntry> fonts;
    std::vector<BitmapFontEntry> bitmapFonts;
    std::vector<DataEntry> data;
};

struct ParseResult {
    Manifest manifest;
    std::vector<Issue> issues;
    bool ok() const { return issues.empty(); }
};

// Parses manifest text. Entries with problems are reported and dropped; the
// rest is kept, so one bad line never hides the others' errors.
ParseResult parseManifest(const std::string& text);

// "manifest.txt:12: message" (or "manifest.txt: message" for line 0).
std::string formatIssue(const std::string& file, const Issue& issue);

// A path that stays inside the output folder: relative, no "..", no empty or
// "." components, no backslashes or control characters.
bool isSafeRelativePath(const std::string& name);

bool isPowerOfTwo(int n);

}  // namespace artgen
