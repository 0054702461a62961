// The touch dispatcher on its own, with plain delegates: who is asked, in
// which order, who hears the later phases, and what changes of registration
// in the middle of a dispatch do.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CaseName.h"
#include "TouchProbe.h"
#include "eng/Log.h"
#include "eng/Touch.h"

using namespace eng;
using inputtest::Journal;
using inputtest::only;
using inputtest::Probe;

namespace {

// Sent with each event so that a touch can also give its y measured from the other edge: y 90
// becomes 480 - 90 = 390.
constexpr float kViewHeight = 480;

class DispatcherTest : public ::testing::Test {
protected:
    ~DispatcherTest() override {
        // The dispatcher gives up its references first, then the fixture its own, so the probes go
        // while the journal they write to still exists.
        dispatcher.removeAllDelegates();
        for (Probe* p : probes) p->release();
    }

    // The fixture keeps the creation reference of each probe until the end, so a test may go on
    // using the pointer after the probe is unregistered. The claims flag is the probe's answer to
    // a targeted began.
    Probe* probe(const std::string& name, bool claims = true) {
        probes.push_back(new Probe(name, journal, claims));
        return probes.back();
    }
    // Each helper sends one event with one finger, and the handlers have run by the time it
    // returns. The number is the pointer, not the touch id: down(0) twice gives ids 0 and 1.
    void down(int pointer, Vec2 p = {10, 10}) { dispatcher.handleTouches(TouchPhase::Began, {{pointer, p}}, kViewHeight); }
    void move(int pointer, Vec2 p = {12, 12}) { dispatcher.handleTouches(TouchPhase::Moved, {{pointer, p}}, kViewHeight); }
    void up(int pointer, Vec2 p = {12, 12}) { dispatcher.handleTouches(TouchPhase::Ended, {{pointer, p}}, kViewHeight); }

