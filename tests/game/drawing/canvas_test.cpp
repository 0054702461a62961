// The canvas and its brushes drawn for real (EGL): what one tap of each
// brush leaves in the textures (colour, width, the eraser clearing, the
// highlighter's faint shadow and white centre), lines along a segment, the
// chalk's step, the random-colour pen's one colour per event, the stamp,
// and a stamp whose frame is missing.
#include <functional>
#include <string>
#include <vector>

#include "DrawingFixture.h"

namespace {

using namespace BriselDraw;
using drawingtest::describe;
using drawingtest::near;
using drawingtest::pencil;
using drawingtest::Texels;
using drawingtest::texelsOf;

// Puts a real DrawPenCanvas on stage, gives it a brush, feeds it touches and compares the texels
// read back, or the brush sprites and stamp points, with numbers worked out by hand. A stroke goes
// through setBrush, touchBeganAtPoint, touchMovedAtPoint and onTouchesEnded in that order, and the
// lift matters because part of a stroke can wait in the auxiliary texture until then. Tests that
// read texels skip without GL; those on sprites, steps and points run regardless. Scripted random
// draws and the loader's last palette index are shared state, so the tests that depend on them set
// or read them before touching.
constexpr eng::Color4B kClear(0, 0, 0, 0);

class Canvas : public drawingtest::DrawingTest {};

// --- one tap of each brush ---------------------------------------------------------------

struct Probe {
    // Offset in texels from the tapped texel, y up as in Texels::at, so {0, -3} looks three rows
    // below the tap. The wanted colour is premultiplied, as the texture holds it.
    int dx, dy;
    eng::Color4B want;
};

// The brush is given as a factory because the table is built before any fixture is set up; the
// test body calls it once the stage exists. The label becomes part of the test's name, so it must
// be unique and hold no spaces or punctuation.
struct TapCase {
    const char* label;
    std::function<Brush*()> make;
    eng::Vec2 at;
    std::vector<Probe> probes;
    // Drawn first with a pencil of this scale (0: nothing), for the eraser.
    float underlay = 0;
};

// googletest finds this by argument lookup and shows the label in failure output; without it the
// struct would be dumped as raw bytes.
void PrintTo(const TapCase& c, std::ostream* os) { *os << c.label; }

class TapOfEachBrush : public Canvas, public ::testing::WithParamInterface<TapCase> {};

const eng::Color3B kRed(196, 0, 0);
const eng::Color3B kBlue(0, 120, 255);

// The brush under test is tapped once, and the main texture is read after the lift, when a
// highlighter's centre has been merged too.
TEST_P(TapOfEachBrush, LeavesItsPicturesInTheMainTexture) {
    if (!gl()) GTEST_SKIP() << "no EGL here";
    const TapCase& c = GetParam();
    DrawPenCanvas* canvas = stageCanvas();
    ASSERT_NE(canvas, nullptr);
    // A turned square would no longer fill its corner texels, and the chalk's probe at 2,2 is such
    // a corner.
    eng::Random::getInstance().scriptLrand48({0, 0, 0});  // the chalk stands upright
    // The underlay is a finished stroke, lifted before the brush changes, so the eraser meets
    // paint already in the main texture. Scale 5 makes a square of 5 x 5 = 25 points.
    if (c.underlay > 0) {
        canvas->setBrush(pencil(kRed, c.underlay));
        tapCanvas(canvas, c.at);
    }
    canvas->setBrush(c.make());
    tapCanvas(canvas, c.at);
    const Texels main = texelsOf(canvas->getRenderTexture());
    ASSERT_FALSE(main.empty());
    for (const Probe& p : c.probes) {
        // The cast drops the half: a tap at 100.5 is probed from texel 100, whose centre is 100.5.
        const eng::Color4B got = main.at(static_cast<int>(c.at.x) + p.dx, static_cast<int>(c.at.y) + p.dy);
        // Two steps of slack per channel absorb the rounding of half transparent and faint
        // colours.
        EXPECT_TRUE(near(got, p.want, 2)) << c.label << " at offset " << p.dx << "," << p.dy << ": "
                                          << describe(got) << ", want " << describe(p.want);
    }
    EXPECT_EQ(texelsOf(canvas->getAuxRenderTexture()).opaqueCount(), 0) << "the finger lifted";
}

// Odd widths are tapped at .5 and even ones at whole coordinates so that their edges fall between
// texels. A width of 5 round 100.5 spans 98 to 103, texels 98 to 102, so offset 2 is painted and 3
// is not. A width of 10 round 100 spans 95 to 105, hence offsets -5 to 4. Move a tap by half a
// point and the edges land on texel centres, where coverage is a matter of rounding.
INSTANTIATE_TEST_SUITE_P(
    Brushes, TapOfEachBrush,
    ::testing::Values(
        // The 5-point pencil on whole pixels: 5 x 5 texels of its colour.
        TapCase{"Pencil", [] { return pencil(kRed); }, {100.5f, 100.5f},
                {{0, 0, {196, 0, 0, 255}}, {2, -2, {196, 0, 0, 255}}, {3, 0, kClear}, {0, -3, kClear}}},
        // Twice the width: 10 texels across.
        TapCase{"PencilAtScale2", [] { return pencil(kRed, 2); }, {100, 100},
                {{-5, 0, {196, 0, 0, 255}}, {4, 4, {196, 0, 0, 255}}, {5, 0, kClear}, {-6, 0, kClear}}},
        // Main colour 9 wide, its shadow 11 wide at 8 / 255, the white centre 5 wide on top.
        TapCase{"Highlighter",
                [] {
                    // Offset 5 is in the shadow but outside the main colour, which ends at 4.
                    // There blue at opacity 8 is stored premultiplied: 120 x 8 / 255 = 3.8,
                    // rounded to 4, and 255 x 8 / 255 = 8, giving {0, 4, 8, 8}.
                    LightPen* pen = LightPen::create();
                    pen->setMainColor(kBlue);
                    pen->setShadowColor(kBlue);
                    pen->setCenterColor(eng::Color3B(255, 255, 255));
                    return pen;
                },
                {100.5f, 100.5f},
                {{0, 0, {255, 255, 255, 255}}, {3, 0, {0, 120, 255, 255}}, {-4, 0, {0, 120, 255, 255}},
                 {5, 0, {0, 4, 8, 8}}, {6, 0, kClear}}},
        // Outside twice as wide as inside: a yellow rim round a red core.
        TapCase{"TwoColourPen",
                [] {
                    // Scale 1.2 makes both widths even: inside 5 x 1.2 = 6, offsets -3 to 2, and
                    // outside 12, offsets -6 to 5. So -3 is still red while 3 is already yellow.
                    DoubleColorPen* pen = DoubleColorPen::create();
                    pen->setInsideColor(kRed);
                    pen->setOutsideColor(eng::Color3B(255, 233, 0));
                    pen->setScale(1.2f);
                    return pen;
                },
                {100, 100},
                {{0, 0, {196, 0, 0, 255}}, {2, 2, {196, 0, 0, 255}}, {-3, 0, {196, 0, 0, 255}},
                 {3, 0, {255, 233, 0, 255}}, {5, -6, {255, 233, 0, 255}}, {6, 0, kClear}}},
        // The chalk's picture is half transparent; kept premultiplied.
        TapCase{"Chalk",
                [] {
                    // White at half alpha reads 128 in all four channels; unpremultiplied storage
                    // would show 255, 255, 255, 128.
                    ChalkPen* pen = ChalkPen::create();
                    pen->setColor(eng::Color3B(255, 255, 255));
                    return pen;
                },
                {100.5f, 100.5f},
                {{0, 0, {128, 128, 128, 128}}, {2, 2, {128, 128, 128, 128}}, {3, 0, kClear}}},
        // 15 points of eraser in a 25-point red square: cleared to transparent.
        TapCase{"Eraser",
                [] {
                    // The eraser's 15 points reach offsets -7 to 7 and the red square's 25 reach
                    // -12 to 12, so the probes at 9 and -9 show that the rim survives.
                    Eraser* eraser = Eraser::create();
                    eraser->setScale(3);  // as the book makes it
                    return eraser;
                }, {100.5f, 100.5f},
                {{0, 0, kClear}, {7, 7, kClear}, {-7, 0, kClear}, {9, 0, {196, 0, 0, 255}}, {-9, -9, {196, 0, 0, 255}}},
                5}),
    [](const ::testing::TestParamInfo<TapCase>& info) { return std::string(info.param.label); });

TEST_F(Canvas, StampIsOpaqueWhereItsPictureIs) {
    if (!gl()) GTEST_SKIP() << "no EGL here";
    DrawPenCanvas* canvas = stageCanvas();
    ASSERT_NE(canvas, nullptr);
    // The file name is set before setBrush, which is where the frame is looked up; stageCanvas has
    // loaded the sheet by then.
    Stamp* stamp = Stamp::create();
    stamp->setFileName("stamp_1.png");
    canvas->setBrush(stamp);
    tapCanvas(canvas, {100, 100});
    const Texels main = texelsOf(canvas->getRenderTexture());
    EXPECT_EQ(main.at(100, 100).a, 255);
    // 30 points from the middle is beyond the picture's 24-point half width.
    EXPECT_EQ(main.at(130, 100), kClear);
    // A full disc of radius 24 covers about 1810 texels, between the bounds of 1600 and 2304, so a
    // filled square or a much smaller stamp would fail.
    EXPECT_GT(main.opaqueCount(), 40 * 40) << "about a 48-point disc";
    EXPECT_LT(main.opaqueCount(), 48 * 48 + 1);
}

// Reads sprite state alone, so it needs no GL. The eraser's pair adds none of its own colour and
// scales what is there by one minus its alpha, so full alpha leaves nothing. The other pair adds a
// source already multiplied by its alpha.
TEST_F(Canvas, EraserBlendsWithZeroAndOneMinusSourceAlphaOtherBrushesPremultiplied) {
    DrawPenCanvas* canvas = stageCanvas();
    ASSERT_NE(canvas, nullptr);
    canvas->setBrush(Eraser::create());
    ASSERT_NE(canvas->getBrushSprite1(), nullptr);
    EXPECT_EQ(canvas->getBrushSprite1()->getBlendFunc(), (eng::BlendFunc{eng::kBlendZero, eng::kBlendOneMinusSrcAlpha}));
    EXPECT_EQ(canvas->getBrushSprite1()->getScale(), 1.0f);
    LightPen* pen = LightPen::create();
    canvas->setBrush(pen);
    for (eng::Sprite* sprite : {canvas->getBrushSprite1(), canvas->getBrushSprite2(), canvas->getBrushSprite3()}) {
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->getBlendFunc(), (eng::BlendFunc{eng::kBlendOne, eng::kBlendOneMinusSrcAlpha}));
    }
    // Slot 2 holds the shadow; this is the 8 behind the highlighter's faint rim in the tap table.
    EXPECT_EQ(canvas->getBrushSprite2()->getOpacity(), 8);
}

