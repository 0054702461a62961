// The jump ladder through the real scene: its first world, jumps and
// scrolling, the bomb and the clock as ways to end, the ladder's growth and
// the result board it ends in.
#include <cmath>
#include <string>
#include <vector>

#include "support/MiniGamePlay.h"
#include "eng/Settings.h"
#include "minigames/jumpladder/MiniGameJumpLadderScene.h"

namespace {

// The tests here drive the scene as a player would, by tapping its two buttons and stepping
// frames, then read back its clouds, climber, score and state. The fixture keeps the opened scene
// in one shared pointer, so open or openAndStart has to come before press. The state read back is
// -1 under the count-down, 0 in play and 1 once over. Two tables extend the fixture: one replays
// button sequences against the scrolling ladder, the other scripts the random draws so that a
// grown cloud is a bomb or a plain one on demand.
class JumpLadder : public gametest::MiniGamePlay {
protected:
    MiniGameJumpLadderScene* open() {
        game = openGame<MiniGameJumpLadderScene>(1);
        return game;
    }
    // Opened and past the count-down.
    MiniGameJumpLadderScene* openAndStart() {
        if (!open()) return nullptr;
        // The count-down has ended by 4.1 seconds, so some frames of play may already be counted
        // when this returns. Tests that need an exact frame read getFramesPlayed first.
        director()->runSeconds(4.1);
        // An ASSERT cannot stand here, because it needs a function that returns void. A failed
        // start is reported and the test carries on.
        EXPECT_EQ(game->getState(), 0);
        return game;
    }
    // Presses a button and waits for the landing (12 frames of hop, one more
    // for the callback).
    void press(int steps) {
        // This leaves only press, not the test that called it, so tests check the result of open
        // themselves.
        ASSERT_NE(game, nullptr);
        tapOn(steps == 1 ? game->getOneStepItem() : game->getTwoStepItem());
        // The landing falls on frame 13, so 14 leaves one frame in hand before the next press.
        director()->runFrames(14);
    }
    eng::Vec2 climberOnScreen() { return game->getClimber()->convertToWorldSpace(eng::Vec2(0, 0)); }

