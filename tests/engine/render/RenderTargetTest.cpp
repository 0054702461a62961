// Render targets on EGL: premultiplied brush pixels, the eraser and
// silhouette blend pairs, exact copies between targets, the picture shown
// upright on screen, screen captures, and targets used in the middle of a
// frame. Plus the null renderer's size-keeping no-ops.
#include <gtest/gtest.h>

#include <cmath>

#include "RenderSupport.h"
#include "eng/Log.h"
#include "eng/Node.h"
#include "eng/RenderTarget.h"
#include "eng/Sprite.h"

using namespace eng;
using rendertest::GLTest;
using rendertest::Pixels;
using rendertest::readTarget;
using NullRenderTest = rendertest::HarnessTest;

namespace {

// The pointer is checked with EXPECT because gtest's ASSERT macros need a function that returns
// void. The odd default size lets a brush centred on a half texel cover whole texels: 8.5 - 2.5 =
// 6 up to 8.5 + 2.5 = 11. Centred on a whole number its edges fall on half texels, so the eraser
// test probes the middle of each stroke.
Sprite* whiteBrush(int size = 5) {
    Sprite* brush = Sprite::createWithTexture(rendertest::solidTexture("brush", size, size));
    EXPECT_NE(brush, nullptr);
    return brush;
}

// --- a tinted brush at a low opacity ------------------------------------------------

struct TintCase {
    const char* what;
    Color3B tint;
    uint8_t opacity;
};
// gtest finds this overload by argument-dependent lookup and uses it to print the parameter in
// failure messages, in place of a dump of its bytes. It has to stay in the same namespace as the
// struct.
[[maybe_unused]] void PrintTo(const TintCase& c, std::ostream* os) { *os << c.what; }

class TintedBrush : public rendertest::GLTestWithParam<TintCase> {};

// The highlighter's faint shadow: opacity scales the tint, so the pixel is
// (c * o / 255, o / 255) and never brighter than its own alpha.
TEST_P(TintedBrush, LandsPremultipliedInAClearTarget) {
    const TintCase& c = GetParam();
    RenderTarget* target = RenderTarget::create(16, 16);
    ASSERT_NE(target, nullptr);
    Sprite* brush = whiteBrush();
    brush->setColor(c.tint);
    brush->setOpacity(c.opacity);
    brush->setPosition(Vec2(8.5f, 8.5f));  // covers texels 6..10

    target->beginWithClear(0, 0, 0, 0);
    brush->visit();
    target->end();

    Pixels px = readTarget(target);
    ASSERT_EQ(px.width, 16);
    // Rounds to the nearest step: teal (30, 200, 180) at opacity 8 gives 0.94, 6.27 and 5.65, so
    // the expected pixel is (1, 6, 6, 8). The comparison below still allows one step either way
    // for rounding on the GPU.
    auto scaled = [&](uint8_t v) { return static_cast<uint8_t>(std::lround(v * c.opacity / 255.0)); };
    const Color4B expected(scaled(c.tint.r), scaled(c.tint.g), scaled(c.tint.b), c.opacity);
    // The middle and two opposite corners of the covered square; 6 and 10 are the first and last
    // texels the brush reaches on each axis.
    for (Vec2 inside : {Vec2(8, 8), Vec2(6, 6), Vec2(10, 10)})
        EXPECT_TRUE(rendertest::near(px.at(int(inside.x), int(inside.y)), expected, 1))
            << "at " << inside.x << "," << inside.y << ": " << ::testing::PrintToString(px.at(int(inside.x), int(inside.y)));
    EXPECT_EQ(px.at(2, 2), Color4B(0, 0, 0, 0)) << "outside the brush stays clear";
    EXPECT_EQ(px.at(11, 8), Color4B(0, 0, 0, 0)) << "the brush is exactly 5 points wide";
    // Texel 5 is the last one before the brush and 11 the first one after it, so a shift or a
    // stretch by one texel fails one of these checks.
    EXPECT_EQ(px.at(5, 8), Color4B(0, 0, 0, 0));
}

// At opacity 8 a tint that was not multiplied would show up to 255 where at most 8 is expected,
// far outside the tolerance. The opaque case checks the other end, where the tint must arrive
// unchanged.
INSTANTIATE_TEST_SUITE_P(Pixels, TintedBrush,
                         ::testing::Values(TintCase{"white at 8", {255, 255, 255}, 8},
                                           TintCase{"orange at 8", {255, 128, 0}, 8},
                                           TintCase{"teal at 8", {30, 200, 180}, 8},
                                           TintCase{"orange half", {255, 128, 0}, 128},
                                           TintCase{"blue opaque", {10, 20, 250}, 255}),
                         rendertest::ByWhat());

// --- eraser and silhouette ----------------------------------------------------------------

TEST_F(GLTest, EraserClearsAlphaAndKeepsTheRestPremultiplied) {
    // Wide enough for two separate strokes: centred on x = 6 and x = 18 they span 3.5..8.5 and
    // 15.5..20.5, which leaves the paint at x = 12 untouched.
    RenderTarget* target = RenderTarget::create(24, 12);
    ASSERT_NE(target, nullptr);
    target->beginWithClear(1, 0, 0, 1);  // opaque red paint
    Sprite* eraser = whiteBrush();
    // With this pair the result is dst * (1 - source alpha) in all four channels, and the brush's
    // own colour adds nothing. An opaque brush therefore multiplies the paint by 0, and one at 128
    // by 127/255, which turns 255 into 127.
    eraser->setBlendFunc(kBlendZero, kBlendOneMinusSrcAlpha);
    eraser->setPosition(Vec2(6, 6));
    eraser->visit();
    Sprite* soft = whiteBrush();  // half-strength eraser
    soft->setBlendFunc(kBlendZero, kBlendOneMinusSrcAlpha);
    soft->setOpacity(128);
    soft->setPosition(Vec2(18, 6));
    soft->visit();
    target->end();

    Pixels px = readTarget(target);
    EXPECT_EQ(px.at(6, 6), Color4B(0, 0, 0, 0)) << "a full erase leaves nothing";
    const Color4B half = px.at(18, 6);
    EXPECT_NEAR(half.a, 127, 1);
    // Red and alpha both start at 255 and get the same factor, so they have to stay exactly equal
    // even where the value itself may be off by one.
    EXPECT_EQ(half.r, half.a) << "colour and alpha shrink together (premultiplied)";
    EXPECT_EQ(px.at(12, 6), Color4B(255, 0, 0, 255)) << "paint between the strokes stays";
}

// A picture with a transparent frame around an opaque blue middle.
Texture2D* framedPicture() {
    // The opaque square covers 2..7 on both axes of a 10 x 10 picture. It is symmetric, so the
    // silhouette test gives the same answer whichever way y runs.
    return rendertest::makeTexture("framed", 10, 10, [](int x, int y) {
        const bool inside = x >= 2 && x < 8 && y >= 2 && y < 8;
        return inside ? Color4B(0, 0, 255, 255) : Color4B(0, 0, 0, 0);
    });
}

struct SilhouetteCase {
    const char* what;
    bool sourceIsTarget;  // the sticker also makes silhouettes of its baked outline
};
[[maybe_unused]] void PrintTo(const SilhouetteCase& c, std::ostream* os) { *os << c.what; }

class Silhouette : public rendertest::GLTestWithParam<SilhouetteCase> {};

// The sticker outline: clear to K, draw the node with (ZERO, SRC_ALPHA): K
// stays where the node is opaque and vanishes where it is transparent. The
// source sits under a moved, scaled parent, which must not matter.
TEST_P(Silhouette, KeepsTheClearColourOnlyInsideTheShape) {
    // If the parent's transform were applied, the centre (5, 5) would go to (100 + 3 * 5, 70 + 3 *
    // 5) = (115, 85), far outside the 10 x 10 silhouette. Nothing would then be drawn there, the
    // clear colour would stay everywhere, and the checks outside the shape would fail.
    Node* parent = Node::create();
    parent->setPosition(Vec2(100, 70));
    parent->setScale(3);
    Node* source = nullptr;
    if (GetParam().sourceIsTarget) {
        RenderTarget* baked = RenderTarget::create(10, 10);
        ASSERT_NE(baked, nullptr);
        Sprite* picture = Sprite::createWithTexture(framedPicture());
        picture->setPosition(Vec2(5, 5));
        // The picture is baked with its own default blending; the silhouette pair is set on the
        // target afterwards and matters when the target is itself drawn as the source.
        baked->beginWithClear(0, 0, 0, 0);
        picture->visit();
        baked->end();
        baked->setBlendFunc(BlendFunc{kBlendZero, kBlendSrcAlpha});
        source = baked;
    } else {
        Sprite* sprite = Sprite::createWithTexture(framedPicture());
        sprite->setBlendFunc(kBlendZero, kBlendSrcAlpha);
        source = sprite;
    }
    parent->addChild(source);
    ASSERT_EQ(source->getContentSize(), Size(10, 10));
    // Placement is spelled out so that both kinds of source end up the same, whatever their
    // defaults: the anchor counts and sits in the middle, so a 10 x 10 node at (5, 5) covers
    // exactly 0..10 on both axes.
    source->setIgnoreAnchorPointForPosition(false);
    source->setAnchorPoint(Vec2(0.5f, 0.5f));
    source->setPosition(Vec2(5, 5));

    RenderTarget* silhouette = RenderTarget::create(10, 10);
    ASSERT_NE(silhouette, nullptr);
    // In bytes this is 0.2 * 255 = 51, 0.4 * 255 = 102 and 0.6 * 255 = 153, the colour k compared
    // below. Each destination channel is multiplied by the source alpha: by 1 inside the square,
    // and by 0 in the frame, where alpha vanishes too.
    silhouette->beginWithClear(0.2f, 0.4f, 0.6f, 1.0f);
    source->visit();
    silhouette->end();

    Pixels px = readTarget(silhouette);
    const Color4B k(51, 102, 153, 255);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            const bool inside = x >= 2 && x < 8 && y >= 2 && y < 8;
            EXPECT_TRUE(rendertest::near(px.at(x, y), inside ? k : Color4B(0, 0, 0, 0), 1))
                << "pixel " << x << "," << y << (inside ? " inside" : " outside");
        }
}

