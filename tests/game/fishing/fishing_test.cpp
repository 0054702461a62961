// The fishing game through the real engine: the boat, line and hook, the
// swing and the drop, what a catch pays, shells, a fish too tall for the
// water, the clock and the result, and a whole scripted game with pictures.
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
#include "minigames/fishing/MiniGameFishingScene.h"

namespace {

// Plays the fishing scene frame by frame and reads its public fields directly. hookState carries
// the cycle: 0 and 1 are the two swing directions, 2 is the drop and 3 the reeling in, after which
// the saved swing goes on. Only a tap during the swing starts a drop. To make catches predictable,
// the helpers replace the swimming fish with a single still one below the rod, set the line
// upright and then tap. Points come some time after the hook is back, so the tests wait again
// before reading the score.
class Fishing : public gametest::ByNameGameTest<MiniGameFishingScene> {
protected:
    Fishing() : ByNameGameTest("fishing", 2) {}
    MiniGameFishingScene* playing() {
        MiniGameFishingScene* game = open();
        if (!game) return nullptr;
        director()->runSeconds(4.1);
        EXPECT_EQ(game->state, 0);
        return game;
    }
    static std::vector<FishTag*> fishOf(MiniGameFishingScene* game) { return findAll<FishTag>(game); }
    // Takes the game's own fish away and puts one fish of `kind` still in
    // the water straight below the rod.
    FishTag* fishBelowTheRod(MiniGameFishingScene* game, int kind, bool special = false) {
        // fishOf returns a separate list, so removing fish from the scene doesn't disturb this
        // loop.
        for (FishTag* fish : fishOf(game)) {
            fish->unscheduleUpdate();
            fish->removeFromParent();
        }
        FishTag* fish = FishTag::create("y1.png");
        // The kind set here decides what the catch pays; the picture is y1.png whatever the kind.
        fish->kind = kind;
        fish->special = special;
        // The fish is built by hand, so its size, speed and place are filled in here before its
        // updates start.
        fish->size = fish->getContentSize();
        fish->speed = 0;
        // Same x as the rod's pivot and 80 points below the resting hook, so a vertical drop must
        // meet it.
        fish->setPosition(eng::Vec2(game->pivot.x, game->restY - 80));
        fish->scheduleUpdate();
        game->addChild(fish, 2);
        return fish;
    }
    // A tap with the line hanging straight down.
    void dropStraight(MiniGameFishingScene* game) {
        // Angle and rotation are set together because no swing step runs before the tap to bring
        // them into line. State 0 is a swinging state, so the tap is accepted.
        game->swingAngle = 0;
        game->line->setRotation(0);
        game->hookState = 0;
        director()->tap(eng::Vec2(100, 100));
    }
    void untilHookSwings(MiniGameFishingScene* game) {
        // The limit of 600 frames keeps a stuck hook from hanging the test. Reaching it reports
        // nothing here, so callers check the outcome themselves.
        for (int i = 0; i < 600 && game->hookState >= 2; ++i) director()->stepFrame();
    }
};

TEST_F(Fishing, BoatLineAndHookWaitForTheCountDown) {
    MiniGameFishingScene* game = open();
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->state, -1);
    EXPECT_FLOAT_EQ(game->waterline, 480 - 150);
    ASSERT_NE(game->hook, nullptr);
    // At rest the hook hangs 25 line-picture heights below the pivot.
    EXPECT_FLOAT_EQ(game->restY, game->pivot.y - game->lineSize.height * 25);
    EXPECT_TRUE(fishOf(game).empty());
    // The count-down is split in two: after 2 seconds the line must still be at 0, and after 4.1
    // in all the game is running.
    director()->runSeconds(2);
    EXPECT_FLOAT_EQ(game->swingAngle, 0) << "the hook hangs still until play";
    director()->runSeconds(2.1);
    EXPECT_EQ(game->state, 0);
    EXPECT_EQ(fishOf(game).size(), 5u);
}

