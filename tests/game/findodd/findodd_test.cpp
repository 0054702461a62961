// The find-the-odd-one game through the real engine: the grid and its
// family, where the odd picture lies, finds and misses, taps between
// pictures, the growing grid, the clock and the result, and a whole
// scripted game with pictures.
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
#include "minigames/findodd/MiniGameFindDiffScene.h"

namespace {

// Plays the scene through taps and stepped frames, and recognises the pictures by the number in
// their file names. playing() waits out the count-down, and the state goes from -1 to 0 when taps
// begin to count. A tap on a picture makes the game busy while the grid fades; then a new grid
// with a new family and odd index stands there. Pictures must therefore be looked up again through
// odd() or common() for each tap, and frames must run between taps.
class FindOdd : public gametest::ByNameGameTest<MiniGameFindDiffScene> {
protected:
    FindOdd() : ByNameGameTest("findodd", 1) {}
    // Returns null when the scene did not open, so callers must assert on the result. The state is
    // checked with EXPECT because ASSERT needs a function that returns void.
    MiniGameFindDiffScene* playing() {
        MiniGameFindDiffScene* game = open();
        if (!game) return nullptr;
        director()->runSeconds(4.1);
        EXPECT_EQ(game->getState(), 0);
        return game;
    }
    static eng::Sprite* odd(MiniGameFindDiffScene* game) {
        return game->getPictures().at(static_cast<size_t>(game->getOddIndex()))->picture;
    }
    // Takes picture 0 unless that is the odd one, then picture 1. One sample is enough because the
    // pictures other than the odd one are alike.
    static eng::Sprite* common(MiniGameFindDiffScene* game) {
        return game->getPictures().at(game->getOddIndex() == 0 ? 1 : 0)->picture;
    }
    // Forty frames outlast the fade, so the next tap meets a finished grid and isn't ignored.
    void tapAndWait(eng::Sprite* picture) {
        tapOn(picture);
        director()->runFrames(40);
    }
    // Drops the first character and reads digits up to the first other one, so a name like
    // "a6.png" gives 6. A name without a number there makes stoi throw.
    static int numberOf(eng::Sprite* picture) { return std::stoi(pictureOf(picture).substr(1)); }
};

TEST_F(FindOdd, TheFirstGridIsTwoByTwoWithOneOddPictureOfOneFamily) {
    MiniGameFindDiffScene* game = open();
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->getState(), -1);
    ASSERT_EQ(game->getPictures().size(), 4u);
    const int family = game->getLastFamily();
    int odds = 0;
    for (size_t i = 0; i < 4; ++i) {
        const int number = numberOf(game->getPictures()[i]->picture);
        // A family f owns the numbers 3f + 1 to 3f + 3. For family 2 these are 7, 8 and 9: (7 - 1)
        // / 3 and (9 - 1) / 3 both give 2, 9 is the odd picture and 8 the common one.
        EXPECT_EQ((number - 1) / 3, family);
        if (number == 3 * family + 3) {
            ++odds;
            EXPECT_EQ(static_cast<int>(i), game->getOddIndex());
        } else {
            EXPECT_EQ(number, 3 * family + 2) << "the common picture while few are found";
        }
    }
    EXPECT_EQ(odds, 1);
    // Column by column, bottom to top.
    const eng::Vec2 p0 = game->getPictures()[0]->picture->getPosition(), p1 = game->getPictures()[1]->picture->getPosition(),
                    p2 = game->getPictures()[2]->picture->getPosition();
    // Pictures 0 and 1 share a column and picture 2 starts the next, so in this grid the index is
    // column * 2 + row, with row 0 at the bottom.
    EXPECT_FLOAT_EQ(p0.x, p1.x);
    EXPECT_LT(p0.y, p1.y);
    EXPECT_LT(p0.x, p2.x);
}

