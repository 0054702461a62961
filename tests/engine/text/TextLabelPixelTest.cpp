// What a label looks like on EGL: white premultiplied glyphs tinted by the
// label's colour and faded by its opacity, placed by its alignment.
#include <gtest/gtest.h>

#include <vector>

#include "TextSupport.h"
#include "eng/Director.h"
#include "eng/Renderer.h"
#include "eng/TextLabel.h"

using namespace eng;

namespace {

// Renders labels on a real GL context and inspects the pixels of the finished frame. Each test
// builds a label in the running scene, calls frame() to draw and read the screen back, then
// samples it with at(), which sees only the last frame read. The clear colour is set to black
// first, so whatever is brighter must be ink. Where EGL is not available the set-up skips the
// test.
class LabelPixelTest : public texttest::LabelTest {
protected:
    // Called from LabelTest::SetUp while it builds the harness, so the override decides the
    // context and frame size. at() does no scaling and relies on one design point being one pixel.
    eng::testing::HarnessOptions options() const override {
        eng::testing::HarnessOptions o;
        o.egl = true;
        o.frameWidth = 320;
        o.frameHeight = 480;
        return o;
    }
    void SetUp() override {
        LabelTest::SetUp();
        // Skipping in SetUp also keeps gtest from running the test body, so scene may stay null
        // here.
        if (!harness->hasGL()) GTEST_SKIP() << "EGL not available";
        scene = Scene::create();
        harness->run(scene);
    }
    // Draws a frame and reads the screen (rows top-down).
    void frame() {
        harness->director()->stepFrame();
        // The assertion returns only from frame(); the calling test carries on with whatever
        // pixels holds.
        ASSERT_TRUE(harness->director()->getRenderer().readPixels(pixels, width, height));
    }
    // Pixel at a point of the design space (origin bottom-left).
    Color4B at(int x, int y) const {
        // Flips the row, as the buffer starts at the top: in a 320 x 480 frame, point (10, 10) is
        // row 469, byte (469 * 320 + 10) * 4 = 600360. There is no range check, so the point must
        // lie on the screen and frame() must have run.
        const size_t i = (size_t(height - 1 - y) * width + x) * 4;
        return Color4B(pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]);
    }

    Scene* scene = nullptr;
    std::vector<uint8_t> pixels;
    int width = 0, height = 0;
};

// U+2588 FULL BLOCK: a solid glyph, so the middle of the label is fully covered.
const char* const kBlock = "\xE2\x96\x88\xE2\x96\x88\xE2\x96\x88";

struct TintCase {
    const char* what;
    Color3B color;
    uint8_t opacity;
};

// The last row expects 255 * 128 / 255 = 128 in red and green and 0 in blue.
const TintCase kTintCases[] = {
    {"white by default", Color3B(255, 255, 255), 255},
    {"red tint", Color3B(255, 0, 0), 255},
    {"custom tint", Color3B(40, 200, 120), 255},
    {"half opacity scales rgb", Color3B(255, 255, 0), 128},
};

class LabelTint : public LabelPixelTest, public ::testing::WithParamInterface<TintCase> {};

TEST_P(LabelTint, GlyphPixelsAreTintTimesOpacity) {
    const TintCase& c = GetParam();
    harness->director()->getRenderer().setClearColor(Color4F(0, 0, 0, 1));
    TextLabel* label = TextLabel::create(kBlock, "Arial", 40);
    label->setPosition(160, 240);
    // Setters are skipped for default values, so the first row tests a label whose colour and
    // opacity were not touched.
    if (c.color != Color3B::WHITE) label->setColor(c.color);
    if (c.opacity != 255) label->setOpacity(c.opacity);
    scene->addChild(label);
    frame();
    const Color4B p = at(160, 240);
    // The tolerance of 2 absorbs the truncating integer division here and the rounding of the
    // blend.
    EXPECT_NEAR(p.r, c.color.r * c.opacity / 255, 2);
    EXPECT_NEAR(p.g, c.color.g * c.opacity / 255, 2);
    EXPECT_NEAR(p.b, c.color.b * c.opacity / 255, 2);
    // Outside the label the screen stays clear.
    const Color4B far = at(10, 10);
    // The channels are added as int, so the sum cannot wrap round to 0.
    EXPECT_EQ(far.r + far.g + far.b, 0);
}