INSTANTIATE_TEST_SUITE_P(Pixels, Silhouette,
                         ::testing::Values(SilhouetteCase{"of a sprite", false},
                                           SilhouetteCase{"of a render target", true}),
                         rendertest::ByWhat());

// --- copies and placement -----------------------------------------------------------------

// Fills a target with a pattern of every kind of texel (opaque, translucent,
// empty) and answers the premultiplied texels it should hold.
std::vector<Color4B> paintPattern(RenderTarget* target, int w, int h) {
    // A pure function of the position, used both to build the texture and to work out the expected
    // texels. At y = 0, x = 0 gives i = 0 and alpha 0; x = 1 gives i = 7 and alpha 40 + 203 % 200
    // = 43; x = 3 gives i = 21 and alpha 255. Translucent alphas stay within 40..239, and the
    // colour casts wrap modulo 256.
    auto colour = [](int x, int y) {
        const int i = x * 7 + y * 13;
        const uint8_t a = static_cast<uint8_t>((i % 5 == 0) ? 0 : (i % 3 == 0) ? 255 : 40 + (i * 29) % 200);
        return Color4B(static_cast<uint8_t>(i * 37), static_cast<uint8_t>(255 - i * 11), static_cast<uint8_t>(i * 5), a);
    };
    Sprite* picture = Sprite::createWithTexture(rendertest::makeTexture("pattern", w, h, colour));
    // Centred on half its own size, the picture covers the target texel for texel, so no sampling
    // between texels can disturb the exact comparison.
    picture->setPosition(Vec2(w * 0.5f, h * 0.5f));
    target->beginWithClear(0, 0, 0, 0);
    picture->visit();
    target->end();
    std::vector<Color4B> expected;
    for (int yUp = 0; yUp < h; ++yUp)
        for (int x = 0; x < w; ++x) {
            // The picture's rows run down from the top while the target is read from the bottom
            // up, so row 0 of the result comes from picture row h - 1. Callers find a texel at
            // index y * w + x with y counted upwards.
            Color4B c = colour(x, h - 1 - yUp);
            // Adding 127 before the division rounds to the nearest whole number. For x = 1, y = 0
            // of the picture, red is 259 wrapped to 3 and alpha is 43, so the result is (3 * 43 +
            // 127) / 255 = 1. An alpha of 0 gives 0 in every channel.
            auto pm = [&](uint8_t v) { return static_cast<uint8_t>((v * c.a + 127) / 255); };
            expected.push_back(c.a == 255 ? c : Color4B(pm(c.r), pm(c.g), pm(c.b), c.a));
        }
    return expected;
}

