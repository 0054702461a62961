// Pictures and textures: PNG decoding in every colour type, premultiplying
// at load, bad files, the texture cache (keys, unused textures), texture
// parameters, and long repeated strips.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "RenderSupport.h"
#include "eng/FileUtils.h"
#include "eng/Log.h"
#include "eng/Node.h"
#include "eng/Sprite.h"
#include "eng/SpriteFrame.h"

using namespace eng;
using rendertest::GLTest;
using rendertest::HarnessTest;
using rendertest::PngFile;

namespace {

// --- PNG layouts -------------------------------------------------------------------

struct PngCase {
    const char* what;
    // The row bytes are in the file's packed form, so their number depends on the colour type and
    // depth, not on the pixel count alone.
    PngFile file;                 // two pixels wide, one high
    Color4B left, right;          // straight RGBA8 after decoding
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name in a failure, in
// place of a raw byte dump.
[[maybe_unused]] void PrintTo(const PngCase& c, std::ostream* os) { *os << c.what; }

// The row must already be packed the way PNG stores it, as nothing here converts or checks it. Two
// pixels of 4-bit grey share one byte, 8-bit RGBA takes 8 bytes, and 16-bit RGBA takes 16 with the
// high byte of each sample first.
PngFile png(int colorType, int depth, std::vector<uint8_t> row) {
    PngFile f;
    f.colorType = colorType;
    f.bitDepth = depth;
    f.width = 2;
    f.height = 1;
    f.rows = std::move(row);
    return f;
}

// The row holds palette indices, not colours. Index 1 pairs the colour (0, 0, 255) with the alpha
// entry 64, so the right pixel must decode to (0, 0, 255, 64).
PngFile palettePng() {
    PngFile f = png(PNG_COLOR_TYPE_PALETTE, 8, {0, 1});
    f.palette = {{200, 10, 20}, {0, 0, 255}};
    f.paletteAlpha = {255, 64};
    return f;
}

// Narrow samples are stretched to the full byte range: 0xF3 holds the 4-bit values 15 and 3, which
// become 15 * 17 = 255 and 3 * 17 = 51. Wide ones are narrowed: 0x8000 becomes 128 and 0x4000
// becomes 64. The grey with alpha case keeps 250 under an alpha of 0, which a decoder that
// premultiplied too early would lose.
const PngCase kPngCases[] = {
    {"grey", png(PNG_COLOR_TYPE_GRAY, 8, {200, 17}), {200, 200, 200, 255}, {17, 17, 17, 255}},
    {"grey 4 bit", png(PNG_COLOR_TYPE_GRAY, 4, {0xF3}), {255, 255, 255, 255}, {51, 51, 51, 255}},
    {"grey with alpha", png(PNG_COLOR_TYPE_GRAY_ALPHA, 8, {100, 128, 250, 0}), {100, 100, 100, 128}, {250, 250, 250, 0}},
    {"palette with transparency", palettePng(), {200, 10, 20, 255}, {0, 0, 255, 64}},
    {"rgb", png(PNG_COLOR_TYPE_RGB, 8, {1, 2, 3, 250, 251, 252}), {1, 2, 3, 255}, {250, 251, 252, 255}},
    {"rgba", png(PNG_COLOR_TYPE_RGBA, 8, {255, 0, 0, 128, 10, 20, 30, 255}), {255, 0, 0, 128}, {10, 20, 30, 255}},
    {"rgba 16 bit", png(PNG_COLOR_TYPE_RGBA, 16, {0xFF, 0xFF, 0, 0, 0x80, 0x00, 0x40, 0x00, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF}),
     {255, 0, 128, 64}, {0, 0, 0, 255}},
};

class PngDecoding : public HarnessTest, public ::testing::WithParamInterface<PngCase> {};

// Runs each layout through two stages on the same Image: the straight pixels first, then the
// pixels after a texture has been made from it.
TEST_P(PngDecoding, GivesStraightRGBA8ThenPremultiplies) {
    const PngCase& c = GetParam();
    const std::string path = tempPath("layout.png");
    ASSERT_TRUE(rendertest::writePng(path, c.file));

    // The straight colours have to be compared before the texture is created, because that step
    // rewrites this image's pixels in place.
    Image* image = Image::createWithFile(path);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getWidth(), 2);
    EXPECT_EQ(image->getHeight(), 1);
    EXPECT_EQ(image->pixelAt(0, 0), c.left);
    EXPECT_EQ(image->pixelAt(1, 0), c.right);
    int w = 0, h = 0;
    // The size is asked for by path, apart from the decoded image, so both ways of learning it
    // must agree for every layout.
    EXPECT_TRUE(Image::readSize(path, w, h));
    EXPECT_EQ(w, 2);
    EXPECT_EQ(h, 1);