INSTANTIATE_TEST_SUITE_P(Table, LabelTint, ::testing::ValuesIn(kTintCases), texttest::ByWhat());

TEST_F(LabelPixelTest, AlignmentMovesTheInkInsideTheBox) {
    harness->director()->getRenderer().setClearColor(Color4F(0, 0, 0, 1));
    // A 300 x 200 box at the bottom left of the screen; one block glyph.
    auto inkCentre = [&](TextHAlign h, TextVAlign v) {
        TextLabel* label = TextLabel::create("\xE2\x96\x88", "Arial", 40, Size(300, 200), h, v);
        // With the anchor at the corner, the position is the box's bottom left, which is why 10 is
        // subtracted from the pixel coordinates below.
        label->setAnchorPoint(Vec2(0, 0));
        label->setPosition(10, 10);
        scene->addChild(label);
        frame();
        // Removed so the next call measures only its own label; the pixels have already been read.
        label->removeFromParent();
        double sx = 0, sy = 0, n = 0;
        for (int y = 10; y < 210; ++y)
            for (int x = 10; x < 310; ++x)
                if (at(x, y).r > 128) { sx += x - 10; sy += y - 10; ++n; }
        // Without ink this avoids dividing by zero, and (-1, -1) fails at least one check of each
        // pair below.
        return n > 0 ? Vec2(float(sx / n), float(sy / n)) : Vec2(-1, -1);
    };
    const Vec2 leftTop = inkCentre(TextHAlign::Left, TextVAlign::Top);
    const Vec2 centre = inkCentre(TextHAlign::Center, TextVAlign::Center);
    const Vec2 rightBottom = inkCentre(TextHAlign::Right, TextVAlign::Bottom);
    // Limits are in box coordinates, with y growing upwards: within 40 of an edge for the corners,
    // and near (150, 100) for the middle.
    EXPECT_LT(leftTop.x, 40);
    EXPECT_GT(leftTop.y, 160);
    EXPECT_NEAR(centre.x, 150, 6);
    EXPECT_NEAR(centre.y, 100, 8);
    EXPECT_GT(rightBottom.x, 260);
    EXPECT_LT(rightBottom.y, 40);
}

TEST_F(LabelPixelTest, TextBeyondTheBoxIsNotDrawn) {
    harness->director()->getRenderer().setClearColor(Color4F(0, 0, 0, 1));
    // Only measures the line height and is not added to the scene.
    TextLabel* probe = TextLabel::create("x", "Arial", 30);
    const float lineH = probe->getLineHeight();
    std::string text;
    // Six lines for a box that holds two, so four would spill below y = 300 if they were drawn.
    for (int i = 0; i < 6; ++i) text += std::string(i ? "\n" : "") + "\xE2\x96\x88\xE2\x96\x88";
    TextLabel* label = TextLabel::create(text, "Arial", 30, Size(100, lineH * 2), TextHAlign::Left, TextVAlign::Top);
    label->setAnchorPoint(Vec2(0, 0));
    label->setPosition(20, 300);  // the box covers y 300 .. 300 + 2 lines
    scene->addChild(label);
    frame();
    int inside = 0, below = 0;
    for (int x = 20; x < 120; ++x) {
        for (int y = 300; y < 300 + int(lineH * 2); ++y) inside += at(x, y).r > 128;
        // Stricter than the count inside: even a faint trace below the box counts, not just pixels
        // over half brightness.
        for (int y = 0; y < 300; ++y) below += at(x, y).r > 0;
    }
    // Guards the next check, which an entirely blank frame would pass as well.
    EXPECT_GT(inside, 0);
    EXPECT_EQ(below, 0);
}

}  // namespace