TEST_F(GLTest, TargetCopiedIntoAnotherLandsExactlyAndCentred) {
    const int w = 20, h = 12;
    RenderTarget* source = RenderTarget::create(w, h);
    ASSERT_NE(source, nullptr);
    const std::vector<Color4B> expected = paintPattern(source, w, h);
    Pixels first = readTarget(source);
    // The first draw is checked with ASSERT before any copying, so a wrong pattern stops the test
    // here and cannot be mistaken for a fault of the copy.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            ASSERT_EQ(first.at(x, y), expected[y * w + x]) << "picture into target at " << x << "," << y;

    // The source hangs under a moved parent; only its own transform counts.
    Node* parent = Node::create();
    parent->setPosition(Vec2(77, 33));
    parent->setRotation(30);
    parent->addChild(source);
    source->setPosition(Vec2(20, 15));  // centre of the 40 x 30 copy

    RenderTarget* copy = RenderTarget::create(40, 30);
    ASSERT_NE(copy, nullptr);
    copy->beginWithClear(0, 0, 0, 0);
    // The source already holds premultiplied texels. The copy matches exactly if they are laid
    // over the clear target as they are; multiplying by alpha a second time would darken the
    // translucent ones.
    source->visit();
    copy->end();

    Pixels px = readTarget(copy);
    int mismatches = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            // A 20 x 12 picture centred on (20, 15) covers x from 20 - 10 = 10 up to 30 and y from
            // 15 - 6 = 9 up to 21, upper ends excluded.
            const bool inside = x >= 10 && x < 30 && y >= 9 && y < 21;
            const Color4B want = inside ? expected[(y - 9) * w + (x - 10)] : Color4B(0, 0, 0, 0);
            // Every differing texel is counted, but just the first four are reported, which keeps
            // a completely wrong copy from flooding the output with 1200 messages.
            if (px.at(x, y) != want && ++mismatches < 5)
                ADD_FAILURE() << "copy differs at " << x << "," << y;
        }
    EXPECT_EQ(mismatches, 0);
}

