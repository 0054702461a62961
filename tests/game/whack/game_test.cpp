// The whack game through the real engine: the holes, the count-down, waves
// rising and sinking, the tap rules per kind, the clock, the result and its
// prize, and a whole scripted game with pictures.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/ByNameGameFixture.h"
#include "support/GameFixture.h"
#include "app/HelloWorld.h"
#include "eng/Director.h"
#include "eng/Random.h"
#include "minigames/MiniGameEndPanels.h"
#include "minigames/MiniGameFrame.h"
#include "minigames/MiniGameGames.h"
#include "minigames/whack/MiniGameWhackBooLayer.h"

namespace {

// Plays the whack game frame by frame through a running director and checks items, score, clock
// and result board against fixed numbers. A test opens the game, lets the count-down pass, then
// lets waves come by themselves or lifts chosen items while waves are unscheduled. Taps change a
// static score and the count of frames played. Once the game state leaves 0, the way to the result
// board leads through the OK item of the game-over panel. Items are followed by their own state: 1
// in the hole, 0 while up, 2 after a hit.
class Whack : public gametest::ByNameGameTest<MiniGameWhackBooLayer> {
protected:
    // The scripted game further down sets no game id and expects the prize of id 4, the number
    // handed to the base fixture here.
    Whack() : ByNameGameTest("whack", 4) {}
    // A fixed seed makes the waves the same on every run, so the wave test and the scripted game
    // can be repeated exactly.
    void seedRandom() override { eng::Random::getInstance().srand48(7); }
    // Opened, its count-down over, and (when `waves` is false) no waves of
    // its own, so a test lifts the items it wants.
    MiniGameWhackBooLayer* playing(bool waves = false) {
        MiniGameWhackBooLayer* game = open();
        if (!game) return nullptr;
        // Waves are stopped before time runs, so no wave can claim an item that a test is about to
        // lift by hand.
        if (!waves) game->unschedule(ENG_SCHEDULE(MiniGameWhackBooLayer::createWhack));
        // The game is still at state -1 after 3.0 seconds and at 0 after 4.1, so this wait ends
        // just past the start of play.
        director()->runSeconds(4.1);
        EXPECT_EQ(game->getState(), 0);
        return game;
    }
    // Lifts item `index` with `kind` and waits until it is up.
    MiniGameWhackItem* lift(MiniGameWhackBooLayer* game, int index, int kind) {
        // The steps below set up one item by hand: mark it in use, give it a kind and the matching
        // picture, then send it up. at() throws on an index outside the nine items instead of
        // reading past them.
        MiniGameWhackItem* item = game->getItems().at(static_cast<size_t>(index));
        item->inUse = true;
        item->initCardPicType(kind);
        item->showPicture(MiniGameWhackBooLayer::picName[kind]);
        // The rise is scaled by the game's own factor, so the item comes up by the right distance
        // at any window size.
        item->goOut(eng::Vec2(0, 140 * game->getScaleS()), game->getSecondsOfPlay());
        // A tap on a rising item scores nothing, so the helper returns only after the rise has had
        // time to end; state 0 confirms it.
        director()->runSeconds(0.35);
        EXPECT_EQ(item->state, 0);
        return item;
    }
    // Steps frames until play is over, then taps OK on the game-over panel and looks for the
    // result board in the running scene. Returns null when the panel or the board is not there, so
    // callers assert on the pointer before reading from it.
    MiniGameResult* endAndOpenResult(MiniGameWhackBooLayer* game) {
        while (game->getState() == 0) director()->stepFrame();
        // The panel is not looked for in the very frame in which play ends; half a second lets it
        // appear, and the same wait follows the tap on OK.
        director()->runSeconds(0.5);
        MiniGameGameOver* over = findDeep<MiniGameGameOver>(director()->getRunningScene());
        EXPECT_NE(over, nullptr);
        if (!over) return nullptr;
        tapOn(over->getOkItem());
        director()->runSeconds(0.5);
        return findDeep<MiniGameResult>(director()->getRunningScene());
    }
    // Depth-first search below a node: a child is tested before its own children, and the first
    // match wins. The starting node itself is not tested, and a null node or a tree without a
    // match gives null.
    template <class T>
    static T* findDeep(eng::Node* node) {
        if (!node) return nullptr;
        for (eng::Node* child : node->getChildren()) {
            if (T* t = dynamic_cast<T*>(child)) return t;
            if (T* t = findDeep<T>(child)) return t;
        }
        return nullptr;
    }
};

TEST_F(Whack, NineHiddenItemsWaitForTheCountDown) {
    MiniGameWhackBooLayer* game = open();
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->getState(), -1);
    ASSERT_EQ(game->getItems().size(), 9u);
    for (size_t i = 0; i < 9; ++i) {
        // Tags start at 1 while the list starts at 0, so item 0 carries tag 1 and item 8 carries
        // tag 9.
        EXPECT_EQ(game->getItems()[i]->getTag(), static_cast<int>(i) + 1);
        EXPECT_FALSE(game->getItems()[i]->isVisible());
        EXPECT_EQ(game->getItems()[i]->state, 1);
    }
    // Rows run top to bottom, columns left to right.
    const eng::Vec2 first = centreOf(game->getItems()[0]), last = centreOf(game->getItems()[8]);
    EXPECT_LT(first.x, last.x);
    // The y axis points up, so an item in the top row has the larger y.
    EXPECT_GT(first.y, last.y);
    director()->runSeconds(3.0);
    EXPECT_EQ(game->getState(), -1);
    EXPECT_EQ(game->getSecondsOfPlay(), 0) << "seconds only count in play";
    for (MiniGameWhackItem* item : game->getItems()) EXPECT_FALSE(item->isVisible()) << "no wave before the start";
    EXPECT_EQ(game->getHud()->getTimerLabel()->getText(), "45");
    // 3.0 and 1.1 seconds add up to the 4.1 that the shared helper waits.
    director()->runSeconds(1.1);
    EXPECT_EQ(game->getState(), 0);
}