// --- lines -------------------------------------------------------------------------------

TEST_F(Canvas, LineCoversTheSegmentButNotItsEndPoint) {
    if (!gl()) GTEST_SKIP() << "no EGL here";
    DrawPenCanvas* canvas = stageCanvas();
    ASSERT_NE(canvas, nullptr);
    canvas->setBrush(pencil(kRed));
    canvas->touchBeganAtPoint({40.5f, 100.5f});
    // 100 stamps one point apart. The first, round 40.5, covers texels 38 to 42 and the last,
    // round 139.5, covers 137 to 141.
    canvas->touchMovedAtPoint({40.5f, 100.5f}, {140.5f, 100.5f});
    EXPECT_EQ(canvas->getLastPoint(), eng::Vec2(140.5f, 100.5f));
    canvas->onTouchesEnded(eng::TouchSet());
    // Lifting resets the last point, so the next stroke cannot continue from this one.
    EXPECT_EQ(canvas->getLastPoint(), eng::Vec2(0, 0));
    const Texels main = texelsOf(canvas->getRenderTexture());
    int first = -1, last = -1;
    for (int x = 0; x < main.width; ++x)
        if (main.at(x, 100).a) {
            if (first < 0) first = x;
            last = x;
        }
    // Stamps at 40.5 .. 139.5, each 5 wide; the end point 140.5 is the next
    // segment's start.
    EXPECT_EQ(first, 38);
    EXPECT_EQ(last, 141);
    for (int y : {98, 102}) EXPECT_EQ(main.at(90, y), (eng::Color4B(196, 0, 0, 255))) << y;
    for (int y : {97, 103}) EXPECT_EQ(main.at(90, y), kClear) << y;
    // Columns 38 to 141 are 104 and rows 98 to 102 are 5. The exact count also rules out gaps and
    // stray marks elsewhere.
    EXPECT_EQ(main.opaqueCount(), 104 * 5);
}

