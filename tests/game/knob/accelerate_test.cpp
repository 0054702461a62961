// The tilt and shake sprites fed through the director's accelerometer
// injection: tilting within the range, the pouring step, the tap
// alternative, one report per shake and none from gravity, the hints, and
// sprites removed from inside their own notices.
#include <functional>
#include <vector>

#include "KnobFixture.h"
#include "widgets/TZAccelerateSprite.h"

namespace {

using knobtest::KnobTest;

// Tilt and shake sprites are put on a layer with a recorder as their delegate, and samples and
// taps then reach them through the director as on a device. The recorder counts a notice first and
// runs the test's callback afterwards, so a notice is still counted when its callback removes the
// sprite. Tests compare those counts with the sprite's rotation or position and with what is
// registered at the accelerometer and the touch dispatcher. Entering the stage registers a sprite
// and leaving it must undo that, which many of the tests come back to.
class PourRecorder : public TZPourOutAccelerateSpriteDelegate {
public:
    void didChangePourOutRotation(float rotation) override {
        rotations.push_back(rotation);
        if (onChange) onChange();
    }
    void didStartPourOut(TZPourOutAccelerateSprite* sprite) override {
        ++pours;
        if (onPour) onPour(sprite);
    }
    std::vector<float> rotations;
    int pours = 0;
    std::function<void()> onChange;
    std::function<void(TZPourOutAccelerateSprite*)> onPour;
};

class Tilt : public KnobTest {
protected:
    // Position and delegate are set before addChild, because entering the stage is what starts the
    // listening. A failed assertion here makes googletest skip the test body, so the tests can use
    // bottle_ without checking it again.
    void SetUp() override {
        KnobTest::SetUp();
        bottle_ = TZPourOutAccelerateSprite::spriteWithFileName("bottle.png");
        ASSERT_NE(bottle_, nullptr);
        bottle_->setPosition(where_);
        bottle_->setDelegate(&recorder_);
        layer_->addChild(bottle_);
    }
    eng::Accelerometer* accelerometer() { return director()->getAccelerometer(); }
    // The layer keeps the bottle alive, not this pointer; a test that goes on using the bottle
    // after removing it must hold a reference of its own.
    TZPourOutAccelerateSprite* bottle_ = nullptr;
    PourRecorder recorder_;
    const eng::Vec2 where_{160, 240};
};

TEST_F(Tilt, BecomesTheListenerOnStageAndLeavesItWithTheStage) {
    EXPECT_EQ(accelerometer()->getDelegate(), bottle_);
    EXPECT_TRUE(director()->getTouchDispatcher()->isRegistered(bottle_));
    bottle_->setAccelerometerEnabled(false);
    EXPECT_EQ(accelerometer()->getDelegate(), nullptr);
    bottle_->setAccelerometerEnabled(true);
    EXPECT_EQ(accelerometer()->getDelegate(), bottle_);
    bottle_->removeFromParentAndCleanup(true);
    EXPECT_EQ(accelerometer()->getDelegate(), nullptr);
}

// Tilt mode sets its flags as plain values (touch off, tilting on) while
// the sprite is on the stage; leaving the stage must still take away the
// touch handler registered before, so nothing keeps the sprite alive, and
// coming back registers only what the flags say.
TEST_F(Tilt, TiltModeThenLeavingTheStageUnregistersEverything) {
    director()->stepFrame();  // the creation's autorelease is drained
    eng::TouchDispatcher* touches = director()->getTouchDispatcher();
    ASSERT_TRUE(touches->isRegistered(bottle_));
    bottle_->setSpritePourOutMode(kPourOutModeTilting);
    EXPECT_FALSE(bottle_->isTouchEnabled());

    // Keeps the bottle alive once the layer lets go, so its registrations and retain count can
    // still be read.
    eng::RefPtr<TZPourOutAccelerateSprite> held(bottle_);
    bottle_->removeFromParentAndCleanup(true);
    EXPECT_FALSE(touches->isRegistered(bottle_));
    EXPECT_EQ(accelerometer()->getDelegate(), nullptr);
    EXPECT_EQ(bottle_->retainCount(), 1u) << "only the test holds it";
    sample(-0.2, 0, -0.98);
    director()->tap(where_);
    EXPECT_TRUE(recorder_.rotations.empty());
    EXPECT_EQ(recorder_.pours, 0);

    // Only the accelerometer comes back, because tilt mode left the touch flag off.
    layer_->addChild(bottle_);
    EXPECT_FALSE(touches->isRegistered(bottle_));
    EXPECT_EQ(accelerometer()->getDelegate(), bottle_);
}

TEST_F(Tilt, TurnsTwoDegreesPerSampleTowardsTheWantedAngle) {
    // The arguments are the starting angle, the lowest angle and the upright end; the call also
    // turns the bottle to the starting angle.
    bottle_->setPourOutAngleRange(0, -90, 0);
    sample(-0.2, 0, -0.98);
    // The wanted angle works out at 300 degrees per unit of x: -0.2 gives -60, and -0.3 would give
    // -90.
    EXPECT_FLOAT_EQ(bottle_->getTargetAngle(), -60);
    EXPECT_FLOAT_EQ(bottle_->getRotation(), -2);
    for (int i = 0; i < 40; ++i) sample(-0.2, 0, -0.98);
    EXPECT_FLOAT_EQ(bottle_->getRotation(), -58);  // the last gap of 2 is not above the step
    sample(-0.21, 0, -0.98);                       // wanted -63: a change of 3 is below the threshold
    EXPECT_FLOAT_EQ(bottle_->getTargetAngle(), -60);
    EXPECT_FLOAT_EQ(bottle_->getRotation(), -58);
    // There were 1 + 40 + 1 samples. The bottle reaches -58 on the 29th, so samples that no longer
    // turn it still send a notice.
    ASSERT_EQ(recorder_.rotations.size(), 42u);
    EXPECT_FLOAT_EQ(recorder_.rotations.front(), -2);
    EXPECT_EQ(recorder_.pours, 0);
}

TEST_F(Tilt, SamplesLeaningTheOtherWayKeepTheOldTarget) {
    bottle_->setPourOutAngleRange(0, -90, 0);
    sample(-0.1, 0, -1);  // wanted -30
    // These x values ask for no pouring tilt, so the target of -30 stays, yet each sample still
    // turns the bottle one step: 4 samples * 2 degrees = 8.
    for (double x : {0.0, 0.5, 0.9}) sample(x, 0, -1);
    EXPECT_FLOAT_EQ(bottle_->getTargetAngle(), -30);
    EXPECT_FLOAT_EQ(bottle_->getRotation(), -8);  // still stepping towards it
}

TEST_F(Tilt, StaysWithinItsRangeWhateverTheSamples) {
    bottle_->setPourOutAngleRange(-40, -90, -20);
    // The values jump from barely tilted to far beyond the range: -5.0 would mean -1500 degrees
    // and has to be held at -90, while -0.001 would mean -0.3 and is held at -20.
    const std::vector<double> tilts = {-0.01, -0.01, -0.05, -5.0, -0.001, -0.12, -0.07, -0.01, -3.0, -0.2};
    for (int round = 0; round < 8; ++round)
        for (double x : tilts) {
            sample(x, 0.1, -0.9);
            ASSERT_GE(bottle_->getRotation(), -90);
            ASSERT_LE(bottle_->getRotation(), -20);
        }
    // Tilted nearly upright for long: the target is the upright end and it
    // rests one step short of it (a gap of 2 is not above the step).
    bottle_->setPourOutAngleRange(-40, -90, -20);
    for (int i = 0; i < 30; ++i) sample(-0.001, 0, -1);
    EXPECT_FLOAT_EQ(bottle_->getTargetAngle(), -20);
    EXPECT_FLOAT_EQ(bottle_->getRotation(), -22);
}

// start and lowest go into setPourOutAngleRange. rotationsBeforePouring lists the notices expected
// before the pour, and pouredAt is the angle at which the bottle stops.
struct PourCase {
    const char* name;
    float start, lowest;
    std::vector<float> rotationsBeforePouring;
    float pouredAt;
};

class TiltPour : public Tilt, public ::testing::WithParamInterface<PourCase> {};

// The pour comes at lowest + 2. From -84 the first sample turns to -86 and sends a rotation
// notice; the second reaches -88 and pours, sending no rotation notice. The other eight samples
// find no listener, since pouring ends both registrations, so the count stays at 1.
TEST_P(TiltPour, PoursWhenSteppingDownOntoOneStepAboveTheLowestAngle) {
    const PourCase& pour = GetParam();
    bottle_->setPourOutAngleRange(pour.start, pour.lowest, 0);
    for (int i = 0; i < 10; ++i) sample(-0.3, 0, -1);  // wanted -90
    EXPECT_EQ(recorder_.rotations, pour.rotationsBeforePouring);
    EXPECT_EQ(recorder_.pours, 1);
    EXPECT_FLOAT_EQ(bottle_->getRotation(), pour.pouredAt);
    EXPECT_EQ(accelerometer()->getDelegate(), nullptr);
    EXPECT_FALSE(director()->getTouchDispatcher()->isRegistered(bottle_));
}

// The second range starts on an odd angle: -83, -85, then -87, which is -89 + 2. The names become
// part of the test names, where googletest accepts only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Ranges, TiltPour,
                         ::testing::Values(PourCase{"OnTheGrid", -84, -90, {-86}, -88},
                                           // Off the 2-degree grid it still pours (it used to rest at
                                           // the lowest angle without ever pouring).
                                           PourCase{"OffTheGrid", -83, -89, {-85}, -87}),
                         [](const auto& info) { return std::string(info.param.name); });

