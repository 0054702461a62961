#pragma once
// Break-out, game 4 of the hub: a ball bounces between three walls, a paddle
// the child drags left and right and a wall of coloured bricks laid out from
// one of three maps. Each brick hit scores one point. Bricks in the lower
// half of the wall may drop an extra ball or a rocket; a caught rocket rides
// on the paddle until the child taps the upper screen, then flies up through
// the bricks. No clock and no start overlay: the first ball leaves at once,
// and the game ends when no ball is left in play or no brick is left.
//
//   scene()        background (z -2), this layer (z 0), heads-up bar (z 3,
//                  no clock)
//   set-up         paddle, first ball, colour order, brick wall, walls, the
//                  two pick-ups (hidden, reused)
//   every frame    paddle, balls, bricks, pick-ups and the rocket each run
//                  their own hook while the state is 0 (playing); this
//                  layer's hook hands the score to the bar and ends the game
//   ends           state 1; next frame the game-over panel at z 10 (state
//                  2); its OK calls ToResult: best score under
//                  "GAME_HITBRICK_HIGHSCORE", gems, the result board
//
// Touch: the paddle follows one finger, the first one down, by its touch id;
// other fingers only launch a riding rocket (a touch above 0.3 of the
// height). When the followed finger lifts, the next finger down is followed.
#include <string>

#include "eng/Node.h"
#include "eng/Sprite.h"
#include "eng/Touch.h"
#include "minigames/MiniGameCommomBgLayer.h"
#include "minigames/MiniGameEndPanels.h"
#include "minigames/MiniGameFrame.h"

class MiniGameBreakOutScene;

namespace breakout {

// The game id of break-out in the hub's tables.
inline constexpr int kGameId = 4;
inline constexpr int kColumns = 12;
inline constexpr int kLayouts = 3;
inline constexpr int kColours = 5;
// Balls carry the tags kFirstBallTag, +1, ... in the order they are made.
inline constexpr int kFirstBallTag = 10;
inline constexpr int kRocketTag = 100;
inline constexpr int kPickUpsPerKind = 3;

// Rows of a layout's maps; 0 for a layout number outside 0..2.
int rowsOf(int layout);

// A sprite of the game: knows the game layer it plays in (its parent).
class GamePiece : public eng::Sprite {
public:
    bool initPiece(MiniGameBreakOutScene* game, const std::string& file);

protected:
    MiniGameBreakOutScene* game_ = nullptr;  // the parent layer; outlives the piece
};

class Ball : public GamePiece {
public:
    static Ball* create(MiniGameBreakOutScene* game, const std::string& file);
    bool init(MiniGameBreakOutScene* game, const std::string& file) { return initPiece(game, file); }
    void update(float dt) override;
    // One frame of flight: the top wall, the side walls, lost below the bar.
    void SetBallPostion();

    float angle = 0;   // radians
    float ySpeed = 0;  // points per frame
    float xSpeed = 0;
    bool lost = false;
};

class Brick : public GamePiece {
public:
    static Brick* create(MiniGameBreakOutScene* game, const std::string& file);
    bool init(MiniGameBreakOutScene* game, const std::string& file) { return initPiece(game, file); }
    void update(float dt) override;
    // Maybe drops a pick-up where the brick stood.
    void CreateProp();
    // True (the brick is gone) when a flying rocket went through it.
    bool HitRockrt();

private:
    void destroy();
};

class Plate : public GamePiece {
public:
    static Plate* create(MiniGameBreakOutScene* game, const std::string& file);
    bool init(MiniGameBreakOutScene* game, const std::string& file) { return initPiece(game, file); }
    void update(float dt) override;
};

class PropElement : public GamePiece {
public:
    enum Kind { kExtraBall = 1, kRocketPickUp = 2, kRocket = 3 };
    enum RocketState { kNone = 0, kRiding = 1, kFlying = 2 };

    static PropElement* create(MiniGameBreakOutScene* game, const std::string& file, int kind);
    bool init(MiniGameBreakOutScene* game, const std::string& file, int kind);
    void update(float dt) override;
    // The rocket's part of the hook: riding on the paddle, or flying up and
    // gone above the wall.
    void RocketProcess();

    int kind = 0;
    float speed = 0;  // points per frame
    bool falling = false;
    int rocketState = kNone;
};

}  // namespace breakout