TEST_F(Fishing, TheLineSwingsBetweenSixtyDegreesEachWay) {
    MiniGameFishingScene* game = playing();
    ASSERT_NE(game, nullptr);
    float highest = 0, lowest = 0;
    for (int i = 0; i < 300; ++i) {
        director()->stepFrame();
        highest = std::max(highest, game->swingAngle);
        lowest = std::min(lowest, game->swingAngle);
    }
    // Compared as equal floats, so the swing has to reach exactly 60 and -60 and not turn a step
    // early or late.
    EXPECT_FLOAT_EQ(highest, 60);
    EXPECT_FLOAT_EQ(lowest, -60);
    EXPECT_FLOAT_EQ(game->line->getRotation(), game->swingAngle);
}

TEST_F(Fishing, AnEmptyDropComesBackAndTapsMeanwhileAreIgnored) {
    MiniGameFishingScene* game = playing();
    ASSERT_NE(game, nullptr);
    // With the fish gone nothing can be hooked, so the drop has to end at the edge of the screen.
    for (FishTag* fish : fishOf(game)) {
        fish->unscheduleUpdate();
        fish->removeFromParent();
    }
    // Lets the line move away from the middle, so that returning to the old angle differs from
    // starting again at 0.
    director()->runFrames(20);
    const float angle = game->swingAngle;
    const int swing = game->hookState;
    director()->tap(eng::Vec2(100, 100));
    EXPECT_EQ(game->hookState, 2);
    EXPECT_EQ(game->savedSwing, swing);
    director()->runFrames(10);
    director()->tap(eng::Vec2(100, 100));
    EXPECT_EQ(game->hookState, 2) << "a tap while dropping changes nothing";
    while (game->hookState == 2) director()->stepFrame();
    const eng::Vec2 out = game->hook->getPosition();
    // Leaving by either side or the bottom ends the drop; the top isn't tested because the hook
    // moves downwards.
    EXPECT_TRUE(out.x < 0 || out.x > 320 || out.y < 0);
    EXPECT_FALSE(game->caught);
    untilHookSwings(game);
    EXPECT_EQ(game->score, 0);
    // The tolerance of 2 degrees allows for swing steps made around the moment the hook comes
    // home.
    EXPECT_NEAR(game->swingAngle, angle, 2.f) << "the swing goes on from the angle of the drop";
}

TEST_F(Fishing, WhatACatchPays) {
    struct Case {
        int kind;
        bool special;
        int points;
        // Kinds 5 and 6 stand on either side of the change: up to 5 a catch pays 2 at full speed,
        // from 6 on it pays 5 and reels in at half speed. The special fish pays like its kind.
        float reel;  // reel speed with s = 1
    } cases[] = {{1, false, 2, 1.f}, {5, false, 2, 1.f}, {6, false, 5, 0.5f}, {16, false, 5, 0.5f}, {12, true, 5, 0.5f}};
    for (const Case& c : cases) {
        // A fresh game for each case, so score and clock start from the beginning and c.points can
        // be compared with the whole score.
        restart();
        MiniGameFishingScene* game = playing();
        ASSERT_NE(game, nullptr);
        FishTag* fish = fishBelowTheRod(game, c.kind, c.special);
        const int framesBefore = game->framesPlayed;
        dropStraight(game);
        for (int i = 0; i < 200 && fish->state == 0; ++i) director()->stepFrame();
        ASSERT_EQ(fish->state, 1) << c.kind;
        EXPECT_TRUE(game->caught);
        EXPECT_EQ(game->hookState, 3);
        EXPECT_FLOAT_EQ(game->reelSpeed, c.reel) << c.kind;
        EXPECT_EQ(effectsPlayed().back(), "lagan.mp3");
        // Normally positive, as the drop takes frames. The special fish turns framesPlayed back by
        // more than the drop used, which makes the difference negative.
        const int passed = game->framesPlayed - framesBefore;
        if (c.special)
            EXPECT_LT(passed, 0) << "the special fish gave 5 seconds";
        else
            EXPECT_GT(passed, 0);
        untilHookSwings(game);
        EXPECT_FALSE(game->caught);
        // The hook is free again before the points are counted and the new fish is added; this
        // wait covers both.
        director()->runSeconds(2.2);
        EXPECT_EQ(game->score, c.points) << c.kind;
        EXPECT_EQ(fishOf(game).size(), 1u) << "the caught fish is replaced";
    }
}

