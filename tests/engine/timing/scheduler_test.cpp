// Scheduler timing: when timers and per-frame updates fire under the stepped
// 1/60 s clock, and what callbacks may do to the scheduler while it ticks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TimingSupport.h"

using namespace eng;
using timingtest::kFrame;
using timingtest::Recorder;

namespace {

// --- the firing table --------------------------------------------------------

struct TimerCase {
    const char* name;
    float interval;
    unsigned repeat;
    float delay;
    bool once;        // scheduleOnce(delay) instead of schedule(...)
    int frames;       // frames stepped at 1/60 s
    std::vector<int> expected;  // frames (1 = the frame after scheduling) that fire

    friend std::ostream& operator<<(std::ostream& os, const TimerCase& c) { return os << c.name; }
};

std::vector<int> everyNth(int n, int upTo) {
    std::vector<int> out;
    for (int f = n; f <= upTo; f += n) out.push_back(f);
    return out;
}

const TimerCase kTimerCases[] = {
    {"Interval100ms", 0.1f, kRepeatForever, 0, false, 60, everyNth(6, 60)},
    {"IntervalOneFrame", 1.f / 60, kRepeatForever, 0, false, 60, everyNth(1, 60)},
    // A 0.01 s timer fires once per frame, never in bursts.
    {"Interval10msNoBurst", 0.01f, kRepeatForever, 0, false, 60, everyNth(1, 60)},
    {"IntervalZeroEveryFrame", 0, kRepeatForever, 0, false, 60, everyNth(1, 60)},
    {"Interval250ms", 0.25f, kRepeatForever, 0, false, 60, {15, 30, 45, 60}},
    // repeat = n gives n + 1 firings.
    {"RepeatTwiceFiresThreeTimes", 0.1f, 2, 0, false, 60, {6, 12, 18}},
    {"RepeatZeroFiresOnce", 0.2f, 0, 0, false, 60, {12}},
    {"RepeatThreeEveryFrame", 0, 3, 0, false, 60, {1, 2, 3, 4}},
    {"DelayThenInterval", 0.1f, 1, 0.5f, false, 60, {30, 36}},
    {"OnceWithoutDelayFiresNextFrame", 0, 0, 0, true, 30, {1}},
    {"OnceAfterQuarterSecond", 0, 0, 0.25f, true, 60, {15}},
};

class TimerTable : public timingtest::TimingTest, public ::testing::WithParamInterface<TimerCase> {};

TEST_P(TimerTable, FiresAtTheExpectedFrames) {
    const TimerCase& c = GetParam();
    Recorder* r = Recorder::make([this] { return frameNow(); });
    scene->addChild(r);
    if (c.once)
        r->scheduleOnce(ENG_SCHEDULE(Recorder::tick), c.delay);
    else
        r->schedule(ENG_SCHEDULE(Recorder::tick), c.interval, c.repeat, c.delay);
    step(c.frames);

    EXPECT_EQ(r->tickFrames(), c.expected);
    // Each call gets the time since the previous firing (or since it was
    // scheduled, for the first one).
    int previous = 0;
    for (const auto& f : r->ticks) {
        EXPECT_NEAR(f.dt, (f.frame - previous) * kFrame, 1e-5) << "firing at frame " << f.frame;
        previous = f.frame;
    }
    // A finished timer is gone.
    if (c.repeat != kRepeatForever || c.once) {
        EXPECT_FALSE(r->isScheduled(ENG_SCHEDULE(Recorder::tick)));
    }
}

INSTANTIATE_TEST_SUITE_P(Scheduler, TimerTable, ::testing::ValuesIn(kTimerCases),
                         [](const ::testing::TestParamInfo<TimerCase>& info) { return std::string(info.param.name); });

// --- re-scheduling -------------------------------------------------------------------

class SchedulerTest : public timingtest::TimingTest {
protected:
    Recorder* addRecorder(const std::string& name = "", std::vector<std::string>* journal = nullptr) {
        Recorder* r = Recorder::make([this] { return frameNow(); }, name);
        r->journal = journal;
        scene->addChild(r);
        return r;
    }
};

TEST_F(SchedulerTest, SchedulingAgainOnlyChangesTheInterval) {
    Recorder* r = addRecorder();
    r->schedule(ENG_SCHEDULE(Recorder::tick), 0.5f);
    step(20);
    // The elapsed third of a second is kept: with the new 0.1 s interval the
    // timer is due at once, and there is still one timer.
    r->schedule(ENG_SCHEDULE(Recorder::tick), 0.1f);
    step(13);
    EXPECT_EQ(r->tickFrames(), (std::vector<int>{21, 27, 33}));
}

TEST_F(SchedulerTest, OneShotScheduledTwiceFiresOnceAtTheFirstDeadline) {
    Recorder* r = addRecorder();
    r->scheduleOnce(ENG_SCHEDULE(Recorder::tick), 0.5f);
    step(10);
    r->scheduleOnce(ENG_SCHEDULE(Recorder::tick), 0.2f);  // the delay of the pending one stays
    step(80);
    EXPECT_EQ(r->tickFrames(), std::vector<int>{30});

    // Once fired it is gone; scheduling again makes a new one.
    r->scheduleOnce(ENG_SCHEDULE(Recorder::tick), 0.1f);
    step(10);
    EXPECT_EQ(r->tickFrames(), (std::vector<int>{30, 96}));
}

TEST_F(SchedulerTest, RescheduleInsideTheCallbackTakesTheNewInterval) {
    // A count-up that waits 0.6 s and then ticks every 0.05 s.
    Recorder* r = addRecorder();
    r->onTick = [](Recorder* self) {
        if (self->ticks.size() == 1) self->schedule(ENG_SCHEDULE(Recorder::tick), 0.05f);
    };
    r->schedule(ENG_SCHEDULE(Recorder::tick), 0.6f);
    step(45);
    EXPECT_EQ(r->tickFrames(), (std::vector<int>{36, 39, 42, 45}));
}

TEST_F(SchedulerTest, LongFrameFiresOnceWithoutCatchingUp) {
    Recorder* r = addRecorder();
    r->schedule(ENG_SCHEDULE(Recorder::tick), 0.1f);
    step(1, 0.5);  // five intervals in one frame
    ASSERT_EQ(r->ticks.size(), 1u);
    EXPECT_NEAR(r->ticks[0].dt, 0.5, 1e-6);
    step(6);  // the backlog was dropped: the next firing is a full interval later
    EXPECT_EQ(r->tickFrames(), (std::vector<int>{1, 7}));
}

// --- order within a frame -------------------------------------------------------------

TEST_F(SchedulerTest, UpdatesRunByPriorityThenSchedulingOrder) {
    std::vector<std::string> journal;
    struct Row {
        const char* name;
        int priority;
    } rows[] = {{"a", 0}, {"b", -1}, {"c", 0}, {"d", 1}, {"e", -1}};
    for (const Row& row : rows) addRecorder(row.name, &journal)->scheduleUpdateWithPriority(row.priority);
    step();
    EXPECT_EQ(journal, (std::vector<std::string>{"b.update", "e.update", "a.update", "c.update", "d.update"}))
        << "lower priority first; equal priorities in scheduling order";

    // Scheduling again after an unschedule puts the node last among its equals.
    journal.clear();
    Node* a = scene->getChildren()[0];
    a->unscheduleUpdate();
    a->scheduleUpdate();
    step();
    EXPECT_EQ(journal, (std::vector<std::string>{"b.update", "e.update", "c.update", "a.update", "d.update"}));
}

TEST_F(SchedulerTest, ActionsThenUpdatesThenTimersInOneFrame) {
    std::vector<std::string> journal;
    Recorder* timerNode = addRecorder("timer", &journal);
    timerNode->schedule(ENG_SCHEDULE(Recorder::tick), 0);
    Recorder* updateNode = addRecorder("update", &journal);
    updateNode->scheduleUpdate();
    Recorder* actionNode = addRecorder("action", &journal);
    actionNode->runAction(CallFunc::create([&journal] { journal.push_back("action.call"); }));
    step();
    EXPECT_EQ(journal, (std::vector<std::string>{"action.call", "update.update", "timer.tick"}));
}

// --- changes during a tick ----------------------------------------------------------------

TEST_F(SchedulerTest, UnschedulingInsideCallbacksIsSafe) {
    // A timer that stops itself on its third firing.
    Recorder* self = addRecorder("self");
    self->onTick = [](Recorder* r) {
        if (r->ticks.size() == 3) r->unschedule(ENG_SCHEDULE(Recorder::tick));
    };
    self->schedule(ENG_SCHEDULE(Recorder::tick), 0);

    // An earlier timer that stops a later one in the same tick: the later
    // one does not fire in that frame.
    Recorder* victim = addRecorder("victim");
    Recorder* killer = addRecorder("killer");
    // Scheduled first, so it ticks before the victim's timer.
    killer->schedule(ENG_SCHEDULE(Recorder::tick), 0.05f);
    killer->onTick = [victim](Recorder*) { victim->unschedule(ENG_SCHEDULE(Recorder::other)); };
    victim->schedule(ENG_SCHEDULE(Recorder::other), 0);

    // An update that drops everything of its node: its timers scheduled for
    // later in the same tick do not fire.
    Recorder* quitter = addRecorder("quitter");
    quitter->onUpdate = [](Recorder* r) {
        if (r->updates.size() == 2) r->unscheduleAllSelectors();
    };
    quitter->scheduleUpdate();
    quitter->schedule(ENG_SCHEDULE(Recorder::tick), 0);

    step(10);
    EXPECT_EQ(self->tickFrames(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(killer->tickFrames(), std::vector<int>({3, 6, 9}));
    ASSERT_EQ(victim->others.size(), 2u) << "frames 1 and 2 only";
    EXPECT_EQ(quitter->updates.size(), 2u);
    EXPECT_EQ(quitter->tickFrames(), std::vector<int>{1});
    EXPECT_FALSE(quitter->isScheduled(ENG_SCHEDULE(Recorder::tick)));
}

TEST_F(SchedulerTest, WhatIsScheduledDuringATickStartsNextFrame) {
    Recorder* spawner = addRecorder("spawner");
    Recorder* child = nullptr;
    spawner->onUpdate = [&](Recorder* self) {
        if (self->updates.size() != 1) return;
        // A sibling that schedules its own update and timers from inside
        // this update.
        child = Recorder::make([this] { return frameNow(); }, "child");
        scene->addChild(child);
        child->scheduleUpdateWithPriority(-10);  // would run before the spawner if it ran this frame
        child->schedule(ENG_SCHEDULE(Recorder::tick), 0);
        child->scheduleOnce(ENG_SCHEDULE(Recorder::other), 0);
    };
    spawner->scheduleUpdate();

    // A timer callback that schedules another timer on its own node.
    Recorder* chain = addRecorder("chain");
    chain->onTick = [](Recorder* r) { r->schedule(ENG_SCHEDULE(Recorder::other), 0); };
    chain->scheduleOnce(ENG_SCHEDULE(Recorder::tick), 0);

    step(3);
    ASSERT_NE(child, nullptr);
    ASSERT_EQ(child->updates.size(), 2u);
    EXPECT_EQ(child->updates[0].frame, 2);
    EXPECT_EQ(child->tickFrames(), (std::vector<int>{2, 3}));
    ASSERT_EQ(child->others.size(), 1u);
    EXPECT_EQ(child->others[0].frame, 2);
    EXPECT_EQ(chain->tickFrames(), std::vector<int>{1});
    ASSERT_EQ(chain->others.size(), 2u);
    EXPECT_EQ(chain->others[0].frame, 2);
}

TEST_F(SchedulerTest, NodeRemovedInsideItsOwnCallbackSurvivesTheCall) {
    struct Case {
        const char* name;
        bool fromUpdate;
        bool removeParent;
    } cases[] = {{"timer removes its node", false, false},
                 {"update removes its node", true, false},
                 {"timer removes its parent", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool destroyed = false;
        bool aliveAfterRemoval = false;
        // The scene (or the holder) owns the only reference.
        Node* holder = Node::create();
        scene->addChild(holder);
        Recorder* r = Recorder::make([this] { return frameNow(); }, "victim");
        holder->addChild(r);
        r->destroyed = &destroyed;
        auto removeSelf = [&, c](Recorder* self) {
            if (c.removeParent)
                self->getParent()->removeFromParent();
            else
                self->removeFromParent();
            // Still a valid object until the callback returns.
            aliveAfterRemoval = !destroyed && self->name == "victim" && !self->isRunning();
        };
        if (c.fromUpdate) {
            r->onUpdate = removeSelf;
            r->scheduleUpdate();
        } else {
            r->onTick = removeSelf;
            r->schedule(ENG_SCHEDULE(Recorder::tick), 0);
        }
        step();
        EXPECT_TRUE(aliveAfterRemoval);
        EXPECT_TRUE(destroyed) << "clean-up dropped the scheduler's reference; the node is gone after the frame";
        step(2);  // nothing of it ticks any more
    }
}

// --- pausing -----------------------------------------------------------------------------

TEST_F(SchedulerTest, PausedTargetsKeepTheirElapsedTime) {
    Recorder* r = addRecorder();
    r->schedule(ENG_SCHEDULE(Recorder::tick), 0.1f);
    r->scheduleUpdate();
    step(3);
    r->pauseSchedulerAndActions();
    step(30);
    EXPECT_TRUE(r->ticks.empty());
    EXPECT_EQ(r->updates.size(), 3u);
    r->resumeSchedulerAndActions();
    step(3);  // three more frames complete the interval
    EXPECT_EQ(r->tickFrames(), std::vector<int>{36});
    EXPECT_EQ(r->updates.size(), 6u);
}

TEST_F(SchedulerTest, OffStageNodeStartsCountingWhenItEnters) {
    Recorder* r = Recorder::make([this] { return frameNow(); });
    r->schedule(ENG_SCHEDULE(Recorder::tick), 0.1f);
    r->scheduleUpdate();
    step(10);
    EXPECT_TRUE(r->ticks.empty());
    EXPECT_TRUE(r->updates.empty());
    scene->addChild(r);
    step(6);
    EXPECT_EQ(r->tickFrames(), std::vector<int>{16});
    ASSERT_FALSE(r->updates.empty());
    EXPECT_EQ(r->updates.front().frame, 11);
}

TEST_F(SchedulerTest, TimerOnACoveredSceneWaitsForThePop) {
    Recorder* r = addRecorder();
    r->schedule(ENG_SCHEDULE(Recorder::tick), 0.1f);
    step(4);
    director->pushScene(Scene::create());
    step(60);  // the push takes effect at the end of the first of these frames
    EXPECT_EQ(r->tickFrames(), std::vector<int>{}) << "nothing fires while covered";
    director->popScene();
    step(1);  // the revealed scene enters at the end of this frame
    step(1);
    EXPECT_EQ(r->tickFrames(), std::vector<int>{66}) << "5 frames before the cover + 1 after";
}

TEST_F(SchedulerTest, StoppedAnimationTicksNothingAndRestartsWithZeroDt) {
    Recorder* r = addRecorder();
    r->schedule(ENG_SCHEDULE(Recorder::tick), 0.1f);
    r->scheduleUpdate();
    step(2);
    director->stopAnimation();
    step(60);
    EXPECT_TRUE(r->ticks.empty());
    EXPECT_EQ(r->updates.size(), 2u);
    director->startAnimation();
    step(1);
    ASSERT_EQ(r->updates.size(), 3u);
    EXPECT_EQ(r->updates.back().dt, 0.f) << "no time passes for the background";
    step(3);
    EXPECT_TRUE(r->ticks.empty());
    step(1);
    EXPECT_EQ(r->tickFrames(), std::vector<int>{67});
}

TEST_F(SchedulerTest, CleanupUnschedulesEverythingAndReleasesTheTarget) {
    bool destroyed = false;
    Recorder* r = addRecorder();
    r->destroyed = &destroyed;
    r->schedule(ENG_SCHEDULE(Recorder::tick), 0.1f);
    r->schedule(ENG_SCHEDULE(Recorder::other), 0.2f);
    r->scheduleUpdate();
    step(1);
    r->retain();
    r->removeFromParent();
    EXPECT_FALSE(r->isScheduled(ENG_SCHEDULE(Recorder::tick)));
    EXPECT_FALSE(r->isScheduled(ENG_SCHEDULE(Recorder::other)));
    EXPECT_EQ(r->retainCount(), 1u) << "only our reference is left";
    r->release();
    EXPECT_TRUE(destroyed);
}

// --- targets that are not nodes -----------------------------------------------------------

struct Service : Ref {
    int calls = 0;
    std::vector<uint64_t> frames;
    void fire(float) {
        ++calls;
        frames.push_back(Director::getInstance()->getFrameCount());
    }
};

TEST_F(SchedulerTest, PlainRefTargetsAreRetainedWhileScheduled) {
    auto* service = new Service();  // our reference
    Scheduler* s = director->getScheduler();
    const uint64_t start = director->getFrameCount();
    s->schedule(service, ENG_SCHEDULE(Service::fire), 0, 0, 0, false);
    EXPECT_EQ(service->retainCount(), 2u);
    step(5);
    ASSERT_EQ(service->calls, 1);
    EXPECT_EQ(service->frames[0], start + 1) << "a one-shot without delay fires in the next frame";
    EXPECT_EQ(service->retainCount(), 1u) << "released once it fired";

    // Scheduled paused: nothing until the target is resumed.
    s->schedule(service, ENG_SCHEDULE(Service::fire), 0.f, true);
    step(5);
    EXPECT_EQ(service->calls, 1);
    EXPECT_TRUE(s->isTargetPaused(service));
    s->resumeTarget(service);
    step(2);
    EXPECT_EQ(service->calls, 3);
    s->unscheduleAllForTarget(service);
    EXPECT_EQ(service->retainCount(), 1u);
    service->release();
}

TEST_F(SchedulerTest, FunctionTimersAreKeyedPerTarget) {
    Node* owner = Node::create();
    scene->addChild(owner);
    Scheduler* s = director->getScheduler();
    int a = 0, b = 0;
    s->schedule([&a](float) { ++a; }, owner, "a", 0.1f, kRepeatForever, 0, false);
    s->schedule([&b](float) { ++b; }, owner, "b", 0, kRepeatForever, 0, false);
    // Same key again: only the interval changes, the callback stays.
    s->schedule([&b](float) { b += 100; }, owner, "a", 0.05f, kRepeatForever, 0, false);
    step(6);
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 6);
    s->unschedule(owner, "b");
    EXPECT_FALSE(s->isScheduled(owner, "b"));
    EXPECT_TRUE(s->isScheduled(owner, "a"));
    step(6);
    EXPECT_EQ(b, 6);
    EXPECT_EQ(a, 4);
}

}  // namespace
