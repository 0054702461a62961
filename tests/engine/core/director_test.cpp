/*
 * Steps a Director by hand, frame by frame, and compares what its scenes, layers and tasks
 * recorded with the expected lists and counts. Scene changes are only requested by the calls and
 * take effect inside a later part of a frame, so the tests request, step and then look. The scenes
 * that log their life cycle share one global journal, which has to be cleared after setup and
 * before the part under test. Tests that destroy the director must fetch the new instance into the
 * fixture's pointer before going on.
 */
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "eng/Actions.h"
#include "eng/Director.h"
#include "eng/Scheduler.h"
#include "eng/Transition.h"
#include "support/EngineFixture.h"

using namespace eng;

namespace {

class DirectorTest : public testsupport::EngineTest {};

TEST_F(DirectorTest, DesignResolutionFollowsTheWindowAspect) {
    // The width stays 320 and the height follows the window: 320 * 1280 / 720 = 568.889. An empty
    // window has no aspect to follow, so the height is expected to be 480 and the scale is not
    // checked.
    struct Case {
        float w, h;
        float designH;
    } cases[] = {{720, 1280, 568.889f}, {480, 800, 533.333f}, {320, 480, 480}, {640, 960, 480}, {0, 0, 480}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        director->setFrameSize(c.w, c.h);
        EXPECT_FLOAT_EQ(director->getWinSize().width, 320);
        EXPECT_NEAR(director->getWinSize().height, c.designH, 1e-3);
        EXPECT_EQ(director->getVisibleSize(), director->getWinSize());
        if (c.w > 0) EXPECT_FLOAT_EQ(director->getFrameScale(), c.w / 320);
    }
    // The conversion flips y against the design height, so that height is first brought to 480.
    // The window's top edge, y 0, then becomes 480.
    director->setFrameSize(320, 480);
    EXPECT_EQ(director->convertToGL(Vec2(10, 0)), Vec2(10, 480));
}

// A scene that writes its life-cycle steps to a shared journal.
std::vector<std::string> g_journal;

// Each hook writes its line before calling the base class, so the scene's own line comes ahead of
// whatever the base call sets off.
struct JournalScene : Scene {
    std::string name;
    int ticks = 0;
    // The scene is handed out autoreleased, so it must reach the director before the current pool
    // is drained, or it is freed.
    static JournalScene* make(const std::string& n) {
        auto* s = new JournalScene();
        s->name = n;
        s->autorelease();
        return s;
    }
    // This line marks the moment the last reference goes. Scenes still held when a director is
    // destroyed can write it too, so it may land in the journal between scripts.
    ~JournalScene() override { g_journal.push_back("free " + name); }
    void onEnter() override {
        g_journal.push_back("enter " + name);
        Scene::onEnter();
    }
    void onEnterTransitionDidFinish() override {
        g_journal.push_back("entered " + name);
        Scene::onEnterTransitionDidFinish();
    }
    void onExit() override {
        g_journal.push_back("exit " + name);
        Scene::onExit();
    }
    void cleanup() override {
        g_journal.push_back("cleanup " + name);
        Scene::cleanup();
    }
    // Runs only when a test schedules it; the count shows in how many frames the scene's timers
    // were live.
    void tick(float) { ++ticks; }
};

// Setup ops get a frame each, so those scenes really enter before the test begins. The ops under
// test share a single frame, which shows how several requests combine.
struct StackScript {
    const char* name;
    std::vector<std::string> setup;   // ops run (each followed by a frame) before the journal starts
    std::vector<std::string> ops;     // ops run in one frame
    std::vector<std::string> journal; // expected
    std::string running;              // expected running scene afterwards ("" = none)
    size_t depth;
};

// Ops: "run X", "replace X", "push X", "pop".
void applyOp(Director* d, std::map<std::string, JournalScene*>& scenes, const std::string& op) {
    // For "pop" there is no space, so find returns npos and substr yields the whole string as the
    // verb. The early return below then avoids making a scene for an op that has no name.
    auto space = op.find(' ');
    std::string verb = op.substr(0, space);
    if (verb == "pop") {
        d->popScene();
        return;
    }
    std::string name = op.substr(space + 1);
    JournalScene* s = JournalScene::make(name);
    scenes[name] = s;
    if (verb == "run") d->runWithScene(s);
    if (verb == "replace") d->replaceScene(s);
    if (verb == "push") d->pushScene(s);
}

// Only the scene on top at the end of the frame is entered. In "pop then replace" the stack H, U,
// G loses G, then V takes the place of U; U had already exited when G covered it, so it is cleaned
// up without a second exit, leaving H and V. In "push and pop in one frame" A ends on top again
// and gets neither exit nor enter.
const StackScript kScripts[] = {
    {"replace", {"run A"}, {"replace B"}, {"exit A", "cleanup A", "free A", "enter B", "entered B"}, "B", 1},
    {"push then pop", {"run A", "push B"}, {"pop"}, {"exit B", "cleanup B", "free B", "enter A", "entered A"}, "A", 1},
    {"push covers without cleanup", {"run A"}, {"push B"}, {"exit A", "enter B", "entered B"}, "B", 2},
    {"pop then replace", {"run H", "push U", "push G"}, {"pop", "replace V"},
     {"exit G", "cleanup G", "free G", "cleanup U", "free U", "enter V", "entered V"}, "V", 2},
    {"two pops", {"run H", "push G", "push P"}, {"pop", "pop"},
     {"exit P", "cleanup P", "free P", "cleanup G", "free G", "enter H", "entered H"}, "H", 1},
    {"push and pop in one frame", {"run A"}, {"push B", "pop"}, {"cleanup B", "free B"}, "A", 1},
    {"pop the last scene ends", {"run A"}, {"pop"}, {"exit A", "cleanup A", "free A"}, "", 0},
    // A scene replaced before it ran is cleaned up without enter or exit;
    // made in this frame, it is freed with the frame's pool.
    {"two replaces in one frame", {"run A"}, {"replace B", "replace C"},
     {"exit A", "cleanup A", "free A", "cleanup B", "enter C", "entered C", "free B"}, "C", 1},
    {"push then replace in one frame", {"run A"}, {"push B", "replace C"},
     {"exit A", "cleanup B", "enter C", "entered C", "free B"}, "C", 2},
};

TEST_F(DirectorTest, SceneStackScripts) {
    for (const auto& script : kScripts) {
        SCOPED_TRACE(script.name);
        // A new director gives each script an empty stack. Whatever the old scenes write while
        // going is dropped by the clear after the setup.
        Director::destroyInstance();
        director = Director::getInstance();
        std::map<std::string, JournalScene*> scenes;
        for (const auto& op : script.setup) {
            applyOp(director, scenes, op);
            director->stepFrame();
        }
        g_journal.clear();
        Scene* before = director->getRunningScene();
        for (const auto& op : script.ops) applyOp(director, scenes, op);
        // The comparison comes before the step, since the step may free the scene that `before`
        // points to.
        EXPECT_EQ(director->getRunningScene(), before) << "the switch waits for the scene-switch step";
        director->stepFrame();
        EXPECT_EQ(g_journal, script.journal);
        Scene* running = director->getRunningScene();
        if (script.running.empty()) {
            EXPECT_EQ(running, nullptr);
            EXPECT_TRUE(director->isEnded());
        } else {
            // The name is read through this pointer next, so the test has to stop here on null.
            // The cast holds because applyOp puts only JournalScene objects on the stack.
            ASSERT_NE(running, nullptr);
            EXPECT_EQ(static_cast<JournalScene*>(running)->name, script.running);
        }
        EXPECT_EQ(director->getSceneCount(), script.depth);
        g_journal.clear();
    }
}

// Every step of one frame, in the order the frame runs them: run-on-frame
// tasks, queued input, the tick (actions, updates, timers), the scene switch,
// the draw (running scene, then the notification node) and the pool.
TEST_F(DirectorTest, OneFrameRunsItsStepsInOrder) {
    std::vector<std::string> steps;
    // A local class cannot use the test's local variables, so each node carries a pointer to the
    // list.
    struct Step : Layer {
        std::vector<std::string>* steps = nullptr;
        std::string name;
        static Step* make(std::vector<std::string>* steps, const std::string& name) {
            auto* s = new Step();
            s->init();
            s->steps = steps;
            s->name = name;
            s->autorelease();
            return s;
        }
        ~Step() override { steps->push_back("free " + name); }
        bool onTouchBegan(Touch*) override {
            steps->push_back("touch");
            return true;
        }
        void update(float) override { steps->push_back("update"); }
        // Requests the new scene in the middle of the tick, then checks that the running scene is
        // still the node's parent. That shows the request is held back until the switch step.
        void fire(float) {
            steps->push_back("timer");
            Director::getInstance()->replaceScene(next);
            steps->push_back(Director::getInstance()->getRunningScene() == getParent() ? "old scene still runs"
                                                                                       : "switched too early");
        }
        void onEnter() override {
            steps->push_back("enter " + name);
            Layer::onEnter();
        }
        void onExit() override {
            steps->push_back("exit " + name);
            Layer::onExit();
        }
        void draw(Renderer&, const AffineTransform&) override { steps->push_back("draw " + name); }
        // The test must set this before the timer fires, because fire passes it straight to the
        // director.
        Scene* next = nullptr;
    };

    Scene* first = Scene::create();
    Step* a = Step::make(&steps, "A");
    a->setTouchMode(TouchMode::Targeted);
    a->setTouchEnabled(true);
    first->addChild(a);
    director->runWithScene(first);
    // This frame brings A on stage, so that its touch handling, action and timers are live in the
    // frame under test. The lines it writes are cleared below.
    director->stepFrame();

    Scene* second = Scene::create();
    second->addChild(Step::make(&steps, "B"));
    a->next = second;
    Step* overlay = Step::make(&steps, "notification");
    director->setNotificationNode(overlay);
    a->runAction(CallFunc::create([&] { steps.push_back("action"); }));
    a->scheduleUpdate();
    a->scheduleOnce(ENG_SCHEDULE(Step::fire), 0);
    director->runOnFrameLoop([&] {
        steps.push_back("task");
        Step::make(&steps, "pooled");  // unowned: goes with this frame's pool
    });
    // The touch is only queued here, which is why "touch" appears after "task" in the list.
    director->touchDown(0, Vec2(10, 10));
    steps.clear();
    director->stepFrame();
    // A is gone before the draw step, so there is no "draw A", and B is drawn in the same frame it
    // enters. The old scene is freed before the new one enters.
    EXPECT_EQ(steps, (std::vector<std::string>{"task", "touch", "action", "update", "timer", "old scene still runs",
                                               "exit A", "free A", "enter B", "draw B", "draw notification",
                                               "free pooled"}));
    director->setNotificationNode(nullptr);
    Director::destroyInstance();  // the nodes write to `steps` when they go
    director = Director::getInstance();
}

TEST_F(DirectorTest, TimerOnCoveredSceneWaitsForThePop) {
    JournalScene* a = JournalScene::make("A");
    director->runWithScene(a);
    director->stepFrame();
    // An interval of 0 fires once in every frame, so the tick count equals the number of frames in
    // which the scene was live.
    a->schedule(ENG_SCHEDULE(JournalScene::tick), 0);
    director->runFrames(3);
    EXPECT_EQ(a->ticks, 3);
    director->pushScene(JournalScene::make("B"));
    director->runFrames(10);
    EXPECT_EQ(a->ticks, 4) << "ticks in the frame of the push, then paused";
    director->popScene();
    director->stepFrame();
    // The count is taken after the pop's own frame, so the check covers only the two full frames
    // in which A is back on top.
    int atPop = a->ticks;
    director->runFrames(2);
    EXPECT_EQ(a->ticks, atPop + 2);
}

// The switch comes after the tick, so an update scheduled in onEnter has missed the current frame.
// It first runs one frame later, when the scene is already the running one.
TEST_F(DirectorTest, NewSceneFirstUpdateRunsNextFrameAsRunningScene) {
    struct UpdatingScene : Scene {
        Scene* seenRunning = nullptr;
        uint64_t firstFrame = 0;
        void onEnter() override {
            Scene::onEnter();
            scheduleUpdate();
        }
        void update(float) override {
            // Zero means no update has been seen yet, so only the first one is recorded.
            if (!firstFrame) {
                firstFrame = Director::getInstance()->getFrameCount();
                seenRunning = Director::getInstance()->getRunningScene();
            }
        }
    };
    runEmptyScene();
    auto* s = new UpdatingScene();
    s->autorelease();
    director->replaceScene(s);
    director->stepFrame();
    uint64_t switchFrame = director->getFrameCount();
    director->stepFrame();
    EXPECT_EQ(s->firstFrame, switchFrame + 1);
    EXPECT_EQ(s->seenRunning, s);
}

// Returning true claims the touch, so a tap shows up as one count.
struct TouchCatcher : Layer {
    int began = 0;
    bool onTouchBegan(Touch*) override {
        ++began;
        return true;
    }
};

TEST_F(DirectorTest, NotificationNodeIsDrawnAndTouchableOverAPushedScene) {
    struct CountingNode : Node {
        int draws = 0;
        void draw(Renderer&, const AffineTransform&) override { ++draws; }
    };
    runEmptyScene();
    auto* overlay = new CountingNode();
    overlay->autorelease();
    auto* catcher = new TouchCatcher();
    catcher->init();
    catcher->autorelease();
    catcher->setTouchMode(TouchMode::Targeted);
    catcher->setTouchEnabled(true);
    overlay->addChild(catcher);
    director->setNotificationNode(overlay);
    // The catcher is a child of the overlay and not of any scene, so this call is what brings it
    // on stage to receive touches.
    overlay->onEnter();  // entered by hand, as game code does
    director->pushScene(Scene::create());
    // The first of these frames makes the switch to the pushed scene, and the overlay is drawn in
    // that one as well.
    director->runFrames(3);
    EXPECT_EQ(overlay->draws, 3);
    EXPECT_TRUE(overlay->isRunning()) << "scene changes leave the notification node alone";
    director->tap(Vec2(10, 10));
    EXPECT_EQ(catcher->began, 1);
    // Balances the onEnter made by hand above, before the director lets go of the node.
    overlay->onExit();
    director->setNotificationNode(nullptr);
}

TEST_F(DirectorTest, RunOnFrameLoopFromThreadsRunsInOrderNextFrame) {
    runEmptyScene();
    std::vector<int> order;
    std::thread worker([&] {
        for (int i = 0; i < 5; ++i) director->runOnFrameLoop([&order, i] { order.push_back(i); });
    });
    // Joining first means all five tasks are queued and the worker has ended before the list is
    // read. The list is still empty because tasks run only inside a frame.
    worker.join();
    EXPECT_TRUE(order.empty());
    director->runOnFrameLoop([&] {
        order.push_back(5);
        // A task posted by a running task goes into the following frame's batch, so tasks that
        // post further tasks cannot keep one frame going forever.
        director->runOnFrameLoop([&] { order.push_back(6); });  // waits for the next frame
    });
    director->stepFrame();
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    director->stepFrame();
    EXPECT_EQ(order.back(), 6);
}

TEST_F(DirectorTest, StoppedAnimationTicksNothingAndResumesWithZeroDt) {
    JournalScene* a = JournalScene::make("A");
    director->runWithScene(a);
    director->stepFrame();
    a->schedule(ENG_SCHEDULE(JournalScene::tick), 0.5f);
    director->stopAnimation();
    // At the 1/60 frame interval these frames would span two seconds, enough for four firings of
    // the 0.5 second timer.
    director->runFrames(120);
    EXPECT_EQ(a->ticks, 0);
    director->startAnimation();
    // The first frame after a restart lasts 0 however much time has passed, so the 30 seconds do
    // not reach the timer.
    director->mainLoop(30.0);  // a long time in the background
    EXPECT_EQ(director->getLastDeltaTime(), 0);
    EXPECT_EQ(a->ticks, 0);
    director->mainLoop(1.0);  // a stall: clamped to the frame interval
    EXPECT_NEAR(director->getLastDeltaTime(), 1.0 / 60, 1e-9);
}

// The harness clock is fixed from the very first frame: a timer on a plain
// object (not a node, so not waiting for a scene) counts the first stepped
// frame in full. In play the first measured frame has no previous one and
// lasts 0.
TEST_F(DirectorTest, SteppedFramesLastTheirDtFromTheFirstOne) {
    struct Counter : Ref {
        std::vector<float> firings;
        void fire(float dt) { firings.push_back(dt); }
    };
    // The object is not autoreleased, so the test holds its only initial reference and the object
    // outlives the frame's pool.
    auto* counter = new Counter();
    director->getScheduler()->schedule(counter, ENG_SCHEDULE(Counter::fire), 0.25f, false);
    director->stepFrame(0.25);
    EXPECT_EQ(director->getLastDeltaTime(), 0.25);
    EXPECT_EQ(counter->firings, std::vector<float>{0.25f});
    // Unscheduling comes before the release, so the scheduler is finished with the target when the
    // test gives up its reference.
    director->getScheduler()->unscheduleAllForTarget(counter);
    counter->release();

    // Only a director that has not run yet has a first measured frame, hence the new one.
    Director::destroyInstance();
    director = Director::getInstance();
    director->mainLoop(0.1);
    EXPECT_EQ(director->getLastDeltaTime(), 0) << "the first measured frame";
    director->mainLoop(0.1);
    // A frame of 0.1 passes through whole, while the stall of 1.0 in the test above is cut to
    // 1/60, so the clamp starts somewhere above 0.1.
    EXPECT_NEAR(director->getLastDeltaTime(), 0.1, 1e-12);
}

TEST_F(DirectorTest, BackgroundCancelsActiveTouches) {
    struct Canceller : Layer {
        int cancelled = 0, standardCancelled = 0;
        bool onTouchBegan(Touch*) override { return true; }
        void onTouchCancelled(Touch*) override { ++cancelled; }
    };
    struct StandardCanceller : Layer {
        int cancelled = 0;
        void onTouchesCancelled(const TouchSet& t) override { cancelled += static_cast<int>(t.size()); }
    };
    Scene* scene = runEmptyScene();
    auto* targeted = new Canceller();
    targeted->init();
    targeted->autorelease();
    targeted->setTouchMode(TouchMode::Targeted);
    // If this layer swallowed the touch, the standard layer would never receive it and would have
    // nothing to cancel.
    targeted->setSwallowsTouches(false);
    targeted->setTouchEnabled(true);
    auto* standard = new StandardCanceller();
    standard->init();
    standard->autorelease();
    standard->setTouchEnabled(true);
    scene->addChild(targeted);
    scene->addChild(standard);
    director->touchDown(0, Vec2(5, 5));
    // The queued touch becomes active only when a frame delivers it. The cancelling afterwards
    // happens inside didEnterBackground itself, with no further frame.
    director->stepFrame();
    director->didEnterBackground();
    EXPECT_EQ(targeted->cancelled, 1);
    EXPECT_EQ(standard->cancelled, 1);
}

TEST_F(DirectorTest, CrossFadeEntersInAtStartAndExitsOutAtEnd) {
    JournalScene* a = JournalScene::make("A");
    director->runWithScene(a);
    director->stepFrame();
    g_journal.clear();
    JournalScene* b = JournalScene::make("B");
    director->replaceScene(TransitionCrossFade::create(0.3f, b));
    director->stepFrame();
    // B enters at the start of the fade while A has not exited yet, so both scenes are on stage
    // together.
    EXPECT_EQ(g_journal, (std::vector<std::string>{"enter B"}));
    EXPECT_TRUE(director->isInTransition());
    a->schedule(ENG_SCHEDULE(JournalScene::tick), 0);
    b->schedule(ENG_SCHEDULE(JournalScene::tick), 0);
    // At the 1/60 frame interval ten frames are about 0.17 seconds, inside the 0.3 second fade,
    // and twenty are about 0.33, past its end. The ticks of A must be read in between, because A
    // is freed when the fade ends.
    director->runFrames(10);
    EXPECT_GT(a->ticks, 0) << "both scenes keep ticking";
    EXPECT_GT(b->ticks, 0);
    director->runFrames(10);
    EXPECT_FALSE(director->isInTransition());
    // The transition is itself the running scene only for a while: afterwards B stands in its
    // place and the stack holds one scene. B gets its "entered" line last, once A has been freed.
    EXPECT_EQ(director->getRunningScene(), b);
    EXPECT_EQ(g_journal, (std::vector<std::string>{"enter B", "exit A", "cleanup A", "free A", "entered B"}));
    EXPECT_EQ(director->getSceneCount(), 1u);
}

}  // namespace
