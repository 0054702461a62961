// The jump game through the real scene: the bounce in place, the launch,
// steering by tilt samples, items, the patterns, the fall that ends it, the
// result and the camera on a scaled window.
#include <cmath>
#include <vector>

#include "support/MiniGamePlay.h"
#include "minigames/jump/MiniGameJumpScene.h"

namespace {

// Plays the jump game frame by frame: open starts the scene and keeps its jumper, launch goes on
// to a tap and waits until the jumper flies. The tests then set positions, speeds or tilt samples
// directly, step the director and compare the jumper, the score and the world with worked-out
// values. Both pointers belong to the game last opened, so open or launch has to come before
// items, clearItems or any use of the jumper.
class Jump : public gametest::MiniGamePlay {
protected:
    MiniGameJumpScene* open() {
        game = openGame<MiniGameJumpScene>(2);
        if (game) jumper = game->getWorld()->getJumper();
        return game;
    }
    // Launched and flying.
    void launch() {
        ASSERT_NE(open(), nullptr);
        director()->tap(eng::Vec2(160, 240));
        // The tap only takes effect at the next bounce, up to 64 frames away, so 70 frames are
        // enough and a failed launch cannot loop forever.
        for (int i = 0; i < 70 && jumper->state != Jumper::kFlying; ++i) director()->stepFrame();
        ASSERT_EQ(jumper->state, Jumper::kFlying);
    }
    std::vector<GameElement*> items() {
        std::vector<GameElement*> found;
        // Clouds are elements of the same type, but only decoration for these tests, so they are
        // left out.
        for (GameElement* e : findAll<GameElement>(game->getWorld()))
            if (!e->isCloud()) found.push_back(e);
        return found;
    }
    void clearItems() {
        // The items were gathered into a separate list first, so removing them does not disturb
        // the search through the world.
        for (GameElement* e : items()) e->removeFromParent();
    }

