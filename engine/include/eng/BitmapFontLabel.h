#pragma once
// A label drawn from a bitmap font: a text-format ".fnt" file (the common
// "info / common / page / char / kerning" lines) plus its page pictures,
// which are found next to the .fnt file. All glyphs of a page go out as one
// run of quads.
//
// The content size is the widest line by the number of lines times the
// font's line height; "\n" starts a new line. Characters the font lacks are
// skipped (a font with '?' shows that instead). Colour tints and opacity
// fades the glyphs; neither cascades to children.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "eng/Node.h"

namespace eng {

class Texture2D;

struct BitmapFontData {
    struct Glyph {
        int x = 0, y = 0, width = 0, height = 0;  // in the page, texels, origin top-left
        int xOffset = 0, yOffset = 0, xAdvance = 0;
        int page = 0;
    };
    int lineHeight = 0;
    int base = 0;
    std::vector<std::string> pageFiles;  // resolved names, by page id
    std::map<char32_t, Glyph> glyphs;
    std::map<std::pair<char32_t, char32_t>, int> kerning;

    // Parses the text; page file names are taken relative to `folder`.
    // False (logged) when the text holds no "common" line or no glyph.
    bool parse(const std::string& text, const std::string& folder);
};

class BitmapFontLabel : public Node {
public:
    // nullptr and a log line when the .fnt file is missing or unreadable.
    static BitmapFontLabel* create(const std::string& text, const std::string& fntFile);

    BitmapFontLabel();
    ~BitmapFontLabel() override;
    bool initWithString(const std::string& text, const std::string& fntFile);

    void setString(const std::string& text);
    const std::string& getString() const { return text_; }

    void setOpacity(uint8_t opacity) override { opacity_ = opacity; }
    uint8_t getOpacity() const override { return opacity_; }
    void setColor(const Color3B& color) override { color_ = color; }
    Color3B getColor() const override { return color_; }
    void setBlendFunc(const BlendFunc& blend) { blend_ = blend; }

    const BitmapFontData* getFontData() const { return font_.get(); }
    // The glyph quads in node space with their page, as laid out (for tests).
    struct PlacedGlyph {
        Rect rect;      // node space
        Rect texRect;   // page texels, origin top-left
        int page = 0;
    };
    const std::vector<PlacedGlyph>& getPlacedGlyphs() const { return placed_; }

    void draw(Renderer& renderer, const AffineTransform& world) override;

    // Tests: forget the parsed fonts.
    static void purgeCache();

private:
    void layout();

    std::string text_;
    std::shared_ptr<const BitmapFontData> font_;
    std::vector<Texture2D*> pages_;  // retained, may hold null for a missing page
    std::vector<PlacedGlyph> placed_;
    std::vector<Quad> quads_;
    Color3B color_;
    uint8_t opacity_ = 255;
    BlendFunc blend_;
};

}  // namespace eng
