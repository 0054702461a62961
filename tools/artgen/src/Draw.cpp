/*
 * Draws a placeholder picture from a name and a style, and encodes canvases as PNG bytes.
 * drawPlaceholder chooses the fill, collects emoji bitmaps from EmojiFont, paints a scene or a
 * shape on a local canvas, fits motif and caption into the space left, and copies the result over
 * the target. Captions are first sized by layoutCaption, then painted by drawCaption, both through
 * TextRenderer. The drawing helpers in paint all end in blend, which works on straight alpha,
 * while emoji bitmaps stay premultiplied until paint::image divides the alpha out. TextRenderer
 * and EmojiFont each own a FreeType library and face; every glyph load overwrites the face's
 * single glyph slot, so a glyph must be read before the next load.
 */
#include "artgen/Draw.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>

#include "artgen/Motifs.h"

namespace artgen {

// ---------------------------------------------------------------- colours

Rgb colourForName(const std::string& name) {
    // FNV-1a over the bytes of the whole name, folder and extension included, so renaming or
    // moving a picture changes its derived colour. Unsigned arithmetic wraps by definition, which
    // the hash relies on.
    uint32_t h = 2166136261u;
    for (unsigned char c : name) {
        h ^= c;
        h *= 16777619u;
    }
    // Hue from the low bits, saturation and value from higher ones, in
    // integer steps so every machine gets the same bytes.
    const int hue = int(h % 360u);
    // Saturation lands in 40..69 and value in 72..93, so derived colours are neither grey nor
    // dark.
    const int sat = 40 + int((h >> 9) % 30u);    // percent
    const int val = 72 + int((h >> 17) % 22u);   // percent
    const int c = val * sat;                      // chroma * 10000
    // The second-strongest channel rises over 60 degrees and falls over the next 60. For hue 90,
    // hp is 90 and xx is c * 30 / 60, half of c; case 1 then gives full green with half red.
    const int hp = hue % 120;                     // within a pair of sextants
    const int xx = c * (60 - std::abs(hp - 60)) / 60;
    int r = 0, g = 0, b = 0;
    switch (hue / 60) {
        case 0: r = c, g = xx; break;
        case 1: r = xx, g = c; break;
        case 2: g = c, b = xx; break;
        case 3: g = xx, b = c; break;
        case 4: r = xx, b = c; break;
        default: r = c, b = xx; break;
    }
    // The share added to all three channels, on the same 0..10000 scale. With val 80 and sat 50, c
    // is 4000 and m is 4000, so the strongest channel becomes 8000 * 255 / 10000 = 204 and the
    // weakest 102.
    const int m = val * 100 - c;
    auto byte = [&](int v) { return uint8_t(std::clamp((v + m) * 255 / 10000, 0, 255)); };
    return Rgb{byte(r), byte(g), byte(b)};
}

// Folder and last extension are cut: "bonus/0.png" gives "0" and "a.b.png" gives "a.b". A dot in
// first place is kept, so a name such as ".png" does not become an empty caption.
std::string defaultCaption(const std::string& name) {
    size_t slash = name.rfind('/');
    std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
    size_t dot = base.rfind('.');
    if (dot != std::string::npos && dot > 0) base.resize(dot);
    return base;
}

// ---------------------------------------------------------------- text

struct TextRenderer::Impl {
    // Both handles start null so that the destructor can tell how far opening got.
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    int size = 0;
    // The face has one current size shared by all callers, so each method that reads metrics or
    // loads glyphs calls this first. The last size is remembered because layoutCaption asks for
    // the same one many times in a row.
    void setSize(int px) {
        if (px != size) {
            FT_Set_Pixel_Sizes(face, 0, FT_UInt(px));
            size = px;
        }
    }
};

namespace {

// Decodes UTF-8; a malformed sequence becomes U+FFFD and decoding resumes
// at the next byte.
std::vector<uint32_t> decodeUtf8(const std::string& s) {
    std::vector<uint32_t> out;
    const size_t n = s.size();
    for (size_t i = 0; i < n;) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        size_t extra = 0;
        uint32_t cp = 0;
        // The lead byte tells how many continuation bytes follow, and each adds six bits. For C3
        // A9 the lead leaves 3, and (3 << 6) | 0x29 gives U+00E9.
        if (c < 0x80) {
            cp = c;
        } else if ((c >> 5) == 6) {
            extra = 1, cp = c & 0x1F;
        } else if ((c >> 4) == 14) {
            extra = 2, cp = c & 0x0F;
        } else if ((c >> 3) == 30) {
            extra = 3, cp = c & 0x07;
        } else {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        // Checked before the continuation bytes are read, so a sequence cut off by the end of the
        // string counts as malformed and nothing past the end is touched.
        bool good = i + extra < n;
        for (size_t k = 1; good && k <= extra; ++k) {
            const unsigned char d = static_cast<unsigned char>(s[i + k]);
            good = (d & 0xC0) == 0x80;
            cp = (cp << 6) | (d & 0x3F);
        }
        if (!good) {
            out.push_back(0xFFFD);
            // Only the lead byte is skipped: the byte that broke the sequence may itself start a
            // valid character.
            ++i;
            continue;
        }
        out.push_back(cp);
        i += extra + 1;
    }
    return out;
}

}  // namespace

std::unique_ptr<TextRenderer> TextRenderer::open(const std::string& ttfPath, std::string& error) {
    // From here the unique_ptr owns the half-built object, so each early return runs the
    // destructor, which releases just what was created.
    std::unique_ptr<TextRenderer> r(new TextRenderer());
    r->impl_ = new Impl();
    if (FT_Init_FreeType(&r->impl_->library) != 0) {
        error = "FreeType could not start";
        return nullptr;
    }
    if (FT_New_Face(r->impl_->library, ttfPath.c_str(), 0, &r->impl_->face) != 0) {
        error = "cannot open font '" + ttfPath + "'";
        return nullptr;
    }
    return r;
}

TextRenderer::~TextRenderer() {
    if (!impl_) return;
    // The face goes before its library, because FT_Done_FreeType also destroys the faces that
    // belong to it and would leave this handle dangling.
    if (impl_->face) FT_Done_Face(impl_->face);
    if (impl_->library) FT_Done_FreeType(impl_->library);
    delete impl_;
}

std::string TextRenderer::familyName() const {
    // The style is appended unless it is "Book", the plain cut of some families: a Bold face reads
    // "Family Bold", a Book face just "Family".
    std::string name = impl_->face->family_name ? impl_->face->family_name : "font";
    if (impl_->face->style_name && std::string(impl_->face->style_name) != "Book")
        name += std::string(" ") + impl_->face->style_name;
    return name;
}

void TextRenderer::lineMetrics(int pixelSize, int& ascender, int& lineHeight) {
    impl_->setSize(pixelSize);
    // FreeType gives scaled metrics in 1/64 pixel, hence the shift by 6 here and for the advances
    // below.
    ascender = int(impl_->face->size->metrics.ascender >> 6);
    lineHeight = int(impl_->face->size->metrics.height >> 6);
}

TextRenderer::Metrics TextRenderer::measure(const std::string& text, int pixelSize) {
    impl_->setSize(pixelSize);
    Metrics m;
    m.ascent = int(impl_->face->size->metrics.ascender >> 6);
    // FreeType's descender is negative below the baseline. Shifting before negating rounds away
    // from the baseline: -150 / 64 is -2.34, which shifts to -3 and is returned as 3.
    m.descent = int(-(impl_->face->size->metrics.descender >> 6));
    for (uint32_t cp : decodeUtf8(text)) {
        // A character the font lacks still loads as the font's missing-glyph box and adds its
        // advance; only a failed load is skipped. draw() steps the pen by the same whole-pixel
        // advances without kerning, so a measured width matches the drawn one.
        if (FT_Load_Char(impl_->face, cp, FT_LOAD_DEFAULT) != 0) continue;
        m.width += int(impl_->face->glyph->advance.x >> 6);
    }
    return m;
}

// `x` is the pen start and `baseline` the row the letters stand on, not the top of the text. A
// non-empty mask must have one entry per canvas pixel, row by row, since it is indexed with the
// canvas width; an empty mask allows every pixel.
void TextRenderer::draw(Canvas& canvas, const std::string& text, int pixelSize, int x, int baseline, Rgb colour,
                        const std::vector<uint8_t>& mask) {
    impl_->setSize(pixelSize);
    int pen = x;
    for (uint32_t cp : decodeUtf8(text)) {
        if (FT_Load_Char(impl_->face, cp, FT_LOAD_RENDER) != 0) continue;
        const FT_GlyphSlot g = impl_->face->glyph;
        const FT_Bitmap& bm = g->bitmap;
        for (int row = 0; row < int(bm.rows); ++row) {
            for (int col = 0; col < int(bm.width); ++col) {
                const int px = pen + g->bitmap_left + col;
                // bitmap_top counts upwards from the baseline while canvas rows count downwards,
                // hence the minus.
                const int py = baseline - g->bitmap_top + row;
                // Clipped before the mask is read, because the mask index is only valid for pixels
                // on the canvas.
                if (px < 0 || py < 0 || px >= canvas.width || py >= canvas.height) continue;
                if (!mask.empty() && !mask[size_t(py) * size_t(canvas.width) + size_t(px)]) continue;
                const int cov = bm.buffer[row * bm.pitch + col];
                if (!cov) continue;
                // Over the ground; on a see-through ground the letters
                // bring their own alpha.
                paint::blend(canvas, px, py, paint::Colour{colour.r, colour.g, colour.b, 255}, cov);
            }
        }
        pen += int(g->advance.x >> 6);
    }
}

// Copies the glyph out of the slot, so `out` survives later loads. A blank such as a space
// succeeds with empty coverage and a usable advance.
bool TextRenderer::glyph(uint32_t codepoint, int pixelSize, Glyph& out) {
    impl_->setSize(pixelSize);
    if (FT_Load_Char(impl_->face, codepoint, FT_LOAD_RENDER) != 0) return false;
    const FT_GlyphSlot g = impl_->face->glyph;
    out.width = int(g->bitmap.width);
    out.height = int(g->bitmap.rows);
    out.left = g->bitmap_left;
    out.top = g->bitmap_top;
    out.advance = int(g->advance.x >> 6);
    // Packed to exactly width bytes per row; the bitmap's own rows may be padded, so the copy
    // below steps the source by its pitch.
    out.coverage.assign(size_t(out.width) * size_t(out.height), 0);
    for (int row = 0; row < out.height; ++row)
        for (int col = 0; col < out.width; ++col)
            out.coverage[size_t(row) * size_t(out.width) + size_t(col)] = g->bitmap.buffer[row * g->bitmap.pitch + col];
    return true;
}

// ---------------------------------------------------------------- emoji

struct EmojiFont::Impl {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    // An empty optional records a code point that could not be drawn, so it is tried only once.
    // Map nodes do not move when others are added, so pointers handed out by glyph() stay valid
    // while the font lives; drawPlaceholder holds several at once.
    std::map<uint32_t, std::optional<Canvas>> cache;
};

std::unique_ptr<EmojiFont> EmojiFont::open(const std::string& path, std::string& error) {
    std::unique_ptr<EmojiFont> f(new EmojiFont());
    f->impl_ = new Impl();
    if (FT_Init_FreeType(&f->impl_->library) != 0) {
        error = "FreeType could not start";
        return nullptr;
    }
    if (FT_New_Face(f->impl_->library, path.c_str(), 0, &f->impl_->face) != 0) {
        error = "cannot open emoji font '" + path + "'";
        return nullptr;
    }
    // Colour bitmap fonts hold fixed strikes only: take the largest.
    FT_Face face = f->impl_->face;
    // An outline-only or single-colour font is refused here, since glyph() can use nothing but
    // BGRA bitmaps.
    if (face->num_fixed_sizes < 1 || !FT_HAS_COLOR(face)) {
        error = "'" + path + "' has no colour bitmaps";
        return nullptr;
    }
    // The tallest strike leaves the most detail, as motifs are usually scaled to their box by
    // paint::image.
    int best = 0;
    for (int i = 1; i < face->num_fixed_sizes; ++i)
        if (face->available_sizes[i].height > face->available_sizes[best].height) best = i;
    if (FT_Select_Size(face, best) != 0) {
        error = "cannot select the colour strike of '" + path + "'";
        return nullptr;
    }
    return f;
}

EmojiFont::~EmojiFont() {
    if (!impl_) return;
    if (impl_->face) FT_Done_Face(impl_->face);
    if (impl_->library) FT_Done_FreeType(impl_->library);
    delete impl_;
}

// Returns the cropped bitmap, owned by the cache, or null when the font has no usable colour
// glyph. The pixels are premultiplied RGBA, so they must be drawn with paint::image and not copied
// straight into a picture.
const Canvas* EmojiFont::glyph(uint32_t codepoint) {
    auto cached = impl_->cache.find(codepoint);
    if (cached != impl_->cache.end()) return cached->second ? &*cached->second : nullptr;
    // The empty slot is created before any attempt, so each failing return below is remembered as
    // a miss.
    std::optional<Canvas>& slot = impl_->cache[codepoint];
    const FT_UInt index = FT_Get_Char_Index(impl_->face, codepoint);
    // Index 0 is the font's missing-glyph box. Treating it as a failure lets the caller fall back
    // to the shape instead of showing that box.
    if (index == 0 || FT_Load_Glyph(impl_->face, index, FT_LOAD_COLOR) != 0) return nullptr;
    const FT_Bitmap& bm = impl_->face->glyph->bitmap;
    if (bm.pixel_mode != FT_PIXEL_MODE_BGRA || bm.width == 0 || bm.rows == 0) return nullptr;
    // Crop to the covered pixels, so the motif fills the box it is given.
    int x0 = int(bm.width), y0 = int(bm.rows), x1 = -1, y1 = -1;
    for (int y = 0; y < int(bm.rows); ++y)
        for (int x = 0; x < int(bm.width); ++x)
            if (bm.buffer[y * bm.pitch + x * 4 + 3] > 8) {
                x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
            }
    // x1 is still -1 when no pixel had an alpha above 8: the glyph is practically invisible and
    // counts as missing.
    if (x1 < x0) return nullptr;
    Canvas out(x1 - x0 + 1, y1 - y0 + 1);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const unsigned char* s = &bm.buffer[y * bm.pitch + x * 4];
            uint8_t* d = out.at(x - x0, y - y0);
            d[0] = s[2], d[1] = s[1], d[2] = s[0], d[3] = s[3];  // BGRA -> RGBA, still premultiplied
        }
    slot = std::move(out);
    return &*slot;
}