    MiniGameJumpScene* game = nullptr;
    Jumper* jumper = nullptr;
};

TEST_F(Jump, BehindTheTapHintTheJumperBouncesInPlaceEvery64Frames) {
    ASSERT_NE(open(), nullptr);
    EXPECT_EQ(game->state, 0) << "this game never waits in -1";
    std::vector<float> heights;
    for (int i = 0; i < 200; ++i) {
        director()->stepFrame();
        heights.push_back(jumper->getPositionY());
    }
    // Compares each height with the one a full period later: 200 samples give 136 pairs. Adding 64
    // on the left avoids subtracting from an unsigned size.
    for (size_t i = 0; i + 64 < heights.size(); ++i) EXPECT_FLOAT_EQ(heights[i], heights[i + 64]) << i;
    const float top = *std::max_element(heights.begin(), heights.end());
    // With k from 1 to 32 the steps add up to 256 - 132 = 124. From the ground at 38.4 the top is
    // therefore 162.4.
    EXPECT_NEAR(top, 0.08f * 480 + 124, 0.01f);  // 8 - 0.25 k summed over 32 frames
    // Twice 162.4 is 324.8, which is cut to 324.
    EXPECT_EQ(game->score, static_cast<int>(2 * top)) << "twice the height on this screen";
    EXPECT_EQ(game->getHud()->getScoreLabel()->getText(), "0") << "the bar waits for the launch";
}

TEST_F(Jump, TheTapLaunchesAtTheNextBounceWithTwiceTheNewJumpSpeed) {
    ASSERT_NE(open(), nullptr);
    director()->tap(eng::Vec2(160, 240));
    director()->stepFrame();
    // The tap is only noted at first; the jumper finishes the bounce it is in.
    EXPECT_EQ(jumper->state, Jumper::kStartRequested);
    int frames = 0;
    while (jumper->state != Jumper::kFlying && frames < 70) {
        director()->stepFrame();
        ++frames;
    }
    ASSERT_EQ(jumper->state, Jumper::kFlying);
    EXPECT_FLOAT_EQ(jumper->jumpSpeed, 9);
    EXPECT_FLOAT_EQ(jumper->ySpeed, 18);
    EXPECT_EQ(jumper->getPicture()->numberOfRunningActions(), 0u) << "the launch plays no picture animation";
    // The bar showed 0 while waiting; within a few frames of the launch it must follow the score.
    director()->runFrames(3);
    EXPECT_EQ(game->getHud()->getScoreLabel()->getText(), std::to_string(game->score));
}

struct TiltCase {
    double x;
    float speed;
};
class Steering : public Jump, public ::testing::WithParamInterface<TiltCase> {};

TEST_P(Steering, TheLastSampleSetsTheSpeedAcrossClampedAtSevenAndAHalf) {
    ASSERT_NE(open(), nullptr);
    sample(GetParam().x, 0, -1);
    director()->stepFrame();
    EXPECT_FLOAT_EQ(jumper->xSpeed, GetParam().speed);
}

INSTANTIATE_TEST_SUITE_P(Samples, Steering,
                         ::testing::Values(TiltCase{0, 0}, TiltCase{0.2, 2.5f}, TiltCase{-0.4, -5}, TiltCase{0.6, 7.5f},
                                           TiltCase{1.0, 7.5f}, TiltCase{-2.0, -7.5f}));

TEST_F(Jump, SteeringOffOneEdgeComesInAtTheOther) {
    ASSERT_NE(open(), nullptr);
    sample(0.6, 0, -1);
    // One step of 7.5 leads to 323.5, past the edge. The jumper is put at exactly 0, the overshoot
    // of 3.5 is not carried over.
    jumper->setPositionX(316);
    director()->stepFrame();
    EXPECT_FLOAT_EQ(jumper->getPositionX(), 0);
    sample(-0.6, 0, -1);
    // The mirror case: 4 - 7.5 = -3.5 puts it at exactly 320.
    jumper->setPositionX(4);
    director()->stepFrame();
    EXPECT_FLOAT_EQ(jumper->getPositionX(), 320);
}

TEST_F(Jump, AnItemTouchedIsUsedUpAndThrowsTheJumperUpAgain) {
    launch();
    // Leaves the item made below as the only one that can be touched.
    clearItems();
    // Already falling, so an upward speed afterwards can only come from the item.
    jumper->ySpeed = -3;
    GameElement* item = GameElement::create(MiniGameUtil::getJumpPath("d3.png"), false);
    ASSERT_NE(item, nullptr);
    item->setPosition(jumper->getPosition() + eng::Vec2(40, -20));  // within half the summed sizes
    game->getWorld()->addChild(item, 1);
    item->scheduleUpdate();
    // The world drops its reference when the item is used up. This extra one keeps the object
    // alive for the parent check and is given back afterwards.
    item->retain();
    const int sounds = effectCount("WhackBoo_normal.mp3");
    director()->stepFrame();
    EXPECT_EQ(item->getParent(), nullptr);
    item->release();
    // The throw sets the jump speed of 9, and gravity takes 0.25 a frame. The tolerance admits 9,
    // 8.75 and 8.5, so the order in which item and jumper are updated does not matter.
    EXPECT_NEAR(jumper->ySpeed, 9 - 0.25f, 0.3f);
    EXPECT_EQ(effectCount("WhackBoo_normal.mp3"), sounds + 1);
}

TEST_F(Jump, ItemsFarBelowTheJumperDisappearUntouched) {
    launch();
    GameElement* item = GameElement::create(MiniGameUtil::getJumpPath("d3.png"), false);
    ASSERT_NE(item, nullptr);
    // 0.8 * 480 + 30 puts the item 414 points below the jumper, too far away to be touched.
    item->setPosition(eng::Vec2(10, jumper->getPositionY() - 0.8f * 480 - 30));
    game->getWorld()->addChild(item, 1);
    item->scheduleUpdate();
    item->retain();
    director()->stepFrame();
    EXPECT_EQ(item->getParent(), nullptr);
    item->release();
}

struct CellCase {
    int pattern, row, column, value;
};
class Cells : public Jump, public ::testing::WithParamInterface<CellCase> {};

TEST_P(Cells, PatternsReadRowByRowFromTheBottom) {
    const CellCase& c = GetParam();
    // The lookup is static and needs no open game.
    EXPECT_EQ(JumpGameLayer::getMatrixInfo(c.pattern, c.row, c.column), c.value);
}

// Index -1 is answered too: its row 0 reads 1 in column 0 and 0 in column 2.
INSTANTIATE_TEST_SUITE_P(Layouts, Cells,
                         ::testing::Values(CellCase{0, 0, 7, 1}, CellCase{0, 1, 0, 0}, CellCase{0, 8, 0, 1},
                                           CellCase{1, 19, 3, 1}, CellCase{3, 1, 1, 1}, CellCase{3, 1, 0, 0},
                                           CellCase{9, 5, 1, 1}, CellCase{21, 5, 1, 1}, CellCase{-1, 0, 0, 1},
                                           CellCase{-1, 0, 2, 0}, CellCase{19, 6, 1, 0}, CellCase{19, 23, 2, 1},
                                           CellCase{20, 23, 0, 1}, CellCase{12, 0, 1, 0}));

TEST_F(Jump, APatternEndsAtItsLastItemRowAndTheGapFollows) {
    ASSERT_NE(open(), nullptr);
    JumpGameLayer* world = game->getWorld();
    // Opening the game may already have laid out items, so only the increase is checked.
    const size_t before = items().size();
    const float top = world->getPatternTop();
    world->InitOneMatrix(12);  // one item
    ASSERT_EQ(items().size(), before + 1);
    const float gap = world->getPatternTop() - top;
    // The gap is 80 or 160 this low, halved, plus the item height (20).
    EXPECT_TRUE(std::fabs(gap - 60) < 0.01f || std::fabs(gap - 100) < 0.01f) << gap;
    const float top2 = world->getPatternTop();
    world->InitOneMatrix(17);  // 13 rows of 200 / 2 apart
    // Thirteen rows have twelve spaces between them, at least 12 * 120 = 1440. The gap after the
    // last row comes on top, hence a lower bound.
    EXPECT_GE(world->getPatternTop() - top2, 12 * (100 + 20));
}

TEST_F(Jump, FallingMoreThanAHeightBelowTheLastRiseEndsTheGameWithItsResult) {
    launch();
    director()->runFrames(30);
    clearItems();
    // Nothing more is laid out above.
    const int score = game->score;
    int frames = 0;
    while (game->state == 0 && frames < 600) {
        // Cleared again before every frame, because an item laid out in the meantime could throw
        // the jumper up and keep the game going.
        clearItems();
        director()->stepFrame();
        ++frames;
    }
    ASSERT_EQ(game->state, 2) << "over, panel up in the same frame's hook";
    EXPECT_GT(jumper->fallStart - jumper->getPositionY(), 480);
    EXPECT_GE(game->score, score);
    const float y = jumper->getPositionY();
    director()->runFrames(5);
    EXPECT_FLOAT_EQ(jumper->getPositionY(), y) << "everything stops";
    MiniGameResult* board = pressGameOverOk();
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->getScore(), game->score);
    // 20 per 20000 points with the fraction dropped: a score of 1500 gives 1.
    EXPECT_EQ(board->getPrize(), static_cast<int>(game->score * (20.f / 20000)));
    EXPECT_EQ(stored("GAME_FIVE_HIGHSCORE"), game->score);
}

