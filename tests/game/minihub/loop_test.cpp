// A game through the real scene stack: pause, restart and quit, the
// game-over panel, the result board and the gems it pays, and the walk from
// the hall through one game and back with screenshots.
#include <filesystem>
#include <string>

#include "MiniHubFixture.h"
#include "dialogs/UI_PurchaseGemsLayer.h"
#include "hospital/KR_HallScene.h"

namespace {

using minihub::MiniHubTest;

// Scene counts in these tests read from the bottom: hospital, hub, game and, while paused, the
// pause page. The expected numbers follow from that, so 3 means the game is on top and 4 that it
// is paused.
class Loop : public MiniHubTest {
protected:
    MiniGamePause* pausePage() { return running<MiniGamePause>(); }
    // Opens the pause page of the running game.
    MiniGamePause* pause(MiniGameStandInGame* game) {
        // A missing game is passed on as a null page, which the caller's own assertion then
        // reports.
        if (!game) return nullptr;
        tapOn(game->getHud()->getPauseItem());
        director()->stepFrame();
        return pausePage();
    }
    // Presses an item twice in one frame.
    void doublePress(eng::MenuItem* item) {
        // Calling activate directly skips the touch handling, and no frame runs between the two
        // calls. The second press therefore arrives before the scene change asked for by the first
        // one has taken effect, the moment when a page without a guard would act twice. A failed
        // assertion here leaves only this helper, not the calling test.
        ASSERT_NE(item, nullptr);
        item->activate();
        item->activate();
        director()->stepFrame();
    }
};

TEST_F(Loop, PauseResumesWhereTheGameStopped) {
    openHub();
    MiniGameStandInGame* game = startGame(1);
    passOverlay(game);
    director()->runSeconds(1);
    MiniGamePause* page = pause(game);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->getGameId(), 1);
    EXPECT_TRUE(game->getHud()->pausePressed);
    // The text is read while the page is already up, so any second that ran in the 2 s behind it
    // would show as a difference after resuming.
    const std::string shown = game->getHud()->getTimerLabel()->getText();
    director()->runSeconds(2);
    tapOn(page->getResumeItem());
    director()->runSeconds(0.6);
    // The same object has to come back: resuming pops the page and must not rebuild the game.
    ASSERT_EQ(running<MiniGameStandInGame>(), game);
    EXPECT_EQ(game->getHud()->getTimerLabel()->getText(), shown) << "the clock stood still under the page";
    EXPECT_EQ(director()->getSceneCount(), 3u);
}

TEST_F(Loop, RestartBuildsAFreshGameOnce) {
    openHub();
    MiniGameStandInGame* game = startGame(1);
    passOverlay(game);
    MiniGamePause* page = pause(game);
    ASSERT_NE(page, nullptr);
    doublePress(page->getRestartItem());
    director()->stepFrame();
    MiniGameStandInGame* fresh = running<MiniGameStandInGame>();
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, game);
    // The state reads -1 until the start overlay has finished, 0 while the game is played and 2
    // once it is over.
    EXPECT_EQ(fresh->getState(), -1) << "with its own count-down";
    EXPECT_EQ(director()->getSceneCount(), 3u) << "hospital, hub, game";
}

TEST_F(Loop, QuitPopsBackToTheHubOncePayingNothing) {
    store(keys::kGems, 9);
    store("GAME_JUMPLADDER_HIGHSCORE", 30);
    MiniGameMainPage* hub = openHub();
    eng::Scene* hubScene = director()->getRunningScene();
    MiniGameStandInGame* game = startGame(1);
    passOverlay(game);
    // Some points are scored before quitting, so that a payout on this path would have something
    // to pay and would show in the stored gems.
    tapOn(game->getScoreItem());
    MiniGamePause* page = pause(game);
    ASSERT_NE(page, nullptr);
    // Four scenes are stacked here, and quitting takes off two, the page and the game. If the
    // second press counted as well, the hub would go too.
    doublePress(page->getQuitItem());
    director()->runFrames(2);
    EXPECT_EQ(director()->getRunningScene(), hubScene);
    EXPECT_EQ(running<MiniGameMainPage>(), hub);
    EXPECT_EQ(director()->getSceneCount(), 2u) << "popped twice, not three times";
    EXPECT_EQ(stored(keys::kGems), 9);
    EXPECT_EQ(stored("GAME_JUMPLADDER_HIGHSCORE"), 30);
}

