/*
 * Lays out a string and turns it into the texture of a sprite. Creation and every setter that
 * changes a value lead to rerender(), which redoes the whole job: decode the text, choose the font
 * faces, wrap paragraphs into lines, place the lines, draw them into a coverage buffer and make a
 * texture from it. Shaper measures and draws characters, and wrapping and drawing must use the
 * same one so that their advances agree. Setters called before initWithString() only store their
 * value, since rendering waits for initialised_.
 */
#include "eng/TextLabel.h"

#include <algorithm>
#include <cmath>

#include "TextInternal.h"
#include "eng/Director.h"
#include "eng/FontRegistry.h"
#include "eng/Log.h"
#include "eng/Texture2D.h"
#include "eng/TextureCache.h"

namespace eng {

namespace {

// Largest texture side a label makes; a bigger box is clipped to it.
constexpr int kMaxTextureSide = 4096;
constexpr float kMinFontSize = 1.f;
constexpr float kMaxFontSize = 512.f;

// One font size applied to the label's face and the CJK fallback face.
class Shaper {
public:
    // The size is set on the FT_Face itself, which the Shaper does not own, so the last Shaper
    // built on a face decides its size. Finish with one before making another at a different size.
    Shaper(FontFace* primary, FontFace* fallback, float size) : primary_(primary), fallback_(fallback), size_(size) {
        // FreeType takes sizes in 1/64 point, and at 72 dpi a point is a pixel: 12.5 becomes 800.
        const FT_F26Dot6 charSize = FT_F26Dot6(std::lround(size * 64));
        if (primary_) FT_Set_Char_Size(primary_->face, 0, charSize, 72, 72);
        if (fallback_) FT_Set_Char_Size(fallback_->face, 0, charSize, 72, 72);
        if (primary_) {
            const FT_Size_Metrics& m = primary_->face->size->metrics;
            // Metrics are in 1/64 pixel too, and the descender is negative below the baseline,
            // hence the minus. Only the primary face sets them, so using the fallback does not
            // change the line spacing.
            ascender_ = int(std::ceil(m.ascender / 64.0));
            descender_ = int(std::ceil(-m.descender / 64.0));
            lineHeight_ = std::max(int(std::ceil(m.height / 64.0)), ascender_ + descender_);
        } else {
            // Without a face, fixed proportions stand in: size 20 gives 19 above and 5 below the
            // baseline, a line of 24.
            ascender_ = int(std::ceil(size * 0.93f));
            descender_ = int(std::ceil(size * 0.24f));
            lineHeight_ = ascender_ + descender_;
        }
        // rerender() divides the box height by this, so it must not be 0.
        lineHeight_ = std::max(lineHeight_, 1);
    }

    int lineHeight() const { return lineHeight_; }
    int ascender() const { return ascender_; }

    // The face that has the character, or nullptr for a box.
    FontFace* faceFor(char32_t c, FT_UInt& glyph) const {
        glyph = 0;
        // Glyph index 0 is FreeType's missing glyph, so it means "try the next face". On success
        // `glyph` belongs to the face returned and must not be used with the other one.
        if (primary_ && (glyph = FT_Get_Char_Index(primary_->face, c)) != 0) return primary_;
        if (fallback_ && (glyph = FT_Get_Char_Index(fallback_->face, c)) != 0) return fallback_;
        return nullptr;
    }

    int advance(char32_t c) const {
        FT_UInt glyph = 0;
        FontFace* face = faceFor(c, glyph);
        if (!face) return boxAdvance();
        if (FT_Load_Glyph(face->face, glyph, FT_LOAD_DEFAULT) != 0) return boxAdvance();
        // Rounds 1/64 pixels to the nearest whole pixel: 650 gives 10, 672 (10.5) gives 11. draw()
        // rounds the same way, which keeps the measured line widths true.
        return int((face->face->glyph->advance.x + 32) >> 6);
    }

    int boxAdvance() const { return std::max(2, int(std::lround(size_ * 0.6f))); }

