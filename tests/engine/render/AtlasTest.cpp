// Atlas pages, the vertex ring and opaque drawing, on EGL: a picture packed
// into a page draws the very pixels it draws alone (filtering, flips, texture
// rectangles, premultiplied alpha), pictures that are wrapped, refiltered or
// bound by name leave the page, pages nothing holds are freed, many draws in
// one frame land where they should, and opaque pictures look the same
// drawn without blending.
#include <gtest/gtest.h>

#include "RenderSupport.h"
#include "eng/Node.h"
#include "eng/Sprite.h"

#include <cstdlib>

using namespace eng;
using rendertest::GLTest;
using rendertest::PngFile;
using rendertest::Pixels;

namespace {

// Straight RGBA rows: a gradient with alpha falling to the right and a
// transparent corner, so filtering, premultiplying and edges all show.
PngFile gradientPng(int w, int h, bool opaque) {
    PngFile f;
    f.width = w;
    f.height = h;
    f.rows.resize(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &f.rows[(static_cast<size_t>(y) * w + x) * 4];
            p[0] = uint8_t(255 * x / std::max(1, w - 1));
            p[1] = uint8_t(255 * y / std::max(1, h - 1));
            p[2] = uint8_t((x * 37 + y * 11) % 256);
            p[3] = opaque ? 255 : (x < 3 && y < 3) ? 0 : uint8_t(255 - 150 * x / std::max(1, w - 1));
        }
    return f;
}

class Atlas : public GLTest {
protected:
    std::string writePicture(const std::string& name, const PngFile& f) {
        const std::string path = tempPath(name);
        EXPECT_TRUE(rendertest::writePng(path, f));
        return path;
    }