// The tap switches the mode and drops both registrations at once, while the turn itself takes
// time. At 100 degrees per second, 90 degrees need 0.9 s, so the bottle is near -50 after half a
// second and has poured after a full one.
TEST_F(Tilt, ATapTurnsItToTheLowestAngleThenPours) {
    bottle_->setPourOutAngleRange(0, -90, 0);
    director()->tap(where_);  // the anchor is the picture's middle
    EXPECT_EQ(bottle_->getSpritePourOutMode(), kPourOutModePouring);
    EXPECT_EQ(accelerometer()->getDelegate(), nullptr);
    EXPECT_FALSE(director()->getTouchDispatcher()->isRegistered(bottle_));
    director()->runSeconds(0.5);
    EXPECT_NEAR(bottle_->getRotation(), -50, 3);  // 100 degrees per second
    sample(-0.1, 0, -1);                          // tilting has no say any more
    // Turning by tap sends no rotation notices; the pour at the end is the only report.
    EXPECT_TRUE(recorder_.rotations.empty());
    EXPECT_EQ(recorder_.pours, 0);
    director()->runSeconds(0.5);
    EXPECT_FLOAT_EQ(bottle_->getRotation(), -90);
    EXPECT_EQ(recorder_.pours, 1);
    director()->tap(where_);
    director()->runSeconds(1);
    EXPECT_EQ(recorder_.pours, 1);
}

