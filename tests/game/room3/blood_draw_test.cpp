// The blood draw driven through its steps with drags and taps: the step
// machine from the tourniquet to the viewer and back to the result scene,
// the pats, the tourniquet's tips, the marks and the ending that runs once.
#include "Room3Fixture.h"
#include "dialogs/UI_Congratulations.h"
#include "hospital/KR_DisplayScene.h"

namespace {

using room3test::Room3Test;

// One visit from end to end. Each helper plays a step and waits out its animations, and the checks
// after it pin which tool has become touchable, which mark shows and which step number is reached.
// Steps 1 to 6 are the tourniquet, the cotton, the needle, the tube, the swab and the glass slide.
TEST_F(Room3Test, TheStepsRunFromTheTourniquetThroughTheViewerToTheResultScene) {
    KR_InjectionScene* room = runRoom();
    ASSERT_NE(room, nullptr);
    EXPECT_TRUE(loggedEvent("KR_InjectionScene"));
    EXPECT_EQ(room->getSpareLayer(), nullptr);
    EXPECT_EQ(room->getStep(), 1);
    EXPECT_TRUE(room->getTourniquet()->isTouchEnabled());
    EXPECT_FALSE(room->getAlcoholCotton()->isTouchEnabled());
    EXPECT_FALSE(room->getNeedle()->isTouchEnabled());
    EXPECT_EQ(room->getGuideMark(), nullptr) << "no mark before a drag begins";
    // The layer takes taps only while a step needs them: they go on once the tourniquet is laid
    // and off again when the needle is out.
    EXPECT_FALSE(room->isTouchEnabled()) << "no taps awaited yet";

    layTourniquet(room);
    EXPECT_TRUE(room->isTourniquetPlaced());
    EXPECT_EQ(room->getTourniquetState(), KR_InjectionScene::kTourniquetLaid);
    EXPECT_EQ(pictureOf(room->getGuideMark()), "ui_jt 2.png") << "the tighten arrow";
    EXPECT_TRUE(room->isTouchEnabled());
    tighten(room);
    EXPECT_EQ(room->getTourniquetState(), KR_InjectionScene::kTourniquetTight);
    EXPECT_EQ(pictureOf(room->getTourniquet()), "yamainv2.png");
    EXPECT_EQ(pictureOf(room->getGuideMark()), "ui_shouzhi.png") << "the finger pats the arm";
    // Five pats bring the vein up fully, and the sixth moves on to step 2 and frees the cotton.
    pat(room, 6);
    EXPECT_EQ(room->getStep(), 2);
    EXPECT_TRUE(room->getVeinOverlay2()->isVisible());
    EXPECT_TRUE(room->getAlcoholCotton()->isTouchEnabled());
    EXPECT_EQ(room->getGuideMark(), nullptr);

    disinfect(room);
    EXPECT_EQ(room->getStep(), 3);
    ASSERT_NE(room->getAlcoholMark(), nullptr);
    // Full opacity shows that the mark's fade has ended within the helper's wait.
    EXPECT_EQ(room->getAlcoholMark()->getOpacity(), 255);
    EXPECT_TRUE(room->getNeedle()->isTouchEnabled());

    insertNeedle(room);
    EXPECT_EQ(room->getStep(), 4);
    ASSERT_NE(room->getTube(), nullptr);
    // Only the start of the name is compared, so any picture of the pain face will do.
    EXPECT_EQ(pictureOf(room->getFace()).rfind("rw2_teng", 0), 0u) << "the pain face stays while the needle is in";
    tubeOnNeedle(room);
    EXPECT_EQ(room->getTubeState(), KR_InjectionScene::kTubeFull);
    EXPECT_FLOAT_EQ(room->getTubeFill()->getPercentage(), 100);
    EXPECT_EQ(pictureOf(room->getNeedle()), "chouxuezhen2.png");
    EXPECT_EQ(pictureOf(room->getGuideMark()), "jiantou_1.png");

    // The needle can't come out while the tourniquet is on.
    tapAt(at(room->getNeedle(), 0.4f, 0.95f));
    // The tap on the needle has changed nothing: the tube is still full and in place. Only
    // tubeAway moves the draw on, and it brings up the loosen arrow.
    EXPECT_EQ(room->getTubeState(), KR_InjectionScene::kTubeFull);
    tubeAway(room);
    EXPECT_TRUE(room->isTourniquetTipShown());
    EXPECT_EQ(pictureOf(room->getGuideMark()), "ui_jt 2.png") << "the loosen arrow";
    loosen(room);
    EXPECT_TRUE(room->isTourniquetLoosened());
    // Loosening the tourniquet is what lets the needle be tapped out; before it, the state does
    // not reach kNeedleWaiting.
    EXPECT_EQ(room->getTubeState(), KR_InjectionScene::kNeedleWaiting);
    needleOut(room);
    EXPECT_EQ(room->getTubeState(), KR_InjectionScene::kNeedleOut);
    EXPECT_EQ(room->getStep(), 5);
    EXPECT_FALSE(room->isTouchEnabled()) << "no taps after the needle is out";
    EXPECT_EQ(pictureOf(room->getFace()), "rw2_zc.png");
    EXPECT_TRUE(room->getSwab()->isTouchEnabled());

    swabOnPuncture(room);
    EXPECT_TRUE(room->isStylePanelOpen());
    // While the plate is open the gift button is hidden and the plus buttons are off. The checks
    // after the choice make sure that both come back.
    EXPECT_FALSE(room->getGiftButton()->isVisible());
    EXPECT_FALSE(room->getToolBar()->getCoinsPlusItem()->isEnabled()) << "no plus buttons under the plate";
    chooseStyle(room, 0);
    EXPECT_EQ(pictureOf(room->getSwab()), "mq0.png");
    EXPECT_EQ(room->getStep(), 6);
    // The room must drop its pointers when the faded marks leave the scene, or later code would
    // reach nodes that are gone.
    EXPECT_EQ(room->getPunctureMark(), nullptr) << "the faded mark is forgotten with its node";
    EXPECT_EQ(room->getAlcoholMark(), nullptr);
    EXPECT_TRUE(room->getGiftButton()->isVisible());
    EXPECT_TRUE(room->getGiftButton()->isEnabled());
    EXPECT_TRUE(room->getToolBar()->getCoinsPlusItem()->isEnabled()) << "the plus buttons are back";
    EXPECT_TRUE(room->getToolBar()->getGemsPlusItem()->isEnabled());
    ASSERT_NE(room->getGlassSlide(), nullptr);
    EXPECT_TRUE(room->getGlassSlide()->isTouchEnabled());

    slideIntoMicroscope(room);
    EXPECT_TRUE(room->isViewerVisited());
    KR_BloodTestScene* viewer = runningViewer();
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(director()->getSceneCount(), 2u);
    // The viewer lies over the room as a second scene. The room's ending waits for the return, so
    // there are no balloons and no passed level yet.
    EXPECT_EQ(balloonsIn(room), 0) << "nothing ends while the viewer is up";
    EXPECT_FALSE(eng::Settings::getInstance().getBool("LEVEL_3_PASSED", false));
    // The viewer's back button is disabled for its first tenth of a second, so a tap without this
    // wait would be lost.
    director()->runSeconds(0.2);
    tapOn(viewer->getBackItem());
    director()->runFrames(2);
    EXPECT_EQ(director()->getSceneCount(), 1u);
    // Coming back to the room with the viewer visited starts the ending: one balloon effect, the
    // level written to disk and the happy face.
    EXPECT_EQ(balloonsIn(room), 1);
    EXPECT_EQ(onDisk("LEVEL_3_PASSED"), "true") << "written and flushed";
    EXPECT_EQ(GameSharedService::getGameInstance()->passedTreatment, 3);
    EXPECT_EQ(pictureOf(room->getFace()), "rw2_gx.png");

    UI_Congratulations* dialog = nullptr;
    // Looks every half second for up to 15 s, so the test does not depend on the exact length of
    // the balloons.
    for (int round = 0; round < 30 && !dialog; ++round) {
        director()->runSeconds(0.5);
        dialog = running<UI_Congratulations>();
    }
    ASSERT_NE(dialog, nullptr);
    director()->runSeconds(0.5);
    tapOn(dialog->getOkItem());
    director()->runSeconds(1.0);
    EXPECT_NE(running<KR_DisplayScene>(), nullptr);
}

// --- the pats ----------------------------------------------------------------------

struct PatCase {
    // Each row gives the taps to play and the state they must leave. A pat adds 51 to the
    // overlay's opacity, so four give 204 and five give 255, which is full.
    const char* name;
    bool tighten;     // tap the tourniquet tight first
    int bandTaps;     // taps on the tourniquet after that
    int pats;
    int patCount;
    int opacity;      // of vein overlay 1
    bool veinReady;
    int step;
};

class PatRules : public Room3Test, public ::testing::WithParamInterface<PatCase> {};

TEST_P(PatRules, CountAndRaiseTheVein) {
    const PatCase& c = GetParam();
    KR_InjectionScene* room = runRoom();
    ASSERT_NE(room, nullptr);
    layTourniquet(room);
    // Left out in one row, to show that pats count as soon as the tourniquet lies on the arm,
    // tight or not.
    if (c.tighten) tighten(room);
    for (int i = 0; i < c.bandTaps; ++i) {
        // This point is inside the tourniquet's own tap rectangle, while pat() picks a point of
        // the arm outside it, so the two kinds of tap can't be mixed up.
        tapAt(tourniquetTapPoint(room));
        director()->stepFrame();
    }
    pat(room, c.pats);
    EXPECT_EQ(room->getPatCount(), c.patCount);
    EXPECT_EQ(room->getVeinOverlay1()->getOpacity(), c.opacity);
    EXPECT_EQ(room->isVeinReady(), c.veinReady);
    EXPECT_EQ(room->getStep(), c.step);
    // The second overlay and the cotton's touch both depend on reaching step 2. A vein that is
    // ready after five pats is not enough.
    EXPECT_EQ(room->getVeinOverlay2()->isVisible(), c.step == 2);
    EXPECT_EQ(room->getAlcoholCotton()->isTouchEnabled(), c.step == 2);
}

// The count stops at 5: the sixth pat changes the step and not the count, and a seventh does
// nothing. Three taps on the band with two pats leave a count of 2 and an opacity of 2 x 51 = 102.
INSTANTIATE_TEST_SUITE_P(
    Room3, PatRules,
    ::testing::Values(PatCase{"none", true, 0, 0, 0, 0, false, 1}, PatCase{"one", true, 0, 1, 1, 51, false, 1},
                      PatCase{"four", true, 0, 4, 4, 204, false, 1},
                      PatCase{"fiveRaiseTheVeinFully", true, 0, 5, 5, 255, true, 1},
                      PatCase{"theSixthMovesOn", true, 0, 6, 5, 255, true, 2},
                      PatCase{"aSeventhChangesNothing", true, 0, 7, 5, 255, true, 2},
                      PatCase{"tapsOnTheBandAreNoPats", true, 3, 2, 2, 102, false, 1},
                      PatCase{"patsCountBeforeTightening", false, 0, 6, 5, 255, true, 2}),
    [](const ::testing::TestParamInfo<PatCase>& info) { return std::string(info.param.name); });

TEST_F(Room3Test, TapsBeforeTheTourniquetLiesOnTheArmDoNothing) {
    KR_InjectionScene* room = runRoom();
    ASSERT_NE(room, nullptr);
    room->setTouchEnabled(true);  // even with the taps on
    pat(room, 3);
    // With touch forced on, the taps do reach the layer, so the zero count comes from the missing
    // tourniquet and not from taps being switched off.
    EXPECT_EQ(room->getPatCount(), 0);
    EXPECT_EQ(room->getVeinOverlay1()->getOpacity(), 0);
}

// --- the tourniquet's tips and the guide marks -----------------------------------------

TEST_F(Room3Test, ATapOnTheTourniquetWhileTheTubeLeavesLoosensItWithOneMarkOnScreen) {
    KR_InjectionScene* room = runRoom();
    ASSERT_NE(room, nullptr);
    playToNeedleIn(room);
    tubeOnNeedle(room);
    ASSERT_EQ(room->getTubeState(), KR_InjectionScene::kTubeFull);
    // Tapped directly and not through tubeAway, whose wait of 0.8 s would let the exit finish.
    // After 0.1 s the tube is still leaving.
    tapAt(at(room->getTube(), 0.45f, 0.2f));
    director()->runSeconds(0.1);
    ASSERT_EQ(room->getTubeState(), KR_InjectionScene::kTubeLeaving);
    tapAt(tourniquetTapPoint(room));  // the tube is still on its way out
    director()->stepFrame();
    EXPECT_TRUE(room->isTourniquetTipShown()) << "the loosen arrow at once";
    // The whole list is compared, so a second mark left on the layer would fail as well as a
    // missing one.
    EXPECT_EQ(marksOnScreen(room), std::vector<std::string>{"ui_jt 2.png"});
    director()->runSeconds(1.2);  // the tube's exit ends; no further tap
    // The early tap was remembered: the tourniquet comes loose when the tube has gone, and the
    // draw goes straight on to waiting for the needle.
    EXPECT_TRUE(room->isTourniquetLoosened());
    EXPECT_EQ(room->getTubeState(), KR_InjectionScene::kNeedleWaiting);
    EXPECT_EQ(marksOnScreen(room), std::vector<std::string>{"jiantou_1.png"}) << "only the arrow at the needle";
    EXPECT_EQ(pictureOf(room->getGuideMark()), "jiantou_1.png");
    needleOut(room);
    EXPECT_TRUE(marksOnScreen(room).empty());
    EXPECT_EQ(room->getStep(), 5);
}

TEST_F(Room3Test, TheArrowOnTheTourniquetShowsTwiceAndTapsOutOfTurnDoNothing) {
    KR_InjectionScene* room = runRoom();
    ASSERT_NE(room, nullptr);
    layTourniquet(room);
    EXPECT_EQ(marksOnScreen(room), std::vector<std::string>{"ui_jt 2.png"}) << "tighten";
    tighten(room);
    pat(room, 6);
    director()->runSeconds(0.3);
    disinfect(room);
    insertNeedle(room);
    tubeOnNeedle(room);
    tapAt(tourniquetTapPoint(room));  // the tube is still on the needle
    director()->stepFrame();
    // While the tube is on the needle a tap on the tourniquet is ignored outright. It is not kept
    // for later, as the tap during the tube's exit is.
    EXPECT_FALSE(room->isTourniquetTipShown());
    EXPECT_EQ(room->getTubeState(), KR_InjectionScene::kTubeFull);
    tubeAway(room);
    EXPECT_EQ(marksOnScreen(room), std::vector<std::string>{"ui_jt 2.png"}) << "loosen";
    tapAt(at(room->getNeedle(), 0.4f, 0.95f));  // the tourniquet is still on
    director()->stepFrame();
    // The state keeps this name after the tube has gone, until the tourniquet is loosened, so the
    // tap on the needle finds it not yet allowed to come out.
    EXPECT_EQ(room->getTubeState(), KR_InjectionScene::kTubeLeaving);
    loosen(room);
    EXPECT_EQ(room->getTubeState(), KR_InjectionScene::kNeedleWaiting);
}

TEST_F(Room3Test, EachDraggedToolShowsOneMarkAndAMissGoesHomeWithoutIt) {
    KR_InjectionScene* room = runRoom();
    ASSERT_NE(room, nullptr);
    eng::Node* band = room->getTourniquet();
    // Noted before the drag, to check that a miss brings the band back to exactly this place.
    const eng::Vec2 home = band->getPosition();
    // Lifts the band 30 points off its own centre, far from its target on the arm, and keeps the
    // finger down so that the mark and the help picture can be read during the drag.
    dragTo(band, worldCentre(band) + eng::Vec2(0, 30), eng::Vec2(0, 0), true);
    EXPECT_EQ(marksOnScreen(room), std::vector<std::string>{"ui_shouzhi.png"});
    EXPECT_NE(room->getHelpPicture(), nullptr);
    EXPECT_EQ(pictureOf(room->getHelpPicture()), "bangzhu1.png");
    up(worldCentre(band));
    // Time for the way home. Afterwards the mark and the help picture are gone, and the band has
    // its resting scale of 0.7 and its first picture again.
    director()->runSeconds(0.3);
    EXPECT_TRUE(marksOnScreen(room).empty());
    EXPECT_EQ(room->getHelpPicture(), nullptr);
    EXPECT_EQ(band->getPosition(), home);
    EXPECT_FLOAT_EQ(band->getScale(), 0.7f);
    EXPECT_EQ(pictureOf(band), "yamai.png");

    layTourniquet(room);
    tighten(room);
    pat(room, 6);
    director()->runSeconds(0.3);
    disinfect(room);
    // The needle: pain face while held, the blink again after a miss.
    eng::Node* needle = room->getNeedle();
    // The needle has a mark of its own, and the face changes while it is merely held, before it
    // has touched the arm.
    dragTo(needle, worldCentre(needle) + eng::Vec2(0, 20), eng::Vec2(0, 0), true);
    EXPECT_EQ(marksOnScreen(room), std::vector<std::string>{"zhengyan1.png"});
    EXPECT_EQ(pictureOf(room->getFace()).rfind("rw2_teng", 0), 0u);
    up(worldCentre(needle));
    director()->runSeconds(0.3);
    EXPECT_TRUE(marksOnScreen(room).empty());
    EXPECT_EQ(pictureOf(needle), "chouxuezhen1.png");
    EXPECT_EQ(pictureOf(room->getFace()).rfind("rw2_zc", 0), 0u);
}

// --- the swab and the marks ------------------------------------------------------------

TEST_F(Room3Test, TheSwabLeavesWithoutItsWipeWhenTheAlcoholMarkIsGone) {
    KR_InjectionScene* room = runRoom();
    ASSERT_NE(room, nullptr);
    playToStylePlate(room);
    ASSERT_TRUE(room->isStylePanelOpen());
    ASSERT_NE(room->getAlcoholMark(), nullptr);
    // Takes the mark away behind the room's back, so the swab has nothing to wipe when the style
    // is chosen.
    room->getAlcoholMark()->removeFromParentAndCleanup(true);
    tapOn(room->getStyleItem(0));
    // Far shorter than the 2.2 s that chooseStyle allows, so the swab can be past the left edge by
    // now only if the wipe was left out.
    director()->runSeconds(0.35);  // only the move off the screen
    EXPECT_LT(room->getSwab()->getPosition().x, 0);
    EXPECT_NE(room->getGlassSlide(), nullptr);
    // The puncture mark's fade still has to run out before its pointer is cleared. The visit
    // reaches step 6 even without the wipe.
    director()->runSeconds(1.5);
    EXPECT_EQ(room->getPunctureMark(), nullptr);
    EXPECT_EQ(room->getStep(), 6);
}

TEST_F(Room3Test, ALockedSwabStyleOpensTheUnlockOfferAndTheChosenStyleDressesTheSwab) {
    store(keys::kGems, 50);
    KR_InjectionScene* room = runRoom();
    ASSERT_NE(room, nullptr);
    // Starts at 1 because style 0 is free from the beginning. Every other style is locked and
    // carries a padlock child.
    for (int index = 1; index < KR_TreatmentSceneFrame::kStyleCount; ++index) {
        VXMenuLockItemImage* item = room->getStyleItem(index);
        ASSERT_NE(item, nullptr);
        EXPECT_TRUE(item->isLocked);
        EXPECT_NE(item->getChildByTag(KR_InjectionScene::kPadlockTag), nullptr);
    }
    EXPECT_FALSE(room->getStyleItem(0)->isLocked);
    playToStylePlate(room);
    tapOn(room->getStyleItem(3));
    director()->runSeconds(0.5);
    EXPECT_TRUE(room->isStylePanelOpen()) << "the plate stays open under the offer";
    // Reports the purchase directly instead of playing the offer. The tag is the base plus the
    // style's index, here 3, and the room must turn it back into that style to store its key and
    // take off its padlock.
    room->onToolPurchaseSucceeded(KR_TreatmentSceneFrame::kStyleTagBase + 3);
    EXPECT_TRUE(eng::Settings::getInstance().getBool("mq3_UNLOCK_KEY", false));
    EXPECT_FALSE(room->getStyleItem(3)->isLocked);
    EXPECT_EQ(room->getStyleItem(3)->getChildByTag(KR_InjectionScene::kPadlockTag), nullptr);
}

// --- the end -----------------------------------------------------------------------------

TEST_F(Room3Test, TheVisitEndsOnceHoweverOftenTheSceneComesBack) {
    // Plays the visit to its ending, then brings the room back in two further ways. The balloons,
    // the payment and the dialog must each still come only once.
    KR_InjectionScene* room = runRoom();
    ASSERT_NE(room, nullptr);
    playToStylePlate(room);
    chooseStyle(room, 0);
    slideIntoMicroscope(room);
    KR_BloodTestScene* viewer = runningViewer();
    ASSERT_NE(viewer, nullptr);
    director()->runSeconds(0.2);
    tapOn(viewer->getBackItem());
    director()->runFrames(2);
    EXPECT_EQ(balloonsIn(room), 1);
    // Read when the ending has begun but before its reward is paid, so the final sum shows exactly
    // one payment of 420.
    const int coins = stored(keys::kCoins);
    // Something else pushed over the room and popped again (the gift
    // button's hub does so): no second ending.
    director()->pushScene(eng::Scene::create());
    director()->runFrames(2);
    director()->popScene();
    director()->runFrames(2);
    EXPECT_EQ(balloonsIn(room), 1);
    // A further return, made by calling the scene's own hooks directly, with no scene pushed or
    // popped.
    room->onEnter();
    room->onExit();
    EXPECT_EQ(balloonsIn(room), 1);
    UI_Congratulations* dialog = nullptr;
    for (int round = 0; round < 30 && !dialog; ++round) {
        director()->runSeconds(0.5);
        dialog = running<UI_Congratulations>();
    }
    ASSERT_NE(dialog, nullptr);
    // Gives a second payment or dialog time to appear before the coins and dialogs are counted.
    director()->runSeconds(1.0);
    EXPECT_EQ(stored(keys::kCoins), coins + 420) << "paid once";
    EXPECT_EQ(findAll<UI_Congratulations>(director()->getRunningScene()).size(), 1u);
}

// Runs the same moves for each of the patients 1 to 4. The helpers aim at fractions of the nodes'
// sizes and not at fixed window points, so they follow each patient's own layout.
class EveryPatient : public Room3Test, public ::testing::WithParamInterface<int> {};

TEST_P(EveryPatient, ReachesTheViewerByTheSameMoves) {
    KR_InjectionScene* room = runRoom(GetParam());
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(pictureOf(room->getPatient()), "rw" + std::to_string(GetParam()) + ".png");
    playToStylePlate(room);
    ASSERT_TRUE(room->isStylePanelOpen());
    chooseStyle(room, 0);
    slideIntoMicroscope(room);
    EXPECT_NE(runningViewer(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Room3, EveryPatient, ::testing::Values(1, 2, 3, 4));

// A number outside 1 to 4 falls back to patient 4: 9 gives index 4 and that patient's arm picture,
// and the draw can be played at least as far as step 2.
TEST_F(Room3Test, TheFourthPatientsPlacesServeAnyOtherNumber) {
    KR_InjectionScene* room = runRoom(9);
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(room->getPatientIndex(), 4);
    EXPECT_EQ(pictureOf(room->getArm()), "rw4_gb3.png");
    layTourniquet(room);
    tighten(room);
    pat(room, 6);
    EXPECT_EQ(room->getStep(), 2);
}

}  // namespace