// ---------------------------------------------------------------- paint

namespace paint {

// `p` is the percentage of b, from 0 (all a) to 100 (all b), and is not clamped. Alpha is mixed
// too.
Colour mix(Colour a, Colour b, int p) {
    auto m = [&](int x, int y) { return uint8_t((x * (100 - p) + y * p) / 100); };
    return Colour{m(a.r, b.r), m(a.g, b.g), m(a.b, b.b), m(a.a, b.a)};
}
// Below 100 percent darkens and above it brightens, with each channel stopping at 255; alpha is
// left alone.
Colour shade(Colour c, int percent) {
    auto s = [&](int v) { return uint8_t(std::clamp(v * percent / 100, 0, 255)); };
    return Colour{s(c.r), s(c.g), s(c.b), c.a};
}
// The white carries c's own alpha, so mixing leaves the opacity as it was.
Colour lighten(Colour c, int percent) { return mix(c, Colour{255, 255, 255, c.a}, percent); }

// Source-over for straight alpha, where `coverage` (0..255) scales the colour's own alpha. Pixels
// off the canvas are ignored, so callers may pass them.
void blend(Canvas& c, int x, int y, Colour colour, int coverage) {
    if (x < 0 || y < 0 || x >= c.width || y >= c.height || coverage <= 0) return;
    const int sa = colour.a * std::min(coverage, 255) / 255;
    if (sa <= 0) return;
    uint8_t* d = c.at(x, y);
    const int da = d[3];
    const int outA = sa + da * (255 - sa) / 255;
    if (outA <= 0) return;
    // Each side weighs in by its alpha, and the sum is divided by the resulting alpha. White at
    // coverage 128 over a fully transparent pixel stays 255 with alpha 128, so soft edges do not
    // darken; over opaque black it gives 128 with alpha 255.
    auto ch = [&](int s, int dv) { return uint8_t((s * sa * 255 + dv * da * (255 - sa)) / (outA * 255)); };
    d[0] = ch(colour.r, d[0]);
    d[1] = ch(colour.g, d[1]);
    d[2] = ch(colour.b, d[2]);
    d[3] = uint8_t(outA);
}

// x1 and y1 are exclusive. The fill is blended, so a translucent colour tints what is there
// instead of replacing it.
void rect(Canvas& c, int x0, int y0, int x1, int y1, Colour colour) {
    for (int y = std::max(0, y0); y < std::min(c.height, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(c.width, x1); ++x) blend(c, x, y, colour, 255);
}

void verticalGradient(Canvas& c, int x0, int y0, int x1, int y1, Colour top, Colour bottom) {
    // One less than the row count, so the last row gets exactly `bottom`: five rows mix at 0, 25,
    // 50, 75 and 100 percent. The minimum of 1 avoids dividing by zero for a single row.
    const int span = std::max(1, y1 - y0 - 1);
    for (int y = std::max(0, y0); y < std::min(c.height, y1); ++y) {
        // Measured from the unclipped y0, so a gradient that starts above the canvas keeps its
        // slope and does not restart at row 0.
        const Colour row = mix(top, bottom, (y - y0) * 100 / span);
        for (int x = std::max(0, x0); x < std::min(c.width, x1); ++x) blend(c, x, y, row, 255);
    }
}

namespace {
// Fills where inside(px, py) holds, with 4 x 4 samples per pixel over the
// bounding box.
template <typename Inside>
void coverageFill(Canvas& c, double bx0, double by0, double bx1, double by1, Colour colour, Inside inside) {
    // The box is widened to whole pixels and then clipped. It must enclose the shape, because
    // nothing outside it is sampled.
    const int x0 = std::max(0, int(std::floor(bx0))), y0 = std::max(0, int(std::floor(by0)));
    const int x1 = std::min(c.width, int(std::ceil(bx1))), y1 = std::min(c.height, int(std::ceil(by1)));
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            int n = 0;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx)
                    if (inside(x + (sx + 0.5) / 4.0, y + (sy + 0.5) / 4.0)) ++n;
            // Sixteen hits give 255 and eight give 127, which is what smooths the edge.
            if (n) blend(c, x, y, colour, n * 255 / 16);
        }
}
}  // namespace

