// The gem prize of a finished game, the best scores per game and the table
// of game ids.
#include "MiniHubFixture.h"

namespace {

using minihub::MiniHubTest;
using ResultRule = MiniHubTest;

TEST_F(ResultRule, PrizeScalesWithTheScoreUpToTheFullPrize) {
    struct Case {
        int id, score, prize;
    };
    // The rows sit on both sides of a step. Game 1 pays one gem per 6 points, rounded down: 5 pays
    // 0, 6 pays 1 and 119 pays 19. Game 2 takes 1000 points a gem, game 3 takes 125 and game 4
    // takes 5. 900000 in game 2 would come to 900, so that row shows the cap of 20.
    const Case cases[] = {
        {1, 5, 0},      {1, 6, 1},       {1, 60, 10},     {1, 119, 19},  {1, 120, 20}, {1, 121, 20},
        {2, 999, 0},    {2, 1000, 1},    {2, 20000, 20},  {2, 900000, 20},
        {3, 124, 0},    {3, 125, 1},     {3, 1250, 10},   {3, 2500, 20},
        {4, 4, 0},      {4, 5, 1},       {4, 99, 19},     {4, 100, 20},
        {7, 40, 10},    {8, 100, 20},
        {1, 0, 0},      {1, -30, 0},     {5, -500, 0},  // a score below 0 pays nothing
        {0, 500, 0},    {9, 500, 0},     {-1, 500, 0},  // no game: no prize
    };
    for (const Case& c : cases)
        EXPECT_EQ(MiniGameGames::prizeFor(c.id, c.score), c.prize) << "game " << c.id << " score " << c.score;
    // Ties the 20 written out in the rows to the service's own limit; changing that limit means
    // changing the rows too.
    EXPECT_EQ(MiniGameSharedService::getMaxCoins(), 20);
}

TEST_F(ResultRule, GameIdsOutsideTheTablesAreNoGame) {
    for (int id : {-1, 0, 9, 1000}) {
        EXPECT_EQ(MiniGameGames::find(id), nullptr) << id;
        EXPECT_EQ(MiniGameGames::targetOf(id), 0) << id;
        EXPECT_EQ(MiniGameGames::makeScene(id), nullptr) << id;
    }
    EXPECT_EQ(MiniGameGames::targetOf(1), 40);
    EXPECT_EQ(MiniGameGames::targetOf(8), 80);
    EXPECT_EQ(MiniGameGames::find(2)->requiredLevel, 3);
    EXPECT_EQ(MiniGameGames::makeScene(6), nullptr) << "ids 5 to 8 have no scene";
    for (int id = 1; id <= 4; ++id) EXPECT_NE(MiniGameGames::makeScene(id), nullptr) << id;
}

TEST_F(ResultRule, BestScoresAreKeptPerGame) {
    // The index is the game id minus 1, so keysById[2] belongs to game 3.
    const char* keysById[] = {"GAME_JUMPLADDER_HIGHSCORE", "GAME_FIVE_HIGHSCORE", "GAME_SIX_HIGHSCORE",
                              "GAME_HITBRICK_HIGHSCORE"};
    store(keysById[0], 75);
    EXPECT_EQ(MiniGameGames::storeBestScore(1, 60), 75) << "a lower score leaves the best";
    EXPECT_EQ(stored(keysById[0]), 75);
    EXPECT_EQ(MiniGameGames::storeBestScore(1, 80), 80);
    EXPECT_EQ(stored(keysById[0]), 80);

    EXPECT_EQ(MiniGameGames::storeBestScore(3, 900), 900);
    EXPECT_EQ(stored(keysById[2]), 900);
    EXPECT_EQ(stored(keysById[1]), -1) << "other games untouched";
    EXPECT_EQ(stored(keysById[3]), -1);

    store(keysById[3], -40);  // a damaged value reads as 0
    EXPECT_EQ(MiniGameGames::bestScoreOf(4), 0);
    EXPECT_EQ(MiniGameGames::storeBestScore(4, 3), 3);
    // -10 does not beat the 0 that an unset best counts as, so 0 comes back and nothing is
    // written: the key still reads -1 below.
    EXPECT_EQ(MiniGameGames::storeBestScore(2, -10), 0) << "a negative score is no best";
    EXPECT_EQ(stored(keysById[1]), -1);
}

}  // namespace