    // Draws one character with its pen at (x, baseline) into a top-down
    // coverage buffer of w x h; answers the advance.
    int draw(char32_t c, int x, int baseline, std::vector<uint8_t>& cov, int w, int h) const {
        FT_UInt glyph = 0;
        FontFace* face = faceFor(c, glyph);
        if (!face || FT_Load_Glyph(face->face, glyph, FT_LOAD_RENDER) != 0) {
            drawBox(x, baseline, cov, w, h);
            return boxAdvance();
        }
        const FT_GlyphSlot slot = face->face->glyph;
        if (slot->format != FT_GLYPH_FORMAT_BITMAP) FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL);
        const FT_Bitmap& bm = slot->bitmap;
        const int left = x + slot->bitmap_left;
        // bitmap_top is the distance from the baseline up to the first row: with the baseline at
        // 19 and bitmap_top 14, drawing starts at row 5.
        const int top = baseline - slot->bitmap_top;
        for (unsigned row = 0; row < bm.rows; ++row) {
            const int y = top + int(row);
            // Clipping is needed in normal use, as an aligned line wider than the texture starts
            // at a negative x.
            if (y < 0 || y >= h) continue;
            // Rows are `pitch` bytes apart, which can differ from the width because of padding.
            const unsigned char* src = bm.buffer + ptrdiff_t(row) * bm.pitch;
            for (unsigned col = 0; col < bm.width; ++col) {
                const int px = left + int(col);
                if (px < 0 || px >= w) continue;
                unsigned value = 0;
                if (bm.pixel_mode == FT_PIXEL_MODE_GRAY) value = src[col];
                else if (bm.pixel_mode == FT_PIXEL_MODE_MONO) value = (src[col >> 3] & (0x80 >> (col & 7))) ? 255 : 0;
                uint8_t& dst = cov[size_t(y) * w + px];
                // Adds and saturates, so where neighbouring glyphs overlap 200 + 100 gives 255
                // instead of wrapping to 44.
                dst = uint8_t(std::min(255u, unsigned(dst) + value));
            }
        }
        return int((slot->advance.x + 32) >> 6);
    }

private:
    // A hollow rectangle standing on the baseline.
    void drawBox(int x, int baseline, std::vector<uint8_t>& cov, int w, int h) const {
        const int adv = boxAdvance();
        // Leaves a blank column on each side so that boxes in a row stay apart: at size 20 the
        // advance is 12 and the outline spans x + 1 to x + 10.
        const int x0 = x + 1, x1 = x + adv - 2;
        const int y1 = baseline - 1, y0 = baseline - std::max(2, int(std::lround(size_ * 0.7f)));
        auto put = [&](int px, int py) {
            if (px >= 0 && px < w && py >= 0 && py < h) cov[size_t(py) * w + px] = 255;
        };
        for (int px = x0; px <= x1; ++px) { put(px, y0); put(px, y1); }
        for (int py = y0; py <= y1; ++py) { put(x0, py); put(x1, py); }
    }