void ellipse(Canvas& c, double cx, double cy, double rx, double ry, Colour colour) {
    if (rx <= 0 || ry <= 0) return;
    coverageFill(c, cx - rx, cy - ry, cx + rx, cy + ry, colour, [&](double x, double y) {
        const double dx = (x - cx) / rx, dy = (y - cy) / ry;
        return dx * dx + dy * dy <= 1.0;
    });
}

void roundRect(Canvas& c, double x0, double y0, double x1, double y1, double r, Colour colour) {
    // The radius is held to half the shorter side, beyond which opposite corners would overlap; a
    // larger one gives a pill shape.
    r = std::max(0.0, std::min({r, (x1 - x0) / 2, (y1 - y0) / 2}));
    coverageFill(c, x0, y0, x1, y1, colour, [&](double x, double y) {
        if (x < x0 || x > x1 || y < y0 || y > y1) return false;
        // dx and dy are how far the point lies beyond the rectangle of corner centres. Along a
        // straight edge one of them is 0, so only the corners are cut round.
        const double dx = std::max({x0 + r - x, 0.0, x - (x1 - r)});
        const double dy = std::max({y0 + r - y, 0.0, y - (y1 - r)});
        return dx * dx + dy * dy <= r * r;
    });
}

// A thick line with round ends: a point is inside when it lies within r of the segment from a to
// b.
void capsule(Canvas& c, double ax, double ay, double bx, double by, double r, Colour colour) {
    const double vx = bx - ax, vy = by - ay, len2 = vx * vx + vy * vy;
    coverageFill(c, std::min(ax, bx) - r, std::min(ay, by) - r, std::max(ax, bx) + r, std::max(ay, by) + r, colour,
                 [&](double x, double y) {
                     // t is the point's projection on the segment, 0 at a and 1 at b. The clamp
                     // below makes the ends round, and a segment of zero length becomes a disc.
                     double t = len2 > 0 ? ((x - ax) * vx + (y - ay) * vy) / len2 : 0;
                     t = std::clamp(t, 0.0, 1.0);
                     const double dx = x - (ax + t * vx), dy = y - (ay + t * vy);
                     return dx * dx + dy * dy <= r * r;
                 });
}