TEST_F(Loop, GameOverAsksForOneInterstitialAndOpensTheBoard) {
    openHub();
    MiniGameStandInGame* game = startGame(4);  // break-out: no start overlay
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->getState(), 0);
    // The advert is delayed: it has not been asked for at 0.05 s and has been by 0.15 s. The
    // further second checks that it is not requested again while the panel stays open.
    tapOn(game->getEndItem());
    director()->runSeconds(0.05);
    EXPECT_EQ(game->getState(), 2);
    EXPECT_EQ(hostCallCount("showADInterstritial"), 0);
    director()->runSeconds(0.1);
    EXPECT_EQ(hostCallCount("showADInterstritial"), 1);
    director()->runSeconds(1);
    EXPECT_EQ(hostCallCount("showADInterstritial"), 1);
    MiniGameGameOver* over = inRunningTree<MiniGameGameOver>();
    ASSERT_NE(over, nullptr);
    tapOn(over->getOkItem());
    director()->stepFrame();
    EXPECT_EQ(inRunningTree<MiniGameGameOver>(), nullptr) << "the panel went";
    EXPECT_NE(inRunningTree<MiniGameResult>(), nullptr);
}

// The score of 60 is below the best of 75, so the record must stay while the prize of 10 gems is
// paid all the same.
TEST_F(Loop, ResultBoardPaysOnceFromItsThirtySecondFrame) {
    store(keys::kGems, 100);
    store("GAME_JUMPLADDER_HIGHSCORE", 75);
    openHub();
    MiniGameStandInGame* game = startGame(1);
    passOverlay(game);
    MiniGameResult* board = finishWith(game, 60);
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->getScore(), 60);
    EXPECT_EQ(board->getBest(), 75);
    EXPECT_EQ(board->getPrize(), 10);
    EXPECT_EQ(board->getScoreLabel()->getText(), "60");
    EXPECT_EQ(board->getBestLabel()->getText(), "75");
    EXPECT_EQ(board->getPrizeLabel()->getText(), "10");
    EXPECT_EQ(stored("GAME_JUMPLADDER_HIGHSCORE"), 75);

    // Early presses do nothing.
    for (int frame = 1; frame <= 30; ++frame) {
        board->getQuitItem()->activate();
        director()->stepFrame();
    }
    EXPECT_EQ(stored(keys::kGems), 100);
    EXPECT_NE(running<MiniGameStandInGame>(), nullptr);

    director()->runFrames(2);
    doublePress(board->getQuitItem());
    EXPECT_EQ(stored(keys::kGems), 110) << "paid once";
    // The prize travels to the next hub in this global while the gems are already stored. The hub
    // subtracts it again for its opening figure, 110 - 10 = 100, and counts up from there.
    EXPECT_EQ(getCoin, 10);
    director()->stepFrame();
    MiniGameMainPage* fresh = running<MiniGameMainPage>();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(director()->getSceneCount(), 2u) << "hospital and a fresh hub";
    EXPECT_EQ(fresh->getGemLabel()->getText(), "100");
    director()->runSeconds(2);
    EXPECT_EQ(fresh->getGemLabel()->getText(), "110");
    EXPECT_TRUE(fresh->isReady());
}

TEST_F(Loop, NoPrizeMeansNoFlyIn) {
    store(keys::kGems, 4);
    openHub();
    MiniGameStandInGame* game = startGame(2);
    passOverlay(game);
    // A score below zero must give a prize of 0, not a negative one that would take gems away.
    MiniGameResult* board = finishWith(game, -20);
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->getPrize(), 0);
    // Forty frames take the board past its early period, in which presses are ignored.
    director()->runFrames(40);
    tapOn(board->getQuitItem());
    director()->stepFrame();
    EXPECT_EQ(stored(keys::kGems), 4);
    MiniGameMainPage* fresh = running<MiniGameMainPage>();
    ASSERT_NE(fresh, nullptr);
    EXPECT_TRUE(fresh->isReady()) << "nothing to fly in";
    director()->runSeconds(1);
    EXPECT_EQ(fresh->getFlyingGem(), nullptr);
}

