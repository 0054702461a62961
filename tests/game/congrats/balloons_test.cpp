// The balloons at the end of a visit: where they start, how they flutter and
// rise, when each flies off, the one report to the listener, the touch
// shield while they rise, and balloons whose pictures are missing.
#include <cmath>
#include <string>

#include "CongratsFixture.h"
#include "eng/Sound.h"

namespace {

using congratstest::CongratsTest;
using congratstest::TreatmentStub;

struct Flight {
    int balloon;
    float xFraction;
    std::string firstFrame;
    std::string secondFrame;
    float fliesOffAt;  // seconds after entering the stage
};

const Flight kFlights[] = {
    {0, 0.14f, "ui_qiqiu_1.png", "ui_qiqiu_2.png", 1.5f},
    {1, 0.35f, "ui_qiqiu_3.png", "ui_qiqiu_4.png", 1.5f},
    {2, 0.60f, "ui_qiqiu_5.png", "ui_qiqiu_6.png", 1.3f},
    {3, 0.86f, "ui_qiqiu_7.png", "ui_qiqiu_8.png", 1.7f},
};

class BalloonsTest : public CongratsTest {};

TEST_F(BalloonsTest, FourBalloonsStartBelowTheBottomEdgeToOneCheer) {
    TreatmentStub* stub = runTreatment();
    UI_CheerfulBalloon* layer = stub->startBalloons();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(effects("cheer.mp3"), 1);
    ASSERT_NE(layer->getPopLayer(), nullptr);
    EXPECT_FALSE(layer->getPopLayer()->getIsSelfDismiss());
    EXPECT_EQ(layer->getPopLayer()->getParent(), layer);
    EXPECT_EQ(layer->getFinishedCount(), 0);

    for (const Flight& flight : kFlights) {
        SCOPED_TRACE(flight.balloon);
        eng::Sprite* balloon = layer->getBalloon(flight.balloon);
        ASSERT_NE(balloon, nullptr);
        EXPECT_EQ(balloon->getParent(), layer->getPopLayer());
        EXPECT_EQ(balloon->getAnchorPoint(), eng::Vec2(0.5f, 1.0f));
        EXPECT_NEAR(balloon->getPosition().x, flight.xFraction * 320, 1e-3);
        EXPECT_NEAR(balloon->getPosition().y, -100 * sizeScale, 1e-3);
        EXPECT_EQ(pictureOf(balloon), flight.firstFrame);
    }
}

TEST_F(BalloonsTest, EachBalloonFluttersAndRisesAfterItsWait) {
    TreatmentStub* stub = runTreatment();
    UI_CheerfulBalloon* layer = stub->startBalloons();
    director()->runFrames(1);  // entered: the actions start counting
    eng::Sprite* third = layer->getBalloon(2);
    ASSERT_NE(third, nullptr);
    // Two frames at 0.1 s each, over and over.
    director()->runSeconds(0.12);
    EXPECT_EQ(pictureOf(third), "ui_qiqiu_6.png");
    director()->runSeconds(0.1);
    EXPECT_EQ(pictureOf(third), "ui_qiqiu_5.png");
    // Balloon 3 waits 0.4 s and balloon 2 0.7 s before rising.
    director()->runSeconds(0.2);  // ~0.43 s
    EXPECT_GT(third->getPosition().y, -50.0f);
    EXPECT_NEAR(layer->getBalloon(1)->getPosition().y, -50.0f, 1e-3);
}

TEST_F(BalloonsTest, EachBalloonFliesOffOnTimeAndTheListenerIsToldOnceAfterTheLast) {
    TreatmentStub* stub = runTreatment();
    UI_CheerfulBalloon* layer = stub->startBalloons();
    director()->runFrames(1);
    double elapsed = 0;
    auto runTo = [&](double seconds) {
        director()->runSeconds(seconds - elapsed);
        elapsed = seconds;
    };
    // Just before and just after each fly-off time.
    runTo(1.27);
    for (const Flight& flight : kFlights) EXPECT_NE(layer->getBalloon(flight.balloon), nullptr) << flight.balloon;
    runTo(1.34);
    EXPECT_EQ(layer->getBalloon(2), nullptr);
    EXPECT_EQ(layer->getFinishedCount(), 1);
    runTo(1.47);
    EXPECT_NE(layer->getBalloon(0), nullptr);
    EXPECT_NE(layer->getBalloon(1), nullptr);
    runTo(1.54);
    EXPECT_EQ(layer->getBalloon(0), nullptr);
    EXPECT_EQ(layer->getBalloon(1), nullptr);
    EXPECT_EQ(layer->getFinishedCount(), 3);
    EXPECT_EQ(stub->balloonEnds, 0);
    ASSERT_NE(layer->getPopLayer(), nullptr);
    runTo(1.67);
    EXPECT_EQ(stub->balloonEnds, 0);
    ASSERT_NE(layer->getBalloon(3), nullptr);
    // The fourth flies off when its bottom edge reaches the top of the design area.
    EXPECT_LT(layer->getBalloon(3)->getPosition().y, 480 + layer->getBalloon(3)->getContentSize().height);
    runTo(1.74);
    EXPECT_EQ(layer->getBalloon(3), nullptr);
    EXPECT_EQ(layer->getFinishedCount(), 4);
    EXPECT_EQ(stub->balloonEnds, 1);
    // The shield is gone and the pointer to it forgotten; the empty layer stays.
    EXPECT_EQ(layer->getPopLayer(), nullptr);
    EXPECT_EQ(layer->getChildrenCount(), 0u);
    EXPECT_EQ(layer->getParent(), stub->effectLayer);
    // The congratulations opened by the listener sits on the running scene.
    ASSERT_NE(stub->dialog, nullptr);
    EXPECT_EQ(stub->dialog->getParent(), director()->getRunningScene());
    EXPECT_EQ(stub->dialog->getZOrder(), 150);

    runTo(4.0);
    EXPECT_EQ(stub->balloonEnds, 1);
    EXPECT_EQ(layer->getFinishedCount(), 4);
}

TEST_F(BalloonsTest, TouchesBeneathAreSwallowedWhileTheBalloonsRise) {
    TreatmentStub* stub = runTreatment();
    const eng::Vec2 button = centreOf(stub->toolbarButton);
    // Before the balloons the toolbar and the scene answer.
    director()->tap(button);
    director()->tap(eng::Vec2(160, 100));
    ASSERT_EQ(stub->receiver->presses, 1);
    ASSERT_EQ(stub->beneath->began, 1);

    stub->startBalloons();
    director()->runFrames(1);
    // On a balloon, on the toolbar, on empty space: all swallowed.
    for (int i = 0; i < 5; ++i) {
        director()->tap(button);
        director()->tap(eng::Vec2(0.6f * 320, 200));
        director()->runSeconds(0.25);
    }
    EXPECT_EQ(stub->receiver->presses, 1);
    EXPECT_EQ(stub->beneath->began, 1);

    director()->runSeconds(0.5);  // past 1.7 s; the congratulations is up now
    ASSERT_EQ(stub->balloonEnds, 1);
    ASSERT_NE(stub->dialog, nullptr);
    director()->tap(button);
    EXPECT_EQ(stub->receiver->presses, 1);  // now the dialog's shield takes it
}

TEST_F(BalloonsTest, WithoutAListenerTheShieldIsStillTakenAway) {
    TreatmentStub* stub = runTreatment();
    UI_CheerfulBalloon* layer = stub->startBalloons(false);
    director()->runSeconds(2.0);
    EXPECT_EQ(layer->getFinishedCount(), 4);
    EXPECT_EQ(layer->getPopLayer(), nullptr);
    EXPECT_EQ(stub->balloonEnds, 0);
    director()->tap(centreOf(stub->toolbarButton));
    EXPECT_EQ(stub->receiver->presses, 1);
}

TEST_F(BalloonsTest, MissingPicturesStillFlyAndTellTheListenerOnTime) {
    // Only the toolbar picture of the stand-in scene is there.
    eng::FileUtils::getInstance().setResourceRoot(resources_);
    eng::FileUtils::getInstance().setSearchPaths({});
    writePicture("anniu5.png", 60, 60);
    TreatmentStub* stub = runTreatment();
    UI_CheerfulBalloon* layer = stub->startBalloons();
    ASSERT_NE(layer, nullptr);
    for (const Flight& flight : kFlights) ASSERT_NE(layer->getBalloon(flight.balloon), nullptr);
    director()->runSeconds(1.67);
    EXPECT_EQ(stub->balloonEnds, 0);
    EXPECT_EQ(layer->getFinishedCount(), 3);
    director()->runSeconds(0.07);
    EXPECT_EQ(stub->balloonEnds, 1);
    EXPECT_EQ(layer->getPopLayer(), nullptr);
}

TEST_F(BalloonsTest, OneMissingSecondFrameLeavesThatBalloonOnItsFirstPicture) {
    // A picture folder where balloon 1's second frame is absent.
    eng::FileUtils::getInstance().setResourceRoot(resources_);
    eng::FileUtils::getInstance().setSearchPaths({});
    writePicture("anniu5.png", 60, 60);
    for (int i = 1; i <= 8; ++i)
        if (i != 2) writePicture("ui_qiqiu_" + std::to_string(i) + ".png", 44, 60);
    TreatmentStub* stub = runTreatment();
    UI_CheerfulBalloon* layer = stub->startBalloons();
    director()->runSeconds(0.15);
    EXPECT_EQ(pictureOf(layer->getBalloon(0)), "ui_qiqiu_1.png");
    EXPECT_EQ(pictureOf(layer->getBalloon(1)), "ui_qiqiu_4.png");
    director()->runSeconds(1.7);
    EXPECT_EQ(stub->balloonEnds, 1);
}

}  // namespace
