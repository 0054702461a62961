#include "artgen/Draw.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

namespace artgen {

// ---------------------------------------------------------------- colours

Rgb colourForName(const std::string& name) {
    uint32_t h = 2166136261u;
    for (unsigned char c : name) {
        h ^= c;
        h *= 16777619u;
    }
    // Hue from the low bits, saturation and value from higher ones, in
    // integer steps so every machine gets the same bytes.
    const int hue = int(h % 360u);
    const int sat = 40 + int((h >> 9) % 30u);    // percent
    const int val = 72 + int((h >> 17) % 22u);   // percent
    const int c = val * sat;                      // chroma * 10000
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
    const int m = val * 100 - c;
    auto byte = [&](int v) { return uint8_t(std::clamp((v + m) * 255 / 10000, 0, 255)); };
    return Rgb{byte(r), byte(g), byte(b)};
}

std::string defaultCaption(const std::string& name) {
    size_t slash = name.rfind('/');
    std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
    size_t dot = base.rfind('.');
    if (dot != std::string::npos && dot > 0) base.resize(dot);
    return base;
}

// ---------------------------------------------------------------- text

struct TextRenderer::Impl {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    int size = 0;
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
        bool good = i + extra < n;
        for (size_t k = 1; good && k <= extra; ++k) {
            const unsigned char d = static_cast<unsigned char>(s[i + k]);
            good = (d & 0xC0) == 0x80;
            cp = (cp << 6) | (d & 0x3F);
        }
        if (!good) {
            out.push_back(0xFFFD);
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
    if (impl_->face) FT_Done_Face(impl_->face);
    if (impl_->library) FT_Done_FreeType(impl_->library);
    delete impl_;
}

std::string TextRenderer::familyName() const {
    std::string name = impl_->face->family_name ? impl_->face->family_name : "font";
    if (impl_->face->style_name && std::string(impl_->face->style_name) != "Book")
        name += std::string(" ") + impl_->face->style_name;
    return name;
}

void TextRenderer::lineMetrics(int pixelSize, int& ascender, int& lineHeight) {
    impl_->setSize(pixelSize);
    ascender = int(impl_->face->size->metrics.ascender >> 6);
    lineHeight = int(impl_->face->size->metrics.height >> 6);
}

TextRenderer::Metrics TextRenderer::measure(const std::string& text, int pixelSize) {
    impl_->setSize(pixelSize);
    Metrics m;
    m.ascent = int(impl_->face->size->metrics.ascender >> 6);
    m.descent = int(-(impl_->face->size->metrics.descender >> 6));
    for (uint32_t cp : decodeUtf8(text)) {
        if (FT_Load_Char(impl_->face, cp, FT_LOAD_DEFAULT) != 0) continue;
        m.width += int(impl_->face->glyph->advance.x >> 6);
    }
    return m;
}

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
                const int py = baseline - g->bitmap_top + row;
                if (px < 0 || py < 0 || px >= canvas.width || py >= canvas.height) continue;
                if (!mask.empty() && !mask[size_t(py) * size_t(canvas.width) + size_t(px)]) continue;
                const int cov = bm.buffer[row * bm.pitch + col];
                if (!cov) continue;
                uint8_t* p = canvas.at(px, py);
                p[0] = uint8_t((p[0] * (255 - cov) + colour.r * cov) / 255);
                p[1] = uint8_t((p[1] * (255 - cov) + colour.g * cov) / 255);
                p[2] = uint8_t((p[2] * (255 - cov) + colour.b * cov) / 255);
            }
        }
        pen += int(g->advance.x >> 6);
    }
}

bool TextRenderer::glyph(uint32_t codepoint, int pixelSize, Glyph& out) {
    impl_->setSize(pixelSize);
    if (FT_Load_Char(impl_->face, codepoint, FT_LOAD_RENDER) != 0) return false;
    const FT_GlyphSlot g = impl_->face->glyph;
    out.width = int(g->bitmap.width);
    out.height = int(g->bitmap.rows);
    out.left = g->bitmap_left;
    out.top = g->bitmap_top;
    out.advance = int(g->advance.x >> 6);
    out.coverage.assign(size_t(out.width) * size_t(out.height), 0);
    for (int row = 0; row < out.height; ++row)
        for (int col = 0; col < out.width; ++col)
            out.coverage[size_t(row) * size_t(out.width) + size_t(col)] = g->bitmap.buffer[row * g->bitmap.pitch + col];
    return true;
}

// ---------------------------------------------------------------- shapes