TEST_F(GLTest, TargetPictureShowsUprightCentredOnItsPosition) {
    RenderTarget* target = RenderTarget::create(40, 40);
    ASSERT_NE(target, nullptr);
    ColorLayer* top = ColorLayer::create(Color4B(255, 0, 0, 255), 40, 20);
    // y points up, so the layer moved up by 20 is the top half and the one left at the origin is
    // the bottom half.
    top->setPosition(Vec2(0, 20));
    ColorLayer* bottom = ColorLayer::create(Color4B(0, 255, 0, 255), 40, 20);
    target->beginWithClear(0, 0, 0, 0);
    top->visit();
    bottom->visit();
    target->end();

    Scene* scene = Scene::create();
    target->setPosition(Vec2(160, 240));
    scene->addChild(target);
    harness->run(scene);
    director()->stepFrame();

    Pixels screen = rendertest::readScreen();
    ASSERT_EQ(screen.width, 320);
    // Centred on (160, 240), the 40 x 40 picture spans x 140..180 and y 220..260 and changes
    // colour at y = 240. A picture shown upside down would swap the colours at 255 and 225.
    EXPECT_EQ(screen.at(160, 255), Color4B(255, 0, 0, 255)) << "the top half is on top";
    EXPECT_EQ(screen.at(160, 225), Color4B(0, 255, 0, 255));
    EXPECT_EQ(screen.at(141, 221), Color4B(0, 255, 0, 255)) << "lower-left corner at position - 20";
    EXPECT_EQ(screen.at(139, 240), Color4B(0, 0, 0, 255)) << "nothing left of the picture";
    EXPECT_EQ(screen.at(181, 240), Color4B(0, 0, 0, 255)) << "nothing right of the picture";

    // Tinted and faded through the target like any sprite.
    target->setOpacity(128);
    // The new opacity reaches the screen with the next drawn frame. Red at 128 over black gives
    // 255 * 128 / 255 = 128, while the opaque background keeps the alpha at 255.
    director()->stepFrame();
    screen = rendertest::readScreen();
    EXPECT_TRUE(rendertest::near(screen.at(160, 255), Color4B(128, 0, 0, 255), 1));
}

