#pragma once
// Turns the manifest into the resource folder: placeholder pictures, packed
// sheets, tones, fonts, the bitmap font and the hand-authored data files,
// plus "manifest.txt" listing what was written (see writeGeneratedManifest).
#include <string>
#include <vector>

#include "artgen/Draw.h"
#include "artgen/Manifest.h"

namespace artgen {

struct Options {
    std::string manifestPath;  // resources/manifest.txt
    std::string dataDir;       // resources/data (may be missing: nothing to copy)
    std::string fontDir;       // where the font faces are (folders separated by ':')
    std::string outDir;        // the Resources folder to fill
    bool strict = false;       // warnings (data files not yet authored) become errors
    bool debugNames = false;   // caption every picture with its file name
    // The colour emoji face for motifs: a path, or empty to look for
    // "NotoColorEmoji.ttf" in the font folders. Without it every picture
    // shows its shape alone (one warning).
    std::string emojiFont;
};

struct Report {
    std::vector<std::string> errors;    // "file:line: message" where a line is known
    std::vector<std::string> warnings;  // also: motifs and scenes left out
    int filesWritten = 0;               // files whose bytes changed
    int filesKept = 0;                  // files already up to date
    bool ok() const { return errors.empty(); }
};

// The area manifests read after the main one: manifest.d/*.txt beside it,
// in name order (none when the folder is missing).
std::vector<std::string> manifestPartFiles(const std::string& manifestPath);

// Never throws; every problem is a line in the report. On errors in the
// manifest nothing is written at all.
Report generate(const Options& options);

// Where a frame sits in its sheet.
struct PackedFrame {
    int x = 0, y = 0, width = 0, height = 0;
};
struct PackedSheet {
    int width = 0, height = 0;  // powers of two
    std::vector<PackedFrame> frames;  // in the order given
};
// Shelf packing with a 2-pixel transparent gutter; the smallest power-of-two
// texture (up to 4096 on a side) that holds everything. Empty width when it
// cannot fit.
PackedSheet packFrames(const std::vector<PictureEntry>& frames);

// The name of the listing written into the output folder. Each line has tab
// separated fields; the second field is always a file (or frame) name, and
// the third and fourth are its size where it has one:
//   picture <file> <w> <h>
//   sheet   <png> <w> <h> <plist>
//   frame   <frame name> <w> <h> <plist> <x> <y>
//   bmfont  <page png> <w> <h> <fnt>
//   sound   <file> <milliseconds>
//   font    fonts/<file>
//   data    <file>
inline constexpr const char* kGeneratedManifest = "manifest.txt";

}  // namespace artgen
