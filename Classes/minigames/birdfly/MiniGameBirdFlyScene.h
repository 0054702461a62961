#pragma once
// The bird flight: a bird flies right over a scrolling landscape; holding a
// finger on the screen makes it climb, letting go lets it sink. Hearts and
// white balloons add seconds, black balloons take them away, thunder clouds
// far out knock the bird out. 20 s on the clock at the start; when the
// clock runs out or a thunder cloud is hit the child loses control and the
// bird sinks; the game ends when it touches the ground. The score is the
// distance flown since the tap / 10 (twice that where the low-resolution
// pictures show). The best score is kept under "GAME_SIX_HIGHSCORE".
//
//   scene()     background (z -2), this layer (z 0: middle layer of clouds
//               and hills at z 0, the world at z 2, both bottom-anchored
//               and fit scaled), heads-up bar (z 3), tap hint (z 10)
//   waiting     state -1: the bird glides right at half height, the
//               camera follows, nothing spawns, no clock
//   goStart     state 0: the bird flies; groups of elements come ahead of
//               it, chosen by how far it has flown
//   control     lost when frames played reach the frames of play (also at
//               once when a black balloon puts the clock below them) or on
//               a thunder cloud
//   ground      state 1, the game-over panel in the same frame (state 2)
#include <string>

#include "eng/Actions.h"
#include "eng/Sprite.h"
#include "minigames/MiniGameCommomBgLayer.h"
#include "minigames/MiniGameEndPanels.h"
#include "minigames/MiniGameFrame.h"
#include "minigames/MiniGameStartOverlays.h"

class MiniGameBirdFlyScene;
class BirdFlyGameLayer;

class Bird : public eng::Sprite {
public:
    static constexpr int kGliding = 0, kFlying = 1, kDown = 2;
    static Bird* create(BirdFlyGameLayer* world);
    bool initBird(BirdFlyGameLayer* world);
    void update(float dt) override;
    void YSpeedUpdate();
    void comfirmGameOver();

    eng::Sprite* getPicture() const { return picture_; }
    float ySpeed = 0, xSpeed = 0;
    int state = kGliding;

private:
    eng::Sprite* picture_ = nullptr;     // a child
    BirdFlyGameLayer* world_ = nullptr;  // the parent
};

class BirdFlyElement : public eng::Sprite {
public:
    enum Kind { kHeart = 0, kWhiteBalloon = 1, kBlackBalloon = 2, kThunderCloud = 3, kCloud = 4, kHill = 5 };
    // Null (logged) when the picture cannot be loaded.
    static BirdFlyElement* create(int kind, const std::string& picture, MiniGameBirdFlyScene* scene);
    bool initElement(int kind, const std::string& picture, MiniGameBirdFlyScene* scene);
    void update(float dt) override;
    void MoveProcess();
    void CloudAndGrassProcess();

    int getKind() const { return kind_; }
    eng::Sprite* getPicture() const { return picture_; }
    float ySpeed = 0;

private:
    // The flying kinds, each frame: rise, leave, touch.
    void flyingUpdate();
    void touched();

    eng::Sprite* picture_ = nullptr;         // a child
    int kind_ = kHeart;
    MiniGameBirdFlyScene* scene_ = nullptr;  // owns the layer the element is in
};

// Keeps the bird at a quarter of the window width (never moving the world
// up or down) and moves the scene's middle layer at a quarter of the
// world's speed.
class BirdFollow : public eng::Follow {
public:
    static BirdFollow* create(eng::Node* followed, const eng::Rect& rect, MiniGameBirdFlyScene* scene);
    ~BirdFollow() override;
    void step(float dt) override;

private:
    MiniGameBirdFlyScene* scene_ = nullptr;
};

class BirdFlyGameLayer : public eng::Layer {
public:
    static BirdFlyGameLayer* createLevel(MiniGameBirdFlyScene* scene);
    bool initLevel(MiniGameBirdFlyScene* scene);
    void loadLevel();
    void update(float dt) override;
    void CreatWhiteBalloon_BlackBalloon();
    // A standard (multi-touch) handler at priority 0.
    void onTouchesBegan(const eng::TouchSet& touches) override;
    void onTouchesMoved(const eng::TouchSet& touches) override {}
    void onTouchesEnded(const eng::TouchSet& touches) override;
    void onTouchesCancelled(const eng::TouchSet& touches) override;

    Bird* getBird() const { return bird_; }
    MiniGameBirdFlyScene* getScene() const { return scene_; }
    eng::Sprite* getForeground() const { return foreground_; }
    BirdFollow* getFollow() const { return follow_; }
    const eng::Size& getBirdSize() const { return birdSize_; }
    bool holding = false;
    bool touchAllowed = true;
    float stage2Start = 0, stage3Start = 0, stage4Start = 0;
    float nextSpawn = 0;

private:
    eng::Sprite* foreground_ = nullptr;  // a child
    BirdFollow* follow_ = nullptr;       // run on this layer
    eng::Size design_;
    eng::Size birdSize_;
    Bird* bird_ = nullptr;                   // a child
    MiniGameBirdFlyScene* scene_ = nullptr;  // the parent
};

class MiniGameBirdFlyScene : public MiniGameBaseLayer,
                             public MiniGameTapLayerFinishedDelegate,
                             public MiniGameGameOverDelegate {
public:
    static constexpr int kGameId = 3;
    static constexpr int kFramesOfPlay = 1200;

    static eng::Scene* scene();
    static MiniGameBirdFlyScene* create();
    ~MiniGameBirdFlyScene() override;
    bool init() override;
    void update(float dt) override;
    void initTapLayer();
    void goStart() override;
    void GameTimeUpdate();
    void ChangeStateToResult();
    void LoadMiddleLayer();
    void ToResult() override;

    // A picture that rises and fades where an element was touched.
    void showContactPicture(const std::string& picture, eng::Node* at);
    // The camera's step: the world's new place moves the middle layer.
    void placeMiddleLayer(const eng::Vec2& worldPosition);

    int state = 0;
    int score = 0;
    bool doubleScore = false;
    int framesPlayed = 0;
    int framesOfPlay = kFramesOfPlay;
    float cloudEnd = 0, hillEnd = 0;
    float startX = 0;
    int getBestScore() const { return bestScore_; }
    BirdFlyGameLayer* getWorld() const { return world_; }
    eng::Layer* getMiddleLayer() const { return middleLayer_; }
    MiniGameCommomBgLayer* getHud() const { return hud_; }

private:
    MiniGameCommomBgLayer* hud_ = nullptr;  // a sibling in the game scene
    eng::Layer* middleLayer_ = nullptr;     // a child
    eng::Size design_;
    BirdFlyGameLayer* world_ = nullptr;     // a child
    int bestScore_ = 0;
};
