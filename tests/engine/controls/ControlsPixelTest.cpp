// Pixels on EGL: nine-slice sprites stretched without seams (and sheet
// frames turned a quarter drawn the same as plain ones), and scroll views
// clipped to their view rectangle. Skipped when no EGL display exists.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ControlsSupport.h"
#include "eng/Director.h"
#include "eng/Image.h"
#include "eng/NineSliceSprite.h"
#include "eng/ScrollView.h"
#include "eng/SpriteFrame.h"
#include "eng/Texture2D.h"
#include "eng/testing/Harness.h"

using namespace eng;
using namespace controlstest;

namespace eng {
inline void PrintTo(const Color4B& c, std::ostream* os) {
    *os << "(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ", " << int(c.a) << ")";
}
}  // namespace eng

namespace {

const Color4B kBlack(0, 0, 0, 255), kRed(255, 0, 0, 255), kGreen(0, 255, 0, 255), kBlue(0, 0, 255, 255);

bool near(const Color4B& a, const Color4B& b, int tolerance) {
    auto d = [](int x, int y) { return std::abs(x - y); };
    return d(a.r, b.r) <= tolerance && d(a.g, b.g) <= tolerance && d(a.b, b.b) <= tolerance &&
           d(a.a, b.a) <= tolerance;
}

struct Screen {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;  // rows top-down
    Color4B at(int x, int yUp) const {
        const uint8_t* p = &rgba[(static_cast<size_t>(height - 1 - yUp) * width + x) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
};

// A picture from straight colours, rows top-down (y = 0 is the top row).
Texture2D* makeTexture(int w, int h, const std::function<Color4B(int, int)>& colour) {
    std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Color4B c = colour(x, y);
            uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
            p[0] = c.r; p[1] = c.g; p[2] = c.b; p[3] = c.a;
        }
    return Texture2D::createWithImage(Image::createWithRGBA(w, h, std::move(rgba), false));
}

// The nine regions of a picture told apart: each corner its own colour
// (top-left blue, top-right yellow, bottom-left cyan, bottom-right
// magenta), edges red, the middle green, for caps of `l, t, r, b` pixels on a
// w x h picture (y = 0 is the top row).
Color4B cornerColour(bool right, bool top) {
    if (top) return right ? Color4B(255, 255, 0, 255) : kBlue;
    return right ? Color4B(255, 0, 255, 255) : Color4B(0, 255, 255, 255);
}

Color4B regionColour(int x, int y, int w, int h, int l, int t, int r, int b) {
    const bool edgeX = x < l || x >= w - r;
    const bool edgeY = y < t || y >= h - b;
    if (edgeX && edgeY) return cornerColour(x >= w - r, y < t);
    if (edgeX || edgeY) return kRed;
    return kGreen;
}

class PixelTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::testing::HarnessOptions options;
        options.egl = true;
        harness = std::make_unique<eng::testing::Harness>(options);
        if (!harness->hasGL()) GTEST_SKIP() << "no EGL display could be created here: pixel test skipped";
        scene = Scene::create();
        harness->run(scene);
    }
    void TearDown() override { harness.reset(); }

    Screen draw() {
        Director::getInstance()->stepFrame();
        Screen s;
        Director::getInstance()->getRenderer().readPixels(s.rgba, s.width, s.height);
        return s;
    }

    std::unique_ptr<eng::testing::Harness> harness;
    Scene* scene = nullptr;
};

// --- nine-slice ---------------------------------------------------------------------------

struct StretchCase {
    const char* what;
    Size size;
};
CONTROLSTEST_PRINT_BY_WHAT(StretchCase)

class NineSliceStretchTest : public PixelTest, public ::testing::WithParamInterface<StretchCase> {};

// A 12 x 12 picture with 4-pixel caps (the default middle third), drawn
// nearest-filtered: corners keep their pixels, edges stretch along one axis,
// the middle along both, and nothing else shows.
TEST_P(NineSliceStretchTest, CornersKeepTheirSizeAndEdgesAndMiddleStretch) {
    Texture2D* texture = makeTexture(12, 12, [](int x, int y) { return regionColour(x, y, 12, 12, 4, 4, 4, 4); });
    ASSERT_NE(texture, nullptr);
    texture->setAliasTexParameters();
    NineSliceSprite* sprite = NineSliceSprite::createWithTexture(texture);
    ASSERT_NE(sprite, nullptr);
    const Size size = GetParam().size;
    sprite->setAnchorPoint(Vec2(0, 0));
    sprite->setPosition(Vec2(20, 30));
    sprite->setPreferredSize(size);
    scene->addChild(sprite);
    const Screen screen = draw();

    const int w = int(size.width), h = int(size.height);
    // Caps that do not fit share the size between them.
    const float cap = 4 * std::min(1.f, size.width / 8), capY = 4 * std::min(1.f, size.height / 8);
    int wrong = 0;
    for (int y = -2; y < h + 2; ++y) {
        for (int x = -2; x < w + 2; ++x) {
            Color4B expected = kBlack;
            if (x >= 0 && y >= 0 && x < w && y < h) {
                const float cx = x + 0.5f, cy = y + 0.5f;  // pixel centre in the sprite
                const bool edgeX = cx < cap || cx > size.width - cap;
                const bool edgeY = cy < capY || cy > size.height - capY;  // y up: top is high
                expected = (edgeX && edgeY) ? cornerColour(cx > size.width / 2, cy > size.height / 2)
                           : (edgeX || edgeY) ? kRed
                                              : kGreen;
            }
            const Color4B got = screen.at(20 + x, 30 + y);
            if (!near(got, expected, 1) && ++wrong <= 5)
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << ::testing::PrintToString(got)
                              << ", expected " << ::testing::PrintToString(expected);
        }
    }
    EXPECT_EQ(wrong, 0);
}