TEST_F(Loop, GemsAddUpOverWholeLoopsAndClosingReturnsToTheHospital) {
    // The count starts 9 below the ceiling, so the first prize of 20 already has to be cut off
    // there. The 10 and the 1 that follow must leave it unchanged and not overflow it.
    store(keys::kGems, 999999990);
    openHub();
    const int scores[][2] = {{1, 130}, {3, 1250}, {4, 7}};  // 20, 10 and 1 gems
    // Indexed by game id, so slot 0 and the slot of the unplayed game 2 stay unused. No records
    // are stored beforehand, so each score becomes the best of its game.
    int best[5] = {};
    for (const auto& play : scores) {
        MiniGameStandInGame* game = startGame(play[0]);
        passOverlay(game);
        MiniGameResult* board = finishWith(game, play[1]);
        ASSERT_NE(board, nullptr);
        best[play[0]] = play[1];
        director()->runFrames(40);
        tapOn(board->getQuitItem());
        // The next round begins with a press on a hub cell, and those are dead during the fly-in.
        // Three seconds are enough for it to finish.
        director()->runSeconds(3);
        ASSERT_NE(running<MiniGameMainPage>(), nullptr);
        ASSERT_TRUE(running<MiniGameMainPage>()->isReady());
    }
    EXPECT_EQ(stored(keys::kGems), 999999999) << "the counter stops at its ceiling";
    EXPECT_EQ(stored("GAME_JUMPLADDER_HIGHSCORE"), best[1]);
    EXPECT_EQ(stored("GAME_SIX_HIGHSCORE"), best[3]);
    EXPECT_EQ(stored("GAME_HITBRICK_HIGHSCORE"), best[4]);

    tapOn(running<MiniGameMainPage>()->getCloseItem());
    director()->runSeconds(0.7);
    EXPECT_EQ(director()->getRunningScene(), base_);
    EXPECT_EQ(director()->getSceneCount(), 1u);
}

TEST_F(Loop, ADamagedGemCountIsReadAsZeroBeforeThePrizeIsAdded) {
    openHub();
    MiniGameStandInGame* game = startGame(4);
    ASSERT_NE(game, nullptr);
    MiniGameResult* board = finishWith(game, 50);  // 10 gems
    ASSERT_NE(board, nullptr);
    // The count is damaged after the board has opened, so the result also shows that the gems are
    // read when the prize is paid and not when the board is built: -500 counts as 0, and 0 + 10 =
    // 10.
    store(keys::kGems, -500);
    director()->runFrames(40);
    tapOn(board->getQuitItem());
    director()->stepFrame();
    EXPECT_EQ(stored(keys::kGems), 10);
}

TEST_F(Loop, PauseAndRestartDoNothingWithoutAGame) {
    openHub();
    MiniGameStandInGame* game = startGame(4);
    ASSERT_NE(game, nullptr);
    MiniGamePause* page = pause(game);
    ASSERT_NE(page, nullptr);
    // Removed while the pause page is up, so restart has to find out at the moment of the press
    // that the game cannot be built, and must do so before it takes any scene off the stack.
    MiniGameGames::setSceneBuilder(4, nullptr);  // the game's scene went away
    tapOn(page->getRestartItem());
    director()->stepFrame();
    EXPECT_EQ(running<MiniGamePause>(), page) << "nothing to restart: the page stays";
    tapOn(page->getQuitItem());
    director()->runFrames(2);
    EXPECT_NE(running<MiniGameMainPage>(), nullptr) << "and quitting still works";

    // A heads-up bar of a game the hub does not know pushes no pause page.
    globle_GameId = 9;
    MiniGameCommomBgLayer* hud = MiniGameCommomBgLayer::creatUILayer(false, 0);
    director()->getRunningScene()->addChild(hud, 3);
    director()->stepFrame();
    const size_t scenes = director()->getSceneCount();
    tapOn(hud->getPauseItem());
    director()->stepFrame();
    EXPECT_EQ(director()->getSceneCount(), scenes);
    // The flag has to stay false when no page was pushed, since no resume would follow to clear
    // it.
    EXPECT_FALSE(hud->pausePressed);
}

