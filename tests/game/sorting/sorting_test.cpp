// The sorting game through the real engine: the column and the boxes, the
// draw of the next item, right and wrong swipes, one swipe per finger, the
// touch start of a finger put down during the lock, the boxes that open,
// the clock and the result, and a whole scripted game with pictures.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "support/ByNameGameFixture.h"
#include "support/GameFixture.h"
#include "app/HelloWorld.h"
#include "eng/Director.h"
#include "eng/Random.h"
#include "minigames/MiniGameEndPanels.h"
#include "minigames/MiniGameFrame.h"
#include "minigames/MiniGameGames.h"
#include "minigames/sorting/MiniGameSortingScene.h"

namespace {

class Sorting : public gametest::ByNameGameTest<MiniGameSortingScene> {
protected:
    Sorting() : ByNameGameTest("sorting", 3) {}
    MiniGameSortingScene* playing() {
        MiniGameSortingScene* game = open();
        if (!game) return nullptr;
        director()->runSeconds(4.1);
        EXPECT_EQ(game->getState(), 0);
        return game;
    }
    // The bottom item in window points.
    eng::Vec2 bottomItem(MiniGameSortingScene* game) { return centreOf(game->getItems().front()->picture); }
    // A swipe from the bottom item by `dx` points, the finger lifted at the end.
    void swipe(MiniGameSortingScene* game, float dx) {
        const eng::Vec2 from = bottomItem(game);
        down(from);
        move(from + eng::Vec2(dx * 0.5f, 0));
        move(from + eng::Vec2(dx, 0));
        up(from + eng::Vec2(dx, 0));
    }
    // The way the bottom item must go: +1 right, -1 left.
    static int wayOf(MiniGameSortingScene* game) {
        const int k = game->getItems().front()->kind;
        if (k == game->getBoxId(2) || (game->getBoxesInPlay() >= 3 && k == game->getBoxId(3))) return 1;
        return -1;
    }
    void idle(MiniGameSortingScene* game) {
        for (int i = 0; i < 60 && game->isBusy(); ++i) director()->stepFrame();
    }
};

TEST_F(Sorting, FourItemsAndTwoOfFourBoxesWaitForTheCountDown) {
    MiniGameSortingScene* game = open();
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->getState(), -1);
    ASSERT_EQ(game->getItems().size(), 4u);
    std::set<int> ids;
    for (int b = 1; b <= 4; ++b) {
        ASSERT_NE(game->getBox(b), nullptr);
        EXPECT_EQ(game->getBox(b)->isVisible(), b <= 2) << b;
        ids.insert(game->getBoxId(b));
    }
    EXPECT_EQ(ids.size(), 4u) << "four different ids";
    for (SortActor* item : game->getItems())
        EXPECT_TRUE(item->kind == game->getBoxId(1) || item->kind == game->getBoxId(2));
    director()->runSeconds(4.1);
    EXPECT_EQ(game->getState(), 0);
}

TEST_F(Sorting, TheNextItemIsDrawnFromTheBoxesInPlayAndNeverFourTimesRunning) {
    MiniGameSortingScene* game = open();
    ASSERT_NE(game, nullptr);
    struct Case {
        int boxes;
        std::set<int> numbers;  // the boxes whose items may come
    } cases[] = {{2, {1, 2}}, {3, {1, 2, 3}}, {4, {1, 2, 3, 4}}};
    for (const Case& c : cases) {
        game->setBoxesInPlay(c.boxes);
        std::set<int> seen;
        for (int i = 0; i < 400; ++i) seen.insert(game->confirmNameId());
        std::set<int> expected;
        for (int b : c.numbers) expected.insert(game->getBoxId(b));
        EXPECT_EQ(seen, expected) << c.boxes << " boxes";
    }
    game->setBoxesInPlay(2);
    // Many items in a row: no id more than three times running.
    for (int i = 0; i < 200; ++i) game->SortInitOneActor(5);
    int run = 0, last = 0;
    for (SortActor* item : game->getItems()) {
        run = item->kind == last ? run + 1 : 1;
        last = item->kind;
        ASSERT_LE(run, 3);
    }
}

TEST_F(Sorting, ARightSwipeSortsTheBottomItemAndAWrongOneLocksForFifteenFrames) {
    MiniGameSortingScene* game = playing();
    ASSERT_NE(game, nullptr);
    // Wrong way first.
    const int way = wayOf(game);
    SortActor* bottom = game->getItems().front();
    swipe(game, -way * 80.f);
    EXPECT_TRUE(game->isBusy());
    EXPECT_EQ(effectsPlayed().back(), "slWrong.mp3");
    EXPECT_EQ(game->getItems().front(), bottom);
    int frames = 0;
    while (game->isBusy() && frames < 60) {
        director()->stepFrame();
        ++frames;
    }
    EXPECT_LE(frames, 16);
    EXPECT_EQ(game->getScore(), 0);
    // Then the right way.
    swipe(game, way * 80.f);
    EXPECT_EQ(effectsPlayed().back().rfind("slRight", 0), 0u) << effectsPlayed().back();
    director()->stepFrame();
    EXPECT_EQ(game->getItems().size(), 5u) << "a new item on top while the bottom one flies";
    idle(game);
    EXPECT_EQ(game->getItems().size(), 4u);
    EXPECT_NE(game->getItems().front(), bottom);
    EXPECT_EQ(game->getScore(), 1);
    EXPECT_EQ(game->getSorted(), 1);
}