// drawLine writes the places it stamps into the vector passed last, which lets the spacing be
// checked without reading texels.
TEST_F(Canvas, StampsAlongALineAtTheStepAndOnceForAShortMove) {
    DrawPenCanvas* canvas = stageCanvas();
    ASSERT_NE(canvas, nullptr);
    eng::Sprite* sprite = canvas->getBrushSprite1();
    ASSERT_NE(sprite, nullptr);
    struct {
        eng::Vec2 to;
        int step;
        std::vector<float> xs;
    } cases[] = {
        {{10.9f, 0}, 1, {0}},             // under 1 point: once at the start
        {{5, 0}, 1, {0, 1, 2, 3, 4}},     // never the end point
        {{5, 0}, 2, {0, 2, 4}},
        {{5, 0}, 0, {0, 1, 2, 3, 4}},     // a step below 1 counts as 1
    };
    for (const auto& c : cases) {
        std::vector<eng::Vec2> points;
        // Just the first case ends beyond x = 10, so it starts at 10 and is 0.9 long; the others
        // start at the origin.
        const eng::Vec2 from = c.to.x > 10 ? eng::Vec2(10, 0) : eng::Vec2(0, 0);
        canvas->drawLine(from, c.to, sprite, c.step, false, &points);
        // Fatal on purpose: the loop below indexes c.xs by the number of points.
        ASSERT_EQ(points.size(), c.xs.size()) << c.to.x << " step " << c.step;
        for (size_t i = 0; i < points.size(); ++i) EXPECT_FLOAT_EQ(points[i].x - from.x, c.xs[i]);
    }
}

