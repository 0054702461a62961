// Action timing: the value of every action kind half-way and exactly at its
// end under 1/60 s steps, ease curves, and how containers hand time from one
// action to the next.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "TimingSupport.h"
#include "eng/Sprite.h"

using namespace eng;
using timingtest::kFrame;

namespace {

// A node with a percentage, like a progress bar.
struct ProgressNode : Node, ProgressTarget {
    // Public, so that the table rows can set the starting value and the probe can read it
    // directly.
    float percentage = 0;
    static ProgressNode* make() {
        auto* n = new ProgressNode();
        n->autorelease();
        return n;
    }
    float getPercentage() const override { return percentage; }
    void setPercentage(float p) override { percentage = p; }
};

using Probe = std::array<double, 2>;

// Each probe returns two numbers, so that single values such as rotation fit the same table as
// positions. The second entry is then 0 and compares equal without effect.
Probe position(Node* n) { return {n->getPosition().x, n->getPosition().y}; }
Probe scale(Node* n) { return {n->getScaleX(), n->getScaleY()}; }
Probe rotation(Node* n) { return {n->getRotation(), 0}; }
Probe opacity(Node* n) { return {static_cast<double>(n->getOpacity()), 0}; }
// The cast is not checked at run time, so the node must really be a ProgressNode. The table test
// guarantees this by choosing the node type from the probe.
Probe percentage(Node* n) { return {static_cast<ProgressNode*>(n)->percentage, 0}; }

// --- one row per action kind -------------------------------------------------

struct KindCase {
    const char* name;
    // Puts the node into its starting state before the action is run, so the action captures these
    // values as its start.
    std::function<void(Node*)> setup;
    std::function<FiniteTimeAction*()> make;  // every row lasts 0.3 s = 18 frames
    Probe (*probe)(Node*);
    // JumpBy with height 30 is at its peak half-way, so y is half of 20 plus 30 = 40; with two
    // hops the node is just touching down and adds nothing. A cubic Bezier weighs its four points
    // 1/8, 3/8, 3/8 and 1/8 there, which turns two controls at y = 100 into 75.
    Probe half;        // after 9 frames
    // Zero for the opacity rows, because opacity is a whole number and the fraction is cut off:
    // 100 to 201 passes 150.5 and must read 150.
    double tolerance;  // for the half-way value
    Probe end;         // exact, after 18 frames