TEST_F(Tilt, ATapBesideItDoesNothing) {
    bottle_->setPourOutAngleRange(0, -90, 0);
    // The picture is 30 wide and centred on where_, so it reaches 15 to the side and 40 is well
    // clear of it.
    director()->tap(eng::Vec2(where_.x + 40, where_.y));
    director()->runSeconds(1);
    EXPECT_EQ(bottle_->getSpritePourOutMode(), kPourOutModeTilting);
    EXPECT_FLOAT_EQ(bottle_->getRotation(), 0);
    EXPECT_EQ(recorder_.pours, 0);
}

TEST_F(Tilt, HintSwingsBesideItUntilStopped) {
    bottle_->stopAccelerateTipAction();  // never started: nothing happens
    bottle_->startAccelerateTipAction();
    eng::Sprite* hint = bottle_->getTipSprite();
    ASSERT_NE(hint, nullptr);
    // The hint is a sibling of the bottle, not its child, so it does not turn with it and has to
    // be removed from the layer separately.
    EXPECT_EQ(hint->getParent(), layer_);
    EXPECT_EQ(hint->getZOrder(), 15);
    EXPECT_EQ(hint->getPosition(), where_);
    float lowest = 0;
    for (int frame = 0; frame < 120; ++frame) {
        director()->stepFrame();
        ASSERT_LE(hint->getRotation(), 0);
        ASSERT_GE(hint->getRotation(), -40);
        lowest = std::min(lowest, hint->getRotation());
    }
    // Staying within 0 and -40 would also hold for a hint that never moved, so it must be seen
    // swinging most of the way.
    EXPECT_LT(lowest, -30);
    const size_t children = layer_->getChildrenCount();
    bottle_->stopAccelerateTipAction();
    EXPECT_EQ(bottle_->getTipSprite(), nullptr);
    EXPECT_EQ(layer_->getChildrenCount(), children - 1);
}

// The hint is placed in the sprite's parent, so without one no hint is made and the call does
// nothing.
TEST_F(Tilt, HintNeedsAParent) {
    auto* loose = TZPourOutAccelerateSprite::spriteWithFileName("bottle.png");
    ASSERT_NE(loose, nullptr);
    loose->startAccelerateTipAction();
    EXPECT_EQ(loose->getTipSprite(), nullptr);
    EXPECT_EQ(TZPourOutAccelerateSprite::spriteWithFileName("nope.png"), nullptr);
}