class MiniGameBreakOutScene : public MiniGameBaseLayer, public MiniGameGameOverDelegate {
public:
    static eng::Scene* scene();
    static MiniGameBreakOutScene* create();
    bool init() override;
    ~MiniGameBreakOutScene() override;
    void update(float dt) override;

    void registerWithTouchDispatcher() override;
    void onTouchesBegan(const eng::TouchSet& touches) override;
    void onTouchesMoved(const eng::TouchSet& touches) override;
    void onTouchesEnded(const eng::TouchSet& touches) override;
    void onTouchesCancelled(const eng::TouchSet& touches) override;

    void ToResult() override;

    void InitBrickMatrix();
    // True where the layout's brick map holds a brick; false for a layout,
    // row or column outside the maps.
    static bool isExistBrick(int layout, int row, int column);
    // The colour id (1..5) the cell's colour slot stands for this game; 0
    // for slot 0, a slot above 5 or a cell outside the maps.
    int getColorMatrixId(int layout, int row, int column) const;
    // Draws a colour slot not yet taken, takes it and answers slot + 1.
    int confirmColorId();
    void AddBallToScene();

    // --- what the pieces share --------------------------------------------
    int getState() const { return state_; }
    void setState(int state) { state_ = state; }
    int getScore() const { return score_; }
    int getBestScore() const { return bestScore_; }
    int getLayout() const { return layout_; }
    int getBrickCount() const { return brickCount_; }
    int getBallsInPlay() const { return ballsInPlay_; }
    int getNextBallTag() const { return nextBallTag_; }
    int getExtraBallsLeft() const { return extraBallsLeft_; }
    int getRocketsLeft() const { return rocketsLeft_; }
    bool isRocketPresent() const { return rocketPresent_; }
    float getGridLeft() const { return gridLeft_; }
    float getGridRight() const { return gridRight_; }
    float getTopLine() const { return topLine_; }
    float getPaddleLine() const { return paddleLine_; }
    float getGridBottomLine() const { return gridBottomLine_; }
    eng::Size getBrickSize() const { return brickSize_; }
    eng::Size getPaddleSize() const { return paddleSize_; }
    eng::Size getBarSize() const { return barSize_; }
    eng::Size getBallSize() const { return ballSize_; }
    int getColourId(int slot) const { return slot >= 0 && slot < breakout::kColours ? colourIds_[slot] : 0; }
    breakout::Plate* getPaddle() const { return paddle_; }
    breakout::PropElement* getExtraBallPickUp() const { return extraBallPickUp_; }
    breakout::PropElement* getRocketPickUp() const { return rocketPickUp_; }
    // The rocket (tag 100) while one is present, else null.
    breakout::PropElement* getRocket() const;
    // The ball of the n-th ball tag (10 + n), lost or not; null past the last.
    breakout::Ball* ballAt(int n) const;
    MiniGameCommomBgLayer* getHud() const { return hud_; }
    // Touch id the paddle follows; -1 while no finger is followed.
    int getFollowedTouch() const { return followedTouch_; }

    // Steps of the rules, for the pieces' hooks.
    void loseBall(breakout::Ball* ball);
    void brickDestroyed();
    // Drops `pickUp` at `p`: shown, falling at dv(1.5), one fewer of its kind.
    void dropPickUp(breakout::PropElement* pickUp, const eng::Vec2& p);
    void makeRocket();
    void rocketGone();

private:
    void followTouch(eng::Touch* touch);

    MiniGameCommomBgLayer* hud_ = nullptr;  // a sibling in the game scene, not held
    int state_ = 0;
    int score_ = 0;
    int bestScore_ = 0;
    eng::Size brickSize_, paddleSize_, barSize_, ballSize_;
    breakout::Plate* paddle_ = nullptr;  // a child
    struct ColourSlot {
        int id = 0;
        bool taken = false;
    };
    ColourSlot colourSlots_[breakout::kColours];
    int colourIds_[breakout::kColours] = {};
    int layout_ = 0;
    int brickCount_ = 0;
    float gridLeft_ = 0, gridRight_ = 0, topLine_ = 0, paddleLine_ = 0, gridBottomLine_ = 0;
    breakout::PropElement* extraBallPickUp_ = nullptr;  // children
    breakout::PropElement* rocketPickUp_ = nullptr;
    int nextBallTag_ = 0;
    int ballsInPlay_ = 0;
    int extraBallsLeft_ = 0;
    int rocketsLeft_ = 0;
    bool rocketPresent_ = false;
    eng::Vec2 lastTouch_, currentTouch_;
    int followedTouch_ = -1;
};
