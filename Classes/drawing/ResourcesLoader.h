#pragma once
// The colouring book's catalogue of built-in data, reached through
// VXSingleton<BriselDraw::ResourcesLoader>::instance():
//   - the 24 pen colours (pencil, highlighter and chalk palette),
//   - the 24 colour pairs of the two-colour pen (outside, inside),
//   - the 21 colours of the random-colour pen (read only by randomColor()),
//   - one record per colour for each pen kind, in palette order,
//   - the 24 stamps ("stamp_1.png" .. "stamp_24.png", frames of
//     "DrawResources/stamp/stamp.plist"),
//   - seven colouring books of eight cards each (built, read by nothing yet).
// Everything comes from tables compiled in; the lists never change after
// construction. Frame loop only: nothing is locked.
#include <string>
#include <vector>

#include "eng/Types.h"
#include "kit/base/VXSingleton.h"

namespace BriselDraw {

struct ColorPair {
    eng::Color3B outside;
    eng::Color3B inside;
};

struct NormalPenFile {
    eng::Color3B color;
};
struct LightPenFile {
    eng::Color3B color;
};
struct DoubleColorPenFile {
    eng::Color3B outsideColor;
    eng::Color3B insideColor;
};
struct ChalkPenFile {
    eng::Color3B color;
};
struct StampFile {
    std::string fileName;  // a sprite-frame name of the stamp sheet
};

struct Card {
    int bookNumber = 0;
    int cardNumber = 0;
    int resourceKind = 0;  // 0 for books 1-3, 1 for the others
    bool cardFlag = false;
    std::string cardImageFile;
    std::string framesFile;  // relative path
    std::string maskFile;    // full path
    std::string grayFile;    // full path
};

struct Book {
    int bookNumber = 0;
    std::string bookName;
    std::string coverImageFile;
    std::vector<Card> cards;
};

class ResourcesLoader {
public:
    ResourcesLoader();

    const std::vector<eng::Color3B>& getUsedColors() const { return usedColors_; }
    const std::vector<ColorPair>& getDoubleColors() const { return doubleColors_; }
    const std::vector<NormalPenFile>& getNormalPenFiles() const { return normalPenFiles_; }
    const std::vector<LightPenFile>& getLightPenFiles() const { return lightPenFiles_; }
    const std::vector<DoubleColorPenFile>& getDoubleColorPenFiles() const { return doubleColorPenFiles_; }
    const std::vector<ChalkPenFile>& getChalkPenFiles() const { return chalkPenFiles_; }
    const std::vector<StampFile>& getStampFiles() const { return stampFiles_; }
    const std::vector<Book>& getBooks() const { return books_; }

    // A colour of the random palette, never the one the previous call gave
    // (the remembered index starts at 0, so the first call never gives
    // colour 0). Draws from the engine's lrand48 stream. The memory is
    // process-wide: it carries over from one visit of the book to the next.
    const eng::Color3B& randomColor();
    int lastRandomIndex() const { return lastRandomIndex_; }

    // Bounds-safe look-ups for callers holding an index of their own: an
    // index outside the list falls back to entry 0.
    const eng::Color3B& usedColor(int index) const;
    const ColorPair& doubleColor(int index) const;
    const StampFile& stampFile(int index) const;

private:
    std::vector<eng::Color3B> usedColors_;
    std::vector<ColorPair> doubleColors_;
    std::vector<eng::Color3B> randomColors_;
    std::vector<NormalPenFile> normalPenFiles_;
    std::vector<LightPenFile> lightPenFiles_;
    std::vector<DoubleColorPenFile> doubleColorPenFiles_;
    std::vector<ChalkPenFile> chalkPenFiles_;
    std::vector<StampFile> stampFiles_;
    std::vector<Book> books_;
    int lastRandomIndex_ = 0;
};

}  // namespace BriselDraw
