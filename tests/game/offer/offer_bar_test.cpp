// The rewarded-video offer bar and the host's callbacks: work arrives off
// the frame loop and is carried out on it; a finished video pays once, on
// the desktop host too.
#include <thread>

#include "OfferFixture.h"
#include "eng/Director.h"
#include "host/DesktopHost.h"

namespace {

using offertest::OfferTest;

TEST_F(OfferTest, HostOfferSlidesTheBarInAndAFinishedVideoPays100CoinsOnce) {
    store(keys::kCoins, 30);
    runScene();
    VXAutoWarnVideo* offer = VXAutoWarnVideo::getInstance();

    // Two offers from the host's thread before the next frame build one bar.
    hostCalls().fireCallbackFromThread(host::callbacks::kShowWarnVideo);
    hostCalls().fireCallbackFromThread(host::callbacks::kShowWarnVideo);
    EXPECT_EQ(offer->getRootNode(), nullptr) << "nothing is built off the frame loop";
    director()->runFrames(2);
    ASSERT_NE(offer->getBar(), nullptr);
    EXPECT_EQ(director()->getNotificationNode(), offer->getRootNode());
    EXPECT_EQ(eventCount("DisplayAutoVideoButton"), 1);
    EXPECT_EQ(pictureOf(offer->getBar()), "bar.png");

    // It slides in from just outside the left edge, vertically centred.
    const float barWidth = offer->getBar()->getContentSize().width;
    EXPECT_LT(offer->getBar()->getPositionX(), 0);
    EXPECT_FLOAT_EQ(offer->getBar()->getPositionY(), director()->getWinSize().height * 0.5f);
    director()->runSeconds(0.45);
    EXPECT_NEAR(offer->getBar()->getPositionX(), 0, 0.01);
    EXPECT_GT(barWidth, 0);
    ASSERT_NE(offer->getCloseMenu(), nullptr);
    EXPECT_FALSE(offer->getCloseMenu()->isVisible());
    ASSERT_NE(offer->getPlayMenu(), nullptr);
    EXPECT_EQ(offer->getPlayMenu()->getHandlerPriority(), -130);

    // Play asks the host for the video; the bar stays.
    tapOn(offer->getPlayMenu()->getChildren().front());
    EXPECT_EQ(eventCount("ClickAutoVideoButton"), 1);
    EXPECT_EQ(hostCallCount("loadRewardedVideo"), 1u);
    EXPECT_EQ(beneath_->began, 0);
    EXPECT_NE(offer->getRootNode(), nullptr);

    // The host reports the finished video (twice, late): one payment.
    hostCalls().fireCallbackFromThread(host::callbacks::kDidCompleteVideo);
    EXPECT_EQ(stored(keys::kCoins), 30) << "coins are only touched on the frame loop";
    director()->runFrames(1);
    hostCalls().fireCallbackFromThread(host::callbacks::kDidCompleteVideo);
    director()->runFrames(2);
    EXPECT_EQ(stored(keys::kCoins), 130);
    EXPECT_EQ(opener_->notices, 1);
    ASSERT_EQ(eng::MessageBoxRecorder::count(), 1u);
    EXPECT_EQ(eng::MessageBoxRecorder::calls()[0].text, "You've got 100 coins!");
    EXPECT_EQ(eng::MessageBoxRecorder::calls()[0].title, "Congratulations!");
    reloadFromDisk();
    EXPECT_EQ(stored(keys::kCoins), 130) << "the payment is on disk";

    // A second request arms a second payment.
    offer->menuPlayVideoCallback(nullptr);
    hostCalls().fireCallback(host::callbacks::kDidCompleteVideo);
    director()->runFrames(1);
    EXPECT_EQ(stored(keys::kCoins), 230);
}

// On the desktop the host stands in for the phone's video: a player with
// 5 coins and no gems who takes the offer is paid as on a phone.
TEST_F(OfferTest, OnTheDesktopTheOfferedVideoPaysAfterItsPause) {
    store(keys::kCoins, 5);
    store(keys::kGems, 0);
    host::setBackend(std::make_unique<host::DesktopHost>(harness_->writablePath()));
    runScene();
    VXAutoWarnVideo* offer = VXAutoWarnVideo::getInstance();
    offer->menuPlayVideoCallback(nullptr);
    director()->runSeconds(host::DesktopHost::kVideoSeconds / 2);
    EXPECT_EQ(stored(keys::kCoins), 5) << "the video is still playing";
    director()->runSeconds(host::DesktopHost::kVideoSeconds);
    EXPECT_EQ(stored(keys::kCoins), 105);
    director()->runSeconds(host::DesktopHost::kVideoSeconds * 2);
    EXPECT_EQ(stored(keys::kCoins), 105) << "one payment per video";
    ASSERT_EQ(eng::MessageBoxRecorder::count(), 1u);
    EXPECT_EQ(eng::MessageBoxRecorder::calls()[0].text, "You've got 100 coins!");
}

TEST_F(OfferTest, AFinishedVideoNobodyAskedForPaysNothing) {
    store(keys::kCoins, 30);
    runScene();
    hostCalls().fireCallbackFromThread(host::callbacks::kDidCompleteVideo);
    director()->runFrames(2);
    EXPECT_EQ(stored(keys::kCoins), 30);
    EXPECT_EQ(eng::MessageBoxRecorder::count(), 0u);
    EXPECT_EQ(opener_->notices, 0);
}

TEST_F(OfferTest, WithdrawnOfferSlidesOutAndOnlyAnOfferAfterThatShowsItAgain) {
    runScene();
    VXAutoWarnVideo* offer = VXAutoWarnVideo::getInstance();
    // A withdrawal before any bar is built is ignored.
    hostCalls().fireCallback(host::callbacks::kShowWarnVideo);
    hostCalls().fireCallback(host::callbacks::kRemoveWarnVideo);
    director()->runFrames(2);
    ASSERT_NE(offer->getBar(), nullptr);
    director()->runSeconds(0.5);

    hostCalls().fireCallback(host::callbacks::kRemoveWarnVideo);
    director()->runFrames(2);
    ASSERT_NE(offer->getRootNode(), nullptr) << "still sliding out";
    // An offer during the slide-out is ignored.
    hostCalls().fireCallback(host::callbacks::kShowWarnVideo);
    director()->runSeconds(0.5);
    EXPECT_EQ(offer->getRootNode(), nullptr);
    EXPECT_EQ(offer->getBar(), nullptr);
    EXPECT_EQ(director()->getNotificationNode(), nullptr);
    EXPECT_EQ(eventCount("DisplayAutoVideoButton"), 1);

    // A tap where the play button was reaches the screen beneath.
    director()->tap(eng::Vec2(100, director()->getWinSize().height * 0.5f));
    EXPECT_EQ(beneath_->began, 1);

    hostCalls().fireCallback(host::callbacks::kShowWarnVideo);
    director()->runFrames(2);
    EXPECT_NE(offer->getBar(), nullptr);
    EXPECT_EQ(eventCount("DisplayAutoVideoButton"), 2);
}

TEST_F(OfferTest, ThePlayButtonWorksOverAnOpenDialogAndTheBarOutlivesSceneChanges) {
    runScene();
    UI_PurchaseCoinsLayer* dialog = openExchange();
    ASSERT_NE(dialog, nullptr);
    hostCalls().fireCallback(host::callbacks::kShowWarnVideo);
    director()->runSeconds(0.5);
    VXAutoWarnVideo* offer = VXAutoWarnVideo::getInstance();
    ASSERT_NE(offer->getPlayMenu(), nullptr);
    tapOn(offer->getPlayMenu()->getChildren().front());
    EXPECT_EQ(eventCount("ClickAutoVideoButton"), 1);

    director()->replaceScene(eng::Scene::create());
    director()->runFrames(2);
    EXPECT_EQ(director()->getNotificationNode(), offer->getRootNode());
    EXPECT_NE(offer->getBar(), nullptr);
}

TEST_F(OfferTest, RewardAnswersAreStoredOnTheFrameLoop) {
    runScene();
    GameSharedService* shared = GameSharedService::getGameInstance();
    hostCalls().fireCallbackFromThread(host::callbacks::kDidReceiveRewardResponse,
                                       {"icon.png", "text", "link a", "link b", "link c"});
    EXPECT_FALSE(shared->rewardAnswered);
    director()->runFrames(1);
    EXPECT_TRUE(shared->rewardAnswered);
    EXPECT_TRUE(shared->rewardSucceeded);
    EXPECT_EQ(shared->rewardOfferTexts[0], "icon.png");
    EXPECT_EQ(shared->rewardOfferTexts[1], "text");
    EXPECT_EQ(shared->rewardOfferTexts[3], "link a");
    EXPECT_EQ(shared->rewardOfferTexts[2], "link b");
    EXPECT_EQ(shared->rewardOfferTexts[4], "link c");

    hostCalls().fireCallback(host::callbacks::kDidFailToReceiveRewardResponse);
    director()->runFrames(1);
    EXPECT_TRUE(shared->rewardAnswered);
    EXPECT_FALSE(shared->rewardSucceeded);
    EXPECT_EQ(shared->rewardOfferTexts[1], "text") << "the first answer's texts stay";

    // A short answer leaves the missing texts empty.
    hostCalls().fireCallback(host::callbacks::kDidReceiveRewardResponse, {"only icon"});
    director()->runFrames(1);
    EXPECT_EQ(shared->rewardOfferTexts[0], "only icon");
    EXPECT_EQ(shared->rewardOfferTexts[4], "");
}

}  // namespace

