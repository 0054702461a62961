// The bar-type progress indicator: which part of its sprite it shows (quad
// and texture coordinates), forwarding of tint, drawing under a rotated
// parent, and the progress actions run on the bar itself.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <ostream>
#include <string>

#include "eng/Actions.h"
#include "eng/ProgressBar.h"
#include "eng/Sprite.h"
#include "eng/Texture2D.h"
#include "eng/testing/Harness.h"

using namespace eng;

namespace {

// Checks which part of its sprite a percentage bar shows, both as plain geometry and while
// progress actions run on it. Each row of the first table supplies one expected normalised rect,
// and the visible rect, the quad corners and the texture coordinates are all compared with values
// derived from it. Separate tests then cover a sprite cut from a sheet, tint, a rotated parent and
// a null sprite. The second table puts a bar in a running scene, steps the director a fixed number
// of frames and reads the percentage half-way, at the end and after the end.
struct BarCase {
    const char* what;
    // The point that stays put while the bar grows, in sprite fractions with y pointing up, so
    // {0.5, 1} holds the top edge. Values outside 0..1 are expected to be clamped: {3, -2} acts as
    // {1, 0}.
    Vec2 midpoint;
    // How strongly each axis reacts to the percentage: 1 shrinks the axis all the way to nothing
    // at 0 %, 0 leaves it at full length.
    Vec2 rate;
    float percentage;
    Rect visible;  // normalised; zero size = nothing drawn
};

// With p the clamped percentage / 100, each axis of the expected rect is size = 1 - rate * (1 - p)
// and start = midpoint * (1 - size). Growing from the right at 25 % gives size 0.25 and start 1 *
// 0.75 = 0.75; half rate at 0 % gives 1 - 0.5 * 1 = 0.5. A new row should be worked out the same
// way.
const BarCase kBarCases[] = {
    {"grows from the left", {0, 0}, {1, 0}, 25, {0, 0, 0.25f, 1}},
    {"grows from the right", {1, 0}, {1, 0}, 25, {0.75f, 0, 0.25f, 1}},
    {"top part with midpoint at the top", {0.5f, 1}, {0, 1}, 30, {0, 0.7f, 1, 0.3f}},
    {"fills from the bottom", {0.5f, 0}, {0, 1}, 40, {0, 0, 1, 0.4f}},
    {"both axes from the centre", {0.5f, 0.5f}, {1, 1}, 50, {0.25f, 0.25f, 0.5f, 0.5f}},
    {"half rate shrinks half as fast", {0, 0}, {0.5f, 0}, 0, {0, 0, 0.5f, 1}},
    {"full at one hundred", {0, 0}, {1, 0}, 100, {0, 0, 1, 1}},
    {"nothing at zero", {0, 0}, {1, 0}, 0, {0, 0, 0, 1}},
    {"percentage above range is clamped", {0, 0}, {0, 1}, 150, {0, 0, 1, 1}},
    {"negative percentage is clamped", {0, 1}, {0, 1}, -20, {0, 1, 1, 0}},
    {"midpoint outside range is clamped", {3, -2}, {1, 1}, 50, {0.5f, 0, 0.5f, 0.5f}},
    {"rate zero always shows everything", {0.5f, 0.5f}, {0, 0}, 10, {0, 0, 1, 1}},
};

// Turns the row's text into the CamelCase suffix of the test name, since gtest accepts no spaces
// there: "nothing at zero" becomes "NothingAtZero". The names must be non-empty and unique within
// the suite, so two rows may not differ only in punctuation.
std::string barName(const ::testing::TestParamInfo<BarCase>& info) {
    std::string out;
    bool upper = true;
    for (const char* p = info.param.what; *p; ++p) {
        // The cast matters because the cctype functions are undefined for a negative char.
        if (std::isalnum(static_cast<unsigned char>(*p))) {
            out += upper ? char(std::toupper(static_cast<unsigned char>(*p))) : *p;
            upper = false;
        } else {
            upper = true;
        }
    }
    return out;
}

class BarTable : public ::testing::TestWithParam<BarCase> {
protected:
    eng::testing::Harness harness;
};

TEST_P(BarTable, QuadAndTextureRectFollowTheVisibleRect) {
    const BarCase& c = GetParam();
    // The sides differ so that a mix-up of width and height cannot pass.
    const float W = 100, H = 50;
    Sprite* sprite = Sprite::createWithTexture(Texture2D::createWithSizeOnly(int(W), int(H)));
    ProgressBar* bar = ProgressBar::create(sprite);
    ASSERT_NE(bar, nullptr);
    bar->setMidpoint(c.midpoint);
    bar->setBarChangeRate(c.rate);
    bar->setPercentage(c.percentage);
    EXPECT_EQ(bar->getContentSize(), Size(W, H));

    // The rect is compared by origin and size with a tolerance, because fractions such as 0.3 are
    // not exact in float.
    const Rect r = bar->visibleRect();
    EXPECT_NEAR(r.getMinX(), c.visible.getMinX(), 1e-5);
    EXPECT_NEAR(r.getMinY(), c.visible.getMinY(), 1e-5);
    EXPECT_NEAR(r.size.width, c.visible.size.width, 1e-5);
    EXPECT_NEAR(r.size.height, c.visible.size.height, 1e-5);

    Quad q;
    const bool drawn = bar->computeBarQuad(AffineTransform::identity(), q);
    // An empty extent on either axis means no quad: the row at -20 % is still 1 wide but 0 high,
    // so nothing may be drawn.
    ASSERT_EQ(drawn, c.visible.size.width > 0 && c.visible.size.height > 0);
    if (!drawn) return;
    // Quad in node space.
    EXPECT_TRUE(q.bl.position.fuzzyEquals(Vec2(c.visible.getMinX() * W, c.visible.getMinY() * H), 1e-3f));
    // For the row growing from the right at 25 %, bottom left is (75, 0) and top right is (100,
    // 50).
    EXPECT_TRUE(q.tr.position.fuzzyEquals(Vec2(c.visible.getMaxX() * W, c.visible.getMaxY() * H), 1e-3f));
    EXPECT_TRUE(q.br.position.fuzzyEquals(Vec2(c.visible.getMaxX() * W, c.visible.getMinY() * H), 1e-3f));
    EXPECT_TRUE(q.tl.position.fuzzyEquals(Vec2(c.visible.getMinX() * W, c.visible.getMaxY() * H), 1e-3f));
    // Texture coordinates: the same part of the picture (rows run top-down,
    // so v = 1 - y).
    EXPECT_NEAR(q.bl.u, c.visible.getMinX(), 1e-5);
    EXPECT_NEAR(q.tr.u, c.visible.getMaxX(), 1e-5);
    // For the top 30 % the rect starts at y 0.7, so the bottom edge has v 0.3 and the top edge v
    // 0.
    EXPECT_NEAR(q.bl.v, 1 - c.visible.getMinY(), 1e-5);
    EXPECT_NEAR(q.tr.v, 1 - c.visible.getMaxY(), 1e-5);
}

INSTANTIATE_TEST_SUITE_P(Table, BarTable, ::testing::ValuesIn(kBarCases), barName);

TEST(ProgressBarTest, SheetFrameRectIsCutInsideItsRegion) {
    eng::testing::Harness harness;
    // The picture is the region (64, 32, 40, 20) of a 256 x 128 sheet.
    Texture2D* sheet = Texture2D::createWithSizeOnly(256, 128);
    Sprite* sprite = Sprite::createWithTexture(sheet, Rect(64, 32, 40, 20));
    ProgressBar* bar = ProgressBar::create(sprite);
    bar->setMidpoint(Vec2(0, 0));
    bar->setBarChangeRate(Vec2(1, 0));
    bar->setPercentage(50);
    Quad q;
    ASSERT_TRUE(bar->computeBarQuad(AffineTransform::identity(), q));
    // Horizontally the region covers texels 64 to 104 of 256, and growing from the left keeps its
    // left edge at 64.
    EXPECT_NEAR(q.bl.u, 64.f / 256, 1e-5);
    EXPECT_NEAR(q.br.u, 84.f / 256, 1e-5);  // half of the 40-texel width
    // The rate leaves y alone, so the full height from texel row 32 to 52 is used, with the top
    // edge at the smaller v.
    EXPECT_NEAR(q.tl.v, 32.f / 128, 1e-5);
    EXPECT_NEAR(q.bl.v, 52.f / 128, 1e-5);
}

TEST(ProgressBarTest, TintAndOpacityGoToTheSpriteAndTheQuad) {
    eng::testing::Harness harness;
    Sprite* sprite = Sprite::createWithTexture(Texture2D::createWithSizeOnly(10, 10));
    ProgressBar* bar = ProgressBar::create(sprite);
    bar->setPercentage(100);
    bar->setColor(Color3B(255, 0, 0));
    bar->setOpacity(128);
    EXPECT_EQ(sprite->getColor(), Color3B(255, 0, 0));
    EXPECT_EQ(sprite->getOpacity(), 128);
    EXPECT_EQ(bar->getColor(), Color3B(255, 0, 0));
    Quad q;
    ASSERT_TRUE(bar->computeBarQuad(AffineTransform::identity(), q));
    // The getters keep the plain colour, while the quad's vertices carry it already multiplied by
    // the opacity.
    EXPECT_EQ(q.tl.color, premultipliedColor(Color3B(255, 0, 0), 128));
}

TEST(ProgressBarTest, UnderARotatedParentTheQuadFollowsTheWorldTransform) {
    eng::testing::Harness harness;
    Scene* scene = Scene::create();
    Sprite* parent = Sprite::createWithTexture(Texture2D::createWithSizeOnly(40, 40));
    parent->setPosition(160, 240);
    parent->setRotation(90);
    scene->addChild(parent);
    ProgressBar* bar = ProgressBar::create(Sprite::createWithTexture(Texture2D::createWithSizeOnly(20, 10)));
    bar->setMidpoint(Vec2(0, 0));
    bar->setBarChangeRate(Vec2(1, 0));
    bar->setPercentage(50);
    bar->setPosition(20, 20);
    parent->addChild(bar);
    harness.run(scene);
    // Includes the parent's position and rotation as well as the bar's own placement, so the quad
    // comes out in world space.
    const AffineTransform world = bar->nodeToWorldTransform();
    Quad q;
    ASSERT_TRUE(bar->computeBarQuad(world, q));
    EXPECT_TRUE(q.bl.position.fuzzyEquals(world.apply(Vec2(0, 0)), 1e-3f));
    // Half of the 20-wide bar is visible, so its far corner is (10, 10) in the bar's own space.
    EXPECT_TRUE(q.tr.position.fuzzyEquals(world.apply(Vec2(10, 10)), 1e-3f));
    // Turned a quarter clockwise: the bar's x axis now points down the screen.
    EXPECT_NEAR(q.br.position.y - q.bl.position.y, -10, 1e-3);
    EXPECT_NEAR(q.br.position.x - q.bl.position.x, 0, 1e-3);
}

TEST(ProgressBarTest, NullSpriteGivesNullAndIsLogged) {
    eng::testing::Harness harness;
    EXPECT_EQ(ProgressBar::create(nullptr), nullptr);
    EXPECT_TRUE(harness.log().contains("ProgressBar"));
    ProgressBar* bar = ProgressBar::create(Sprite::createWithTexture(Texture2D::createWithSizeOnly(8, 8)));
    bar->setSprite(nullptr);  // ignored
    EXPECT_NE(bar->getSprite(), nullptr);
}

// The progress actions drive the real bar: 0.3 s = 18 frames of 1/60 s,
// half-way after 9, the exact end value after 18 (and nothing past it).
struct ProgressActionCase {
    const char* what;
    float start;  // the bar's percentage before the action
    // A factory rather than a ready action: the table is filled during static initialisation,
    // before any fixture has built its harness.
    std::function<FiniteTimeAction*()> make;
    float half;
    float end;