namespace {

// Whether the centre of pixel (x, y) lies inside the shape of a w x h box.
bool insideShape(Shape shape, int w, int h, int x, int y) {
    if (x < 0 || y < 0 || x >= w || y >= h) return false;
    const double px = x + 0.5, py = y + 0.5;
    // Shapes too small to show a curve stay rectangles.
    if (shape == Shape::Flat || w < 6 || h < 6) return true;
    if (shape == Shape::Ellipse) {
        const double dx = (px - w / 2.0) / (w / 2.0), dy = (py - h / 2.0) / (h / 2.0);
        return dx * dx + dy * dy <= 1.0;
    }
    const double r = std::max(2, std::min(w, h) / 4);
    const double dx = std::max({r - px, 0.0, px - (w - r)});
    const double dy = std::max({r - py, 0.0, py - (h - r)});
    return dx * dx + dy * dy <= r * r;
}

uint8_t scale(uint8_t v, int percent) { return uint8_t(std::clamp(int(v) * percent / 100, 0, 255)); }
uint8_t towardsWhite(uint8_t v, int percent) { return uint8_t(v + (255 - v) * percent / 100); }

struct CaptionLayout {
    std::vector<std::string> lines;
    int pixelSize = 0;
};

// The largest legible size (7 px and up) at which the caption fits, on one
// line or split in two at a blank, '_' or '-' (else in the middle).
CaptionLayout layoutCaption(TextRenderer& text, const std::string& caption, int availW, int availH) {
    CaptionLayout none;
    if (caption.empty() || availW < 6 || availH < 7) return none;
    const int maxPx = 28;
    auto fits = [&](const std::vector<std::string>& lines, int px) {
        int asc = 0, lineHeight = 0;
        text.lineMetrics(px, asc, lineHeight);
        if (lineHeight * int(lines.size()) > availH) return false;
        for (const std::string& l : lines)
            if (text.measure(l, px).width > availW) return false;
        return true;
    };
    for (int px = maxPx; px >= 7; --px)
        if (fits({caption}, px)) return CaptionLayout{{caption}, px};

    std::vector<std::string> best;
    size_t bestBalance = std::string::npos;
    for (size_t i = 1; i + 1 < caption.size(); ++i) {
        const char c = caption[i];
        if (c != ' ' && c != '_' && c != '-') continue;
        std::string first = caption.substr(0, c == ' ' ? i : i + 1);
        std::string second = caption.substr(i + 1);
        const size_t balance = first.size() > second.size() ? first.size() - second.size() : second.size() - first.size();
        if (balance < bestBalance) {
            bestBalance = balance;
            best = {first, second};
        }
    }
    if (best.empty() && caption.size() >= 4 && (static_cast<unsigned char>(caption[caption.size() / 2]) & 0xC0) != 0x80)
        best = {caption.substr(0, caption.size() / 2), caption.substr(caption.size() / 2)};
    if (best.empty()) return none;
    for (int px = maxPx; px >= 7; --px)
        if (fits(best, px)) return CaptionLayout{best, px};
    return none;
}

}  // namespace

void drawPlaceholder(Canvas& canvas, int ox, int oy, int w, int h, const std::string& name,
                     const PictureStyle& style, TextRenderer* text) {
    const Rgb fill = style.colour ? *style.colour : colourForName(name);
    const Rgb edge{scale(fill.r, 55), scale(fill.g, 55), scale(fill.b, 55)};
    const Rgb pale{towardsWhite(fill.r, 60), towardsWhite(fill.g, 60), towardsWhite(fill.b, 60)};
    const uint8_t alpha = uint8_t(style.alpha);

    Canvas local(w, h);
    // Inside test once per pixel, with a one-pixel frame of "outside" so the
    // border test needs no bounds checks.
    const int gw = w + 2;
    std::vector<uint8_t> inside(size_t(gw) * size_t(h + 2), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) inside[size_t(y + 1) * size_t(gw) + size_t(x + 1)] = insideShape(style.shape, w, h, x, y);
    auto in = [&](int x, int y) { return inside[size_t(y + 1) * size_t(gw) + size_t(x + 1)] != 0; };
    std::vector<uint8_t> mask(size_t(w) * size_t(h), 0);  // inside, border excluded
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint8_t* p = local.at(x, y);
            if (!in(x, y)) {
                if (!style.transparent) p[0] = pale.r, p[1] = pale.g, p[2] = pale.b, p[3] = 255;
                continue;
            }
            const bool onBorder = style.border && (!in(x - 1, y) || !in(x + 1, y) || !in(x, y - 1) || !in(x, y + 1));
            const Rgb& c = onBorder ? edge : fill;
            p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = alpha;
            if (!onBorder) mask[size_t(y) * size_t(w) + size_t(x)] = 1;
        }
    }

    if (text && style.showCaption) {
        const std::string caption = style.caption ? *style.caption : defaultCaption(name);
        const CaptionLayout layout = layoutCaption(*text, caption, w - 6, h - 4);
        if (!layout.lines.empty()) {
            const int luminance = (299 * fill.r + 587 * fill.g + 114 * fill.b) / 1000;
            const Rgb ink = luminance > 140 ? Rgb{25, 25, 35} : Rgb{255, 255, 255};
            int asc = 0, lineHeight = 0;
            text->lineMetrics(layout.pixelSize, asc, lineHeight);
            const int block = lineHeight * int(layout.lines.size());
            int top = (h - block) / 2;
            for (const std::string& line : layout.lines) {
                const int width = text->measure(line, layout.pixelSize).width;
                text->draw(local, line, layout.pixelSize, (w - width) / 2, top + asc, ink, mask);
                top += lineHeight;
            }
        }
    }

    for (int y = 0; y < h; ++y) {
        const int cy = oy + y;
        if (cy < 0 || cy >= canvas.height) continue;
        for (int x = 0; x < w; ++x) {
            const int cx = ox + x;
            if (cx < 0 || cx >= canvas.width) continue;
            std::copy_n(local.at(x, y), 4, canvas.at(cx, cy));
        }
    }
}

// ---------------------------------------------------------------- PNG

namespace {
void appendBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}
void noFlush(png_structp) {}
}  // namespace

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
    for (int y = 0; y < canvas.height; ++y) rows[size_t(y)] = const_cast<png_bytep>(canvas.at(0, y));
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        error = "libpng failed";
        return false;
    }
    png_set_write_fn(png, &out, appendBytes, noFlush);
    png_set_compression_level(png, 6);
    png_set_IHDR(png, info, png_uint_32(canvas.width), png_uint_32(canvas.height), 8, PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace artgen