    TouchDispatcher dispatcher;
    Journal journal;
    std::vector<Probe*> probes;
};

// --- order ----------------------------------------------------------------------

struct Registration {
    const char* name;
    bool targeted;
    int priority;
    // Read only for targeted registrations; a standard one has no say in swallowing.
    bool swallows;
    bool claims;
};

struct OrderCase {
    const char* what;
    std::vector<Registration> registrations;  // in registration order
    Journal expected;                         // the began calls of one touch
};
INPUTTEST_PRINT_BY_WHAT(OrderCase)

class DispatchOrder : public DispatcherTest, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(DispatchOrder, BeganIsAskedInOrder) {
    // Registering in list order matters, as the order breaks ties between equal priorities.
    for (const Registration& r : GetParam().registrations) {
        Probe* p = probe(r.name, r.claims);
        if (r.targeted)
            dispatcher.addTargetedDelegate(p, r.priority, r.swallows);
        else
            dispatcher.addStandardDelegate(p, r.priority);
    }
    down(0);
    EXPECT_EQ(journal, GetParam().expected);
}

// Targeted handlers go first, so 50 beats a standard -500; within each kind the lower number goes
// first, and the later registration among equals. Hiding a touch takes both a claim and the
// swallow flag. In the last case scroll claims without swallowing, so later is asked; later claims
// and swallows, so the standard handler hears nothing.
const OrderCase kOrderCases[] = {
    {"targeted before standard whatever the priority",
     {{"std", false, -500, false, false}, {"tgt", true, 50, false, false}},
     {"tgt began 0", "std began 0"}},
    {"ascending priority",
     {{"p0", true, 0, false, false}, {"m5", true, -5, false, false}, {"p3", true, 3, false, false}},
     {"m5 began 0", "p0 began 0", "p3 began 0"}},
    {"latest registration first among equals",
     {{"a", true, 0, true, false}, {"b", true, 0, true, false}, {"c", true, 0, true, false}},
     {"c began 0", "b began 0", "a began 0"}},
    {"standard handlers by priority, then latest first",
     {{"s1", false, 0, false, false}, {"s2", false, 0, false, false}, {"s0", false, -1, false, false}},
     {"s0 began 0", "s2 began 0", "s1 began 0"}},
    {"a swallowing claim hides the touch from everyone after it",
     {{"later", true, 0, false, true}, {"modal", true, -128, true, true}, {"std", false, 0, false, false}},
     {"modal began 0"}},
    {"a swallowing handler that does not claim passes the touch on",
     {{"later", true, 0, false, true}, {"modal", true, -128, true, false}, {"std", false, 0, false, false}},
     {"modal began 0", "later began 0", "std began 0"}},
    {"a claim without swallowing passes the touch on",
     {{"later", true, 0, true, true}, {"scroll", true, -129, false, true}, {"std", false, 0, false, false}},
     {"scroll began 0", "later began 0"}},
};

INSTANTIATE_TEST_SUITE_P(Table, DispatchOrder, ::testing::ValuesIn(kOrderCases),
                         inputtest::ByWhat());

// --- later phases ---------------------------------------------------------------------

TEST_F(DispatcherTest, LaterPhasesGoOnlyToClaimersAndToStandardHandlersThatSawTheTouch) {
    Probe* claimer = probe("claimer");
    Probe* refuser = probe("refuser", false);
    Probe* canvas = probe("canvas");
    dispatcher.addTargetedDelegate(claimer, 0, false);
    // At -1 the refuser is asked before the claimer; its refusal costs only itself the later
    // phases.
    dispatcher.addTargetedDelegate(refuser, -1, false);
    // A standard handler gives no answer to a began, so having been shown the touch is enough for
    // it to get the rest.
    dispatcher.addStandardDelegate(canvas, 0);

    down(0);
    move(0);
    up(0);
    EXPECT_EQ(journal, (Journal{"refuser began 0", "claimer began 0", "canvas began 0", "claimer moved 0",
                                "canvas moved 0", "claimer ended 0", "canvas ended 0"}));
    EXPECT_EQ(dispatcher.activeTouchCount(), 0u);
}

TEST_F(DispatcherTest, ASwallowedTouchStaysHiddenFromStandardHandlersForItsWholeLife) {
    Probe* modal = probe("modal");
    Probe* canvas = probe("canvas");
    dispatcher.addStandardDelegate(canvas, 0);
    dispatcher.addTargetedDelegate(modal, -128, true);

    down(0);
    // The modal layer goes away in the middle of the touch: its touch does
    // not surface at the canvas.
    dispatcher.removeDelegate(modal);
    // That the touch was swallowed is remembered with the touch, so it outlasts the handler that
    // claimed it. The move and the end have no receiver left.
    move(0);
    up(0);
    EXPECT_TRUE(only(journal, "canvas").empty());
    EXPECT_EQ(journal, Journal{"modal began 0"});
}

TEST_F(DispatcherTest, AHandlerRegisteredDuringATouchNeverSeesIt) {
    Probe* canvas = probe("canvas");
    dispatcher.addStandardDelegate(canvas, 0);
    down(0);

    // A swallowing overlay arrives while the finger is down: the drag keeps
    // going to the canvas and the overlay hears nothing of it.
    Probe* overlay = probe("overlay");
    // By priority the overlay would be first, and it would swallow. Only the fact that touch 0
    // began before it arrived keeps it out.
    dispatcher.addTargetedDelegate(overlay, -128, true);
    move(0);
    up(0);
    EXPECT_EQ(journal, (Journal{"canvas began 0", "canvas moved 0", "canvas ended 0"}));

    journal.clear();
    // A touch that starts after the registration is the overlay's, and the canvas no longer hears
    // it.
    down(1);
    EXPECT_EQ(journal, Journal{"overlay began 1"});
}

TEST_F(DispatcherTest, StandardHandlersGetOneSetPerEventInIdOrder) {
    // It refuses, so its swallow flag has no effect and both touches go on to the canvas.
    Probe* one = probe("one", false);
    Probe* canvas = probe("canvas");
    dispatcher.addTargetedDelegate(one, 0, true);
    dispatcher.addStandardDelegate(canvas, 0);

    // Pointers 7 and 3 go down together; touch ids follow arrival.
    dispatcher.handleTouches(TouchPhase::Began, {{7, {1, 1}}, {3, {2, 2}}}, kViewHeight);
    // The event lists the pointers the other way round, but the set is sorted by touch id: pointer
    // 7 arrived first and is 0, pointer 3 is 1.
    dispatcher.handleTouches(TouchPhase::Moved, {{3, {5, 5}}, {7, {6, 6}}}, kViewHeight);
    // A set holds only the touches that changed in this event, so the canvas hears of 1 alone and
    // pointer 7 stays down.
    dispatcher.handleTouches(TouchPhase::Ended, {{3, {5, 5}}}, kViewHeight);
    EXPECT_EQ(only(journal, "canvas"), (Journal{"canvas began 0,1", "canvas moved 0,1", "canvas ended 1"}));
    // Targeted handlers are asked about each touch in a call of its own, even when the touches
    // arrive in one event.
    EXPECT_EQ(only(journal, "one"), (Journal{"one began 0", "one began 1"}));
    EXPECT_EQ(dispatcher.activeTouchCount(), 1u);
}

// --- touches ------------------------------------------------------------------------------

TEST_F(DispatcherTest, TouchesCarryIncreasingIdsAndBothCoordinateSystems) {
    Probe* p = probe("p");
    dispatcher.addTargetedDelegate(p, 0, true);
    // Counted references, because the dispatcher lets go of a touch when it ends and the ids and
    // places are read after that.
    std::vector<RefPtr<Touch>> seen;
    p->onBegan = [&](Touch* t) { seen.push_back(t); };

    down(0, {10, 100});
    Touch* first = dispatcher.findTouch(0);
    ASSERT_NE(first, nullptr);
    move(0, {15, 90});
    EXPECT_EQ(first->getLocation(), Vec2(15, 90));
    EXPECT_EQ(first->getPreviousLocation(), Vec2(10, 100));
    EXPECT_EQ(first->getStartLocation(), Vec2(10, 100));
    // The step since the previous place: (15 - 10, 90 - 100).
    EXPECT_EQ(first->getDelta(), Vec2(5, -10));
    EXPECT_EQ(first->getLocationInView(), Vec2(15, kViewHeight - 90));
    EXPECT_EQ(first->getStartLocationInView(), Vec2(10, kViewHeight - 100));
    up(0, {20, 80});
    // The end carries a position too, and the touch takes it over before it is let go.
    EXPECT_EQ(first->getLocation(), Vec2(20, 80));

    // The same finger again, and a second finger: new, higher ids.
    down(0);
    // Finger 0 is still down, so the ids 1 and 2 belong to two touches running side by side.
    down(1);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0]->getID(), 0);
    EXPECT_EQ(seen[1]->getID(), 1);
    EXPECT_EQ(seen[2]->getID(), 2);

    TouchSet set;
    set.add(seen[2]);
    set.add(seen[0]);
    set.add(seen[1]);
    // Adding a touch that is already in the set changes nothing, so four adds leave three touches.
    set.add(seen[0]);
    ASSERT_EQ(set.size(), 3u);
    // Order comes from the ids and not from the adds, which went 2, 0, 1, 0.
    EXPECT_EQ(set.first(), seen[0].get());
    int last = -1;
    for (Touch* t : set) {
        EXPECT_GT(t->getID(), last);
        last = t->getID();
    }
}