TEST_F(Whack, AWaveRisesStaysAndSinks) {
    MiniGameWhackBooLayer* game = playing(true);
    ASSERT_NE(game, nullptr);
    // Long enough after the start for a first wave to be on its way up, yet too short for it to
    // have sunk again.
    director()->runSeconds(1.25);
    int up = 0;
    MiniGameWhackItem* risen = nullptr;
    for (MiniGameWhackItem* item : game->getItems())
        if (item->isVisible()) {
            ++up;
            // When several items are up, the last one in list order is the one followed from here
            // on.
            risen = item;
            EXPECT_TRUE(item->inUse);
        }
    ASSERT_GE(up, 1);
    ASSERT_LE(up, 4);
    // Position and kind are noted while the item is up, because the stay depends on the kind and
    // the sunk item must come back to this exact place.
    const eng::Vec2 rest = risen->getInitPosition();
    const int kind = risen->kind;
    // Stop further waves, then follow this item down.
    game->unschedule(ENG_SCHEDULE(MiniGameWhackBooLayer::createWhack));
    director()->runSeconds(0.4);
    EXPECT_EQ(risen->state, 0);
    EXPECT_NEAR(risen->getPosition().y, rest.y + 70, 0.5f) << "rises 140 s = 70 points";
    // Kinds from the clock upwards, which takes in the bomb, are given a shorter stay than coins.
    // The extra 0.4 seconds after it cover the way down.
    director()->runSeconds(kind >= kWhackTime ? 1.5 : 2.0);
    director()->runSeconds(0.4);
    EXPECT_EQ(risen->state, 1);
    EXPECT_FALSE(risen->isVisible());
    EXPECT_FALSE(risen->inUse);
    EXPECT_NEAR(risen->getPosition().y, rest.y, 0.5f);
}

