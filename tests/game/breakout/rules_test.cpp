// Break-out's rules, frame by frame: the three walls, the set-up and the
// first ball, the ball against the walls, the paddle and the bricks, the
// pick-ups and the rocket, the end of the game and its prize.
#include <cmath>
#include <string>

#include "BreakOutFixture.h"
#include "eng/Settings.h"

namespace {

using breakout::kGameId;
using breakouttest::BreakOutTest;
using breakouttest::Draws;
using breakouttest::Ball;
using breakouttest::Brick;
using breakouttest::PropElement;

using Rules = BreakOutTest;

// Each layout is compared cell by cell with the game's own static map, so both a missing brick and
// an extra one fail. The brick counts and row counts are pinned separately.
TEST_F(Rules, TheThreeWallsStandAsDrawn) {
    struct Wall {
        int layout, rows, bricks;
    };
    // Each entry is layout, rows, bricks. The walls have gaps: layout 0 has 13 rows of 12 cells,
    // 156 in all, and only 114 hold a brick.
    const Wall walls[] = {{0, 13, 114}, {1, 15, 114}, {2, 16, 109}};
    for (const Wall& wall : walls) {
        SCOPED_TRACE("layout " + std::to_string(wall.layout));
        Draws draws;
        draws.layout = static_cast<uint32_t>(wall.layout);
        MiniGameBreakOutScene* game = startGame(draws);
        ASSERT_NE(game, nullptr);
        EXPECT_EQ(game->getLayout(), wall.layout);
        EXPECT_EQ(breakout::rowsOf(wall.layout), wall.rows);
        EXPECT_EQ(game->getBrickCount(), wall.bricks);
        EXPECT_EQ(static_cast<int>(bricks().size()), wall.bricks);
        int cells = 0;
        for (int row = 0; row < wall.rows; ++row) {
            for (int column = 0; column < breakout::kColumns; ++column) {
                const bool stands = MiniGameBreakOutScene::isExistBrick(wall.layout, row, column);
                Brick* brick = brickAt(row, column);
                EXPECT_EQ(brick != nullptr, stands) << "row " << row << " column " << column;
                if (!brick) continue;
                // Counted from the bricks really found, so the check after the loops is
                // independent of the game's own counter.
                ++cells;
                // Colour slot k shows the picture of colour id k here (the
                // draws took slots 0..4 in order).
                const int colour = game->getColorMatrixId(wall.layout, row, column);
                // Id 0 means no colour, so a standing brick must have at least 1; 0 would also
                // name a picture of no colour.
                EXPECT_GE(colour, 1);
                EXPECT_EQ(pictureOf(brick), "zhuankuai" + std::to_string(colour) + ".png");
            }
        }
        EXPECT_EQ(cells, wall.bricks);
    }
}

TEST_F(Rules, CellsOutsideTheMapsHoldNothing) {
    MiniGameBreakOutScene* game = startGame();
    ASSERT_NE(game, nullptr);
    struct Cell {
        int layout, row, column;
    };
    // Two layouts outside 0..2, then for each layout the first row past its end, then a negative
    // row and the columns on either side of 0..11. Such cells must answer false or 0, so callers
    // may probe beyond the edge.
    const Cell outside[] = {{-1, 0, 0}, {3, 0, 0}, {0, 13, 0}, {1, 15, 0}, {2, 16, 0}, {0, -1, 0}, {0, 0, 12}, {0, 0, -1}};
    for (const Cell& c : outside) {
        EXPECT_FALSE(MiniGameBreakOutScene::isExistBrick(c.layout, c.row, c.column));
        EXPECT_EQ(game->getColorMatrixId(c.layout, c.row, c.column), 0);
    }
    // The two colour entries of layout 2's last row stand where no brick is.
    EXPECT_FALSE(MiniGameBreakOutScene::isExistBrick(2, 15, 4));
    // The colour lookup does not follow the brick map, so a colour other than 0 does not prove
    // that a brick stands there; ask isExistBrick for that.
    EXPECT_NE(game->getColorMatrixId(2, 15, 4), 0);
    // Slot 0: no colour.
    EXPECT_EQ(game->getColorMatrixId(0, 0, 5), 0);
}

TEST_F(Rules, ColourOrderIsAShuffleOfTheFiveColours) {
    // Draws of taken slots are drawn again.
    Draws draws;
    // A draw d gives the next free slot the colour id d + 1 unless that id is taken. Here 3 gives
    // 4, the second 3 is skipped, 0 gives 1, 0 is skipped, 4 gives 5, 1 gives 2, then 1 and 3 are
    // skipped and 2 gives 3.
    draws.colourSlots = {3, 3, 0, 0, 4, 1, 1, 3, 2};
    MiniGameBreakOutScene* game = startGame(draws);
    ASSERT_NE(game, nullptr);
    const int expected[] = {4, 1, 5, 2, 3};
    for (int slot = 0; slot < breakout::kColours; ++slot) EXPECT_EQ(game->getColourId(slot), expected[slot]);
    // Slot 1 cells of layout 0 (the corners) are of colour id 4.
    EXPECT_EQ(pictureOf(brickAt(0, 0)), "zhuankuai4.png");
    // Colour slots in the map count from 1 while getColourId counts from 0, so slot 5 is
    // expected[4], colour id 3.
    EXPECT_EQ(pictureOf(brickAt(4, 5)), "zhuankuai3.png") << "slot 5";
}

TEST_F(Rules, SetUpLaysOutTheFieldFromThePictures) {
    MiniGameBreakOutScene* game = startGame();
    ASSERT_NE(game, nullptr);
    const eng::Size b = game->getBrickSize(), p = game->getPaddleSize(), t = game->getBarSize();
    const float w = kMiniGameSizeDevice.width;
    // The twelve columns are centred, so the space left over is shared equally by the two sides.
    EXPECT_FLOAT_EQ(game->getGridLeft(), (w - 12 * b.width) / 2);
    EXPECT_FLOAT_EQ(game->getGridRight(), game->getGridLeft() + 12 * b.width);
    EXPECT_FLOAT_EQ(game->getTopLine(), gameBarBottom()) << "the wall's top under the heads-up bar";
    // This line is counted in brick heights from the top line, not in the rows of the layout.
    EXPECT_FLOAT_EQ(game->getGridBottomLine(), game->getTopLine() - 6 * b.height);
    EXPECT_FLOAT_EQ(game->getPaddleLine(), t.height + 0.8f * p.height);
    // The paddle rests on the bar: its centre is half a paddle height above the bar's top. The
    // paddle line, at 0.8 of its height, is therefore 0.3 of a paddle height above that centre.
    EXPECT_EQ(game->getPaddle()->getPosition(), eng::Vec2(w / 2, t.height + p.height / 2));
    EXPECT_GE(game->getGridLeft(), 2 * t.height) << "the side walls fit on the screen";
    // State 0 is play. It becomes 1 in the frame that ends the game and 2 in the next one, when
    // the panel is shown.
    EXPECT_EQ(game->getState(), 0) << "no start overlay";
    EXPECT_EQ(game->getBallsInPlay(), 1);
    EXPECT_EQ(game->getExtraBallsLeft(), 3);
    EXPECT_EQ(game->getRocketsLeft(), 3);
    EXPECT_FALSE(game->getExtraBallPickUp()->isVisible());
    EXPECT_FALSE(game->getRocketPickUp()->isVisible());
    EXPECT_EQ(game->getBestScore(), 0);
    ASSERT_NE(game->getHud(), nullptr);
    EXPECT_EQ(game->getHud()->getTimerLabel(), nullptr) << "no clock";
}

// The top line is the lower of two heights: 100 points below the window's top, and the bottom of
// the bar. With a 50-point bar in a 480-point window the bar ends at 480 - 70 - 50 = 360, below
// 380, so 360 counts. With a 20-point bar it ends at 390, so 380 counts.
TEST_F(Rules, TheWallHangsAHundredPointsDownOrUnderTheHeadsUpBar) {
    struct Case {
        int barHeight, windowHeight;
        float topLine;
    };
    // The game bar hangs 70 points below the top; 320-point-wide windows.
    const Case cases[] = {{50, 480, 360}, {30, 480, 380}, {20, 480, 380}, {50, 640, 520}, {20, 568, 468}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.barHeight) + " / " + std::to_string(c.windowHeight));
        restart(windowOf(320, c.windowHeight));
        // The bar's height comes from its picture, so the picture has to be written before the
        // game is started.
        writePicture("MiniGames/UICommon/gamebar1.png", 320, c.barHeight);
        MiniGameBreakOutScene* game = startGame();
        ASSERT_NE(game, nullptr);
        EXPECT_FLOAT_EQ(game->getTopLine(), c.topLine);
        EXPECT_FLOAT_EQ(gameBarBottom(), static_cast<float>(c.windowHeight - 70 - c.barHeight));
        Brick* top = brickAt(0, 0);
        ASSERT_NE(top, nullptr);
        // The centre of the first row is a whole brick height below the top line, which leaves a
        // gap of half a brick above it.
        EXPECT_FLOAT_EQ(top->getPosition().y, c.topLine - game->getBrickSize().height);
    }
}