// Fits `src` into the box with its proportions kept, centred on the spare axis. `src` must be
// premultiplied, as EmojiFont delivers it; `opacity` runs from 0 to 255.
void image(Canvas& c, const Canvas& src, double bx, double by, double bw, double bh, int opacity, bool grey) {
    if (src.width <= 0 || src.height <= 0 || bw < 1 || bh < 1) return;
    const double scale = std::min(bw / src.width, bh / src.height);
    const int tw = std::max(1, int(std::lround(src.width * scale)));
    const int th = std::max(1, int(std::lround(src.height * scale)));
    const int tx = int(std::lround(bx + (bw - tw) / 2)), ty = int(std::lround(by + (bh - th) / 2));
    // Area weights of the source columns and rows under each target pixel.
    struct Span {
        int first = 0;
        std::vector<double> weights;
    };
    auto spans = [](int from, int to) {
        std::vector<Span> out(static_cast<size_t>(to));
        const double step = double(from) / to;
        for (int i = 0; i < to; ++i) {
            const double a = i * step, b = (i + 1) * step;
            Span& s = out[size_t(i)];
            s.first = int(std::floor(a));
            // Each weight is the length of a source pixel that falls under the target pixel.
            // Shrinking 5 columns to 2 has a step of 2.5: the first target takes columns 0, 1 and
            // 2 with weights 1, 1 and 0.5, the second columns 2, 3 and 4 with 0.5, 1 and 1.
            for (int k = s.first; k < from && k < b; ++k) {
                const double w = std::min(b, double(k + 1)) - std::max(a, double(k));
                if (w > 0) s.weights.push_back(w);
            }
        }
        return out;
    };
    const std::vector<Span> xs = spans(src.width, tw), ys = spans(src.height, th);
    for (int j = 0; j < th; ++j) {
        for (int i = 0; i < tw; ++i) {
            double acc[4] = {0, 0, 0, 0}, total = 0;
            const Span& sy = ys[size_t(j)];
            const Span& sx = xs[size_t(i)];
            for (size_t v = 0; v < sy.weights.size(); ++v)
                for (size_t u = 0; u < sx.weights.size(); ++u) {
                    const double w = sy.weights[v] * sx.weights[u];
                    const uint8_t* p = src.at(sx.first + int(u), sy.first + int(v));
                    // Summing premultiplied values lets a transparent pixel add nothing to the
                    // colour, so edges get no dark fringe.
                    for (int k = 0; k < 4; ++k) acc[k] += p[k] * w;
                    total += w;
                }
            if (total <= 0 || acc[3] <= 0) continue;
            const double a = acc[3] / total;  // 0..255
            Colour col;
            // Dividing by the summed alpha turns the colour back to straight: red 64 at alpha 128
            // becomes 128. The clamp catches sources whose colour exceeds their alpha.
            col.r = uint8_t(std::clamp(std::lround(acc[0] / acc[3] * 255.0), 0L, 255L));
            col.g = uint8_t(std::clamp(std::lround(acc[1] / acc[3] * 255.0), 0L, 255L));
            col.b = uint8_t(std::clamp(std::lround(acc[2] / acc[3] * 255.0), 0L, 255L));
            if (grey) {
                const uint8_t l = uint8_t((299 * col.r + 587 * col.g + 114 * col.b) / 1000);
                // Only 85 percent of the way to grey, so a disabled motif keeps a trace of its
                // colours.
                col = mix(col, Colour{l, l, l, 255}, 85);
            }
            // The averaged alpha is passed to blend as coverage; keeping it in the colour as well
            // would apply it twice.
            col.a = 255;
            blend(c, tx + i, ty + j, col, int(std::lround(a)) * opacity / 255);
        }
    }
}

}  // namespace paint

