// Back and menu keys and accelerometer samples, queued on the director and
// delivered in stepped frames to layers that switch them on.
#include <gtest/gtest.h>

#include <string>

#include "TouchProbe.h"
#include "eng/Director.h"
#include "eng/KeyboardTilt.h"
#include "eng/Log.h"
#include "support/EngineFixture.h"

using namespace eng;
using inputtest::Journal;
using inputtest::ProbeLayer;

namespace {

// Feeds keys, accelerometer samples and touches to the director and compares what the layers
// received with an expected journal. The probe layers of a test write to one shared journal, so it
// shows both who was called and in what order. Input is queued first and delivered by the next
// stepped frame, which is why the helpers queue and step together; going to the background is
// different and cancels touches immediately. Tests with several phases clear the journal between
// them, so each comparison covers one phase.
class InputTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        scene = runEmptyScene();
    }

    // The keypad is switched on before the layer has a parent, and the parent may be a scene that
    // is not running yet. The layer then gets keys only once its scene runs, as the pushed-scene
    // test relies on.
    ProbeLayer* keypadLayer(Node* parent, const std::string& name) {
        ProbeLayer* layer = ProbeLayer::create(name, journal);
        layer->setKeypadEnabled(true);
        parent->addChild(layer);
        return layer;
    }
    // As there is a single listener, a second tilt layer in the running scene takes over from the
    // first.
    ProbeLayer* tiltLayer(Node* parent, const std::string& name) {
        ProbeLayer* layer = ProbeLayer::create(name, journal);
        layer->setAccelerometerEnabled(true);
        parent->addChild(layer);
        return layer;
    }
    void back() {
        director->queueBackKey();
        director->stepFrame();
    }
    // Only x varies because that is the value the journal records; z is fixed at -1 and the
    // timestamp at 0.
    void tilt(double x) {
        director->queueAcceleration({x, 0, -1, 0});
        director->stepFrame();
    }

    Scene* scene = nullptr;
    Journal journal;
};

// --- keypad ------------------------------------------------------------------------------

TEST_F(InputTest, AKeyGoesOnlyToTheLatestKeypadLayer) {
    ProbeLayer* screen = keypadLayer(scene, "screen");
    ProbeLayer* quiet = ProbeLayer::create("quiet", journal);  // keypad off: never asked
    scene->addChild(quiet);
    ProbeLayer* picker = keypadLayer(scene, "picker");
    picker->setKeypadEnabled(true);  // a second switch-on changes nothing
    // Two, not three or four: the quiet layer never registered, and the repeated switch-on did not
    // add the picker again.
    EXPECT_EQ(director->getKeypadDispatcher()->delegateCount(), 2u);

    // Back with the picker open only closes the picker.
    back();
    director->queueMenuKey();
    director->stepFrame();
    // The screen's absence is the point: a key goes to one layer and is not passed down to the
    // others.
    EXPECT_EQ(journal, (Journal{"picker back", "picker menu"}));

    journal.clear();
    // Leaving the scene unregisters the picker, so the screen below becomes the latest layer
    // again.
    picker->removeFromParent();
    back();
    EXPECT_EQ(journal, Journal{"screen back"});

    // Switching the keypad off while running unregisters at once.
    journal.clear();
    screen->setKeypadEnabled(false);
    back();
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(director->getKeypadDispatcher()->delegateCount(), 0u);
}

TEST_F(InputTest, AKeyIsDeliveredInTheNextFrameNotWhenQueued) {
    keypadLayer(scene, "screen");
    director->queueBackKey();
    // A second press in the same frame must be kept as its own event, not merged with the first.
    director->queueBackKey();
    EXPECT_TRUE(journal.empty());
    director->stepFrame();
    EXPECT_EQ(journal, (Journal{"screen back", "screen back"}));
}

TEST_F(InputTest, APushedSceneTakesTheKeysAndGivesThemBackWhenPopped) {
    keypadLayer(scene, "first");
    Scene* next = Scene::create();
    keypadLayer(next, "second");
    director->pushScene(next);
    // The frame completes the scene change before the key is queued, so the press belongs to the
    // new scene.
    director->stepFrame();
    back();
    director->popScene();
    director->stepFrame();
    back();
    EXPECT_EQ(journal, (Journal{"second back", "first back"}));
    // Only the first layer is registered after the pop; the second one has left together with its
    // scene.
    EXPECT_EQ(director->getKeypadDispatcher()->delegateCount(), 1u);
}