INSTANTIATE_TEST_SUITE_P(Sizes, NineSliceStretchTest,
                         ::testing::Values(StretchCase{"natural size", {12, 12}},
                                           StretchCase{"wide and tall", {100, 60}},
                                           StretchCase{"one pixel of middle", {9, 9}},
                                           StretchCase{"only across", {50, 12}},
                                           StretchCase{"smaller than its caps", {6, 6}}),
                         ByWhat());

// A translucent picture, filtered linearly and placed at fractional points
// with a scale: where slices meet, nothing is left out and nothing drawn
// twice, so every covered pixel has the same colour.
TEST_F(PixelTest, NineSliceTranslucentStretchHasNoSeams) {
    Texture2D* texture = makeTexture(12, 12, [](int, int) { return Color4B(255, 255, 255, 128); });
    NineSliceSprite* sprite = NineSliceSprite::createWithTexture(texture);
    ASSERT_NE(sprite, nullptr);
    sprite->setAnchorPoint(Vec2(0, 0));
    sprite->setPosition(Vec2(10.5f, 20.25f));
    sprite->setPreferredSize(Size(101.3f, 57.7f));
    sprite->setScale(1.7f);
    scene->addChild(sprite);
    const Screen screen = draw();

    // Covered: pixel centres well inside the drawn box.
    const float x0 = 10.5f, y0 = 20.25f, x1 = x0 + 101.3f * 1.7f, y1 = y0 + 57.7f * 1.7f;
    const Color4B expected(128, 128, 128, 255);  // half white over opaque black
    int wrong = 0, checked = 0;
    for (int y = int(std::ceil(y0)) + 1; y < int(y1) - 1; ++y) {
        for (int x = int(std::ceil(x0)) + 1; x < int(x1) - 1; ++x) {
            ++checked;
            const Color4B got = screen.at(x, y);
            if (!near(got, expected, 1) && ++wrong <= 5)
                ADD_FAILURE() << "seam at (" << x << ", " << y << "): " << ::testing::PrintToString(got);
        }
    }
    EXPECT_GT(checked, 10000);
    EXPECT_EQ(wrong, 0);
}

// A sheet frame stored turned a quarter clockwise draws exactly like the
// upright picture, at its natural size and stretched.
TEST_F(PixelTest, NineSliceOfATurnedSheetFrameMatchesTheUprightPicture) {
    const int w = 12, h = 9;  // the picture; caps 3 left, 2 top, 4 right, 3 bottom
    auto picture = [&](int x, int y) { return regionColour(x, y, w, h, 3, 2, 4, 3); };
    // Held here: each frame drains the pool and the sprites come and go.
    RefPtr<Texture2D> upright(makeTexture(w, h, picture));
    // Turned: the picture's top-left is the region's top-right.
    RefPtr<Texture2D> turned(makeTexture(h + 2, w + 1, [&](int x, int y) {
        if (x >= h || y >= w) return Color4B(255, 255, 0, 255);  // other frames of the sheet
        return picture(y, h - 1 - x);
    }));
    upright->setAliasTexParameters();
    turned->setAliasTexParameters();
    const Rect insets(3, 2, w - 7, h - 5);
    RefPtr<SpriteFrame> frame(SpriteFrame::create(turned, Rect(0, 0, float(w), float(h)), true, Vec2(), Size(w, h)));

    for (Size size : {Size(w, h), Size(70, 40)}) {
        SCOPED_TRACE(size.width);
        NineSliceSprite* a = NineSliceSprite::createWithTexture(upright, Rect(), insets);
        NineSliceSprite* b = NineSliceSprite::createWithSpriteFrame(frame, insets);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->getOriginalSize(), Size(w, h));
        for (auto [sprite, x] : {std::pair{a, 10.f}, std::pair{b, 110.f}}) {
            sprite->setAnchorPoint(Vec2(0, 0));
            sprite->setPosition(Vec2(x, 100));
            sprite->setPreferredSize(size);
            scene->addChild(sprite);
        }
        const Screen screen = draw();
        int wrong = 0;
        for (int y = 0; y < int(size.height); ++y)
            for (int x = 0; x < int(size.width); ++x) {
                const Color4B ca = screen.at(10 + x, 100 + y), cb = screen.at(110 + x, 100 + y);
                if (!near(ca, cb, 1) && ++wrong <= 5)
                    ADD_FAILURE() << "(" << x << ", " << y << "): upright " << ::testing::PrintToString(ca)
                                  << ", turned " << ::testing::PrintToString(cb);
            }
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(screen.at(10, 100), Color4B(0, 255, 255, 255)) << "bottom-left corner";
        EXPECT_EQ(screen.at(10 + int(size.width) / 2, 100 + int(size.height) / 2), kGreen);
        a->removeFromParent();
        b->removeFromParent();
    }
}