TEST_F(Fishing, AShellOpensAfterNinetyFramesAndPaysTen) {
    MiniGameFishingScene* game = playing();
    ASSERT_NE(game, nullptr);
    // Called for its side effect of clearing the water; the fish it adds is removed at once, which
    // leaves only the shell to catch.
    fishBelowTheRod(game, 1)->removeFromParent();
    ShellTag* shell = ShellTag::create("beike1.png");
    shell->size = shell->getContentSize();
    shell->lifetime = 600;
    shell->setPosition(eng::Vec2(game->pivot.x, game->restY - 80));
    shell->scheduleUpdate();
    game->addChild(shell, 2);
    // The shell was not added by the game, so its count is raised by hand to match the scene.
    game->shells += 1;
    dropStraight(game);
    director()->runFrames(40);  // the hook passed the shell
    EXPECT_LT(shell->frameCounter, 90);
    EXPECT_EQ(shell->state, 0) << "a closed shell is not hooked";
    EXPECT_FALSE(game->caught);
    const eng::Vec2 spot = shell->getPosition();
    // The clock for opening goes on while the shell is parked outside; it is put back at the same
    // spot once its counter has passed 90.
    shell->setPosition(eng::Vec2(-200, -200));  // out of the returning hook's way
    untilHookSwings(game);
    while (shell->frameCounter <= 90) director()->stepFrame();
    shell->setPosition(spot);
    dropStraight(game);
    for (int i = 0; i < 200 && shell->state == 0; ++i) director()->stepFrame();
    ASSERT_EQ(shell->state, 1);
    untilHookSwings(game);
    director()->runSeconds(2.2);
    // The whole score is 10, so the first drop, through the closed shell, paid nothing.
    EXPECT_EQ(game->score, 10);
}

TEST_F(Fishing, NoMoreThanTwoShells) {
    MiniGameFishingScene* game = playing();
    ASSERT_NE(game, nullptr);
    // 1800 frames stay within the 2700 of a game, so play goes on throughout. The shells in the
    // scene and the counter are both checked on each frame, as they could drift apart.
    for (int i = 0; i < 60 * 30; ++i) {
        director()->stepFrame();
        ASSERT_LE(findAll<ShellTag>(game).size(), 2u);
        ASSERT_LE(game->shells, 2);
    }
}

TEST_F(Fishing, AFishTallerThanTheWaterSwimsInTheLowestLane) {
    // 150 points high: more than (330 - 48) / 2 = 141.
    writePicture("MiniGames/Fishing/y7.png", 60, 150);
    MiniGameFishingScene* game = playing();
    ASSERT_NE(game, nullptr);
    const size_t before = fishOf(game).size();
    // Kind 7, swimming left, speed 1, then the lane draw and the start offset.
    eng::Random::getInstance().scriptU32({7, 0, 0, 0, 0});
    // Called directly after the draws are scripted. A frame in between could use up some of the
    // numbers and give another fish.
    game->addOneFishToScene();
    std::vector<FishTag*> fish = fishOf(game);
    ASSERT_EQ(fish.size(), before + 1);
    FishTag* tall = fish.back();
    EXPECT_EQ(tall->kind, 7);
    EXPECT_FLOAT_EQ(tall->size.height, 150);
    // 48 is the lower bound of the lanes, so a fish that fits no lane stays at the bottom and
    // isn't pushed out of the water.
    EXPECT_FLOAT_EQ(tall->getPosition().y, 48);
}

