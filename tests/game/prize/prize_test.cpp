// The prize screens through the real scene stack: the box draw after a win,
// a loss, a win with no prize stored and a retry; the prop offer and its
// record; the unlock-with-gems pop-up and the gems it takes; the
// required-level notice.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "support/GameFixture.h"
#include "app/HelloWorld.h"
#include "eng/Director.h"
#include "eng/NotificationCenter.h"
#include "eng/Random.h"
#include "minigames/MiniGameFrame.h"
#include "minigames/MiniGameMainPage.h"
#include "minigames/prize/MiniGameBoxScene.h"
#include "minigames/prize/MiniGamePrizePopups.h"
#include "state/EconomyKeys.h"

namespace {

// A win sets the bool setting stored under this key to true, and keyWon reads it back.
constexpr const char* kPropKey = "PROP_TEST_STETHOSCOPE";
constexpr const char* kPropPicture = "MiniGames/UICommon/prize_prop.png";

// Each test starts with no prize stored and the random source reset, so a draw cannot inherit a
// prop from an earlier test. TearDown resets the service first, while the base fixture it was
// built on is still up.
class Prize : public gametest::GameTest {
protected:
    void SetUp() override {
        gametest::GameTest::SetUp();
        prepare();
    }
    void TearDown() override {
        MiniGameSharedService::resetForTests();
        gametest::GameTest::TearDown();
    }
    // Needed by tests that want other window options or a new start for each table row. prepare
    // has to follow start again, since SetUp's own call belonged to the earlier run.
    void restart(eng::testing::HarnessOptions options = {}) {
        start(options);
        prepare();
    }
    void prepare() {
        useGeneratedArt();
        MiniGameSharedService::resetForTests();
        eng::Random::getInstance().resetForTests();
    }
    // The box number is left at its default of 1. The returned pointer is not retained for the
    // caller: the service's reference keeps the prop alive, so it is good only as long as it stays
    // stored.
    static MiniGamePropInfo* storeProp() {
        MiniGamePropInfo* prop = MiniGamePropInfo::create();
        prop->setPicName(kPropPicture);
        prop->setKeyName(kPropKey);
        MiniGameSharedService::getGameInstance()->setPropInfo(prop);
        return prop;
    }
    // A base screen, a "hub" pushed over it (as the prop offer does) and the
    // box draw pushed over that.
    MiniGameBoxScene* openBoxes(int count) {
        // The three scenes make the outcome countable afterwards: a loss pops the draw and leaves
        // 2, a win pops the draw and the hub and leaves 1. The result is null if no box draw is
        // running, so callers assert on it.
        harness_->run(eng::Scene::create());
        director()->pushScene(eng::Scene::create());
        director()->stepFrame();
        director()->pushScene(MiniGameBoxScene::scene(count));
        director()->runFrames(20);
        return running<MiniGameBoxScene>();
    }
    // Boxes are tagged from 10 upwards, so three boxes carry 10, 11 and 12. A tag that is not on
    // show gives null.
    eng::MenuItem* boxTagged(MiniGameBoxScene* box, int tag) {
        for (eng::MenuItem* item : box->getBoxItems())
            if (item->getTag() == tag) return item;
        return nullptr;
    }
    // Taps the box `tag`, waits until done answers and presses it.
    void drawAndLeave(MiniGameBoxScene* box, int tag) {
        tapOn(boxTagged(box, tag));
        ASSERT_EQ(box->getStage(), 1);
        // The wait is 181 frames in all. At 60 frames the done button is already visible but still
        // ignored, and the remaining 121 bring the draw to stage 4, where it answers.
        director()->runFrames(30 + 30 + 121);
        ASSERT_EQ(box->getStage(), 4);
        tapOn(box->getDoneItem());
        director()->stepFrame();
    }
    // The default of false makes a key that was never written read as not won.
    static bool keyWon() { return eng::Settings::getInstance().getBool(kPropKey, false); }
};

TEST_F(Prize, OneBoxAlwaysWinsWritesThePropAndLeavesThroughTheHub) {
    storeProp();
    MiniGameBoxScene* box = openBoxes(1);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getWinningTag(), 10);
    ASSERT_EQ(box->getBoxItems().size(), 1u);
    EXPECT_EQ(director()->getSceneCount(), 3u);
    tapOn(boxTagged(box, 10));
    EXPECT_TRUE(box->isWon());
    EXPECT_EQ(box->getBoxMenu(), nullptr) << "the closed boxes are gone";
    // The prop is already written at this point, before done can be used, so the win does not
    // depend on the player pressing done.
    director()->runFrames(60);
    EXPECT_TRUE(keyWon());
    EXPECT_TRUE(box->getDoneMenu()->isVisible());
    tapOn(box->getDoneItem());
    EXPECT_EQ(director()->getSceneCount(), 3u) << "done answers only from the fourth stage";
    director()->runFrames(121);
    EXPECT_EQ(box->getStage(), 4);
    tapOn(box->getDoneItem());
    // The pops are counted after a frame has been stepped, which lets the director carry out the
    // scene change.
    director()->stepFrame();
    EXPECT_EQ(director()->getSceneCount(), 1u) << "the box draw and the hub beneath it";
    EXPECT_TRUE(loggedEvent("UnlockKeySuccessful!"));
    EXPECT_EQ(hostCallCount("endFlurryTimedEvent"), 1);
}