TEST_F(FindOdd, FindsScoreTwoAndGrowTheGridEveryThirdFind) {
    MiniGameFindDiffScene* game = playing();
    ASSERT_NE(game, nullptr);
    struct Step {
        // The size expected after that many finds. Columns and rows grow in turn at 3, 6, 9 and 12
        // finds; at 13 and 14 the grid stays at 4 x 4.
        int found, rows, columns;
    } steps[] = {{1, 2, 2}, {2, 2, 2}, {3, 2, 3}, {4, 2, 3}, {5, 2, 3}, {6, 3, 3}, {7, 3, 3}, {8, 3, 3},
                 {9, 3, 4}, {10, 3, 4}, {11, 3, 4}, {12, 4, 4}, {13, 4, 4}, {14, 4, 4}};
    for (const Step& s : steps) {
        // Read before the tap, because the new grid overwrites it.
        const int family = game->getLastFamily();
        tapOn(odd(game));
        EXPECT_EQ(effectsPlayed().back(), "touchWrong.mp3") << "the game's own sound for a find";
        EXPECT_EQ(pictureOf(game->getMarker()), "select2.png");
        EXPECT_TRUE(game->isBusy());
        director()->runFrames(40);
        EXPECT_FALSE(game->isBusy());
        EXPECT_EQ(game->getFound(), s.found);
        EXPECT_EQ(game->getScore(), 2 * s.found);
        EXPECT_EQ(game->getRows(), s.rows);
        EXPECT_EQ(game->getColumns(), s.columns);
        EXPECT_EQ(game->getPictures().size(), static_cast<size_t>(s.rows * s.columns));
        EXPECT_NE(game->getLastFamily(), family) << "never the same family twice in a row";
        // Row and column count from 0 and must fit the new size, also right after the grid has
        // grown.
        EXPECT_LT(game->getOddRow(), s.rows);
        EXPECT_LT(game->getOddColumn(), s.columns);
    }
}

TEST_F(FindOdd, AMissCostsOnlyTimeAndATapBetweenPicturesNothing) {
    MiniGameFindDiffScene* game = playing();
    ASSERT_NE(game, nullptr);
    // The count-down may have played sounds already, so the test compares with this count and not
    // with zero.
    const size_t sounds = effectsPlayed().size();
    // Between the two columns of the 2 x 2 grid.
    const eng::Vec2 a = game->getPictures()[0]->picture->getPosition(), c = game->getPictures()[2]->picture->getPosition();
    // Pictures 0 and 2 are neighbours in the same row, so the point halfway between them lies in
    // the gap.
    director()->tap(eng::Vec2((a.x + c.x) / 2, a.y));
    EXPECT_FALSE(game->isBusy());
    EXPECT_EQ(effectsPlayed().size(), sounds);
    EXPECT_FALSE(game->getMarker()->isVisible());
    // The edge of a picture counts.
    const float half = game->getPictureSize().width * 0.5f;
    eng::Sprite* miss = common(game);
    // Exactly half a width from the centre, so the hit test has to include the border itself.
    director()->tap(miss->getPosition() + eng::Vec2(half, 0));
    EXPECT_TRUE(game->isBusy());
    EXPECT_EQ(effectsPlayed().back(), "touchCorrect.mp3");
    EXPECT_EQ(pictureOf(game->getMarker()), "select1.png");
    // Taps while the grid fades are ignored.
    tapOn(odd(game));
    director()->runFrames(40);
    // The ignored tap was on the odd picture and would have paid 2, so a score of 0 proves it was
    // dropped.
    EXPECT_EQ(game->getScore(), 0);
    EXPECT_EQ(game->getFound(), 0);
    EXPECT_EQ(game->getPictures().size(), 4u);
}

TEST_F(FindOdd, TheOddPictureOfTheFirstGridsSitsInTheBottomRowAlmostAlways) {
    MiniGameFindDiffScene* game = open();
    ASSERT_NE(game, nullptr);
    int bottom = 0;
    for (int i = 0; i < 1000; ++i) {
        // Draws only the odd position again, which allows a thousand samples without taps or
        // fades.
        game->confirmRuleDifId();
        bottom += game->getOddRow() == 0;
    }
    EXPECT_GT(bottom, 900);
    // The upper bound matters too: the other row must still turn up now and then.
    EXPECT_LT(bottom, 990);
    // From the thirteenth find on the common picture is either of the two.
    game->setFound(12);
    int first = 0;
    for (int i = 0; i < 200; ++i) {
        game->ChangMatrixStyle();
        // The remainder is 1 for the first picture of a family and 2 for the second. An even
        // choice gives about 100 in 200 grids, and the bounds leave wide room for chance.
        first += numberOf(common(game)) % 3 == 1;
    }
    EXPECT_GT(first, 60);
    EXPECT_LT(first, 140);
}