TEST_F(Rules, TheFirstBallLeavesAtOnceAtItsDrawnAngle) {
    struct Launch {
        uint32_t branch, degrees;
        int angle;
    };
    // u32 % 76 for 25..75 and u32 % 166 for 115..165.
    const Launch launches[] = {{10, 25, 25}, {49, 75, 75}, {50, 115, 115}, {99, 165, 165}, {0, 60, 60}};
    // A branch draw below 50 picks the angles to the right, 50 and above those to the left; 49 and
    // 50 stand on either side of that border. Together with the degrees they reach both ends of
    // both ranges.
    for (const Launch& l : launches) {
        SCOPED_TRACE(l.angle);
        Draws draws;
        draws.branch = l.branch;
        draws.degrees = l.degrees;
        MiniGameBreakOutScene* game = startGame(draws);
        ASSERT_NE(game, nullptr);
        Ball* ball = firstBall();
        ASSERT_NE(ball, nullptr);
        EXPECT_EQ(ball->getTag(), breakout::kFirstBallTag);
        const float radians = static_cast<float>(l.angle * 3.1415926 / 180);
        // The speed is 4 points a frame along the angle, so 60 degrees gives about 2 across and
        // 3.46 up. The tolerance covers the rounding of pi and of float.
        EXPECT_NEAR(ball->xSpeed, std::cos(radians) * 4, 1e-4);
        EXPECT_NEAR(ball->ySpeed, std::sin(radians) * 4, 1e-4);
        // The centre is 0.6 of a ball height above the paddle's top, so the ball's lower edge
        // starts 0.1 of its height clear of the paddle.
        const eng::Vec2 start(game->getPaddle()->getPosition().x,
                              game->getBarSize().height + game->getPaddleSize().height +
                                  0.6f * game->getBallSize().height);
        // Launched above the paddle's centre; on its way from the next frame.
        const eng::Vec2 first = ball->getPosition();
        EXPECT_NEAR(first.x, start.x, 1e-3);
        EXPECT_NEAR(first.y, start.y, 1e-3);
        director()->stepFrame();
        EXPECT_NEAR(ball->getPosition().x, first.x + ball->xSpeed, 1e-3);
        EXPECT_NEAR(ball->getPosition().y, first.y + ball->ySpeed, 1e-3);
    }
}