    // Lets the test framework print the row's name in its messages instead of the raw bytes of the
    // struct.
    friend std::ostream& operator<<(std::ostream& os, const KindCase& c) { return os << c.name; }
};

// Returns a setup function that carries its own copy of the coordinates, so it can be kept in the
// table and called later.
auto at(float x, float y) {
    return [x, y](Node* n) { n->setPosition(Vec2(x, y)); };
}

// RotateTo takes the short way: 350 to 10 turns by +20 and passes 360, -90 to 170 turns by -100
// and passes -140. A start of 750 counts as 30, so the way to -60 is -90 and the middle is -15. At
// the end the angle is the requested one, not the running sum: 170 and not -190.
const KindCase kKindCases[] = {
    {"MoveTo", at(10, 20), [] { return MoveTo::create(0.3f, Vec2(110, -40)); }, position, {60, -10}, 1e-3, {110, -40}},
    {"MoveBy", at(10, 20), [] { return MoveBy::create(0.3f, Vec2(30, -60)); }, position, {25, -10}, 1e-3, {40, -40}},
    {"ScaleToUniform", [](Node* n) { n->setScale(1); }, [] { return ScaleTo::create(0.3f, 3); }, scale, {2, 2}, 1e-4,
     {3, 3}},
    {"ScaleToMirrored", [](Node* n) { n->setScale(2); }, [] { return ScaleTo::create(0.3f, -1, 0.5f); }, scale,
     {0.5, 1.25}, 1e-4, {-1, 0.5}},
    {"RotateBy", [](Node* n) { n->setRotation(30); }, [] { return RotateBy::create(0.3f, 90); }, rotation, {75, 0},
     1e-3, {120, 0}},
    {"RotateToShortWayOverZero", [](Node* n) { n->setRotation(350); }, [] { return RotateTo::create(0.3f, 10); },
     rotation, {360, 0}, 1e-3, {10, 0}},
    {"RotateToFromSeveralTurns", [](Node* n) { n->setRotation(750); }, [] { return RotateTo::create(0.3f, -60); },
     rotation, {-15, 0}, 1e-3, {-60, 0}},
    {"RotateToFromNegative", [](Node* n) { n->setRotation(-90); }, [] { return RotateTo::create(0.3f, 170); },
     rotation, {-140, 0}, 1e-3, {170, 0}},
    // Fades in and out are absolute, whatever the opacity at the start.
    {"FadeInIsAbsolute", [](Node* n) { n->setOpacity(100); }, [] { return FadeIn::create(0.3f); }, opacity, {127, 0}, 0,
     {255, 0}},
    {"FadeOutIsAbsolute", [](Node* n) { n->setOpacity(40); }, [] { return FadeOut::create(0.3f); }, opacity, {127, 0},
     0, {0, 0}},
    {"FadeToFromCurrent", [](Node* n) { n->setOpacity(100); }, [] { return FadeTo::create(0.3f, 201); }, opacity,
     {150, 0}, 0, {201, 0}},
    {"FadeToTruncates", [](Node* n) { n->setOpacity(255); }, [] { return FadeTo::create(0.3f, 0); }, opacity, {127, 0},
     0, {0, 0}},
    {"JumpBy", at(0, 0), [] { return JumpBy::create(0.3f, Vec2(100, 20), 30, 1); }, position, {50, 40}, 1e-3,
     {100, 20}},
    {"JumpByNegativeHeightHopsDown", at(0, 0), [] { return JumpBy::create(0.3f, Vec2(100, 0), -10, 1); }, position,
     {50, -10}, 1e-3, {100, 0}},
    {"JumpToTwoHops", at(0, 0), [] { return JumpTo::create(0.3f, Vec2(40, 40), 10, 2); }, position, {20, 20}, 1e-3,
     {40, 40}},
    {"BezierTo", at(0, 0),
     [] { return BezierTo::create(0.3f, Vec2(0, 100), Vec2(100, 100), Vec2(100, 0)); }, position, {50, 75}, 1e-3,
     {100, 0}},
    {"BezierToControlsAtStart", at(10, 10),
     [] { return BezierTo::create(0.3f, Vec2(10, 10), Vec2(10, 10), Vec2(110, 10)); }, position, {22.5, 10}, 1e-3,
     {110, 10}},
    {"ProgressTo", [](Node* n) { static_cast<ProgressNode*>(n)->percentage = 20; },
     [] { return ProgressTo::create(0.3f, 80); }, percentage, {50, 0}, 1e-3, {80, 0}},
    {"ProgressFromTo", [](Node* n) { static_cast<ProgressNode*>(n)->percentage = 30; },
     [] { return ProgressFromTo::create(0.3f, 100, 0); }, percentage, {50, 0}, 1e-3, {0, 0}},
    {"DelayTimeChangesNothing", at(7, 8), [] { return DelayTime::create(0.3f); }, position, {7, 8}, 0, {7, 8}},
    {"EasedMove", at(0, 0), [] { return EaseIn::create(MoveBy::create(0.3f, Vec2(100, 0)), 2); }, position, {25, 0},
     1e-3, {100, 0}},
    {"SequenceOfMoves", at(0, 0),
     [] { return Sequence::create(MoveBy::create(0.15f, Vec2(10, 0)), MoveBy::create(0.15f, Vec2(0, 10))); },
     position, {10, 0}, 1e-3, {10, 10}},
};

class ActionKindTable : public timingtest::TimingTest, public ::testing::WithParamInterface<KindCase> {};

TEST_P(ActionKindTable, HalfWayValueAndExactEnd) {
    const KindCase& c = GetParam();
    // The progress rows need a node that has a percentage; the other rows use a sprite. The cast
    // gives both branches the same pointer type, which the conditional operator requires.
    Node* node = (c.probe == percentage) ? static_cast<Node*>(ProgressNode::make()) : Sprite::create();
    scene->addChild(node);
    c.setup(node);
    // Read after the setup, so the comparison below shows what runAction() itself did.
    const Probe before = c.probe(node);

    node->runAction(c.make());
    EXPECT_EQ(c.probe(node), before) << "running an action does not change the node at once";

    // Nine of 18 frames bring t to 0.5. This value may carry rounding from the summed steps, hence
    // the tolerance, while the end is compared exactly.
    step(9);
    EXPECT_NEAR(c.probe(node)[0], c.half[0], c.tolerance);
    EXPECT_NEAR(c.probe(node)[1], c.half[1], c.tolerance);

    step(8);
    EXPECT_EQ(node->numberOfRunningActions(), 1u) << "still running after 17 frames";
    // Neither 0.3 nor 1/60 is exact in binary floating point. The action must still end in this
    // step and not need a nineteenth frame for a tiny remainder.
    step(1);
    EXPECT_EQ(node->numberOfRunningActions(), 0u) << "0.3 s is exactly 18 frames";
    EXPECT_EQ(c.probe(node), c.end) << "the end value is exact";
    // A few frames with nothing running, to show that the finished action does not touch the node
    // again.
    step(3);
    EXPECT_EQ(c.probe(node), c.end);
}

// The row names become part of the test names, so they must be unique and consist of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Actions, ActionKindTable, ::testing::ValuesIn(kKindCases),
                         [](const ::testing::TestParamInfo<KindCase>& info) { return std::string(info.param.name); });