// A target keeps the box it was drawn into since it was made or cleared to
// nothing: blank, it draws nothing on screen (an empty canvas overlay costs
// no fill); once cleared to a colour, or shown with a blend that darkens
// under a transparent source, it draws whole.
TEST_F(GLTest, BlankTargetSkipsItsDrawOnlyWhenThatLooksTheSame) {
    Scene* scene = Scene::create();
    rendertest::addGround(scene);
    RenderTarget* target = RenderTarget::create(100, 100);
    ASSERT_NE(target, nullptr);
    target->setPosition(Vec2(160, 240));
    scene->addChild(target);
    harness->run(scene);
    const Color4B groundColour = rendertest::kGroundColour;

    struct Step {
        const char* what;
        std::function<void()> act;
        bool blank;
        int draws;  // in the frame after the step (painting into the target comes on top)
        Color4B centre;
    };
    const Step steps[] = {
        {"new", [] {}, true, 1, groundColour},
        {"painted", [&] {
             target->begin();
             Sprite* brush = whiteBrush(20);
             brush->setPosition(Vec2(50, 50));
             brush->visit();
             target->end();
         }, false, 2, Color4B(255, 255, 255, 255)},
        {"cleared", [&] { target->clear(0, 0, 0, 0); }, true, 1, groundColour},
        {"begun and cleared with nothing drawn", [&] { target->beginWithClear(0, 0, 0, 0); target->end(); }, true, 1, groundColour},
        {"cleared to a transparent red glow", [&] { target->clear(0.5f, 0, 0, 0); }, false, 2, Color4B(218, 120, 150, 255)},
        {"cleared, multiplied", [&] {
             target->clear(0, 0, 0, 0);
             target->setBlendFunc(BlendFunc{kBlendDstColor, kBlendZero});
         }, true, 2, Color4B(0, 0, 0, 0)},
        {"cleared, premultiplied again", [&] { target->setBlendFunc(BlendFunc::PREMULTIPLIED); }, true, 1, groundColour},
        {"painted in a begin that cleared to a colour", [&] {
             target->beginWithClear(0, 0, 1, 1);
             target->end();
         }, false, 2, Color4B(0, 0, 255, 255)},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        EXPECT_EQ(target->isBlank(), step.blank);
        director()->stepFrame();
        EXPECT_EQ(director()->getRenderer().drawCallsLastFrame(), step.draws);
        const bool painted = std::string(step.what) == "painted";
        EXPECT_EQ(director()->getRenderer().workLastFrame().draws, step.draws + (painted ? 1 : 0))
            << "the brush drawn into the target before the frame counts in its work";
        EXPECT_TRUE(rendertest::near(rendertest::readScreen().at(160, 240), step.centre, 1))
            << ::testing::PrintToString(rendertest::readScreen().at(160, 240));
        EXPECT_TRUE(target->getSprite()->isVisible()) << "the picture sprite's own flag is left alone";
    }
}