TEST_F(DispatcherTest, UnknownPointersAreIgnoredAndARepeatedDownCancelsTheOldTouch) {
    Probe* p = probe("p");
    dispatcher.addTargetedDelegate(p, 0, true);
    // No down came before, so there is no touch to move or end, and the handler is not called.
    move(5);
    up(5);
    EXPECT_TRUE(journal.empty());

    LogCapture log;
    down(0);
    down(0);  // the up was lost
    // The old touch is closed before the new one opens, so a handler is not left with a touch that
    // gets no end. The finger is the same, yet the new touch has the next id.
    EXPECT_EQ(journal, (Journal{"p began 0", "p cancelled 0", "p began 1"}));
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(dispatcher.activeTouchCount(), 1u);
}

TEST_F(DispatcherTest, CancelAllTouchesReachesClaimersAndStandardHandlers) {
    Probe* claimer = probe("claimer");
    Probe* canvas = probe("canvas");
    dispatcher.addTargetedDelegate(claimer, 0, false);
    dispatcher.addStandardDelegate(canvas, 0);
    down(0);
    down(1);
    journal.clear();

    dispatcher.cancelAllTouches();
    // The claimer gets one call for each touch, the standard handler one call with both touches in
    // a set.
    EXPECT_EQ(journal, (Journal{"claimer cancelled 0", "claimer cancelled 1", "canvas cancelled 0,1"}));
    EXPECT_EQ(dispatcher.activeTouchCount(), 0u);

    // Nothing is left claimed: the fingers' late ups go nowhere.
    journal.clear();
    up(0);
    up(1);
    // With no touch active, cancelling again calls nobody.
    dispatcher.cancelAllTouches();
    EXPECT_TRUE(journal.empty());
}

