// The slider: values set from code (clamped and always reported) and from
// touches through the dispatcher.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "ControlsSupport.h"
#include "eng/Slider.h"
#include "eng/Sprite.h"

using namespace eng;
using namespace controlstest;

namespace {

// A 200 x 40 slider centred on (160, 240): x 60..260 in the scene. Its
// background and progress have no texture, as in the pen picker.
class SliderTest : public ControlsTest {
protected:
    // The base SetUp has to run first, because the scene, the director and the journal used here
    // come from it. The floor layer writes a journal line for each touch the slider leaves alone.
    // The handler appends to both lists on every event, so entry n of reported belongs to the nth
    // slider event.
    void SetUp() override {
        ControlsTest::SetUp();
        scene->addChild(FloorLayer::create(journal));
        slider = makeSlider();
        scene->addChild(slider);
        slider->addHandlerForControlEvents(
            [this](Control* c, unsigned e) {
                journal.push_back(eventName(e));
                reported.push_back(static_cast<Slider*>(c)->getValue());
            },
            ControlEvent::All);
    }

    // The two untextured sprites have no size of their own, so it is set by hand. Centred on y 240
    // with a height of 40, the slider covers y 220 to 260, which the claim cases below rely on.
    static Slider* makeSlider() {
        Sprite* background = Sprite::create();
        background->setContentSize(Size(200, 40));
        Sprite* progress = Sprite::create();
        progress->setContentSize(Size(200, 40));
        Sprite* thumb = Sprite::createWithTexture(blankTexture(20, 20));
        Slider* s = Slider::create(background, progress, thumb);
        s->setPosition(Vec2(160, 240));
        return s;
    }