    // A texture premultiplies its picture at load.
    ASSERT_NE(Texture2D::createWithImage(image), nullptr);
    // The flag belongs to the caller's image, not to a copy, so code that goes on using the
    // picture after making a texture sees multiplied colours.
    EXPECT_TRUE(image->isPremultiplied());
    // The expected result, worked out independently of the engine. Adding 127 before dividing by
    // 255 rounds to the nearest value: 255 at alpha 128 gives (32640 + 127) / 255 = 128, and 100
    // gives 12927 / 255 = 50. At alpha 0 each colour channel becomes 0. The products are computed
    // as int, so they do not overflow a byte.
    auto pm = [](Color4B s) {
        auto m = [&](uint8_t v) { return static_cast<uint8_t>((v * s.a + 127) / 255); };
        return Color4B(m(s.r), m(s.g), m(s.b), s.a);
    };
    EXPECT_EQ(image->pixelAt(0, 0), pm(c.left));
    EXPECT_EQ(image->pixelAt(1, 0), pm(c.right));
}

INSTANTIATE_TEST_SUITE_P(Layouts, PngDecoding, ::testing::ValuesIn(kPngCases), rendertest::ByWhat());

// The GPU sees the premultiplied texels: a half-transparent red picture
// drawn into a clear target reads back as (128, 0, 0, 128).
TEST_F(GLTest, LoadedPictureIsPremultipliedOnTheGPU) {
    // Checks the loading path from file to framebuffer, where the test above looks only at the
    // image in memory.
    const std::string path = tempPath("half.png");
    ASSERT_TRUE(rendertest::writePng(path, png(PNG_COLOR_TYPE_RGBA, 8, {255, 0, 0, 128, 0, 255, 0, 255})));
    Sprite* sprite = Sprite::create(path);
    ASSERT_NE(sprite, nullptr);
    // With a zero anchor the picture's lower-left corner sits at the sprite's position, so its two
    // texels cover the 2 x 1 target.
    sprite->setAnchorPoint(Vec2());
    // Both pixels are compared exactly, so the red and green texels must not be blended into each
    // other.
    sprite->getTexture()->setAliasTexParameters();
    RenderTarget* target = RenderTarget::create(2, 1);
    ASSERT_NE(target, nullptr);
    // A fully transparent target adds nothing of its own to the blend. Red then shows how often
    // alpha was applied: once gives 255 * 128 / 255 = 128, twice would give about 64.
    target->beginWithClear(0, 0, 0, 0);
    sprite->visit();
    target->end();
    rendertest::Pixels px = rendertest::readTarget(target);
    EXPECT_EQ(px.at(0, 0), Color4B(128, 0, 0, 128));
    EXPECT_EQ(px.at(1, 0), Color4B(0, 255, 0, 255));
}

// Saves a two-coloured picture, reads it back and allows for the loss that JPEG compression
// brings.
TEST_F(HarnessTest, JpegRoundTripsWithoutAlpha) {
    Image* image = rendertest::makeImage(16, 8, [](int x, int) {
        return x < 8 ? Color4B(250, 20, 20, 255) : Color4B(20, 20, 250, 255);
    });
    // The path is all that saveToFile() receives to choose a format by, so the upper-case
    // extension has to count as JPEG too.
    const std::string path = tempPath("picture.JPG");
    ASSERT_TRUE(image->saveToFile(path));
    int w = 0, h = 0;
    ASSERT_TRUE(Image::readSize(path, w, h));
    EXPECT_EQ(w, 16);
    EXPECT_EQ(h, 8);
    Image* back = Image::createWithFile(path);
    ASSERT_NE(back, nullptr);
    // JPEG carries no alpha channel, so the opaque alpha that went in must not come back as a
    // picture with alpha.
    EXPECT_FALSE(back->hasAlpha());
    // The samples at x = 2 and x = 13 keep away from the colour edge at x = 8, where compression
    // smears most. The tolerance of 12 per comparison covers the remaining loss.
    EXPECT_TRUE(rendertest::near(back->pixelAt(2, 4), Color4B(250, 20, 20, 255), 12));
    EXPECT_TRUE(rendertest::near(back->pixelAt(13, 4), Color4B(20, 20, 250, 255), 12));
}

// --- bad files ----------------------------------------------------------------------------

struct BadFileCase {
    const char* what;
    std::vector<uint8_t> bytes;  // empty with `missing` means no file at all
    // Tells a file that was never written from one of zero bytes, since `bytes` is empty in both
    // cases.
    bool missing = false;
};
[[maybe_unused]] void PrintTo(const BadFileCase& c, std::ostream* os) { *os << c.what; }

// The header chunk announces 4 x 4 pixels, 8 bits, RGBA, but its checksum and the picture data are
// absent. Code that reads the size first therefore gets a plausible answer and must still fail at
// decoding without leaving a texture behind.
std::vector<uint8_t> truncatedPng() {
    // A real header (so the size can be read) followed by nothing.
    return {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R',
            0, 0, 0, 4, 0, 0, 0, 4, 8, 6, 0, 0, 0};
}

// Each case breaks at a different depth. The TIFF points to a directory at offset 8 that has zero
// entries and then ends; the JPEG stops inside its first segment, which declares 16 bytes. The
// bytes are written under the same .png name in each case, so the extension often disagrees with
// the content.
const BadFileCase kBadFiles[] = {
    {"missing file", {}, true},
    {"empty file", {}},
    {"text file", {'h', 'e', 'l', 'l', 'o', ' ', 'p', 'n', 'g'}},
    {"truncated png", truncatedPng()},
    {"truncated tiff", {'I', 'I', 42, 0, 8, 0, 0, 0, 0, 0}},
    {"broken jpeg", {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1}},
};

// Uses the GL fixture, so a failed load is followed by a frame drawn with the real renderer.
class BadPicture : public GLTest, public ::testing::WithParamInterface<BadFileCase> {
protected:
    // Returns the path whether or not a file was written; for the missing case the path is simply
    // one with nothing behind it. The space in the name also has to survive into the log line
    // checked later.
    std::string writeCase() {
        const std::string path = tempPath("bad picture.png");
        if (!GetParam().missing) {
            // The stream is closed at the end of this block, so the bytes are on disk before a
            // loader opens the path.
            std::ofstream out(path, std::ios::binary);
            out.write(reinterpret_cast<const char*>(GetParam().bytes.data()),
                      static_cast<std::streamsize>(GetParam().bytes.size()));
        }
        return path;
    }
};

// Every loader answers its neutral result, logs, and the engine carries on.
TEST_P(BadPicture, GivesNullAndALogLine) {
    const std::string path = writeCase();
    // Compared as a difference, so the test does not depend on the cache being empty at the start.
    const size_t texturesBefore = TextureCache::getInstance()->count();
    // Anything logged during set-up would satisfy the check below, so the log is emptied right
    // before the call under test.
    harness->log().clear();
    EXPECT_EQ(Image::createWithFile(path), nullptr);
    EXPECT_FALSE(harness->log().lines().empty()) << "the failure is logged";
    // Emptied again, so the file name looked for below has to come from the sprite, frame or cache
    // loaders and not from the Image call above.
    harness->log().clear();
    EXPECT_EQ(Sprite::create(path), nullptr);
    EXPECT_EQ(SpriteFrame::createWithFile(path), nullptr);
    EXPECT_EQ(TextureCache::getInstance()->addImage(path), nullptr);
    EXPECT_EQ(TextureCache::getInstance()->count(), texturesBefore) << "nothing half-made is cached";
    EXPECT_TRUE(harness->log().contains("bad picture.png"));

    // Replacing a picture must be all or nothing: setPicture() answers false and the sprite goes
    // on holding the texture it had, which is still cached under "good".
    Sprite* keeps = Sprite::createWithTexture(rendertest::solidTexture("good", 4, 4));
    EXPECT_FALSE(keeps->setPicture(path));
    EXPECT_EQ(keeps->getTexture(), TextureCache::getInstance()->textureForKey("good")) << "the old picture stays";
    director()->stepFrame();  // and the engine still draws
}

INSTANTIATE_TEST_SUITE_P(Files, BadPicture, ::testing::ValuesIn(kBadFiles), rendertest::ByWhat());

// Strict mode adds a report to the usual failure; the caller still receives null and has to handle
// it.
TEST_F(HarnessTest, StrictModeReportsAMissingPicture) {
    std::vector<std::string> reported;
    setMissingResourceHandler([&](const std::string& what) { reported.push_back(what); });
    setStrictResources(true);
    EXPECT_EQ(Sprite::create("no such picture.png"), nullptr);
    // Switched off before the first ASSERT, which can leave the test early, so strict mode does
    // not stay on for whatever runs next.
    setStrictResources(false);
    // Guards reported[0] below, which would read past the end of an empty vector.
    ASSERT_FALSE(reported.empty());
    EXPECT_NE(reported[0].find("no such picture.png"), std::string::npos);
}

// --- the cache --------------------------------------------------------------------------------

class TextureCacheTest : public HarnessTest {
protected:
    // Writes a plain opaque picture and returns its full path. The check is an EXPECT because a
    // fatal ASSERT returns without a value and cannot be used in a function that returns a string.
    std::string writePicture(const std::string& name, int w = 4, int h = 4) {
        const std::string path = tempPath(name);
        EXPECT_TRUE(rendertest::makeImage(w, h, [](int, int) { return Color4B(9, 9, 9, 255); })->saveToFile(path));
        return path;
    }
};

// Follows textures in by path and by key, then out again by key and by pointer, counting entries
// so that a duplicate would show.
TEST_F(TextureCacheTest, CachesByFullPathAndKey) {
    const std::string path = writePicture("tile.png", 8, 2);
    // The picture lies in the writable folder. Making that the resource root lets the bare name
    // "tile.png" resolve to the same full path as the one used first.
    FileUtils::getInstance().setResourceRoot(harness->writablePath());
    TextureCache* cache = TextureCache::getInstance();
    Texture2D* byPath = cache->addImage(path);
    ASSERT_NE(byPath, nullptr);
    EXPECT_EQ(byPath->getContentSize(), Size(8, 2)) << "sizes come from the header under the null renderer";
    EXPECT_EQ(cache->addImage("tile.png"), byPath) << "a name under the resource root is the same file";
    EXPECT_EQ(cache->textureForKey("tile.png"), byPath);
    // Two additions under different spellings have left one entry, so the key is the resolved path
    // and not the text passed in.
    EXPECT_EQ(cache->count(), 1u);

    Image* image = rendertest::makeImage(3, 3, [](int, int) { return Color4B(1, 2, 3, 4); });
    // This key is a free label, not a path, and the picture behind it was never a file.
    Texture2D* keyed = cache->addImage(image, "my key");
    ASSERT_NE(keyed, nullptr);
    EXPECT_EQ(cache->textureForKey("my key"), keyed);
    EXPECT_EQ(cache->addImage(image, "my key"), keyed) << "an existing key answers its texture";
    cache->removeTextureForKey("my key");
    EXPECT_EQ(cache->textureForKey("my key"), nullptr);
    // Removal by pointer works without knowing which key the texture was stored under.
    cache->removeTexture(byPath);
    EXPECT_EQ(cache->count(), 0u);
}

// The purge between scenes must not take a picture that is still shown,
// nor one a cached frame still holds.
TEST_F(TextureCacheTest, RemoveUnusedKeepsTexturesStillInUse) {
    TextureCache* cache = TextureCache::getInstance();
    // The first of three textures with different holders: a sprite in the running scene, a cached
    // frame, and for the last nothing but the texture cache.
    Sprite* shown = Sprite::create(writePicture("shown.png"));
    ASSERT_NE(shown, nullptr);
    Scene* scene = Scene::create();
    scene->addChild(shown);
    harness->run(scene);
    Texture2D* framed = cache->addImage(writePicture("framed.png"));
    // The frame holds its texture and the frame cache holds the frame, so this texture stays in
    // use although no node shows it.
    SpriteFrameCache::getInstance()->addSpriteFrame(SpriteFrame::create(framed, Rect(0, 0, 2, 2)), "part");
    ASSERT_NE(cache->addImage(writePicture("unused.png")), nullptr);
    director()->drainPool();  // pictures loaded this frame are also held by the pool
    // Draining the pool must not evict anything by itself; all three are still there, so the later
    // drop to 2 is the work of the purge.
    ASSERT_EQ(cache->count(), 3u);

    cache->removeUnusedTextures();
    EXPECT_EQ(cache->count(), 2u);
    EXPECT_EQ(cache->textureForKey(tempPath("shown.png")), shown->getTexture());
    EXPECT_EQ(cache->textureForKey(tempPath("framed.png")), framed);
    EXPECT_EQ(cache->textureForKey(tempPath("unused.png")), nullptr);
    director()->stepFrame();  // the shown sprite still draws

    // Takes away both remaining holders, the sprite in the scene and the named frame, so a second
    // purge has to empty the cache. The same textures that survived the first one must now go.
    shown->removeFromParent();
    SpriteFrameCache::getInstance()->removeSpriteFrameByName("part");
    director()->stepFrame();
    cache->removeUnusedTextures();
    EXPECT_EQ(cache->count(), 0u);
}

// Puts something in both caches first, since finding them empty would otherwise prove nothing.
TEST_F(TextureCacheTest, CachesStartEmptyInEveryHarness) {
    ASSERT_NE(TextureCache::getInstance()->addImage(writePicture("a.png")), nullptr);
    SpriteFrameCache::getInstance()->addSpriteFrame(
        SpriteFrame::create(rendertest::solidTexture("b", 2, 2), Rect(0, 0, 2, 2)), "b");
    // The old harness must be gone before the new one is built. Assigning the new one directly
    // would construct it while the old still exists, and the old one's teardown would then run
    // after the new one's set-up.
    harness.reset();
    harness = std::make_unique<eng::testing::Harness>();
    EXPECT_EQ(TextureCache::getInstance()->count(), 0u);
    EXPECT_EQ(SpriteFrameCache::getInstance()->count(), 0u);
}

// --- texture parameters ---------------------------------------------------------------------------

struct WrapCase {
    const char* what;
    int w, h;
    uint32_t wrapS, wrapT;
    // True when an axis that repeats has a size that is not a power of two; the size of a clamped
    // axis does not matter.
    bool logged;
};
[[maybe_unused]] void PrintTo(const WrapCase& c, std::ostream* os) { *os << c.what; }

class RepeatNeedsPowerOfTwo : public HarnessTest, public ::testing::WithParamInterface<WrapCase> {};

TEST_P(RepeatNeedsPowerOfTwo, LogsOnlyTheUnusableCase) {
    const WrapCase& c = GetParam();
    Texture2D* texture = rendertest::solidTexture("wrap", c.w, c.h);
    // Creating the texture may log on its own, so the log is emptied just before the parameters
    // are set.
    harness->log().clear();
    texture->setTexParameters(kTexLinear, kTexLinear, c.wrapS, c.wrapT);
    // Checks both directions: the message must appear for an unusable pair and must stay away for
    // a usable one.
    EXPECT_EQ(harness->log().contains("not a power of two"), c.logged);
    EXPECT_EQ(texture->getTexParameters().wrapS, c.wrapS) << "the parameters are kept either way";
    EXPECT_EQ(texture->getTexParameters().wrapT, c.wrapT);
}

// Width goes with wrapS and height with wrapT. A 60 x 32 texture repeated across is reported
// because of the 60, while 64 x 30 repeated across is not, as the 30 lies on the clamped axis.
// Repeating the same 64 x 30 upward is reported.
INSTANTIATE_TEST_SUITE_P(Wraps, RepeatNeedsPowerOfTwo,
                         ::testing::Values(WrapCase{"pot repeat both", 64, 32, kTexRepeat, kTexRepeat, false},
                                           WrapCase{"npot clamped", 60, 30, kTexClampToEdge, kTexClampToEdge, false},
                                           WrapCase{"npot width repeat across", 60, 32, kTexRepeat, kTexClampToEdge, true},
                                           WrapCase{"npot height repeat upward", 64, 30, kTexClampToEdge, kTexRepeat, true},
                                           WrapCase{"npot height only across", 64, 30, kTexRepeat, kTexClampToEdge, false}),
                         rendertest::ByWhat());

// --- long repeated strips ----------------------------------------------------------------------

struct StripCase {
    const char* what;
    uint32_t wrapS, wrapT;
    Rect rect;       // texture rectangle (larger than the 16 x 16 texture)
    Vec2 position;   // of the strip's lower-left corner
    // Applies to both axes; at 1.5 one repeat of the 16-point texture covers 24 points of the
    // screen.
    float scale;
};
[[maybe_unused]] void PrintTo(const StripCase& c, std::ostream* os) { *os << c.what; }

class LongStrip : public HarnessTest, public ::testing::WithParamInterface<StripCase> {};

// The ground of the endless runner: millions of points wide, far scrolled.
// Only the part on screen is drawn, with texture coordinates brought back
// near zero, so the picture stays sharp under mediump.
TEST_P(LongStrip, DrawsOnlyTheVisibleSpanWithSmallCoordinates) {
    const StripCase& c = GetParam();
    auto recorder = std::make_unique<rendertest::RecordingRenderer>();
    // Ownership moves to the director in the next step, so this plain pointer is taken first. It
    // may be used only while the director keeps that renderer.
    rendertest::RecordingRenderer* rec = recorder.get();
    director()->setRenderer(std::move(recorder));
    // The checks read recorded positions and texture coordinates, so a texture with a size and no
    // picture is enough.
    Texture2D* texture = Texture2D::createWithSizeOnly(16, 16);
    texture->setTexParameters(kTexLinear, kTexLinear, c.wrapS, c.wrapT);
    Sprite* strip = Sprite::createWithTexture(texture, c.rect);
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->getContentSize(), c.rect.size) << "the content size follows the rectangle";
    // With a zero anchor the position is the strip's lower-left corner, which the phase check
    // below uses as the start of the first repeat.
    strip->setAnchorPoint(Vec2());
    strip->setPosition(c.position);
    strip->setScale(c.scale);
    Scene* scene = Scene::create();
    scene->addChild(strip);
    harness->run(scene);
    director()->stepFrame();