// --- ease curves at points -------------------------------------------------------

enum class EaseKind { In, Out, InOut };

struct EaseCase {
    const char* name;
    EaseKind kind;
    // Exponent of the curve: the larger it is, the further the curve bends away from a straight
    // line.
    float rate;
    // In is 100 * t^rate and Out is 100 * t^(1/rate). InOut is 50 * (2t)^rate in the first half
    // and its mirror image in the second: with rate 2, t = 1/4 gives 50 * 0.25 = 12.5, and t = 3/4
    // gives 100 - 12.5 = 87.5.
    std::array<double, 3> x;  // at t = 1/4, 1/2, 3/4 of a 100-point move

    friend std::ostream& operator<<(std::ostream& os, const EaseCase& c) { return os << c.name; }
};

const EaseCase kEaseCases[] = {
    {"In1_5", EaseKind::In, 1.5f, {12.5000, 35.3553, 64.9519}},
    {"In1_8", EaseKind::In, 1.8f, {8.2469, 28.7175, 59.5813}},
    {"In2", EaseKind::In, 2, {6.25, 25, 56.25}},
    {"Out1_5", EaseKind::Out, 1.5f, {39.6850, 62.9961, 82.5482}},
    {"Out1_8", EaseKind::Out, 1.8f, {46.2937, 68.0395, 85.2294}},
    {"Out2", EaseKind::Out, 2, {50, 70.7107, 86.6025}},
    {"InOut1_5", EaseKind::InOut, 1.5f, {17.6777, 50, 82.3223}},
    {"InOut1_8", EaseKind::InOut, 1.8f, {14.3587, 50, 85.6413}},
    {"InOut2", EaseKind::InOut, 2, {12.5, 50, 87.5}},
};

class EaseTable : public timingtest::TimingTest, public ::testing::WithParamInterface<EaseCase> {};

TEST_P(EaseTable, CurveAtQuarterPoints) {
    const EaseCase& c = GetParam();
    Node* node = Node::create();
    scene->addChild(node);
    // 36 frames divide evenly by four, so each quarter point falls on a whole frame, the ninth,
    // and no interpolation between frames is needed.
    ActionInterval* move = MoveBy::create(0.6f, Vec2(100, 0));  // 36 frames
    // Stays null if no case of the switch applies, and the assertion below then ends the test
    // before a null action is run.
    ActionInterval* eased = nullptr;
    switch (c.kind) {
        case EaseKind::In: eased = EaseIn::create(move, c.rate); break;
        case EaseKind::Out: eased = EaseOut::create(move, c.rate); break;
        case EaseKind::InOut: eased = EaseInOut::create(move, c.rate); break;
    }
    ASSERT_NE(eased, nullptr);
    node->runAction(eased);
    for (int i = 0; i < 3; ++i) {
        step(9);
        EXPECT_NEAR(node->getPosition().x, c.x[i], 0.01) << "at t = " << (i + 1) * 0.25;
    }
    // The last quarter is checked apart from the loop because the end has to be exact, with no
    // tolerance.
    step(9);
    EXPECT_EQ(node->getPosition(), Vec2(100, 0));
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Actions, EaseTable, ::testing::ValuesIn(kEaseCases),
                         [](const ::testing::TestParamInfo<EaseCase>& info) { return std::string(info.param.name); });

// --- the frame a callback runs in ---------------------------------------------------

struct CallFrameCase {
    const char* name;
    // Builds the sequence; `call` makes a callback that records the frame.
    std::function<FiniteTimeAction*(std::function<FiniteTimeAction*()> call)> make;
    // Holds one entry per call, so a frame appears several times when several callbacks run in it.
    std::vector<int> frames;  // frames in which the callbacks run
    int doneFrame;            // frame in which the whole action is done