TEST_F(Tilt, RemovedFromInsideItsOwnNotices) {
    bottle_->setPourOutAngleRange(-84, -90, 0);
    TZPourOutAccelerateSprite* bottle = bottle_;
    // The removal happens while the bottle is still inside its own sample handler, which has to
    // finish without the layer's reference to it.
    recorder_.onPour = [bottle](TZPourOutAccelerateSprite*) { bottle->removeFromParentAndCleanup(true); };
    sample(-0.3, 0, -1);
    sample(-0.3, 0, -1);  // pours inside the accelerometer's call, and is dropped there
    EXPECT_EQ(recorder_.pours, 1);
    EXPECT_EQ(layer_->getChildrenCount(), 0u);
    EXPECT_EQ(accelerometer()->getDelegate(), nullptr);
    sample(-0.3, 0, -1);
}

TEST_F(Tilt, RemovedFromInsideTheRotationNotice) {
    bottle_->setPourOutAngleRange(0, -90, 0);
    TZPourOutAccelerateSprite* bottle = bottle_;
    // This notice does not pass the sprite, so the callback captures the pointer.
    recorder_.onChange = [bottle] { bottle->removeFromParentAndCleanup(true); };
    sample(-0.2, 0, -1);
    EXPECT_EQ(accelerometer()->getDelegate(), nullptr);
    // The second sample must find no listener, which keeps the recorded rotations at one.
    sample(-0.2, 0, -1);
    EXPECT_EQ(recorder_.rotations.size(), 1u);
}

// --- shake ------------------------------------------------------------------------

class ShakeRecorder : public TZShakeAccelerateSpriteDelegate {
public:
    void didShakeSprite(TZShakeAccelerateSprite* sprite) override {
        ++shakes;
        if (onShake) onShake(sprite);
    }
    int shakes = 0;
    std::function<void(TZShakeAccelerateSprite*)> onShake;
};

class Shake : public KnobTest {
protected:
    void SetUp() override {
        KnobTest::SetUp();
        box_ = TZShakeAccelerateSprite::spriteWithFileName("bottle.png");
        ASSERT_NE(box_, nullptr);
        box_->setPosition(where_);
        box_->setDelegate(&recorder_);
        layer_->addChild(box_);
    }
    TZShakeAccelerateSprite* box_ = nullptr;
    ShakeRecorder recorder_;
    const eng::Vec2 where_{160, 240};
};

struct Still {
    const char* name;
    double x, y, z;
};

class ShakeStill : public Shake, public ::testing::WithParamInterface<Still> {};

// The last sample stays in force during the extra frames, so a pose wrongly taken as strong would
// be reported there too. The highest pose, 1.49, lies just under the limit of 1.5.
TEST_P(ShakeStill, GravityAloneIsNoShake) {
    const Still& still = GetParam();
    for (int i = 0; i < 30; ++i) sample(still.x, still.y, still.z);
    director()->runFrames(30);
    EXPECT_EQ(recorder_.shakes, 0);
}