// ---------------------------------------------------------------- shapes

namespace {

// Whether the centre of pixel (x, y) lies inside the shape of a w x h box.
bool insideShape(Shape shape, int w, int h, int x, int y) {
    // Everything off the box is outside, which makes the outermost pixels of a shape count as its
    // border.
    if (x < 0 || y < 0 || x >= w || y >= h) return false;
    const double px = x + 0.5, py = y + 0.5;
    // Shapes too small to show a curve stay rectangles.
    if (shape == Shape::Flat || w < 6 || h < 6) return true;
    if (shape == Shape::Ellipse) {
        const double dx = (px - w / 2.0) / (w / 2.0), dy = (py - h / 2.0) / (h / 2.0);
        return dx * dx + dy * dy <= 1.0;
    }
    // The corner radius is a quarter of the shorter side in whole pixels, so a 40 x 20 box gets 5.
    const double r = std::max(2, std::min(w, h) / 4);
    const double dx = std::max({r - px, 0.0, px - (w - r)});
    const double dy = std::max({r - py, 0.0, py - (h - r)});
    return dx * dx + dy * dy <= r * r;
}

uint8_t scale(uint8_t v, int percent) { return uint8_t(std::clamp(int(v) * percent / 100, 0, 255)); }
// `percent` must lie in 0..100: 60 percent lifts 100 to 100 + 155 * 60 / 100 = 193.
uint8_t towardsWhite(uint8_t v, int percent) { return uint8_t(v + (255 - v) * percent / 100); }

struct CaptionLayout {
    std::vector<std::string> lines;
    int pixelSize = 0;
};

// The largest legible size (7 px and up) at which the caption fits, on one
// line or split in two at a blank, '_' or '-' (else in the middle).
CaptionLayout layoutCaption(TextRenderer& text, const std::string& caption, int availW, int availH) {
    CaptionLayout none;
    // An empty `lines` is how a caption that does not fit is reported; callers test that before
    // they draw.
    if (caption.empty() || availW < 6 || availH < 7) return none;
    const int maxPx = std::clamp(availH, 7, 72);
    auto fits = [&](const std::vector<std::string>& lines, int px) {
        int asc = 0, lineHeight = 0;
        text.lineMetrics(px, asc, lineHeight);
        // Captions have no descenders to speak of: the line height without
        // the font's extra leading.
        const int tight = std::min(lineHeight, px + px / 6);
        if (tight * int(lines.size()) > availH) return false;
        for (const std::string& l : lines)
            if (text.measure(l, px).width > availW) return false;
        return true;
    };
    // Sizes go downwards, so the first fit is the largest. One line is tried right down to 7 px
    // before a split is considered, even if two lines could be larger.
    for (int px = maxPx; px >= 7; --px)
        if (fits({caption}, px)) return CaptionLayout{{caption}, px};

    std::vector<std::string> best;
    size_t bestBalance = std::string::npos;
    // The bounds leave at least one byte on each side of the split.
    for (size_t i = 1; i + 1 < caption.size(); ++i) {
        const char c = caption[i];
        if (c != ' ' && c != '_' && c != '-') continue;
        // A blank vanishes at the break, while '_' and '-' stay at the end of the first line.
        std::string first = caption.substr(0, c == ' ' ? i : i + 1);
        std::string second = caption.substr(i + 1);
        const size_t balance = first.size() > second.size() ? first.size() - second.size() : second.size() - first.size();
        // The most even split wins, and the earlier one on a tie. "big_red_syringe" splits into 4
        // and 11 bytes at the first '_' or 8 and 7 at the second, so it becomes "big_red_" and
        // "syringe".
        if (balance < bestBalance) {
            bestBalance = balance;
            best = {first, second};
        }
    }
    // Lengths are in bytes, so the middle may fall inside a UTF-8 character. Such a caption is not
    // split, because both halves would be malformed.
    if (best.empty() && caption.size() >= 4 && (static_cast<unsigned char>(caption[caption.size() / 2]) & 0xC0) != 0x80)
        best = {caption.substr(0, caption.size() / 2), caption.substr(caption.size() / 2)};
    if (best.empty()) return none;
    for (int px = std::min(maxPx, 48); px >= 7; --px)
        if (fits(best, px)) return CaptionLayout{best, px};
    return none;
}

// Draws a laid-out caption centred in the box. With `outline` the letters
// get a dark rim, so they read on any ground.
void drawCaption(Canvas& canvas, TextRenderer& text, const CaptionLayout& layout, int bx, int by, int bw, int bh,
                 Rgb ink, bool outline, const std::vector<uint8_t>& mask) {
    int asc = 0, lineHeight = 0;
    text.lineMetrics(layout.pixelSize, asc, lineHeight);
    // This must stay the same formula as in layoutCaption, or a block that was found to fit would
    // overflow its box.
    const int tight = std::min(lineHeight, layout.pixelSize + layout.pixelSize / 6);
    const int block = tight * int(layout.lines.size());
    // The cap height sits about 0.73 of the size above the baseline: centre that.
    int top = by + (bh - block) / 2;
    for (const std::string& line : layout.lines) {
        const int width = text.measure(line, layout.pixelSize).width;
        const int x = bx + (bw - width) / 2;
        // At 24 px with a tight line of 28, the caps are 17 high and the baseline lies (28 + 17) /
        // 2 = 22 below the top: 5 pixels free above the caps, 6 below.
        const int baseline = top + (tight + layout.pixelSize * 73 / 100) / 2;
        if (outline) {
            const int r = std::max(1, layout.pixelSize / 12);
            const Rgb rim{40, 30, 60};
            // The rim is the line drawn again at every offset up to r in both directions, which is
            // 24 extra copies at 24 px, where r is 2. The real letters must come after it to lie
            // on top.
            for (int dy = -r; dy <= r; ++dy)
                for (int dx = -r; dx <= r; ++dx)
                    if (dx || dy) text.draw(canvas, line, layout.pixelSize, x + dx, baseline + dy, rim, mask);
        }
        text.draw(canvas, line, layout.pixelSize, x, baseline, ink, mask);
        top += tight;
    }
}

// The first ('#') or last ('%') run of digits in the file's stem.
std::string numberInName(const std::string& name, bool last) {
    // Only the stem is searched, so digits in folder names do not count.
    const std::string stem = defaultCaption(name);
    std::string found, run;
    // Runs one step past the end, so that digits at the very end of the stem are still recorded.
    for (size_t i = 0; i <= stem.size(); ++i) {
        if (i < stem.size() && stem[i] >= '0' && stem[i] <= '9') {
            run += stem[i];
            continue;
        }
        if (!run.empty()) {
            found = run;
            run.clear();
            if (!last) break;
        }
    }
    return found;
}

}  // namespace