    // Lets gtest print the row by name in failure messages instead of dumping its bytes.
    friend std::ostream& operator<<(std::ostream& os, const ProgressActionCase& c) { return os << c.what; }
};

class ProgressActionTable : public ::testing::TestWithParam<ProgressActionCase> {
protected:
    eng::testing::Harness harness;
};

TEST_P(ProgressActionTable, MovesTheBarsPercentage) {
    const ProgressActionCase& c = GetParam();
    Scene* scene = Scene::create();
    harness.run(scene);
    ProgressBar* bar = ProgressBar::create(Sprite::createWithTexture(Texture2D::createWithSizeOnly(40, 10)));
    ASSERT_NE(bar, nullptr);
    scene->addChild(bar);
    bar->setPercentage(c.start);
    bar->runAction(c.make());
    harness.director()->runFrames(9, 1.0 / 60);
    // Half-way the value is interpolated and needs a tolerance; the end value below is compared
    // exactly, so the action must land on it.
    EXPECT_NEAR(bar->getPercentage(), c.half, 0.01);
    harness.director()->runFrames(9, 1.0 / 60);
    EXPECT_EQ(bar->getPercentage(), c.end);
    // Five frames beyond the duration show that a finished action no longer moves the bar.
    harness.director()->runFrames(5, 1.0 / 60);
    EXPECT_EQ(bar->getPercentage(), c.end);
    EXPECT_FALSE(harness.log().contains("no percentage"));
}

// The half value is the midpoint between the action's own ends: 20 to 80 gives 50, and the
// reversed 10 to 90 runs from 90 to 10, also through 50. For the end of 150 the midpoint is 50 +
// 100 / 2 = 100, and the clamp then holds it there.
const ProgressActionCase kProgressActionCases[] = {
    {"ProgressToFromTheCurrentValue", 20, [] { return ProgressTo::create(0.3f, 80); }, 50, 80},
    {"ProgressToDownwards", 90, [] { return ProgressTo::create(0.3f, 30); }, 60, 30},
    {"ProgressToAnOddEnd", 0, [] { return ProgressTo::create(0.3f, 33.3f); }, 16.65f, 33.3f},
    {"ProgressFromToIgnoresTheStart", 70, [] { return ProgressFromTo::create(0.3f, 0, 100); }, 50, 100},
    {"ProgressFromToReversed", 0, [] { return ProgressFromTo::create(0.3f, 10, 90)->reverse(); }, 50, 10},
    {"ProgressToBeyondTheRangeIsClamped", 50, [] { return ProgressTo::create(0.3f, 150); }, 100, 100},
};

// Here the row's text is used as the test name unchanged, so it must consist of letters and digits
// without spaces.
INSTANTIATE_TEST_SUITE_P(Actions, ProgressActionTable, ::testing::ValuesIn(kProgressActionCases),
                         [](const ::testing::TestParamInfo<ProgressActionCase>& info) { return info.param.what; });

}  // namespace
