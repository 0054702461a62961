#pragma once
// The jump ladder: a climber on a diagonal ladder of clouds rising to the
// upper right. Two buttons jump one or two clouds ahead; every landing
// scores the steps jumped, a bomb cloud blows up and ends the game, and the
// clock ends it after 45 s. The best score is kept under
// "GAME_JUMPLADDER_HIGHSCORE".
//
//   scene()       background (z -2), mid-ground layer (z -1), this layer
//                 (z 0, the game layer in it at z 1, top-anchored and fit
//                 scaled), heads-up bar and buttons (z 3), count-down (z 10)
//   goStart       state 0: the clock runs and the buttons work
//   jump n        both buttons go dead, the climber index moves n ahead;
//                 the first jump moves the climber, every later one hops
//                 it in place and scrolls the world one step per cloud down
//                 and to the left, growing the ladder by n clouds
//   landing       bomb: the explosion, 18 frames later the game-over panel;
//                 otherwise n points, the landing bob, clouds that left on
//                 the left are dropped; both buttons work again
//   clock         45 x 60 frames; a bomb does not stop it
//   ToResult      the frame's result rule (best score, prize, board)
//
// One step of the ladder is (62 s, 44 s) with s = 2 on high-resolution
// targets, else 1.
#include <utility>
#include <vector>

#include "eng/Menu.h"
#include "eng/MenuItem.h"
#include "eng/Ref.h"
#include "eng/Sprite.h"
#include "minigames/MiniGameCommomBgLayer.h"
#include "minigames/MiniGameEndPanels.h"
#include "minigames/MiniGameFrame.h"
#include "minigames/MiniGameStartOverlays.h"

// One cloud of the ladder. Its own picture only gives it its size and is
// never shown (opacity 0); the visible cloud and the item sit on it.
class LadderProp : public eng::Sprite {
public:
    static constexpr int kNoItem = 0;
    static constexpr int kBomb = 11;
    // item 0: no item; negative: a random one of 1..10; 1..10: that item.
    // Null (logged) when the cloud picture cannot be loaded.
    static LadderProp* create(bool bomb, int item);
    bool initProp(bool bomb, int item);

    // The landing: the item fades, the cloud bobs down and back.
    void propFadeOut();
    // Half of the frame's dynamicValue: the bob is half a margin.
    static float dynamicValue(float x);

    int getKind() const { return kind_; }
    eng::Sprite* getItem() const { return item_; }
    eng::Sprite* getCloud() const { return cloud_; }

private:
    eng::Sprite* item_ = nullptr;   // a child; none for a plain cloud
    eng::Sprite* cloud_ = nullptr;  // a child
    int kind_ = kNoItem;
};

class MiniGameJumpLadderScene : public MiniGameBaseLayer,
                                public MiniGameCountDownFinishedDelegate,
                                public MiniGameGameOverDelegate {
public:
    static constexpr int kGameId = 1;
    static constexpr int kFramesOfPlay = 2700;
    static constexpr int kExplosionFrames = 18;

    static eng::Scene* scene();
    static MiniGameJumpLadderScene* create();
    ~MiniGameJumpLadderScene() override;
    bool init() override;
    void update(float dt) override;

    void initCountDownLayer();
    void goStart() override;
    void ToResult() override;

    void oneGridItemClick(eng::Ref* sender);
    void twoGridItemClick(eng::Ref* sender);
    void jumpOneGridEndCallBack();
    void jumpTwoGridEndCallBack();

    void moveBg(int steps);
    void updateBeiJingDaoju(int steps);
    void ChangePropArray(int steps);
    void addPropActor();
    void initDaojuBeijing();
    void InitPropArray();
    void SortInitOneActor(int index);
    void propBombRunAction();
    void GameTimeUpdate();
    void hitBombProcess();

    // --- for tests and the scene's own screens ---
    int getState() const { return state_; }
    int getScore() const { return score_; }
    int getBestScore() const { return bestScore_; }
    int getFramesPlayed() const { return framesPlayed_; }
    int getClimberIndex() const { return climberIndex_; }
    int getCloudsSinceBomb() const { return cloudsSinceBomb_; }
    bool isBombHit() const { return bombHit_; }
    bool isFirstJumpPending() const { return firstJump_; }
    float getStepScale() const { return scale_; }
    eng::Vec2 getStep() const { return eng::Vec2(62 * scale_, 44 * scale_); }
    const std::vector<eng::RefPtr<LadderProp>>& getClouds() const { return clouds_; }
    const std::vector<eng::RefPtr<eng::Sprite>>& getBackgroundProps() const { return backgroundProps_; }
    eng::Sprite* getClimber() const { return climber_; }
    eng::Sprite* getMidGround() const { return midGround_; }
    eng::MenuItem* getOneStepItem() const { return oneStepItem_; }
    eng::MenuItem* getTwoStepItem() const { return twoStepItem_; }
    eng::Layer* getGameLayer() const { return gameLayer_; }
    MiniGameCommomBgLayer* getHud() const { return hud_; }

private:
    void jump(int steps);
    void landed(int steps);
    void setButtonsEnabled(bool enabled);
    // A new decorative prop "beidaoju<1..6>.png" in the game layer, or null.
    eng::Sprite* makeBackgroundProp();
    void addGameOver();
    // A scroll move of one jump, and its end, which the landing makes sure of.
    void scroll(eng::Node* node, const eng::Vec2& by);
    void finishScroll();

    MiniGameCommomBgLayer* hud_ = nullptr;  // a sibling in the game scene
    eng::RefPtr<eng::Layer> gameLayer_;
    eng::RefPtr<eng::Layer> buttonsLayer_;
    eng::RefPtr<eng::Layer> midLayer_;
    int state_ = 0;
    std::vector<eng::RefPtr<LadderProp>> clouds_;
    std::vector<eng::RefPtr<eng::Sprite>> backgroundProps_;
    eng::Size design_;
    float scale_ = 1;
    eng::Sprite* climber_ = nullptr;  // in the game layer
    bool firstJump_ = true;
    eng::MenuItem* oneStepItem_ = nullptr;
    eng::MenuItem* twoStepItem_ = nullptr;
    int climberIndex_ = 0;
    int cloudsSinceBomb_ = 0;
    eng::Sprite* midGround_ = nullptr;  // in the mid-ground layer until it has scrolled away
    int framesOfPlay_ = kFramesOfPlay;
    int framesPlayed_ = 0;
    int score_ = 0;
    int bestScore_ = 0;
    int explosionFrames_ = 0;
    bool bombHit_ = false;
    std::vector<std::pair<eng::RefPtr<eng::Node>, eng::Vec2>> scrollEnds_;
};