    // Set by open and null until then.
    MiniGameJumpLadderScene* game = nullptr;
};

TEST_F(JumpLadder, FirstWorldIsSixCloudsFromAPlainOneToABombWithTheClimberOnTheFirst) {
    ASSERT_NE(open(), nullptr);
    EXPECT_EQ(game->getState(), -1) << "waiting for the count-down";
    const auto& clouds = game->getClouds();
    // An ASSERT, since the lines below index up to cloud 5.
    ASSERT_EQ(clouds.size(), 6u);
    EXPECT_EQ(clouds[0]->getKind(), LadderProp::kNoItem);
    EXPECT_EQ(clouds[0]->getItem(), nullptr);
    EXPECT_EQ(clouds[5]->getKind(), LadderProp::kBomb);
    // The clouds between the two ends carry an item of random kind, so only the range 1 to 10 can
    // be checked.
    for (int i = 1; i <= 4; ++i) {
        EXPECT_GE(clouds[i]->getKind(), 1);
        EXPECT_LE(clouds[i]->getKind(), 10);
        EXPECT_NE(clouds[i]->getItem(), nullptr);
    }
    for (int i = 0; i < 6; ++i) {
        const float cloudWidth = clouds[i]->getCloud()->getContentSize().width;
        // Each cloud starts from 0.6 of its own picture's width, so the pictures may differ in
        // size. Cloud 3 stands 186 to the right of that start and at 144 + 132 = 276 in height.
        EXPECT_FLOAT_EQ(clouds[i]->getPositionX(), cloudWidth * 0.6f + 62 * i) << i;
        EXPECT_FLOAT_EQ(clouds[i]->getPositionY(), 480 * 0.3f + 44 * i) << i;
        EXPECT_EQ(clouds[i]->getOpacity(), 0) << "only the cloud on it shows";
    }
    EXPECT_EQ(game->getClimber()->getPosition(), clouds[0]->getPosition());
    EXPECT_EQ(game->getBackgroundProps().size(), 2u);
    // The last cloud of the first world is itself a bomb, so the count of clouds since one starts
    // at 0.
    EXPECT_EQ(game->getCloudsSinceBomb(), 0);
}

TEST_F(JumpLadder, TheButtonsDoNothingUnderTheCountDown) {
    ASSERT_NE(open(), nullptr);
    press(1);
    EXPECT_EQ(game->getClimberIndex(), 0);
    // The ignored press must not use up the first jump, the one that moves the climber instead of
    // the world.
    EXPECT_TRUE(game->isFirstJumpPending());
    director()->runSeconds(4.1);
    press(1);
    EXPECT_EQ(game->getClimberIndex(), 1);
}

struct JumpCase {
    const char* name;
    std::vector<int> presses;
    int score;
    // An index into the clouds still held, not a count from the start. After {1, 2} the climber is
    // on the fourth cloud laid, number 3, but two were dropped, so its index is 3 - 2 = 1.
    int climberIndex;   // after the clouds left on the left are dropped
    int climberSteps;   // steps the climber itself moved (only the first jump moves it)
    // In every row this and climberSteps add up to the score, as each step moves either the
    // climber or the world. For {2, 1} that is 2 + 1 = 3.
    int cloudsScrolled; // steps the world scrolled
};

class JumpTable : public JumpLadder, public ::testing::WithParamInterface<JumpCase> {};

TEST_P(JumpTable, ScoresTheStepsMovesTheClimberOnceAndScrollsTheWorldAfter) {
    const JumpCase& c = GetParam();
    ASSERT_NE(openAndStart(), nullptr);
    // Both positions are copied before the first press, since the checks below measure the
    // distance moved from them.
    const eng::Vec2 start = game->getClimber()->getPosition();
    const eng::Vec2 bg0 = game->getBackgroundProps()[0]->getPosition();
    for (int steps : c.presses) press(steps);
    EXPECT_EQ(game->getScore(), c.score);
    EXPECT_EQ(game->getClimberIndex(), c.climberIndex);
    const eng::Vec2 moved = game->getClimber()->getPosition() - start;
    EXPECT_NEAR(moved.x, 62.f * c.climberSteps, 0.01f);
    EXPECT_NEAR(moved.y, 44.f * c.climberSteps, 0.01f);
    // The background goes left by 62 for each step scrolled and stays put on the first jump. After
    // {1, 1, 1, 1} it has moved 3 x 62 = 186.
    EXPECT_NEAR(game->getBackgroundProps()[0]->getPositionX(), bg0.x - 62.f * c.cloudsScrolled, 0.01f);
    // The climber stands on the cloud of its index, whatever was dropped.
    const LadderProp* under = game->getClouds()[static_cast<size_t>(game->getClimberIndex())].get();
    EXPECT_NEAR(under->getPositionX(), game->getClimber()->getPositionX(), 0.01f);
    EXPECT_NEAR(under->getPositionY(), game->getClimber()->getPositionY(), 0.01f);
    // The difference counts the cloud under the climber too, so 4 means that one and three more.
    // New clouds must therefore grow as old ones are dropped.
    EXPECT_GE(game->getClouds().size() - game->getClimberIndex(), 4u) << "at least three clouds lie ahead";
    EXPECT_EQ(game->getState(), 0);
}

// No row goes beyond cloud 4, because cloud 5 is the first world's bomb and would end the round.
INSTANTIATE_TEST_SUITE_P(
    Presses, JumpTable,
    ::testing::Values(JumpCase{"one", {1}, 1, 1, 1, 0}, JumpCase{"two", {2}, 2, 2, 2, 0},
                      JumpCase{"oneThenOne", {1, 1}, 2, 1, 1, 1},  // cloud 0 left the screen
                      JumpCase{"oneThenTwo", {1, 2}, 3, 1, 1, 2},  // clouds 0 and 1 left
                      JumpCase{"twoThenOne", {2, 1}, 3, 2, 2, 1}, JumpCase{"fourOnes", {1, 1, 1, 1}, 4, 1, 1, 3}),
    [](const ::testing::TestParamInfo<JumpCase>& info) { return std::string(info.param.name); });

TEST_F(JumpLadder, APressDuringAJumpDoesNothing) {
    ASSERT_NE(openAndStart(), nullptr);
    tapOn(game->getOneStepItem());
    // Four frames in, the hop of 12 is still under way, so the second tap meets disabled buttons.
    director()->runFrames(4);
    EXPECT_FALSE(game->getOneStepItem()->isEnabled());
    EXPECT_FALSE(game->getTwoStepItem()->isEnabled());
    tapOn(game->getTwoStepItem());
    // This passes the landing on frame 13, after which the buttons must be enabled again.
    director()->runFrames(12);
    EXPECT_EQ(game->getClimberIndex(), 1);
    EXPECT_EQ(game->getScore(), 1);
    EXPECT_TRUE(game->getOneStepItem()->isEnabled());
    // Two taps but one sound, so the refused tap adds no second one.
    EXPECT_EQ(effectCount("touchWrong.mp3"), 1);
}

TEST_F(JumpLadder, LandingBobsTheCloudHalfAMarginAndFadesItsItem) {
    ASSERT_NE(openAndStart(), nullptr);
    // The pointer stays good through the test because the first jump scrolls nothing and drops no
    // cloud.
    LadderProp* target = game->getClouds()[1].get();
    const float cloudY = target->getCloud()->getPositionY();
    tapOn(game->getOneStepItem());
    director()->runFrames(13);  // the landing frame
    director()->runFrames(3);
    EXPECT_LT(target->getCloud()->getPositionY(), cloudY);
    // The cloud dips by 5 at most; the extra 0.01 allows for float rounding.
    EXPECT_GE(target->getCloud()->getPositionY(), cloudY - 5.01f);
    director()->runFrames(10);
    EXPECT_NEAR(target->getCloud()->getPositionY(), cloudY, 0.01f);
    EXPECT_EQ(target->getItem()->getOpacity(), 0);
}

TEST_F(JumpLadder, TwoStepsPassOverTheBombBetween) {
    ASSERT_NE(openAndStart(), nullptr);
    press(2);  // on cloud 2
    press(2);  // on cloud 4; clouds 0 and 1 dropped
    // Two clouds were dropped, so the climber on cloud 4 has index 2 and the bomb, cloud 5, has
    // index 3.
    const LadderProp* bomb = game->getClouds()[static_cast<size_t>(game->getClimberIndex() + 1)].get();
    ASSERT_EQ(bomb->getKind(), LadderProp::kBomb) << "the first world's bomb is next";
    // Cloud 6 is the first one grown after a bomb and so cannot be a bomb itself, which makes this
    // landing certain.
    press(2);  // over the bomb
    EXPECT_FALSE(game->isBombHit());
    EXPECT_EQ(game->getScore(), 6);
    EXPECT_TRUE(bomb->isVisible());
    EXPECT_EQ(bomb->getItem()->getOpacity(), 255) << "the bomb passed over is not faded";
}

TEST_F(JumpLadder, TheBombEndsTheGameEighteenFramesAfterTheLanding) {
    ASSERT_NE(openAndStart(), nullptr);
    press(1);
    press(2);
    // The first world's bomb is two clouds ahead now.
    ASSERT_EQ(game->getClouds()[game->getClimberIndex() + 2]->getKind(), LadderProp::kBomb);
    tapOn(game->getTwoStepItem());
    // Stepping one frame at a time stops right on the landing, from which the 18 frames are
    // counted. The limit of 20 keeps a missed landing from looping forever.
    for (int i = 0; i < 20 && !game->isBombHit(); ++i) director()->stepFrame();
    ASSERT_TRUE(game->isBombHit());
    // The score stays at 1 + 2 from the two earlier jumps; the two steps onto the bomb are not
    // added.
    EXPECT_EQ(game->getScore(), 3) << "a bomb scores nothing";
    EXPECT_EQ(effectCount("WhackBoo_boom.mp3"), 1);
    const LadderProp* bomb = game->getClouds()[game->getClimberIndex()].get();
    EXPECT_FALSE(bomb->isVisible());
    // The buttons are back but do nothing.
    EXPECT_TRUE(game->getOneStepItem()->isEnabled());
    const int index = game->getClimberIndex();
    // The item is enabled, so it is the scene that must refuse the jump once the bomb is hit.
    game->getOneStepItem()->activate();
    // The landing's frame already counted the first of the 18.
    director()->runFrames(16);
    EXPECT_EQ(game->getClimberIndex(), index);
    EXPECT_EQ(game->getState(), 0);
    EXPECT_EQ(inRunningTree<MiniGameGameOver>(), nullptr);
    director()->stepFrame();  // the 18th
    EXPECT_EQ(game->getState(), 1);
    EXPECT_NE(inRunningTree<MiniGameGameOver>(), nullptr);
    const int played = game->getFramesPlayed();
    director()->runFrames(30);
    EXPECT_EQ(game->getFramesPlayed(), played) << "the hook rests once over";
}

TEST_F(JumpLadder, WithoutAJumpTheClockEndsTheGameAfter2700FramesPayingNothing) {
    // Stored before the scene opens, so that a round worth 0 has a better result to leave alone.
    store("GAME_JUMPLADDER_HIGHSCORE", 7);
    ASSERT_NE(openAndStart(), nullptr);
    const int before = game->getFramesPlayed();
    // Stops at frame 2699, where the label already reads 0 but the round is still on. The one step
    // below is what ends it.
    director()->runFrames(2700 - before - 1);
    EXPECT_EQ(game->getState(), 0);
    EXPECT_EQ(game->getHud()->getTimerLabel()->getText(), "0");
    director()->stepFrame();
    EXPECT_EQ(game->getFramesPlayed(), 2700);
    EXPECT_EQ(game->getState(), 1);
    director()->runSeconds(0.5);
    MiniGameResult* board = pressGameOverOk();
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->getScore(), 0);
    EXPECT_EQ(board->getPrize(), 0);
    EXPECT_EQ(board->getBest(), 7);
    EXPECT_EQ(stored("GAME_JUMPLADDER_HIGHSCORE"), 7);
}