// A chalk mark is 5 points wide at scale 1, so the step is 2 x 5 x scale / 5, or twice the scale.
// Scale 0.1 would give 0.2, which is raised to 1 because a step of zero would never reach the end
// of a line.
TEST_F(Canvas, ChalkStepIsAFifthOfTwoWidthsAndNeverBelowOne) {
    DrawPenCanvas* canvas = stageCanvas();
    ASSERT_NE(canvas, nullptr);
    struct {
        float scale;
        int step;
    } cases[] = {{1.0f, 2}, {2.0f, 4}, {0.5f, 1}, {0.1f, 1}};
    for (const auto& c : cases) {
        ChalkPen* chalk = ChalkPen::create();
        chalk->setScale(c.scale);
        canvas->setBrush(chalk);
        EXPECT_EQ(canvas->chalkStep(), c.step) << c.scale;
        // A long line at the smallest width still ends.
        canvas->touchBeganAtPoint({10, 10});
        canvas->touchMovedAtPoint({10, 10}, {300, 10});
        canvas->onTouchesEnded(eng::TouchSet());
    }
}

// While the finger is down the centre is held in the auxiliary texture; in the main one, the next
// segment's wider colour would cover it where they overlap.
TEST_F(Canvas, HighlighterCentreStaysAboveUntilTheFingerLifts) {
    if (!gl()) GTEST_SKIP() << "no EGL here";
    DrawPenCanvas* canvas = stageCanvas();
    ASSERT_NE(canvas, nullptr);
    LightPen* pen = LightPen::create();
    pen->setMainColor(kBlue);
    pen->setShadowColor(kBlue);
    pen->setCenterColor(eng::Color3B(255, 255, 255));
    canvas->setBrush(pen);
    canvas->touchBeganAtPoint({50.5f, 60.5f});
    canvas->touchMovedAtPoint({50.5f, 60.5f}, {150.5f, 60.5f});
    Texels main = texelsOf(canvas->getRenderTexture());
    Texels aux = texelsOf(canvas->getAuxRenderTexture());
    EXPECT_EQ(main.at(100, 60), (eng::Color4B(0, 120, 255, 255))) << "the colour below";
    EXPECT_EQ(aux.at(100, 60), (eng::Color4B(255, 255, 255, 255))) << "the centre above";
    // Round y = 60.5 the colour fills rows 56 to 64 and the centre 58 to 62, so row 64 has colour
    // alone.
    EXPECT_EQ(aux.at(100, 64), kClear) << "the centre is narrower";
    // The lift draws the waiting centre over the colour and empties the auxiliary texture.
    canvas->onTouchesEnded(eng::TouchSet());
    main = texelsOf(canvas->getRenderTexture());
    aux = texelsOf(canvas->getAuxRenderTexture());
    EXPECT_EQ(main.at(100, 60), (eng::Color4B(255, 255, 255, 255)));
    EXPECT_EQ(main.at(100, 64), (eng::Color4B(0, 120, 255, 255)));
    EXPECT_EQ(aux.opaqueCount(), 0) << "cleared when merged";
}