TEST_F(Whack, EachKindScoresOnATapWhileUp) {
    struct Case {
        int kind;
        // A shielded bag needs two taps: the first leaves the score at 0 and the second brings the
        // 100 points.
        int taps;
        int points;
        // Negative for the clock, which takes 300 off the frames played and so lengthens the game;
        // positive for the bomb, which shortens it.
        int frames;  // change of the frames played, beyond the frames that passed
        const char* sound;
    } cases[] = {
        {kWhackCoins1, 1, 40, 0, "WhackBoo_normal.mp3"},
        {kWhackCoinsX2, 1, 200, 0, "WhackBoo_coin.mp3"},
        {kWhackCoins2, 2, 100, 0, "WhackBoo_normal.mp3"},
        {kWhackTime, 1, 5, -300, "WhackBoo_time.mp3"},
        {kWhackBomb, 1, -5, 300, "WhackBoo_boom.mp3"},
    };
    for (const Case& c : cases) {
        // Each kind gets a new game, so the expected points are totals counted from zero and
        // nothing carries over from the case before.
        restart();
        MiniGameWhackBooLayer* game = playing();
        ASSERT_NE(game, nullptr);
        MiniGameWhackItem* item = lift(game, 4, c.kind);
        for (int t = 0; t < c.taps; ++t) {
            const int before = game->getFramesPlayed();
            tapOn(item);
            // A tap may let a few frames go by, so the jump is checked with a margin of 0 to 3.
            // For a clock with two frames passed, this is -298, and -298 + 300 leaves 2.
            const int passed = game->getFramesPlayed() - before;
            if (t == c.taps - 1) {
                EXPECT_EQ(MiniGameWhackBooLayer::score, c.points) << c.kind;
                EXPECT_GE(passed - c.frames, 0) << c.kind;
                EXPECT_LE(passed - c.frames, 3) << c.kind;
                EXPECT_EQ(effectsPlayed().back(), c.sound) << c.kind;
            } else {
                EXPECT_EQ(MiniGameWhackBooLayer::score, 0) << "the first tap only breaks the shield";
                EXPECT_EQ(effectsPlayed().back(), "WhackBoo_baohu.mp3");
                // A bag without its shield looks like a plain coin but keeps its higher worth.
                EXPECT_EQ(normalPictureOf(item), "coins1.png");
                EXPECT_EQ(item->state, 0) << "still up after the shield breaks";
            }
        }
        EXPECT_EQ(item->state, 2);
        director()->runSeconds(1.0);
        EXPECT_EQ(item->state, 1) << "back in its hole after the hit";
        EXPECT_FALSE(item->isVisible());
        EXPECT_FALSE(item->inUse);
        // Compared exactly, not nearly: a small drift per hit would add up, since the same item
        // rises many times in a game.
        EXPECT_EQ(item->getPosition(), item->getInitPosition());
    }
}

TEST_F(Whack, TapsOnRisingOrSinkingItemsAndShieldedBagsThatSinkScoreNothing) {
    MiniGameWhackBooLayer* game = playing();
    ASSERT_NE(game, nullptr);
    MiniGameWhackItem* item = game->getItems()[0];
    item->inUse = true;
    item->initCardPicType(kWhackCoins1);
    item->showPicture("coins1.png");
    // The handler is called after a single frame, while the item is still on its way up. Calling
    // it directly takes the touch position out of the question, so only the state of the item can
    // refuse the tap.
    item->goOut(eng::Vec2(0, 70), 0);
    director()->stepFrame();
    game->selectCardItemMenuCallFunc(item);
    EXPECT_EQ(MiniGameWhackBooLayer::score, 0) << "rising";
    // A different item is used here, as the first one is still moving.
    MiniGameWhackItem* bag = lift(game, 1, kWhackCoins2);
    tapOn(bag);
    director()->runSeconds(2.5);
    EXPECT_EQ(bag->state, 1);
    EXPECT_EQ(MiniGameWhackBooLayer::score, 0) << "the bag sank before its second tap";
}

TEST_F(Whack, TheClockEndsAtFrame2641AndClocksAndBombsMoveIt) {
    MiniGameWhackBooLayer* game = playing();
    ASSERT_NE(game, nullptr);
    while (game->getState() == 0 && game->getFramesPlayed() < 3000) director()->stepFrame();
    // The 3000 in the loop is only a stop for a game that fails to end. The count must be exact,
    // so moving the end by one frame shows up here.
    EXPECT_EQ(game->getFramesPlayed(), 2641);
    EXPECT_EQ(game->getState(), 1);
    const int seconds = game->getSecondsOfPlay();
    director()->runSeconds(2.0);
    EXPECT_EQ(game->getSecondsOfPlay(), seconds) << "seconds stop at the end";
    EXPECT_NE(findDeep<MiniGameGameOver>(director()->getRunningScene()), nullptr);
}

TEST_F(Whack, BombsTakeTheScoreBelowZeroAndThePrizeStaysAtZero) {
    // The best score is stored before the game opens, so that a final score of -15 has a higher
    // one to leave in place.
    store(MiniGameWhackBooLayer::kBestScoreKey, 30);
    MiniGameWhackBooLayer* game = playing();
    ASSERT_NE(game, nullptr);
    for (int i = 0; i < 3; ++i) {
        // Each bomb costs 5 points, so three on different items give -15. Each also adds 300 to
        // the frames played, which brings the end nearer.
        tapOn(lift(game, i, kWhackBomb));
    }
    EXPECT_EQ(MiniGameWhackBooLayer::score, -15);
    MiniGameResult* board = endAndOpenResult(game);
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->getScore(), -15);
    EXPECT_EQ(board->getPrize(), 0);
    EXPECT_EQ(board->getBest(), 30);
    EXPECT_EQ(stored(MiniGameWhackBooLayer::kBestScoreKey), 30);
}