TEST_F(Jump, OnAFourByThreeWindowTheCameraKeepsTheJumperAt40PercentInScaledUnits) {
    // The window has to be changed before launch, which opens the game whose pointers the rest of
    // the test uses.
    restart(windowOf(768, 1024));
    launch();
    const eng::Size win = director()->getWinSize();
    // The width stays 320, so the height is 320 * 1024 / 768 = 426.67.
    ASSERT_NEAR(win.height, 426.67f, 0.01f);
    JumpGameLayer* world = game->getWorld();
    ASSERT_NEAR(world->getScale(), 426.67f / 480, 0.001f);
    for (int i = 0; i < 90; ++i) director()->stepFrame();
    ASSERT_GT(jumper->getPositionY(), 600) << "climbed well above the first screen";
    const eng::Vec2 onScreen = world->convertToWorldSpace(jumper->getPosition());
    // The camera step comes before or after the jumper's move in a frame: one frame's rise at most.
    EXPECT_NEAR(onScreen.y, 0.4f * win.height, std::fabs(jumper->ySpeed) * world->getScale() + 0.5f);
    // The scaled world is 284.4 wide, which leaves 17.8 points on each side.
    EXPECT_NEAR(world->getPositionX(), (320 - 320 * world->getScale()) / 2, 0.01f) << "still centred across";
    // The sky moves a quarter as far as the world, which makes it look more distant.
    EXPECT_NEAR(game->getSky()->getPositionY(), world->getPositionY() * 0.25f, 0.01f);
}

}  // namespace
