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
//   family  <name pattern> | <options>             (options for every matching picture)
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
    std::string motif;               // what the picture shows ("syringe", "U+1F489"); empty: none
    std::optional<Rgb> ink;          // the caption's colour (default: white or dark, as the ground needs)
    std::string scene;               // a drawn place instead of the shape ("hall", "sky", ...)
    bool bare = false;               // the motif alone on a transparent ground (shape only as fallback)
    bool pressed = false;            // the pressed look of a button: darker, content pushed down
    bool disabled = false;           // the greyed look of a button that cannot be used
    // Where a drawn child's head goes ("head=x,y,d": centre and diameter in
    // pixels from the top left); for scene=child. d 0: not given.
    int headX = 0, headY = 0, headD = 0;
    // A point the scene must show something at ("spot=x,y", pixels from the
    // top left); for scene=lying, the place the needle goes. -1: not given.
    int spotX = -1, spotY = -1;
};

struct PictureEntry {
    std::string name;  // path under Resources/, e.g. "bonus/0.png"
    int width = 0, height = 0;
    PictureStyle style;
    std::string options;  // the options field as written (family rules go beneath it)
    int line = 0;
};

// "family <pattern> | <options>": the options apply to every picture and
// frame whose name matches the pattern ('*' any run of characters, '/'
// included; '?' one character), beneath the entry's own options; later
// rules go over earlier ones.
struct FamilyRule {
    std::string pattern;
    std::string options;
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
    std::vector<FamilyRule> families;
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

// Whether a name matches a family pattern ('*' and '?').
bool matchesPattern(const std::string& pattern, const std::string& name);

// Reads blank-separated picture options into `style` (over what it holds).
// False with `why` filled on a bad option.
bool parsePictureOptions(const std::string& options, PictureStyle& style, std::string& why);

// The style of an entry with the family rules beneath its own options.
// Rules were checked when parsed, so this cannot fail.
PictureStyle styleWithFamilies(const PictureEntry& entry, const std::vector<FamilyRule>& families);

}  // namespace artgen