TEST_F(Sorting, SwipesThatDoNotCount) {
    MiniGameSortingScene* game = playing();
    ASSERT_NE(game, nullptr);
    const eng::Vec2 from = bottomItem(game);
    // Too short.
    down(from);
    move(from + eng::Vec2(20, 0));
    up(from + eng::Vec2(20, 0));
    EXPECT_FALSE(game->isBusy());
    // Starting high on the screen, above the column's bottom.
    const eng::Vec2 high(from.x, 400);
    down(high);
    move(high + eng::Vec2(100, 0));
    up(high + eng::Vec2(100, 0));
    EXPECT_FALSE(game->isBusy());
    // One swipe per finger: moving on after a swipe does nothing more.
    const int way = wayOf(game);
    down(from);
    move(from + eng::Vec2(way * 80.f, 0));
    idle(game);
    EXPECT_EQ(game->getScore(), 1);
    move(from + eng::Vec2(way * 160.f, 0));
    move(from + eng::Vec2(-way * 160.f, 0));
    EXPECT_FALSE(game->isBusy()) << "the finger was never lifted";
    up(from);
    EXPECT_EQ(game->getScore(), 1);
}

TEST_F(Sorting, AFingerPutDownDuringTheLockStartsItsOwnSwipe) {
    MiniGameSortingScene* game = playing();
    ASSERT_NE(game, nullptr);
    const eng::Vec2 from = bottomItem(game);
    const int way = wayOf(game);
    swipe(game, way * 80.f);  // ends at from + 80 on the item's side
    ASSERT_TRUE(game->isBusy());
    // A finger goes down far to the other side while the sort runs.
    const eng::Vec2 other = from + eng::Vec2(-way * 100.f, 0);
    down(other);
    EXPECT_EQ(game->getTouchStart(), other);
    idle(game);
    const int score = game->getScore();
    // A small move from there is no swipe.
    move(other + eng::Vec2(way * 10.f, 0));
    EXPECT_FALSE(game->isBusy()) << "the old start would have made this a swipe";
    up(other + eng::Vec2(way * 10.f, 0));
    EXPECT_EQ(game->getScore(), score);
}

TEST_F(Sorting, TheSixthAndTwelfthSortedItemsOpenBoxesThreeAndFour) {
    MiniGameSortingScene* game = playing();
    ASSERT_NE(game, nullptr);
    for (int i = 1; i <= 12; ++i) {
        swipe(game, wayOf(game) * 80.f);
        idle(game);
        ASSERT_EQ(game->getSorted(), i);
        EXPECT_EQ(game->getScore(), i);
        EXPECT_EQ(game->getBox(3)->isVisible(), i >= 6) << i;
        EXPECT_EQ(game->getBox(4)->isVisible(), i >= 12) << i;
        EXPECT_EQ(game->getBoxesInPlay(), i >= 12 ? 4 : i >= 6 ? 3 : 2);
    }
    // Box 4 (upper left) takes its item on a left swipe.
    while (game->getItems().front()->kind != game->getBoxId(4) && game->getSorted() < 40) {
        swipe(game, wayOf(game) * 80.f);
        idle(game);
    }
    if (game->getItems().front()->kind == game->getBoxId(4)) {
        const int before = game->getScore();
        swipe(game, -80.f);
        idle(game);
        EXPECT_EQ(game->getScore(), before + 1);
    }
}

TEST_F(Sorting, AScriptedGameToItsEnd) {
    sizeScale = 0.5f;
    store(MiniGameSortingScene::kBestScoreKey, 3);
    const std::string out = std::string(SORTING_TEST_OUTPUT_DIR) + "/";
    std::filesystem::create_directories(out);
    MiniGameSortingScene* game = playing();
    ASSERT_NE(game, nullptr);
    const bool gl = harness_->hasGL();
    bool shot = false;
    while (game->getState() == 0) {
        swipe(game, wayOf(game) * 80.f);
        idle(game);
        director()->runFrames(10);
        if (gl && !shot && game->getSorted() >= 13) {
            checkedScreenshot(out, "01-four-boxes.png", 20);
            shot = true;
        }
    }
    const int score = game->getScore();
    EXPECT_GT(score, 12);
    director()->runSeconds(0.5);
    MiniGameResult* board = nullptr;
    for (eng::Node* child : director()->getRunningScene()->getChildren())
        if (MiniGameGameOver* over = find<MiniGameGameOver>(child)) tapOn(over->getOkItem());
    director()->runSeconds(1.0);
    for (eng::Node* child : director()->getRunningScene()->getChildren())
        if ((board = find<MiniGameResult>(child))) break;
    ASSERT_NE(board, nullptr);
    if (gl) checkedScreenshot(out, "02-result.png", 20);
    EXPECT_EQ(board->getScore(), score);
    EXPECT_EQ(board->getPrize(), MiniGameGames::prizeFor(3, score));
    EXPECT_EQ(stored(MiniGameSortingScene::kBestScoreKey), score);
}

// Pictures of the four boxes and of the result board (a short game: the
// window is drawn for real).
TEST_F(Sorting, Pictures) {
    restart(windowOf(360, 640, true));
    sizeScale = 0.5f;
    if (!harness_->hasGL()) GTEST_SKIP() << "no EGL here";
    const std::string out = std::string(SORTING_TEST_OUTPUT_DIR) + "/";
    std::filesystem::create_directories(out);
    MiniGameSortingScene* game = playing();
    ASSERT_NE(game, nullptr);
    while (game->getSorted() < 13) {
        swipe(game, wayOf(game) * 80.f);
        idle(game);
    }
    checkedScreenshot(out, "01-four-boxes.png", 20);
    game->ToResult();
    director()->runSeconds(1.0);
    checkedScreenshot(out, "02-result.png", 20);
}

}  // namespace
