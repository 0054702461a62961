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

// Draws one placeholder into the w x h rectangle at (ox, oy) of the canvas:
// the shape in its colour with a 1-pixel darker border, the outside either
// transparent or a pale tone of the colour, and the caption centred when it
// fits legibly (text may be null: no caption).
void drawPlaceholder(Canvas& canvas, int ox, int oy, int w, int h, const std::string& name,
                     const PictureStyle& style, TextRenderer* text);

// Encodes an 8-bit RGBA PNG (no time stamp, fixed compression: the bytes
// depend on the pixels only).
bool encodePng(const Canvas& canvas, std::vector<uint8_t>& out, std::string& error);

}  // namespace artgen
