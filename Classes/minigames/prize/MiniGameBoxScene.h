#pragma once
// The pick-a-box prize draw: one to three closed boxes on a board over the
// dimmed screen. The child taps one (the others vanish); it flies to the
// middle and opens. The winning box shows the prize prop of
// MiniGameSharedService and writes its settings key true; any other shows
// a regret picture. A win with no prize prop stored counts as a loss.
//
// The scene puts the mini-games' backdrop beneath the dimmed board.
//
// Stages: 0 waiting for a tap; 1 the box flies (30 frames); 2 it opens (30
// frames); 3 the result and the done button fade in (120 frames); 4 done
// answers: it pops this scene, and after a win the hub the prop offer
// pushed beneath it too. The back key does nothing here.
#include <vector>

#include "eng/Menu.h"
#include "eng/MenuItem.h"
#include "eng/Node.h"
#include "eng/Sprite.h"
#include "minigames/MiniGameFrame.h"
#include "minigames/MiniGamePopLayer.h"

class MiniGameBoxScene : public MiniGameBaseLayer {
public:
    static eng::Scene* scene(int boxCount);
    static MiniGameBoxScene* create();
    ~MiniGameBoxScene() override;
    bool init() override;  // the plain layer's set-up: no keypad
    void InitBox();
    void OpenBox(eng::Ref* sender);
    void update(float dt) override;
    void DoneProcess(eng::Ref* sender);

    int getStage() const { return stage_; }
    int getWinningTag() const { return winningTag_; }
    bool isWon() const { return won_; }
    const std::vector<eng::MenuItem*>& getBoxItems() const { return boxItems_; }
    eng::Menu* getBoxMenu() const { return boxMenu_; }
    eng::Menu* getDoneMenu() const { return doneMenu_; }
    eng::MenuItem* getDoneItem() const { return doneItem_; }
    eng::Sprite* getBoard() const { return board_; }
    eng::Sprite* getOpenedBox() const { return openedBox_; }

private:
    MINIGAMEUI::MiniGamePopLayer* dimmer_ = nullptr;  // a child
    eng::Sprite* board_ = nullptr;                    // in the dimmer
    eng::Size boardSize_;
    std::vector<eng::MenuItem*> boxItems_;  // retained
    eng::Menu* boxMenu_ = nullptr;          // on the board until a box is chosen
    eng::Menu* doneMenu_ = nullptr;
    eng::MenuItem* doneItem_ = nullptr;
    eng::Sprite* openedBox_ = nullptr;
    int boxCount_ = 0;
    int winningTag_ = 10;
    bool won_ = false;
    bool left_ = false;
    int stage_ = 0;
    int frameCounter_ = 0;
};
