// The small test screen: its two buttons, the ad request of the first, the
// hidden second one, the back key it inherits, and missing art.
#include "PeriphFixture.h"
#include "eng/Menu.h"
#include "eng/TextureCache.h"
#include "app/HelloWorld.h"

namespace {

class TestScene : public periphtest::PeriphTest {
protected:
    // Builds the scene the way the app does and gives back the layer found in it. It returns a
    // value, so the fatal ASSERT macros can't be used here; a null goes back to the caller, which
    // asserts on it.
    HelloWorld* runTestScene() {
        eng::Scene* scene = HelloWorld::scene();
        EXPECT_NE(scene, nullptr);
        if (!scene) return nullptr;
        harness_->run(scene);
        director()->stepFrame();
        return find<HelloWorld>(scene);
    }
};

TEST_F(TestScene, SceneDropsUnheldTexturesAndHoldsOneLayerAtZeroWithBothButtons) {
    eng::TextureCache* cache = eng::TextureCache::getInstance();
    // The texture is loaded first so that there is something to drop. Without the drain that
    // follows, the pool would still hold it and it would not count as unheld.
    ASSERT_NE(cache->addImage("anniu5.png"), nullptr);
    director()->drainPool();  // only the cache holds it now

    HelloWorld* screen = runTestScene();
    ASSERT_NE(screen, nullptr);
    // The cache is asked by full path, not by the short name used for loading.
    EXPECT_EQ(cache->textureForKey(eng::TextureCache::fullPath("anniu5.png")), nullptr);
    EXPECT_EQ(director()->getRunningScene()->getChildrenCount(), 1u);
    EXPECT_EQ(screen->getZOrder(), 0);
    EXPECT_EQ(screen->getWindowSize().width, director()->getWinSize().width);
    EXPECT_EQ(screen->getWindowSize().height, director()->getWinSize().height);

    auto menus = findAll<eng::Menu>(screen);
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_EQ(menus[0]->getPosition(), eng::Vec2(0, 0));
    eng::MenuItem* ad = screen->getAdItem();
    eng::MenuItem* hidden = screen->getHiddenItem();
    ASSERT_NE(ad, nullptr);
    ASSERT_NE(hidden, nullptr);
    EXPECT_EQ(ad->getParent(), menus[0]);
    EXPECT_EQ(hidden->getParent(), menus[0]);
    EXPECT_EQ(normalPictureOf(ad), "anniu1.png");
    EXPECT_EQ(selectedPictureOf(ad), "anniu1_1.png");
    EXPECT_EQ(normalPictureOf(hidden), "anniu2.png");
    EXPECT_EQ(selectedPictureOf(hidden), "anniu2_1.png");
    EXPECT_EQ(ad->getPosition(), eng::Vec2(100, 30));
    EXPECT_EQ(hidden->getPosition(), eng::Vec2(100, 120));
    EXPECT_TRUE(ad->isVisible());
    EXPECT_FALSE(hidden->isVisible());
}

TEST_F(TestScene, FirstButtonAsksForOneInterstitialAndTheHiddenOneIgnoresTaps) {
    HelloWorld* screen = runTestScene();
    ASSERT_NE(screen, nullptr);
    // Calls made while the screen was set up are dropped, so the counts below belong to the taps
    // alone.
    hostCalls().clear();

    // The item has a position and pictures, so only its being invisible keeps the tap from doing
    // anything.
    tapOn(screen->getHiddenItem());
    EXPECT_TRUE(hostCalls().methodNames().empty());

    tapOn(screen->getAdItem());
    EXPECT_EQ(hostCallCount("showADInterstritial"), 1);
    EXPECT_EQ(hostCalls().methodNames().size(), 1u);
    EXPECT_EQ(director()->getRunningScene()->getChildren().front(), screen);
}

TEST_F(TestScene, BackKeyAsksTheHostToConfirmLeaving) {
    HelloWorld* screen = runTestScene();
    ASSERT_NE(screen, nullptr);
    hostCalls().clear();
    // The key is only queued here; the frame stepped next delivers it.
    director()->queueBackKey();
    director()->stepFrame();
    EXPECT_EQ(hostCallCount("showExitConfirmDlg"), 1);
    EXPECT_EQ(hostCalls().methodNames().size(), 1u);
}

TEST_F(TestScene, MissingPicturesLeaveAScreenWithEmptyButtons) {
    useNoArt();
    HelloWorld* screen = runTestScene();
    ASSERT_NE(screen, nullptr);
    // The engine still makes the items, without pictures and so without size.
    if (screen->getAdItem()) {
        EXPECT_EQ(screen->getAdItem()->getContentSize().width, 0);
    }
    hostCalls().clear();
    // This is where the ad button is placed when its pictures exist. An item without size has no
    // area to hit, so no ad is asked for.
    director()->tap(eng::Vec2(100, 30));
    EXPECT_EQ(hostCallCount("showADInterstritial"), 0);
}

}  // namespace