    friend std::ostream& operator<<(std::ostream& os, const CallFrameCase& c) { return os << c.name; }
};

// A callback uses up no time. In the row where it comes first it runs in frame 1, and the 0.1 s
// move behind it still gets that whole frame, so the sequence is done in frame 6 and not 7.
const CallFrameCase kCallFrameCases[] = {
    {"AfterHalfSecondDelay", [](auto call) { return Sequence::create(DelayTime::create(0.5f), call()); }, {30}, 30},
    {"AfterMove", [](auto call) { return Sequence::create(MoveBy::create(0.3f, Vec2(1, 0)), call()); }, {18}, 18},
    {"FirstInSequenceRunsInTheFirstStep",
     [](auto call) { return Sequence::create(call(), MoveBy::create(0.1f, Vec2(1, 0))); }, {1}, 6},
    {"BetweenMoves",
     [](auto call) {
         // The first callback is reached at 0.1 s, frame 6. The second move begins in that same
         // step, so the second callback comes at 0.2 s, frame 12, without a gap frame.
         return Sequence::create(MoveBy::create(0.1f, Vec2(1, 0)), call(), MoveBy::create(0.1f, Vec2(1, 0)), call());
     },
     {6, 12}, 12},
    {"LoneCallFuncRunsNextFrame", [](auto call) { return call(); }, {1}, 1},
    {"BackToBackInstantsInOneStep", [](auto call) { return Sequence::create(call(), call(), call()); }, {1, 1, 1}, 1},
    {"AfterSpawnOfUnequalLengths",
     [](auto call) {
         // The longest part decides when the spawn is over. The callback waits for the 0.4 s fade,
         // frame 24, though the move is finished in frame 12.
         return Sequence::create(Spawn::create(MoveBy::create(0.2f, Vec2(1, 0)), FadeOut::create(0.4f)), call());
     },
     {24}, 24},
    {"EachRepeatCycle",
     [](auto call) { return Repeat::create(Sequence::create(DelayTime::create(0.1f), call()), 3); }, {6, 12, 18}, 18},
    {"ZeroDurationMoveThenCall",
     [](auto call) { return Sequence::create(MoveBy::create(0, Vec2(5, 0)), call()); }, {1}, 1},
};

class CallFrameTable : public timingtest::TimingTest, public ::testing::WithParamInterface<CallFrameCase> {};

TEST_P(CallFrameTable, CallbacksRunInTheFrameTheyAreReached) {
    const CallFrameCase& c = GetParam();
    Node* node = Sprite::create();
    scene->addChild(node);
    std::vector<int> frames;
    auto call = [&]() -> FiniteTimeAction* { return CallFunc::create([&] { frames.push_back(frameNow()); }); };
    node->runAction(c.make(call));
    int doneAt = -1;
    // Runs at most five frames past the expected end, so an action that is late or does not finish
    // fails the check below instead of looping on.
    for (int i = 0; i < c.doneFrame + 5 && doneAt < 0; ++i) {
        step();
        if (node->numberOfRunningActions() == 0) doneAt = frameNow();
    }
    // The whole list is compared, so a missing, repeated or late callback fails alike.
    EXPECT_EQ(frames, c.frames);
    EXPECT_EQ(doneAt, c.doneFrame);
}

INSTANTIATE_TEST_SUITE_P(Actions, CallFrameTable, ::testing::ValuesIn(kCallFrameCases),
                         [](const ::testing::TestParamInfo<CallFrameCase>& info) {
                             return std::string(info.param.name);
                         });

// --- containers -----------------------------------------------------------------------

class ContainerTest : public timingtest::TimingTest {
protected:
    // The node stands at the origin of the running scene. The positions expected in these tests
    // count from there.
    Node* addNode() {
        Node* n = Sprite::create();
        scene->addChild(n);
        return n;
    }
};

TEST_F(ContainerTest, SequenceCarriesOvershootIntoTheNextActionInTheSameStep) {
    Node* n = addNode();
    int calls = 0;
    Vec2 seenAtCall;
    n->runAction(Sequence::create(MoveBy::create(0.1f, Vec2(10, 0)), MoveBy::create(0.1f, Vec2(0, 10)),
                                  CallFunc::create([&] {
                                      ++calls;
                                      seenAtCall = n->getPosition();
                                  })));
    step(1, 0.15);  // the first move ends; the second gets the remaining 0.05 s
    EXPECT_EQ(n->getPosition().x, 10.f);
    EXPECT_NEAR(n->getPosition().y, 5, 1e-4);
    EXPECT_EQ(calls, 0);
    // The total is now 0.3 s and the sequence lasts 0.2 s. The callback must see the second move's
    // final position, so that move has to be completed before the callback is called.
    step(1, 0.15);  // past the end: the second move finishes and the callback runs now
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seenAtCall, Vec2(10, 10));
    EXPECT_EQ(n->numberOfRunningActions(), 0u);
}

