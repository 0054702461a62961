// The blood draw driven through its steps with drags and taps: the step
// machine from the tourniquet to the viewer and back to the result scene,
// the pats, the tourniquet's tips, the marks and the ending that runs once.
#include "Room3Fixture.h"
#include "dialogs/UI_Congratulations.h"
#include "hospital/KR_DisplayScene.h"

namespace {

using room3test::Room3Test;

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
    pat(room, 6);
    EXPECT_EQ(room->getStep(), 2);
    EXPECT_TRUE(room->getVeinOverlay2()->isVisible());
    EXPECT_TRUE(room->getAlcoholCotton()->isTouchEnabled());
    EXPECT_EQ(room->getGuideMark(), nullptr);

    disinfect(room);
    EXPECT_EQ(room->getStep(), 3);
    ASSERT_NE(room->getAlcoholMark(), nullptr);
    EXPECT_EQ(room->getAlcoholMark()->getOpacity(), 255);
    EXPECT_TRUE(room->getNeedle()->isTouchEnabled());

    insertNeedle(room);
    EXPECT_EQ(room->getStep(), 4);
    ASSERT_NE(room->getTube(), nullptr);
    EXPECT_EQ(pictureOf(room->getFace()).rfind("rw2_teng", 0), 0u) << "the pain face stays while the needle is in";
    tubeOnNeedle(room);
    EXPECT_EQ(room->getTubeState(), KR_InjectionScene::kTubeFull);
    EXPECT_FLOAT_EQ(room->getTubeFill()->getPercentage(), 100);
    EXPECT_EQ(pictureOf(room->getNeedle()), "chouxuezhen2.png");
    EXPECT_EQ(pictureOf(room->getGuideMark()), "jiantou_1.png");

    // The needle can't come out while the tourniquet is on.
    tapAt(at(room->getNeedle(), 0.5f, 0.5f));
    EXPECT_EQ(room->getTubeState(), KR_InjectionScene::kTubeFull);
    tubeAway(room);
    EXPECT_TRUE(room->isTourniquetTipShown());
    EXPECT_EQ(pictureOf(room->getGuideMark()), "ui_jt 2.png") << "the loosen arrow";
    loosen(room);
    EXPECT_TRUE(room->isTourniquetLoosened());
    EXPECT_EQ(room->getTubeState(), KR_InjectionScene::kNeedleWaiting);
    needleOut(room);
    EXPECT_EQ(room->getTubeState(), KR_InjectionScene::kNeedleOut);
    EXPECT_EQ(room->getStep(), 5);
    EXPECT_FALSE(room->isTouchEnabled()) << "no taps after the needle is out";
    EXPECT_EQ(pictureOf(room->getFace()), "rw2_zc.png");
    EXPECT_TRUE(room->getSwab()->isTouchEnabled());

    swabOnPuncture(room);
    EXPECT_TRUE(room->isStylePanelOpen());
    EXPECT_FALSE(room->getGiftButton()->isVisible());
    chooseStyle(room, 0);
    EXPECT_EQ(room->getStep(), 6);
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
    EXPECT_EQ(balloonsIn(room), 0) << "nothing ends while the viewer is up";
    EXPECT_FALSE(eng::Settings::getInstance().getBool("LEVEL_3_PASSED", false));
    director()->runSeconds(0.2);
    tapOn(viewer->getBackItem());
    director()->runFrames(2);
    EXPECT_EQ(director()->getSceneCount(), 1u);
    EXPECT_EQ(balloonsIn(room), 1);
    EXPECT_TRUE(eng::Settings::getInstance().getBool("LEVEL_3_PASSED", false));
    EXPECT_EQ(GameSharedService::getGameInstance()->passedTreatment, 3);
    EXPECT_EQ(pictureOf(room->getFace()), "rw2_gx.png");

    UI_Congratulations* dialog = nullptr;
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

}  // namespace