// The walk a child takes: the hall's gem button, the free-gems offer, the
// hub, the jump ladder's card and game, its end and back, with pictures.
class Walk : public MiniHubTest {
protected:
    // The base set-up runs first, then the window is replaced by a 360 x 640 one for the pictures.
    // Creating the directories is no error if they already exist.
    void SetUp() override {
        MiniHubTest::SetUp();
        restart(windowOf(360, 640, true));
        sizeScale = 0.5f;
        output_ = std::string(MINIHUB_TEST_OUTPUT_DIR) + "/";
        std::filesystem::create_directories(output_);
    }
    void shot(const char* name) { checkedScreenshot(output_, name, 20); }
    std::string output_;
};

// The hall is run as the bottom scene here, so the way back ends at hallScene and not at the
// fixture's own base scene. Without GL there is nothing to take pictures of, and the whole walk is
// skipped.
TEST_F(Walk, FromTheHallThroughOneGameAndBack) {
    if (!harness_->hasGL()) GTEST_SKIP() << "no EGL here";
    store(keys::kGems, 15);
    eng::Scene* hallScene = KR_HallScene::scene();
    ASSERT_NE(hallScene, nullptr);
    harness_->run(hallScene);
    director()->runSeconds(1.5);
    KR_HallScene* hall = running<KR_HallScene>();
    ASSERT_NE(hall, nullptr);
    tapOn(hall->getGemsPlusItem());
    director()->runSeconds(0.5);
    UI_PurchaseGemsLayer* offer = findDeep<UI_PurchaseGemsLayer>(director()->getRunningScene());
    ASSERT_NE(offer, nullptr);
    tapOn(offer->getGetItem());
    director()->runFrames(3);
    ASSERT_NE(running<MiniGameMainPage>(), nullptr);
    shot("01-hub.png");

    tapOn(cell(1));
    director()->runSeconds(0.3);
    ASSERT_NE(running<MiniGameReminder>(), nullptr);
    shot("02-card.png");
    tapOn(running<MiniGameReminder>()->getStartItem());
    director()->runSeconds(0.6);
    MiniGameStandInGame* game = running<MiniGameStandInGame>();
    ASSERT_NE(game, nullptr);
    director()->runSeconds(0.5);
    shot("03-count-down.png");
    // Together with the waits since the start button this makes 4.7 s, enough for the scene change
    // and the four seconds of the count-down. The score button is only of use once the state is 0.
    director()->runSeconds(3.6);
    ASSERT_EQ(game->getState(), 0);
    // Seven presses at 12 points give the 84 checked on the board, and 84 points pay 14 gems.
    for (int i = 0; i < 7; ++i) tapOn(game->getScoreItem());
    director()->runSeconds(0.3);
    shot("04-heads-up-bar.png");
    tapOn(game->getHud()->getPauseItem());
    director()->runSeconds(0.3);
    ASSERT_NE(running<MiniGamePause>(), nullptr);
    shot("05-pause.png");
    tapOn(running<MiniGamePause>()->getResumeItem());
    director()->runSeconds(0.7);
    tapOn(game->getEndItem());
    director()->runSeconds(0.6);
    shot("06-game-over.png");
    MiniGameGameOver* over = inRunningTree<MiniGameGameOver>();
    ASSERT_NE(over, nullptr);
    tapOn(over->getOkItem());
    director()->runSeconds(0.6);
    MiniGameResult* board = inRunningTree<MiniGameResult>();
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->getScore(), 84);
    EXPECT_EQ(board->getPrize(), 14);
    shot("07-result.png");
    tapOn(board->getQuitItem());
    // Chosen to catch the gem in the air: the hub is open but its count-up has not finished. The
    // two seconds after the picture let it end at 15 + 14 = 29.
    director()->runSeconds(0.6);
    ASSERT_NE(running<MiniGameMainPage>(), nullptr);
    shot("08-gem-fly-in.png");
    director()->runSeconds(2);
    EXPECT_EQ(running<MiniGameMainPage>()->getGemLabel()->getText(), "29");
    EXPECT_EQ(stored(keys::kGems), 29);
    tapOn(running<MiniGameMainPage>()->getCloseItem());
    director()->runSeconds(0.8);
    EXPECT_EQ(director()->getRunningScene(), hallScene);
    shot("09-back-in-the-hall.png");
}

}  // namespace
