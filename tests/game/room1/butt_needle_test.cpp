// Room 1's treatment played through the real touch dispatcher: the scene's
// set-up, the syringe put together and filled, the steps in order with
// wrong drags refused, the timed injection with its retries, the swab and
// the end of the visit up to the result scene.
#include <string>

#include "Room1Fixture.h"
#include "dialogs/UI_CheerfulBalloon.h"
#include "dialogs/UI_Congratulations.h"
#include "eng/Menu.h"
#include "eng/Settings.h"
#include "state/EconomyKeys.h"
#include "state/GameSharedService.h"
#include "hospital/KR_DisplayScene.h"

namespace {

using room1test::Room1Test;

// Each test starts a KR_ButtNeedleScene with runRoom, drives it with drags and taps, and reads the
// scene's getters for positions, pictures, touch flags, plunger mode and pending steps. The steps
// carry the indices 0 to 5 and close in order: barrel, needle, vial, cotton, injection, swab. Each
// step helper leaves the state the next one starts from, so they have to be called in that order.
// Animations advance with the director's runSeconds, while the speed of a push is judged on
// eng::Clock, which the tests set separately. The Room1Injection fixture shares the route to the
// injection and the checks after a failed attempt.
bool isDimmed(const eng::Node* node) {
    const eng::Color3B colour = node->getColor();
    return colour.r == 50 && colour.g == 50 && colour.b == 50;
}
// White is the untinted colour. A sprite caught part-way between 50 and 255 is neither lit nor
// dimmed, so a check made during a colour fade fails both ways.
bool isLit(const eng::Node* node) {
    const eng::Color3B colour = node->getColor();
    return colour.r == 255 && colour.g == 255 && colour.b == 255;
}
// Finds the first direct child that is a T or derives from it; grandchildren are not searched. A
// null parent gives nullptr, so the caller's expectation fails instead of the test crashing.
template <class T>
T* childOfType(eng::Node* parent) {
    if (!parent) return nullptr;
    for (eng::Node* child : parent->getChildren())
        if (T* typed = dynamic_cast<T*>(child)) return typed;
    return nullptr;
}
// Counts direct child sprites whose texture name contains the text. Because it is a substring
// match, "tishi" counts tishi2.png and tishi3.png alike, while a full name counts just that
// picture. Children that are not sprites or have no texture are skipped.
int childrenNamed(eng::Node* parent, const std::string& picture) {
    int count = 0;
    if (!parent) return 0;
    for (eng::Node* child : parent->getChildren()) {
        auto* sprite = dynamic_cast<eng::Sprite*>(child);
        if (sprite && sprite->getTexture() && sprite->getTexture()->getDebugName().find(picture) != std::string::npos)
            ++count;
    }
    return count;
}

TEST_F(Room1Test, SetUpLaysOutThePatientTheTrayAndTheToolsWithOnlyTheBarrelUp) {
    // The patient has to be chosen before the scene is built; index 3 is what leads to
    // rw3_pigu.png below.
    GameSharedService::getGameInstance()->patientIndex = 3;
    KR_ButtNeedleScene* room = runRoom();
    ASSERT_NE(room, nullptr);
    EXPECT_TRUE(loggedEvent("KR_ButtNeedleScene"));
    EXPECT_EQ(pictureOf(room->getPatientPicture()), "rw3_pigu.png");
    EXPECT_EQ(room->getPatientPicture()->getPosition(), eng::Vec2(0, -90));

    // The tray has slid in from the right.
    EXPECT_NEAR(room->getTray()->getPosition().x, 160, 1e-3);
    EXPECT_NEAR(room->getTray()->getPosition().y, 216, 1e-3);

    TZTouchableSprite* barrel = room->getBarrel();
    EXPECT_EQ(barrel->getPosition(), eng::Vec2(80, 480 * 0.17f));
    EXPECT_FLOAT_EQ(barrel->getRotation(), 30);
    EXPECT_TRUE(barrel->isTouchEnabled());
    EXPECT_TRUE(isLit(barrel));
    EXPECT_NE(room->getGuideFinger(), nullptr);
    // The barrel's parts: plunger behind, rod in front, an empty medicine bar.
    EXPECT_EQ(room->getPlunger()->getParent(), barrel);
    EXPECT_EQ(room->getPlunger()->getZOrder(), -1);
    EXPECT_EQ(barrel->getChildByTag(KR_ButtNeedleScene::kPlungerTag), room->getPlunger());
    EXPECT_EQ(barrel->getChildByTag(KR_ButtNeedleScene::kPlungerRodTag), room->getPlungerRod());
    EXPECT_EQ(room->getPlunger()->getPosition(), eng::Vec2(barrel->getContentSize().width / 2, room->plungerInY()));
    EXPECT_FLOAT_EQ(room->getLiquidBar()->getPercentage(), 0);
    // The plunger takes no touches until the vial is on the needle and the mode becomes
    // kPlungerPull.
    EXPECT_FALSE(room->getPlunger()->isTouchEnabled());

    // Touch and tint are checked together: a tool that looked inactive but still took touches
    // could be dragged out of turn.
    for (TZTouchableSprite* tool : {room->getNeedle(), room->getVial(), room->getAlcoholCotton(), room->getSwab()}) {
        EXPECT_FALSE(tool->isTouchEnabled());
        EXPECT_TRUE(isDimmed(tool));
    }
    // Cotton and swab wait off the edges; they slide in once the syringe is full.
    EXPECT_LT(room->getAlcoholCotton()->getPosition().x, 0);
    EXPECT_GT(room->getSwab()->getPosition().x, 320);
    EXPECT_FALSE(room->getTargetMarker()->isVisible());
    EXPECT_FALSE(room->getPlungerArrow()->isVisible());
    for (int step = 0; step < 6; ++step) EXPECT_TRUE(room->isStepPending(step)) << step;
    EXPECT_EQ(room->getPlungerMode(), KR_ButtNeedleScene::kPlungerIdle);

    // The gift button's menu sits at the left edge, 100 points up.
    ASSERT_NE(room->getGiftButton(), nullptr);
    const eng::Size gift = room->getGiftButton()->getContentSize();
    // The menu carries the position, so the button's parent is read. Half the button's size is
    // added to place its edges: a 40 x 40 button would put the menu at (20, 120).
    EXPECT_EQ(room->getGiftButton()->getParent()->getPosition(), eng::Vec2(gift.width / 2, gift.height / 2 + 100));
}

TEST_F(Room1Test, TheSyringeIsPutTogetherAndFilledFromBarrelNeedleAndVial) {
    KR_ButtNeedleScene* room = runRoom();
    ASSERT_NE(room, nullptr);
    TZTouchableSprite* barrel = room->getBarrel();
    TZTouchableSprite* needle = room->getNeedle();

    barrelOntoTray(room);
    // Closing a step also hands the touch on: the barrel stops taking touches and the needle
    // becomes the lit, active tool.
    EXPECT_FALSE(room->isStepPending(0));
    EXPECT_FALSE(barrel->isTouchEnabled());
    EXPECT_TRUE(needle->isTouchEnabled());
    EXPECT_TRUE(isLit(needle));

    // The needle's help picture while it is held.
    dragPoint(needle, anchorOf(needle), worldPosition(needle) + eng::Vec2(0, 5), /*keepHeld=*/true);
    EXPECT_EQ(pictureOf(room->getHelpPicture()), "bangzhu19.png");
    // The needle is let go close to where it was picked up, so this hold must not count as the
    // step. The wait lets it settle before needleToBarrel picks it up again.
    up(worldCentre(needle));
    director()->runSeconds(0.4);

    needleToBarrel(room);
    EXPECT_FALSE(room->isStepPending(1));
    EXPECT_EQ(barrel->getParent(), needle) << "the needle carries the barrel";
    EXPECT_EQ(barrel->getZOrder(), -1);
    // The barrel is now a child of the needle, so this position and the zero rotation are in the
    // needle's space, not on the screen. Moving or turning the needle takes the whole syringe
    // along.
    EXPECT_EQ(barrel->getPosition(), eng::Vec2(16, 97));
    EXPECT_FLOAT_EQ(barrel->getRotation(), 0);
    EXPECT_FALSE(needle->isTouchEnabled());
    EXPECT_TRUE(room->getVial()->isTouchEnabled());

    vialToSyringe(room);
    EXPECT_EQ(room->getPlungerMode(), KR_ButtNeedleScene::kPlungerPull);
    EXPECT_TRUE(room->getPlunger()->isTouchEnabled());
    EXPECT_TRUE(room->getPlungerArrow()->isVisible());
    EXPECT_FLOAT_EQ(room->getVial()->getRotation(), -150);

    // Half-way out, then pushed back in: it stays where it was drawn to.
    const float half = room->plungerInY() - 18;
    // Full travel is 36 points, so 18 points give 18 / 36 = 50 percent. The touch is kept down
    // because the push back has to be part of the same drag.
    slidePlunger(room, half, /*release=*/false);
    EXPECT_NEAR(room->getPlunger()->getPosition().y, half, 0.01f);
    EXPECT_NEAR(room->getLiquidBar()->getPercentage(), 50, 0.1f);
    // Both moves are measured from the point where the finger rests now, not from each other, so
    // the second lies 20 points beyond the first.
    const eng::Vec2 held = worldCentre(room->getPlunger());
    move(held + eng::Vec2(0, 40));
    move(held + eng::Vec2(0, 60));
    EXPECT_NEAR(room->getPlunger()->getPosition().y, half, 0.01f);
    EXPECT_NEAR(room->getLiquidBar()->getPercentage(), 50, 0.1f);
    EXPECT_EQ(room->getPlunger()->getPosition().x, barrel->getContentSize().width / 2) << "x stays on the barrel";
    up(held);

    // Drawn right out: 36 points at this scale fill it exactly.
    slidePlunger(room, room->plungerOutY() - 10);
    // The drag aimed 10 points past the end of the travel; the plunger has to stop exactly at
    // plungerOutY.
    EXPECT_FLOAT_EQ(room->getPlunger()->getPosition().y, room->plungerOutY());
    // Plunger and rod are separate sprites behind and in front of the barrel, so they have to move
    // together to look like one part.
    EXPECT_EQ(room->getPlungerRod()->getPosition(), room->getPlunger()->getPosition());
    EXPECT_FLOAT_EQ(room->getLiquidBar()->getPercentage(), 100);
    EXPECT_FALSE(room->getPlunger()->isTouchEnabled());
    EXPECT_EQ(room->getPlungerMode(), KR_ButtNeedleScene::kSyringeWaiting);
    EXPECT_FALSE(room->getPlungerArrow()->isVisible());

    // The vial goes only once the syringe is back on the tray.
    director()->runSeconds(2.5);
    EXPECT_NE(room->getVial(), nullptr);
    EXPECT_TRUE(room->isStepPending(2));
    // 2.5 + 0.7 = 3.2 s after the filling. The two checks bracket the moment when the vial is
    // dropped and step 2 closes, which must not happen while the syringe is still on its way.
    director()->runSeconds(0.7);
    EXPECT_EQ(room->getVial(), nullptr);
    EXPECT_FALSE(room->isStepPending(2));
    // The needle node now stands for the whole syringe and has a home of its own, kSyringe,
    // different from the place where the loose needle lay.
    EXPECT_EQ(needle->getPosition(), room->homeAt(KR_ButtNeedleScene::kSyringe));
    EXPECT_TRUE(isDimmed(needle));
    EXPECT_TRUE(isDimmed(barrel));
    EXPECT_EQ(room->getAlcoholCotton()->getPosition(), room->homeAt(KR_ButtNeedleScene::kAlcoholCotton));
    EXPECT_EQ(room->getSwab()->getPosition(), room->homeAt(KR_ButtNeedleScene::kSwab));
    EXPECT_TRUE(room->getAlcoholCotton()->isTouchEnabled());
    // The cotton's step shows the site pulsing, no finger.
    EXPECT_TRUE(room->getTargetMarker()->isVisible());
    EXPECT_EQ(room->getGuideFinger(), nullptr);
}

TEST_F(Room1Test, WrongDragsAreRefusedAndToolsGoHome) {
    KR_ButtNeedleScene* room = runRoom();
    ASSERT_NE(room, nullptr);
    TZTouchableSprite* barrel = room->getBarrel();

    // An inactive tool does not move.
    const eng::Vec2 needleAt = room->getNeedle()->getPosition();
    // Step 0 is still open here, so the needle is out of turn and the drag must leave it where it
    // is.
    dragPoint(room->getNeedle(), anchorOf(room->getNeedle()), worldCentre(room->getTray()));
    director()->runSeconds(0.5);
    EXPECT_EQ(room->getNeedle()->getPosition(), needleAt);
    EXPECT_TRUE(room->isStepPending(1));

    // The barrel released short of the tray turns back and goes home, still up.
    eng::Sprite* finger = room->getGuideFinger();
    dragPoint(barrel, middleOf(barrel), worldCentre(barrel) + eng::Vec2(0, 30));
    director()->runSeconds(0.6);
    EXPECT_EQ(barrel->getPosition(), room->homeAt(KR_ButtNeedleScene::kBarrel));
    EXPECT_FLOAT_EQ(barrel->getRotation(), 30);
    EXPECT_FLOAT_EQ(barrel->getScale(), 0.8f);
    EXPECT_TRUE(barrel->isTouchEnabled());
    EXPECT_TRUE(room->isStepPending(0));
    // Comparing pointers shows that the same finger sprite stayed up through the failed drag, not
    // just that some finger is shown.
    EXPECT_EQ(room->getGuideFinger(), finger);

    barrelOntoTray(room);
    needleToBarrel(room);
    // The vial dropped on the patient instead of the needle: home, upright picture back.
    TZTouchableSprite* vial = room->getVial();
    dragPoint(vial, anchorOf(vial), eng::Vec2(60, 400), /*keepHeld=*/true);
    // The vial has one picture while held and another at rest, so it is read before the release
    // and again once it is home.
    EXPECT_EQ(pictureOf(vial), "poshangfeng.png");
    EXPECT_EQ(pictureOf(room->getHelpPicture()), "bangzhu20.png");
    up(worldCentre(vial));
    director()->runSeconds(0.5);
    EXPECT_EQ(vial->getPosition(), room->homeAt(KR_ButtNeedleScene::kVial));
    EXPECT_EQ(pictureOf(vial), "poshangfengD.png");
    EXPECT_EQ(room->getHelpPicture(), nullptr);
    EXPECT_TRUE(room->isStepPending(2));
    // The cotton can't be used before its step.
    EXPECT_FALSE(room->getAlcoholCotton()->isTouchEnabled());
}

// One timed push and its expected verdict. The start matters as well as the length, because the
// judgement depends on how many whole-second marks the push crosses.
struct PushCase {
    const char* name;
    double start;    // clock at the first plunger touch, after the base time
    double seconds;  // clock time from the first touch to the end of the push
    // True when the injection is accepted; false when it counts as too fast and has to be
    // repeated.
    bool done;
};

// Adds the push cases to the room fixture. The TEST_F tests below use it just for its helpers and
// must not call GetParam, which has a value only inside a TEST_P.
class Room1Injection : public Room1Test, public ::testing::WithParamInterface<PushCase> {
protected:
    // Plays steps 0 to 3 and sets the syringe on the site, leaving step 4 open with the plunger
    // ready to push. As it returns a value it can't use ASSERT macros, so it returns nullptr if
    // the room did not start and callers have to assert on the result.
    KR_ButtNeedleScene* runToInjection() {
        KR_ButtNeedleScene* room = runRoom();
        if (!room) return nullptr;
        barrelOntoTray(room);
        needleToBarrel(room);
        vialToSyringe(room);
        drawUp(room);
        disinfect(room);
        EXPECT_FALSE(room->isStepPending(3));
        EXPECT_NE(room->getPatientPicture()->getChildByTag(KR_ButtNeedleScene::kDisinfectionMarkTag), nullptr);
        // Disinfecting is what makes the syringe draggable again, so this has to hold before
        // syringeOnSite.
        EXPECT_TRUE(room->getNeedle()->isTouchEnabled());
        syringeOnSite(room);
        EXPECT_EQ(room->getPlungerMode(), KR_ButtNeedleScene::kPlungerPush);
        EXPECT_EQ(pictureOf(room->getNeedle()), "Ctui4_1.png");
        return room;
    }
    // After a failed attempt: home at 30 degrees, full, drawn out, up again.
    void expectReadyToTryAgain(KR_ButtNeedleScene* room) {
        TZTouchableSprite* syringe = room->getNeedle();
        EXPECT_EQ(syringe->getPosition(), room->homeAt(KR_ButtNeedleScene::kSyringe));
        EXPECT_FLOAT_EQ(syringe->getRotation(), 30);
        EXPECT_EQ(pictureOf(syringe), "Ctui4.png");
        // A push that was too fast has already emptied the bar to 0, so the retry depends on it
        // being refilled along with the plunger's return.
        EXPECT_FLOAT_EQ(room->getLiquidBar()->getPercentage(), 100);
        EXPECT_FLOAT_EQ(room->getPlunger()->getPosition().y, room->plungerOutY());
        EXPECT_EQ(room->getPlungerMode(), KR_ButtNeedleScene::kSyringeWaiting);
        // Both flags have to be down again, or the next attempt would begin with the verdict and
        // timer state of the last one.
        EXPECT_FALSE(room->isInjectionEnded());
        EXPECT_FALSE(room->isInjectTimerStarted());
        EXPECT_TRUE(syringe->isTouchEnabled());
        EXPECT_TRUE(room->getTargetMarker()->isVisible());
        EXPECT_TRUE(room->isStepPending(4));
    }
};

TEST_P(Room1Injection, ThePushIsJudgedInWholeClockSeconds) {
    const PushCase& pushCase = GetParam();
    KR_ButtNeedleScene* room = runToInjection();
    ASSERT_NE(room, nullptr);
    push(room, halltest::kNow + pushCase.start, pushCase.seconds);
    // The medicine is fully pushed in whatever the verdict, so an empty bar alone does not mean
    // the injection was done; the mode and the puncture mark tell.
    EXPECT_FLOAT_EQ(room->getLiquidBar()->getPercentage(), 0);
    EXPECT_FALSE(room->getPlunger()->isTouchEnabled());
    EXPECT_TRUE(room->isInjectionEnded());
    if (pushCase.done) {
        EXPECT_EQ(room->getPlungerMode(), KR_ButtNeedleScene::kInjected);
        EXPECT_NE(room->getPatientPicture()->getChildByTag(KR_ButtNeedleScene::kPunctureMarkTag), nullptr);
        director()->runSeconds(1.0);
        EXPECT_EQ(room->getNeedle(), nullptr) << "the syringe has left";
        EXPECT_FALSE(room->isStepPending(4));
        EXPECT_TRUE(room->getSwab()->isTouchEnabled());
        // The attempt's 3-s timer finds the injection done and does nothing.
        director()->runSeconds(2.5);
        // 1.0 + 2.5 = 3.5 s have run, past the timer's 3 s. The bare prefix catches either tip,
        // too fast or too slow.
        EXPECT_EQ(childrenNamed(room->getToolLayer(), "tishi"), 0);
        return;
    }
    EXPECT_EQ(childrenNamed(room->getToolLayer(), "tishi3.png"), 1) << "too fast";
    EXPECT_EQ(room->getPatientPicture()->getChildByTag(KR_ButtNeedleScene::kPunctureMarkTag), nullptr);
    director()->runSeconds(3.4);
    expectReadyToTryAgain(room);
    EXPECT_EQ(childrenNamed(room->getToolLayer(), "tishi"), 0);
    // The next attempt, at a good pace, is done.
    syringeOnSite(room);
    // 20.5 + 1.5 = 22.0 crosses two whole seconds. The start lies after the failed attempt's end
    // at 10.9, so the clock still runs forward.
    push(room, halltest::kNow + 20.5, 1.5);
    EXPECT_EQ(room->getPlungerMode(), KR_ButtNeedleScene::kInjected);
}

INSTANTIATE_TEST_SUITE_P(Pushes, Room1Injection,
                         ::testing::Values(PushCase{"AcrossASecond", 10.9, 0.2, true},
                                           PushCase{"WithinASecond", 10.1, 0.8, false},
                                           PushCase{"TwoSeconds", 10.0, 2.0, true}),
                         [](const ::testing::TestParamInfo<PushCase>& info) { return info.param.name; });

TEST_F(Room1Injection, TheFilledSyringeIsHeldTurnedAndReleasedShortGoesBackToTheTray) {
    KR_ButtNeedleScene* room = runRoom();
    ASSERT_NE(room, nullptr);
    barrelOntoTray(room);
    needleToBarrel(room);
    vialToSyringe(room);
    drawUp(room);
    // The syringe can't be used before the site is disinfected.
    EXPECT_FALSE(room->getNeedle()->isTouchEnabled());
    disinfect(room);
    TZTouchableSprite* syringe = room->getNeedle();
    ASSERT_TRUE(syringe->isTouchEnabled());
    // The barrel is a child with its own tint, so lighting the needle sprite alone would leave
    // half the syringe dim.
    EXPECT_TRUE(isLit(room->getBarrel())) << "the whole syringe is lit";
    dragPoint(syringe, anchorOf(syringe), worldPosition(syringe) + eng::Vec2(-40, 20), /*keepHeld=*/true);
    EXPECT_EQ(pictureOf(room->getHelpPicture()), "bangzhu13.png");
    // Holding the syringe turns it from its resting 30 degrees to -150, which is why the rotation
    // is checked again after it has gone home.
    EXPECT_FLOAT_EQ(syringe->getRotation(), -150);
    up(worldCentre(syringe));
    director()->runSeconds(0.7);
    EXPECT_EQ(syringe->getPosition(), room->homeAt(KR_ButtNeedleScene::kSyringe));
    EXPECT_FLOAT_EQ(syringe->getRotation(), 30);
    EXPECT_EQ(room->getPlungerMode(), KR_ButtNeedleScene::kSyringeWaiting);
    EXPECT_TRUE(room->isStepPending(4));
    // The plunger unlocks only with the syringe on the site, so a release short of it must leave
    // it locked.
    EXPECT_FALSE(room->getPlunger()->isTouchEnabled());
}

TEST_F(Room1Injection, HoldingThePlungerThreeSecondsIsTooSlowAndStartsOver) {
    KR_ButtNeedleScene* room = runToInjection();
    ASSERT_NE(room, nullptr);
    // The clock is fixed before the first touch. The 3-second limit is reached by running the
    // director, not by moving this clock.
    eng::Clock::setFixedTime(halltest::kNow + 30);
    // 20 of the 36 points are pushed in, leaving 16, so the injection is under way but unfinished
    // when the time runs out.
    slidePlunger(room, room->plungerOutY() + 20, /*release=*/false);
    EXPECT_TRUE(room->isInjectTimerStarted());
    const float heldAt = room->getPlunger()->getPosition().y;
    // Just past the 3 s limit, so the tip is up and the syringe has not yet been reset.
    director()->runSeconds(3.05);
    EXPECT_FALSE(room->getPlunger()->isTouchEnabled()) << "frozen from the timer on";
    EXPECT_EQ(childrenNamed(room->getToolLayer(), "tishi2.png"), 1);
    // Pushing on under the tips changes nothing.
    const eng::Vec2 at = worldCentre(room->getPlunger());
    // The finger has been down since before the freeze, so this checks that a drag already in
    // progress is cut off, not just that new touches are refused.
    move(at + eng::Vec2(0, 80));
    up(at + eng::Vec2(0, 80));
    EXPECT_FLOAT_EQ(room->getPlunger()->getPosition().y, heldAt);
    EXPECT_NE(room->getPlungerMode(), KR_ButtNeedleScene::kInjected);
    director()->runSeconds(2.9);
    expectReadyToTryAgain(room);
}

TEST_F(Room1Test, TheSwabStyleEndsTheVisitWithBalloonsPayAndTheResultScene) {
    KR_ButtNeedleScene* room = runRoom();
    ASSERT_NE(room, nullptr);
    playToStylePanel(room);
    ASSERT_TRUE(room->isStylePanelOpen());
    EXPECT_FALSE(room->getGiftButton()->isVisible());
    ASSERT_NE(room->getPatientPicture()->getChildByTag(KR_ButtNeedleScene::kPunctureMarkTag), nullptr);

    // Read before the style is chosen, since choosing it leads to the end of the visit and its
    // pay.
    const int coinsBefore = stored(keys::kCoins);
    tapOn(room->getStyleItem(0));
    // One frame is enough: the panel closes and the swab takes the picture of the chosen style,
    // index 0 giving mq0.png, before any wiping.
    director()->stepFrame();
    EXPECT_FALSE(room->isStylePanelOpen());
    EXPECT_EQ(pictureOf(room->getSwab()), "mq0.png");
    EXPECT_EQ(running<UI_UnlockToolDialog>(), nullptr) << "style 0 is free";
    director()->runSeconds(1.9);  // the marks fade while the swab wipes, then it leaves
    EXPECT_EQ(room->getPatientPicture()->getChildByTag(KR_ButtNeedleScene::kPunctureMarkTag), nullptr);
    EXPECT_EQ(room->getPatientPicture()->getChildByTag(KR_ButtNeedleScene::kDisinfectionMarkTag), nullptr);
    EXPECT_EQ(room->getSwab(), nullptr);
    EXPECT_FALSE(room->isStepPending(5));
    EXPECT_TRUE(room->hasEndStarted());
    // The pass is recorded in the shared state and in the settings as the ending starts, before
    // the result dialog is up.
    EXPECT_EQ(GameSharedService::getGameInstance()->passedTreatment, 1);
    EXPECT_TRUE(eng::Settings::getInstance().getBool("LEVEL_1_PASSED", false));
    EXPECT_NE(childOfType<UI_CheerfulBalloon>(room->getEffectLayer()), nullptr);
    EXPECT_FALSE(room->getGiftButton()->isEnabled());

    UI_Congratulations* dialog = nullptr;
    // Each round runs half a second, so the wait is at most 20 x 0.5 = 10 s and ends as soon as
    // the dialog appears.
    for (int second = 0; second < 20 && !dialog; ++second) {
        director()->runSeconds(0.5);
        dialog = running<UI_Congratulations>();
    }
    ASSERT_NE(dialog, nullptr);
    // The dialog reports its OK to this delegate, so the room has to be the one set for the visit
    // to move on.
    EXPECT_EQ(dialog->getCongratulationsDelegate(), room);
    director()->runSeconds(0.5);
    EXPECT_EQ(stored(keys::kCoins), coinsBefore + 180);
    // The callback is called directly, so this covers the room's answer to OK without depending on
    // the dialog's button.
    room->okCongratulationsAlert();
    director()->runSeconds(1.5);
    EXPECT_NE(running<KR_DisplayScene>(), nullptr);
}

TEST_F(Room1Test, ALockedSwabStyleOpensTheUnlockOfferAndThePanelStaysOpen) {
    KR_ButtNeedleScene* room = runRoom();
    ASSERT_NE(room, nullptr);
    playToStylePanel(room);
    ASSERT_TRUE(room->isStylePanelOpen());
    // The test needs a locked style to start from; if style 3 were free, the tap would choose it
    // and end the visit.
    ASSERT_TRUE(room->getStyleItem(3)->isLocked);
    tapOn(room->getStyleItem(3));
    director()->runSeconds(0.4);
    EXPECT_NE(running<UI_UnlockToolDialog>(), nullptr);
    EXPECT_TRUE(room->isStylePanelOpen());
    // Tapping a locked style must not count as a choice: the swab step stays open and the ending
    // does not start.
    EXPECT_TRUE(room->isStepPending(5));
    EXPECT_FALSE(room->hasEndStarted());
}

}  // namespace