TEST_F(JumpLadder, ScoresOfARoundArePaidAndStoredThroughTheResultBoard) {
    ASSERT_NE(openAndStart(), nullptr);
    // One step at a time, two over a bomb (a bomb is never followed by another).
    while (game->getScore() < 6) {
        const auto& clouds = game->getClouds();
        // The route is fixed whatever the draws: four single steps reach cloud 4, then two steps
        // pass the bomb on cloud 5. The score is therefore exactly 6 and never jumps to 7.
        press(clouds[static_cast<size_t>(game->getClimberIndex() + 1)]->getKind() == LadderProp::kBomb ? 2 : 1);
    }
    ASSERT_FALSE(game->isBombHit());
    EXPECT_EQ(game->getScore(), 6);
    director()->runFrames(2700 - game->getFramesPlayed());
    director()->runSeconds(0.5);
    MiniGameResult* board = pressGameOverOk();
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->getScore(), 6);
    EXPECT_EQ(board->getPrize(), 1);  // 6 x 20 / 120
    EXPECT_EQ(stored("GAME_JUMPLADDER_HIGHSCORE"), 6);
}

// The chance of a bomb cloud by the clouds grown since the last one. The
// draws of one plain cloud are scripted too (its two pictures and item).
struct GrowthCase {
    int since;  // clouds since the last bomb before the growth
    uint32_t draw;
    bool bomb;
};

