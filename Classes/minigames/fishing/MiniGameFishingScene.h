#pragma once
// The fishing game: 45 seconds. A boat floats at the top; from its rod a
// line swings like a pendulum between 60 degrees left and right. A tap drops
// the hook along the line; the first fish or open shell it meets is reeled
// up and flies into the boat: small fish (kinds 1-5) 2 points, big fish
// (6-16, reeled at half speed) 5, shells 10; a special animated fish also
// gives 5 seconds. Best score: "GAME_FISHING_HIGHSCORE".
//
//   scene()   heads-up bar (z 3), this layer (z 0: sea, sky, boat, line,
//             hook), count-down (z 10, state -1)
//   goStart   state 0 and five fish
//   clock out state 1: the game-over panel; the layer then only stops the
//             reel sound, while the fish, shells and bubbles keep moving
//   ToResult  stores the best score, shows the board with the prize of the
//             game id the hub holds
//
// Hook states: 0 swinging to +60, 1 swinging to -60, 2 dropping, 3 reeling
// in. A drop that meets nothing comes back after the hook left the window.
#include "eng/Node.h"
#include "eng/Sprite.h"
#include "minigames/MiniGameCommomBgLayer.h"
#include "minigames/MiniGameEndPanels.h"
#include "minigames/MiniGameFrame.h"
#include "minigames/MiniGameStartOverlays.h"

class MiniGameFishingScene;

// A fish: kind 1..16, swims at `speed` points a frame (positive: right).
class FishTag : public eng::Sprite {
public:
    static FishTag* create(const std::string& file);
    void update(float dt) override;
    int kind = 1;
    bool special = false;
    float speed = 0;
    eng::Size size;
    int state = 0;  // 0 swimming, 1 hooked, 2 flying to the boat
    bool arrived = false;
    void markArrived() { arrived = true; }
};

class ShellTag : public eng::Sprite {
public:
    static ShellTag* create(const std::string& file);
    void update(float dt) override;
    int state = 0;  // 0 lying, 1 hooked, 2 flying, 3 fading away
    int lifetime = 0;
    int frameCounter = 0;
    eng::Size size;
    bool arrived = false;
    void markArrived() { arrived = true; }
};

class BubbleTag : public eng::Sprite {
public:
    static BubbleTag* create(const std::string& file);
    void update(float dt) override;
    int state = 0;  // 0 rising, 1 fading
    int frameCounter = 0;
    float topY = 0;
};

class MiniGameFishingScene : public MiniGameBaseLayer,
                             public MiniGameCountDownFinishedDelegate,
                             public MiniGameGameOverDelegate {
public:
    static constexpr const char* kBestScoreKey = "GAME_FISHING_HIGHSCORE";

    static eng::Scene* scene();
    static MiniGameFishingScene* create();
    MiniGameFishingScene();
    ~MiniGameFishingScene() override;
    bool init() override;
    void update(float dt) override;
    void onTouchesBegan(const eng::TouchSet& touches) override;
    void onTouchesMoved(const eng::TouchSet&) override {}
    void onTouchesEnded(const eng::TouchSet&) override {}
    void onTouchesCancelled(const eng::TouchSet& touches) override { onTouchesEnded(touches); }

    void initCountDownLayer();
    void goStart() override;
    void ToResult() override;

    void GameTimeUpdate();
    void fishHookUpdate();
    void addShelleToScene();
    void addBubbleToScene();
    void addOneFishToScene();
    void playSoundLagan();
    void _playSoundLagan(float dt = 0);
    void stopSoundLagan();

    // Sends a caught fish or shell on its way to the boat: the mid point,
    // then the boat, scaling to `endScale`.
    void flyToBoat(eng::Node* node, eng::SEL_CallFunc arrived, eng::Ref* target, float endScale);
    // The points sprite rising from the boat.
    void showPoints(const char* picture, const eng::Vec2& at, float rise);

    // What the sprites and tests read and change.
    MiniGameCommomBgLayer* hud = nullptr;  // a sibling in the game scene
    int state = 0;
    int framesOfPlay = 2700;
    int framesPlayed = 0;
    int score = 0;
    int bestScore = 0;
    bool highRetina = false;
    int s = 1;
    float waterline = 0;
    eng::Sprite* line = nullptr;  // children of the layer
    eng::Sprite* hook = nullptr;
    eng::Size hookSize, lineSize;
    eng::Vec2 pivot, midPoint, boatPoint;
    float restY = 0;
    float swingAngle = 0;
    float lineScale = 25;
    float reelSpeed = 1.0f;
    int hookState = 0;
    bool caught = false;
    int savedSwing = 0;
    int framesSinceSpecial = 0;
    int specialInterval = 0;
    int shellFrames = 0;
    int shellInterval = 0;
    int shells = 0;
    int bubbleInterval = 0;
    int bubbleFrames = 0;
    int reelSound = -1;
    bool pauseMark = false;
    eng::Size design;
};
