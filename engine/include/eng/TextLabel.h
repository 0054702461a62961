#pragma once
// A TrueType text label. The text (UTF-8) is laid out and rasterised with
// FreeType into one premultiplied white texture whenever the text, font,
// size, box or alignment change -- never per frame. The label then draws
// like a sprite: `setColor` tints the glyphs (white by default) and
// `setOpacity` fades them; neither re-renders the texture.
//
// Layout: with non-zero dimensions the content size is the box; text wraps at
// spaces to the box width, honours "\n", is aligned inside the box by the
// horizontal and vertical alignment, and lines beyond the box height are
// clipped. With zero dimensions the content size is the rendered text (the
// widest line by the line count times the line height) and only "\n" breaks
// lines. A zero box width with a non-zero height (or the other way round)
// takes the free axis from the text.
//
// Fonts are given by phone font name or by ".ttf" file name and resolved
// through FontRegistry (which logs an unknown name once and falls back).
// Glyphs missing from the face come from a CJK fallback face when one is
// installed, else they draw as boxes.
#include <cstdint>
#include <string>
#include <vector>

#include "eng/Sprite.h"

namespace eng {

enum class TextHAlign { Left, Center, Right };
enum class TextVAlign { Top, Center, Bottom };

class TextLabel : public Sprite {
public:
    static TextLabel* create(const std::string& text, const std::string& fontName, float fontSize,
                             Size dimensions = Size(), TextHAlign h = TextHAlign::Center,
                             TextVAlign v = TextVAlign::Top);

    TextLabel();
    ~TextLabel() override;
    bool initWithString(const std::string& text, const std::string& fontName, float fontSize,
                        Size dimensions = Size(), TextHAlign h = TextHAlign::Center,
                        TextVAlign v = TextVAlign::Top);

    // Re-renders only when the text actually changes.
    void setString(const std::string& text);
    const std::string& getString() const { return text_; }

    void setFontName(const std::string& fontName);
    const std::string& getFontName() const { return fontName_; }
    void setFontSize(float size);
    float getFontSize() const { return fontSize_; }
    void setDimensions(const Size& dimensions);
    const Size& getDimensions() const { return dimensions_; }
    void setHorizontalAlignment(TextHAlign h);
    TextHAlign getHorizontalAlignment() const { return hAlign_; }
    void setVerticalAlignment(TextVAlign v);
    TextVAlign getVerticalAlignment() const { return vAlign_; }

    // The laid-out lines (after wrapping and clipping), for tests and for
    // widgets that size themselves to the text.
    const std::vector<std::string>& getLines() const { return lines_; }
    // Where each of those lines sits, in node space (origin bottom-left):
    // x and width of its advance, y and height of its line box.
    const std::vector<Rect>& getLineRects() const { return lineRects_; }
    // The height of one line for the current font and size.
    float getLineHeight() const { return lineHeight_; }
    // How often the texture has been rendered so far (for tests and the
    // benchmark: it must change only with the text).
    int getRenderCount() const { return renderCount_; }

private:
    void rerender();

    std::string text_;
    std::string fontName_;
    float fontSize_ = 12;
    Size dimensions_;
    TextHAlign hAlign_ = TextHAlign::Center;
    TextVAlign vAlign_ = TextVAlign::Top;
    std::vector<std::string> lines_;
    std::vector<Rect> lineRects_;
    float lineHeight_ = 0;
    int renderCount_ = 0;
    bool initialised_ = false;
};

}  // namespace eng
