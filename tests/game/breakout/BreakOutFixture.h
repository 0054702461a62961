#pragma once
// Shared set-up of the break-out tests: the generated art, the mini-game
// globals back to their start values, a game built with its random draws
// scripted (first ball's branch and angle, the colour order, the layout),
// and helpers that put a ball or a pick-up where a rule applies before a
// frame is stepped.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "support/GameFixture.h"
#include "eng/Director.h"
#include "eng/Random.h"
#include "minigames/MiniGameEndPanels.h"
#include "minigames/MiniGameFrame.h"
#include "minigames/MiniGameGames.h"
#include "minigames/MiniGameMainPage.h"
#include "minigames/MiniGameReminder.h"
#include "minigames/breakout/MiniGameBreakOutScene.h"

namespace breakouttest {

using breakout::Ball;
using breakout::Brick;
using breakout::PropElement;

// The set-up's draws, in the order the game makes them.
struct Draws {
    uint32_t branch = 10;  // below 50: launched to the right (25..75 degrees)
    uint32_t degrees = 45;
    std::vector<uint32_t> colourSlots = {0, 1, 2, 3, 4};
    uint32_t layout = 0;
};

class BreakOutTest : public gametest::GameTest {
protected:
    void SetUp() override {
        gametest::GameTest::SetUp();
        prepare();
    }
    void TearDown() override {
        gametest::GameTest::TearDown();
        MiniGameSharedService::resetForTests();
    }
    void restart(eng::testing::HarnessOptions options) {
        start(options);
        prepare();
    }
    void prepare() {
        useGeneratedArt();
        MiniGameSharedService::resetForTests();
        eng::Random::getInstance().resetForTests();
    }

    // Builds and runs the game scene with `draws`; answers the game layer.
    MiniGameBreakOutScene* startGame(const Draws& draws = {}) {
        std::vector<uint32_t> script = {draws.branch, draws.degrees};
        script.insert(script.end(), draws.colourSlots.begin(), draws.colourSlots.end());
        script.push_back(draws.layout);
        eng::Random::getInstance().scriptU32(script);
        globle_GameId = breakout::kGameId;
        eng::Scene* scene = MiniGameBreakOutScene::scene();
        EXPECT_NE(scene, nullptr);
        harness_->run(scene);
        game_ = find<MiniGameBreakOutScene>(scene);
        EXPECT_NE(game_, nullptr);
        EXPECT_EQ(eng::Random::getInstance().scriptedU32Left(), 0u) << "every scripted draw was used";
        return game_;
    }

    // The first node of type T anywhere under `node`.
    template <class T>
    static T* findDeep(eng::Node* node) {
        if (!node) return nullptr;
        for (eng::Node* child : node->getChildren()) {
            if (T* t = dynamic_cast<T*>(child)) return t;
            if (T* t = findDeep<T>(child)) return t;
        }
        return nullptr;
    }

    // The lower edge of the heads-up bar's widest lowest strip (the game
    // bar), in window points, as drawn.
    float gameBarBottom() {
        MiniGameCommomBgLayer* hud = game_ ? game_->getHud() : nullptr;
        if (!hud || !hud->getTopLayer()) return -1;
        const float width = director()->getWinSize().width;
        float bottom = director()->getWinSize().height;
        for (eng::Node* child : hud->getTopLayer()->getChildren()) {
            const eng::Rect box = child->boundingBox();
            const eng::Vec2 low = hud->getTopLayer()->convertToWorldSpace(box.origin);
            const eng::Vec2 high = hud->getTopLayer()->convertToWorldSpace(box.origin + eng::Vec2(box.size.width, 0));
            if (high.x - low.x >= 0.9f * width) bottom = std::min(bottom, low.y);
        }
        return bottom;
    }

    std::vector<Brick*> bricks() const { return findAll<Brick>(game_); }
    // The brick of a cell of the wall, or null.
    Brick* brickAt(int row, int column) const {
        const eng::Size b = game_->getBrickSize();
        const eng::Vec2 at(game_->getGridLeft() + (column + 0.5f) * b.width,
                           game_->getTopLine() - 0.5f * b.height - (row + 0.5f) * b.height);
        for (Brick* brick : bricks())
            if (std::fabs(brick->getPosition().x - at.x) < 0.01f && std::fabs(brick->getPosition().y - at.y) < 0.01f)
                return brick;
        return nullptr;
    }
    // Takes every brick but `keep` off the wall (the count of bricks left
    // stays as it was, so the game goes on).
    void keepOnly(const std::vector<Brick*>& keep) {
        for (Brick* brick : bricks()) {
            bool kept = false;
            for (Brick* k : keep) kept = kept || k == brick;
            if (!kept) brick->removeFromParent();
        }
    }
    Ball* firstBall() const { return game_->ballAt(0); }
    // Puts `ball` at `at` with the given speeds.
    static void place(Ball* ball, eng::Vec2 at, float xSpeed, float ySpeed) {
        ASSERT_NE(ball, nullptr);
        ball->setPosition(at);
        ball->xSpeed = xSpeed;
        ball->ySpeed = ySpeed;
    }
    // Parks the paddle at the far left, away from the middle of the field.
    void paddleAside() { game_->getPaddle()->setPositionX(game_->getGridLeft() + game_->getPaddleSize().width / 2); }
    // Breaks `brick` with the first ball: the ball is put beneath it, barely
    // moving up, for one frame. `draw` is the pick-up draw (0..99) the brick
    // makes if it is in the lower part of the wall.
    void breakWithBall(Brick* brick, int draw = 0) {
        ASSERT_NE(brick, nullptr);
        const float below = 0.5f * game_->getBrickSize().height + 0.5f * game_->getBallSize().height - 1;
        place(firstBall(), brick->getPosition() - eng::Vec2(0, below), 0, 0.01f);
        if (brick->getPosition().y < game_->getGridBottomLine() &&
            (game_->getExtraBallsLeft() > 0 || game_->getRocketsLeft() > 0))
            eng::Random::getInstance().scriptU32({static_cast<uint32_t>(draw)});
        director()->stepFrame();
    }
    // The lowest brick of the wall in a column, or null.
    Brick* lowestIn(int column) const {
        for (int row = breakout::rowsOf(game_->getLayout()) - 1; row >= 0; --row)
            if (Brick* brick = brickAt(row, column)) return brick;
        return nullptr;
    }

    MiniGameBreakOutScene* game_ = nullptr;
};

}  // namespace breakouttest