    // The strip must come out as one quad in one call, not as a quad for each of its 200,000
    // repeats. The two ASSERTs also guard the indexing that follows.
    ASSERT_EQ(rec->calls.size(), 1u);
    ASSERT_EQ(rec->calls[0].quads.size(), 1u);
    const Quad& q = rec->calls[0].quads[0];
    for (const QuadVertex* v : {&q.bl, &q.br, &q.tl, &q.tr}) {
        // The screen is 320 x 480 points. A corner may overshoot it by two strip points at the
        // current scale plus one point: at scale 1.5 the allowed range across is -4 to 324.
        EXPECT_GE(v->position.x, -2 * c.scale - 1);
        EXPECT_LE(v->position.x, 320 + 2 * c.scale + 1);
        EXPECT_GE(v->position.y, -2 * c.scale - 1);
        EXPECT_LE(v->position.y, 480 + 2 * c.scale + 1);
        // Unreduced, the ground's u at the left screen edge would be 3e6 / 16 = 187500. The
        // visible part spans about 20 repeats across or 30 upward, so 64 leaves room without
        // letting large values through.
        EXPECT_LT(std::fabs(v->u), 64.f) << "u reduced by whole repeats";
        EXPECT_LT(std::fabs(v->v), 64.f) << "v reduced by whole repeats";
    }
    // The texture still lines up with the strip: one repeat per 16 points.
    const float du = (q.br.u - q.bl.u) / ((q.br.position.x - q.bl.position.x) / c.scale);
    // Dividing by the scale turns screen points back into strip points, so 1/16 is expected at
    // every scale. The sign is dropped below because v may run against the y axis.
    const float dv = (q.tl.v - q.bl.v) / ((q.tl.position.y - q.bl.position.y) / c.scale);
    EXPECT_NEAR(std::fabs(du), 1.f / 16, 1e-4);
    EXPECT_NEAR(std::fabs(dv), 1.f / 16, 1e-4);
    // The phase is kept: world x of a texel-column boundary is a multiple
    // of 16 points from the strip's start.
    const double phase = std::fmod(double(q.bl.u) - (double(q.bl.position.x) - c.position.x) / (16.0 * c.scale), 1.0);
    // A tiny rounding error can leave the remainder just below 1 or just above -1, for example
    // 0.9999. Taking 1 from its size gives -0.0001, so such values count as in phase.
    EXPECT_NEAR(std::fabs(phase) < 0.5 ? phase : std::fabs(phase) - 1.0, 0.0, 1e-3);
}