TEST_F(DispatcherTest, WhileDispatchIsOffNoTouchStartsButRunningOnesFinish) {
    Probe* p = probe("p");
    dispatcher.addTargetedDelegate(p, 0, true);
    down(0);
    dispatcher.setDispatchEvents(false);
    // This down is dropped, not postponed: the finger stays unknown, so its up below is ignored as
    // well.
    down(1);
    move(0);
    up(0);
    up(1);
    EXPECT_EQ(journal, (Journal{"p began 0", "p moved 0", "p ended 0"}));
    dispatcher.setDispatchEvents(true);
    down(1);
    // Id 1 and not 2: the dropped down used up no id.
    EXPECT_EQ(journal.back(), "p began 1");
}

// --- registration API ---------------------------------------------------------------------

TEST_F(DispatcherTest, SecondAddIsANoOpAndNoPriorityIsRememberedAcrossRegistrations) {
    Probe* a = probe("a", false);
    dispatcher.addTargetedDelegate(a, 5, true);
    // The first registration wins as a whole. Neither the priority nor the swallow flag nor the
    // kind changes through a later add; setPriority is the way to move a registered delegate.
    dispatcher.addTargetedDelegate(a, -50, false);
    dispatcher.addStandardDelegate(a, -60);
    EXPECT_EQ(dispatcher.delegateCount(), 1u);
    EXPECT_EQ(dispatcher.getPriority(a), 5);

    dispatcher.setPriority(a, -30);
    dispatcher.removeDelegate(a);
    EXPECT_FALSE(dispatcher.isRegistered(a));
    // An unregistered delegate reads as priority 0, so the value alone does not tell whether it is
    // registered.
    EXPECT_EQ(dispatcher.getPriority(a), 0);
    dispatcher.addTargetedDelegate(a, 1, true);
    // The new add counts in full; the -30 set before the removal has left no trace.
    EXPECT_EQ(dispatcher.getPriority(a), 1);

    down(0);
    EXPECT_EQ(journal, Journal{"a began 0"});  // asked once
}

TEST_F(DispatcherTest, RegistrationRetainsTheDelegate) {
    Probe* a = probe("a");
    unsigned before = a->retainCount();
    dispatcher.addTargetedDelegate(a, 0, true);
    EXPECT_EQ(a->retainCount(), before + 1);
    dispatcher.addTargetedDelegate(a, 0, true);
    // The add that does nothing must not retain either, since a single removal has to bring the
    // count back to where it was.
    EXPECT_EQ(a->retainCount(), before + 1);
    dispatcher.removeDelegate(a);
    EXPECT_EQ(a->retainCount(), before);
}

