#pragma once
// Shared pieces of the renderer tests: a harness fixture (null or EGL),
// pictures built in memory, PNG files written with libpng in any colour
// type, render-target read-back by world position, and a renderer that
// records the quads it is given.
#include <gtest/gtest.h>
#include <png.h>

#include <cctype>
#include <cstdio>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "eng/Director.h"
#include "eng/Image.h"
#include "eng/RenderTarget.h"
#include "eng/Renderer.h"
#include "eng/Node.h"
#include "eng/Sprite.h"
#include "eng/Texture2D.h"
#include "eng/TextureCache.h"
#include "eng/testing/Harness.h"

// How gtest prints colours in failure messages (found by argument lookup).
namespace eng {
// Channels are widened to int because an 8-bit value would be streamed as a character, 65 as A.
inline void PrintTo(const Color4B& c, std::ostream* os) {
    *os << "(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ", " << int(c.a) << ")";
}
}  // namespace eng

namespace rendertest {

// gtest takes only letters, digits and underscores in case names, so other characters are dropped
// and the next letter is raised: "rgb lzw" becomes RgbLzw. Null or text without letters and digits
// gives Unnamed. Names must differ within a suite, so texts may not differ in punctuation alone.
inline std::string caseName(const char* what) {
    std::string out;
    bool upper = true;
    for (const char* p = what; p && *p; ++p) {
        unsigned char c = static_cast<unsigned char>(*p);
        if (std::isalnum(c)) {
            out += static_cast<char>(upper ? std::toupper(c) : c);
            upper = false;
        } else {
            upper = true;
        }
    }
    return out.empty() ? "Unnamed" : out;
}

struct ByWhat {
    template <class Param>
    std::string operator()(const ::testing::TestParamInfo<Param>& info) const {
        return caseName(info.param.what);
    }
};


// A fresh engine per test. With egl = true the test skips, saying why, when
// no EGL display can be created on this machine.
class HarnessTest : public ::testing::Test {
protected:
    // Asked from SetUp, not from a constructor, so an override applies and may read the test's
    // parameter.
    virtual bool wantsGL() const { return false; }
    void SetUp() override {
        eng::testing::HarnessOptions options;
        options.egl = wantsGL();
        harness = std::make_unique<eng::testing::Harness>(options);
        // A skip in SetUp keeps the test body from running, while TearDown still does.
        if (wantsGL() && !harness->hasGL())
            GTEST_SKIP() << "no EGL display could be created here: pixel test skipped";
    }
    void TearDown() override { harness.reset(); }

    eng::Director* director() const { return eng::Director::getInstance(); }
    std::string tempPath(const std::string& name) const { return harness->writablePath() + name; }

    std::unique_ptr<eng::testing::Harness> harness;
};

class GLTest : public HarnessTest {
protected:
    bool wantsGL() const override { return true; }
};

template <class Param>
class GLTestWithParam : public GLTest, public ::testing::WithParamInterface<Param> {};

// A picture from straight (not premultiplied) colours, rows top-down:
// colour(x, y) with y = 0 the top row.
inline eng::Image* makeImage(int w, int h, const std::function<eng::Color4B(int, int)>& colour) {
    std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            eng::Color4B c = colour(x, y);
            uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
            p[0] = c.r; p[1] = c.g; p[2] = c.b; p[3] = c.a;
        }
    return eng::Image::createWithRGBA(w, h, std::move(rgba), false);
}

// The picture is built on every call and goes into the shared TextureCache under key, so a test
// with several textures gives each its own key.
inline eng::Texture2D* makeTexture(const std::string& key, int w, int h,
                                   const std::function<eng::Color4B(int, int)>& colour) {
    return eng::TextureCache::getInstance()->addImage(makeImage(w, h, colour), key);
}

inline eng::Texture2D* solidTexture(const std::string& key, int w, int h, eng::Color4B c = {255, 255, 255, 255}) {
    return makeTexture(key, w, h, [c](int, int) { return c; });
}

// A blue-grey ground over the whole 320 x 480 design screen, so blending
// shows in what is drawn over it.
inline const eng::Color4B kGroundColour{90, 120, 150, 255};
inline void addGround(eng::Scene* scene) {
    eng::Sprite* ground = eng::Sprite::createWithTexture(solidTexture("ground", 8, 8, kGroundColour));
    ground->setAnchorPoint(eng::Vec2());
    ground->setScaleX(320.f / 8);
    ground->setScaleY(480.f / 8);
    scene->addChild(ground);
}