TEST_F(Prize, ALossWritesNothingAndPopsOnlyTheDraw) {
    storeProp();
    MiniGameBoxScene* box = openBoxes(3);
    ASSERT_NE(box, nullptr);
    // Picks a box that is on show and does not win: a winning tag of 10 gives 11, while 11 or 12
    // gives 10.
    const int losing = box->getWinningTag() == 10 ? 11 : 10;
    drawAndLeave(box, losing);
    EXPECT_FALSE(keyWon());
    EXPECT_EQ(director()->getSceneCount(), 2u);
    EXPECT_FALSE(loggedEvent("UnlockKeySuccessful!"));
}

// Winning takes both the right box and a stored prop. Without the prop the draw also leaves as a
// loss does, popping itself and keeping the hub, hence two scenes at the end.
TEST_F(Prize, AWinWithNoPrizeStoredCountsAsALoss) {
    MiniGameBoxScene* box = openBoxes(1);
    ASSERT_NE(box, nullptr);
    tapOn(boxTagged(box, 10));
    EXPECT_FALSE(box->isWon()) << "the winning box, but nothing to win";
    director()->runFrames(30 + 30 + 121);
    ASSERT_EQ(box->getStage(), 4);
    tapOn(box->getDoneItem());
    director()->stepFrame();
    EXPECT_FALSE(keyWon());
    EXPECT_EQ(director()->getSceneCount(), 2u);
}

// The prop has to survive the lost draw in the service, because nothing stores it again before the
// second one. The retry is pushed over the hub that the loss left, making 3 scenes, and the win
// then takes off two.
TEST_F(Prize, ARetryAfterALossCanStillWin) {
    storeProp();
    MiniGameBoxScene* first = openBoxes(2);
    ASSERT_NE(first, nullptr);
    drawAndLeave(first, first->getWinningTag() == 10 ? 11 : 10);
    ASSERT_FALSE(keyWon());
    ASSERT_EQ(director()->getSceneCount(), 2u);
    director()->pushScene(MiniGameBoxScene::scene(2));
    director()->runFrames(20);
    MiniGameBoxScene* again = running<MiniGameBoxScene>();
    ASSERT_NE(again, nullptr);
    drawAndLeave(again, again->getWinningTag());
    EXPECT_TRUE(keyWon());
    EXPECT_EQ(director()->getSceneCount(), 1u);
}