struct PriorityCase {
    const char* what;
    // Registered in this order, all targeted at the priority given.
    std::vector<std::pair<const char*, int>> registrations;
    std::vector<std::pair<const char*, int>> setPriorities;  // applied in order
    Journal expected;
};
INPUTTEST_PRINT_BY_WHAT(PriorityCase)

class SetPriorityOrder : public DispatcherTest, public ::testing::WithParamInterface<PriorityCase> {};

TEST_P(SetPriorityOrder, CountsAsAFreshRegistration) {
    // Names are kept as strings so that the search below compares text and not addresses.
    std::vector<std::pair<std::string, Probe*>> byName;
    for (const auto& [name, priority] : GetParam().registrations) {
        // All probes refuse, so the swallow flag hides nothing and the whole order shows in one
        // touch.
        Probe* p = probe(name, false);
        dispatcher.addTargetedDelegate(p, priority, true);
        byName.emplace_back(name, p);
    }
    for (const auto& [name, priority] : GetParam().setPriorities)
        for (auto& [n, p] : byName)
            if (n == name) dispatcher.setPriority(p, priority);
    down(0);
    EXPECT_EQ(journal, GetParam().expected);
}

// Setting a priority puts the delegate first among its equals, even when the number stays the
// same. In the last case the order starts as c, b, a; moving a gives a, c, b, and moving b gives
// b, a, c.
const PriorityCase kPriorityCases[] = {
    {"raised above everyone",
     {{"menu", -128}, {"modal", -128}},
     {{"menu", -130}},
     {"menu began 0", "modal began 0"}},
    {"the same priority again moves it first among its equals",
     {{"board", -128}, {"modal", -128}},
     {{"board", -128}},
     {"board began 0", "modal began 0"}},
    {"lowered behind a later registration",
     {{"a", -1}, {"b", 0}},
     {{"a", 0}},
     {"a began 0", "b began 0"}},
    {"two changes: the last one is first",
     {{"a", 0}, {"b", 0}, {"c", 0}},
     {{"a", 0}, {"b", 0}},
     {"b began 0", "a began 0", "c began 0"}},
};

INSTANTIATE_TEST_SUITE_P(Table, SetPriorityOrder, ::testing::ValuesIn(kPriorityCases),
                         inputtest::ByWhat());

TEST_F(DispatcherTest, MovesFollowTheCurrentOrderAfterAClaimerIsRaised) {
    Probe* scroll = probe("scroll");
    Probe* menu = probe("menu");
    Probe* shelf = probe("shelf");
    dispatcher.addTargetedDelegate(shelf, -127, false);
    dispatcher.addTargetedDelegate(menu, -128, false);
    dispatcher.addTargetedDelegate(scroll, -129, false);
    down(0);
    move(0);
    // The shelf keeps its claim on the running touch and only its place changes: third in the
    // first move, first in the second.
    dispatcher.setPriority(shelf, -130);
    move(0);
    // Read in rows: the press, the move before the change and the move after it.
    EXPECT_EQ(journal, (Journal{"scroll began 0", "menu began 0", "shelf began 0",         //
                                "scroll moved 0", "menu moved 0", "shelf moved 0",         //
                                "shelf moved 0", "scroll moved 0", "menu moved 0"}));
}

// --- changes during a dispatch ---------------------------------------------------------------

TEST_F(DispatcherTest, RemovalDuringBeganTakesEffectAtOnce) {
    Probe* first = probe("first", false);
    Probe* second = probe("second");
    Probe* canvas = probe("canvas");
    dispatcher.addStandardDelegate(canvas, 0);
    dispatcher.addTargetedDelegate(second, 0, false);
    dispatcher.addTargetedDelegate(first, -1, false);
    // Both removed handlers were still waiting for their turn in this very dispatch, one targeted
    // and one standard.
    first->onBegan = [&](Touch*) {
        dispatcher.removeDelegate(second);
        dispatcher.removeDelegate(canvas);
    };
    down(0);
    EXPECT_EQ(journal, Journal{"first began 0"});
    EXPECT_FALSE(dispatcher.isRegistered(second));
    // Only the handler that did the removing is left.
    EXPECT_EQ(dispatcher.delegateCount(), 1u);
}

