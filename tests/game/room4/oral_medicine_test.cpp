// Room 4's first stage, the oral medicine, played through the real touch
// dispatcher: the build, each step to the hand-over, the misses, the
// plunger's one-way travel, the endoscope's ceiling and the single hand-over.
#include <cmath>

#include "Room4Fixture.h"
#include "eng/ParticleSystem.h"
#include "eng/Settings.h"

namespace {

using room4test::Room4Test;

TEST_F(Room4Test, TheOralSceneStacksItsLayersAndWaitsForTheTray) {
    eng::Scene* scene = KR_OralinjectionScene::scene();
    KR_OralinjectionScene* room = find<KR_OralinjectionScene>(scene);
    ASSERT_NE(room, nullptr);
    oral_ = room;
    // Background, the scene layer, then body, tools, help, strip and bar, all
    // at depth 0 in that order.
    const std::vector<eng::Node*>& children = scene->getChildren();
    ASSERT_EQ(children.size(), 7u);
    const eng::Node* expected[] = {room,
                                   room->getBodyLayer(),
                                   room->getToolLayer(),
                                   room->getHelpLayer(),
                                   room->getStripLayer(),
                                   room->getBarLayer()};
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(children[i + 1], expected[i]) << i;
    for (eng::Node* child : children) EXPECT_EQ(child->getZOrder(), 0);
    ASSERT_NE(room->getToolBar(), nullptr);
    EXPECT_EQ(room->getToolBar()->getParent(), room->getBarLayer());
    EXPECT_EQ(room->getToolBar()->getZOrder(), 13);
    EXPECT_EQ(room->getBodyLayer()->getScale(), 1.0f);
    EXPECT_EQ(room->getBodyLayer()->getPosition(), eng::Vec2(0, 0));

    harness_->run(scene);
    director()->runFrames(2);
    // The tray is still sliding in: nothing can be dragged yet.
    EXPECT_FALSE(room->getSyringe()->isTouchEnabled());
    dragPoint(room->getSyringe(), anchorOf(room->getSyringe()), worldCentre(room->getTray()));
    EXPECT_EQ(room->getSyringe()->getPosition(), room->homeAt(KR_OralinjectionScene::kSyringe));
    director()->runSeconds(0.4);
    EXPECT_TRUE(room->getSyringe()->isTouchEnabled());
    ASSERT_NE(room->getGuideFinger(), nullptr);
    EXPECT_EQ(room->getGuideFinger()->getParent(), room->getToolLayer());

    EXPECT_EQ(room->getMedicineBottle()->getColor(), KR_TreatmentSceneFrame::kDimmed);
    EXPECT_EQ(room->getEndoscope()->getColor(), KR_TreatmentSceneFrame::kDimmed);
    EXPECT_FALSE(room->getMedicineBottle()->isTouchEnabled());
    EXPECT_FALSE(room->getEndoscope()->isTouchEnabled());
    ASSERT_NE(room->getPlungerArrow(), nullptr);
    EXPECT_EQ(room->getPlungerArrow()->getParent(), room->getSyringe());
    EXPECT_FALSE(room->getPlungerArrow()->isVisible());
    EXPECT_EQ(room->getFillBar()->getPercentage(), 0.0f);
    const float blink = room->getBlinkInterval();
    EXPECT_TRUE(blink == 3.0f || blink == 4.0f || blink == 5.0f) << blink;
    EXPECT_FALSE(loggedEvent(""));
    EXPECT_EQ(hostCallCount("logFlurryEvent"), 0);
}

TEST_F(Room4Test, TheOralStepsRunInOrderToTheMouthTreatment) {
    KR_OralinjectionScene* room = runOral();
    ASSERT_NE(room, nullptr);
    const int soundsBefore = static_cast<int>(harness_->sound().calls().size());

    // The syringe onto the tray: it settles at a slant; the bottle is up.
    syringeOntoTray(room);
    TZTouchableSprite* syringe = room->getSyringe();
    EXPECT_FALSE(syringe->isTouchEnabled());
    EXPECT_FLOAT_EQ(syringe->getRotation(), 60.0f);
    const eng::Size trayBox = room->getTray()->getContentSize();
    EXPECT_NEAR(syringe->getPositionX(), room->getTray()->getPositionX() + 0.07f * trayBox.width, 0.01f);
    EXPECT_TRUE(room->isToolDone(0));
    EXPECT_TRUE(room->getMedicineBottle()->isTouchEnabled());
    EXPECT_EQ(room->getMedicineBottle()->getColor(), KR_TreatmentSceneFrame::kLit);
    ASSERT_NE(room->getGuideFinger(), nullptr);
    EXPECT_EQ(pictureOf(syringe), "xizg2.png");
    ASSERT_NE(room->getPlunger(), nullptr);
    EXPECT_EQ(room->getPlunger()->getParent(), syringe);
    EXPECT_EQ(room->getHelpPicture(), nullptr);

    // The bottle onto the syringe: the plunger is live, the arrow bobs.
    bottleOntoSyringe(room);
    EXPECT_FLOAT_EQ(room->getMedicineBottle()->getRotation(), -120.0f);
    EXPECT_EQ(pictureOf(room->getMedicineBottle()), "xiaoyanyao.png");
    EXPECT_EQ(room->getGuideFinger(), nullptr);
    EXPECT_EQ(room->getPlungerMode(), KR_OralinjectionScene::kPlungerLive);
    EXPECT_TRUE(room->getPlunger()->isTouchEnabled());
    EXPECT_TRUE(room->getPlungerArrow()->isVisible());
    EXPECT_FLOAT_EQ(room->getPlungerArrow()->getRotation(), -180.0f);

    // Half way: the liquid follows the plunger.
    slidePlunger(room, room->plungerRestY() - 18, false);
    EXPECT_NEAR(room->getFillBar()->getPercentage(), 50.0f, 0.5f);
    up(worldCentre(room->getPlunger()));
    // Right out: clamped at the end, the syringe comes out of the bottle.
    drawUp(room);
    EXPECT_EQ(room->getPlungerMode(), KR_OralinjectionScene::kFilled);
    EXPECT_FLOAT_EQ(room->getPlunger()->getPositionY(), room->plungerOutY());
    EXPECT_EQ(room->getPlungerCap()->getPosition(), room->getPlunger()->getPosition());
    EXPECT_FLOAT_EQ(room->getFillBar()->getPercentage(), 100.0f);
    EXPECT_FALSE(room->getPlunger()->isTouchEnabled());
    EXPECT_FALSE(room->getPlungerArrow()->isVisible());
    // Parked beside its home, still slanted, for good; tray and bottle gone.
    const eng::Vec2 home = room->homeAt(KR_OralinjectionScene::kSyringe);
    EXPECT_NEAR(syringe->getPositionX(), home.x + 0.3f * 320, 0.01f);
    EXPECT_NEAR(syringe->getPositionY(), home.y, 0.01f);
    EXPECT_FLOAT_EQ(syringe->getRotation(), 60.0f);
    EXPECT_FALSE(syringe->isTouchEnabled());
    EXPECT_GT(room->getTray()->getPositionX(), 320.0f);
    EXPECT_GT(room->getMedicineBottle()->getPositionX(), 320.0f);
    EXPECT_TRUE(room->isToolDone(1));
    EXPECT_TRUE(room->getEndoscope()->isTouchEnabled());
    EXPECT_EQ(room->getGuideFinger(), nullptr) << "the endoscope gets no finger";

    // The endoscope onto the face: the mouth opens, then the hand-over.
    dragTip(room->getEndoscope(), faceMiddle(room));
    EXPECT_EQ(pictureOf(room->getFaceSprite()), "rw2_zd1.png");
    EXPECT_FALSE(room->getEndoscope()->isTouchEnabled());
    director()->runSeconds(0.7);
    EXPECT_TRUE(room->hasHandedOver());
    EXPECT_NE(runningMouth(), nullptr);
    // This stage pays nothing and writes nothing; it plays no sound.
    EXPECT_FALSE(eng::Settings::getInstance().getBool("LEVEL_2_PASSED", false));
    for (size_t i = static_cast<size_t>(soundsBefore); i < harness_->sound().calls().size(); ++i)
        EXPECT_NE(harness_->sound().calls()[i].op, "playEffect") << harness_->sound().calls()[i].file;
}

TEST_F(Room4Test, AMissedSyringeGoesHomeAndLosesItsPlungerButTheFingerStaysAway) {
    KR_OralinjectionScene* room = runOral();
    ASSERT_NE(room, nullptr);
    ASSERT_NE(room->getGuideFinger(), nullptr);
    dragBy(room->getSyringe(), eng::Vec2(40, 30), true);
    EXPECT_EQ(room->getGuideFinger(), nullptr);
    ASSERT_NE(room->getPlunger(), nullptr);
    ASSERT_NE(room->getHelpPicture(), nullptr);
    EXPECT_EQ(pictureOf(room->getHelpPicture()), "bangzhu21.png");
    EXPECT_EQ(room->getHelpPicture()->getParent(), room->getHelpLayer());
    up(worldCentre(room->getSyringe()));
    EXPECT_EQ(room->getPlunger(), nullptr);
    EXPECT_EQ(room->getPlungerCap(), nullptr);
    EXPECT_EQ(room->getHelpPicture(), nullptr);
    EXPECT_EQ(pictureOf(room->getSyringe()), "d.png");
    director()->runSeconds(0.4);
    EXPECT_EQ(room->getSyringe()->getPosition(), room->homeAt(KR_OralinjectionScene::kSyringe));
    EXPECT_EQ(room->getGuideFinger(), nullptr);
    // Made anew at the next pick-up; the step still works.
    syringeOntoTray(room);
    EXPECT_TRUE(room->isToolDone(0));
    EXPECT_NE(room->getPlunger(), nullptr);

    // A missed bottle goes home closed.
    dragBy(room->getMedicineBottle(), eng::Vec2(120, 30));
    EXPECT_EQ(pictureOf(room->getMedicineBottle()), "xiaoyanyaoD.png");
    director()->runSeconds(0.4);
    EXPECT_EQ(room->getMedicineBottle()->getPosition(), room->homeAt(KR_OralinjectionScene::kBottle));
    EXPECT_TRUE(room->getMedicineBottle()->isTouchEnabled());
}

TEST_F(Room4Test, ThePlungerOnlyMovesOutAlongTheSyringe) {
    KR_OralinjectionScene* room = runOral();
    ASSERT_NE(room, nullptr);
    syringeOntoTray(room);
    bottleOntoSyringe(room);
    const float axis = room->getSyringe()->getContentSize().width / 2;
    slidePlunger(room, room->plungerRestY() - 20, false);
    const float reached = room->getPlunger()->getPositionY();
    const float fill = room->getFillBar()->getPercentage();
    // Back in and sideways: held at the last point, on the axis.
    eng::Node* syringe = room->getSyringe();
    const eng::Vec2 at = worldCentre(room->getPlunger());
    move(at + (syringe->convertToWorldSpace(eng::Vec2(axis + 15, reached + 15)) -
               syringe->convertToWorldSpace(eng::Vec2(axis, reached))));
    EXPECT_FLOAT_EQ(room->getPlunger()->getPositionY(), reached);
    EXPECT_FLOAT_EQ(room->getPlunger()->getPositionX(), axis);
    EXPECT_FLOAT_EQ(room->getFillBar()->getPercentage(), fill);
    up(at);
    EXPECT_EQ(room->getPlungerMode(), KR_OralinjectionScene::kPlungerLive);
    // Pulled far past the end: exactly 72 points (design) out, 100 per cent.
    slidePlunger(room, room->plungerOutY() - 60);
    EXPECT_FLOAT_EQ(room->getPlunger()->getPositionY(), room->plungerRestY() - 72 * sizeScale);
    EXPECT_FLOAT_EQ(room->getFillBar()->getPercentage(), 100.0f);
}

TEST_F(Room4Test, TheEndoscopeStopsAtEightTenthsOfTheHeight) {
    KR_OralinjectionScene* room = runOral();
    ASSERT_NE(room, nullptr);
    syringeOntoTray(room);
    bottleOntoSyringe(room);
    drawUp(room);
    TZTouchableSprite* endoscope = room->getEndoscope();
    ASSERT_TRUE(endoscope->isTouchEnabled());
    // To the right, then straight up past the top, away from the face.
    const eng::Vec2 from = worldCentre(endoscope);
    down(from);
    move(from + eng::Vec2(90, 0));
    move(from + eng::Vec2(90, 300));
    move(from + eng::Vec2(90, 600));
    EXPECT_FLOAT_EQ(endoscope->getPositionY(), 0.8f * 480);
    EXPECT_EQ(pictureOf(room->getFaceSprite()).find("zd1"), std::string::npos);
    up(worldCentre(endoscope));
    director()->runSeconds(0.4);
    EXPECT_EQ(endoscope->getPosition(), room->homeAt(KR_OralinjectionScene::kEndoscope));
    EXPECT_FALSE(room->hasHandedOver());
    endoscopeOntoFace(room);
    EXPECT_TRUE(room->hasHandedOver());
}

TEST_F(Room4Test, TheMouthTreatmentTakesOverOnce) {
    KR_OralinjectionScene* room = runOral();
    ASSERT_NE(room, nullptr);
    playOral(room);
    RVM_MicroscopeScene* first = runningMouth();
    ASSERT_NE(first, nullptr);
    eng::Scene* shown = director()->getRunningScene();
    // A second report of the endoscope's arrival, before and after the change
    // has happened, builds and shows no second mouth treatment.
    room->afterToolMoveToTarget(room->getEndoscope());
    director()->runFrames(2);
    EXPECT_EQ(director()->getRunningScene(), shown);
    EXPECT_EQ(runningMouth(), first);
    EXPECT_EQ(director()->getSceneCount(), 1u);
}

TEST_F(Room4Test, EveryPatientGetsAFaceTheEndoscopeCanReach) {
    for (int patient = 1; patient <= 4; ++patient) {
        SCOPED_TRACE(patient);
        GameSharedService::getGameInstance()->patientIndex = patient;
        KR_OralinjectionScene* room = runOral();
        ASSERT_NE(room, nullptr);
        EXPECT_EQ(pictureOf(room->getPatientSprite()), "rw" + std::to_string(patient) + ".png");
        EXPECT_EQ(room->getFaceSprite()->getParent(), room->getPatientSprite());
        EXPECT_EQ(room->getArmSprite()->getParent(), room->getPatientSprite());
        syringeOntoTray(room);
        bottleOntoSyringe(room);
        drawUp(room);
        endoscopeOntoFace(room);
        EXPECT_TRUE(room->hasHandedOver());
        EXPECT_NE(runningMouth(), nullptr);
    }
}

}  // namespace