TEST_F(ContainerTest, OneHugeStepRunsEveryPartInOrder) {
    Node* n = addNode();
    std::vector<std::string> journal;
    auto note = [&](const char* what) {
        // The journal is taken by reference, while the node and the text are copied. The text
        // pointer stays valid because the callers pass string literals.
        return CallFunc::create([&journal, n, what] {
            journal.push_back(std::string(what) + "@" + std::to_string(static_cast<int>(n->getPosition().x)));
        });
    };
    n->runAction(Sequence::create(note("start"), MoveBy::create(0.2f, Vec2(10, 0)), note("mid"),
                                  Repeat::create(MoveBy::create(0.1f, Vec2(5, 0)), 3), note("end")));
    // The parts last 0.5 s together, so this one step has to run them all. The x value in each
    // note shows that the move before it was complete: 10 after the first, then 10 + 3 * 5 = 25.
    step(1, 10.0);
    EXPECT_EQ(journal, (std::vector<std::string>{"start@0", "mid@10", "end@25"}));
    EXPECT_EQ(n->getPosition(), Vec2(25, 0));
}

TEST_F(ContainerTest, EachActionCapturesItsStartWhenTheSequenceReachesIt) {
    Node* n = addNode();
    n->runAction(Sequence::create(MoveBy::create(0.1f, Vec2(10, 0)),
                                  CallFunc::create([n] { n->setPosition(Vec2(50, 50)); }),
                                  MoveBy::create(0.1f, Vec2(10, 0)), MoveTo::create(0.1f, Vec2(0, 0))));
    // The first move ends in frame 6 and the callback then places the node at (50, 50). The next
    // move must start from there, although it was created when the node stood at the origin.
    step(6);
    EXPECT_EQ(n->getPosition(), Vec2(50, 50));
    step(6);
    // The next move has just started with the few nanoseconds of overshoot.
    EXPECT_NEAR(n->getPosition().x, 60, 1e-3);
    EXPECT_NEAR(n->getPosition().y, 50, 1e-3);
    // Frame 15 is half-way through the last move, which started from (60, 50). Had it taken its
    // start when the sequence was run, it would go from the origin to the origin and give 0 here.
    step(3);
    EXPECT_NEAR(n->getPosition().x, 30, 1e-3);
    EXPECT_NEAR(n->getPosition().y, 25, 1e-3);
    step(3);
    EXPECT_EQ(n->getPosition(), Vec2(0, 0));
}

TEST_F(ContainerTest, SpawnHoldsTheShorterActionsEndUntilTheLongestEnds) {
    Node* n = addNode();
    n->setOpacity(255);
    // The parts end in frames 12, 24 and 6. The checks below sit at these points and confirm that
    // a part that is over keeps its end value while the others go on.
    n->runAction(Spawn::create(MoveTo::create(0.2f, Vec2(30, 0)), FadeOut::create(0.4f), RotateBy::create(0.1f, 45)));
    step(6);
    EXPECT_EQ(n->getRotation(), 45.f);
    step(6);
    EXPECT_EQ(n->getPosition(), Vec2(30, 0));
    EXPECT_EQ(n->getRotation(), 45.f);
    EXPECT_EQ(n->getOpacity(), 127);
    // Brings the total to 23 frames, one short of the end, so the spawn must still be running for
    // the sake of the fade.
    step(11);
    EXPECT_EQ(n->numberOfRunningActions(), 1u);
    step(1);
    EXPECT_EQ(n->numberOfRunningActions(), 0u);
    EXPECT_EQ(n->getOpacity(), 0);
    EXPECT_EQ(n->getPosition(), Vec2(30, 0));
}