    // A scene on a mid-grey ground so blending shows; each sprite is set up
    // by the caller.
    Pixels drawOnce(const std::function<void(Scene*)>& build) {
        Scene* scene = Scene::create();
        rendertest::addGround(scene);
        build(scene);
        harness->run(scene);
        director()->stepFrame();
        return rendertest::readScreen();
    }
};

// The same pictures drawn in several ways, packed and alone. Unturned
// sprites at whole scales match to the byte; turned ones at odd scales may
// differ by one step where a sample falls on a filter weight's rounding edge
// (the page's coordinates carry a few bits less of fraction).
struct Way {
    int picture;  // 0: 40 x 30, 1: 23 x 17
    Rect rect;    // empty: the whole picture
    Vec2 position;
    float scale, rotation;
    bool flipX, flipY;
};
struct WaysCase {
    const char* what;
    std::vector<Way> ways;
    int tolerance;  // per byte
};
[[maybe_unused]] void PrintTo(const WaysCase& c, std::ostream* os) { *os << c.what; }

class AtlasWays : public rendertest::GLTestWithParam<WaysCase> {};

TEST_P(AtlasWays, PackedPictureDrawsTheSamePixelsAsALoneTexture) {
    const WaysCase& c = GetParam();
    std::string files[2] = {tempPath("atlas_a.png"), tempPath("atlas_b.png")};
    ASSERT_TRUE(rendertest::writePng(files[0], gradientPng(40, 30, false)));
    ASSERT_TRUE(rendertest::writePng(files[1], gradientPng(23, 17, false)));
    TextureCache* cache = TextureCache::getInstance();
    auto draw = [&] {
        Scene* scene = Scene::create();
        rendertest::addGround(scene);
        for (const Way& w : c.ways) {
            Sprite* s = Sprite::create(files[w.picture]);
            if (!s) return Pixels{};
            if (w.rect.size.width > 0) s->setTextureRect(w.rect);
            s->setPosition(w.position);
            // Flipped by a negative scale.
            s->setScaleX(w.flipX ? -w.scale : w.scale);
            s->setScaleY(w.flipY ? -w.scale : w.scale);
            s->setRotation(w.rotation);
            scene->addChild(s);
        }
        harness->run(scene);
        director()->stepFrame();
        return rendertest::readScreen();
    };
    const Pixels packed = draw();
    Texture2D* texture = cache->addImage(files[0]);
    ASSERT_NE(texture, nullptr);
    EXPECT_TRUE(texture->isInAtlas());
    EXPECT_EQ(texture->getDebugName(), TextureCache::fullPath(files[0])) << "a packed picture keeps its file name";
    EXPECT_EQ(texture->getPixelsWide(), 40);
    EXPECT_EQ(texture->getPixelsHigh(), 30);
    EXPECT_EQ(director()->getRenderer().drawCallsLastFrame(), 2) << "the ground, then every packed sprite at once";

    cache->removeAllTextures();
    cache->setAtlasEnabled(false);
    const Pixels alone = draw();
    EXPECT_FALSE(cache->addImage(files[0])->isInAtlas());
    cache->setAtlasEnabled(true);

    ASSERT_EQ(packed.rgba.size(), alone.rgba.size());
    ASSERT_FALSE(packed.rgba.empty());
    size_t differing = 0, beyond = 0;
    for (size_t i = 0; i < packed.rgba.size(); ++i) {
        const int d = std::abs(int(packed.rgba[i]) - int(alone.rgba[i]));
        differing += d != 0;
        beyond += d > c.tolerance;
    }
    EXPECT_EQ(beyond, 0u) << "bytes beyond the tolerance";
    if (c.tolerance == 0) EXPECT_EQ(differing, 0u);
    else EXPECT_LE(differing, 20u) << "only a few bytes on rounding edges";
}

INSTANTIATE_TEST_SUITE_P(
    Atlas, AtlasWays,
    ::testing::Values(
        WaysCase{"unturned",
                 {{0, Rect(), Vec2(40, 40), 1, 0, false, false},
                  {0, Rect(), Vec2(120, 40), 2, 0, false, false},
                  {0, Rect(5, 4, 20, 12), Vec2(60, 160), 3, 0, false, false},
                  {0, Rect(), Vec2(160, 160), 2, 0, true, false},
                  {0, Rect(), Vec2(250, 160), 2, 0, false, true},
                  {1, Rect(), Vec2(60, 300), 4, 0, true, true},
                  {1, Rect(2, 3, 10, 9), Vec2(200, 300), 1, 0, false, false}},
                 0},
        WaysCase{"turned and scaled",
                 {{0, Rect(), Vec2(120, 40), 2.5f, 0, false, false},
                  {0, Rect(), Vec2(220, 60), 1.7f, 33, false, false},
                  {1, Rect(), Vec2(60, 300), 3.3f, 12, true, true},
                  {1, Rect(2, 3, 10, 9), Vec2(200, 300), 4, -20, false, false}},
                 1}),
    rendertest::ByWhat());

TEST_F(Atlas, PremultipliedTexelsArriveExactly) {
    PngFile f;
    f.width = f.height = 4;
    for (int i = 0; i < 16; ++i) f.rows.insert(f.rows.end(), {200, 100, 50, 128});
    const std::string path = writePicture("half.png", f);
    const Pixels shot = drawOnce([&](Scene* scene) {
        Sprite* s = Sprite::create(path);
        s->setAnchorPoint(Vec2());
        s->setPosition(Vec2(10, 10));
        scene->addChild(s);
    });
    ASSERT_TRUE(TextureCache::getInstance()->addImage(path)->isInAtlas());
    const Color4B got = shot.at(11, 11);
    // (200,100,50)*128/255 rounded, over the ground at 1 - 128/255.
    auto over = [](int src, int dst) { return src + (dst * 127 + 127) / 255; };
    const int pr = (200 * 128 + 127) / 255, pg = (100 * 128 + 127) / 255, pb = (50 * 128 + 127) / 255;
    EXPECT_TRUE(rendertest::near(got, Color4B(uint8_t(over(pr, 90)), uint8_t(over(pg, 120)), uint8_t(over(pb, 150)), 255), 1))
        << "got " << int(got.r) << "," << int(got.g) << "," << int(got.b);
}

// Pictures whose texture is wrapped, refiltered or bound by name get their
// own texture with the same texels.
TEST_F(Atlas, WrappedRefilteredOrBoundPicturesLeaveThePage) {
    struct Case {
        const char* what;
        std::function<void(Texture2D*)> ask;
    };
    const Case cases[] = {
        {"repeat", [](Texture2D* t) { t->setTexParameters(kTexLinear, kTexLinear, kTexRepeat, kTexRepeat); }},
        {"nearest", [](Texture2D* t) { t->setAliasTexParameters(); }},
        {"name", [](Texture2D* t) { EXPECT_NE(t->getName(), 0u); }},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = writePicture("leave" + std::to_string(n++) + ".png", gradientPng(16, 16, false));
        Texture2D* t = TextureCache::getInstance()->addImage(path);
        ASSERT_NE(t, nullptr);
        ASSERT_TRUE(t->isInAtlas());
        t->setAntiAliasTexParameters();  // what it has already: stays
        EXPECT_TRUE(t->isInAtlas());
        c.ask(t);
        EXPECT_FALSE(t->isInAtlas());
        EXPECT_EQ(t->drawName(), t->getName());
        EXPECT_EQ(t->getPixelsWide(), 16);
    }

    // A repeated strip of a picture that left its page tiles its texels.
    const std::string path = writePicture("strip.png", gradientPng(16, 16, true));
    const Pixels shot = drawOnce([&](Scene* scene) {
        Texture2D* t = TextureCache::getInstance()->addImage(path);
        t->setTexParameters(kTexNearest, kTexNearest, kTexRepeat, kTexRepeat);
        Sprite* s = Sprite::createWithTexture(t, Rect(0, 0, 64, 16));
        s->setAnchorPoint(Vec2());
        s->setPosition(Vec2(0, 0));
        scene->addChild(s);
    });
    for (int x : {2, 9, 14})
        for (int repeat = 1; repeat < 4; ++repeat)
            EXPECT_EQ(shot.at(x + 16 * repeat, 5), shot.at(x, 5)) << "column " << x << " repeat " << repeat;
}

TEST_F(Atlas, PagesNothingHoldsAreFreed) {
    TextureCache* cache = TextureCache::getInstance();
    cache->removeAllTextures();
    ASSERT_EQ(cache->atlasPageCount(), 0u);
    std::vector<std::string> paths;
    // Enough of the largest pictures packed to need more than one page.
    const int side = TextureCache::kAtlasLargestSide;
    for (int i = 0; i < 10; ++i) paths.push_back(writePicture("big" + std::to_string(i) + ".png", gradientPng(side, side, false)));
    RefPtr<Sprite> kept;
    for (const std::string& p : paths) {
        Sprite* s = Sprite::create(p);
        ASSERT_NE(s, nullptr);
        if (!kept) kept = s;
    }
    EXPECT_GE(cache->atlasPageCount(), 2u);
    director()->stepFrame();  // drains the pool
    cache->removeUnusedTextures();
    EXPECT_EQ(cache->atlasPageCount(), 1u) << "the page of the sprite still shown stays";
    ASSERT_TRUE(kept->getTexture()->isInAtlas());
    EXPECT_EQ(kept->getTexture()->getDebugName(), TextureCache::fullPath(paths[0]));
    kept = nullptr;
    cache->removeUnusedTextures();
    EXPECT_EQ(cache->atlasPageCount(), 0u);
}

// A page full for a new picture grows (its texels kept where they are)
// before another page opens: the pictures already in it draw the same
// pixels after, even when the page grows in the middle of a frame, between
// two draws of the same picture.
class GrowingNode : public Node {
public:
    std::string picture;  // packed during the next draw, when set
    int widthBefore = 0, widthAfter = 0;
    Texture2D* page = nullptr;
    void draw(Renderer&, const AffineTransform&) override {
        if (picture.empty() || !page) return;
        widthBefore = page->getPixelsWide();
        TextureCache::getInstance()->addImage(picture);
        widthAfter = page->getPixelsWide();
        picture.clear();
    }
};

TEST_F(Atlas, AGrowingPageKeepsThePicturesInIt) {
    TextureCache* cache = TextureCache::getInstance();
    const std::string small = writePicture("grow_small.png", gradientPng(40, 30, false));
    const int side = TextureCache::kAtlasLargestSide;
    std::vector<std::string> bigs;
    for (int i = 0; i < 4; ++i) bigs.push_back(writePicture("grow_big" + std::to_string(i) + ".png", gradientPng(side, side, false)));

    GrowingNode* grower = nullptr;
    auto build = [&](Scene* scene, bool withBig) {
        for (Vec2 at : {Vec2(40, 40), Vec2(250, 400)}) {
            Sprite* s = Sprite::create(small);
            ASSERT_NE(s, nullptr);
            s->setPosition(at);
            s->setScale(2);
            scene->addChild(s);
            if (!grower) {
                grower = new GrowingNode();
                grower->autorelease();
                scene->addChild(grower);
            }
        }
        if (withBig) {
            Sprite* big = Sprite::create(bigs[3]);
            ASSERT_NE(big, nullptr);
            big->setAnchorPoint(Vec2());
            big->setPosition(Vec2(0, 120));
            scene->addChild(big);
        }
    };
    // The reference: the small picture alone in a fresh page.
    cache->removeAllTextures();
    const Pixels before = drawOnce([&](Scene* scene) { build(scene, false); });
    Texture2D* page = cache->addImage(small)->getAtlasPage();
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->getPixelsWide(), TextureCache::kAtlasFirstPageSide);