    FontFace* primary_;
    FontFace* fallback_;
    float size_;
    int ascender_ = 0, descender_ = 0, lineHeight_ = 1;
};

bool isSpace(char32_t c) { return c == U' ' || c == U'\t'; }

// `width` is the sum of the advances of `chars`; whoever appends a character must add its advance
// as well.
struct Line {
    std::vector<char32_t> chars;
    int width = 0;
};

// Greedy wrapping at spaces; a word wider than the box breaks between
// characters. Spaces at a wrap point are dropped.
void wrapParagraph(const std::vector<char32_t>& para, int maxWidth, const Shaper& shaper, std::vector<Line>& out) {
    // No width limit: the paragraph becomes a single line, however long.
    if (maxWidth <= 0) {
        Line line;
        for (char32_t c : para) {
            line.chars.push_back(c);
            line.width += shaper.advance(c);
        }
        out.push_back(std::move(line));
        return;
    }
    Line line;
    bool afterWrap = false;
    size_t i = 0;
    // Each pass takes one run of spaces and the word after it, so at least one character is
    // consumed and the loop ends.
    while (i < para.size()) {
        // The next word, with the spaces before it.
        size_t spacesEnd = i;
        int spaceWidth = 0;
        while (spacesEnd < para.size() && isSpace(para[spacesEnd])) spaceWidth += shaper.advance(para[spacesEnd++]);
        size_t wordEnd = spacesEnd;
        int wordWidth = 0;
        while (wordEnd < para.size() && !isSpace(para[wordEnd])) wordWidth += shaper.advance(para[wordEnd++]);

        bool keepSpaces = true;
        if (line.chars.empty()) {
            keepSpaces = !afterWrap;  // a paragraph keeps its indent; a wrapped line does not
        } else if (line.width + spaceWidth + wordWidth > maxWidth) {
            out.push_back(std::move(line));
            // Moving the line away empties its characters but leaves the old width, so it has to
            // be reset.
            line = Line();
            afterWrap = true;
            keepSpaces = false;
        }
        if (keepSpaces) {
            line.chars.insert(line.chars.end(), para.begin() + long(i), para.begin() + long(spacesEnd));
            line.width += spaceWidth;
        }
        // Only a word wider than the whole box gets here with too little room.
        for (size_t k = spacesEnd; k < wordEnd; ++k) {
            const int adv = shaper.advance(para[k]);
            // The test for an empty line lets a character wider than the box still get a line of
            // its own. In a box of 25 with advances of 10, "abcdef" becomes "ab", "cd", "ef".
            if (!line.chars.empty() && line.width + adv > maxWidth) {
                out.push_back(std::move(line));
                line = Line();
                afterWrap = true;
            }
            line.chars.push_back(para[k]);
            line.width += adv;
        }
        i = wordEnd;
    }
    // Runs for an empty paragraph too, which is how a blank line in the text keeps its height.
    out.push_back(std::move(line));
}

}  // namespace

// A label that fails to initialise is deleted here; one that succeeds is handed out through
// autorelease().
TextLabel* TextLabel::create(const std::string& text, const std::string& fontName, float fontSize, Size dimensions,
                             TextHAlign h, TextVAlign v) {
    auto* label = new TextLabel();
    if (label->initWithString(text, fontName, fontSize, dimensions, h, v))
        return static_cast<TextLabel*>(label->autorelease());
    delete label;
    return nullptr;
}

TextLabel::TextLabel() = default;
TextLabel::~TextLabel() = default;

// Overwrites whatever the setters stored earlier, and sets initialised_ only once every input of
// rerender() is in place.
bool TextLabel::initWithString(const std::string& text, const std::string& fontName, float fontSize, Size dimensions,
                               TextHAlign h, TextVAlign v) {
    if (!Sprite::init()) return false;
    text_ = text;
    fontName_ = fontName;
    fontSize_ = std::isfinite(fontSize) ? std::clamp(fontSize, kMinFontSize, kMaxFontSize) : 12.f;
    // The finite check is needed because std::clamp lets NaN through. A dimension of 0, which
    // negative and non-finite values also become, means that side follows the text.
    auto sane = [](float d) { return std::isfinite(d) ? std::clamp(d, 0.f, float(kMaxTextureSide)) : 0.f; };
    dimensions_ = Size(sane(dimensions.width), sane(dimensions.height));
    hAlign_ = h;
    vAlign_ = v;
    initialised_ = true;
    rerender();
    return true;
}

void TextLabel::setString(const std::string& text) {
    // Equal text returns early, which spares a full layout and a new texture.
    if (initialised_ && text == text_) return;
    text_ = text;
    if (initialised_) rerender();
}

void TextLabel::setFontName(const std::string& fontName) {
    if (fontName == fontName_) return;
    fontName_ = fontName;
    if (initialised_) rerender();
}

