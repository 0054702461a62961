#pragma once
// The end of every game and its interruption.
//
// MiniGamePause: the page the heads-up bar's pause button pushes over the
// game. Resume pops it after 0.5 s and the game goes on where it stopped;
// Restart pops it and replaces the game with a fresh scene of the same id;
// Quit pops it and the game, back to the hub, paying nothing. The page's
// menu goes dead on the first press, so a second press in the same frame
// neither pops twice nor restarts twice.
//
// MiniGameGameOver: the dimmed "game over" panel a game adds at z 10 when it
// ends; its OK asks the game for its result (ToResult) and removes the
// panel. An interstitial ad is asked for once, 0.1 s after it appears.
//
// MiniGameResult: the result board (score, best score, gem prize) added to
// the running game scene at z 10. Its Quit works from the 32nd frame of the
// board, once: it adds the prize to "My_Gems" (no coins notification),
// leaves the prize in getCoin for the fly-in, pops the game and replaces
// the old hub with a fresh one.
#include "eng/Menu.h"
#include "eng/MenuItem.h"
#include "eng/Node.h"
#include "minigames/MiniGameFrame.h"
#include "minigames/MiniGamePopLayer.h"

class MiniGameGameOverDelegate {
public:
    virtual void ToResult() = 0;
};

class MiniGamePause : public MiniGameBaseLayer {
public:
    // Null (logged) when no game of the hub is running.
    static eng::Scene* scene();
    static MiniGamePause* create();
    bool init() override;
    ~MiniGamePause() override;

    void closePause(eng::Ref* sender);
    void closePage(float dt = 0);
    void Restart(eng::Ref* sender);
    void Quit(eng::Ref* sender);

    int getGameId() const { return gameId_; }
    eng::Node* getTopLayer() const { return topLayer_; }
    eng::MenuItem* getResumeItem() const { return resumeItem_; }
    eng::MenuItem* getRestartItem() const { return restartItem_; }
    eng::MenuItem* getQuitItem() const { return quitItem_; }

private:
    // Plays the button sound and takes every button of the page away from
    // the finger; false when the page has already acted.
    bool pressOnce();

    eng::Size design_;
    eng::Node* topLayer_ = nullptr;  // the builder puts it in the page's scene
    bool holdsTopLayer_ = false;     // retained by the page until then
    int gameId_ = -1;
    bool acted_ = false;
    eng::Menu* barMenu_ = nullptr;    // resume
    eng::Menu* boardMenu_ = nullptr;  // restart and quit
    eng::MenuItem* resumeItem_ = nullptr;
    eng::MenuItem* restartItem_ = nullptr;
    eng::MenuItem* quitItem_ = nullptr;
};

class MiniGameGameOver : public eng::Layer {
public:
    static eng::Node* scene(MiniGameGameOverDelegate* delegate);
    static MiniGameGameOver* create();
    bool init() override;

    void actionEndCallback(eng::Ref* sender);
    void close();
    void loadADInterstitial(float dt = 0);

    void setDelegate(MiniGameGameOverDelegate* delegate) { delegate_ = delegate; }
    eng::MenuItem* getOkItem() const { return okItem_; }

private:
    MINIGAMEUI::MiniGamePopLayer* popLayer_ = nullptr;  // a child
    MiniGameGameOverDelegate* delegate_ = nullptr;      // not retained
    eng::MenuItem* okItem_ = nullptr;
};

class MiniGameResult : public eng::Layer {
public:
    static eng::Node* scene(int score, int prize, int best);
    static MiniGameResult* create();
    bool init() override;
    void initResultLayer();
    void update(float dt) override;
    void Quit(eng::Ref* sender);
    void upLoadData();

    // The rule every game's ToResult follows for the game `gameId`: store a
    // new best score, work out the prize and put the board on the running
    // scene at z 10. Answers the board's node (null without a running scene).
    static eng::Node* showForGame(int gameId, int score);

    int getScore() const { return score_; }
    int getPrize() const { return prize_; }
    int getBest() const { return best_; }
    eng::MenuItem* getQuitItem() const { return quitItem_; }
    MiniGameImageLabelSprite* getScoreLabel() const { return scoreLabel_; }
    MiniGameImageLabelSprite* getPrizeLabel() const { return prizeLabel_; }
    MiniGameImageLabelSprite* getBestLabel() const { return bestLabel_; }

    // Quit works once the counter is above this.
    static constexpr int kReadyFrames = 30;

private:
    int gameId_ = -1;
    int score_ = 0, prize_ = 0, best_ = 0;
    MINIGAMEUI::MiniGamePopLayer* popLayer_ = nullptr;  // a child
    MiniGameImageLabelSprite* scoreLabel_ = nullptr;    // in the board
    MiniGameImageLabelSprite* prizeLabel_ = nullptr;
    MiniGameImageLabelSprite* bestLabel_ = nullptr;
    eng::Menu* menu_ = nullptr;
    eng::MenuItem* quitItem_ = nullptr;
    bool ready_ = false;
    int counter_ = 0;
    bool left_ = false;
};
