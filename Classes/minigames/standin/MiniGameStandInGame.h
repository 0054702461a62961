#pragma once
// A stand-in game scene on the mini-game frame, for the game ids whose real
// game is not built yet: the frame's heads-up bar and start overlay as the
// id asks, a "score" button that adds a tenth of the id's full-prize score
// and an "end" button. A timed id also ends when its clock runs out. It then
// shows the game-over panel, whose OK stores the best score and shows the
// result board like every game.
//
//   scene(id)  background, this layer (z 1), heads-up bar (z 3), start
//              overlay (z 10, state -1; none: state 0 at once)
//   goStart    state 0: the clock runs, the buttons work
//   ends       state 1, next frame the game-over panel at z 10 (state 2)
#include "eng/Menu.h"
#include "eng/MenuItem.h"
#include "minigames/MiniGameCommomBgLayer.h"
#include "minigames/MiniGameEndPanels.h"
#include "minigames/MiniGameFrame.h"
#include "minigames/MiniGameStartOverlays.h"

class MiniGameStandInGame : public MiniGameBaseLayer,
                            public MiniGameCountDownFinishedDelegate,
                            public MiniGameTapLayerFinishedDelegate,
                            public MiniGameGameOverDelegate {
public:
    // Null for an id that is no game.
    static eng::Scene* scene(int gameId);
    static MiniGameStandInGame* create(int gameId);
    bool init(int gameId);
    void update(float dt) override;

    void goStart() override;
    void ToResult() override;
    // Ends the game now with `score` (while waiting or playing).
    void endWithScore(int score);

    int getGameId() const { return gameId_; }
    int getState() const { return state_; }
    int getScore() const { return score_; }
    int getPointsPerPress() const { return step_; }
    MiniGameCommomBgLayer* getHud() const { return hud_; }
    eng::MenuItem* getScoreItem() const { return scoreItem_; }
    eng::MenuItem* getEndItem() const { return endItem_; }

private:
    void scoreCallback(eng::Ref* sender);
    void endCallback(eng::Ref* sender);

    int gameId_ = -1;
    int state_ = 0;
    int score_ = 0;
    int step_ = 1;
    int framesOfPlay_ = 0;  // 0: no clock
    int framesPlayed_ = 0;
    MiniGameCommomBgLayer* hud_ = nullptr;  // a sibling in the game scene
    eng::MenuItem* scoreItem_ = nullptr;
    eng::MenuItem* endItem_ = nullptr;
};