TEST_F(Canvas, RandomColourPenTakesOneColourPerEventNeverTheSameTwice) {
    if (!gl()) GTEST_SKIP() << "no EGL here";
    DrawPenCanvas* canvas = stageCanvas();
    ASSERT_NE(canvas, nullptr);
    canvas->setBrush(RandomColorPen::create());
    ResourcesLoader* loader = VXSingleton<ResourcesLoader>::instance();
    // The palette's rule written out: index = draw mod 21, moved on by one
    // when it equals the previous one.
    std::vector<int> expected;
    // The loader is a singleton and may remember a colour from an earlier test, so the expectation
    // starts from its present value, read before the first touch changes it.
    int last = loader->lastRandomIndex();
    // All three draws leave 7, which forces the repeat rule to act. From a last index other than 7
    // the result is 7, 8, 7; from 7 it is 8, 7, 8.
    for (long draw : {7L, 7L + 21, 7L}) {
        int i = static_cast<int>(draw % 21);
        if (i == last) i = (i + 1) % 21;
        expected.push_back(i);
        last = i;
    }
    // Three draws for three events: one down and two moves. A pen that drew per stamp would use
    // them up within the first segment.
    eng::Random::getInstance().scriptLrand48({7, 7 + 21, 7});
    canvas->touchBeganAtPoint({20.5f, 50.5f});
    canvas->touchMovedAtPoint({20.5f, 50.5f}, {60.5f, 50.5f});
    canvas->touchMovedAtPoint({60.5f, 50.5f}, {100.5f, 50.5f});
    canvas->onTouchesEnded(eng::TouchSet());
    EXPECT_NE(expected[0], expected[1]);
    EXPECT_NE(expected[1], expected[2]);
    const Texels main = texelsOf(canvas->getRenderTexture());
    // The random palette, as the book shows it.
    const eng::Color3B palette[] = {{255, 218, 0}, {218, 255, 0}, {145, 255, 0}, {72, 255, 0},  {0, 255, 0},
                                    {0, 255, 72},  {0, 255, 145}, {0, 255, 218}, {0, 218, 255}, {0, 145, 255},
                                    {0, 72, 255},  {0, 0, 255},   {72, 0, 255},  {145, 0, 255}, {218, 0, 255},
                                    {255, 0, 218}, {255, 0, 145}, {255, 0, 72},  {255, 0, 0},   {255, 72, 0},
                                    {255, 145, 0}};
    // The pair is a column and the event that painted it. The first move stamps from 20.5 to 59.5
    // and the second from 60.5 to 99.5, and the columns keep clear of the join. Event 0 is not
    // probed, since the first move starts on the same spot and covers it.
    for (auto [x, k] : {std::pair{30, 1}, std::pair{55, 1}, std::pair{70, 2}, std::pair{95, 2}}) {
        const eng::Color3B c = palette[expected[static_cast<size_t>(k)]];
        EXPECT_EQ(main.at(x, 50), (eng::Color4B(c.r, c.g, c.b, 255))) << "x " << x;
    }
}

