// The start overlays and the heads-up bar, on a plain game scene.
#include <string>
#include <vector>

#include "MiniHubFixture.h"

namespace {

using minihub::MiniHubTest;

// Both delegate interfaces declare goStart, and this one override serves them both, so the same
// counter works for either overlay. The overlays call it seconds after they were created, so a
// Starter has to outlive them.
struct Starter : MiniGameCountDownFinishedDelegate, MiniGameTapLayerFinishedDelegate {
    void goStart() override { ++starts; }
    int starts = 0;
};

class Overlays : public MiniHubTest {
protected:
    // Counts over everything played so far, not since the last call. The expected numbers in the
    // tests are therefore running totals.
    int effects(const std::string& name) {
        int n = 0;
        for (const std::string& e : effectsPlayed())
            if (e == name) ++n;
        return n;
    }
    std::string digitPicture(MiniGameCountDownLayer* layer) {
        // A missing layer or digit becomes readable text, so a failed comparison prints it and the
        // test does not crash.
        auto* digit = layer ? layer->getDigit() : nullptr;
        return digit ? pictureOf(digit) : "(gone)";
    }
};

TEST_F(Overlays, CountDownShowsThreeTwoOneGoAndStartsOnceAfterFourSeconds) {
    eng::Layer* game = runSceneWithLayer();
    Starter starter;
    eng::Node* node = MiniGameCountDownLayer::scene(&starter);
    game->getParent()->addChild(node, 10);
    auto* layer = find<MiniGameCountDownLayer>(node);
    ASSERT_NE(layer, nullptr);
    director()->stepFrame();

    const char* expected[] = {"daojishi_3.png", "daojishi_2.png", "daojishi_1.png", "GO.png"};
    for (int second = 0; second < 4; ++second) {
        // The first wait is half a second, so each look falls in the middle of a picture's second
        // and small timing shifts do no harm. The last look is at 3.5 s, and the 0.6 s after the
        // loop leads just past the start at 4 s.
        director()->runSeconds(second == 0 ? 0.5 : 1.0);
        EXPECT_EQ(digitPicture(layer), expected[second]) << "at " << second << ".5 s";
    }
    EXPECT_EQ(starter.starts, 0);
    director()->runSeconds(0.6);
    EXPECT_EQ(starter.starts, 1);
    EXPECT_EQ(effects("Common_countdown.mp3"), 3);
    EXPECT_EQ(effects("Common_countdown_go.mp3"), 1);
    // The layer has left the tree by now and may be freed, so only its holder node is asked from
    // here on.
    EXPECT_EQ(node->getChildrenCount(), 0u) << "the overlay removed itself; its node stays";
    director()->runSeconds(2);
    EXPECT_EQ(starter.starts, 1);
}

TEST_F(Overlays, NothingUnderTheCountDownGetsATouch) {
    harness_->run(eng::Scene::create());
    eng::Scene* scene = director()->getRunningScene();
    // The pause button pushes a page only for a game the hub knows. Without this id the check for
    // no pause page would pass even if the touch got through.
    globle_GameId = 1;
    gametest::Beneath* beneath = gametest::Beneath::create();
    scene->addChild(beneath, 1);
    MiniGameCommomBgLayer* hud = MiniGameCommomBgLayer::creatUILayer(true, 45);
    scene->addChild(hud, 3);
    Starter starter;
    scene->addChild(MiniGameCountDownLayer::scene(&starter), 10);
    director()->stepFrame();

    tapOn(hud->getPauseItem());
    director()->tap(eng::Vec2(160, 200));
    director()->stepFrame();
    EXPECT_FALSE(hud->pausePressed);
    EXPECT_EQ(director()->getSceneCount(), 1u) << "no pause page";
    EXPECT_EQ(beneath->began, 0);

    // The same button is pressed again once the overlay is gone. This shows that the overlay
    // blocked the first press, and not a button that never worked.
    director()->runSeconds(4.1);
    ASSERT_EQ(starter.starts, 1);
    tapOn(hud->getPauseItem());
    director()->stepFrame();
    EXPECT_TRUE(hud->pausePressed) << "after the count-down the pause button works";
}

TEST_F(Overlays, TapHintStartsOnceInTheFrameAfterTheFirstTouch) {
    harness_->run(eng::Scene::create());
    eng::Scene* scene = director()->getRunningScene();
    gametest::Beneath* beneath = gametest::Beneath::create();
    scene->addChild(beneath, 1);
    Starter starter;
    eng::Node* node = MiniGameTapLayer::scene(&starter);
    scene->addChild(node, 10);
    director()->runSeconds(1);
    EXPECT_EQ(starter.starts, 0) << "it waits for a touch";
    auto* tap = find<MiniGameTapLayer>(node);
    ASSERT_NE(tap, nullptr);
    EXPECT_EQ(tap->getPopLayer()->getOpacity(), 128);

    // Two fingers in one frame, then a third.
    director()->touchDown(0, eng::Vec2(100, 100));
    director()->touchDown(1, eng::Vec2(200, 300));
    director()->stepFrame();
    director()->stepFrame();
    EXPECT_EQ(starter.starts, 1);
    director()->touchUp(0, eng::Vec2(100, 100));
    director()->touchUp(1, eng::Vec2(200, 300));
    // The overlay has gone by now, so this touch is the one that reaches the layer beneath and
    // brings its count to 1.
    director()->tap(eng::Vec2(50, 50));
    director()->runFrames(3);
    EXPECT_EQ(starter.starts, 1);
    EXPECT_EQ(beneath->began, 1) << "the touches that started the game never reached it; the later one does";
    EXPECT_EQ(node->getChildrenCount(), 0u);
}

TEST_F(Overlays, HeadsUpBarTicksTheLastTenSecondsOnce) {
    harness_->run(eng::Scene::create());
    MiniGameCommomBgLayer* hud = MiniGameCommomBgLayer::creatUILayer(true, 45);
    director()->getRunningScene()->addChild(hud, 3);
    director()->stepFrame();
    ASSERT_NE(hud->getTimerLabel(), nullptr);
    EXPECT_EQ(hud->getTimerLabel()->getText(), "45");
    EXPECT_EQ(hud->getTargetLabel(), nullptr) << "no prize offer: no target bar";

    for (int s = 45; s >= 11; --s) {
        hud->getScoreAndTimer(s, 3);
        director()->stepFrame();
    }
    EXPECT_EQ(effects("counter.mp3"), 0);
    hud->getScoreAndTimer(10, 3);
    director()->stepFrame();
    EXPECT_EQ(effects("counter.mp3"), 1);
    EXPECT_EQ(hud->getTimerLabel()->getText(), "10");
    EXPECT_EQ(hud->getScoreLabel()->getText(), "3");

    // Three seconds won back: no tick until below 10 again.
    for (int s : {13, 12, 11, 10, 9}) {
        hud->getScoreAndTimer(s, 4);
        director()->stepFrame();
    }
    EXPECT_EQ(effects("counter.mp3"), 2);
    for (int s = 8; s >= 0; --s) {
        hud->getScoreAndTimer(s, 4);
        director()->stepFrame();
    }
    EXPECT_EQ(effects("counter.mp3"), 11) << "10 down to 0";

    // Values below zero are ignored, so the labels keep the 0 and the 4 of the last valid call.
    hud->getScoreAndTimer(-1, -5);
    director()->stepFrame();
    EXPECT_EQ(hud->getTimerLabel()->getText(), "0") << "negative values leave the labels";
    EXPECT_EQ(hud->getScoreLabel()->getText(), "4");
}

TEST_F(Overlays, HeadsUpBarWithoutClockAndWithATarget) {
    harness_->run(eng::Scene::create());
    eng::Ref* offer = eng::Node::create();
    MiniGameSharedService::getGameInstance()->setPropInfo(offer);
    // The offer and the target are set before the bar is built, because the target label exists
    // only when there is an offer.
    targetScore = 5500;
    MiniGameCommomBgLayer* hud = MiniGameCommomBgLayer::creatUILayer(false, 60);
    director()->getRunningScene()->addChild(hud, 3);
    // Without a clock there is no timer label, so the time passed here must be ignored while the
    // score still gets through.
    hud->getScoreAndTimer(0, 12);
    director()->stepFrame();
    EXPECT_EQ(hud->getTimerLabel(), nullptr);
    EXPECT_EQ(hud->getScoreLabel()->getText(), "12");
    ASSERT_NE(hud->getTargetLabel(), nullptr);
    EXPECT_EQ(hud->getTargetLabel()->getText(), "5500");

    // The game bar's top edge 70 points under the top; the pause button at its right end.
    eng::MenuItem* pause = hud->getPauseItem();
    ASSERT_NE(pause, nullptr);
    // The item sits in a menu and the menu in the bar, hence two steps up.
    eng::Node* bar = pause->getParent()->getParent();
    const eng::Rect box = bar->getBoundingBox();
    EXPECT_NEAR(box.origin.y + box.size.height, 480 - 70, 0.01);
    // Takes the item's right edge in its own coordinates and turns it into window points, where
    // 320 is the right edge of the screen.
    EXPECT_NEAR(pause->convertToWorldSpace(eng::Vec2(pause->getContentSize().width, 0)).x, 320, 0.01);
}

}  // namespace