void TextLabel::setFontSize(float size) {
    // A non-finite size keeps the current one. Clamping before the comparison makes a request for
    // 600 at size 512 a no-op.
    size = std::isfinite(size) ? std::clamp(size, kMinFontSize, kMaxFontSize) : fontSize_;
    if (size == fontSize_) return;
    fontSize_ = size;
    if (initialised_) rerender();
}

void TextLabel::setDimensions(const Size& dimensions) {
    auto sane = [](float d) { return std::isfinite(d) ? std::clamp(d, 0.f, float(kMaxTextureSide)) : 0.f; };
    const Size d(sane(dimensions.width), sane(dimensions.height));
    if (d == dimensions_) return;
    dimensions_ = d;
    if (initialised_) rerender();
}

void TextLabel::setHorizontalAlignment(TextHAlign h) {
    if (h == hAlign_) return;
    hAlign_ = h;
    if (initialised_) rerender();
}

void TextLabel::setVerticalAlignment(TextVAlign v) {
    if (v == vAlign_) return;
    vAlign_ = v;
    if (initialised_) rerender();
}

// Writes the layout results (lines_, lineRects_, lineHeight_) before any texture is made, so they
// are valid on each of the exits below, even when texture creation fails.
void TextLabel::rerender() {
    ++renderCount_;
    FontRegistry& fonts = FontRegistry::getInstance();
    FontFace* face = fonts.faceForName(fontName_);

    // Only look for the CJK face when the text needs a character the font lacks.
    const std::vector<char32_t> cps = text::decodeUtf8(text_);
    FontFace* fallback = nullptr;
    for (char32_t c : cps) {
        // ASCII does not trigger the fallback: with no primary face, a purely ASCII text is drawn
        // as boxes.
        if (c < 0x80) continue;
        if (!face || FT_Get_Char_Index(face->face, c) == 0) {
            fallback = fonts.fallbackFace();
            break;
        }
    }
    const Shaper shaper(face, fallback, fontSize_);

    // Paragraphs split at "\n"; "\r" is dropped, other control characters too.
    std::vector<Line> lines;
    // Rounds down so that lines stay inside a fractional box. A width below 1 becomes 0, which
    // turns wrapping off.
    const int boxW = int(std::floor(dimensions_.width));
    std::vector<char32_t> para;
    // Goes one step past the end to flush the last paragraph; the index is tested before cps[i] is
    // read. "a\n" therefore gives two paragraphs, the second empty.
    for (size_t i = 0; i <= cps.size(); ++i) {
        if (i == cps.size() || cps[i] == U'\n') {
            wrapParagraph(para, boxW, shaper, lines);
            para.clear();
            continue;
        }
        const char32_t c = cps[i];
        if (c == U'\t') para.push_back(U' ');
        else if (c >= 0x20 && c != 0x7F) para.push_back(c);
    }
    // An empty text still got one blank line from wrapParagraph(); removing it lets an unsized
    // label shrink to nothing.
    if (text_.empty()) lines.clear();

    const int lineH = shaper.lineHeight();
    // A box keeps the lines that fit wholly (at least the first); text
    // taller than the box is shown from its first line, whatever the
    // vertical alignment.
    bool overflow = false;
    if (dimensions_.height > 0 && !lines.empty()) {
        // A height of 50 with lines of 24 keeps 2 lines, a height of 10 still keeps 1.
        const size_t fit = std::max<size_t>(1, size_t(dimensions_.height / lineH));
        if (lines.size() > fit) {
            lines.resize(fit);
            overflow = true;
        }
    }

    int textW = 0;
    for (const Line& line : lines) textW = std::max(textW, line.width);
    const int textH = int(lines.size()) * lineH;
    const float contentW = dimensions_.width > 0 ? dimensions_.width : float(textW);
    const float contentH = dimensions_.height > 0 ? dimensions_.height : float(textH);

    lines_.clear();
    lineRects_.clear();
    lineHeight_ = float(lineH);
    for (const Line& line : lines) lines_.push_back(text::encodeUtf8(line.chars, 0, line.chars.size()));

    // Rounds up so that a fractional box loses no pixels at its edge.
    const int texW = std::min(kMaxTextureSide, int(std::ceil(contentW)));
    const int texH = std::min(kMaxTextureSide, int(std::ceil(contentH)));
    int top = 0;  // of the text block, in texture rows from the top
    if (!overflow) {
        if (vAlign_ == TextVAlign::Center) top = (texH - textH) / 2;
        else if (vAlign_ == TextVAlign::Bottom) top = texH - textH;
    }
    // Pen start of each line, in texture pixels.
    std::vector<int> lineX(lines.size(), 0);
    // Half the difference between content and texture, which centres one on the other: a box 100.5
    // wide has a texture of 101 and an offset of -0.25.
    const Vec2 offset((contentW - float(texW)) * 0.5f, (contentH - float(texH)) * 0.5f);
    for (size_t li = 0; li < lines.size(); ++li) {
        const Line& line = lines[li];
        if (hAlign_ == TextHAlign::Center) lineX[li] = (texW - line.width) / 2;
        else if (hAlign_ == TextHAlign::Right) lineX[li] = texW - line.width;
        const int lineTop = top + int(li) * lineH;
        // Layout counts rows from the top, the rects count y from the bottom: with texH 60 and
        // lines of 24, the first line's rect starts at 36.
        lineRects_.push_back(Rect(offset.x + float(lineX[li]), offset.y + float(texH - lineTop - lineH),
                                  float(line.width), float(lineH)));
    }

    // Nothing to draw, but the content size is still passed on, so a label with a fixed box keeps
    // its extent while its text is empty.
    if (texW <= 0 || texH <= 0 || lines.empty()) {
        setTexture(nullptr);
        setTextureRect(Rect(0, 0, 0, 0), false, Size(contentW, contentH));
        return;
    }

    // The null renderer keeps no pixels: the layout above is all it needs.
    if (!Director::getInstance()->getRenderer().storesPixels()) {
        Texture2D* texture = Texture2D::createWithPixels(nullptr, texW, texH);
        setTexture(texture);
        setTextureRect(Rect(0, 0, float(texW), float(texH)), false, Size(contentW, contentH));
        return;
    }

    std::vector<uint8_t> coverage(size_t(texW) * texH, 0);
    for (size_t li = 0; li < lines.size(); ++li) {
        int x = lineX[li];
        const int baseline = top + int(li) * lineH + shaper.ascender();
        // The pen moves by what draw() returns, which matches advance(), so the line ends where
        // its measured width said.
        for (char32_t c : lines[li].chars) x += shaper.draw(c, x, baseline, coverage, texW, texH);
    }

    // White glyphs, premultiplied: every channel is the coverage.
    std::vector<uint8_t> rgba(coverage.size() * 4);
    for (size_t i = 0; i < coverage.size(); ++i) {
        const uint8_t a = coverage[i];
        rgba[i * 4 + 0] = rgba[i * 4 + 1] = rgba[i * 4 + 2] = rgba[i * 4 + 3] = a;
    }
    // Small labels share the cache's atlas pages, so text batches with the
    // pictures around it.
    Texture2D* texture = TextureCache::getInstance()->packPixels(rgba.data(), texW, texH);
    // The cache may return no texture; the label then gets one of its own.
    if (!texture) texture = Texture2D::createWithPixels(rgba.data(), texW, texH);
    if (!texture) {
        ENG_WARN("TextLabel: could not make a %dx%d texture for '%s'", texW, texH, text_.c_str());
        setTexture(nullptr);
        setTextureRect(Rect(0, 0, 0, 0), false, Size(contentW, contentH));
        return;
    }
    texture->setDebugName("label:" + text_.substr(0, 32));
    setTexture(texture);
    // The rect is in whole texture pixels, while the content size keeps the box's fraction.
    setTextureRect(Rect(0, 0, float(texW), float(texH)), false, Size(contentW, contentH));
}

}  // namespace eng