// Each strip starts far outside the screen and also ends beyond it, so it has to be cut on both
// sides. The scaled ground runs from -2.4e6 to 2.4e6, since its 3.2e6 points grow by 1.5.
INSTANTIATE_TEST_SUITE_P(
    Strips, LongStrip,
    ::testing::Values(StripCase{"ground across", kTexRepeat, kTexClampToEdge, Rect(0, 0, 3.2e6f, 16), Vec2(-3e6f, 40), 1},
                      StripCase{"ground scaled", kTexRepeat, kTexClampToEdge, Rect(0, 0, 3.2e6f, 16), Vec2(-2.4e6f, 40), 1.5f},
                      StripCase{"sky upward", kTexClampToEdge, kTexRepeat, Rect(0, 0, 16, 2.0e5f), Vec2(100, -1.5e5f), 1}),
    rendertest::ByWhat());

// On the GPU the far end of the strip shows its 8-point stripes in phase
// (llvmpipe computes mediump in full float, so precision loss itself shows
// only in the recorded coordinates above).
TEST_F(GLTest, FarScrolledStripStaysSharp) {
    Texture2D* stripes = rendertest::makeTexture("stripes", 16, 16, [](int x, int) {
        return x < 8 ? Color4B(255, 0, 0, 255) : Color4B(0, 255, 0, 255);
    });
    // Nearest filtering keeps the borders between stripes hard, so each column can be compared
    // with a pure colour.
    stripes->setTexParameters(kTexNearest, kTexNearest, kTexRepeat, kTexClampToEdge);
    Sprite* strip = Sprite::createWithTexture(stripes, Rect(0, 0, 3.2e6f, 16));
    strip->setAnchorPoint(Vec2());
    // 3.0e6 / 16 is 187500, so texel column 0 falls on target column 0 and the loop below needs no
    // offset.
    strip->setPosition(Vec2(-3.0e6f, 0));  // a whole number of repeats

    // Four repeats wide, so a drift in the step between texels would show in the later columns.
    RenderTarget* target = RenderTarget::create(64, 16);
    ASSERT_NE(target, nullptr);
    target->beginWithClear(0, 0, 0, 0);
    strip->visit();
    target->end();
    rendertest::Pixels px = rendertest::readTarget(target);
    // Columns 0 to 7 are red, 8 to 15 green, and 16 is red again. Row 8 lies inside the strip,
    // away from its upper and lower edges.
    for (int x = 0; x < 64; ++x)
        EXPECT_EQ(px.at(x, 8), (x % 16) < 8 ? Color4B(255, 0, 0, 255) : Color4B(0, 255, 0, 255)) << "column " << x;
}

}  // namespace