// A layer that closes itself from its back key; the scene holds its only
// reference.
class ClosingLayer : public Layer {
public:
    // The flag lives in the test, outside the layer, so it can still be read once the layer is
    // gone.
    explicit ClosingLayer(bool& destroyed) : destroyed(destroyed) {}
    ~ClosingLayer() override { destroyed = true; }
    void keyBackClicked() override {
        // This drops the scene's reference, the last regular one. The writes that follow are valid
        // only if the dispatcher keeps the layer alive until the handler returns.
        removeFromParent();
        aliveAfterRemoval = !destroyed;
        ++presses;  // writes to the layer after the removal (ASan checks it)
    }
    bool& destroyed;
    bool aliveAfterRemoval = false;
    int presses = 0;
};

TEST_F(InputTest, ABackHandlerMayCloseItsOwnLayer) {
    keypadLayer(scene, "screen");
    bool destroyed = false;
    auto* dialog = new ClosingLayer(destroyed);
    dialog->init();
    // Hands the reference from new to the pool, so that after the drain below the scene alone owns
    // the dialog.
    dialog->autorelease();
    dialog->setKeypadEnabled(true);
    scene->addChild(dialog);
    // Without this the pool would still hold a reference, and the handler's removal would not put
    // the layer's lifetime to the test.
    director->drainPool();

    back();
    // Being kept alive during the call must not become a leak: the layer is gone by the end of the
    // frame.
    EXPECT_TRUE(destroyed);
    EXPECT_TRUE(journal.empty()) << "the press went to the dialog alone";
    back();
    EXPECT_EQ(journal, Journal{"screen back"});
}

// --- accelerometer ------------------------------------------------------------------------

TEST_F(InputTest, SamplesReachTheListenerOnTheFrameLoopUnchanged) {
    ProbeLayer* layer = tiltLayer(scene, "tilt");
    layer->setAccelerometerEnabled(true);  // idempotent
    // Four different values, so swapped fields would show, and all exact in binary, so they can be
    // compared without a tolerance.
    director->queueAcceleration({0.25, -0.5, -0.75, 12.5});
    EXPECT_TRUE(journal.empty()) << "nothing is delivered outside a frame";
    director->stepFrame();
    EXPECT_EQ(journal, Journal{"tilt accel 0.25"});
    EXPECT_EQ(layer->lastSample.y, -0.5);
    EXPECT_EQ(layer->lastSample.z, -0.75);
    EXPECT_EQ(layer->lastSample.timestamp, 12.5);
}

TEST_F(InputTest, ThereIsOneListenerAndAReplacedOneCannotClearItsSuccessor) {
    ProbeLayer* knob = tiltLayer(scene, "knob");
    ProbeLayer* tiltGame = tiltLayer(scene, "game");  // replaces the knob
    tilt(0.5);
    // Switching off has to check who the current listener is; clearing it blindly would silence
    // the game layer.
    knob->setAccelerometerEnabled(false);  // not the listener: changes nothing
    tilt(-0.5);
    EXPECT_EQ(journal, (Journal{"game accel 0.5", "game accel -0.5"}));

    // The listener leaving clears it; the replaced layer does not come back.
    journal.clear();
    tiltGame->removeFromParent();
    // The knob is still in the scene but was switched off above, so this sample has no receiver.
    tilt(1);
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(director->getAccelerometer()->getDelegate(), nullptr);
}

TEST_F(InputTest, PushingASceneDropsTheListenerAndPoppingBringsItBack) {
    tiltLayer(scene, "game");
    director->pushScene(Scene::create());
    director->stepFrame();
    // This sample is dropped, not saved for later: after the pop the journal holds only 0.25.
    tilt(0.5);
    EXPECT_TRUE(journal.empty());
    director->popScene();
    director->stepFrame();
    tilt(0.25);
    EXPECT_EQ(journal, Journal{"game accel 0.25"});
}

TEST_F(InputTest, TheIntervalTakesOnlyPositiveValues) {
    ProbeLayer* layer = tiltLayer(scene, "game");
    layer->setAccelerometerInterval(director->getAnimationInterval());
    EXPECT_DOUBLE_EQ(director->getAccelerometer()->getInterval(), 1.0 / 60);
    layer->setAccelerometerInterval(0.1);
    LogCapture log;
    layer->setAccelerometerInterval(0);
    layer->setAccelerometerInterval(-1);
    // The refused values leave the last accepted interval in place, and each of them logs one
    // line.
    EXPECT_DOUBLE_EQ(director->getAccelerometer()->getInterval(), 0.1);
    EXPECT_EQ(log.lines().size(), 2u);
}

