#pragma once
// The sorting game: 45 seconds. Items stand in a column in the middle; boxes
// on both sides show the item each takes. The child swipes the bottom item
// left or right: a box on that side that takes it gets it (the column moves
// down, a new item comes on top, one point); a wrong swipe blinks the item
// and locks swiping for 15 frames. Two boxes at first, a third after 6
// sorted items, a fourth after 12. Best score: "GAME_THREE_HIGHSCORE".
//
//   scene()    background (z -2), this layer (z 0), heads-up bar (z 3),
//              count-down (z 10, state -1)
//   a swipe    busy, phase 1; next frame the animation starts (phase 2);
//              15 frames later idle again. One swipe per finger: it must be
//              lifted before the next. A swipe starts in the lower part of
//              the screen (below 0.4 of the design height), where the
//              bottom item stands.
//   clock out  state 1: the game-over panel; a sort already running ends
//   ToResult   stores the best score, shows the board with the prize of the
//              game id the hub holds
#include <vector>

#include "eng/Node.h"
#include "eng/Sprite.h"
#include "minigames/MiniGameCommomBgLayer.h"
#include "minigames/MiniGameEndPanels.h"
#include "minigames/MiniGameFrame.h"
#include "minigames/MiniGameStartOverlays.h"

class SortActor : public eng::Sprite {
public:
    static SortActor* create();
    eng::Sprite* picture = nullptr;  // in the game layer; the one that moves
    int kind = 0;
};

class MiniGameSortingScene : public MiniGameBaseLayer,
                             public MiniGameCountDownFinishedDelegate,
                             public MiniGameGameOverDelegate {
public:
    static constexpr const char* kBestScoreKey = "GAME_THREE_HIGHSCORE";
    static constexpr int kFramesOfPlay = 2700;

    static eng::Scene* scene();
    static MiniGameSortingScene* create();
    ~MiniGameSortingScene() override;
    bool init() override;
    void update(float dt) override;
    void onTouchesBegan(const eng::TouchSet& touches) override;
    void onTouchesMoved(const eng::TouchSet& touches) override;
    void onTouchesEnded(const eng::TouchSet& touches) override;
    void onTouchesCancelled(const eng::TouchSet& touches) override { onTouchesEnded(touches); }

    void initCountDownLayer();
    void goStart() override;
    void ToResult() override;

    void GameTimeUpdate();
    void ChangeSortArray();
    void InitSortArray();
    void ConfirmActorId();
    int confirmNameId();
    void SortInitOneActor(int index);

    eng::Layer* getGameLayer() const { return gameLayer_; }
    const std::vector<SortActor*>& getItems() const { return items_; }
    eng::Sprite* getBox(int number) const;  // 1..4
    int getState() const { return state_; }
    int getScore() const { return score_; }
    int getSorted() const { return sorted_; }
    int getBoxesInPlay() const { return boxesInPlay_; }
    int getBoxId(int number) const { return number >= 1 && number <= 4 ? ids_[number - 1] : 0; }
    bool isBusy() const { return busy_; }
    int getPhase() const { return phase_; }
    int getFramesPlayed() const { return framesPlayed_; }
    const eng::Vec2& getTouchStart() const { return touchStart_; }
    MiniGameCommomBgLayer* getHud() const { return hud_; }
    // Tests: the boxes in play (2..4) without sorting first.
    void setBoxesInPlay(int boxes) { boxesInPlay_ = boxes; }

private:
    MiniGameCommomBgLayer* hud_ = nullptr;  // a sibling in the game scene
    eng::Layer* gameLayer_ = nullptr;       // retained
    int state_ = 0;
    std::vector<SortActor*> items_;  // retained; 0 is the bottom item
    eng::Size design_;
    int boxesInPlay_ = 2;
    int ids_[4] = {0, 0, 0, 0};
    int framesOfPlay_ = kFramesOfPlay;
    int framesPlayed_ = 0;
    int score_ = 0;
    int bestScore_ = 0;
    int waitFrames_ = 0;
    bool busy_ = false;
    int phase_ = 0;
    bool right_ = false;
    int sorted_ = 0;
    eng::Vec2 touchStart_;
    eng::Vec2 target_;
    eng::Vec2 boxPoints_[4];
    int lastId_ = 0;
    int repeatCount_ = 0;
    bool swipeTaken_ = false;
};