TEST_F(FindOdd, TheClockEndsAfter2700FramesAndTheResultStoresTheBest) {
    MiniGameFindDiffScene* game = playing();
    ASSERT_NE(game, nullptr);
    // One find before the clock runs out gives the score of 2 that the board and the stored best
    // are checked against.
    tapAndWait(odd(game));
    while (game->getState() == 0) director()->stepFrame();
    EXPECT_EQ(game->getFramesPlayed(), 2700);
    director()->runSeconds(0.5);
    for (eng::Node* child : director()->getRunningScene()->getChildren())
        if (MiniGameGameOver* over = find<MiniGameGameOver>(child)) tapOn(over->getOkItem());
    director()->runSeconds(0.5);
    MiniGameResult* board = nullptr;
    // The assignment inside the condition leaves board null when no child holds a result, and the
    // assertion after the loop catches that.
    for (eng::Node* child : director()->getRunningScene()->getChildren())
        if ((board = find<MiniGameResult>(child))) break;
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->getScore(), 2);
    EXPECT_EQ(stored(MiniGameFindDiffScene::kBestScoreKey), 2);
    EXPECT_EQ(board->getPrize(), MiniGameGames::prizeFor(1, 2));
}

TEST_F(FindOdd, AScriptedGameToItsEnd) {
    sizeScale = 0.5f;
    const std::string out = std::string(FINDODD_TEST_OUTPUT_DIR) + "/";
    std::filesystem::create_directories(out);
    MiniGameFindDiffScene* game = playing();
    ASSERT_NE(game, nullptr);
    // Without GL the game is still played and checked; only the screenshots are left out.
    const bool gl = harness_->hasGL();
    int taps = 0;
    bool shot = false;
    while (game->getState() == 0) {
        director()->runFrames(20);
        // The clock can run out during the twenty frames, and a tap after that would no longer
        // belong to the game.
        if (game->getState() != 0) break;
        if (gl && !shot && game->getFound() >= 12) {
            checkedScreenshot(out, "01-four-by-four.png", 20);
            shot = true;
        }
        // Every fourth tap misses.
        tapOn(++taps % 4 == 0 ? common(game) : odd(game));
        director()->runFrames(40);
    }
    // A round takes 60 frames, so 2700 frames allow roughly 45 taps, three in four of them finds.
    // Twelve is a low bar that small timing changes won't break.
    EXPECT_GE(game->getFound(), 12);
    EXPECT_EQ(game->getScore() % 2, 0);
    director()->runSeconds(0.5);
    for (eng::Node* child : director()->getRunningScene()->getChildren())
        if (MiniGameGameOver* over = find<MiniGameGameOver>(child)) tapOn(over->getOkItem());
    director()->runSeconds(1.0);
    if (gl) checkedScreenshot(out, "02-result.png", 20);
    EXPECT_EQ(stored(MiniGameFindDiffScene::kBestScoreKey), game->getScore());
}

// Pictures of a 4 x 4 grid and of the result board (a short game: the
// window is drawn for real).
TEST_F(FindOdd, Pictures) {
    restart(windowOf(360, 640, true));
    sizeScale = 0.5f;
    if (!harness_->hasGL()) GTEST_SKIP() << "no EGL here";
    const std::string out = std::string(FINDODD_TEST_OUTPUT_DIR) + "/";
    std::filesystem::create_directories(out);
    MiniGameFindDiffScene* game = playing();
    ASSERT_NE(game, nullptr);
    while (game->getFound() < 12) tapAndWait(odd(game));
    director()->runFrames(40);
    checkedScreenshot(out, "01-four-by-four.png", 20);
    // Goes straight to the result instead of stepping through the rest of the clock, which would
    // be slow with real drawing.
    game->ToResult();
    director()->runSeconds(1.0);
    checkedScreenshot(out, "02-result.png", 20);
}

}  // namespace