namespace {

// Drawn for real: the bar lies across the left half of a white screen,
// above the running scene, and is gone once withdrawn.
TEST_F(OfferTest, TheBarIsDrawnAboveTheSceneAndGoneWhenWithdrawn) {
    restart(windowOf(320, 480, true));
    if (!harness_->hasGL()) GTEST_SKIP() << "no EGL here";
    QNHostCallbacks::registerAll();
    eng::Scene* scene = eng::Scene::create();
    scene->addChild(eng::ColorLayer::create(eng::Color4B(255, 255, 255, 255)), 0);
    harness_->run(scene);

    auto whiteAt = [&](int x, int yFromTop) {
        std::vector<uint8_t> rgba;
        int width = 0, height = 0;
        if (!director()->getRenderer().readPixels(rgba, width, height)) return true;
        const size_t at = (static_cast<size_t>(yFromTop) * width + x) * 4;
        return rgba[at] == 255 && rgba[at + 1] == 255 && rgba[at + 2] == 255;
    };
    director()->runFrames(1);
    EXPECT_TRUE(whiteAt(60, 240));

    hostCalls().fireCallback(host::callbacks::kShowWarnVideo);
    director()->runSeconds(0.5);
    EXPECT_FALSE(whiteAt(60, 240)) << "the bar, slid in";
    EXPECT_TRUE(whiteAt(300, 240)) << "right of the bar";
    EXPECT_TRUE(whiteAt(60, 100)) << "above the bar";

    hostCalls().fireCallback(host::callbacks::kRemoveWarnVideo);
    director()->runSeconds(0.6);
    EXPECT_TRUE(whiteAt(60, 240));
}

}  // namespace