TEST_F(Prize, TheWinningBoxIsDrawnAmongTheBoxesShown) {
    struct Case {
        int boxes;
        std::set<int> tags;
    } cases[] = {{1, {10}}, {2, {10, 11}}, {3, {10, 11, 12}}};
    harness_->run(eng::Scene::create());
    for (const Case& c : cases) {
        std::set<int> seen;
        // The winning tag is chosen while the scene is built, so the scenes need not be run. With
        // three boxes and an even draw, the chance of 60 tries missing some tag is about 3 *
        // (2/3)^60, under one in a billion.
        for (int i = 0; i < 60; ++i) {
            eng::Scene* scene = MiniGameBoxScene::scene(c.boxes);
            MiniGameBoxScene* box = find<MiniGameBoxScene>(scene);
            ASSERT_NE(box, nullptr);
            ASSERT_EQ(box->getBoxItems().size(), static_cast<size_t>(c.boxes));
            seen.insert(box->getWinningTag());
        }
        EXPECT_EQ(seen, c.tags) << c.boxes;
    }
}

TEST_F(Prize, TheBackKeyDoesNothingOnTheDraw) {
    MiniGameBoxScene* box = openBoxes(2);
    ASSERT_NE(box, nullptr);
    // Counted after the draw has opened, so host calls made while opening it do not matter; the
    // back key must add none.
    const size_t calls = hostCalls().calls().size();
    director()->queueBackKey();
    director()->runFrames(2);
    EXPECT_FALSE(box->isKeypadEnabled());
    EXPECT_EQ(director()->getSceneCount(), 3u);
    EXPECT_EQ(hostCalls().calls().size(), calls) << "no host call either";
}

TEST_F(Prize, ThePropOfferKeepsOnlyTheLastPropAndReStoringOneKeepsItAlive) {
    harness_->run(eng::Scene::create());
    MiniGamePropInfo* first = MiniGamePropInfo::create();
    // The test's own reference keeps the first prop readable after the service has dropped it;
    // otherwise the later retainCount call could touch a destroyed object.
    first->retain();
    MiniGamePropInfo* second = MiniGamePropInfo::create();
    second->setPicName(kPropPicture);
    second->setKeyName(kPropKey);
    EXPECT_EQ(first->getBoxNum(), 1);
    // Counts are compared with this starting value rather than with fixed numbers, because create
    // and the retain above already contribute. Building the offer is enough to store the prop; the
    // scene is not run.
    const unsigned before = first->retainCount();
    MiniGameCommomPopLayer::scene(first);
    EXPECT_EQ(first->retainCount(), before + 1);
    MiniGameCommomPopLayer::scene(second);
    EXPECT_EQ(first->retainCount(), before) << "the first prop was let go";
    first->release();
    // Stepping a frame drains the reference that create left pending on the second prop.
    director()->stepFrame();
    // The service is the only holder now: storing the same prop again keeps it.
    MiniGameCommomPopLayer::scene(second);
    // Another frame gives any pending release its chance to take effect. A setter that released
    // the old prop before retaining the new one would destroy it here, since both are the same
    // object.
    director()->stepFrame();
    auto* held = dynamic_cast<MiniGamePropInfo*>(MiniGameSharedService::getGameInstance()->getPropInfo());
    ASSERT_EQ(held, second);
    EXPECT_EQ(held->getKeyName(), kPropKey);
    // Passing null clears the record, so an offer built without a prop does not leave the previous
    // prize behind.
    MiniGameCommomPopLayer::scene(nullptr);
    EXPECT_EQ(MiniGameSharedService::getGameInstance()->getPropInfo(), nullptr);
}

