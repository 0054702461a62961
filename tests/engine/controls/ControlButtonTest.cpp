// Control buttons in a running scene, driven by touches through the real
// dispatcher and director with stepped frames.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ControlsSupport.h"
#include "eng/ControlButton.h"
#include "eng/Director.h"
#include "eng/NineSliceSprite.h"
#include "eng/Sprite.h"
#include "eng/TextLabel.h"

using namespace eng;
using namespace controlstest;

namespace {

// The button used throughout: 100 x 40 centred on (160, 240), so its box is
// x 110..210, y 220..260 in the scene.
class ButtonTest : public ControlsTest {
protected:
    // The base SetUp has to come first, since the steps below already use scene and journal, which
    // this class does not declare. The journal handler is the first one put on the button, and a
    // later test removes it as id 1, so no other handler may be added before it.
    void SetUp() override {
        ControlsTest::SetUp();
        // The floor sits in the same scene and writes to the same journal. A touch the button does
        // not claim therefore shows up as "floor began" and "floor ended", and the order between
        // floor and button entries can be checked too.
        floor = FloorLayer::create(journal);
        scene->addChild(floor);
        parent = Node::create();
        scene->addChild(parent);
        button = makeButton();
        parent->addChild(button);
        button->addHandlerForControlEvents([this](Control*, unsigned e) { journal.push_back(eventName(e)); },
                                           ControlEvent::All);
    }

    // The 30 x 30 picture is stretched to the preferred size. The position is the middle of the
    // button because its anchor is (0.5, 0.5), so the box reaches 50 to each side of 160 and 20
    // above and below 240.
    static ControlButton* makeButton() {
        ControlButton* b = ControlButton::create(NineSliceSprite::createWithTexture(blankTexture(30, 30)));
        b->setPreferredSize(Size(100, 40));
        b->setPosition(Vec2(160, 240));
        return b;
    }

