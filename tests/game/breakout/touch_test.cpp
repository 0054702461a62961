// The paddle under the fingers: it follows the first finger down by its
// touch id, so a second finger never makes it jump by the distance between
// the two; a riding rocket is launched by any finger high on the screen.
#include <string>
#include <vector>

#include "BreakOutFixture.h"

namespace {

using breakouttest::BreakOutTest;
using breakouttest::PropElement;

// One touch event. The finger is the touch id, which tells fingers apart; only x varies, since the
// steering is sideways.
struct Step {
    enum Kind { Down, Move, Up, Cancel } kind;
    int finger;
    float x;
};

struct Case {
    const char* what;
    std::vector<Step> steps;
    float paddleMoved;  // from the middle, after the steps
};

class Paddle : public BreakOutTest {
protected:
    void play(const std::vector<Step>& steps) {
        for (const Step& s : steps) {
            // All steps happen at height 60, too low on the screen to launch a rocket.
            const eng::Vec2 p(s.x, 60);
            switch (s.kind) {
                case Step::Down: down(p, s.finger); break;
                case Step::Move: move(p, s.finger); break;
                case Step::Up: up(p, s.finger); break;
                case Step::Cancel: cancel(p, s.finger); break;
            }
        }
    }
};

TEST_F(Paddle, FollowsTheFirstFingerDownByItsId) {
    using S = Step;
    // The paddle adds up the movements of the finger that steers. In the takeover case finger 0
    // gives 110 - 100 = 10, then finger 1 gives 270 - 250 = 20, in all 30; measured from finger
    // 0's last point it would have jumped by 160. After a lift the sum is kept: 5 and then 10 make
    // 15.
    const Case cases[] = {
        {"one finger", {{S::Down, 0, 100}, {S::Move, 0, 110}, {S::Move, 0, 140}, {S::Up, 0, 140}}, 40},
        {"one finger, back and forth", {{S::Down, 0, 200}, {S::Move, 0, 170}, {S::Move, 0, 185}}, -15},
        {"a second finger down does not move it", {{S::Down, 0, 100}, {S::Down, 1, 250}}, 0},
        {"the first finger moves it, from its own point",
         {{S::Down, 0, 100}, {S::Down, 1, 250}, {S::Move, 0, 120}},
         20},
        {"the second finger's moves are not followed",
         {{S::Down, 0, 100}, {S::Down, 1, 250}, {S::Move, 1, 200}, {S::Move, 1, 260}, {S::Move, 0, 90}},
         -10},
        {"both fingers move in turn",
         {{S::Down, 0, 100}, {S::Down, 1, 250}, {S::Move, 0, 110}, {S::Move, 1, 240}, {S::Move, 0, 130},
          {S::Move, 1, 230}},
         30},
        {"the finger left down takes over without a jump",
         {{S::Down, 0, 100}, {S::Down, 1, 250}, {S::Move, 0, 110}, {S::Up, 0, 110}, {S::Move, 1, 270}},
         30},
        {"a cancelled finger lets the next one steer",
         {{S::Down, 0, 100}, {S::Cancel, 0, 100}, {S::Down, 1, 40}, {S::Move, 1, 20}},
         -20},
        {"a new finger after the first lifted",
         {{S::Down, 0, 100}, {S::Move, 0, 105}, {S::Up, 0, 105}, {S::Down, 2, 300}, {S::Move, 2, 310}},
         15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MiniGameBreakOutScene* game = startGame();
        ASSERT_NE(game, nullptr);
        // The ball out of the way, so the game runs on.
        place(firstBall(), eng::Vec2(200, 250), 0, 0.001f);
        const float middle = game->getPaddle()->getPosition().x;
        play(c.steps);
        // The sums reach at most 40 points either way, which keeps the paddle off the side walls,
        // where it would stop short.
        EXPECT_FLOAT_EQ(game->getPaddle()->getPosition().x, middle + c.paddleMoved);
    }
}

TEST_F(Paddle, StaysBetweenTheSideWalls) {
    MiniGameBreakOutScene* game = startGame();
    ASSERT_NE(game, nullptr);
    place(firstBall(), eng::Vec2(200, 250), 0, 0.001f);
    const float half = game->getPaddleSize().width / 2;
    down(eng::Vec2(160, 60));
    // 160 points to the right is more than there is room for, so the paddle stops with its end at
    // the wall.
    move(eng::Vec2(320, 60));
    EXPECT_FLOAT_EQ(game->getPaddle()->getPosition().x, game->getGridRight() - half);
    // Back from the wall at once: the finger's own movement counts, not
    // where it is.
    move(eng::Vec2(310, 60));
    EXPECT_FLOAT_EQ(game->getPaddle()->getPosition().x, game->getGridRight() - half - 10);
    // A movement of -310 runs into the other limit, half a paddle from the left wall.
    move(eng::Vec2(0, 60));
    EXPECT_FLOAT_EQ(game->getPaddle()->getPosition().x, game->getGridLeft() + half);
}

TEST_F(Paddle, AnyFingerHighOnTheScreenLaunchesARidingRocket) {
    MiniGameBreakOutScene* game = startGame();
    ASSERT_NE(game, nullptr);
    place(firstBall(), eng::Vec2(200, 250), 0, 0.001f);
    // The rocket is made directly, with no pick-up to catch first.
    game->makeRocket();
    PropElement* rocket = game->getRocket();
    ASSERT_NE(rocket, nullptr);
    down(eng::Vec2(160, 60), 0);
    EXPECT_EQ(rocket->rocketState, PropElement::kRiding);
    const float x = game->getPaddle()->getPosition().x;
    // Finger 0 is still down and steering. Finger 1 lands 100 points to its left, so a paddle that
    // took its position would jump; the last check rules that out.
    down(eng::Vec2(60, 300), 1);
    EXPECT_EQ(rocket->rocketState, PropElement::kFlying) << "the second finger, up on the screen";
    EXPECT_FLOAT_EQ(game->getPaddle()->getPosition().x, x);
}

}  // namespace