// The window build's arrow-key tilt, driven like the window loop drives it:
// update with the frame's dt, then step the frame.
TEST_F(InputTest, ArrowKeysTiltAtTheAccelerometerInterval) {
    ProbeLayer* layer = tiltLayer(scene, "game");
    KeyboardTilt keys;
    // The update queues a sample when one is due and the step delivers it, so this order keeps
    // both in one frame.
    auto frame = [&](double dt = 1.0 / 60) {
        keys.update(dt);
        director->stepFrame(dt);
    };

    // Interval = frame time: one sample each frame.
    layer->setAccelerometerInterval(1.0 / 60);
    frame();
    keys.setRight(true);
    frame();
    keys.setLeft(true);  // both held cancel out
    frame();
    keys.setRight(false);
    frame();
    EXPECT_EQ(journal, (Journal{"game accel 0", "game accel 0.5", "game accel 0", "game accel -0.5"}));
    EXPECT_EQ(layer->lastSample.z, -1);
    // The timestamp is the sum of the frame times passed to update, here four frames of 1/60 s.
    EXPECT_NEAR(layer->lastSample.timestamp, 4.0 / 60, 1e-9);

    // A slower interval: ten samples in sixty frames; a long frame gives one.
    journal.clear();
    layer->setAccelerometerInterval(0.1);
    // Sixty frames make one second, which holds ten intervals of 0.1 s.
    for (int i = 0; i < 60; ++i) frame();
    EXPECT_EQ(journal.size(), 10u);
    journal.clear();
    // One second covers ten intervals but may give only one sample, and the empty frame after it
    // shows that no backlog is paid out later.
    frame(1.0);
    frame(0);
    EXPECT_EQ(journal.size(), 1u);
}

// --- all kinds together ------------------------------------------------------------------

TEST_F(InputTest, OneFrameDeliversTouchesKeysAndSamplesInArrivalOrder) {
    ProbeLayer* layer = ProbeLayer::create("layer", journal);
    layer->setTouchMode(TouchMode::Targeted);
    layer->setTouchEnabled(true);
    layer->setKeypadEnabled(true);
    layer->setAccelerometerEnabled(true);
    scene->addChild(layer);

    director->touchDown(0, {10, 10});
    director->queueAcceleration({0.5, 0, 0, 0});
    director->queueBackKey();
    director->touchMove(0, {20, 20});
    director->queueMenuKey();
    director->touchUp(0, {20, 20});
    director->stepFrame();
    // The kinds are interleaved exactly as queued; delivering all touches first would put "moved"
    // ahead of "accel" and "back".
    EXPECT_EQ(journal, (Journal{"layer began 0", "layer accel 0.5", "layer back", "layer moved 0", "layer menu",
                                "layer ended 0"}));
}

TEST_F(InputTest, GoingToTheBackgroundCancelsTouchesOfEveryKind) {
    ProbeLayer* canvas = ProbeLayer::create("canvas", journal);
    canvas->setTouchEnabled(true);  // standard
    scene->addChild(canvas);
    ProbeLayer* drag = ProbeLayer::create("drag", journal);
    drag->setTouchMode(TouchMode::Targeted);
    // Otherwise the targeted layer would claim both touches and the canvas would have nothing to
    // cancel.
    drag->setSwallowsTouches(false);
    drag->setTouchEnabled(true);
    scene->addChild(drag);

    director->queueTouches(TouchPhase::Began, {{0, {10, 10}}, {1, {50, 50}}});
    director->stepFrame();
    journal.clear();
    director->didEnterBackground();
    // No frame is stepped here. The targeted layer gets one call per touch and comes first; the
    // standard layer gets both touches in a single call.
    EXPECT_EQ(journal, (Journal{"drag cancelled 0", "drag cancelled 1", "canvas cancelled 0,1"}));
    EXPECT_EQ(director->getTouchDispatcher()->activeTouchCount(), 0u);

    // The fingers' ups after coming back reach nobody; a new touch works.
    journal.clear();
    director->willEnterForeground();
    // These touches were already cancelled, so delivering their end would finish the same gesture
    // twice.
    director->queueTouches(TouchPhase::Ended, {{0, {10, 10}}, {1, {50, 50}}});
    director->stepFrame();
    EXPECT_TRUE(journal.empty());
    director->tap({10, 10});
    // The new touch is recorded as 2, which keeps it apart from the cancelled 0 and 1.
    EXPECT_EQ(journal, (Journal{"drag began 2", "canvas began 2", "drag ended 2", "canvas ended 2"}));
}

}  // namespace