// Pixels read back from a render target or the screen, addressed in world
// points (origin lower left).
struct Pixels {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;  // rows top-down
    // Counts y upward while rows are stored from the top: with height 4, yUp 0 reads row 3.
    // Outside the picture, and for the empty Pixels of a failed readTarget, it answers transparent
    // black.
    eng::Color4B at(int x, int yUp) const {
        if (x < 0 || yUp < 0 || x >= width || yUp >= height) return {0, 0, 0, 0};
        const uint8_t* p = &rgba[(static_cast<size_t>(height - 1 - yUp) * width + x) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
};

inline Pixels readTarget(eng::RenderTarget* target) {
    Pixels out;
    eng::Image* image = target ? target->newImage() : nullptr;
    if (!image) return out;
    out.width = image->getWidth();
    out.height = image->getHeight();
    out.rgba = image->getData();
    // newImage hands over a reference that this function must give back, once the pixels are
    // copied out.
    image->release();
    return out;
}

inline Pixels readScreen() {
    Pixels out;
    eng::Director::getInstance()->getRenderer().readPixels(out.rgba, out.width, out.height);
    return out;
}

// Compares each channel by itself, alpha included: with tolerance 1, (127, 1, 0, 128) is near
// (128, 0, 0, 128), but a difference of 2 in one channel is not.
inline bool near(const eng::Color4B& a, const eng::Color4B& b, int tolerance) {
    auto d = [](int x, int y) { return x > y ? x - y : y - x; };
    return d(a.r, b.r) <= tolerance && d(a.g, b.g) <= tolerance && d(a.b, b.b) <= tolerance &&
           d(a.a, b.a) <= tolerance;
}

// --- PNG files in any layout ------------------------------------------------------

struct PngFile {
    int colorType = PNG_COLOR_TYPE_RGBA;
    int bitDepth = 8;
    int width = 0, height = 0;
    std::vector<uint8_t> rows;            // packed rows as libpng wants them
    std::vector<png_color> palette;       // PNG_COLOR_TYPE_PALETTE
    std::vector<png_byte> paletteAlpha;   // tRNS for the palette
};

inline bool writePng(const std::string& path, const PngFile& f) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by jumping back here, where everything opened so far is released. The
    // jump runs no destructors, so no object that needs one may be created below this line.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, f.width, f.height, f.bitDepth, f.colorType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!f.palette.empty()) png_set_PLTE(png, info, f.palette.data(), static_cast<int>(f.palette.size()));
    if (!f.paletteAlpha.empty())
        png_set_tRNS(png, info, f.paletteAlpha.data(), static_cast<int>(f.paletteAlpha.size()), nullptr);
    png_write_info(png, info);
    // Row length comes from the buffer, so it must hold height rows of equal size: 5 pixels of 4
    // bits take 3 bytes. libpng has already rejected a height of 0 at png_set_IHDR.
    const size_t stride = f.rows.size() / f.height;
    for (int y = 0; y < f.height; ++y) png_write_row(png, const_cast<png_bytep>(&f.rows[y * stride]));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return true;
}

struct PngRead {
    int width = 0, height = 0, channels = 0, colorType = -1;
    std::vector<uint8_t> data;  // rows top-down, `channels` bytes a pixel
    // Counts y downward, unlike Pixels::at, and checks no bounds. It needs 3 or 4 channels; three
    // give alpha 255.
    eng::Color4B at(int x, int yDown) const {
        const uint8_t* p = &data[(static_cast<size_t>(yDown) * width + x) * channels];
        return {p[0], p[1], p[2], channels == 4 ? p[3] : uint8_t(255)};
    }
};

// Reads an 8-bit RGB or RGBA PNG as it is stored (no conversions).
inline bool readPngRaw(const std::string& path, PngRead& out) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_read_info(png, info);
    out.width = static_cast<int>(png_get_image_width(png, info));
    out.height = static_cast<int>(png_get_image_height(png, info));
    out.channels = png_get_channels(png, info);
    out.colorType = png_get_color_type(png, info);
    const size_t stride = png_get_rowbytes(png, info);
    out.data.resize(stride * out.height);
    for (int y = 0; y < out.height; ++y) png_read_row(png, &out.data[y * stride], nullptr);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return true;
}

// --- a renderer that records what it is asked to draw ------------------------------

class RecordingRenderer : public eng::Renderer {
public:
    // Quads are copied, but the texture is only a pointer and must outlive the record's use.
    struct Call {
        eng::Texture2D* texture;
        eng::BlendFunc blend;
        std::vector<eng::Quad> quads;
    };
    std::vector<Call> calls;

    eng::RendererKind kind() const override { return eng::RendererKind::Null; }
    // The record is cleared when a frame begins, not when it ends, so a test can inspect it after
    // the frame.
    void beginFrame(const eng::Size&, const eng::Size& design) override {
        design_ = design;
        calls.clear();
    }
    void endFrame() override {}
    // Merges nothing: two submissions with the same texture and blend stay two calls.
    void drawQuads(eng::Texture2D* texture, const eng::Quad* quads, size_t count, const eng::BlendFunc& blend) override {
        calls.push_back({texture, blend, std::vector<eng::Quad>(quads, quads + count)});
    }
    void flush() override {}
    void pushScissor(const eng::Rect&) override {}
    void popScissor() override {}
    void setGlobalOpacity(float) override {}
    int drawCallsLastFrame() const override { return static_cast<int>(calls.size()); }
    int drawCallsThisFrame() const override { return static_cast<int>(calls.size()); }
    eng::Rect visibleWorldRect() const override { return eng::Rect(0, 0, design_.width, design_.height); }
    // Drawing into a target is accepted but not kept apart: its quads land in the same calls list.
    bool beginRenderTarget(uint32_t, int, int) override { return true; }
    void endRenderTarget() override {}
    bool isRenderTargetActive() const override { return false; }
    void clearTarget(const eng::Color4F&) override {}

private:
    eng::Size design_{320, 480};
};

}  // namespace rendertest