    // A big picture fills the page; a second can't fit beside it in a
    // first page's side, so the page grows, in the middle of a frame.
    grower = nullptr;
    size_t next = 0;
    const Pixels during = drawOnce([&](Scene* scene) {
        build(scene, false);
        for (; next < 1; ++next) ASSERT_NE(cache->addImage(bigs[next]), nullptr);
        ASSERT_EQ(page->getPixelsWide(), TextureCache::kAtlasFirstPageSide) << "one big picture still fits";
        grower->page = page;
        grower->picture = bigs[next++];
    });
    EXPECT_EQ(grower->widthBefore, TextureCache::kAtlasFirstPageSide);
    EXPECT_EQ(grower->widthAfter, 2 * TextureCache::kAtlasFirstPageSide) << "the page grew while drawing";
    EXPECT_EQ(cache->atlasPageCount(), 1u);
    EXPECT_EQ(cache->addImage(bigs[2])->getAtlasPage(), page);
    EXPECT_EQ(cache->addImage(small)->getAtlasPage(), page) << "the small picture stays in its page";

    // Frames after the growth, with a big picture placed in the new room.
    grower = nullptr;
    const Pixels after = drawOnce([&](Scene* scene) { build(scene, false); });
    grower = nullptr;
    const Pixels withBig = drawOnce([&](Scene* scene) { build(scene, true); });
    EXPECT_EQ(cache->addImage(bigs[3])->getAtlasPage(), page);
    EXPECT_EQ(director()->getRenderer().drawCallsLastFrame(), 2) << "the ground, then all of the page";