TEST_F(Whack, ThePrizeFollowsTheGameIdTheHubHolds) {
    for (int id : {1, 3}) {
        restart();
        // Set after the restart and before the game opens, so the whole game runs under this id.
        // One double coin then gives both ids the same score of 200, and only the prize rule
        // differs.
        globle_GameId = id;
        MiniGameWhackBooLayer* game = playing();
        ASSERT_NE(game, nullptr);
        tapOn(lift(game, 0, kWhackCoinsX2));
        director()->runSeconds(1.0);
        MiniGameResult* board = endAndOpenResult(game);
        ASSERT_NE(board, nullptr);
        EXPECT_EQ(board->getPrize(), MiniGameGames::prizeFor(id, 200)) << id;
        EXPECT_EQ(stored(MiniGameWhackBooLayer::kBestScoreKey), 200);
    }
}

// A child's game: every item that is up is tapped a moment after it rose.
TEST_F(Whack, AScriptedGameToItsEndStoresTheBestScore) {
    sizeScale = 0.5f;
    const std::string out = std::string(WHACK_TEST_OUTPUT_DIR) + "/";
    std::filesystem::create_directories(out);
    // Opened directly and not through the helper, because waves must keep coming and a picture is
    // taken midway. The waits of 1.5 and 2.6 seconds make up the same 4.1.
    MiniGameWhackBooLayer* game = open();
    ASSERT_NE(game, nullptr);
    const bool gl = harness_->hasGL();
    director()->runSeconds(1.5);
    if (gl) checkedScreenshot(out, "01-count-down.png", 20);
    director()->runSeconds(2.6);
    ASSERT_EQ(game->getState(), 0);
    int frame = 0, hits = 0;
    bool shotUp = false;
    while (game->getState() == 0) {
        director()->stepFrame();
        // Items are looked at on one frame in 15, and the loop below stops at its first tap, so at
        // most one item is tapped per look.
        if (++frame % 15 != 0) continue;
        for (MiniGameWhackItem* item : game->getItems()) {
            if (item->state != 0) continue;
            if (!shotUp && gl && frame > 300) {
                checkedScreenshot(out, "02-items-up.png", 20);
                shotUp = true;
            }
            tapOn(item);
            // Counts taps, not points: bombs and the first tap on a shielded bag are included.
            ++hits;
            break;
        }
    }
    EXPECT_GT(hits, 20);
    // Copied when play ends, so the board and the stored best are compared with the score as it
    // stood then.
    const int score = MiniGameWhackBooLayer::score;
    EXPECT_GT(score, 0);
    MiniGameResult* board = endAndOpenResult(game);
    ASSERT_NE(board, nullptr);
    director()->runSeconds(1.0);
    if (gl) checkedScreenshot(out, "03-result.png", 20);
    EXPECT_EQ(board->getScore(), score);
    EXPECT_EQ(stored(MiniGameWhackBooLayer::kBestScoreKey), score);
    EXPECT_EQ(board->getPrize(), MiniGameGames::prizeFor(4, score));
}

// Pictures of the count-down, items up and the result board (a short game:
// the window is drawn for real, so the test stops early).
TEST_F(Whack, Pictures) {
    // The restart comes before the check for GL, since that check must ask the harness of the new
    // window.
    restart(windowOf(360, 640, true));
    sizeScale = 0.5f;
    if (!harness_->hasGL()) GTEST_SKIP() << "no EGL here";
    const std::string out = std::string(WHACK_TEST_OUTPUT_DIR) + "/";
    std::filesystem::create_directories(out);
    MiniGameWhackBooLayer* game = open();
    ASSERT_NE(game, nullptr);
    director()->runSeconds(1.5);
    checkedScreenshot(out, "01-count-down.png", 20);
    director()->runSeconds(2.6);
    bool shot = false;
    for (int frame = 1; frame <= 600 && !shot; ++frame) {
        director()->stepFrame();
        if (frame % 15 != 0) continue;
        for (MiniGameWhackItem* item : game->getItems()) {
            if (item->state != 0) continue;
            if (frame > 300) {
                // Taken before the tap, which would send the item back down.
                checkedScreenshot(out, "02-items-up.png", 20);
                shot = true;
            }
            tapOn(item);
            break;
        }
    }
    EXPECT_TRUE(shot);
    // Goes straight to the result without playing on to the last frame or passing the game-over
    // panel.
    game->ToResult();
    director()->runSeconds(1.0);
    checkedScreenshot(out, "03-result.png", 20);
}

}  // namespace