TEST_F(DispatcherTest, ASelfRemovingSwallowerStillSwallowsAndHearsNoMore) {
    Probe* dialog = probe("dialog");
    Probe* below = probe("below");
    dispatcher.addTargetedDelegate(below, 0, true);
    dispatcher.addTargetedDelegate(dialog, -128, true);
    // The handler is already unregistered when it returns its claim, yet the claim still swallows.
    // If it did not, the press that closes a dialog would also press what lies below it.
    dialog->onBegan = [&](Touch*) { dispatcher.removeDelegate(dialog); };
    down(0);
    move(0);
    up(0);
    EXPECT_EQ(journal, Journal{"dialog began 0"});
}

TEST_F(DispatcherTest, RemovalDuringALaterPhaseSilencesTheRemovedHandler) {
    Probe* first = probe("first");
    Probe* drag = probe("drag");
    Probe* canvas = probe("canvas");
    dispatcher.addStandardDelegate(canvas, 0);
    dispatcher.addTargetedDelegate(drag, 1, false);
    dispatcher.addTargetedDelegate(first, 0, false);
    // A drag handler that turns itself off in its own move gets no end.
    drag->onOther = [&](Touch*) { dispatcher.removeDelegate(drag); };
    first->onOther = [&](Touch*) {
        // The hook runs at the move and at the end; the latest journal entry tells which, and the
        // move is let through.
        if (journal.back() == "first moved 0") return;
        dispatcher.removeDelegate(canvas);  // at the end: canvas hears no end
    };
    down(0);
    move(0);
    up(0);
    EXPECT_EQ(journal, (Journal{"first began 0", "drag began 0", "canvas began 0", "first moved 0", "drag moved 0",
                                "canvas moved 0", "first ended 0"}));
}

TEST_F(DispatcherTest, AdditionDuringDispatchWaitsForTheNextTouch) {
    // The trigger refuses, so the touches go on and the canvas shows that the dispatch was
    // completed.
    Probe* trigger = probe("trigger", false);
    Probe* newcomer = probe("newcomer");
    Probe* canvas = probe("canvas");
    dispatcher.addStandardDelegate(canvas, 0);
    dispatcher.addTargetedDelegate(trigger, 0, false);
    trigger->onBegan = [&](Touch*) {
        // With two fingers this runs twice, and the second add finds the newcomer registered and
        // does nothing.
        dispatcher.addTargetedDelegate(newcomer, -200, true);
        // The registration is known at once; only the delivery of touches waits.
        EXPECT_TRUE(dispatcher.isRegistered(newcomer));
    };
    // Two fingers in one event: the newcomer sees neither.
    dispatcher.handleTouches(TouchPhase::Began, {{0, {1, 1}}, {1, {2, 2}}}, kViewHeight);
    EXPECT_TRUE(only(journal, "newcomer").empty());
    EXPECT_EQ(only(journal, "canvas"), Journal{"canvas began 0,1"});

    journal.clear();
    // The newcomer is in place by now, so the hook has done its work.
    trigger->onBegan = nullptr;
    down(2);
    EXPECT_EQ(journal, Journal{"newcomer began 2"});
}

TEST_F(DispatcherTest, RemovedAndAddedBackInOneDispatchIsAFreshRegistration) {
    Probe* a = probe("a");
    Probe* b = probe("b", false);
    dispatcher.addTargetedDelegate(a, 0, false);
    dispatcher.addTargetedDelegate(b, -1, false);
    // Without the hook, a at 0 would be asked right after b at -1. Removed and added again it
    // counts as new, so touch 0 passes it by although the same object was registered when the
    // touch began.
    b->onBegan = [&](Touch*) {
        dispatcher.removeDelegate(a);
        dispatcher.addTargetedDelegate(a, -5, false);
    };
    down(0);
    move(0);
    // b refused touch 0 and a was not asked about it, so the move has no receiver.
    EXPECT_EQ(journal, Journal{"b began 0"});
    EXPECT_EQ(dispatcher.getPriority(a), -5);
    b->onBegan = nullptr;
    down(1);
    EXPECT_EQ(journal.back(), "b began 1");
    // At -5 a is now asked before b at -1.
    EXPECT_EQ(journal[journal.size() - 2], "a began 1");
}