// '#' becomes the first number in the name's stem and '%' the last, with leading zeros kept: for
// "ui/step3_07.png", "# of %" gives "3 of 07". Without digits both become nothing.
std::string expandCaption(const std::string& caption, const std::string& name) {
    std::string out;
    for (char c : caption) {
        if (c == '#') out += numberInName(name, false);
        else if (c == '%') out += numberInName(name, true);
        else out += c;
    }
    return out;
}

// Fills the w x h box at (ox, oy) of the canvas. Trouble with a motif or scene does not stop the
// drawing; the first problem is reported in the outcome and a fallback is drawn.
DrawOutcome drawPlaceholder(Canvas& canvas, int ox, int oy, int w, int h, const std::string& name,
                            const PictureStyle& style, const DrawTools& tools) {
    DrawOutcome outcome;
    Rgb fill = style.colour ? *style.colour : colourForName(name);
    if (style.disabled) {
        const int l = (299 * fill.r + 587 * fill.g + 114 * fill.b) / 1000;
        // One part own colour, two parts its luminance and a fixed lift of 160 / 4 = 40. A red of
        // (200, 40, 40) has luminance 87 and becomes (133, 93, 93). Done first, so border, shading
        // and caption ink all follow the greyed fill.
        fill = Rgb{uint8_t((fill.r + 2 * l + 160) / 4), uint8_t((fill.g + 2 * l + 160) / 4),
                   uint8_t((fill.b + 2 * l + 160) / 4)};
    }
    const uint8_t alpha = uint8_t(style.alpha);

    // The motif, looked up first: a bare picture whose emoji is missing
    // falls back to its shape.
    // "motif=a,b,c" shows several side by side; one that is missing drops
    // out, and with none left the picture has no motif.
    std::vector<const Canvas*> glyphs;
    // After the last word, start is one past the size, which ends the loop. Empty words, as in
    // "a,,b", are skipped silently.
    for (size_t start = 0; !style.motif.empty() && start <= style.motif.size();) {
        size_t comma = style.motif.find(',', start);
        if (comma == std::string::npos) comma = style.motif.size();
        const std::string word = style.motif.substr(start, comma - start);
        start = comma + 1;
        if (word.empty()) continue;
        uint32_t cp = 0;
        const Canvas* g = nullptr;
        if (!motifCodepoint(word, cp)) {
            if (outcome.problem.empty()) outcome.problem = "unknown motif '" + word + "'";
        } else if (!tools.emoji) {
            if (outcome.problem.empty()) outcome.problem = "no emoji font";
        } else if (!(g = tools.emoji->glyph(cp))) {
            char hex[16];
            std::snprintf(hex, sizeof hex, "U+%04X", cp);
            if (outcome.problem.empty()) outcome.problem = "motif '" + word + "' (" + hex + ") is not in the emoji font";
        }
        if (g) glyphs.push_back(g);
    }
    const bool hasMotif = !glyphs.empty();
    const Canvas* motif = hasMotif ? glyphs[0] : nullptr;  // non-null while a motif is still to be drawn
    // Draws the motifs into a box: one fitted, several in a row (or a
    // column in a tall box). Pressed, a bare motif shrinks a little.
    auto drawMotifs = [&](Canvas& into, double x, double y, double bw, double bh, int opacity, bool grey) {
        if (style.pressed && style.bare) {
            // The top margin is 8 percent and the bottom one 4, so the motif both shrinks and
            // sinks.
            x += bw * 0.06, y += bh * 0.08, bw *= 0.88, bh *= 0.88;
        }
        const size_t n = glyphs.size();
        // Only a box clearly taller than wide stacks: two motifs in 40 x 60 get 40 x 30 each,
        // since 60 exceeds 52.
        const bool column = bh > bw * 1.3;
        for (size_t i = 0; i < n; ++i) {
            if (column) paint::image(into, *glyphs[i], x, y + bh * double(i) / n, bw, bh / n, opacity, grey);
            else paint::image(into, *glyphs[i], x + bw * double(i) / n, y, bw / n, bh, opacity, grey);
        }
    };
    bool scene = false;
    if (!style.scene.empty()) {
        if (isSceneName(style.scene)) {
            scene = true;
        } else if (outcome.problem.empty()) {
            outcome.problem = "unknown scene '" + style.scene + "'";
        }
    }
    // A valid scene overrides bare. If motifs were asked for and none was found, the shape is
    // drawn; with no motif asked for, the picture stays bare and can still carry a caption.
    const bool bare = style.bare && !scene && (hasMotif || style.motif.empty());

    Canvas local(w, h);
    std::vector<uint8_t> mask;  // where text may go: inside the shape, border excluded (empty: anywhere)
    int inset = 0;
    const int push = style.pressed ? std::max(1, std::min(w, h) / 24) : 0;  // content pushed down when pressed
    if (scene) {
        uint32_t seed = 2166136261u;
        // The same hash as in colourForName, so a scene gets the same seed for the same name on
        // each run.
        for (unsigned char ch : name) seed = (seed ^ ch) * 16777619u;
        drawScene(local, style.scene, style, fill, seed);
        inset = std::max(2, std::min(w, h) / 12);
    } else if (!bare) {
        const Rgb topTone{towardsWhite(fill.r, 22), towardsWhite(fill.g, 22), towardsWhite(fill.b, 22)};
        const Rgb lowTone{scale(fill.r, 88), scale(fill.g, 88), scale(fill.b, 88)};
        const int press = style.pressed ? 78 : 100;
        const Rgb edge{scale(fill.r, 55 * press / 100), scale(fill.g, 55 * press / 100), scale(fill.b, 55 * press / 100)};
        const Rgb pale{towardsWhite(fill.r, 60), towardsWhite(fill.g, 60), towardsWhite(fill.b, 60)};
        // One cell of padding on every side stays 0, so neighbour tests at x - 1 or y + 1 need no
        // range checks.
        const int gw = w + 2;
        std::vector<uint8_t> inside(size_t(gw) * size_t(h + 2), 0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                inside[size_t(y + 1) * size_t(gw) + size_t(x + 1)] = insideShape(style.shape, w, h, x, y);
        auto in = [&](int x, int y) { return inside[size_t(y + 1) * size_t(gw) + size_t(x + 1)] != 0; };
        mask.assign(size_t(w) * size_t(h), 0);
        // Shapes with a border (buttons, boards, tags) big enough get a soft
        // light from above; pressed, the light comes from below and the top
        // edge carries a shadow, so the button looks pushed in. Borderless
        // ones (particles, strips, masks, tinted textures) stay one flat tone.
        const bool shaded = h >= 12 && style.border;
        for (int y = 0; y < h; ++y) {
            const int t = h > 1 ? y * 100 / (h - 1) : 0;
            for (int x = 0; x < w; ++x) {
                uint8_t* p = local.at(x, y);
                if (!in(x, y)) {
                    // Outside the shape an opaque picture gets a pale tint of its fill; `alpha`
                    // applies to the shape only.
                    if (!style.transparent) p[0] = pale.r, p[1] = pale.g, p[2] = pale.b, p[3] = 255;
                    continue;
                }
                const bool onBorder =
                    style.border && (!in(x - 1, y) || !in(x + 1, y) || !in(x, y - 1) || !in(x, y + 1));
                Rgb c = fill;
                if (onBorder) {
                    c = edge;
                } else if (shaded) {
                    // t runs from 0 at the top to 100 at the bottom; pressed turns it round, so
                    // the lighter tone is at the bottom.
                    const int k = style.pressed ? 100 - t : t;
                    c = Rgb{uint8_t((topTone.r * (100 - k) + lowTone.r * k) / 100),
                            uint8_t((topTone.g * (100 - k) + lowTone.g * k) / 100),
                            uint8_t((topTone.b * (100 - k) + lowTone.b * k) / 100)};
                    if (style.pressed) {
                        c = Rgb{scale(c.r, press), scale(c.g, press), scale(c.b, press)};
                        // The inner shadow under the top edge.
                        const int depth = std::max(2, h / 12);
                        // Looks upwards for the shape's edge and darkens more the nearer it is.
                        // For h 48, depth is 4, and as the pixel right under the edge is already
                        // border, the next ones get 70, 77 and 85 percent. Stopping at the first
                        // outside pixel keeps the search within the padding row.
                        for (int d = 1; d <= depth; ++d)
                            if (!in(x, y - d)) {
                                const int k2 = 55 + 30 * d / depth;
                                c = Rgb{scale(c.r, k2), scale(c.g, k2), scale(c.b, k2)};
                                break;
                            }
                    }
                }
                p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = alpha;
                if (!onBorder) mask[size_t(y) * size_t(w) + size_t(x)] = 1;
            }
        }
        const int m = std::min(w, h);
        // Rounder shapes lose more room at the corners, so content moves further in: 16 pixels for
        // an ellipse, 10 for a round shape and 8 for a flat one when the shorter side is 100.
        inset = style.shape == Shape::Ellipse ? std::max(2, m * 16 / 100)
                : style.shape == Shape::Round ? std::max(2, m / 10)
                                              : std::max(1, m / 12);
    }

    // Content box, then motif and caption inside it.
    int bx = inset, by = inset + push, bw = w - 2 * inset, bh = h - 2 * inset;
    // With no border to avoid, the content takes the whole box. The push is dropped too, since
    // drawMotifs moves a pressed bare motif itself.
    if (bare) bx = by = 0, bw = w, bh = h;
    std::string caption;
    if (tools.text && style.showCaption) {
        // A caption from the manifest wins, even an empty one, which then hides the text. The file
        // stem appears only when debugNames is set.
        if (style.caption) caption = expandCaption(*style.caption, name);
        else if (tools.debugNames) caption = defaultCaption(name);
    }
    const int opacity = style.disabled ? 150 : 255;
    // These grounds give no reliable contrast, so letters get white ink with a dark rim unless the
    // style names an ink, and are not held inside the shape.
    const bool outline = bare || scene || (style.transparent && style.shape == Shape::Flat && !style.border);
    const int luminance = (299 * fill.r + 587 * fill.g + 114 * fill.b) / 1000;
    const Rgb ink = style.ink      ? *style.ink
                    : outline      ? Rgb{255, 255, 255}
                    : luminance > 140 ? Rgb{25, 25, 35}
                                      : Rgb{255, 255, 255};
    const std::vector<uint8_t> noMask;
    const std::vector<uint8_t>& textMask = (outline ? noMask : mask);

    CaptionLayout layout;
    if (!caption.empty()) {
        if (motif && bw >= bh * 16 / 10) {
            // Side by side: the motif in a square on the left.
            const int side = std::min(bh * int(glyphs.size()), bw * 6 / 10);
            const int tx = bx + side + std::max(1, bh / 10), tw = bw - side - std::max(1, bh / 10);
            layout = layoutCaption(*tools.text, caption, tw, bh * 8 / 10);
            // The caption is laid out before anything is painted, so when it does not fit the box
            // is still untouched for the fallbacks below.
            if (!layout.lines.empty()) {
                drawMotifs(local, bx, by, side, bh, opacity, style.disabled);
                drawCaption(local, *tools.text, layout, tx, by, tw, bh, ink, outline, textMask);
                outcome.motifDrawn = true;
            }
        } else if (motif && bh >= 24) {
            // The motif above, the caption below.
            const int capH = std::max(8, bh * 36 / 100);
            layout = layoutCaption(*tools.text, caption, bw, capH);
            if (!layout.lines.empty()) {
                drawMotifs(local, bx, by, bw, bh - capH, opacity, style.disabled);
                drawCaption(local, *tools.text, layout, bx, by + bh - capH, bw, capH, ink, outline, textMask);
                outcome.motifDrawn = true;
            }
        }
        // In a small box that is not wide, the motif says more than tiny letters, so the caption
        // is dropped there and the motif drawn alone further down.
        if (!outcome.motifDrawn && !(motif && bh < 24 && bw < bh * 16 / 10)) {
            // The caption alone (the motif did not leave it room).
            layout = layoutCaption(*tools.text, caption, bw, bh * 85 / 100);
            if (!layout.lines.empty()) {
                drawCaption(local, *tools.text, layout, bx, by, bw, bh, ink, outline, textMask);
                // Cleared so that the motif is not painted over the caption below; motifDrawn
                // stays false, which tells the caller it was left out.
                motif = nullptr;
            }
        }
    }
    // Reached with no caption, or with one that fitted nowhere: the motif then has the whole
    // content box.
    if (motif && !outcome.motifDrawn) {
        const int margin = bare ? 0 : std::max(0, std::min(bw, bh) / 20);
        drawMotifs(local, bx + margin, by + margin, bw - 2 * margin, bh - 2 * margin, opacity, style.disabled);
        outcome.motifDrawn = true;
    }

    for (int y = 0; y < h; ++y) {
        const int cy = oy + y;
        if (cy < 0 || cy >= canvas.height) continue;
        for (int x = 0; x < w; ++x) {
            const int cx = ox + x;
            if (cx < 0 || cx >= canvas.width) continue;
            // Pixels are copied, not blended, so transparent parts also replace what the canvas
            // held. Clipping is per pixel, so a box partly off the canvas is cut.
            std::copy_n(local.at(x, y), 4, canvas.at(cx, cy));
        }
    }
    return outcome;
}

// ---------------------------------------------------------------- PNG

namespace {
void appendBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}
// Memory needs no flushing, but passing null instead would make libpng install its default flush,
// which treats the io pointer as a FILE.
void noFlush(png_structp) {}
}  // namespace