TEST_F(PixelTest, NineSliceTakesItsColourAndOpacity) {
    Texture2D* texture = makeTexture(6, 6, [](int, int) { return Color4B(255, 255, 255, 255); });
    NineSliceSprite* sprite = NineSliceSprite::createWithTexture(texture);
    sprite->setAnchorPoint(Vec2(0, 0));
    sprite->setPosition(Vec2(40, 40));
    sprite->setPreferredSize(Size(30, 30));
    sprite->setColor(Color3B(255, 0, 0));
    sprite->setOpacity(128);
    scene->addChild(sprite);
    const Screen screen = draw();
    EXPECT_TRUE(near(screen.at(55, 55), Color4B(128, 0, 0, 255), 1)) << ::testing::PrintToString(screen.at(55, 55));
    EXPECT_TRUE(near(screen.at(41, 41), Color4B(128, 0, 0, 255), 1));
}

// --- scroll view clipping ---------------------------------------------------------------

struct ClipCase {
    const char* what;
    std::function<void(Scene*)> build;
    std::function<Color4B(int x, int y)> expected;  // screen pixel (y up)
};
CONTROLSTEST_PRINT_BY_WHAT(ClipCase)

bool inRect(int x, int y, int x0, int y0, int w, int h) { return x >= x0 && y >= y0 && x < x0 + w && y < y0 + h; }

// A view of 100 x 100 whose content is a 300 x 300 layer of `colour`,
// scrolled so that the content overflows the view on every side.
ScrollView* colouredView(Color4B colour) {
    ScrollView* view = ScrollView::create(Size(100, 100));
    view->setContentSize(Size(300, 300));
    view->addChild(ColorLayer::create(colour, 300, 300));
    view->setContentOffset(Vec2(-100, -100));
    return view;
}

class ScrollViewClipTest : public PixelTest, public ::testing::WithParamInterface<ClipCase> {};

TEST_P(ScrollViewClipTest, DrawsOnlyInsideItsView) {
    GetParam().build(scene);
    const Screen screen = draw();
    int wrong = 0;
    for (int y = 0; y < 320; ++y)
        for (int x = 0; x < 320; ++x) {
            const Color4B got = screen.at(x, y), want = GetParam().expected(x, y);
            if (!near(got, want, 1) && ++wrong <= 5)
                ADD_FAILURE() << "(" << x << ", " << y << "): " << ::testing::PrintToString(got) << ", expected "
                              << ::testing::PrintToString(want);
        }
    EXPECT_EQ(wrong, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Clipping, ScrollViewClipTest,
    ::testing::Values(
        ClipCase{"view on the scene, then a sibling drawn after it",
                 [](Scene* s) {
                     ScrollView* view = colouredView(kRed);
                     view->setPosition(Vec2(50, 60));
                     s->addChild(view);
                     // Drawn after the view: the clip must be over.
                     ColorLayer* after = ColorLayer::create(kBlue, 20, 20);
                     after->setPosition(Vec2(200, 200));
                     s->addChild(after);
                 },
                 [](int x, int y) {
                     if (inRect(x, y, 50, 60, 100, 100)) return kRed;
                     if (inRect(x, y, 200, 200, 20, 20)) return kBlue;
                     return kBlack;
                 }},
        ClipCase{"view under a scaled parent",
                 [](Scene* s) {
                     Node* parent = Node::create();
                     parent->setScale(0.5f);
                     s->addChild(parent);
                     ScrollView* view = colouredView(kRed);
                     view->setPosition(Vec2(100, 200));
                     parent->addChild(view);
                 },
                 [](int x, int y) { return inRect(x, y, 50, 100, 50, 50) ? kRed : kBlack; }},
        ClipCase{"view inside another view's content",
                 [](Scene* s) {
                     ScrollView* outer = colouredView(kRed);
                     outer->setPosition(Vec2(50, 50));
                     s->addChild(outer);
                     ScrollView* inner = colouredView(kGreen);
                     // In the outer content (offset -100): on screen at (110, 110),
                     // reaching 60 points beyond the outer view.
                     inner->setPosition(Vec2(160, 160));
                     outer->addChild(inner);
                 },
                 [](int x, int y) {
                     if (inRect(x, y, 110, 110, 40, 40)) return kGreen;  // both views
                     if (inRect(x, y, 50, 50, 100, 100)) return kRed;
                     return kBlack;
                 }},
        ClipCase{"clipping switched off",
                 [](Scene* s) {
                     ScrollView* view = colouredView(kRed);
                     view->setPosition(Vec2(150, 150));
                     view->setClippingToBounds(false);
                     s->addChild(view);
                 },
                 [](int x, int y) { return inRect(x, y, 50, 50, 300, 300) ? kRed : kBlack; }}),
    ByWhat());

}  // namespace