// One ball is placed anew for each case and moved by a single frame, so the position and speed
// afterwards show exactly one step of the rules.
TEST_F(Rules, TheBallTurnsAtTheWallsAndIsLostBelowTheBar) {
    MiniGameBreakOutScene* game = startGame();
    ASSERT_NE(game, nullptr);
    keepOnly({});
    // With the paddle out of the way the ball at x 200 can reach the bar and drop below it.
    paddleAside();
    const eng::Size q = game->getBallSize();
    // The limits are for the ball's centre, so half a ball is taken off at each wall.
    const float top = game->getTopLine() - q.height / 2;
    const float left = game->getGridLeft() + q.width / 2, right = game->getGridRight() - q.width / 2;
    const float th = game->getBarSize().height;
    struct Case {
        const char* what;
        eng::Vec2 at;
        float xSpeed, ySpeed;
        eng::Vec2 after;
        float xSpeedAfter, ySpeedAfter;
        bool lost;
    };
    // A ball that would pass a wall is put on the limit and only that speed changes sign: from
    // left + 1 at -3 it would reach left - 2, but stands at left with speed 3. Losing is judged by
    // the centre against the bar's height, and strictly: at th it still plays, at th - 1 it is
    // lost.
    const Case cases[] = {
        {"free flight", {200, 200}, 2, 3, {202, 203}, 2, 3, false},
        {"top wall", {200, top - 1}, 1, 3, {201, top}, 1, -3, false},
        {"left wall", {left + 1, 200}, -3, 1, {left, 201}, 3, 1, false},
        {"right wall", {right - 1, 200}, 3, -1, {right, 199}, -3, -1, false},
        {"corner", {right - 1, top - 1}, 3, 3, {right, top}, -3, -3, false},
        {"on the bar", {200, th + 2}, 0, -2, {200, th}, 0, -2, false},
        {"below the bar", {200, th + 1}, 0, -2, {200, th - 1}, 0, -2, true},
    };
    // The order matters: the losing case has to come last, because it takes the only ball out of
    // play and the checks after the loop rely on that.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Ball* ball = firstBall();
        place(ball, c.at, c.xSpeed, c.ySpeed);
        director()->stepFrame();
        EXPECT_NEAR(ball->getPosition().x, c.after.x, 1e-3);
        EXPECT_NEAR(ball->getPosition().y, c.after.y, 1e-3);
        EXPECT_FLOAT_EQ(ball->xSpeed, c.xSpeedAfter);
        EXPECT_FLOAT_EQ(ball->ySpeed, c.ySpeedAfter);
        EXPECT_EQ(ball->lost, c.lost);
        EXPECT_EQ(ball->isVisible(), !c.lost);
    }
    EXPECT_EQ(game->getBallsInPlay(), 0);
    EXPECT_NE(game->getChildByTag(breakout::kFirstBallTag), nullptr) << "a lost ball stays in the layer";
}