// A target drawn into only near a corner shows only that part: the screen is
// the same as when the whole picture is drawn, turned and scaled too, and
// the box grows with every stroke until a clear to nothing.
TEST_F(GLTest, PartlyPaintedTargetShowsThePartWithTheSamePixels) {
    auto paint = [](RenderTarget* target, bool coverAll) {
        target->begin();
        Sprite* brush = Sprite::createWithTexture(rendertest::solidTexture("stroke", 6, 6, {250, 90, 30, 200}));
        brush->setPosition(Vec2(20, 24));
        brush->setRotation(30);
        brush->visit();
        brush->setPosition(Vec2(31, 15));
        brush->setOpacity(120);
        brush->visit();
        if (coverAll) {
            // Counts as drawn all over, changes nothing.
            Sprite* none = Sprite::createWithTexture(rendertest::solidTexture("none", 2, 2));
            none->setAnchorPoint(Vec2());
            none->setScale(60);
            none->setOpacity(0);
            none->visit();
        }
        target->end();
    };
    Pixels shots[2];
    Rect boxes[2];
    for (int whole = 0; whole < 2; ++whole) {
        Scene* scene = Scene::create();
        rendertest::addGround(scene);
        RenderTarget* target = RenderTarget::create(100, 100);
        ASSERT_NE(target, nullptr);
        paint(target, whole == 1);
        boxes[whole] = target->getPaintedBox();
        target->setPosition(Vec2(150, 230));
        target->setScale(1.7f);
        target->setRotation(15);
        scene->addChild(target);
        harness->run(scene);
        director()->stepFrame();
        shots[whole] = rendertest::readScreen();
    }
    EXPECT_LT(boxes[0].size.width, 30) << "the box holds the strokes only";
    EXPECT_GE(boxes[0].getMinX(), 10);
    EXPECT_EQ(boxes[1].size.width, 100);
    ASSERT_EQ(shots[0].rgba.size(), shots[1].rgba.size());
    size_t differing = 0, beyond = 0;
    for (size_t i = 0; i < shots[0].rgba.size(); ++i) {
        const int d = std::abs(int(shots[0].rgba[i]) - int(shots[1].rgba[i]));
        differing += d != 0;
        beyond += d > 1;
    }
    EXPECT_EQ(beyond, 0u);
    EXPECT_LE(differing, 40u) << "only rounding edges may differ";

    // The box only grows until the target is cleared to nothing.
    RenderTarget* target = RenderTarget::create(100, 100);
    paint(target, false);
    const Rect first = target->getPaintedBox();
    target->begin();
    Sprite* far = whiteBrush(4);
    far->setPosition(Vec2(80, 80));
    far->visit();
    target->end();
    EXPECT_LE(target->getPaintedBox().getMinX(), first.getMinX());
    EXPECT_GE(target->getPaintedBox().getMaxX(), 82);
    target->clear(0, 0, 0, 0);
    EXPECT_TRUE(target->isBlank());
}

