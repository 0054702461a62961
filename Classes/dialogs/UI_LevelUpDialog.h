#pragma once
// Buys the next level with coins and gems. The board shows the current
// level, an arrow and the next one, with the sign and name of the room that
// will open; the done button carries the price. With enough coins and gems
// the level and both counts are written in one flush, a short level-up
// animation plays and the listener (the hall) is told; with too little the
// not-enough dialog takes over. Built on the hospital dialog frame, with the
// dim layer on the dialog layer itself.
//
// Stored values are held to their ranges first: the level to 1..4, the
// counts to 0 and above. At level 4 there is nothing to buy and done only
// closes the dialog.
#include "eng/MenuItem.h"
#include "eng/Node.h"
#include "eng/Sprite.h"
#include "eng/Types.h"
#include "kit/base/VXPopLayer.h"

class TZImageLabelSprite;

// The listener of the level-up. The dialog calls only upLevelSuccess, once
// "My_Level" has been raised and the animation has ended.
class TZLevelUpDialogDelegate {
public:
    virtual void upLevelSuccess() = 0;
    virtual void closeUpLevelDialog() = 0;
};

class UI_LevelUpDialog : public eng::Layer {
public:
    // Null when set-up fails.
    static UI_LevelUpDialog* create();
    bool init() override;
    void onEnter() override;

    void setLevelUpDialogDelegate(TZLevelUpDialogDelegate* listener) { delegate_ = listener; }
    TZLevelUpDialogDelegate* getLevelUpDialogDelegate() const { return delegate_; }

    // The close button: "sub_button.wav", the dialog leaves its parent.
    // The listener is not told.
    void closeAlert(eng::Ref* sender = nullptr);
    // The done button: raises the level or hands over to the not-enough
    // dialog. Works once; later taps do nothing.
    void doneAlert(eng::Ref* sender = nullptr);
    // The end of the level-up animation: the dialog leaves its parent and
    // the listener is told.
    void removeAlert();

    // The price of the level after `level` (1..3); 0 otherwise.
    static int getUpLevelCoinsNum(int level);
    static int getUpLevelGemsNum(int level);

    static constexpr int kOpenZ = 100;
    static constexpr int kNotEnoughZ = 140;
    static constexpr int kMaxLevel = 4;
    static constexpr float kCloseInset = 0.47f;
    static constexpr int kCountCeiling = 999999999;
    // The animation: 0.4 s in, 1.5 s shown, 0.4 s out.
    static constexpr float kAnimationDuration = 2.3f;

    int getLevel() const { return level_; }
    int getCoins() const { return coins_; }
    int getGems() const { return gems_; }
    int getCoinPrice() const { return coinPrice_; }
    int getGemPrice() const { return gemPrice_; }
    bool isLevelRaised() const { return levelRaised_; }
    VXUI::VXPopLayer* getPopLayer() const { return popLayer_; }
    eng::ColorLayer* getDimLayer() const { return dimLayer_; }
    eng::Sprite* getBoard() const { return board_; }
    eng::Node* getAnimationLayer() const { return animationLayer_; }
    eng::MenuItem* getDoneItem() const { return doneItem_; }
    eng::MenuItem* getCloseItem() const { return closeItem_; }
    eng::Sprite* getCurrentLevelDigit() const { return currentDigit_; }
    eng::Sprite* getNextLevelDigit() const { return nextDigit_; }
    eng::Sprite* getRoomSign() const { return roomSign_; }
    eng::Sprite* getRoomName() const { return roomName_; }
    TZImageLabelSprite* getCoinPriceLabel() const { return coinLabel_; }
    TZImageLabelSprite* getGemPriceLabel() const { return gemLabel_; }
    TZImageLabelSprite* getNewLevelLabel() const { return newLevelLabel_; }

protected:
    // Adds the not-enough dialog (gems variant when `gemsShort`) to the
    // running scene at z 140.
    virtual void openNotEnoughDialog(bool gemsShort);

private:
    void buildBoard();
    void buildPrice();
    void playLevelUpAnimation();

    eng::Size size_;
    TZLevelUpDialogDelegate* delegate_ = nullptr;  // not retained
    bool levelRaised_ = false;
    bool done_ = false;  // done or close has been tapped
    int coins_ = 0;
    int gems_ = 0;
    int level_ = 1;
    int coinPrice_ = 0;
    int gemPrice_ = 0;

    // Owned by the dialog's tree (not retained here); cleared when the
    // done button takes the board away.
    VXUI::VXPopLayer* popLayer_ = nullptr;
    eng::ColorLayer* dimLayer_ = nullptr;
    eng::Sprite* board_ = nullptr;
    eng::Node* animationLayer_ = nullptr;
    eng::MenuItem* doneItem_ = nullptr;
    eng::MenuItem* closeItem_ = nullptr;
    eng::Sprite* currentDigit_ = nullptr;
    eng::Sprite* nextDigit_ = nullptr;
    eng::Sprite* roomSign_ = nullptr;
    eng::Sprite* roomName_ = nullptr;
    TZImageLabelSprite* coinLabel_ = nullptr;
    TZImageLabelSprite* gemLabel_ = nullptr;
    TZImageLabelSprite* newLevelLabel_ = nullptr;
};