TEST_F(Rules, ThePaddleSendsTheBallBackUpUnlessItsCentreIsAtOrBelowTheMiddleLine) {
    struct Case {
        const char* what;
        float aboveMiddle;  // ball centre minus the paddle's middle line
        float xOffset;      // from the paddle's centre
        bool bounced, lost;
    };
    // The paddle turns the ball only when its centre is above the line and the ball is within
    // reach sideways: an offset of 36 still counts, 60 does not. Exactly on the line is already
    // too low.
    const Case cases[] = {
        {"well above", 5, 0, true, false},
        {"at the paddle's end", 2, 36, true, false},
        {"just above", 0.5f, -20, true, false},
        {"on the line", 0, 0, false, true},
        {"below the line", -4, 10, false, true},
        {"beside the paddle", 2, 60, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case needs a fresh game, since a lost ball is the last one and ends it.
        MiniGameBreakOutScene* game = startGame();
        ASSERT_NE(game, nullptr);
        const eng::Vec2 paddle = game->getPaddle()->getPosition();
        // The line used here is half a paddle height above the paddle's position.
        const float middle = paddle.y + game->getPaddleSize().height / 2;
        Ball* ball = firstBall();
        const eng::Vec2 at(paddle.x + c.xOffset, middle + c.aboveMiddle);
        place(ball, at, 1.5f, -2);
        director()->stepFrame();
        EXPECT_EQ(ball->lost, c.lost);
        if (c.bounced) {
            EXPECT_FLOAT_EQ(ball->ySpeed, 2);
            EXPECT_FLOAT_EQ(ball->xSpeed, 1.5f) << "the paddle never changes the angle";
            // In one frame the ball is lifted by a tenth of its height and then moved on by its
            // new upward speed of 2.
            EXPECT_NEAR(ball->getPosition().y, at.y + 0.1f * game->getBallSize().height + 2, 1e-3);
        } else if (!c.lost) {
            EXPECT_FLOAT_EQ(ball->ySpeed, -2);
        }
        // The ball beside the paddle is neither turned nor lost yet: it is still above the bar
        // after this one frame.
        EXPECT_EQ(game->getBallsInPlay(), c.lost ? 0 : 1);
    }
}

TEST_F(Rules, ABrickTurnsTheBallByTheSideItWasHitOnAndGoes) {
    struct Case {
        const char* what;
        eng::Vec2 offset;  // ball centre from the brick's centre, in ball and brick halves
        bool ySpeedTurns, xSpeedTurns;
    };
    // Where the ball overlaps the brick decides which speed turns. With equal overlaps, as at the
    // corner, the vertical one turns and the horizontal one stays.
    const Case cases[] = {
        {"from below", {0, -1}, true, false},
        {"from above", {0, 1}, true, false},
        {"from the left", {-1, 0}, false, true},
        {"from the right", {1, 0}, false, true},
        {"the lower left corner", {-1, -1}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MiniGameBreakOutScene* game = startGame();
        ASSERT_NE(game, nullptr);
        Brick* brick = brickAt(3, 5);
        ASSERT_NE(brick, nullptr);
        // The reference keeps the brick alive once the wall has let go of it; without it the
        // getParent check could read a freed object.
        const eng::RefPtr<Brick> hold(brick);  // looked at after it left the wall
        keepOnly({brick});
        // Read after keepOnly, so the fall by one below measures this hit alone.
        const int bricksBefore = game->getBrickCount();
        const eng::Size b = game->getBrickSize(), q = game->getBallSize();
        // Overlapping the brick by one point on the side it comes from.
        const eng::Vec2 at = brick->getPosition() + eng::Vec2(c.offset.x * ((b.width + q.width) / 2 - 1),
                                                              c.offset.y * ((b.height + q.height) / 2 - 1));
        Ball* ball = firstBall();
        // The speed is tiny so that the placing alone decides the side. Both parts are positive,
        // so from above and from the right the ball is already moving away, yet its sign still
        // changes: the turn is a flip, not a push outwards.
        place(ball, at, 0.001f, 0.001f);
        director()->stepFrame();
        EXPECT_EQ(brick->getParent(), nullptr) << "the brick went";
        EXPECT_FLOAT_EQ(ball->ySpeed, c.ySpeedTurns ? -0.001f : 0.001f);
        EXPECT_FLOAT_EQ(ball->xSpeed, c.xSpeedTurns ? -0.001f : 0.001f);
        EXPECT_EQ(game->getScore(), 1);
        EXPECT_EQ(game->getBrickCount(), bricksBefore - 1);
        // The score itself is right in the frame of the hit; its label is read only after one more
        // frame.
        director()->stepFrame();
        EXPECT_EQ(game->getHud()->getScoreLabel()->getText(), "1");
    }
}

TEST_F(Rules, TwoBricksInOneFrameBothGoAndTheirTurnsCancel) {
    MiniGameBreakOutScene* game = startGame();
    ASSERT_NE(game, nullptr);
    Brick* a = brickAt(9, 4);
    Brick* b = brickAt(9, 5);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    const eng::RefPtr<Brick> holdA(a), holdB(b);
    keepOnly({a, b});
    // The point midway between two neighbours in a row: a ball below it overlaps both by one point
    // in height, so each of them turns the vertical speed, 2 to -2 and back to 2.
    const eng::Vec2 joint = (a->getPosition() + b->getPosition()) * 0.5f;
    const float below = (game->getBrickSize().height + game->getBallSize().height) / 2 - 1;
    // One draw for each of the two bricks; 0 is below 61, so neither drops anything.
    eng::Random::getInstance().scriptU32({0, 0});  // no pick-ups
    place(firstBall(), joint - eng::Vec2(0, below), 0.5f, 2);
    director()->stepFrame();
    EXPECT_EQ(a->getParent(), nullptr);
    EXPECT_EQ(b->getParent(), nullptr);
    EXPECT_FLOAT_EQ(firstBall()->ySpeed, 2) << "turned twice";
    EXPECT_EQ(game->getScore(), 2);
}

TEST_F(Rules, OnlyLowerBricksDropPickUpsByTheDraw) {
    // Draw r: below 61 nothing; 61..75 the rocket first; 76..99 the extra
    // ball first; a busy kind gives way to the other.
    struct Case {
        const char* what;
        int row;  // of column 0 in layout 0; rows 6 and further down are the lower part
        int draw;
        bool ballBusy, rocketBusy;
        int dropped;  // 0 none, 1 extra ball, 2 rocket pick-up
    };
    // The draws 60, 61, 75 and 76 stand on either side of the two borders. In the busy cases the
    // draw names the kind that is already falling, so the other one drops, or none when both are
    // busy.
    const Case cases[] = {
        {"upper part", 5, 99, false, false, 0},
        {"draw 60", 12, 60, false, false, 0},
        {"draw 61", 12, 61, false, false, 2},
        {"draw 75", 12, 75, false, false, 2},
        {"draw 76", 12, 76, false, false, 1},
        {"draw 99", 12, 99, false, false, 1},
        {"rocket busy", 12, 61, false, true, 1},
        {"extra ball busy", 12, 80, true, false, 2},
        {"both busy", 12, 80, true, true, 0},
        {"row 6", 6, 70, false, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MiniGameBreakOutScene* game = startGame();
        ASSERT_NE(game, nullptr);
        Brick* brick = brickAt(c.row, 0);
        ASSERT_NE(brick, nullptr);
        const eng::RefPtr<Brick> hold(brick);
        keepOnly({brick});
        PropElement* ball = game->getExtraBallPickUp();
        PropElement* rocket = game->getRocketPickUp();
        // Busy means falling. Setting the flag by hand does not show the pick-up, so the check at
        // the end that nothing is visible also holds for the case with both busy.
        ball->falling = c.ballBusy;
        rocket->falling = c.rocketBusy;
        const eng::Vec2 where = brick->getPosition();
        breakWithBall(brick, c.draw);
        EXPECT_EQ(brick->getParent(), nullptr);
        // The scripted draw must be used up in every case, also in those that drop nothing.
        EXPECT_EQ(eng::Random::getInstance().scriptedU32Left(), 0u);
        // The stock goes down when a pick-up drops, not when it is caught, so a missed one is
        // spent too.
        EXPECT_EQ(game->getExtraBallsLeft(), c.dropped == 1 ? 2 : 3);
        EXPECT_EQ(game->getRocketsLeft(), c.dropped == 2 ? 2 : 3);
        PropElement* dropped = c.dropped == 1 ? ball : c.dropped == 2 ? rocket : nullptr;
        for (PropElement* pickUp : {ball, rocket}) {
            if (pickUp != dropped) continue;
            EXPECT_TRUE(pickUp->isVisible());
            EXPECT_TRUE(pickUp->falling);
            EXPECT_FLOAT_EQ(pickUp->speed, 1.5f);
            // A new pick-up already takes part in the movement of its own frame and is one step of
            // 1.5 below the brick's centre.
            EXPECT_NEAR(pickUp->getPosition().y, where.y - 1.5f, 1e-3) << "it fell in the frame it dropped";
        }
        if (!dropped) EXPECT_FALSE(ball->isVisible() || rocket->isVisible());
    }
}

TEST_F(Rules, AtMostThreePickUpsOfEachKindAndOnlyTheKindsLeft) {
    MiniGameBreakOutScene* game = startGame();
    ASSERT_NE(game, nullptr);
    paddleAside();
    PropElement* ball = game->getExtraBallPickUp();
    PropElement* rocket = game->getRocketPickUp();
    // Each drop is let go of (as if caught) before the next brick.
    int column = 0;
    for (int i = 0; i < 3; ++i) {
        // A new column each time gives a brick in the lower part whose draw counts. 99 asks for
        // the extra ball.
        breakWithBall(lowestIn(column++), 99);
        EXPECT_TRUE(ball->falling);
        // Without this the pick-up would still be busy, and the next draw of 99 would drop a
        // rocket instead.
        ball->falling = false;
    }
    EXPECT_EQ(game->getExtraBallsLeft(), 0);
    // Only rockets are left: a draw that would pick the extra ball drops a rocket.
    breakWithBall(lowestIn(column++), 99);
    EXPECT_TRUE(rocket->falling);
    rocket->falling = false;
    breakWithBall(lowestIn(column++), 62);
    rocket->falling = false;
    breakWithBall(lowestIn(column++), 62);
    rocket->falling = false;
    EXPECT_EQ(game->getRocketsLeft(), 0);
    // Nothing left: no draw is made at all.
    eng::Random::getInstance().scriptU32({61});
    Brick* last = lowestIn(column);
    ASSERT_NE(last, nullptr);
    const eng::RefPtr<Brick> hold(last);
    // The ball is placed by hand here, because breakWithBall takes a draw of its own and would
    // disturb the count of those left over.
    place(firstBall(), last->getPosition() - eng::Vec2(0, 11), 0, 0.01f);
    director()->stepFrame();
    EXPECT_EQ(last->getParent(), nullptr);
    EXPECT_EQ(eng::Random::getInstance().scriptedU32Left(), 1u);
    EXPECT_FALSE(ball->falling || rocket->falling);
}

TEST_F(Rules, ACaughtExtraBallLaunchesAnotherBall) {
    MiniGameBreakOutScene* game = startGame();
    ASSERT_NE(game, nullptr);
    PropElement* pickUp = game->getExtraBallPickUp();
    // Move the first ball out of the way, up in the open field.
    keepOnly({});
    place(firstBall(), eng::Vec2(60, 200), 0, 0.001f);
    const eng::Vec2 paddle = game->getPaddle()->getPosition();
    // Calling dropPickUp directly needs no brick and no draw, so the script below belongs to the
    // new ball alone.
    game->dropPickUp(pickUp, eng::Vec2(paddle.x, paddle.y + 40));
    // 60 picks the branch of 115..165 degrees, and 130 lies within it, so the ball goes up and to
    // the left.
    eng::Random::getInstance().scriptU32({60, 130});  // the new ball: 130 degrees
    // The pick-up falls 1.5 points a frame, so 40 points take at most 27 frames. The limit of 60
    // only stops the loop if the catch never comes.
    for (int i = 0; i < 60 && pickUp->falling; ++i) director()->stepFrame();
    EXPECT_FALSE(pickUp->falling);
    EXPECT_FALSE(pickUp->isVisible());
    EXPECT_GT(pickUp->getPosition().y, 0.8f * game->getPaddleSize().height);
    EXPECT_EQ(game->getBallsInPlay(), 2);
    // Balls are kept in the order they were added: index 1 is the second, and its tag is one above
    // that of the first.
    Ball* second = game->ballAt(1);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->getTag(), breakout::kFirstBallTag + 1);
    EXPECT_LT(second->xSpeed, 0);
    EXPECT_GT(second->ySpeed, 0);
    director()->runFrames(3);
    EXPECT_GT(second->getPosition().y, paddle.y + 20) << "it flies";
}

TEST_F(Rules, AMissedPickUpFallsAwayAndStaysBusy) {
    MiniGameBreakOutScene* game = startGame();
    ASSERT_NE(game, nullptr);
    paddleAside();
    PropElement* ball = game->getExtraBallPickUp();
    Brick* first = brickAt(12, 10);
    ASSERT_NE(first, nullptr);
    breakWithBall(first, 90);
    ASSERT_TRUE(ball->falling);
    // Nearly standing still, the ball stays in play for the long wait; pick-ups fall only while
    // some ball does.
    place(firstBall(), eng::Vec2(200, 300), 0, 0.001f);
    // 300 frames at 1.5 points make 450 points, enough to fall from the wall past the bottom of
    // the screen.
    director()->runFrames(300);
    EXPECT_LT(ball->getPosition().y, 0) << "below the screen";
    EXPECT_TRUE(ball->falling);
    // The next extra-ball draw gives the rocket instead.
    breakWithBall(brickAt(12, 11), 90);
    EXPECT_TRUE(game->getRocketPickUp()->falling);
    // Still 2: only the missed pick-up was spent, and the second draw went to the rockets.
    EXPECT_EQ(game->getExtraBallsLeft(), 2);
}

// Losing the ball directly leaves none in play, so the pick-up must keep its height of 200
// although it was set falling.
TEST_F(Rules, PickUpsStandStillWhileNoBallIsInPlay) {
    MiniGameBreakOutScene* game = startGame();
    ASSERT_NE(game, nullptr);
    PropElement* pickUp = game->getExtraBallPickUp();
    game->dropPickUp(pickUp, eng::Vec2(100, 200));
    game->loseBall(firstBall());
    director()->runFrames(5);
    EXPECT_FLOAT_EQ(pickUp->getPosition().y, 200);
}

class Rocket : public BreakOutTest {
protected:
    // Catches a rocket pick-up with the paddle: the rocket rides on it.
    PropElement* catchRocket() {
        // Call startGame first and keep a ball in play, or the pick-up would not fall. The pick-up
        // and the rocket are different elements: the first is hidden on the catch, the second is
        // made and returned.
        PropElement* pickUp = game_->getRocketPickUp();
        const eng::Vec2 paddle = game_->getPaddle()->getPosition();
        game_->dropPickUp(pickUp, eng::Vec2(paddle.x, paddle.y + 30));
        // 30 points at 1.5 a frame take 20 frames at most; the limit of 60 keeps a missed catch
        // from looping for ever.
        for (int i = 0; i < 60 && pickUp->falling; ++i) director()->stepFrame();
        EXPECT_FALSE(pickUp->isVisible());
        return game_->getRocket();
    }
};

TEST_F(Rocket, RidesOnThePaddleUntilATapOnTheUpperScreen) {
    MiniGameBreakOutScene* game = startGame();
    ASSERT_NE(game, nullptr);
    place(firstBall(), eng::Vec2(200, 100), 0, 0.001f);
    PropElement* rocket = catchRocket();
    ASSERT_NE(rocket, nullptr);
    EXPECT_TRUE(game->isRocketPresent());
    EXPECT_EQ(rocket->getTag(), breakout::kRocketTag);
    EXPECT_EQ(rocket->rocketState, PropElement::kRiding);
    EXPECT_FLOAT_EQ(rocket->speed, 2);
    EXPECT_FLOAT_EQ(rocket->getPosition().y,
                    game->getPaddleSize().height + rocket->getContentSize().height / 2);
    // It follows the paddle.
    drag(eng::Vec2(160, 60), eng::Vec2(100, 60), 3);
    director()->stepFrame();
    EXPECT_FLOAT_EQ(rocket->getPosition().x, game->getPaddle()->getPosition().x);
    EXPECT_EQ(rocket->rocketState, PropElement::kRiding) << "a touch low on the screen does not launch it";
    // No rocket pick-up drops while a rocket is present.
    place(firstBall(), brickAt(12, 0)->getPosition() - eng::Vec2(0, 11), 0, 0.01f);
    // 65 asks for the rocket first. With one on the paddle that kind counts as busy, so the extra
    // ball drops instead.
    eng::Random::getInstance().scriptU32({65});
    director()->stepFrame();
    EXPECT_FALSE(game->getRocketPickUp()->falling);
    EXPECT_TRUE(game->getExtraBallPickUp()->falling);

    // The launch line is at 0.3 * 480 = 144 points, and this tap is 2 above it. The state changes
    // with the tap, the first movement of 2 points comes with the next frame.
    director()->tap(eng::Vec2(160, 0.3f * 480 + 2));
    EXPECT_EQ(rocket->rocketState, PropElement::kFlying);
    const float y = rocket->getPosition().y;
    director()->stepFrame();
    EXPECT_FLOAT_EQ(rocket->getPosition().y, y + 2);
}

TEST_F(Rocket, FliesThroughEveryBrickInItsWayScoringOneEachAndDroppingNothing) {
    MiniGameBreakOutScene* game = startGame();
    ASSERT_NE(game, nullptr);
    place(firstBall(), eng::Vec2(300, 100), 0, 0.001f);
    PropElement* rocket = catchRocket();
    ASSERT_NE(rocket, nullptr);
    // Under column 5 of layout 0: rows 2, 3, 4, 7, 8 and 9 hold bricks.
    const float x = game->getGridLeft() + 5.5f * game->getBrickSize().width;
    // Moving the paddle directly to the middle of the column takes the riding rocket there in the
    // next frame, without any touch.
    game->getPaddle()->setPositionX(x);
    director()->stepFrame();
    int inColumn = 0;
    for (int row = 0; row < 13; ++row) inColumn += brickAt(row, 5) ? 1 : 0;
    // The rocket is narrower than a brick: it keeps to its column.
    std::vector<Brick*> before = bricks();
    // Setting the state launches the rocket without a tap. At 2 points a frame, the 400 frames
    // below allow 800 points of flight, more than it needs to leave the wall.
    rocket->rocketState = PropElement::kFlying;
    for (int i = 0; i < 400 && game->isRocketPresent(); ++i) director()->stepFrame();
    EXPECT_FALSE(game->isRocketPresent()) << "gone above the wall";
    EXPECT_EQ(game->getChildByTag(breakout::kRocketTag), nullptr);
    for (int row = 0; row < 13; ++row) EXPECT_EQ(brickAt(row, 5), nullptr) << "row " << row;
    // Only the number of old pointers is used: those of the broken bricks must not be followed any
    // more. The ball is parked far off, so every brick gone was taken by the rocket.
    const int gone = static_cast<int>(before.size() - bricks().size());
    EXPECT_EQ(gone, inColumn);
    EXPECT_EQ(game->getScore(), gone);
    EXPECT_FALSE(game->getExtraBallPickUp()->falling || game->getRocketPickUp()->falling);
    EXPECT_EQ(game->getExtraBallsLeft(), 3);
    // One was spent by dropPickUp for the catch; the bricks hit on the way cost nothing.
    EXPECT_EQ(game->getRocketsLeft(), 2);
}

// --- end and prize ----------------------------------------------------------------

class End : public BreakOutTest {
protected:
    // Breaks `n` bricks, lowest first, without pick-ups.
    void breakBricks(int n) {
        // The list is read anew in each round because the last brick has left it. A draw of 0
        // drops no pick-up, so nothing but the bricks counts, one point each.
        for (int i = 0; i < n; ++i) {
            Brick* lowest = nullptr;
            for (Brick* brick : bricks())
                if (!lowest || brick->getPosition().y < lowest->getPosition().y) lowest = brick;
            // A failed ASSERT leaves only this helper; the calling test runs on with fewer bricks
            // broken.
            ASSERT_NE(lowest, nullptr);
            breakWithBall(lowest, 0);
        }
    }
    MiniGameResult* pressOk() {
        MiniGameGameOver* over = findDeep<MiniGameGameOver>(director()->getRunningScene());
        // ASSERT cannot be used in a function that returns a value, hence EXPECT and the early
        // return. The panel has to be up already, so the callers run the frame after the end
        // first; they get null otherwise.
        EXPECT_NE(over, nullptr);
        if (!over) return nullptr;
        tapOn(over->getOkItem());
        director()->stepFrame();
        return findDeep<MiniGameResult>(director()->getRunningScene());
    }
};

TEST_F(End, TheLastBallLostShowsTheGameOverPanelTheFrameAfter) {
    MiniGameBreakOutScene* game = startGame();
    ASSERT_NE(game, nullptr);
    paddleAside();
    // At height 10 with speed -3 the ball drops below the bar in one frame, and with the paddle
    // aside nothing turns it.
    place(firstBall(), eng::Vec2(200, 10), 0, -3);
    director()->stepFrame();
    EXPECT_EQ(game->getBallsInPlay(), 0);
    EXPECT_EQ(game->getState(), 1);
    EXPECT_EQ(findDeep<MiniGameGameOver>(director()->getRunningScene()), nullptr);
    director()->stepFrame();
    EXPECT_EQ(game->getState(), 2);
    EXPECT_NE(findDeep<MiniGameGameOver>(director()->getRunningScene()), nullptr);
    // Nothing moves any more.
    const eng::Vec2 paddle = game->getPaddle()->getPosition();
    // The drag would move the paddle during play; in state 2 touches no longer steer it.
    drag(eng::Vec2(160, 60), eng::Vec2(260, 60), 3);
    EXPECT_EQ(game->getPaddle()->getPosition(), paddle);
}

TEST_F(End, OneOfTwoBallsLostPlaysOn) {
    MiniGameBreakOutScene* game = startGame();
    ASSERT_NE(game, nullptr);
    paddleAside();
    // 10 picks the branch of 25..75 degrees and 45 is the angle, so the second ball flies up and
    // away from the bar.
    eng::Random::getInstance().scriptU32({10, 45});
    game->AddBallToScene();
    place(firstBall(), eng::Vec2(200, 10), 0, -3);
    // The panel would be up after two frames, so three are enough to show that the game goes on.
    director()->runFrames(3);
    EXPECT_EQ(game->getBallsInPlay(), 1);
    EXPECT_EQ(game->getState(), 0);
}

TEST_F(End, TheLastBrickEndsTheGame) {
    MiniGameBreakOutScene* game = startGame();
    ASSERT_NE(game, nullptr);
    // The count is read once, before the first brick goes, so the loop inside is not shortened as
    // it falls.
    breakBricks(game->getBrickCount());
    EXPECT_EQ(game->getBrickCount(), 0);
    EXPECT_EQ(game->getScore(), 114);
    director()->stepFrame();
    EXPECT_EQ(game->getState(), 2);
    MiniGameResult* board = pressOk();
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->getScore(), 114);
    EXPECT_EQ(board->getPrize(), 20);
}

TEST_F(End, ThePrizeAndTheBestScoreFollowTheResultRule) {
    struct Case {
        int score, storedBest, prize, bestAfter;
    };
    // Each entry is score, stored best, prize, best afterwards. The prize is a fifth of the score,
    // rounded down and at most 20: 99 gives 19, 100 and 101 both give 20. The best is the larger
    // of the two: 99 against 120 leaves 120, 50 against 49 gives 50.
    const Case cases[] = {
        {101, 0, 20, 101}, {100, 0, 20, 100}, {99, 120, 19, 120}, {50, 49, 10, 50}, {5, 5, 1, 5}, {0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.score);
        // The best score is stored before the start, because the new game is expected to show it
        // at once.
        store("GAME_HITBRICK_HIGHSCORE", c.storedBest);
        MiniGameBreakOutScene* game = startGame();
        ASSERT_NE(game, nullptr);
        EXPECT_EQ(game->getBestScore(), c.storedBest);
        paddleAside();
        breakBricks(c.score);
        place(firstBall(), eng::Vec2(200, 10), 0, -3);
        // One frame loses the ball, the next puts up the panel that pressOk looks for.
        director()->runFrames(2);
        MiniGameResult* board = pressOk();
        ASSERT_NE(board, nullptr);
        EXPECT_EQ(board->getScore(), c.score);
        EXPECT_EQ(board->getPrize(), c.prize);
        EXPECT_EQ(board->getBest(), c.bestAfter);
        EXPECT_EQ(stored("GAME_HITBRICK_HIGHSCORE"), c.bestAfter);
    }
}

TEST_F(End, MissingPicturesLeaveAGameThatEndsWithoutCrashing) {
    useNoArt();
    // The scene is made and run directly, since without pictures there is no paddle and no first
    // ball to set up.
    eng::Scene* scene = MiniGameBreakOutScene::scene();
    ASSERT_NE(scene, nullptr);
    harness_->run(scene);
    MiniGameBreakOutScene* game = find<MiniGameBreakOutScene>(scene);
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->getPaddle(), nullptr);
    EXPECT_EQ(game->getBallsInPlay(), 0);
    // A tap high on the screen must do no harm when there is neither a paddle nor a rocket. With
    // no ball in play the game then reaches its end by itself.
    director()->tap(eng::Vec2(160, 300));
    director()->runFrames(3);
    EXPECT_EQ(game->getState(), 2);
}

}  // namespace