// The screen capture: a target of the window size placed at its centre,
// the scene visited into it, saved as RGB: the file is upright.
TEST_F(GLTest, ScreenCaptureIsUprightWithThreeChannels) {
    // The fixture's harness is destroyed before the new one is built. Assigning the result of
    // make_unique directly would construct the second while the first was still alive.
    harness.reset();
    eng::testing::HarnessOptions options;
    options.egl = true;
    // The frame has 640 x 960 pixels but the window size stays 320 x 480 points, so one point is
    // two pixels. The capture is therefore 320 x 480, and the screen read back further down is
    // twice that on each axis.
    options.frameWidth = 640;
    options.frameHeight = 960;
    harness = std::make_unique<eng::testing::Harness>(options);
    ASSERT_TRUE(harness->hasGL());
    const Size win = director()->getWinSize();
    ASSERT_EQ(win, Size(320, 480));

    Scene* scene = Scene::create();
    scene->addChild(ColorLayer::create(Color4B(0, 0, 255, 255)));
    ColorLayer* topLeft = ColorLayer::create(Color4B(255, 0, 0, 255), 32, 32);
    // A layer is placed by its lower-left corner with y up, so the top-left square starts at 480 -
    // 32 = 448.
    topLeft->setPosition(Vec2(0, win.height - 32));
    scene->addChild(topLeft);
    ColorLayer* bottomRight = ColorLayer::create(Color4B(0, 255, 0, 255), 32, 32);
    bottomRight->setPosition(Vec2(win.width - 32, 0));
    scene->addChild(bottomRight);
    harness->run(scene);

    RenderTarget* capture = RenderTarget::create(int(win.width), int(win.height));
    ASSERT_NE(capture, nullptr);
    capture->setPosition(Vec2(win.width * 0.5f, win.height * 0.5f));
    capture->begin();
    scene->visit();
    capture->end();
    const std::string path = tempPath("capture.png");
    // The second argument is false to leave alpha out; the file read back must have three channels
    // and the plain RGB colour type.
    ASSERT_TRUE(capture->saveToFile(path, false));

    rendertest::PngRead png;
    ASSERT_TRUE(rendertest::readPngRaw(path, png));
    EXPECT_EQ(png.width, 320);
    EXPECT_EQ(png.height, 480);
    EXPECT_EQ(png.channels, 3);
    EXPECT_EQ(png.colorType, PNG_COLOR_TYPE_RGB);
    EXPECT_EQ(png.at(0, 0), Color4B(255, 0, 0, 255)) << "the top-left pixel is the screen's top-left";
    // Rows of the file count down from the top, so the last pixel (319, 479) belongs to the
    // bottom-right corner of the screen.
    EXPECT_EQ(png.at(319, 479), Color4B(0, 255, 0, 255));
    EXPECT_EQ(png.at(160, 240), Color4B(0, 0, 255, 255));

    // The runner's way: the screen itself read back and saved.
    director()->stepFrame();
    Pixels screen = rendertest::readScreen();
    ASSERT_EQ(screen.width, 640);
    Image* shot = Image::createWithRGBA(screen.width, screen.height, screen.rgba, true);
    ASSERT_NE(shot, nullptr);
    const std::string shotPath = tempPath("screen.png");
    ASSERT_TRUE(shot->saveToFile(shotPath, false));
    ASSERT_TRUE(rendertest::readPngRaw(shotPath, png));
    EXPECT_EQ(png.channels, 3);
    EXPECT_EQ(png.at(0, 0), Color4B(255, 0, 0, 255));
    EXPECT_EQ(png.at(639, 959), Color4B(0, 255, 0, 255));
}

// --- targets used outside and in the middle of the draw pass ------------------------------

// Bakes into a target from inside its own draw: everything drawn after it
// must land on the screen as if nothing had happened.
class BakingNode : public Node {
public:
    static BakingNode* create() { return createAutoreleased<BakingNode>(); }
    // A plain pointer without a reference of its own: whoever sets it must keep the target alive
    // while this node can be drawn. Null turns draw into a no-op.
    RenderTarget* target = nullptr;
    void draw(Renderer&, const AffineTransform&) override {
        if (!target) return;
        target->beginWithClear(0, 0, 0, 0);
        // Visited right away without a parent, the layer fills texels 0..3 of the target's
        // lower-left corner. In an 8 x 8 target (1, 1) is therefore yellow and (6, 6) stays clear.
        ColorLayer::create(Color4B(255, 255, 0, 255), 4, 4)->visit();
        target->end();
    }
};