// A test can bring the ladder to a chosen count of clouds since the last bomb by growing plain
// clouds with scripted draws.
class Growth : public JumpLadder, public ::testing::WithParamInterface<GrowthCase> {
protected:
    void growPlain() {
        // Below two clouds since a bomb no chance is drawn. A value scripted for it then would be
        // taken as the first picture's draw and shift the others.
        const bool draws = game->getCloudsSinceBomb() >= 2;
        std::vector<uint32_t> values;
        // 99 is above the limits of 20, 30 and 50 seen in the table, so the cloud stays plain.
        if (draws) values.push_back(99);
        values.insert(values.end(), {1, 1, 1});
        eng::Random::getInstance().scriptU32(values);
        game->addPropActor();
    }
};

TEST_P(Growth, BombChanceGrowsWithTheCloudsSinceTheLastBomb) {
    const GrowthCase& c = GetParam();
    ASSERT_NE(open(), nullptr);
    while (game->getCloudsSinceBomb() < c.since) growPlain();
    // The first world leaves the count at 0 and each plain cloud adds one, so the loop grows
    // exactly c.since clouds.
    ASSERT_EQ(game->getCloudsSinceBomb(), c.since);
    const size_t before = game->getClouds().size();
    const eng::Vec2 last = game->getClouds().back()->getPosition();
    std::vector<uint32_t> values;
    if (c.since >= 2) values.push_back(c.draw);
    values.insert(values.end(), {1, 1, 1});
    // The draws have to be scripted before addPropActor, which takes them in order: the chance
    // first, if there is one, then the pictures and item.
    eng::Random::getInstance().scriptU32(values);
    game->addPropActor();
    ASSERT_EQ(game->getClouds().size(), before + 1);
    const LadderProp* grown = game->getClouds().back().get();
    EXPECT_EQ(grown->getKind() == LadderProp::kBomb, c.bomb);
    EXPECT_EQ(game->getCloudsSinceBomb(), c.bomb ? 0 : c.since + 1);
    EXPECT_EQ(grown->getPosition(), last + eng::Vec2(62, 44)) << "one step beyond the last cloud";
}

// The pairs sit on both sides of a limit: after 2 clouds a draw of 19 gives a bomb and 20 does
// not, after 5 the limit is 30, after 6 it is 50. With 0 or 1 cloud even a draw of 0 gives none.
INSTANTIATE_TEST_SUITE_P(Chances, Growth,
                         ::testing::Values(GrowthCase{0, 0, false}, GrowthCase{1, 0, false}, GrowthCase{2, 19, true},
                                           GrowthCase{2, 20, false}, GrowthCase{3, 29, true}, GrowthCase{5, 29, true},
                                           GrowthCase{5, 30, false}, GrowthCase{6, 49, true},
                                           GrowthCase{6, 50, false}, GrowthCase{9, 149, true}));

}  // namespace