    Slider* slider = nullptr;
    std::vector<float> reported;  // the value seen by each event
};

struct ValueCase {
    const char* what;
    float minimum, maximum, start;
    float set;
    float expected;
};
CONTROLSTEST_PRINT_BY_WHAT(ValueCase)

class SliderValueTest : public SliderTest, public ::testing::WithParamInterface<ValueCase> {};

// Every setValue clamps and reports exactly once -- also an unchanged value.
TEST_P(SliderValueTest, ClampsAndReportsEverySet) {
    const ValueCase& c = GetParam();
    // Raising the maximum first keeps a minimum of 10 from passing the default maximum of 1 and
    // dragging it along. These calls may report events of their own, so both lists are cleared
    // only after the start value is set.
    slider->setMaximum(c.maximum);
    slider->setMinimum(c.minimum);
    slider->setValue(c.start);
    journal.clear();
    reported.clear();

    slider->setValue(c.set);
    EXPECT_FLOAT_EQ(slider->getValue(), c.expected);
    // This must be an ASSERT: the next check reads reported[0], which does not exist if no event
    // arrived.
    ASSERT_EQ(journal, (Journal{"value-changed"}));
    EXPECT_FLOAT_EQ(reported[0], c.expected) << "the handler sees the clamped value";
    // The thumb sits at the value's place.
    const float fraction = (c.expected - c.minimum) / (c.maximum - c.minimum);
    // The thumb's place is measured along the 200 wide background. For 12.5 in the range 10 to 20
    // the fraction is 0.25, so the thumb sits at x 50.
    EXPECT_FLOAT_EQ(slider->getThumbSprite()->getPositionX(), 200 * fraction);
}

// In the two unchanged cases the value ends where it began, and the event is still expected.
// Not-a-number has no place in the range and ends at the minimum.
INSTANTIATE_TEST_SUITE_P(
    Values, SliderValueTest,
    ::testing::Values(ValueCase{"inside the range", 0, 1, 0.5f, 0.25f, 0.25f},
                      ValueCase{"unchanged value", 0, 1, 0.5f, 0.5f, 0.5f},
                      ValueCase{"below the minimum", 0, 1, 0.5f, -3, 0},
                      ValueCase{"above the maximum", 0, 1, 0.5f, 7, 1},
                      ValueCase{"unchanged at the clamp", 0, 1, 1, 2, 1},
                      ValueCase{"on the minimum", 0, 1, 0.5f, 0, 0},
                      ValueCase{"shifted range below", 10, 20, 15, 9.5f, 10},
                      ValueCase{"shifted range inside", 10, 20, 15, 12.5f, 12.5f},
                      ValueCase{"not a number", 0, 1, 0.5f, std::numeric_limits<float>::quiet_NaN(), 0}),
    ByWhat());

TEST_F(SliderTest, NarrowingTheRangeReclampsTheValue) {
    slider->setValue(0.8f);
    journal.clear();
    slider->setMaximum(0.5f);
    EXPECT_FLOAT_EQ(slider->getValue(), 0.5f);
    EXPECT_EQ(journal, (Journal{"value-changed"})) << "the value moved";
    journal.clear();
    slider->setMinimum(0.2f);
    EXPECT_FLOAT_EQ(slider->getValue(), 0.5f);
    EXPECT_TRUE(journal.empty()) << "the value stayed";
    slider->setMinimum(0.9f);  // above the maximum: the maximum follows
    EXPECT_FLOAT_EQ(slider->getMaximum(), 0.9f);
    EXPECT_FLOAT_EQ(slider->getValue(), 0.9f);
}

// The value is the touch's distance from the left end over the width: (110 - 60) / 200 = 0.25 and
// (210 - 60) / 200 = 0.75. Once claimed, the touch keeps steering from outside the slider, and its
// y plays no part. The down and the four moves give the five events; the up adds none.
TEST_F(SliderTest, TouchSetsTheValueFromX) {
    play(director, {down(110, 240)});  // a quarter along
    EXPECT_FLOAT_EQ(slider->getValue(), 0.25f);
    EXPECT_TRUE(slider->isTracking());
    play(director, {move(210, 250)});
    EXPECT_FLOAT_EQ(slider->getValue(), 0.75f);
    play(director, {move(400, 300)});  // beyond the right end
    EXPECT_FLOAT_EQ(slider->getValue(), 1.f);
    play(director, {move(0, 100)});  // beyond the left end
    EXPECT_FLOAT_EQ(slider->getValue(), 0.f);
    play(director, {move(0, 100)});  // the same place again is reported again
    play(director, {up(0, 100)});
    EXPECT_FALSE(slider->isTracking());
    EXPECT_EQ(journal, (Journal(5, "value-changed"))) << join(journal);
    EXPECT_EQ(reported, (std::vector<float>{0.25f, 0.75f, 1.f, 0.f, 0.f}));
}

TEST_F(SliderTest, TouchUsesTheSlidersOwnSpace) {
    slider->setMinimum(0);
    slider->setMaximum(10);
    slider->setScale(2);  // now x -40..360 in the scene
    journal.clear();
    // Scene x 60 is 100 units from the scaled left end at -40, which is 50 in the slider's
    // unscaled space. That is a quarter of 200, so the value is 2.5 out of 10.
    play(director, {down(60, 240), up(60, 240)});
    EXPECT_FLOAT_EQ(slider->getValue(), 2.5f);
}

// The setup runs on the slider before the touch, and the touch point is in scene coordinates.
struct SliderClaimCase {
    const char* what;
    std::function<void(Slider*)> setup;
    Vec2 at;
    bool claims;
};
CONTROLSTEST_PRINT_BY_WHAT(SliderClaimCase)

class SliderClaimTest : public SliderTest, public ::testing::WithParamInterface<SliderClaimCase> {};

// A claimed touch must not reach the floor, and a refused one must reach it without changing the
// value. Comparing the whole journal checks both halves at once.
TEST_P(SliderClaimTest, ClaimsOnlyInsideWhileEnabledAndVisible) {
    GetParam().setup(slider);
    const Vec2 at = GetParam().at;
    journal.clear();
    play(director, {down(at.x, at.y), up(at.x, at.y)});
    if (GetParam().claims)
        EXPECT_EQ(journal, (Journal{"value-changed"})) << join(journal);
    else
        EXPECT_EQ(journal, (Journal{"floor began", "floor ended"})) << join(journal);
}

// The corner (60, 220) still counts as inside, while y 261 is just past the top edge at 260. The
// disabled and hidden cases touch the centre, so only the slider's state can make it refuse.
INSTANTIATE_TEST_SUITE_P(
    Claims, SliderClaimTest,
    ::testing::Values(SliderClaimCase{"inside", [](Slider*) {}, {160, 250}, true},
                      SliderClaimCase{"left edge", [](Slider*) {}, {60, 220}, true},
                      SliderClaimCase{"above", [](Slider*) {}, {160, 261}, false},
                      SliderClaimCase{"beside", [](Slider*) {}, {270, 240}, false},
                      SliderClaimCase{"disabled", [](Slider* s) { s->setEnabled(false); }, {160, 240}, false},
                      SliderClaimCase{"hidden", [](Slider* s) { s->setVisible(false); }, {160, 240}, false}),
    ByWhat());

TEST_F(SliderTest, RegistersSwallowingAtTheControlPriority) {
    EXPECT_EQ(director->getTouchDispatcher()->getPriority(slider), -128);
    EXPECT_EQ(slider->getContentSize(), Size(200, 40)) << "the background's content size";
    // An anchor on the left edge keeps that end in place while the progress changes width.
    EXPECT_EQ(slider->getProgressSprite()->getAnchorPoint(), Vec2(0, 0.5f));
}

TEST_F(ControlsTest, TexturedProgressShowsThePartLeftOfTheThumb) {
    Sprite* progress = Sprite::createWithTexture(blankTexture(100, 10));
    Slider* s = Slider::create(Sprite::createWithTexture(blankTexture(100, 10)), progress,
                               Sprite::createWithTexture(blankTexture(8, 8)));
    ASSERT_NE(s, nullptr);
    s->setValue(0.3f);
    // Both the texture rectangle and the content size shrink to 0.3 of 100, so the picture is
    // cropped and not squeezed. Going back to 1 restores the full width.
    EXPECT_FLOAT_EQ(progress->getTextureRect().size.width, 30);
    EXPECT_FLOAT_EQ(progress->getContentSize().width, 30);
    s->setValue(1);
    EXPECT_FLOAT_EQ(progress->getContentSize().width, 100);
}

TEST_F(ControlsTest, SliderNeedsItsThreeSprites) {
    // One null sprite among the three is enough to make create return null, and so are image files
    // that cannot be found.
    EXPECT_EQ(Slider::create(Sprite::create(), nullptr, Sprite::create()), nullptr);
    EXPECT_EQ(Slider::create("missing-bg.png", "missing-progress.png", "missing-thumb.png"), nullptr);
}

}  // namespace