TEST_F(GLTest, TargetUsedMidFrameRestoresTheScreensState) {
    RenderTarget* target = RenderTarget::create(8, 8);
    ASSERT_NE(target, nullptr);
    // The target is not part of the scene, so the test holds its own reference to keep it alive
    // through the frame and the readback.
    target->retain();
    Scene* scene = Scene::create();
    ColorLayer* before = ColorLayer::create(Color4B(255, 0, 0, 255), 50, 50);
    scene->addChild(before);
    BakingNode* baker = BakingNode::create();
    baker->target = target;
    scene->addChild(baker);
    ColorLayer* after = ColorLayer::create(Color4B(0, 255, 0, 255), 50, 50);
    // Drawn after the baker, this layer must cover x 200..250 and y 300..350. With the projection
    // or viewport of the 8 x 8 target still in place it would land elsewhere or at another size,
    // which the probes at (225, 325) and (255, 325) would show.
    after->setPosition(Vec2(200, 300));
    scene->addChild(after);
    harness->run(scene);
    director()->stepFrame();

    Pixels screen = rendertest::readScreen();
    EXPECT_EQ(screen.at(25, 25), Color4B(255, 0, 0, 255));
    EXPECT_EQ(screen.at(225, 325), Color4B(0, 255, 0, 255)) << "projection and viewport came back";
    EXPECT_EQ(screen.at(255, 325), Color4B(0, 0, 0, 255)) << "the quad after the target keeps its size";
    Pixels baked = readTarget(target);
    EXPECT_EQ(baked.at(1, 1), Color4B(255, 255, 0, 255));
    EXPECT_EQ(baked.at(6, 6), Color4B(0, 0, 0, 0));
    // The scene still holds the baker, so its pointer is cleared before the reference is given up;
    // a later draw then finds null rather than a dead target.
    baker->target = nullptr;
    target->release();
}

TEST_F(GLTest, OnlyOneTargetIsBegunAtATime) {
    RenderTarget* first = RenderTarget::create(8, 8);
    RenderTarget* second = RenderTarget::create(8, 8);
    ASSERT_TRUE(first && second);
    // Emptied so that the search below can match just what is logged from here on.
    harness->log().clear();
    first->beginWithClear(0, 0, 0, 0);
    second->begin();
    EXPECT_FALSE(second->isBegun());
    EXPECT_TRUE(harness->log().contains("begin while another target is begun"));
    second->end();  // must not end the first
    // Drawn after the refused begin and the unmatched end, this layer has to reach the first
    // target. That shows the first one stayed begun, and the second one must still read as fully
    // transparent.
    ColorLayer::create(Color4B(0, 0, 255, 255), 8, 8)->visit();
    first->end();
    EXPECT_EQ(readTarget(first).at(4, 4), Color4B(0, 0, 255, 255));
    EXPECT_EQ(readTarget(second).at(4, 4), Color4B(0, 0, 0, 0));

    // clear() works outside begin...end, on any target.
    second->clear(0, 1, 0, 1);
    EXPECT_EQ(readTarget(second).at(4, 4), Color4B(0, 255, 0, 255));
    EXPECT_EQ(readTarget(first).at(4, 4), Color4B(0, 0, 255, 255));
}

// --- null renderer -------------------------------------------------------------------------

TEST_F(NullRenderTest, NullRendererTargetsKeepSizesAndDoNothing) {
    ASSERT_TRUE(director()->getRenderer().isNull());
    RenderTarget* target = RenderTarget::create(100, 50);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->getContentSize(), Size(100, 50));
    EXPECT_EQ(target->getSprite()->getContentSize(), Size(100, 50));
    EXPECT_EQ(target->getTexture()->getPixelsWide(), 100);
    target->beginWithClear(1, 0, 0, 1);
    EXPECT_TRUE(target->isBegun());
    // A sprite without a texture, visited between begin and end, must pass through the null
    // renderer without trouble.
    Sprite::create()->visit();
    target->end();
    target->clear(0, 0, 0, 0);
    // With no GPU there are no pixels to read back, so the image is null and saving reports false.
    EXPECT_EQ(target->newImage(), nullptr);
    EXPECT_FALSE(target->saveToFile(tempPath("nothing.png")));

    target->setPosition(Vec2(50, 50));
    // The lower-left corner is (50 - 100 / 2, 50 - 50 / 2) = (0, 25).
    EXPECT_EQ(target->boundingBox(), Rect(0, 25, 100, 50)) << "the picture is centred on the position";
    // A zero width, a negative height and a width of 100000 are each refused with null, even
    // though the null renderer allocates no texture for them.
    for (auto size : {std::pair{0, 10}, std::pair{10, -1}, std::pair{100000, 10}})
        EXPECT_EQ(RenderTarget::create(size.first, size.second), nullptr);
}

}  // namespace