    cache->removeAllTextures();
    cache->setAtlasEnabled(false);
    grower = nullptr;
    const Pixels alone = drawOnce([&](Scene* scene) { build(scene, true); });
    cache->setAtlasEnabled(true);

    ASSERT_FALSE(before.rgba.empty());
    EXPECT_TRUE(during.rgba == before.rgba) << "a page growing mid-frame changes what is drawn";
    EXPECT_TRUE(after.rgba == before.rgba) << "the grown page lost the small picture's texels";
    EXPECT_TRUE(withBig.rgba == alone.rgba) << "a picture in the grown room draws other pixels than alone";
}

// A label redrawn every frame packs its text again and again: the regions
// of the texts gone are used again, so the pages don't grow.
TEST_F(Atlas, PicturesMadeAndDroppedOverAndOverReuseTheirRegions) {
    TextureCache* cache = TextureCache::getInstance();
    cache->removeAllTextures();
    std::vector<uint8_t> text(90 * 24 * 4, 200);
    RefPtr<Texture2D> stays(cache->packPixels(text.data(), 40, 24));
    ASSERT_TRUE(stays && stays->isInAtlas());
    for (int i = 0; i < 3000; ++i) {
        RefPtr<Texture2D> t(cache->packPixels(text.data(), 60 + i % 30, 24));
        ASSERT_TRUE(t && t->isInAtlas());
        director()->drainPool();
    }
    EXPECT_EQ(cache->atlasPageCount(), 1u);
    stays = nullptr;
    EXPECT_EQ(cache->atlasPageCount(), 0u) << "the page goes with its last picture";
}

TEST_F(Atlas, LargeOpaquePicturesStayAloneAndKnowTheyAreOpaque) {
    TextureCache* cache = TextureCache::getInstance();
    Texture2D* back = cache->addImage(writePicture("back.png", gradientPng(320, 480, true)));
    Texture2D* icon = cache->addImage(writePicture("icon.png", gradientPng(32, 32, true)));
    Texture2D* soft = cache->addImage(writePicture("soft.png", gradientPng(320, 480, false)));
    ASSERT_TRUE(back && icon && soft);
    EXPECT_FALSE(back->isInAtlas());
    EXPECT_TRUE(back->isOpaque());
    EXPECT_TRUE(icon->isInAtlas());
    EXPECT_TRUE(icon->isOpaque());
    EXPECT_TRUE(soft->isInAtlas());
    EXPECT_FALSE(soft->isOpaque());
}

