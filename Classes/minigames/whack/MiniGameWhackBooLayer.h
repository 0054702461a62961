#pragma once
// The whack game: nine holes in a 3 x 3 grid. Every 1.2 s a wave of up to
// four items (planned by MiniGameWhackPlanner from the seconds played)
// rises out of free holes, stays up 2 s (1.5 s for clocks and bombs, and for
// everything after 20 s of play) and sinks back. A tap on an item that is up
// scores it: plain coins 40, double coins 200, a coin bag 100 on its second
// tap (the first breaks its shield), a clock 5 points and 5 s more, a bomb
// -5 points and 5 s less. The clock starts at 45 s; when no whole second is
// left the game-over panel comes, then the result board. Best score:
// "GAME_FOUR_HIGHSCORE".
//
//   scene()      background (z 0), heads-up bar (z 3), this layer (z 4),
//                count-down (z 10, state -1)
//   goStart      state 0: the clock runs, waves rise, seconds count
//   clock out    state 1: game-over panel at z 10; waves and seconds stop,
//                items already up finish their animations
//   ToResult     stores the best score and shows the board with the prize of
//                the game id the hub holds
//
// Both timers (waves, seconds) run from set-up on and do nothing until play.
#include <vector>

#include "minigames/MiniGameCommomBgLayer.h"
#include "minigames/MiniGameEndPanels.h"
#include "minigames/MiniGameFrame.h"
#include "minigames/MiniGameStartOverlays.h"
#include "minigames/whack/MiniGameWhackItem.h"
#include "minigames/whack/MiniGameWhackPlanner.h"

class MiniGameWhackBooLayer : public MiniGameBaseLayer,
                              public MiniGameCountDownFinishedDelegate,
                              public MiniGameGameOverDelegate {
public:
    static constexpr const char* kBestScoreKey = "GAME_FOUR_HIGHSCORE";
    static constexpr int kFramesOfPlay = 2700;
    // Points per kind (coins1, coinsx2, coins2, clock, bomb).
    static int pointsOf(int kind);
    // Picture names per kind.
    static const char* const picName[5];
    // The score of the game being played (one per process).
    static int score;

    static eng::Scene* scene();
    static MiniGameWhackBooLayer* create();
    bool init() override;
    ~MiniGameWhackBooLayer() override;
    void update(float dt) override;

    void initCountDownLayer();
    void goStart() override;
    void ToResult() override;

    void updateTime(float dt = 0);
    void createWhack(float dt = 0);
    void initAllCardItem();
    void resetCardTypeInfo() { planner_.resetCardTypeInfo(); }
    void initWhackType(int kind);
    void selectCardItemMenuCallFunc(eng::Ref* sender);

    int getState() const { return state_; }
    int getSecondsOfPlay() const { return secondsOfPlay_; }
    int getFramesPlayed() const { return framesPlayed_; }
    int getFramesOfPlay() const { return framesOfPlay_; }
    int getBestScore() const { return bestScore_; }
    float getScaleS() const { return s_; }
    const std::vector<MiniGameWhackItem*>& getItems() const { return items_; }
    MiniGameWhackPlanner& planner() { return planner_; }
    MiniGameCommomBgLayer* getHud() const { return hud_; }

private:
    float s_ = 0.5f;
    MiniGameWhackPlanner planner_;  // its slots are the wave's slot list
    eng::Size design_;
    int bestScore_ = 0;
    int framesOfPlay_ = kFramesOfPlay;
    int framesPlayed_ = 0;
    int state_ = 0;
    int secondsOfPlay_ = 0;
    std::vector<MiniGameWhackItem*> items_;  // retained, hole order
    MiniGameCommomBgLayer* hud_ = nullptr;   // a sibling in the game scene
};
