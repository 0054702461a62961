#pragma once
// Card memory: sixteen face-down cards on a 4 x 4 grid, eight pairs. The
// child turns two cards at a time; a pair stays face up, two different
// cards turn back and cost a point. The score starts at 60 and only goes
// down; the game ends when all sixteen cards are face up or the score is 0.
// No clock; the best score is kept under "GAME_TWO_HIGHSCORE". No screen of
// the hub opens it (its prize follows whatever game id is current).
//
//   scene()     background (z 0), this layer (z 1), heads-up bar (z 3, no
//               clock), count-down (z 10, state -1)
//   set-up      score 60; eight of the nine picture kinds drawn, one pair
//               each, in one of the kind's two variants; dealt to random
//               places on the grid
//   goStart     state 0: the end test runs every frame
//   a tap       turns a face-down card up (0.6 s turn, 0.5 s look); the
//               second card of an attempt is compared when its turn ends:
//               a wrong pair costs a point and both turn back (0.6 s); one
//               attempt at a time
//   ends        all face up or score 0: game-over panel at z 10 (state 1);
//               its OK stores the best score and shows the result board
#include "eng/Menu.h"
#include "eng/MenuItem.h"
#include "eng/Node.h"
#include "minigames/MiniGameCommomBgLayer.h"
#include "minigames/MiniGameEndPanels.h"
#include "minigames/MiniGameFrame.h"
#include "minigames/MiniGameStartOverlays.h"

// The picture kinds (0..8) drawn for the eight pairs; -1 for a free entry.
extern int cardMemoryPicTypeArry[8];

class MiniGameCardItem : public eng::ImageMenuItem {
public:
    enum TurnState { kFaceUp = 0, kFaceDown = 1, kTurning = 2 };

    // A card from three picture files with its tap callback; null when the
    // item cannot be made.
    static MiniGameCardItem* createCardItem(const char* normal, const char* selected, const char* disabled,
                                            eng::Ref* target, eng::SEL_MenuHandler selector);
    virtual void initSprite();
    void initCardPicType(int type) { picType_ = type; }
    bool isPair(const MiniGameCardItem* other) const { return other && other->picType_ == picType_; }

    void turnFrontWithPreItem(MiniGameCardItem* previous);
    void turnBack();
    void turnFrontCallBack();
    void turnFrontCallBackEnd();
    void turnBackCallBack();
    void turnBackCallBackEnd();

    int getTurnState() const { return turnState_; }
    int getPicType() const { return picType_; }
    MiniGameCardItem* getPreviousCard() const { return previous_; }

private:
    void showPicture(const std::string& file);

    MiniGameCardItem* previous_ = nullptr;  // a sibling in the card menu, not held
    int turnState_ = kFaceDown;
    int picType_ = 0;
};

// One of the sixteen deal slots.
class CarTpye : public eng::Ref {
public:
    static CarTpye* create() { return eng::createAutoreleased<CarTpye>(); }
    bool init() { return true; }
    int picType = 255;  // none yet
    bool taken = false;
};

class MiniGameCardMemoryLayer : public MiniGameBaseLayer,
                                public MiniGameCountDownFinishedDelegate,
                                public MiniGameGameOverDelegate {
public:
    static constexpr int kCards = 16;
    static constexpr int kPairs = 8;
    static constexpr int kKinds = 9;
    static constexpr int kStartScore = 60;

    // The score of the game running now (the cards lower it).
    static int score;

    static eng::Scene* scene();
    static MiniGameCardMemoryLayer* create();
    bool init() override;
    ~MiniGameCardMemoryLayer() override;
    void update(float dt) override;

    void initCountDownLayer();
    void goStart() override;
    void ToResult() override;

    void resetCardTypeInfo();
    static bool bTypeSelected(int kind);
    void initAllCardItem();
    void initCardInfo(MiniGameCardItem* card);
    void selectCardItemMenuCallFunc(eng::Ref* sender);

    int getState() const { return state_; }
    int getBestScore() const { return bestScore_; }
    float getCardScale() const { return scale_; }
    // The card of a grid place (row 0..3 from the top, column 0..3), or null.
    MiniGameCardItem* cardAt(int row, int column) const;
    MiniGameCardItem* getFirstCard() const { return firstCard_; }
    MiniGameCardItem* getSecondCard() const { return secondCard_; }
    eng::Menu* getCardMenu() const { return cardMenu_; }
    MiniGameCommomBgLayer* getHud() const { return hud_; }

private:
    float scale_ = 0.5f;
    CarTpye* slots_[kCards] = {};  // held
    eng::Size design_;
    bool firstPickExpected_ = true;
    MiniGameCardItem* firstCard_ = nullptr;  // in the card menu, not held
    MiniGameCardItem* secondCard_ = nullptr;
    eng::Menu* cardMenu_ = nullptr;  // a child
    int state_ = 0;
    MiniGameCardItem* cards_[kCards] = {};  // held, in grid order
    int cardCount_ = 0;
    int bestScore_ = 0;
    MiniGameCommomBgLayer* hud_ = nullptr;  // a sibling in the game scene, not held
};
