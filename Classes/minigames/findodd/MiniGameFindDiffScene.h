#pragma once
// The find-the-odd-one game: 45 seconds. A grid of pictures, all alike but
// one; a tap on the odd one scores 2 and every third find grows the grid
// (2x2, 2x3, 3x3, 3x4, 4x4). Any tap on a picture, right or wrong, marks it,
// fades the grid out and brings a grid of another picture family 40 frames
// later. Best score: "GAME_ONE_HIGHSCORE".
//
// Families: family f (0..7) owns "a<3f+1>.png", "a<3f+2>.png" and the odd
// "a<3f+3>.png". Rows count from the bottom, columns from the left; the
// picture list runs column by column, bottom to top.
//
//   scene()    background (z -2), this layer (z 0), heads-up bar (z 3),
//              count-down (z 10, state -1; the grid is already up)
//   a tap      marker, sound, busy for 40 frames, then the next grid
//   clock out  state 1: the game-over panel; nothing more happens here
//   ToResult   stores the best score, shows the board with the prize of the
//              game id the hub holds
#include <vector>

#include "eng/Node.h"
#include "eng/Sprite.h"
#include "minigames/MiniGameCommomBgLayer.h"
#include "minigames/MiniGameEndPanels.h"
#include "minigames/MiniGameFrame.h"
#include "minigames/MiniGameStartOverlays.h"

class Picture : public eng::Sprite {
public:
    static Picture* create();
    eng::Sprite* picture = nullptr;  // a child: the one shown, hit and faded
};

class MiniGameFindDiffScene : public MiniGameBaseLayer,
                              public MiniGameCountDownFinishedDelegate,
                              public MiniGameGameOverDelegate {
public:
    static constexpr const char* kBestScoreKey = "GAME_ONE_HIGHSCORE";
    static constexpr int kFramesOfPlay = 2700;

    static eng::Scene* scene();
    static MiniGameFindDiffScene* create();
    MiniGameFindDiffScene();
    ~MiniGameFindDiffScene() override;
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
    void InitPicMatrix(int rows, int columns);
    void ChangMatrixStyle();
    int getPairId();
    void confirmRuleDifId();

    int getState() const { return state_; }
    int getRows() const { return rows_; }
    int getColumns() const { return columns_; }
    int getFound() const { return found_; }
    int getScore() const { return score_; }
    int getOddRow() const { return oddRow_; }
    int getOddColumn() const { return oddColumn_; }
    int getOddIndex() const { return oddIndex_; }
    int getLastFamily() const { return lastFamily_; }
    bool isBusy() const { return busy_; }
    int getFramesPlayed() const { return framesPlayed_; }
    eng::Sprite* getMarker() const { return marker_; }
    const std::vector<Picture*>& getPictures() const { return pictures_; }
    const eng::Size& getPictureSize() const { return pictureSize_; }
    MiniGameCommomBgLayer* getHud() const { return hud_; }
    // Tests: the finds so far (the grid sizes follow on the next find).
    void setFound(int found) { found_ = found; }

private:
    MiniGameCommomBgLayer* hud_ = nullptr;  // a sibling in the game scene
    eng::Sprite* marker_ = nullptr;         // a child
    int state_ = 0;
    int rows_ = 2, columns_ = 2;
    int found_ = 0;
    int oddRow_ = 0, oddColumn_ = 0, oddIndex_ = 0;
    int lastFamily_ = -1;
    std::vector<Picture*> pictures_;  // retained; children of the layer
    eng::Size design_;
    eng::Size pictureSize_;
    int framesOfPlay_ = kFramesOfPlay;
    int framesPlayed_ = 0;
    int score_ = 0;
    int bestScore_ = 0;
    int fadeFrames_ = 0;
    bool busy_ = false;
};
