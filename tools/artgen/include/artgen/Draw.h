#pragma once
// Drawing the placeholders: an RGBA canvas (straight alpha, rows top-down),
// FreeType text and the placeholder shapes.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "artgen/Manifest.h"

namespace artgen {

struct Canvas {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;  // width * height * 4, straight alpha, row 0 at the top

    Canvas() = default;
    Canvas(int w, int h) : width(w), height(h), rgba(size_t(w) * size_t(h) * 4, 0) {}
    uint8_t* at(int x, int y) { return &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4]; }
    const uint8_t* at(int x, int y) const { return &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4]; }
};

// The colour a name gets when the manifest gives none: stable across runs and
// machines (FNV-1a of the bytes to a hue), mid-bright so captions read.
Rgb colourForName(const std::string& name);

// The caption a picture shows by default: the file name without folders and
// without its extension ("bonus/0.png" -> "0").
std::string defaultCaption(const std::string& name);

// Renders UTF-8 text with one FreeType face. Not copyable; one per thread.
class TextRenderer {
public:
    // nullptr (and `error` filled) when FreeType or the face fails.
    static std::unique_ptr<TextRenderer> open(const std::string& ttfPath, std::string& error);
    ~TextRenderer();
    TextRenderer(const TextRenderer&) = delete;
    TextRenderer& operator=(const TextRenderer&) = delete;

    struct Metrics {
        int width = 0;    // advance width in pixels
        int ascent = 0;   // above the baseline
        int descent = 0;  // below the baseline (positive)
    };
    Metrics measure(const std::string& text, int pixelSize);
    // Blends the text in `colour` onto the canvas with its baseline starting at
    // (x, baseline), touching only pixels where `mask` (same size as the
    // canvas, may be empty for "everywhere") is non-zero.
    void draw(Canvas& canvas, const std::string& text, int pixelSize, int x, int baseline, Rgb colour,
              const std::vector<uint8_t>& mask);

    // One glyph's coverage bitmap, for the bitmap-font page.
    struct Glyph {
        int width = 0, height = 0;
        int left = 0, top = 0;  // bearing from the pen position, y up
        int advance = 0;
        std::vector<uint8_t> coverage;  // width * height
    };
    bool glyph(uint32_t codepoint, int pixelSize, Glyph& out);
    // Line metrics at the size: ascender and full line height.
    void lineMetrics(int pixelSize, int& ascender, int& lineHeight);
    std::string familyName() const;

private:
    TextRenderer() = default;
    struct Impl;
    Impl* impl_ = nullptr;
};

// Colour emoji from a font with colour bitmaps (CBDT, as Noto Color Emoji):
// each glyph is read at the font's fixed strike size and kept, cropped to
// what it covers, as premultiplied RGBA.
class EmojiFont {
public:
    // nullptr (and `error` filled) when FreeType cannot open the face or it
    // has no colour strike.
    static std::unique_ptr<EmojiFont> open(const std::string& path, std::string& error);
    ~EmojiFont();
    EmojiFont(const EmojiFont&) = delete;
    EmojiFont& operator=(const EmojiFont&) = delete;

    // The glyph of a code point, premultiplied RGBA; nullptr when the font
    // has none.
    const Canvas* glyph(uint32_t codepoint);

private:
    EmojiFont() = default;
    struct Impl;
    Impl* impl_ = nullptr;
};

// What drawing a picture needs besides the entry.
struct DrawTools {
    TextRenderer* text = nullptr;  // captions (none without)
    EmojiFont* emoji = nullptr;    // motifs (the shape alone without)
    bool debugNames = false;       // caption every picture with its file name
};

// What became of a picture's motif and scene, for the generator's warnings.
struct DrawOutcome {
    bool motifDrawn = false;
    std::string problem;  // empty, or why the motif or scene was left out
};

// The caption as drawn: '#' in it stands for the first number in the file
// name, '%' for the last ("shuzi2-7.png": '#' is 2, '%' is 7).
std::string expandCaption(const std::string& caption, const std::string& name);

// Draws one picture into the w x h rectangle at (ox, oy) of the canvas: a
// scene (a drawn place) or the shape in its colour with a 1-pixel darker
// border and the outside transparent or a pale tone of the colour; then the
// motif and the caption, side by side or one above the other as the shape
// allows (each only where it fits legibly).
DrawOutcome drawPlaceholder(Canvas& canvas, int ox, int oy, int w, int h, const std::string& name,
                            const PictureStyle& style, const DrawTools& tools);

// Scenes (Scenes.cpp). True when the word names one; draws it over the
// whole w x h canvas in the picture's colour.
bool isSceneName(const std::string& scene);
bool drawScene(Canvas& canvas, const std::string& scene, const PictureStyle& style, Rgb colour, uint32_t seed);
std::vector<std::string> sceneNames();

// Small raster helpers shared by the shapes and the scenes (straight alpha,
// "over" blending, edges smoothed by 4 x 4 samples).
namespace paint {
struct Colour {
    uint8_t r = 0, g = 0, b = 0, a = 255;
};
Colour mix(Colour a, Colour b, int percentOfB);
Colour shade(Colour c, int percent);    // 100 = as is, < 100 darker
Colour lighten(Colour c, int percent);  // towards white
void blend(Canvas& c, int x, int y, Colour colour, int coverage255);
void rect(Canvas& c, int x0, int y0, int x1, int y1, Colour colour);  // [x0,x1) x [y0,y1)
void verticalGradient(Canvas& c, int x0, int y0, int x1, int y1, Colour top, Colour bottom);
void ellipse(Canvas& c, double cx, double cy, double rx, double ry, Colour colour);
void roundRect(Canvas& c, double x0, double y0, double x1, double y1, double radius, Colour colour);
void capsule(Canvas& c, double ax, double ay, double bx, double by, double radius, Colour colour);
// Draws a premultiplied picture (an emoji) scaled into the box, keeping its
// proportions, centred; area-averaged, so small sizes stay smooth.
void image(Canvas& c, const Canvas& premultiplied, double x, double y, double w, double h, int opacity255,
           bool grey);
}  // namespace paint

// Encodes an 8-bit RGBA PNG (no time stamp, fixed compression: the bytes
// depend on the pixels only).
bool encodePng(const Canvas& canvas, std::vector<uint8_t>& out, std::string& error);

}  // namespace artgen