TEST_F(ContainerTest, RepeatCountsAndCarriesTimeAcrossCycles) {
    struct Case {
        const char* name;
        double dt;
        // An empty list selects the frame-by-frame check below. Otherwise the two lists must have
        // the same length, as one index runs over both.
        std::vector<int> callsAfterEachStep;  // cumulative
        std::vector<float> xAfterEachStep;
    } cases[] = {
        {"frame steps", kFrame, {}, {}},
        // 0.25 s steps: two cycles end in the first step, the last in the second.
        {"quarter-second steps", 0.25, {2, 3}, {25, 30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* n = addNode();
        int calls = 0;
        n->runAction(
            Repeat::create(Sequence::create(MoveBy::create(0.1f, Vec2(10, 0)), CallFunc::create([&] { ++calls; })), 3));
        if (c.callsAfterEachStep.empty()) {
            std::vector<int> callFrames;
            // Two frames more than the 18 that three cycles need, so a fourth cycle that wrongly
            // began would not go unseen in the position.
            for (int f = 1; f <= 20; ++f) {
                int before = calls;
                step();
                if (calls != before) callFrames.push_back(f);
            }
            EXPECT_EQ(callFrames, (std::vector<int>{6, 12, 18}));
            EXPECT_EQ(n->getPosition(), Vec2(30, 0));
        } else {
            for (size_t i = 0; i < c.callsAfterEachStep.size(); ++i) {
                // The first 0.25 s hold two full cycles and half of the third: 2 calls and x = 25.
                // The second step would reach 0.5 s, but the count of 3 ends the action at x = 30
                // and the rest of the time is dropped.
                step(1, c.dt);
                EXPECT_EQ(calls, c.callsAfterEachStep[i]) << "after step " << i + 1;
                EXPECT_NEAR(n->getPosition().x, c.xAfterEachStep[i], 1e-4) << "after step " << i + 1;
            }
        }
        EXPECT_EQ(n->numberOfRunningActions(), 0u);
        n->removeFromParent();
    }
}

TEST_F(ContainerTest, RepeatForeverKeepsItsPhaseUnderIrregularSteps) {
    // A 0.2 s back-and-forth: x = 100 * tri(t mod 0.2) where tri peaks at 0.1 s.
    Node* n = addNode();
    n->runAction(RepeatForever::create(
        Sequence::create(MoveBy::create(0.1f, Vec2(100, 0)), MoveBy::create(0.1f, Vec2(-100, 0)))));
    // A mix of short and long steps. Some stay within one move, others cross a turning point, and
    // 0.3 and 0.25 are longer than the whole 0.2 s cycle.
    const double steps[] = {0.07, 0.05, 0.11, 0.013, 0.3, 0.021, 0.09, 0.0167, 0.25, 0.04};
    double total = 0;
    for (double dt : steps) {
        step(1, dt);
        // Rounded to float first, because actions receive their time step as a float. The sum then
        // follows the same values and not slightly different ones.
        total += static_cast<float>(dt);
        const double phase = std::fmod(total, 0.2);
        // The node moves at 1000 points per second, up for 0.1 s and then down. After 0.07 s it is
        // at 70; after 0.12 s it has turned and is at 1000 * 0.08 = 80. At this speed the
        // tolerance of 0.01 points is 10 microseconds.
        const double expected = phase <= 0.1 ? 1000 * phase : 1000 * (0.2 - phase);
        EXPECT_NEAR(n->getPosition().x, expected, 0.01) << "after " << total << " s";
    }
    EXPECT_EQ(n->numberOfRunningActions(), 1u) << "never done";
}

TEST_F(ContainerTest, RepeatForeverStartedOneCycleLaterStaysInPhase) {
    // Bobbing letters: b starts its loop exactly one 0.5 s cycle after a (its
    // callback runs in frame 30, so its loop steps from frame 31), so both
    // must show the same height in every frame from then on.
    Node* a = addNode();
    Node* b = addNode();
    // Builds a new loop for each call, since one instance cannot run on two nodes at once. It
    // captures nothing, so the callback can keep its own copy.
    auto bob = [] {
        return RepeatForever::create(
            Sequence::create(MoveBy::create(0.25f, Vec2(0, 8)), MoveBy::create(0.25f, Vec2(0, -8))));
    };
    a->runAction(bob());
    b->runAction(Sequence::create(DelayTime::create(0.5f), CallFunc::create([b, bob] { b->runAction(bob()); })));
    step(30);
    // The callback has just started the loop in this frame, and the loop has had no step yet, so b
    // must still be at its starting height.
    EXPECT_EQ(b->getPosition().y, 0.f);
    // 200 frames are more than six cycles of 30 frames, enough for a small error per cycle to add
    // up. The assertion ends the test at the first frame that differs, so one slip is not reported
    // 200 times.
    for (int i = 0; i < 200; ++i) {
        step();
        ASSERT_NEAR(b->getPosition().y, a->getPosition().y, 1e-3) << "frame " << frameNow();
    }
}

}  // namespace
