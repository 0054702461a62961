// The rotary knob and the timer switch through the director's real touch
// dispatcher: the knob's angle from circling drags (across the horizontal,
// across the vertical line, through the centre), its notices, the switch's
// clamping and its timed working phase, and widgets removed from inside
// their own notices.
#include <functional>
#include <string>
#include <vector>

#include "KnobFixture.h"
#include "widgets/TZRotateSprite.h"

namespace {

using knobtest::KnobTest;

class KnobRecorder : public TZRotateSpriteDelegate {
public:
    void didStartRotateSprite(TZRotateSprite* sprite) override {
        notices.push_back("start");
        if (onStart) onStart(sprite);
    }
    void didRotateSprite(TZRotateSprite* sprite) override {
        notices.push_back("rotate");
        if (onRotate) onRotate(sprite);
    }
    void didEndRotateSprite(TZRotateSprite* sprite) override {
        notices.push_back("end");
        if (onEnd) onEnd(sprite);
    }
    int count(const std::string& notice) const {
        int total = 0;
        for (const auto& each : notices) total += each == notice;
        return total;
    }
    std::vector<std::string> notices;
    std::function<void(TZRotateSprite*)> onStart, onRotate, onEnd;
};

class SwitchRecorder : public MicroWaveSwitchSptriteDelegate {
public:
    void didStartMicroWave(MicroWaveSwitchSptrite* microWaveSwitch) override {
        ++starts;
        if (onStart) onStart(microWaveSwitch);
    }
    void didStopMicroWave(MicroWaveSwitchSptrite* microWaveSwitch) override {
        ++stops;
        if (onStop) onStop(microWaveSwitch);
    }
    int starts = 0, stops = 0;
    std::function<void(MicroWaveSwitchSptrite*)> onStart, onStop;
};

// A knob in a holder node that is itself offset, so the parent's space is
// not the screen's: the knob's centre is at (140, 220) on the screen.
class Knob : public KnobTest {
protected:
    void SetUp() override {
        KnobTest::SetUp();
        holder_ = eng::Node::create();
        holder_->setPosition(eng::Vec2(40, 20));
        layer_->addChild(holder_);
        knob_ = TZRotateSprite::spriteWithFileName("knob.png");
        ASSERT_NE(knob_, nullptr);
        knob_->setPosition(eng::Vec2(100, 200));
        knob_->setDelegate(&recorder_);
        holder_->addChild(knob_);
    }
    // One drag along the circle through the given angles.
    void dragThrough(const std::vector<float>& angles) {
        down(onCircle(centre_, angles.front()));
        for (size_t i = 1; i < angles.size(); ++i) move(onCircle(centre_, angles[i]));
        up(onCircle(centre_, angles.back()));
    }
    eng::Node* holder_ = nullptr;
    TZRotateSprite* knob_ = nullptr;
    KnobRecorder recorder_;
    const eng::Vec2 centre_{140, 220};
};

struct DragCase {
    const char* name;
    std::vector<float> angles;  // finger angles, clockwise from the right-hand horizontal
    float rotation;             // the knob's rotation afterwards
    int rotateNotices;
};

class KnobDrag : public Knob, public ::testing::WithParamInterface<DragCase> {};

TEST_P(KnobDrag, TurnsByTheFingersAngleAboutItsCentre) {
    const DragCase& drag = GetParam();
    dragThrough(drag.angles);
    EXPECT_NEAR(knob_->getRotation(), drag.rotation, 0.05f);
    EXPECT_EQ(recorder_.count("rotate"), drag.rotateNotices);
    EXPECT_EQ(recorder_.notices.front(), "start");
    EXPECT_EQ(recorder_.notices.back(), "end");
    EXPECT_EQ(recorder_.count("start"), 1);
    EXPECT_EQ(recorder_.count("end"), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Drags, KnobDrag,
    ::testing::Values(
        DragCase{"Clockwise", {0, 10, 20, 30}, 30, 3},
        DragCase{"Anticlockwise", {30, 20, 10}, -20, 2},
        // Across the right-hand horizontal (0 / 360 degrees): continuous.
        DragCase{"AcrossZero", {340, 350, 5, 20}, 40, 3},
        DragCase{"AcrossZeroBackwards", {20, 0, 345}, -35, 2},
        // Across the left-hand horizontal: continuous as well.
        DragCase{"AcrossHalfTurn", {160, 175, 190, 200}, 40, 3},
        // Across the vertical line below the centre: that step turns nothing.
        DragCase{"AcrossVerticalLine", {60, 80, 100, 120}, 40, 2},
        // A full circle in 30-degree steps: two crossing steps are lost.
        DragCase{"FullCircle", {15, 45, 75, 105, 135, 165, 195, 225, 255, 285, 315, 345, 375}, 300, 10}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Knob, ClaimsATouchFarFromItAndTurnsFromThere) {
    // The knob is 40 x 40; the finger circles 80 points away and starts
    // beside a corner of the screen's lower half.
    down(onCircle(centre_, 0, 130));
    move(onCircle(centre_, 20, 130));
    EXPECT_NEAR(knob_->getRotation(), 20, 0.05f);
    EXPECT_EQ(knob_->getLastPoint().x, onCircle(centre_, 20, 130).x - 40);  // parent's space
    up(onCircle(centre_, 20, 130));
}

TEST_F(Knob, ADragThroughTheCentreTurnsNothingAndStaysFinite) {
    down(eng::Vec2(centre_.x - 60, centre_.y - 10));
    move(eng::Vec2(centre_.x - 30, centre_.y - 5));  // same side: a small turn
    const float beforeCentre = knob_->getRotation();
    const int noticesBefore = recorder_.count("rotate");
    move(centre_);                                   // on the centre: dx 0
    move(eng::Vec2(centre_.x, centre_.y + 40));      // straight above it: dx 0 again
    move(eng::Vec2(centre_.x + 30, centre_.y + 5));  // from the vertical line to the right side
    EXPECT_FLOAT_EQ(knob_->getRotation(), beforeCentre);
    EXPECT_EQ(recorder_.count("rotate"), noticesBefore);
    move(eng::Vec2(centre_.x + 60, centre_.y - 10));  // the right side again: turns
    EXPECT_TRUE(std::isfinite(knob_->getRotation()));
    EXPECT_NE(knob_->getRotation(), beforeCentre);
    up(eng::Vec2(centre_.x + 60, centre_.y - 10));
}

TEST_F(Knob, CancelledTouchSendsNoEndAndDisabledKnobGetsNoTouch) {
    down(onCircle(centre_, 0));
    director()->touchCancel(0, onCircle(centre_, 0));
    director()->stepFrame();
    EXPECT_EQ(recorder_.notices, (std::vector<std::string>{"start"}));

    knob_->setTouchEnabled(false);
    EXPECT_FALSE(director()->getTouchDispatcher()->isRegistered(knob_));
    dragThrough({0, 20});
    EXPECT_EQ(recorder_.notices.size(), 1u);
    knob_->setTouchEnabled(true);
    EXPECT_TRUE(director()->getTouchDispatcher()->isRegistered(knob_));
    dragThrough({0, 20});
    EXPECT_NEAR(knob_->getRotation(), 20, 0.05f);
}

// Switching the knob on while it is off the stage registers nothing (a
// registered handler would keep it alive and turning unseen); the stage
// entry does it, and leaving takes it away again.
TEST_F(Knob, EnabledOffTheStageRegistersOnlyOnEntry) {
    knob_->retain();
    knob_->removeFromParent();
    eng::TouchDispatcher* touches = director()->getTouchDispatcher();
    ASSERT_FALSE(touches->isRegistered(knob_));
    knob_->setTouchEnabled(false);
    knob_->setTouchEnabled(true);
    EXPECT_FALSE(touches->isRegistered(knob_));
    dragThrough({0, 30});
    EXPECT_TRUE(recorder_.notices.empty());
    EXPECT_EQ(knob_->getRotation(), 0);

    holder_->addChild(knob_);
    knob_->release();
    EXPECT_TRUE(touches->isRegistered(knob_));
    dragThrough({0, 30});
    EXPECT_NEAR(knob_->getRotation(), 30, 0.05f);

    // Off the stage, switched off and on again: still nothing registered.
    eng::RefPtr<TZRotateSprite> held(knob_);
    knob_->removeFromParent();
    knob_->setTouchEnabled(false);
    knob_->setTouchEnabled(true);
    EXPECT_FALSE(touches->isRegistered(knob_));
    EXPECT_EQ(knob_->retainCount(), 1u) << "only the test holds it";
}

TEST_F(Knob, WithoutDelegateStillTurns) {
    knob_->setDelegate(nullptr);
    dragThrough({0, 10, 25});
    EXPECT_NEAR(knob_->getRotation(), 25, 0.05f);
}

TEST_F(Knob, RemovedFromItsOwnNoticesWithoutHarm) {
    // Taken off the stage (and so out of the dispatcher) while it is
    // delivering a notice; under ASan a use after free would show here.
    recorder_.onRotate = [](TZRotateSprite* sprite) { sprite->removeFromParentAndCleanup(true); };
    down(onCircle(centre_, 0));
    move(onCircle(centre_, 10));
    EXPECT_EQ(holder_->getChildrenCount(), 0u);
    EXPECT_FALSE(director()->getTouchDispatcher()->isRegistered(knob_));
    move(onCircle(centre_, 20));
    up(onCircle(centre_, 20));
    EXPECT_EQ(recorder_.notices, (std::vector<std::string>{"start", "rotate"}));
    director()->runFrames(2);
}

TEST_F(Knob, SwitchedOffFromItsOwnStartNotice) {
    recorder_.onStart = [](TZRotateSprite* sprite) { sprite->setTouchEnabled(false); };
    down(onCircle(centre_, 0));
    move(onCircle(centre_, 10));
    up(onCircle(centre_, 10));
    EXPECT_FALSE(director()->getTouchDispatcher()->isRegistered(knob_));
    EXPECT_EQ(recorder_.count("start"), 1);
}

// --- switch ------------------------------------------------------------------------

// A 100 x 100 base centred at (160, 240), so the knob's centre is there too;
// the "on" angle is 90 degrees.
class Switch : public KnobTest {
protected:
    void SetUp() override {
        KnobTest::SetUp();
        switch_ = MicroWaveSwitchSptrite::spriteWithBomttomImageAndSwitchImage("knob_base.png", "knob.png",
                                                                              "knob_tip.png", 90);
        ASSERT_NE(switch_, nullptr);
        switch_->setPosition(centre_);
        switch_->setDelegate(&recorder_);
        layer_->addChild(switch_);
    }
    // Turns the knob past 90: 0 -> 80 on the right side, then 100 -> 120 on
    // the left (the jump over the vertical line turns nothing).
    void turnPastOn(bool lift = true) {
        down(onCircle(centre_, 0));
        for (float angle : {20.f, 40.f, 60.f, 80.f, 100.f, 110.f, 120.f}) move(onCircle(centre_, angle));
        if (lift) up(onCircle(centre_, 120));
    }
    MicroWaveSwitchSptrite* switch_ = nullptr;
    SwitchRecorder recorder_;
    const eng::Vec2 centre_{160, 240};
};

TEST_F(Switch, IsBuiltAroundTheKnobWithABlinkingHintAtTheOnAngle) {
    TZRotateSprite* knob = switch_->getKnob();
    ASSERT_NE(knob, nullptr);
    EXPECT_EQ(knob->getParent(), switch_);
    EXPECT_EQ(knob->getPosition(), eng::Vec2(50, 50));
    EXPECT_EQ(knob->getDelegate(), switch_);
    eng::Sprite* tip = switch_->getTipSprite();
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->getParent(), switch_);
    EXPECT_FLOAT_EQ(tip->getRotation(), 90);
    EXPECT_FLOAT_EQ(tip->getAnchorPoint().y, -100.f / (2 * 20));
    EXPECT_TRUE(tip->isVisible());
    director()->runSeconds(0.5);
    const int halfWay = tip->getOpacity();
    director()->runSeconds(0.6);
    EXPECT_NE(tip->getOpacity(), halfWay);  // fading in and out
    EXPECT_FALSE(switch_->isSwitchedOn());
}

TEST_F(Switch, MissingPicturesGiveNoSwitch) {
    EXPECT_EQ(MicroWaveSwitchSptrite::spriteWithBomttomImageAndSwitchImage("nope.png", "knob.png", "knob_tip.png", 90),
              nullptr);
    EXPECT_EQ(MicroWaveSwitchSptrite::spriteWithBomttomImageAndSwitchImage("knob_base.png", "nope.png", "knob_tip.png", 90),
              nullptr);
    EXPECT_EQ(TZRotateSprite::spriteWithFileName("nope.png"), nullptr);
    // A missing hint only loses the hint.
    auto* noHint = MicroWaveSwitchSptrite::spriteWithBomttomImageAndSwitchImage("knob_base.png", "knob.png", "nope.png", 90);
    ASSERT_NE(noHint, nullptr);
    EXPECT_EQ(noHint->getTipSprite(), nullptr);
}

TEST_F(Switch, StaysBetweenZeroAndTheOnAngleAndSendsNothingBeforeIt) {
    down(onCircle(centre_, 0));
    move(onCircle(centre_, -20));
    move(onCircle(centre_, -40));
    up(onCircle(centre_, -40));
    EXPECT_FLOAT_EQ(switch_->getKnob()->getRotation(), 0);  // anticlockwise stops at 0
    down(onCircle(centre_, 0));
    move(onCircle(centre_, 40));
    move(onCircle(centre_, 70));
    up(onCircle(centre_, 70));
    EXPECT_NEAR(switch_->getKnob()->getRotation(), 70, 0.05f);
    director()->runSeconds(3);
    EXPECT_EQ(recorder_.starts, 0);
    EXPECT_EQ(recorder_.stops, 0);
    EXPECT_FALSE(switch_->isSwitchedOn());
}

TEST_F(Switch, TurnedPastTheOnAngleRunsTwoSecondsAfterRelease) {
    turnPastOn(false);
    EXPECT_TRUE(switch_->isSwitchedOn());
    EXPECT_FLOAT_EQ(switch_->getKnob()->getRotation(), 90);
    EXPECT_FALSE(switch_->getTipSprite()->isVisible());
    move(onCircle(centre_, 100));  // held at the on angle while on
    EXPECT_FLOAT_EQ(switch_->getKnob()->getRotation(), 90);
    EXPECT_EQ(recorder_.starts, 0);  // not before the finger lifts

    up(onCircle(centre_, 100));
    EXPECT_EQ(recorder_.starts, 1);
    EXPECT_FALSE(director()->getTouchDispatcher()->isRegistered(switch_->getKnob()));
    director()->runSeconds(1.9);
    EXPECT_EQ(recorder_.stops, 0);
    director()->runSeconds(0.2);
    EXPECT_EQ(recorder_.stops, 1);

    // Touches no longer reach the knob; nothing runs twice.
    down(onCircle(centre_, 120));
    move(onCircle(centre_, 150));
    up(onCircle(centre_, 150));
    director()->runSeconds(3);
    EXPECT_FLOAT_EQ(switch_->getKnob()->getRotation(), 90);
    EXPECT_EQ(recorder_.starts, 1);
    EXPECT_EQ(recorder_.stops, 1);
}

TEST_F(Switch, TwoFingersLiftingStartTheWorkingPhaseOnce) {
    down(onCircle(centre_, 200), 1);  // a second finger, claimed too
    turnPastOn(true);
    up(onCircle(centre_, 200), 1);
    director()->runSeconds(2.5);
    EXPECT_EQ(recorder_.starts, 1);
    EXPECT_EQ(recorder_.stops, 1);
}

TEST_F(Switch, RemovedByItsDelegateMidPhase) {
    // Dropped from the scene inside the start notice (inside the knob's
    // touch-ended handler) and again checked inside the stop notice.
    recorder_.onStart = [](MicroWaveSwitchSptrite* microWaveSwitch) { microWaveSwitch->removeFromParentAndCleanup(true); };
    turnPastOn();
    EXPECT_EQ(recorder_.starts, 1);
    EXPECT_EQ(layer_->getChildrenCount(), 0u);
    director()->runSeconds(2.5);
    EXPECT_EQ(recorder_.stops, 0);  // its timer left with it
}

TEST_F(Switch, RemovedInsideItsStopNotice) {
    recorder_.onStop = [](MicroWaveSwitchSptrite* microWaveSwitch) { microWaveSwitch->removeFromParentAndCleanup(true); };
    turnPastOn();
    director()->runSeconds(2.5);
    EXPECT_EQ(recorder_.stops, 1);
    EXPECT_EQ(layer_->getChildrenCount(), 0u);
    director()->runFrames(3);
}

}  // namespace