    // Plain pointers that own nothing: the scene tree keeps these nodes alive. Once the button
    // leaves its parent, the last reference may be gone, so a test that reads it afterwards must
    // hold a RefPtr of its own.
    FloorLayer* floor = nullptr;
    Node* parent = nullptr;
    ControlButton* button = nullptr;
};

// --- event scripts ---------------------------------------------------------------

struct ScriptCase {
    const char* what;
    std::vector<TouchStep> steps;
    Journal expected;  // control events and floor touches, in order
};
CONTROLSTEST_PRINT_BY_WHAT(ScriptCase)

class ButtonScriptTest : public ButtonTest, public ::testing::WithParamInterface<ScriptCase> {};

// The last three checks hold for every script, whether the touch was released inside, released
// outside, cancelled or never claimed: no touch may leave the button pushed or highlighted behind
// it.
TEST_P(ButtonScriptTest, SendsTheEventsOfTheTouch) {
    play(director, GetParam().steps);
    EXPECT_EQ(journal, GetParam().expected) << join(journal);
    EXPECT_FALSE(button->isPushed());
    EXPECT_FALSE(button->isHighlighted());
    EXPECT_EQ(button->getState(), ControlState::Normal);
}

// The box edges count as inside: (210, 260) and (110, 220) are opposite corners and still give
// "up-inside", while y 219 is one below the edge at 220 and misses. In the long drag, 150 is
// inside, 300 is the first point outside and sends "drag-exit", 310 is still outside and sends
// "drag-outside", 170 comes back with "drag-enter" and 171 is a plain "drag-inside". Who owns a
// touch is settled when it goes down: the one that starts at x 100 stays with the floor even after
// it moves onto the button.
INSTANTIATE_TEST_SUITE_P(
    Scripts, ButtonScriptTest,
    ::testing::Values(
        ScriptCase{"tap inside", {down(160, 240), up(160, 240)}, {"down", "up-inside"}},
        ScriptCase{"tap on the corner of the box", {down(210, 260), up(110, 220)}, {"down", "up-inside"}},
        ScriptCase{"release outside",
                   {down(160, 240), move(300, 240), up(300, 240)},
                   {"down", "drag-exit", "up-outside"}},
        ScriptCase{"drag out and back in",
                   {down(160, 240), move(150, 240), move(300, 240), move(310, 240), move(170, 250), move(171, 250),
                    up(171, 250)},
                   {"down", "drag-inside", "drag-exit", "drag-outside", "drag-enter", "drag-inside", "up-inside"}},
        ScriptCase{"cancelled touch", {down(160, 240), move(165, 240), cancel(165, 240)},
                   {"down", "drag-inside", "cancel"}},
        ScriptCase{"touch beside the button falls through",
                   {down(100, 240), move(160, 240), up(160, 240)},
                   {"floor began", "floor ended"}},
        ScriptCase{"touch just below the box falls through",
                   {down(160, 219), up(160, 219)},
                   {"floor began", "floor ended"}}),
    ByWhat());

// Pushed and highlighted are separate. Pushed lasts from touch-down to release wherever the finger
// goes, while the highlight is lost at x 300 and returns at x 160. The touch is played in pieces
// so that the state between the steps can be read.
TEST_F(ButtonTest, HighlightFollowsTheFingerAndClearsOnRelease) {
    play(director, {down(160, 240)});
    EXPECT_TRUE(button->isPushed());
    EXPECT_EQ(button->getState(), ControlState::Highlighted);
    play(director, {move(300, 240)});
    EXPECT_TRUE(button->isPushed());
    EXPECT_EQ(button->getState(), ControlState::Normal);
    play(director, {move(160, 240)});
    EXPECT_EQ(button->getState(), ControlState::Highlighted);
    play(director, {up(160, 240)});
    EXPECT_FALSE(button->isPushed());
    EXPECT_EQ(button->getState(), ControlState::Normal);
    EXPECT_FLOAT_EQ(button->getScale(), 1.f) << "zoom on touch-down is off by default";
}

// The scale is read only after five more frames, both on the way up to 1.1 and on the way back to
// 1, so the test does not ask for the new scale in the same frame as the touch.
TEST_F(ButtonTest, ZoomOnTouchDownScalesWhileHighlighted) {
    button->setZoomOnTouchDown(true);
    play(director, {down(160, 240)});
    director->runFrames(5);
    EXPECT_FLOAT_EQ(button->getScale(), 1.1f);
    play(director, {up(160, 240)});
    director->runFrames(5);
    EXPECT_FLOAT_EQ(button->getScale(), 1.f);
}

// A second finger cannot press a button that is already pressed.
TEST_F(ButtonTest, ClaimsOneTouchAtATime) {
    // Touches are only queued here, and stepFrame delivers them, so each one gets a frame of its
    // own. Both 150 and 170 lie inside the box: finger 1 is turned down because finger 0 holds the
    // button, not because it misses. Its whole touch goes to the floor, and its release must not
    // end the press of finger 0.
    director->queueTouches(TouchPhase::Began, {{0, {150, 240}}});
    director->stepFrame();
    director->queueTouches(TouchPhase::Began, {{1, {170, 240}}});
    director->stepFrame();
    director->queueTouches(TouchPhase::Ended, {{1, {170, 240}}});
    director->stepFrame();
    EXPECT_EQ(journal, (Journal{"down", "floor began", "floor ended"})) << join(journal);
    EXPECT_TRUE(button->isPushed());
    director->queueTouches(TouchPhase::Ended, {{0, {150, 240}}});
    director->stepFrame();
    EXPECT_EQ(journal.back(), "up-inside");
}

// Going to the background cancels every touch: the press ends with a
// cancel event and the button takes the next tap.
TEST_F(ButtonTest, GoingToTheBackgroundCancelsThePress) {
    // No frame is stepped between didEnterBackground and the checks, so the cancel has to happen
    // within that call and not wait in the queue.
    play(director, {down(160, 240)});
    director->didEnterBackground();
    EXPECT_FALSE(button->isPushed());
    EXPECT_EQ(button->getState(), ControlState::Normal);
    director->willEnterForeground();
    // The first up belongs to the touch that was already cancelled and must add nothing to the
    // journal. Only the down and up after it make a new tap, which gives the closing "down" and
    // "up-inside".
    play(director, {up(160, 240), down(160, 240), up(160, 240)});
    EXPECT_EQ(journal, (Journal{"down", "cancel", "down", "up-inside"})) << join(journal);
}

// --- who claims ---------------------------------------------------------------------

struct ClaimCase {
    const char* what;
    // Runs on the finished fixture, after the button is on the stage and before the touch, so each
    // case also checks that a change made to a registered button or its parent is noticed.
    std::function<void(ControlButton*, Node* parent)> setup;
    // Where the finger goes down and up, in scene coordinates and not in the button's own space.
    Vec2 at;
    bool claims;
};
CONTROLSTEST_PRINT_BY_WHAT(ClaimCase)

class ButtonClaimTest : public ButtonTest, public ::testing::WithParamInterface<ClaimCase> {};

// Exactly one side gets the touch: what the button does not claim must reach the floor, not
// vanish. The body reads only the journal after the touch, because in the case that takes the
// button off the stage the fixture's pointer may no longer be valid.
TEST_P(ButtonClaimTest, ClaimsOnlyWhenEnabledVisibleAndHit) {
    GetParam().setup(button, parent);
    const Vec2 at = GetParam().at;
    play(director, {down(at.x, at.y), up(at.x, at.y)});
    if (GetParam().claims)
        EXPECT_EQ(journal, (Journal{"down", "up-inside"})) << join(journal);
    else
        EXPECT_EQ(journal, (Journal{"floor began", "floor ended"})) << join(journal);
}

// The hit points follow from the drawn box. Scaled by 2, the button covers x 60..260, y 200..280,
// so (255, 275) hits. Scaled by 0.5, it covers x 135..185, and 200 misses. Under a parent scaled
// by 0.5 the centre moves to (80, 120). After a quarter turn, width and height swap to x 140..180,
// y 190..290, so (160, 285) hits and (200, 240) no longer does.
INSTANTIATE_TEST_SUITE_P(
    Claims, ButtonClaimTest,
    ::testing::Values(
        ClaimCase{"enabled and visible", [](ControlButton*, Node*) {}, {160, 240}, true},
        ClaimCase{"disabled", [](ControlButton* b, Node*) { b->setEnabled(false); }, {160, 240}, false},
        ClaimCase{"enabled again", [](ControlButton* b, Node*) { b->setEnabled(false); b->setEnabled(true); },
                  {160, 240}, true},
        ClaimCase{"selected still claims", [](ControlButton* b, Node*) { b->setSelected(true); }, {160, 240}, true},
        ClaimCase{"hidden", [](ControlButton* b, Node*) { b->setVisible(false); }, {160, 240}, false},
        ClaimCase{"parent hidden", [](ControlButton*, Node* p) { p->setVisible(false); }, {160, 240}, false},
        ClaimCase{"scaled to zero", [](ControlButton* b, Node*) { b->setScale(0); }, {160, 240}, false},
        ClaimCase{"scaled up, hit beyond the unscaled box", [](ControlButton* b, Node*) { b->setScale(2); },
                  {255, 275}, true},
        ClaimCase{"scaled down, hit inside the unscaled box only", [](ControlButton* b, Node*) { b->setScale(0.5f); },
                  {200, 240}, false},
        // Nothing is drawn under a parent squashed to nothing; its node space
        // cannot be reached from a touch.
        ClaimCase{"parent scaled to zero", [](ControlButton*, Node* p) { p->setScale(0); }, {160, 240}, false},
        ClaimCase{"parent scaled, hit in the drawn box",
                  [](ControlButton*, Node* p) { p->setScale(0.5f); }, {80, 120}, true},
        ClaimCase{"turned a quarter, hit in the turned box", [](ControlButton* b, Node*) { b->setRotation(90); },
                  {160, 285}, true},
        ClaimCase{"turned a quarter, hit where it no longer is", [](ControlButton* b, Node*) { b->setRotation(90); },
                  {200, 240}, false},
        ClaimCase{"taken off the stage", [](ControlButton* b, Node*) { b->removeFromParent(); }, {160, 240}, false}),
    ByWhat());

// --- priorities ------------------------------------------------------------------------

TEST_F(ButtonTest, RegistersSwallowingAtTheMenuPriority) {
    TouchDispatcher* dispatcher = director->getTouchDispatcher();
    // Nothing in the test registers the button: being added below the running scene is enough. The
    // test that takes it off the stage checks the other half.
    EXPECT_TRUE(dispatcher->isRegistered(button));
    EXPECT_EQ(dispatcher->getPriority(button), -128);
    // Swallowing: a standard handler below never sees the touch.
    play(director, {down(160, 240), up(160, 240)});
    EXPECT_EQ(journal, (Journal{"down", "up-inside"}));
}

TEST_F(ButtonTest, LosesToAPopLayerAddedLaterAndWinsWhenRaised) {
    // The pop layer has the same priority as the button, so only the order of adding decides, and
    // the later one is asked first. Lower numbers are asked before higher ones, which is why -129
    // is enough for the button to win further down.
    FloorLayer* pop = FloorLayer::create(journal, -128);
    pop->name = "pop";
    scene->addChild(pop);
    play(director, {down(160, 240), up(160, 240)});
    EXPECT_EQ(journal, (Journal{"pop began", "pop ended"})) << join(journal);

    journal.clear();
    // The new priority has to reach the dispatcher at once, for a button that is already
    // registered. The next line reads it back before any frame is stepped.
    button->setDefaultTouchPriority(-129);
    EXPECT_EQ(director->getTouchDispatcher()->getPriority(button), -129);
    play(director, {down(160, 240), up(160, 240)});
    EXPECT_EQ(journal, (Journal{"down", "up-inside"})) << join(journal);
}

TEST_F(ButtonTest, UnregistersWhenItLeavesTheStageMidTouch) {
    play(director, {down(160, 240)});
    // The parent holds the last reference, so without this one the button would be gone before the
    // checks below read it.
    RefPtr<ControlButton> keep(button);
    button->removeFromParent();
    EXPECT_FALSE(director->getTouchDispatcher()->isRegistered(button));
    EXPECT_FALSE(button->isPushed());
    play(director, {up(160, 240)});
    // Leaving the stage ends the press without a "cancel" event, and the later release reaches
    // nobody: the floor never got this touch's beginning, so it does not get its end either.
    EXPECT_EQ(journal, (Journal{"down"})) << join(journal);
}

// --- handlers -----------------------------------------------------------------------------

// The handler removes the button and drops the last reference to itself
// and to the button; both stay alive until the call returns (ASan checks).
TEST_F(ButtonTest, HandlerMayRemoveTheButtonAndReleaseItsTarget) {
    auto* target = new EventTarget(journal);  // only this reference
    button->addTargetWithActionForControlEvents(target, ENG_CONTROL(EventTarget::onEvent),
                                                ControlEvent::TouchUpInside);
    // The function being run is a member of the target, and the target gives up its last reference
    // inside it. Whoever sends the event therefore has to hold both the sender and the target
    // until the call is over.
    target->then = [this, target](Ref* sender, unsigned) {
        EXPECT_EQ(sender, button);
        button->removeFromParent();  // the parent held the last reference
        target->release();
        // Both are still usable here.
        journal.push_back(std::to_string(static_cast<ControlButton*>(sender)->getContentSize().width));
    };
    play(director, {down(160, 240), up(160, 240)});
    // From here on neither the button nor the target may be used. One more frame runs without
    // them, so anything that still pointed to either would be reached now.
    director->stepFrame();
    // One "up-inside" comes from the fixture's handler and one from the target. The last entry is
    // the width of 100 as std::to_string writes a floating point number, with six decimals.
    EXPECT_EQ(journal, (Journal{"down", "up-inside", "up-inside", "100.000000"})) << join(journal);
    // The two children left are the floor and the now empty parent.
    EXPECT_EQ(scene->getChildrenCount(), 2u);
    EXPECT_EQ(parent->getChildrenCount(), 0u);
}

TEST_F(ButtonTest, TargetsAreKeptOncePerActionAndCanBeRemoved) {
    RefPtr<EventTarget> target(EventTarget::create(journal));
    // With that handler gone, each journal entry stands for one call of the target, so a doubled
    // registration would show as a doubled entry.
    button->removeHandler(1);  // the fixture's journal handler
    button->addTargetWithActionForControlEvents(target, ENG_CONTROL(EventTarget::onEvent), ControlEvent::TouchDown);
    // The same target and action again, with a wider set of events: the sets are merged rather
    // than a second entry made. "down" is therefore sent once although it was asked for twice, and
    // "up-inside" is added.
    button->addTargetWithActionForControlEvents(target, ENG_CONTROL(EventTarget::onEvent),
                                                ControlEvent::TouchDown | ControlEvent::TouchUpInside);
    play(director, {down(160, 240), up(160, 240)});
    EXPECT_EQ(journal, (Journal{"down", "up-inside"}));
    EXPECT_EQ(target->retainCount(), 1u) << "targets are not retained";

    journal.clear();
    // Only the named event is taken away. The pair of target and action stays registered for
    // TouchUpInside, as the second tap shows.
    button->removeTargetWithActionForControlEvents(target, ENG_CONTROL(EventTarget::onEvent),
                                                   ControlEvent::TouchDown);
    play(director, {down(160, 240), up(160, 240)});
    EXPECT_EQ(journal, (Journal{"up-inside"}));
}

TEST_F(ButtonTest, HandlerRemovedDuringASendIsNotCalledAndOneAddedWaits) {
    int second = 0;
    int added = 0;
    int secondId = 0;
    // This handler is added before the one it removes, so it runs first and takes the other out
    // before its turn. secondId is captured by reference because it gets its value only after this
    // call.
    button->addHandlerForControlEvents(
        [&](Control* c, unsigned) {
            c->removeHandler(secondId);
            c->addHandlerForControlEvents([&](Control*, unsigned) { ++added; }, ControlEvent::TouchUpInside);
        },
        ControlEvent::TouchUpInside);
    secondId = button->addHandlerForControlEvents([&](Control*, unsigned) { ++second; }, ControlEvent::TouchUpInside);
    button->sendActionsForControlEvents(ControlEvent::TouchUpInside);
    EXPECT_EQ(second, 0);
    EXPECT_EQ(added, 0);
    // In this second send the handler removes an id that is already gone, which must do no harm,
    // and adds yet another handler that again has to wait. Only the one added during the first
    // send runs, so the count is 1 and not 2.
    button->sendActionsForControlEvents(ControlEvent::TouchUpInside);
    EXPECT_EQ(added, 1);
}

// A segmented control disables the pressed button in its touch-down handler:
// the release sends nothing and the button stays disabled.
TEST_F(ButtonTest, ButtonDisabledDuringTheTouchStaysDisabledAndSendsNoRelease) {
    // The touch stays claimed after the button is disabled: the move and the release send no
    // event, not even "cancel", and do not fall through to the floor. The end of the touch must
    // not put the state back to normal either.
    button->addHandlerForControlEvents([](Control* c, unsigned) { c->setEnabled(false); }, ControlEvent::TouchDown);
    play(director, {down(160, 240), move(170, 240), up(170, 240)});
    EXPECT_EQ(journal, (Journal{"down"})) << join(journal);
    EXPECT_EQ(button->getState(), ControlState::Disabled);
    EXPECT_FALSE(button->isPushed());
}

// --- state fall-back ---------------------------------------------------------------------

struct StateLook {
    const char* what;
    // Gets a fresh button in the normal state each time, so the calls in it alone lead to the
    // expected state.
    std::function<void(ControlButton*)> reach;  // from normal to the state
    ControlState expected;
};
CONTROLSTEST_PRINT_BY_WHAT(StateLook)

const std::vector<StateLook>& stateLooks() {
    // The combined entries fix which state wins when several flags are set: disabled before
    // highlighted, and highlighted before selected. The last entry shows that setState to normal
    // clears flags set earlier, here both the disabled and the selected one.
    static const std::vector<StateLook> looks = {
        {"normal", [](ControlButton*) {}, ControlState::Normal},
        {"highlighted", [](ControlButton* b) { b->setHighlighted(true); }, ControlState::Highlighted},
        {"selected", [](ControlButton* b) { b->setSelected(true); }, ControlState::Selected},
        {"disabled", [](ControlButton* b) { b->setEnabled(false); }, ControlState::Disabled},
        {"highlighted and selected",
         [](ControlButton* b) {
             b->setSelected(true);
             b->setHighlighted(true);
         },
         ControlState::Highlighted},
        {"disabled, highlighted and selected",
         [](ControlButton* b) {
             b->setSelected(true);
             b->setHighlighted(true);
             b->setEnabled(false);
         },
         ControlState::Disabled},
        {"state setter to selected", [](ControlButton* b) { b->setState(ControlState::Selected); },
         ControlState::Selected},
        {"state setter back to normal",
         [](ControlButton* b) {
             b->setEnabled(false);
             b->setSelected(true);
             b->setState(ControlState::Normal);
         },
         ControlState::Normal},
    };
    return looks;
}

struct FallbackCase {
    const char* what;
    // A state missing from this set should show the normal parts, and if normal is missing too,
    // nothing at all.
    std::set<ControlState> given;  // states that get their own background and title
};
CONTROLSTEST_PRINT_BY_WHAT(FallbackCase)

const char* stateName(ControlState s) {
    // The names also serve as the title texts, so the text on a button tells which state's title
    // is being shown. The return after the switch is only reached by a value outside the four
    // states.
    switch (s) {
        case ControlState::Normal: return "normal";
        case ControlState::Highlighted: return "highlighted";
        case ControlState::Disabled: return "disabled";
        case ControlState::Selected: return "selected";
    }
    return "?";
}

class ButtonFallbackTest : public ControlsTest, public ::testing::WithParamInterface<FallbackCase> {};

TEST_P(ButtonFallbackTest, ShowsTheStatesOwnPartsElseTheNormalOnes) {
    const std::set<ControlState>& given = GetParam().given;
    for (const StateLook& look : stateLooks()) {
        SCOPED_TRACE(look.what);
        // A new button for each look, so no flag or part from the round before can affect the
        // result.
        ControlButton* b = ControlButton::create();
        std::map<ControlState, NineSliceSprite*> backgrounds;
        std::map<ControlState, Node*> titles;
        for (ControlState s : given) {
            backgrounds[s] = NineSliceSprite::createWithTexture(blankTexture(20, 20));
            b->setBackgroundSpriteForState(backgrounds[s], s);
            b->setTitleForState(stateName(s), s);
            titles[s] = b->getTitleLabelForState(s);
        }
        scene->addChild(b);
        // The parts are set while the button is still normal, and the state changes afterwards, so
        // this checks that a state change switches parts that are already in place.
        look.reach(b);
        // Everything below derives its expectation from this state, so a wrong one stops the test
        // here instead of failing in many confusing ways.
        ASSERT_EQ(b->getState(), look.expected);

        // The rule under test: the state's own parts, else the normal ones, else none. With only
        // normal and highlighted given, a disabled button shows the normal parts. With only
        // disabled given, a highlighted one falls back to normal, finds nothing there, and both
        // expected pointers are null and the title is empty.
        const ControlState shownFrom = given.count(look.expected) ? look.expected : ControlState::Normal;
        NineSliceSprite* expectedBackground = given.count(shownFrom) ? backgrounds[shownFrom] : nullptr;
        Node* expectedTitle = given.count(shownFrom) ? titles[shownFrom] : nullptr;
        EXPECT_EQ(b->getBackgroundSprite(), expectedBackground);
        EXPECT_EQ(b->getBackgroundSpriteForState(look.expected), expectedBackground);
        EXPECT_EQ(b->getTitleLabel(), expectedTitle);
        EXPECT_EQ(b->getTitleForState(look.expected), given.count(shownFrom) ? stateName(shownFrom) : "");
        // Exactly the chosen parts are visible.
        for (auto& [s, bg] : backgrounds) EXPECT_EQ(bg->isVisible(), bg == expectedBackground) << stateName(s);
        for (auto& [s, t] : titles) EXPECT_EQ(t->isVisible(), t == expectedTitle) << stateName(s);
        // The cast also gives null for a null title, so the text is compared only when a title is
        // expected.
        if (auto* label = dynamic_cast<TextLabel*>(expectedTitle)) {
            EXPECT_EQ(label->getString(), stateName(shownFrom));
        }
        // The button may be destroyed here, as nothing in the test holds a reference to it, so it
        // must stay the last use of b in the round.
        b->removeFromParent();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Fallback, ButtonFallbackTest,
    ::testing::Values(FallbackCase{"normal only", {ControlState::Normal}},
                      FallbackCase{"normal and highlighted", {ControlState::Normal, ControlState::Highlighted}},
                      FallbackCase{"normal and disabled", {ControlState::Normal, ControlState::Disabled}},
                      FallbackCase{"every state",
                                   {ControlState::Normal, ControlState::Highlighted, ControlState::Disabled,
                                    ControlState::Selected}},
                      FallbackCase{"disabled only", {ControlState::Disabled}}),
    ByWhat());

TEST_F(ControlsTest, ReplacingAStatesBackgroundRemovesTheOldOne) {
    ControlButton* b = ControlButton::create();
    // Held by its own reference because it loses its parent below and is still asked for it
    // afterwards. The second background needs none while the button keeps it as a child.
    RefPtr<NineSliceSprite> first(NineSliceSprite::createWithTexture(blankTexture(20, 20)));
    NineSliceSprite* second = NineSliceSprite::createWithTexture(blankTexture(20, 20));
    b->setBackgroundSpriteForState(first, ControlState::Normal);
    b->setBackgroundSpriteForState(first, ControlState::Highlighted);  // shared by two states
    b->setBackgroundSpriteForState(second, ControlState::Normal);
    EXPECT_EQ(first->getParent(), b) << "still used by the highlighted state";
    // Null clears the state's own background. That was the last use of the first sprite, so it
    // leaves the button, and the highlighted state falls back to the normal one, which is now the
    // second sprite.
    b->setBackgroundSpriteForState(nullptr, ControlState::Highlighted);
    EXPECT_EQ(first->getParent(), nullptr);
    b->setHighlighted(true);
    EXPECT_EQ(b->getBackgroundSprite(), second);

    // Removed from outside: forgotten at once.
    b->removeAllChildren();
    EXPECT_EQ(b->getBackgroundSprite(), nullptr);
    EXPECT_EQ(b->getBackgroundSpriteForState(ControlState::Normal), nullptr);
    b->setEnabled(false);  // lays out again without touching the removed parts
}

// --- layout, colour and opacity ------------------------------------------------------------

TEST_F(ControlsTest, PreferredSizeStretchesTheBackgroundAroundTheCentre) {
    NineSliceSprite* bg = NineSliceSprite::createWithTexture(blankTexture(30, 20));
    ControlButton* b = ControlButton::create(bg);
    EXPECT_EQ(b->getContentSize(), Size(30, 20)) << "the natural size without a preferred size";
    b->setPreferredSize(Size(90, 50));
    EXPECT_EQ(b->getContentSize(), Size(90, 50));
    EXPECT_EQ(bg->getContentSize(), Size(90, 50));
    EXPECT_EQ(bg->getPosition(), Vec2(45, 25));
    EXPECT_EQ(bg->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(b->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_FALSE(b->isIgnoreAnchorPointForPosition());
}

TEST_F(ControlsTest, TitleButtonIsSizedToItsTextPlusMargins) {
    ControlButton* b = ControlButton::create("Play", "Arial", 20);
    auto* label = dynamic_cast<TextLabel*>(b->getTitleLabel());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), "Play");
    EXPECT_EQ(label->getFontName(), "Arial");
    const Size text = label->getContentSize();
    // Without this, text measured as empty would still pass the size check below, with the margins
    // alone.
    ASSERT_GT(text.width, 0);
    // The margins add 48 to the width and 24 to the height, shared evenly because the label is
    // centred. They do not depend on the kind of title: the plain 10 x 10 node below gives 58 x
    // 34.
    EXPECT_EQ(b->getContentSize(), Size(text.width + 48, text.height + 24));
    EXPECT_EQ(label->getPosition(), Vec2(b->getContentSize().width / 2, b->getContentSize().height / 2));

    // Any node serves as a title.
    Node* plain = Node::create();
    plain->setContentSize(Size(10, 10));
    ControlButton* withNode = ControlButton::create(plain, nullptr);
    EXPECT_EQ(withNode->getTitleLabel(), plain);
    EXPECT_EQ(withNode->getContentSize(), Size(58, 34));
}

TEST_F(ControlsTest, ColourAndOpacityGoToBackgroundsAndTitlesOnly) {
    ControlButton* b = ControlButton::create(NineSliceSprite::createWithTexture(blankTexture(20, 20)));
    b->setTitleForState("x", ControlState::Normal);
    Sprite* logo = Sprite::createWithTexture(blankTexture(4, 4));  // a game's picture on the button
    b->addChild(logo);
    b->setOpacity(90);
    b->setColor(Color3B(10, 20, 30));
    // Added after the opacity and colour were set, and for a state that is not showing, yet it has
    // to take on both. The loop checks it together with the background that was there before.
    NineSliceSprite* later = NineSliceSprite::createWithTexture(blankTexture(20, 20));
    b->setBackgroundSpriteForState(later, ControlState::Disabled);

    for (NineSliceSprite* bg : {b->getBackgroundSpriteForState(ControlState::Normal), later}) {
        EXPECT_EQ(bg->getOpacity(), 90);
        EXPECT_EQ(bg->getColor(), Color3B(10, 20, 30));
    }
    EXPECT_EQ(b->getTitleLabel()->getOpacity(), 90);
    EXPECT_EQ(b->getTitleLabel()->getColor(), Color3B(10, 20, 30));
    EXPECT_EQ(logo->getOpacity(), 255) << "no cascade to other children";
    EXPECT_EQ(logo->getColor(), Color3B::WHITE);

    // A title colour of the state wins over the button's.
    b->setTitleColorForState(Color3B(200, 0, 0), ControlState::Normal);
    EXPECT_EQ(b->getTitleLabel()->getColor(), Color3B(200, 0, 0));
}

TEST_F(ControlsTest, BuildersAcceptMissingParts) {
    // The cast picks the overload that takes only a background. A null one still gives a usable
    // button, with no background and a size of zero.
    ControlButton* none = ControlButton::create(static_cast<NineSliceSprite*>(nullptr));
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->getBackgroundSprite(), nullptr);
    EXPECT_EQ(none->getContentSize(), Size());
    EXPECT_EQ(NineSliceSprite::create("no/such/picture.png"), nullptr);
    // A background that already has a parent is refused, not stolen.
    Node* other = Node::create();
    NineSliceSprite* owned = NineSliceSprite::createWithTexture(blankTexture(20, 20));
    other->addChild(owned);
    none->setBackgroundSpriteForState(owned, ControlState::Normal);
    EXPECT_EQ(owned->getParent(), other);
    EXPECT_EQ(none->getBackgroundSprite(), nullptr);
}

}  // namespace