// An opaque picture drawn without blending shows the same pixels as the
// blended draw would: tinted, over a ground, scaled; faded it blends.
TEST_F(Atlas, OpaquePicturesDrawTheSameWithoutBlending) {
    const std::string path = writePicture("solid.png", gradientPng(200, 200, true));
    auto build = [&](Scene* scene) {
        Sprite* plain = Sprite::create(path);
        plain->setPosition(Vec2(110, 110));
        plain->setRotation(10);
        scene->addChild(plain);
        Sprite* tinted = Sprite::create(path);
        tinted->setPosition(Vec2(200, 330));
        tinted->setColor(Color3B(200, 150, 90));
        scene->addChild(tinted);
        Sprite* faded = Sprite::create(path);
        faded->setPosition(Vec2(100, 380));
        faded->setScale(0.5f);
        faded->setOpacity(100);
        scene->addChild(faded);
    };
    ASSERT_TRUE(TextureCache::getInstance()->addImage(path)->isOpaque());
    const Pixels fast = drawOnce(build);

    // The same picture with one texel a shade below opaque blends everywhere.
    TextureCache::getInstance()->removeAllTextures();
    PngFile almost = gradientPng(200, 200, true);
    almost.rows[(199 * 200 + 199) * 4 + 3] = 254;  // the bottom-right corner, out of every comparison below
    rendertest::writePng(path, almost);
    ASSERT_FALSE(TextureCache::getInstance()->addImage(path)->isOpaque());
    const Pixels blended = drawOnce(build);

    // Only pixels near the one changed corner texel may differ, by a step.
    ASSERT_EQ(fast.rgba.size(), blended.rgba.size());
    size_t differing = 0, beyond = 0;
    for (size_t i = 0; i < fast.rgba.size(); ++i) {
        const int d = std::abs(int(fast.rgba[i]) - int(blended.rgba[i]));
        differing += d != 0;
        beyond += d > 1;
    }
    EXPECT_EQ(beyond, 0u);
    EXPECT_LE(differing, 64u);
    // Faded: the ground shows through.
    const Color4B f = fast.at(100, 380);
    EXPECT_GT(f.b, 60) << "the faded copy still blends";
}

// More quads in one frame than the vertex ring holds, in many draws: every
// quad lands where and how it should.
TEST_F(Atlas, ManyDrawsInOneFrameRenderRight) {
    Texture2D* white = rendertest::solidTexture("white", 2, 2);
    constexpr int kCols = 160, kRows = 150;  // 24,000 two-point squares
    auto colourOf = [](int i) { return Color3B(uint8_t(i * 7), uint8_t(i / 3), uint8_t(255 - i % 200)); };
    const Pixels shot = drawOnce([&](Scene* scene) {
        for (int i = 0; i < kCols * kRows; ++i) {
            Sprite* s = Sprite::createWithTexture(white);
            s->setAnchorPoint(Vec2());
            s->setPosition(Vec2(float(i % kCols) * 2, float(i / kCols) * 2));
            s->setColor(colourOf(i));
            // Runs of 100 with alternating blend functions: 240 draws.
            if ((i / 100) % 2) s->setBlendFunc(kBlendSrcAlpha, kBlendOneMinusSrcAlpha);
            scene->addChild(s);
        }
    });
    EXPECT_GE(director()->getRenderer().drawCallsLastFrame(), 240);
    EXPECT_EQ(director()->getRenderer().quadsLastFrame(), kCols * kRows + 1);
    int wrong = 0;
    for (int i = 0; i < kCols * kRows; ++i) {
        const Color3B c = colourOf(i);
        const Color4B got = shot.at((i % kCols) * 2, (i / kCols) * 2);
        if (!(got == Color4B(c.r, c.g, c.b, 255)) && ++wrong < 5)
            ADD_FAILURE() << "square " << i << " is " << int(got.r) << "," << int(got.g) << "," << int(got.b);
    }
    EXPECT_EQ(wrong, 0);
}

}  // namespace
