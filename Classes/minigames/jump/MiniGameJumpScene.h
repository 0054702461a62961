#pragma once
// The jump game: a jumper bounces up through an endless sky, steered left
// and right by tilting the phone. Every item it touches is used up and
// throws it up again; patterns of items (21 shapes, harder ones higher up)
// are laid out ahead of it. No clock: the game ends when the jumper falls
// more than one design height below the top of its last rise. The score is
// the greatest height reached (twice it where the low-resolution pictures
// show). The best score is kept under "GAME_FIVE_HIGHSCORE".
//
//   scene()       this layer (z 0: sky and ground at z -1, the world at
//                 z 1, bottom-anchored and fit scaled), heads-up bar (z 3),
//                 tap hint (z 10); the state is 0 already behind the hint
//   waiting       the jumper bounces in place (64 frames a bounce) and can
//                 be steered
//   goStart       the jumper launches at its next bounce (twice the new
//                 jump speed) and flies from then on
//   each frame    steering from the last tilt sample, one pattern when the
//                 laid-out items end less than a design height above the
//                 jumper, items and clouds, the camera (40 % of the window
//                 height; sky and ground at a quarter of its speed)
//   falls         state 1, next frame the game-over panel (state 2)
#include "eng/Actions.h"
#include "eng/Ref.h"
#include "eng/Sprite.h"
#include "minigames/MiniGameCommomBgLayer.h"
#include "minigames/MiniGameEndPanels.h"
#include "minigames/MiniGameFrame.h"
#include "minigames/MiniGameStartOverlays.h"

class MiniGameJumpScene;
class JumpGameLayer;

// The jumper: no picture of its own, the picture is a child.
class Jumper : public eng::Sprite {
public:
    static constexpr int kBouncing = 0, kStartRequested = 1, kFlying = 2;
    static Jumper* create(MiniGameJumpScene* scene);
    bool initJumper(MiniGameJumpScene* scene);
    void update(float dt) override;
    void YSpeedUpdate();
    void comfirmGameOver();

    eng::Sprite* getPicture() const { return picture_; }
    float ySpeed = 0, xSpeed = 0;
    int state = kBouncing;
    float jumpSpeed = 0;
    float fallStart = 0;

private:
    eng::Sprite* picture_ = nullptr;       // a child
    MiniGameJumpScene* scene_ = nullptr;   // owns the world the jumper is in
};

// An item to touch, or a background cloud.
class GameElement : public eng::Sprite {
public:
    static GameElement* create(const std::string& picture, bool cloud);
    bool initElement(const std::string& picture, bool cloud);
    void update(float dt) override;
    void propUpdate();
    void cloudUpdate();

    eng::Sprite* getPicture() const { return picture_; }
    bool isCloud() const { return cloud_; }

private:
    eng::Sprite* picture_ = nullptr;  // a child
    bool cloud_ = false;
};

// Keeps the jumper at 40 % of the window height and moves the scene's sky
// and ground along at a quarter of the world's speed.
class BRFollow : public eng::Follow {
public:
    static BRFollow* create(eng::Node* followed, const eng::Rect& rect, MiniGameJumpScene* scene);
    ~BRFollow() override;
    void step(float dt) override;

private:
    MiniGameJumpScene* scene_ = nullptr;  // the world's parent
};

class JumpGameLayer : public eng::Layer {
public:
    static JumpGameLayer* createLevel(MiniGameJumpScene* scene);
    bool initLevel(MiniGameJumpScene* scene);
    void loadLevel();
    void InitMatrix();
    void InitOneMatrix(int pattern);
    void MatrixUpdate();
    static int getMatrixInfo(int pattern, int row, int column);
    void didAccelerate(const eng::Acceleration& acceleration) override;
    void didOperate();
    void update(float dt) override;
    void onEnter() override;

    Jumper* getJumper() const { return jumper_; }
    MiniGameJumpScene* getScene() const { return scene_; }
    BRFollow* getFollow() const { return follow_; }
    float getPatternTop() const { return patternTop_; }
    const eng::Acceleration& getLastAcceleration() const { return lastAcceleration_; }

private:
    BRFollow* follow_ = nullptr;  // run on this layer
    eng::Size design_;
    eng::Acceleration lastAcceleration_;
    Jumper* jumper_ = nullptr;  // a child
    float patternTop_ = 0;
    MiniGameJumpScene* scene_ = nullptr;  // the parent
    eng::Size itemSize_;                  // of the reference item picture
};

class MiniGameJumpScene : public MiniGameBaseLayer,
                          public MiniGameTapLayerFinishedDelegate,
                          public MiniGameGameOverDelegate {
public:
    static constexpr int kGameId = 2;

    static eng::Scene* scene();
    static MiniGameJumpScene* create();
    ~MiniGameJumpScene() override;
    bool init() override;
    void update(float dt) override;
    void initTapLayer();
    void goStart() override;
    void ToResult() override;

    // The camera's step: the world's new place moves the backgrounds.
    void placeBackgrounds(const eng::Vec2& worldPosition);

    int state = 0;
    int score = 0;
    bool doubleScore = false;
    int getBestScore() const { return bestScore_; }
    JumpGameLayer* getWorld() const { return world_; }
    eng::Sprite* getSky() const { return sky_; }
    eng::Sprite* getGround() const { return ground_; }
    MiniGameCommomBgLayer* getHud() const { return hud_; }

private:
    MiniGameCommomBgLayer* hud_ = nullptr;  // a sibling in the game scene
    eng::Size design_;
    eng::Sprite* sky_ = nullptr;     // children
    eng::Sprite* ground_ = nullptr;
    JumpGameLayer* world_ = nullptr;
    int bestScore_ = 0;
};