TEST_F(Prize, ThePropOfferClosesOrOpensTheHubKeepingThePrize) {
    harness_->run(eng::Scene::create());
    MiniGamePropInfo* prop = storeProp();
    director()->pushScene(MiniGameCommomPopLayer::scene(prop));
    director()->runFrames(20);
    MiniGameCommomPopLayer* offer = running<MiniGameCommomPopLayer>();
    ASSERT_NE(offer, nullptr);
    // After twenty frames the opening animation must have ended, with the board at full size and
    // the dimmer at its final opacity.
    EXPECT_FLOAT_EQ(offer->getBoard()->getScale(), 1.f);
    EXPECT_EQ(offer->getDimmer()->getOpacity(), 150);
    tapOn(offer->getWinItem());
    director()->runFrames(2);
    EXPECT_NE(running<MiniGameMainPage>(), nullptr);
    EXPECT_EQ(director()->getSceneCount(), 3u);
    // The same object is still stored with the hub open, so a draw started from there has
    // something to win. The unlock pop-up's play button does the opposite and clears it.
    EXPECT_EQ(MiniGameSharedService::getGameInstance()->getPropInfo(), prop);
    director()->popScene();
    director()->stepFrame();
    director()->pushScene(MiniGameCommomPopLayer::scene(prop));
    director()->runFrames(20);
    offer = running<MiniGameCommomPopLayer>();
    ASSERT_NE(offer, nullptr);
    tapOn(offer->getCloseItem());
    EXPECT_EQ(running<MiniGameCommomPopLayer>(), nullptr);
    EXPECT_EQ(MiniGameSharedService::getGameInstance()->getPropInfo(), prop);
}

// Counts the calls and notes whether the node was null, without touching the node. lastWasNull
// starts false, so it means something only after a call.
class Listener : public MiniGamePurchaseFinishedDelegate {
public:
    void purchaseFinished(eng::Node* node) override {
        ++calls;
        lastWasNull = node == nullptr;
    }
    int calls = 0;
    bool lastWasNull = false;
};

// The button's enabled state comes from the gems held at opening, but the purchase reads them
// again. With 320 at opening and 500 at the press, 500 - 300 leaves 200, not 20. With 400 and then
// 100 the button is enabled, yet nothing is taken and the listener stays silent.
TEST_F(Prize, UnlockingTakesThePriceFromTheGemsHeldAtThatMoment) {
    struct Case {
        const char* what;
        int atSetUp;  // "My_Gems" when the pop-up opens
        int atUnlock; // "My_Gems" when unlock is pressed
        int price;
        bool enabled;
        int after;  // "My_Gems" afterwards
        int calls;
    } cases[] = {
        {"exactly the price", 300, 300, 300, true, 0, 1},
        {"one gem short", 299, 299, 300, false, 299, 0},
        {"more gems earned meanwhile", 320, 500, 300, true, 200, 1},
        {"gems spent meanwhile", 400, 350, 300, true, 50, 1},
        {"too few left by the unlock", 400, 100, 300, true, 100, 0},
    };
    for (const Case& c : cases) {
        restart();
        store(keys::kGems, c.atSetUp);
        int notes = 0;
        eng::NotificationCenter::getInstance().addObserver(nullptr, notes::kCoinsChanged,
                                                           [&notes](eng::Ref*) { ++notes; });
        eng::Layer* screen = runSceneWithLayer();
        // The pop-up gets a plain pointer to this local, so the listener must outlive any press of
        // the unlock button.
        Listener listener;
        eng::Node* node = MiniGamePurchasePopLayer::scene(c.price, &listener);
        // The pop-up is a child node beside the screen's layer, not a scene of its own. That is
        // why a finished purchase is recognised by the parent having one child left.
        screen->getParent()->addChild(node, 50);
        director()->runFrames(40);
        MiniGamePurchasePopLayer* pop = find<MiniGamePurchasePopLayer>(node);
        ASSERT_NE(pop, nullptr);
        EXPECT_EQ(pop->getGemsLabel()->getText(), std::to_string(c.atSetUp)) << c.what;
        EXPECT_EQ(pop->getPriceLabel()->getText(), std::to_string(c.price)) << c.what;
        EXPECT_EQ(pop->getUnlockItem()->isEnabled(), c.enabled) << c.what;
        // Changed behind the open pop-up, whose label was checked against the earlier amount just
        // before.
        store(keys::kGems, c.atUnlock);
        tapOn(pop->getUnlockItem());
        EXPECT_EQ(stored(keys::kGems), c.after) << c.what;
        EXPECT_EQ(listener.calls, c.calls) << c.what;
        if (c.calls) {
            EXPECT_TRUE(listener.lastWasNull);
            EXPECT_TRUE(screen->getParent()->getChildren().size() == 1) << "the pop-up is gone";
        }
        EXPECT_EQ(notes, 0) << c.what << ": no coins notification";
        // The observer's lambda refers to the local counter, so it has to be removed before this
        // round of the loop ends.
        eng::NotificationCenter::getInstance().removeAllObservers(nullptr);
    }
}