TEST_F(DispatcherTest, SetPriorityDuringDispatchAppliesAfterIt) {
    Probe* a = probe("a", false);
    Probe* b = probe("b", false);
    dispatcher.addTargetedDelegate(a, 0, false);
    dispatcher.addTargetedDelegate(b, -1, false);
    // Unlike a removal followed by an add, this keeps a in the running dispatch: it is still asked
    // about touch 0, at its old place after b.
    b->onBegan = [&](Touch*) { dispatcher.setPriority(a, -10); };
    down(0);
    // The new number can be read at once, even though the order changes only for the next touch.
    EXPECT_EQ(dispatcher.getPriority(a), -10);
    b->onBegan = nullptr;
    down(1);
    EXPECT_EQ(journal, (Journal{"b began 0", "a began 0", "a began 1", "b began 1"}));
}

// A delegate whose last reference is the registration stays alive through
// the call in which it unregisters itself (ASan checks the use after).
class SelfRemover : public Ref, public TouchDelegate {
public:
    SelfRemover(TouchDispatcher& d, bool& destroyed) : dispatcher(d), destroyed(destroyed) {}
    ~SelfRemover() override { destroyed = true; }
    bool onTouchBegan(Touch*) override {
        dispatcher.removeDelegate(this);
        // Written and read through this object after it has unregistered, so the call itself
        // depends on the dispatcher still holding it.
        touched = !destroyed;  // still alive here
        return true;
    }
    // The standard path hands over sets through another call, so it needs the same proof.
    void onTouchesBegan(const TouchSet&) override {
        dispatcher.removeDelegate(this);
        touched = !destroyed;
    }
    TouchDispatcher& dispatcher;
    // Refers to a flag outside the object, so that the test can read it after the object is gone.
    bool& destroyed;
    bool touched = false;
};

TEST_F(DispatcherTest, ADelegateThatDropsItsLastReferenceLivesUntilItsCallReturns) {
    // Both kinds are tried, as each reaches its handler by a route of its own.
    for (bool targeted : {true, false}) {
        bool destroyed = false;
        auto* d = new SelfRemover(dispatcher, destroyed);
        if (targeted)
            dispatcher.addTargetedDelegate(d, 0, true);
        else
            dispatcher.addStandardDelegate(d, 0);
        d->release();  // the dispatcher's reference is the only one
        EXPECT_FALSE(destroyed);
        // The delegate may be freed before this returns, so from here on only the flag is read and
        // not the pointer.
        down(0);
        up(0);
        EXPECT_TRUE(destroyed) << (targeted ? "targeted" : "standard");
        EXPECT_EQ(dispatcher.delegateCount(), 0u);
    }
}

TEST_F(DispatcherTest, CancellingFromInsideAHandlerEndsTheDispatchCleanly) {
    Probe* first = probe("first");
    Probe* second = probe("second");
    dispatcher.addTargetedDelegate(second, 0, false);
    dispatcher.addTargetedDelegate(first, -1, false);
    down(0);
    // Set after the press, so it first runs in the handler's move, before the second handler has
    // had its turn.
    first->onOther = [&](Touch*) { dispatcher.cancelAllTouches(); };
    move(0);
    // The second handler gets a cancel in place of its move: the touch is already over when the
    // interrupted move would have reached it, and both handlers are cancelled once.
    EXPECT_EQ(journal, (Journal{"first began 0", "second began 0", "first moved 0", "first cancelled 0",
                                "second cancelled 0"}));
    EXPECT_EQ(dispatcher.activeTouchCount(), 0u);
}

}  // namespace