// --- faults and edges --------------------------------------------------------------------

TEST_F(Canvas, StampWithAMissingFrameDrawsNothing) {
    if (!gl()) GTEST_SKIP() << "no EGL here";
    DrawPenCanvas* canvas = stageCanvas();
    ASSERT_NE(canvas, nullptr);
    canvas->setBrush(pencil(kRed));  // a pencil sprite is left in slot 1
    Stamp* stamp = Stamp::create();
    stamp->setFileName("stamp_99.png");
    // The failed lookup must also empty the slot; otherwise the stamp would go on drawing with the
    // pencil's sprite.
    canvas->setBrush(stamp);
    EXPECT_EQ(canvas->getBrushSprite1(), nullptr);
    tapCanvas(canvas, {100, 100});
    // Both ways of drawing, a tap and a segment, have to cope with the null sprite.
    canvas->touchMovedAtPoint({100, 100}, {200, 100});
    canvas->onTouchesEnded(eng::TouchSet());
    EXPECT_EQ(texelsOf(canvas->getRenderTexture()).opaqueCount(), 0);
}

TEST_F(Canvas, TheSameBrushAgainKeepsItsSpritesAnotherRebuildsThem) {
    DrawPenCanvas* canvas = stageCanvas();
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->getBrush()->getBrushType(), kBrushNormalPen) << "a grey pencil to start with";
    EXPECT_EQ(canvas->getBrushSprite1()->getColor(), eng::Color3B(166, 166, 166));
    // Brushes are compared as objects, not by value: the same pointer keeps its sprites, while a
    // new pencil of equal colour gets new ones.
    NormalPen* pen = pencil(kRed);
    canvas->setBrush(pen);
    eng::Sprite* sprite = canvas->getBrushSprite1();
    canvas->setBrush(pen);
    EXPECT_EQ(canvas->getBrushSprite1(), sprite);
    canvas->setBrush(pencil(kRed));
    EXPECT_NE(canvas->getBrushSprite1(), sprite);
    // The two-colour pen's outside sprite is twice the inside one.
    DoubleColorPen* two = DoubleColorPen::create();
    // Slot 1 is the outside and slot 2 the inside: inside 0.5, outside 2 x 0.5 = 1.
    two->setScale(0.5f);
    canvas->setBrush(two);
    EXPECT_FLOAT_EQ(canvas->getBrushSprite1()->getScale(), 1.0f);
    EXPECT_FLOAT_EQ(canvas->getBrushSprite2()->getScale(), 0.5f);
}

}  // namespace