// `out` is replaced, not extended. After a false return it may hold the start of a file and must
// not be used.
bool encodePng(const Canvas& canvas, std::vector<uint8_t>& out, std::string& error) {
    out.clear();
    if (canvas.width <= 0 || canvas.height <= 0) {
        error = "empty picture";
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, &info);
        error = "libpng could not start";
        return false;
    }
    std::vector<png_bytep> rows(size_t(canvas.height));
    // The row pointers point into the canvas itself, which libpng only reads; the cast is there
    // because its interface is not const.
    for (int y = 0; y < canvas.height; ++y) rows[size_t(y)] = const_cast<png_bytep>(canvas.at(0, y));
    // libpng reports errors by jumping back here, so this must stand before the first call that
    // can fail while writing. `rows` is declared above it, so it is still destroyed normally on
    // that path.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        error = "libpng failed";
        return false;
    }
    // Must come before the first write, since it sends the output to `out` through appendBytes.
    png_set_write_fn(png, &out, appendBytes, noFlush);
    png_set_compression_level(png, 6);
    // Eight-bit RGBA with straight alpha, the form PNG defines and blend produces, so the rows
    // need no conversion.
    png_set_IHDR(png, info, png_uint_32(canvas.width), png_uint_32(canvas.height), 8, PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace artgen
