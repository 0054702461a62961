// What callbacks may do while actions run (remove their node, stop actions,
// start new ones), the manager's bookkeeping (tags, pausing, reuse), and the
// kinds with special end rules: Blink, Animate, Follow and custom actions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TimingSupport.h"
#include "eng/Animation.h"
#include "eng/Log.h"
#include "eng/Sprite.h"
#include "eng/SpriteFrame.h"
#include "eng/Texture2D.h"

using namespace eng;
using timingtest::kFrame;

namespace {

// A node that tells when it is freed.
struct Watched : Node {
    // Not owned. The flag must outlive the node, since the destructor writes through it; null
    // turns the report off.
    bool* destroyed = nullptr;
    // The object starts with one reference, which autorelease() hands to the pool. The caller must
    // give the node a parent before the pool lets go, and from then on removing it from the tree
    // can really free it.
    static Watched* make(bool* destroyed) {
        auto* n = new Watched();
        n->destroyed = destroyed;
        n->autorelease();
        return n;
    }
    ~Watched() override {
        if (destroyed) *destroyed = true;
    }
};

class CallbackTest : public timingtest::TimingTest {};

// --- a callback removing its own node ------------------------------------------------

TEST_F(CallbackTest, CallFuncRemovingItsNodeOrAnAncestorWithCleanup) {
    // The two rows remove at different depths. In the first the callback detaches its own node; in
    // the second it detaches a node two levels up, so the clean-up has to travel down the subtree
    // to stop the sequence that is running at that moment.
    struct Case {
        const char* name;
        bool removeAncestor;
    } cases[] = {{"own node", false}, {"grandparent", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool nodeFreed = false, grandFreed = false;
        Watched* grand = Watched::make(&grandFreed);
        Node* parent = Node::create();
        Watched* node = Watched::make(&nodeFreed);
        scene->addChild(grand);
        grand->addChild(parent);
        parent->addChild(node);  // the tree holds the only references

        // Starts false, so the test also fails when the callback does not run at all.
        bool seenAliveInCall = false;
        int laterCalls = 0;
        node->runAction(Sequence::create(
            DelayTime::create(0.05f), CallFuncN::create([&, c](Node* n) {
                if (c.removeAncestor)
                    grand->removeFromParent();
                else
                    n->removeFromParent();
                // The node is still a valid object here, detached and stopped.
                seenAliveInCall = !nodeFreed && !n->isRunning() && n->numberOfRunningActions() == 0;
            }),
            CallFunc::create([&] { ++laterCalls; }), MoveBy::create(0.1f, Vec2(10, 0))));
        // The 0.05 s delay is 3 frames, so the removal happens in the third step and the node must
        // be gone by the time that step returns.
        step(3);
        EXPECT_TRUE(seenAliveInCall);
        EXPECT_TRUE(nodeFreed) << "freed once the frame is over";
        EXPECT_EQ(grandFreed, c.removeAncestor);
        // Ten more frames are longer than the 6-frame move at the tail, so a sequence that had
        // survived the removal would have shown itself by now.
        step(10);
        EXPECT_EQ(laterCalls, 0) << "nothing further of the sequence runs";
        if (!grandFreed) {
            // The flag is a local of this loop pass. Clearing the pointer first keeps the
            // destructor from writing to it, however late the removal below leads to the free.
            grand->destroyed = nullptr;
            grand->removeFromParent();
        }
    }
}

TEST_F(CallbackTest, ReparentingInsideACallbackLosesNoStep) {
    // retain, detach without clean-up, add to the new parent, release: the
    // running sequence goes on and ends on time.
    Node* from = Node::create();
    // The new parent stands at x = 100 to show that the node's position is relative to its parent:
    // the expected end is x = 20, not 120 or -80.
    Node* to = Node::create();
    to->setPosition(Vec2(100, 0));
    scene->addChild(from);
    scene->addChild(to);
    Node* node = Node::create();
    from->addChild(node);
    int calls = 0;
    node->runAction(Sequence::create(MoveBy::create(0.1f, Vec2(10, 0)), CallFuncN::create([&](Node* n) {
                                         // Between the removal and addChild() no parent holds the
                                         // node. This reference keeps it alive across the gap, and
                                         // the release() after addChild() gives it back once the
                                         // new parent has its own.
                                         n->retain();
                                         // Passing false leaves the running actions in place. A
                                         // removal with clean-up would stop the sequence here, and
                                         // the second move and the counting callback would be
                                         // lost.
                                         n->removeFromParentAndCleanup(false);
                                         to->addChild(n);
                                         n->release();
                                     }),
                                     MoveBy::create(0.1f, Vec2(10, 0)), CallFunc::create([&] { ++calls; })));
    // The first move ends in frame 6 and the reparenting happens in that same step. The second
    // move needs 6 more frames, so a single step lost on the way would leave the count at 0 after
    // frame 12.
    step(12);
    EXPECT_EQ(node->getParent(), to);
    EXPECT_EQ(node->getPosition(), Vec2(20, 0));
    EXPECT_EQ(calls, 1) << "the sequence ended in frame 12";
}

// --- stopping actions from a callback ---------------------------------------------------

TEST_F(CallbackTest, StopAllActionsInsideACallbackStopsEverythingOfThatNode) {
    Node* node = Node::create();
    Node* other = Node::create();
    scene->addChild(node);
    scene->addChild(other);
    int after = 0;
    // The stop comes from the first entry of the sequence, so it runs in the very first step,
    // before the counting callback and before the node's second action has had its turn.
    node->runAction(Sequence::create(CallFuncN::create([](Node* n) { n->stopAllActions(); }),
                                     CallFunc::create([&] { ++after; }), MoveBy::create(0.1f, Vec2(10, 0))));
    node->runAction(MoveBy::create(0.1f, Vec2(0, 10)));  // after it in the same tick
    other->runAction(MoveBy::create(0.1f, Vec2(6, 0)));
    // Ten frames are more than the 6 that each move lasts, so a move that was wrongly left running
    // would have reached its end and not just a small offset.
    step(10);
    EXPECT_EQ(after, 0);
    EXPECT_EQ(node->getPosition(), Vec2(0, 0)) << "the later action got no step";
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
    EXPECT_EQ(other->getPosition(), Vec2(6, 0)) << "other nodes carry on";
}

TEST_F(CallbackTest, CallbackStoppingItsOwnSequence) {
    struct Case {
        const char* name;
        // A plain function pointer, so the rows must be lambdas without captures. The node and the
        // sequence come in as arguments, and a row ignores the one it does not need.
        void (*stop)(Node*, Action*);
    } cases[] = {
        {"stopAction", [](Node* n, Action* a) { n->stopAction(a); }},
        {"stopActionByTag", [](Node* n, Action*) { n->stopActionByTag(7); }},
        {"stopAllActions", [](Node* n, Action*) { n->stopAllActions(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* node = Node::create();
        scene->addChild(node);
        int later = 0;
        // Declared before it is assigned because the callback captures the variable by reference.
        // It reads the pointer when it runs, long after Sequence::create() has returned and filled
        // it in.
        Action* seq = nullptr;
        seq = Sequence::create(MoveBy::create(0.05f, Vec2(10, 0)), CallFuncN::create([&](Node* n) { c.stop(n, seq); }),
                               CallFunc::create([&] { ++later; }), MoveBy::create(0.05f, Vec2(10, 0)));
        // The value that the stopActionByTag row looks for. It is set before the action runs, and
        // the other two rows do not depend on it.
        seq->setTag(7);
        node->runAction(seq);
        // The first move takes 3 frames and the callback runs in frame 3. Without the stop the
        // second move would end in frame 6 at x = 20, so ten frames tell 10 and 20 apart clearly.
        step(10);
        EXPECT_EQ(later, 0);
        EXPECT_EQ(node->getPosition(), Vec2(10, 0)) << "left as it was when stopped";
        EXPECT_EQ(node->numberOfRunningActions(), 0u);
    }
}

TEST_F(CallbackTest, CallbackStoppingAnotherNodesActionLaterInTheTick) {
    Node* first = Node::create();
    Node* second = Node::create();
    scene->addChild(first);
    scene->addChild(second);
    // This action is added before the one on the second node, so it is stepped first in the tick.
    // The move is therefore stopped before its first step, and the position stays exactly at the
    // origin, not one frame's 1.67 points away.
    first->runAction(CallFunc::create([second] { second->stopAllActions(); }));
    second->runAction(MoveBy::create(0.1f, Vec2(10, 0)));
    step(3);
    EXPECT_EQ(second->getPosition(), Vec2(0, 0));
}

// --- starting actions from a callback -----------------------------------------------------

TEST_F(CallbackTest, ActionsStartedInACallbackStartNextFrame) {
    // A drift chain that re-arms itself from its last callback.
    Node* node = Node::create();
    scene->addChild(node);
    std::vector<int> frames;
    // A std::function, because the lambda has to call itself by name. It captures itself, the node
    // and the list by reference, so these locals must stay alive for as long as a chained sequence
    // can still reach its callback.
    std::function<void()> arm = [&] {
        node->runAction(Sequence::create(DelayTime::create(0.1f), CallFunc::create([&] {
                                             frames.push_back(frameNow());
                                             arm();
                                         })));
    };
    arm();
    step(60);
    // A sequence armed in frame 6 gets its first step in frame 7 and its sixth in frame 12, so the
    // period stays at 6 frames. A step in the frame of its creation would shorten it to 5.
    EXPECT_EQ(frames, (std::vector<int>{6, 12, 18, 24, 30, 36, 42, 48, 54, 60}));
    // The callback of frame 60 has just armed the next sequence, while the one it belonged to is
    // finished and gone, so one action remains.
    EXPECT_EQ(node->numberOfRunningActions(), 1u);

    // An action started from a callback does not move the node in that frame.
    Node* other = Node::create();
    scene->addChild(other);
    // A value the other node does not take, so a second callback that failed to run would be
    // noticed.
    Vec2 seenNextCall(-1, -1);
    // Ends the self-arming chain, so that the next sequence is the one action left on this node.
    node->stopAllActions();
    // Both callbacks run in the same step: the first starts the move on the other node and the
    // second reads that node's position straight after. The other node had no action when the tick
    // began, so this covers actions on a new target too.
    node->runAction(Sequence::create(CallFunc::create([other] { other->runAction(MoveBy::create(0.1f, Vec2(60, 0))); }),
                                     CallFunc::create([&] { seenNextCall = other->getPosition(); })));
    step();
    EXPECT_EQ(seenNextCall, Vec2(0, 0));
    EXPECT_EQ(other->getPosition(), Vec2(0, 0));
    step();
    // 60 points over 6 frames make 10 points for the first real step.
    EXPECT_NEAR(other->getPosition().x, 10, 1e-4);
}

// --- callback targets ----------------------------------------------------------------------

// Writes what it sees into a record outside itself, so tests can read it
// after the listener is gone.
struct Listener : Ref {
    struct Record {
        bool destroyed = false;
        int calls = 0;
        Node* lastNode = nullptr;
        void* lastData = nullptr;
    };
    // Not owned. The destructor writes to the record, so it must outlive the listener; the tests
    // keep it on the stack and declare it before they create the listener.
    Record* rec;
    // A new listener carries one reference that belongs to the creator. The tests release it after
    // building the actions, which leaves the actions as its holders.
    explicit Listener(Record* r) : rec(r) {}
    ~Listener() override { rec->destroyed = true; }
    void plain() { ++rec->calls; }
    void withNode(Node* n) {
        ++rec->calls;
        rec->lastNode = n;
    }
    void withData(Node* n, void* d) {
        ++rec->calls;
        rec->lastNode = n;
        rec->lastData = d;
    }
    void stopEverything(Node* n) {
        // Drops the action that holds this listener's last reference; the
        // listener must still be usable until it returns.
        n->stopAllActions();
        // This line reads rec through the listener itself after the stop has dropped the action.
        // If the call did not keep its target alive, it would read freed memory here.
        ++rec->calls;
        rec->lastNode = n;
    }
};

TEST_F(CallbackTest, SelectorTargetsLiveAsLongAsTheirAction) {
    Listener::Record rec;
    auto* listener = new Listener(&rec);
    Node* node = Node::create();
    scene->addChild(node);
    // The address is what gets checked: the action hands the pointer on as it is, and the number
    // behind it is not read.
    int data = 42;
    node->runAction(Sequence::create(DelayTime::create(0.05f), CallFunc::create(listener, ENG_CALLFUNC(Listener::plain)),
                                     CallFuncN::create(listener, ENG_CALLFUNCN(Listener::withNode)),
                                     CallFuncND::create(listener, ENG_CALLFUNCND(Listener::withData), &data)));
    listener->release();  // the actions hold it now
    EXPECT_FALSE(rec.destroyed);
    // Two frames are about 0.033 s, short of the 0.05 s delay. The listener must survive them on
    // the references of its actions alone.
    step(2);
    EXPECT_EQ(rec.calls, 0);
    EXPECT_FALSE(rec.destroyed);
    // The third frame ends the delay, and the three callbacks take no time, so they all run in
    // this one step and the count goes from 0 to 3.
    step(1);
    EXPECT_EQ(rec.calls, 3);
    EXPECT_EQ(rec.lastNode, node);
    EXPECT_EQ(rec.lastData, &data);
    EXPECT_TRUE(rec.destroyed) << "freed with the finished action at the end of the frame";
}

TEST_F(CallbackTest, SelectorTargetSurvivesDroppingItsLastReferenceDuringTheCall) {
    Listener::Record rec;
    auto* listener = new Listener(&rec);
    Node* node = Node::create();
    scene->addChild(node);
    // Repeating forever means the action cannot finish by itself. The stop from inside the
    // listener's own method is what lets go of the listener, so the check for its destruction
    // covers exactly that path.
    node->runAction(RepeatForever::create(Sequence::create(
        DelayTime::create(0.05f), CallFuncN::create(listener, ENG_CALLFUNCN(Listener::stopEverything)))));
    listener->release();
    step(3);
    EXPECT_EQ(rec.calls, 1);
    EXPECT_EQ(rec.lastNode, node);
    EXPECT_TRUE(rec.destroyed);
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
}

// --- update(1) exactly once ------------------------------------------------------------------

// Counts its updates; checks that t stays in [0, 1] and never goes back.
struct CountingAction : ActionInterval {
    // Both counters belong to the test and are shared by each counting action of one case, clones
    // included, so they hold totals for the whole tree of actions.
    int* ends = nullptr;
    int* badT = nullptr;
    // Below the valid range, so the first update is accepted even when its t is 0.
    float lastT = -1;
    static CountingAction* make(float d, int* ends, int* badT) {
        auto* a = new CountingAction();
        a->initWithDuration(d);
        a->ends = ends;
        a->badT = badT;
        a->autorelease();
        return a;
    }
    // A repeated action is started again for each cycle and its t falls back towards 0. Without
    // this reset the first update of the second cycle would be counted as a step back.
    void startWithTarget(Node* target) override {
        ActionInterval::startWithTarget(target);
        lastT = -1;
    }
    // The comparison with the previous t must come before the new one is stored. An equal t is
    // accepted; a smaller one, or one outside 0 to 1, counts as bad.
    void update(float t) override {
        if (t < 0 || t > 1 || t < lastT) ++*badT;
        lastT = t;
        // An exact comparison on purpose: a final update of 0.99999 does not count as an end, so
        // the tests using this action demand precisely 1.
        if (t == 1.f) ++*ends;
    }
    // The copy gets the same counter pointers, so whatever it does still shows in the totals of
    // the test.
    CountingAction* clone() const override { return make(getDuration(), ends, badT); }
};

TEST_F(CallbackTest, EveryActionGetsItsFinalUpdateExactlyOnce) {
    struct Case {
        const char* name;
        // Length of each step in seconds. A value larger than the action makes it start and finish
        // within one step.
        double dt;
        int endsExpected;
        FiniteTimeAction* (*wrap)(int*, int*);
        bool forever;
    } cases[] = {
        {"alone", kFrame, 1, [](int* e, int* b) -> FiniteTimeAction* { return CountingAction::make(0.1f, e, b); }, false},
        {"alone, one huge step", 5.0, 1,
         [](int* e, int* b) -> FiniteTimeAction* { return CountingAction::make(0.1f, e, b); }, false},
        {"zero duration", kFrame, 1,
         [](int* e, int* b) -> FiniteTimeAction* { return CountingAction::make(0, e, b); }, false},
        {"sequence, huge step", 5.0, 3,
         [](int* e, int* b) -> FiniteTimeAction* {
             // The parts last 0.3 s together, so one 5 s step has to end all three. The middle one
             // has no length and still must get its single update with t = 1.
             return Sequence::create(CountingAction::make(0.1f, e, b), CountingAction::make(0, e, b),
                                     CountingAction::make(0.2f, e, b));
         }, false},
        {"spawn of unequal lengths", kFrame, 2,
         [](int* e, int* b) -> FiniteTimeAction* {
             // The first part ends in frame 6 and the second in frame 18. The total of 2 shows
             // that the shorter one is not sent t = 1 again in the 12 frames in between.
             return Spawn::create(CountingAction::make(0.1f, e, b), CountingAction::make(0.3f, e, b));
         }, false},
        {"repeat 4, frame steps", kFrame, 4,
         [](int* e, int* b) -> FiniteTimeAction* { return Repeat::create(CountingAction::make(0.1f, e, b), 4); }, false},
        {"repeat 4, 0.15 s steps", 0.15, 4,
         [](int* e, int* b) -> FiniteTimeAction* { return Repeat::create(CountingAction::make(0.1f, e, b), 4); }, false},
        {"eased", kFrame, 1,
         [](int* e, int* b) -> FiniteTimeAction* {
             // The inner action counts an end only if the eased time arrives as exactly 1, so the
             // curve must not leave a rounding error at its end.
             return EaseInOut::create(CountingAction::make(0.2f, e, b), 1.8f);
         }, false},
        {"forever, 0.25 s steps for 1 s", 0.25, 10,
         [](int* e, int* b) -> FiniteTimeAction* { return CountingAction::make(0.1f, e, b); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* node = Node::create();
        scene->addChild(node);
        int ends = 0, badT = 0;
        FiniteTimeAction* a = c.wrap(&ends, &badT);
        if (c.forever)
            node->runAction(RepeatForever::create(a));
        else
            node->runAction(a);
        if (c.forever) {
            // Four steps of 0.25 s cover ten cycles of 0.1 s, the last ending right at the end of
            // the fourth step. The action would go on forever, so it is stopped by hand.
            step(4, c.dt);
            node->stopAllActions();
        } else {
            // The limit of 200 steps keeps an action that fails to finish from hanging the test.
            // With frame steps the longest case needs 24 of them: four cycles of 0.1 s.
            for (int i = 0; i < 200 && node->numberOfRunningActions() > 0; ++i) step(1, c.dt);
        }
        EXPECT_EQ(ends, c.endsExpected);
        if (!c.forever) {
            EXPECT_EQ(badT, 0);
        }
        node->removeFromParent();
    }
}

// --- the manager ------------------------------------------------------------------------------

class ManagerTest : public timingtest::TimingTest {};

TEST_F(ManagerTest, TagsFindAndStopTheFirstMatch) {
    Node* node = Node::create();
    scene->addChild(node);
    // runAction() returns the action it was given, which lets the test tag it after it has
    // started. A tag does not have to be unique, and the order of adding decides which match comes
    // first.
    Action* a = node->runAction(MoveBy::create(1, Vec2(10, 0)));
    Action* b = node->runAction(RotateBy::create(1, 10));
    Action* c = node->runAction(ScaleTo::create(1, 2));
    a->setTag(1);
    b->setTag(1);
    c->setTag(2);
    EXPECT_EQ(node->getActionByTag(1), a);
    EXPECT_EQ(node->getActionByTag(2), c);
    EXPECT_EQ(node->getActionByTag(3), nullptr);
    // Stops the first match and leaves b, which carries the same tag, running. The pointer a is
    // not used after this, as the manager may have held the last reference.
    node->stopActionByTag(1);
    EXPECT_EQ(node->numberOfRunningActions(), 2u);
    EXPECT_EQ(node->getActionByTag(1), b);
    node->stopActionByTag(9);  // no match: nothing happens
    EXPECT_EQ(node->numberOfRunningActions(), 2u);
    // Six frames are a tenth of the 1 s actions, enough for the rotation to show some progress
    // while the stopped move must show none.
    step(6);
    EXPECT_EQ(node->getPosition(), Vec2(0, 0)) << "the stopped move never stepped";
    EXPECT_GT(node->getRotation(), 0.f);
}

TEST_F(ManagerTest, OneInstanceRunsOnOneTargetAtATime) {
    Node* a = Node::create();
    Node* b = Node::create();
    scene->addChild(a);
    scene->addChild(b);
    // Collects the log from here on, so the refused second run can be recognised by the line it
    // writes.
    LogCapture log;
    MoveBy* move = MoveBy::create(0.1f, Vec2(10, 0));
    RefPtr<MoveBy> keep(move);  // reused after it finished
    a->runAction(move);
    b->runAction(move);  // refused: run a copy instead
    EXPECT_EQ(b->numberOfRunningActions(), 0u);
    EXPECT_GE(log.lines().size(), 1u);
    b->runAction(move->clone());
    step(6);
    EXPECT_EQ(a->getPosition(), Vec2(10, 0));
    EXPECT_EQ(b->getPosition(), Vec2(10, 0));
    // Finished, the instance may run again.
    a->runAction(move);
    // The second run reads its start afresh and adds 10 points to the 10 already there, so the
    // result is 20. A start remembered from the first run would end at 10 again.
    step(6);
    EXPECT_EQ(a->getPosition(), Vec2(20, 0));
}

TEST_F(ManagerTest, ActionsOnAnOffStageNodeWaitUntilItEnters) {
    Node* node = Node::create();
    node->runAction(MoveBy::create(0.1f, Vec2(10, 0)));
    // Longer than the whole 6-frame move, so time that leaked to a waiting action would show.
    step(10);
    EXPECT_EQ(node->getPosition(), Vec2(0, 0));
    scene->addChild(node);
    // The full duration counts from the moment the node enters: after 5 frames the move is still
    // running, and the sixth ends it.
    step(5);
    EXPECT_EQ(node->numberOfRunningActions(), 1u);
    step(1);
    EXPECT_EQ(node->getPosition(), Vec2(10, 0));
}

TEST_F(ManagerTest, PauseKeepsProgressAndStopLeavesTheNodeAsItIs) {
    Node* node = Node::create();
    scene->addChild(node);
    node->runAction(MoveBy::create(0.2f, Vec2(12, 0)));
    step(3);
    // The move makes 1 point per frame, so it stands at x = 3 here. The 20 paused frames are not
    // caught up later: three more frames after the resume give 6, and the stop then leaves it
    // there instead of jumping to 12.
    node->pauseSchedulerAndActions();
    EXPECT_TRUE(director->getActionManager()->isTargetPaused(node));
    step(20);
    EXPECT_NEAR(node->getPosition().x, 3, 1e-4);
    node->resumeSchedulerAndActions();
    step(3);
    EXPECT_NEAR(node->getPosition().x, 6, 1e-4);
    node->stopAllActions();
    step(10);
    EXPECT_NEAR(node->getPosition().x, 6, 1e-4);
}

TEST_F(ManagerTest, ActionsOnACoveredSceneWaitForThePop) {
    Node* node = Node::create();
    scene->addChild(node);
    node->runAction(MoveBy::create(0.1f, Vec2(6, 0)));
    step(2);
    // The move makes 1 point per frame and is at 2. The push applies at the end of the next frame,
    // so that frame still brings it to 3 before the new scene covers it.
    director->pushScene(Scene::create());
    step(30);  // the first of these frames still steps (the push applies at its end)
    EXPECT_NEAR(node->getPosition().x, 3, 1e-4);
    director->popScene();
    step(1);  // covered until the end of this frame
    EXPECT_NEAR(node->getPosition().x, 3, 1e-4);
    // The remaining 3 points take 3 frames, which shows that neither the covered frames nor the
    // one of the pop were counted.
    step(3);
    EXPECT_EQ(node->getPosition(), Vec2(6, 0));
}

// The count-up of a score label: a custom interval action interpolating in
// float from its start to its end.
struct CountUp : ActionInterval {
    float from = 0, to = 0;
    // Not owned. It must outlive the action, because each update writes through it.
    float* value = nullptr;
    static CountUp* make(float d, float from, float to, float* value) {
        auto* a = new CountUp();
        a->initWithDuration(d);
        a->from = from;
        a->to = to;
        a->value = value;
        a->autorelease();
        return a;
    }
    // Computed from the fixed start and end, not from the last value, so no error builds up:
    // halfway from 0 to 1234 gives 617, and t = 1 gives 1234 exactly.
    void update(float t) override { *value = from + (to - from) * t; }
    CountUp* clone() const override { return make(getDuration(), from, to, value); }
};

TEST_F(ManagerTest, CustomIntervalActionsRunLikeBuiltInOnes) {
    Node* node = Node::create();
    scene->addChild(node);
    float value = -1;
    node->runAction(Sequence::create(CountUp::make(0.5f, 0, 1234, &value), CallFunc::create([] {})))->setTag(1);
    EXPECT_EQ(value, -1.f) << "nothing before the first step";
    step(15);
    EXPECT_NEAR(value, 617, 0.1);
    step(15);
    EXPECT_EQ(value, 1234.f);
    EXPECT_EQ(node->getActionByTag(1), nullptr);
}

// --- Blink ------------------------------------------------------------------------------------

TEST_F(ManagerTest, BlinkTogglesAndRestoresTheStartingVisibility) {
    struct Case {
        const char* name;
        bool startVisible;
        // Stopping is tested after one frame, while the node is in the hidden half of its first
        // blink.
        int stopAfter;  // frames; 0 = let it finish
    } cases[] = {{"started visible, finished", true, 0},
                 {"started hidden, finished", false, 0},
                 {"started visible, stopped while hidden", true, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* node = Node::create();
        scene->addChild(node);
        node->setVisible(c.startVisible);
        // Starts as the opposite of the expected value, so a callback that did not run would fail
        // the check.
        bool visibleAtCallback = !c.startVisible;
        Action* blink = node->runAction(Sequence::create(
            Blink::create(0.3f, 3), CallFuncN::create([&](Node* n) { visibleAtCallback = n->isVisible(); })));
        if (c.stopAfter) {
            step(c.stopAfter);
            EXPECT_FALSE(node->isVisible());
            // The stop reaches the blink through the sequence that holds it. Unlike a stopped
            // move, which leaves the node where it is, a stopped blink puts the starting
            // visibility back.
            node->stopAction(blink);
            EXPECT_EQ(node->isVisible(), c.startVisible);
        } else {
            // 3 blinks in 18 frames: each 6-frame slice is hidden first, then shown.
            const std::vector<std::pair<int, bool>> checks = {{1, false}, {4, true}, {7, false}, {10, true}, {14, false}};
            // The frame reached so far. The checks hold absolute frame numbers, so each pass steps
            // by the difference: 1, 3, 3, 3 and 4 frames.
            int at = 0;
            for (auto [frame, visible] : checks) {
                step(frame - at);
                at = frame;
                EXPECT_EQ(node->isVisible(), visible) << "frame " << frame;
            }
            // The last 4 frames complete the 18. A slice ends with the node shown, so the case
            // that started hidden proves the end state is restored and not simply left over.
            step(18 - at);
            EXPECT_EQ(node->isVisible(), c.startVisible);
            EXPECT_EQ(visibleAtCallback, c.startVisible) << "restored before the next action of the sequence";
        }
        node->removeFromParent();
    }
}

// --- Animate ------------------------------------------------------------------------------------

class AnimateTest : public timingtest::TimingTest {
protected:
    void SetUp() override {
        // The base set-up comes first, before the scene is used below.
        TimingTest::SetUp();
        texture = Texture2D::createWithSizeOnly(64, 16);
        ASSERT_NE(texture, nullptr);
        // The third frame has another size than the first two, 24 x 12 against 16 x 16, so a
        // content size that does not follow the frame can be told apart.
        frames = {SpriteFrame::create(texture, Rect(0, 0, 16, 16)), SpriteFrame::create(texture, Rect(16, 0, 16, 16)),
                  SpriteFrame::create(texture, Rect(32, 0, 24, 12))};
        for (SpriteFrame* f : frames) keep.emplace_back(f);
        // The original picture uses the strip from x = 56 to 64, right behind the last frame's, so
        // its rectangle equals none of the animation frames.
        sprite = Sprite::createWithTexture(texture, Rect(56, 0, 8, 8));
        ASSERT_NE(sprite, nullptr);
        scene->addChild(sprite);
    }
    // Index of the animation frame shown, or -1 for the original picture.
    int shown() const {
        // The picture is identified by its rectangle alone, so the frames must all have different
        // ones. A rectangle that matches nothing known gives -2, which no test expects.
        for (size_t i = 0; i < frames.size(); ++i)
            if (sprite->getTextureRect() == frames[i]->getRect()) return static_cast<int>(i);
        return sprite->getTextureRect() == Rect(56, 0, 8, 8) ? -1 : -2;
    }
    // Each entry is read after its step, so entry i describes frame i + 1.
    std::vector<int> shownPerFrame(int n) {
        std::vector<int> out;
        for (int i = 0; i < n; ++i) {
            step();
            out.push_back(shown());
        }
        return out;
    }

    Texture2D* texture = nullptr;
    std::vector<SpriteFrame*> frames;
    std::vector<RefPtr<SpriteFrame>> keep;  // the frames outlive the animations of several cases
    Sprite* sprite = nullptr;
};

TEST_F(AnimateTest, FramesChangeOnScheduleAndTheEndDependsOnRestore) {
    struct Case {
        const char* name;
        bool restore;
        int endShows;
        Size endSize;
    } cases[] = {{"restore off keeps the last frame", false, 2, Size(24, 12)},
                 {"restore on puts the original back", true, -1, Size(8, 8)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts the original back for each case, because the first one ends on the last animation
        // frame.
        sprite->setDisplayFrame(SpriteFrame::create(texture, Rect(56, 0, 8, 8)));
        Animation* animation = Animation::create(frames, 0.1f);  // 3 x 0.1 s = 18 frames
        ASSERT_NE(animation, nullptr);
        // A value that shown() cannot return, so it stays recognisable if the callback does not
        // run.
        int shownAtCallback = -3;
        sprite->runAction(
            Sequence::create(Animate::create(animation, c.restore), CallFunc::create([&] { shownAtCallback = shown(); })));
        EXPECT_EQ(shown(), -1) << "nothing changes before the first step";
        // The picture changes in the step that reaches a multiple of 0.1 s. Frame 6 is exactly 0.1
        // s and already shows index 1, which leaves five entries for index 0 and six for each of
        // the others.
        const std::vector<int> expected = {0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2};
        EXPECT_EQ(shownPerFrame(17), expected);
        EXPECT_EQ(sprite->getContentSize(), Size(24, 12)) << "the content size follows the frame";
        // Frame 18 ends the animation. A restore has to happen inside this step and before the
        // callback, which runs in it as well and must see the final picture.
        step();
        EXPECT_EQ(shown(), c.endShows);
        EXPECT_EQ(sprite->getContentSize(), c.endSize);
        EXPECT_EQ(shownAtCallback, c.endShows);
        EXPECT_EQ(sprite->numberOfRunningActions(), 0u);
    }
}

TEST_F(AnimateTest, LoopsRepeatTheFramesAndStopRestores) {
    Animation* animation = Animation::create(frames, 0.1f, 2);  // 36 frames
    RefPtr<Animation> keepAnimation(animation);                // used by two runs
    Action* animate = sprite->runAction(Animate::create(animation, true));
    // Two loops of 18 frames. Entry 16 is frame 17, the end of the first loop; entry 17 is frame
    // 18, where the second begins; entry 23 is frame 24, six frames into it and therefore at index
    // 1.
    std::vector<int> got = shownPerFrame(24);
    EXPECT_EQ(got[16], 2);
    EXPECT_EQ(got[17], 0) << "the second loop starts over";
    EXPECT_EQ(got[23], 1);
    sprite->stopAction(animate);
    EXPECT_EQ(shown(), -1) << "stopping with restore puts the original back";

    // Without restore, stopping leaves the current frame.
    sprite->runAction(Animate::create(animation, false));
    // Seven frames are just past the change to index 1 in frame 6.
    step(7);
    EXPECT_EQ(shown(), 1);
    sprite->stopAllActions();
    EXPECT_EQ(shown(), 1);
}

TEST_F(AnimateTest, AnimateOnANodeThatIsNotASpriteOnlyTakesItsTime) {
    Node* plain = Node::create();
    scene->addChild(plain);
    LogCapture log;
    plain->runAction(Animate::create(Animation::create(frames, 0.1f), true));
    step(17);
    EXPECT_EQ(plain->numberOfRunningActions(), 1u);
    step(1);
    EXPECT_EQ(plain->numberOfRunningActions(), 0u);
    EXPECT_TRUE(log.contains("not a sprite"));
    // Without an animation there is no action to run, so the result is null and a caller has to
    // check for it.
    EXPECT_EQ(Animate::create(nullptr), nullptr);
}

// --- Follow -------------------------------------------------------------------------------------

TEST_F(ManagerTest, FollowClampsToTheWorldRectangle) {
    // Window 320 x 480, half-screen point (160, 240).
    struct Case {
        const char* name;
        // Selects the overload of Follow::create() that takes a world; the empty rectangle in the
        // unbounded row is not used.
        bool bounded;
        Rect world;
        Vec2 followed;
        // Half-screen point minus the followed position, then clamped. For the 640 x 960 world x
        // stays in -320..0 and y in -480..0, so (900, 2000) gives (-740, -1760) and is held at
        // (-320, -480). A world of 200 x 300 leaves 120 and 180 points free, half of which is (60,
        // 90).
        Vec2 expected;
    } cases[] = {
        {"unbounded", false, Rect(), Vec2(500, 700), Vec2(-340, -460)},
        {"inside a big world", true, Rect(0, 0, 640, 960), Vec2(300, 500), Vec2(-140, -260)},
        {"clamped at the bottom left", true, Rect(0, 0, 640, 960), Vec2(100, 100), Vec2(0, 0)},
        {"clamped at the top right", true, Rect(0, 0, 640, 960), Vec2(900, 2000), Vec2(-320, -480)},
        {"world smaller than the window stays centred", true, Rect(0, 0, 200, 300), Vec2(10, 999), Vec2(60, 90)},
        {"offset world", true, Rect(100, 50, 640, 960), Vec2(0, 0), Vec2(-100, -50)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* layer = Node::create();
        Node* hero = Node::create();
        scene->addChild(layer);
        layer->addChild(hero);
        hero->setPosition(c.followed);
        Follow* follow = c.bounded ? Follow::create(hero, c.world) : Follow::create(hero);
        ASSERT_NE(follow, nullptr);
        layer->runAction(follow);
        // A follow acts already in runAction(), where the other actions wait for their first step.
        // The layer is thus in place before a frame is stepped.
        EXPECT_EQ(layer->getPosition(), c.expected) << "placed at once when run";
        step(3);
        EXPECT_EQ(layer->getPosition(), c.expected);
        EXPECT_EQ(layer->numberOfRunningActions(), 1u) << "never done";
        // The follow does not end by itself, so removing the layer with clean-up is what stops it
        // before the next case.
        layer->removeFromParent();
    }
}

TEST_F(ManagerTest, FollowOfAScaledTargetKeepsTheNodesScreenPointAndScalesTheWorld) {
    // Window 320 x 480; the layer drawn at half size.
    struct Case {
        // The first letter matters: the check at the end of the loop uses it to pick the row that
        // is not clamped.
        const char* name;
        Vec2 followed;
        // The followed point and the world are both halved first. (1900, 1900) becomes (950, 950)
        // and asks for (-790, -710), but the 2000-point world is 1000 on screen, so the layer
        // stops at (-680, -520).
        Vec2 expected;
    } cases[] = {
        {"inside", Vec2(1000, 1200), Vec2(160 - 500, 240 - 600)},
        {"clamped at the far end of the scaled world", Vec2(1900, 1900), Vec2(-(1000 - 320), -(1000 - 480))},
        {"clamped at the start", Vec2(10, 10), Vec2(0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* layer = Node::create();
        Node* hero = Node::create();
        layer->setScale(0.5f);
        scene->addChild(layer);
        layer->addChild(hero);
        hero->setPosition(c.followed);
        layer->runAction(Follow::create(hero, Rect(0, 0, 2000, 2000)));
        step(1);
        EXPECT_EQ(layer->getPosition(), c.expected);
        // Without clamping the hero must appear exactly at the half-screen point. The clamped rows
        // cannot meet this, because the edge of the world holds the layer back.
        if (c.name[0] == 'i') EXPECT_EQ(hero->convertToWorldSpace(Vec2(0, 0)), Vec2(160, 240));
        layer->removeFromParent();
    }
}

// A follow that also moves a parallax layer at half speed.
struct ParallaxFollow : Follow {
    // A plain pointer that is not retained, unlike the followed node. The parallax node must stay
    // alive while this action runs; in the test the scene holds it.
    Node* parallax = nullptr;
    int steps = 0;
    static ParallaxFollow* make(Node* followed, Node* parallax) {
        auto* f = new ParallaxFollow();
        f->init(followed, Rect(), false);
        f->parallax = parallax;
        f->autorelease();
        return f;
    }
    // The base step has to run first, since it moves the layer whose position is halved below. In
    // the other order the parallax node would lag one frame behind the layer.
    void step(float dt) override {
        Follow::step(dt);
        ++steps;
        parallax->setPosition(getTarget()->getPosition() * 0.5f);
    }
};

TEST_F(ManagerTest, FollowSubclassStepRunsEveryFrame) {
    Node* layer = Node::create();
    Node* far = Node::create();
    Node* hero = Node::create();
    scene->addChild(layer);
    scene->addChild(far);
    layer->addChild(hero);
    hero->setPosition(Vec2(160, 240));
    // Taken before the follow is made, so the check compares against whatever references the hero
    // already had and does not rely on a fixed number.
    const unsigned heroRefs = hero->retainCount();
    ParallaxFollow* follow = ParallaxFollow::make(hero, far);
    // Replaces the window's half-screen point by (100, 100). It is set before the action runs
    // because running it places the layer at once.
    follow->setHalfScreenSize(Vec2(100, 100));
    EXPECT_EQ(hero->retainCount(), heroRefs + 1) << "the followed node is retained";
    layer->runAction(follow);
    // Placing the layer when the action starts is not a step, so the overridden step() has not
    // been called yet.
    EXPECT_EQ(follow->steps, 0);
    hero->runAction(MoveBy::create(0.1f, Vec2(60, 0)));
    step(6);
    EXPECT_EQ(follow->steps, 6);
    // The hero moved after the follow stepped in the last frame (it was
    // added later), so the layer shows where the hero was one frame earlier.
    EXPECT_NEAR(layer->getPosition().x, 100 - 210, 1e-3);
    EXPECT_NEAR(far->getPosition().x, (100 - 210) * 0.5, 1e-3);
    // The hero stopped at x = 220 in the frame before, so this step lets the follow catch up: the
    // layer goes to (-120, -140) and the parallax node to half of that.
    step(1);
    EXPECT_EQ(layer->getPosition(), Vec2(100 - 220, 100 - 240));
    EXPECT_EQ(far->getPosition(), Vec2(-60, -70));
}

}  // namespace