TEST_F(Fishing, TheClockEndsTheGameAndTheResultStoresTheBest) {
    // Stored before the scene opens, and lower than the 12 set later, so the result has a best to
    // beat.
    store(MiniGameFishingScene::kBestScoreKey, 4);
    MiniGameFishingScene* game = playing();
    ASSERT_NE(game, nullptr);
    game->score = 12;
    while (game->state == 0) director()->stepFrame();
    EXPECT_EQ(game->framesPlayed, 2700);
    director()->runSeconds(0.5);
    // Looks in the newest child first and searches the others only if the panel isn't there.
    MiniGameGameOver* over = find<MiniGameGameOver>(director()->getRunningScene()->getChildren().back());
    if (!over)
        for (eng::Node* child : director()->getRunningScene()->getChildren())
            if ((over = find<MiniGameGameOver>(child))) break;
    ASSERT_NE(over, nullptr);
    tapOn(over->getOkItem());
    director()->runSeconds(0.5);
    MiniGameResult* board = nullptr;
    for (eng::Node* child : director()->getRunningScene()->getChildren())
        if ((board = find<MiniGameResult>(child))) break;
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->getScore(), 12);
    // The board must show the new best of 12, not the 4 stored before the game.
    EXPECT_EQ(board->getBest(), 12);
    EXPECT_EQ(board->getPrize(), MiniGameGames::prizeFor(2, 12));
    EXPECT_EQ(stored(MiniGameFishingScene::kBestScoreKey), 12);
}

// A child's game: a tap whenever the hook swings near the middle.
TEST_F(Fishing, AScriptedGameToItsEnd) {
    sizeScale = 0.5f;
    // A fixed seed makes the fish and their paths the same on each run.
    eng::Random::getInstance().seedU32(99);
    const std::string out = std::string(FISHING_TEST_OUTPUT_DIR) + "/";
    std::filesystem::create_directories(out);
    MiniGameFishingScene* game = playing();
    ASSERT_NE(game, nullptr);
    const bool gl = harness_->hasGL();
    bool shotReel = false;
    int frame = 0;
    while (game->state == 0) {
        director()->stepFrame();
        ++frame;
        // Taps only while the hook swings within 20 degrees of the middle, and only on every
        // seventh frame.
        if (game->hookState < 2 && std::abs(game->swingAngle) < 20 && frame % 7 == 0)
            director()->tap(eng::Vec2(100, 100));
        if (gl && !shotReel && game->caught && game->hookState == 3 && frame > 200) {
            checkedScreenshot(out, "01-reeling.png", 20);
            shotReel = true;
        }
    }
    director()->runSeconds(0.5);
    for (eng::Node* child : director()->getRunningScene()->getChildren())
        if (MiniGameGameOver* over = find<MiniGameGameOver>(child)) tapOn(over->getOkItem());
    director()->runSeconds(1.0);
    if (gl) checkedScreenshot(out, "02-result.png", 20);
    MiniGameResult* board = nullptr;
    for (eng::Node* child : director()->getRunningScene()->getChildren())
        if ((board = find<MiniGameResult>(child))) break;
    ASSERT_NE(board, nullptr);
    // Only a positive score is asked for, as the exact sum depends on which fish swim by.
    EXPECT_GT(board->getScore(), 0);
    EXPECT_EQ(stored(MiniGameFishingScene::kBestScoreKey), board->getScore());
}

// Pictures of a catch being reeled in and of the result board (a short
// game: the window is drawn for real).
TEST_F(Fishing, Pictures) {
    restart(windowOf(360, 640, true));
    sizeScale = 0.5f;
    if (!harness_->hasGL()) GTEST_SKIP() << "no EGL here";
    const std::string out = std::string(FISHING_TEST_OUTPUT_DIR) + "/";
    std::filesystem::create_directories(out);
    MiniGameFishingScene* game = playing();
    ASSERT_NE(game, nullptr);
    fishBelowTheRod(game, 8);
    director()->runFrames(30);
    dropStraight(game);
    // Waits for a catch on an already short line, so the picture shows the fish near the boat. The
    // limit of 200 frames ends the loop if nothing is caught, and the score check of 5 then fails.
    for (int i = 0; i < 200 && !(game->caught && game->lineScale < 40); ++i) director()->stepFrame();
    checkedScreenshot(out, "01-reeling.png", 20);
    untilHookSwings(game);
    director()->runSeconds(2.2);
    EXPECT_EQ(game->score, 5);
    game->ToResult();
    director()->runSeconds(1.0);
    checkedScreenshot(out, "02-result.png", 20);
}

}  // namespace