INSTANTIATE_TEST_SUITE_P(Poses, ShakeStill,
                         ::testing::Values(Still{"FlatOnTheTable", 0, 0, -1}, Still{"Upright", 0, -1, 0},
                                           Still{"OnItsSide", -1, 0, 0}, Still{"Leaning", 0.7, 0.7, 0.1},
                                           Still{"JustBelowTheLimit", 0, 0, -1.49}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Shake, ReportsOnEveryFrameUntilACalmSample) {
    sample(0, 0, -1);
    EXPECT_EQ(recorder_.shakes, 0);
    sample(0, 0, 1.6);  // one strong sample, seen on every later frame
    // Taken as a baseline because sample() steps a frame itself; from here on one report per frame
    // is expected, so 20 frames add exactly 20.
    const int afterSample = recorder_.shakes;
    EXPECT_GE(afterSample, 1);
    director()->runFrames(20);
    EXPECT_EQ(recorder_.shakes, afterSample + 20);
    sample(0, 0, -1);  // calm again: no more reports
    const int calm = recorder_.shakes;
    director()->runFrames(10);
    EXPECT_EQ(recorder_.shakes, calm);
    sample(1.5, 0, -1);  // the limit itself counts
    EXPECT_GT(recorder_.shakes, calm);
}

// A tap counts as a shake and then switches the sprite's own listening flag off. The sprite
// remains the accelerometer's delegate but ignores samples, and only leaving the stage takes the
// registration away.
TEST_F(Shake, ATapReportsAtOnceAndEndsListening) {
    director()->tap(where_);  // touch is off by default
    EXPECT_EQ(recorder_.shakes, 0);
    box_->setTouchEnabled(true);
    director()->tap(eng::Vec2(where_.x + 40, where_.y));  // beside it
    EXPECT_EQ(recorder_.shakes, 0);
    director()->tap(where_);
    EXPECT_EQ(recorder_.shakes, 1);
    EXPECT_FALSE(box_->getAccelerometerStatu());
    EXPECT_EQ(director()->getAccelerometer()->getDelegate(), box_);  // still registered, ignored
    director()->runSeconds(0.2);
    EXPECT_GT(box_->getPosition().y, where_.y);  // bobbing
    // With the 0.2 s before, 1.8 s have passed, by which time the bob must have brought the box
    // back to where it started.
    director()->runSeconds(1.6);
    EXPECT_NEAR(box_->getPosition().x, where_.x, 0.01f);
    EXPECT_NEAR(box_->getPosition().y, where_.y, 0.01f);
    // Twice the limit, to show that the flag and not the strength of the sample keeps the count at
    // 1.
    sample(0, 0, 3);
    director()->runFrames(5);
    EXPECT_EQ(recorder_.shakes, 1);
    box_->removeFromParentAndCleanup(true);
    EXPECT_EQ(director()->getAccelerometer()->getDelegate(), nullptr);
    EXPECT_FALSE(director()->getTouchDispatcher()->isRegistered(box_));
}

TEST_F(Shake, HintArrowsBobBesideItAndHideWhenStopped) {
    box_->stopAccelerateTipAction();  // never started: nothing happens
    box_->startAccelerateTipAction();
    eng::Sprite* left = box_->getLeftTipSprite();
    eng::Sprite* right = box_->getRightTipSprite();
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    EXPECT_EQ(left->getParent(), layer_);
    EXPECT_EQ(left->getZOrder(), 2);
    EXPECT_EQ(box_->getLeftTipPoint(), eng::Vec2(where_.x - 18, where_.y));
    EXPECT_EQ(box_->getRightTipPoint(), eng::Vec2(where_.x + 18, where_.y + 12));
    float deepest = 0;
    for (int frame = 0; frame < 90; ++frame) {
        director()->stepFrame();
        // Measured downwards from each arrow's resting point, so the same value serves both arrows
        // although they rest at different heights.
        const float drop = box_->getLeftTipPoint().y - left->getPosition().y;
        ASSERT_GE(drop, 0);
        ASSERT_LE(drop, 30);
        ASSERT_FLOAT_EQ(box_->getRightTipPoint().y - right->getPosition().y, drop);
        deepest = std::max(deepest, drop);
    }
    EXPECT_GT(deepest, 20);
    // Stopping only hides the arrows; they stay in the layer, which is why they can still be read
    // and then removed below.
    box_->stopAccelerateTipAction();
    EXPECT_FALSE(left->isVisible());
    EXPECT_FALSE(right->isVisible());
    // The parent dropping the arrows leaves nothing dangling.
    layer_->removeChild(left, true);
    layer_->removeChild(right, true);
    // Starting again must not rely on the arrows the layer has just dropped.
    box_->startAccelerateTipAction();
    director()->runFrames(5);
}

TEST_F(Shake, RemovedFromInsideItsOwnNotice) {
    // The notice comes from the box's own frame work, so the box is taken off the stage in the
    // middle of it.
    recorder_.onShake = [](TZShakeAccelerateSprite* sprite) { sprite->removeFromParentAndCleanup(true); };
    sample(0, 0, 2);
    EXPECT_EQ(recorder_.shakes, 1);
    EXPECT_EQ(layer_->getChildrenCount(), 0u);
    EXPECT_EQ(director()->getAccelerometer()->getDelegate(), nullptr);
    sample(0, 0, -1);
    // A calm sample followed by a strong one would start new reports if the box were still
    // listening.
    sample(0, 0, 2);
    director()->runFrames(3);
    EXPECT_EQ(recorder_.shakes, 1);
}

TEST_F(Shake, RemovedFromInsideItsTapNotice) {
    box_->setTouchEnabled(true);
    recorder_.onShake = [](TZShakeAccelerateSprite* sprite) { sprite->removeFromParentAndCleanup(true); };
    director()->tap(where_);
    EXPECT_EQ(recorder_.shakes, 1);
    // Two seconds outlast the bob a tap normally sets off, so anything still scheduled for the
    // removed box would run here.
    director()->runSeconds(2);
}

}  // namespace