TEST_F(Prize, TheUnlockPopUpsPlayButtonOpensTheHubWithoutThePrize) {
    storeProp();
    store(keys::kGems, 10);
    eng::Layer* screen = runSceneWithLayer();
    // No listener is given here, as this test never completes a purchase.
    eng::Node* node = MiniGamePurchasePopLayer::scene(300, nullptr);
    screen->getParent()->addChild(node, 50);
    director()->runFrames(40);
    MiniGamePurchasePopLayer* pop = find<MiniGamePurchasePopLayer>(node);
    ASSERT_NE(pop, nullptr);
    tapOn(pop->getPlayItem());
    director()->runFrames(2);
    EXPECT_NE(running<MiniGameMainPage>(), nullptr);
    EXPECT_EQ(MiniGameSharedService::getGameInstance()->getPropInfo(), nullptr);
    director()->popScene();
    director()->stepFrame();
    // Looked for after returning from the hub: the pop-up must not be waiting on the old screen.
    // The 10 gems are untouched, since playing costs nothing here.
    EXPECT_EQ(find<MiniGamePurchasePopLayer>(screen->getParent()), nullptr);
    EXPECT_EQ(stored(keys::kGems), 10);
}

TEST_F(Prize, TheLevelNoticeShowsTheLevelOfTheCurrentGameAndAsksForAnAd) {
    // Indexed by game id minus one: game 1 needs level 1, game 2 needs level 3 and game 8 needs
    // level 10.
    const int levels[] = {1, 3, 5, 6, 7, 8, 9, 10};
    for (int id = 1; id <= 8; ++id) {
        restart();
        // Set after the restart and before the notice is built, because the notice takes its level
        // from this global. The restart also makes the count of one ad request hold for each game
        // separately.
        globle_GameId = id;
        eng::Layer* screen = runSceneWithLayer();
        eng::Node* node = MiniGameLevel::scene();
        screen->getParent()->addChild(node, 20);
        director()->runFrames(40);
        MiniGameLevel* notice = find<MiniGameLevel>(node);
        ASSERT_NE(notice, nullptr) << id;
        EXPECT_EQ(notice->getLevelLabel()->getText(), std::to_string(levels[id - 1])) << id;
        EXPECT_EQ(hostCallCount("showADInterstritial"), 1) << id;
        tapOn(notice->getOkItem());
        EXPECT_EQ(find<MiniGameLevel>(node), nullptr) << id;
    }
    // An id that is no game shows nothing.
    restart();
    globle_GameId = 0;
    eng::Node* node = MiniGameLevel::scene();
    EXPECT_EQ(find<MiniGameLevel>(node), nullptr);
}

TEST_F(Prize, PicturesOfAWonDraw) {
    restart(windowOf(360, 640, true));
    sizeScale = 0.5f;
    if (!harness_->hasGL()) GTEST_SKIP() << "no EGL here";
    const std::string out = std::string(PRIZE_TEST_OUTPUT_DIR) + "/";
    std::filesystem::create_directories(out);
    // The prop must be stored before the box is tapped, or the winning box would count as a loss
    // and the last check would fail.
    storeProp();
    harness_->run(eng::Scene::create());
    ASSERT_TRUE(HelloWorld::openScene("pickbox"));
    director()->runFrames(30);
    MiniGameBoxScene* box = running<MiniGameBoxScene>();
    ASSERT_NE(box, nullptr);
    checkedScreenshot(out, "01-boxes.png", 20);
    // The scene is opened by name, without a box count from this test, so the winning box is found
    // by asking the draw for its tag.
    tapOn(boxTagged(box, box->getWinningTag()));
    director()->runFrames(30 + 30 + 121);
    checkedScreenshot(out, "02-won.png", 20);
    EXPECT_TRUE(keyWon());
}

}  // namespace
