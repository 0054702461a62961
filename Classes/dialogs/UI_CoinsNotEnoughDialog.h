#pragma once
// Tells the child that there are too few coins (or too few gems) for what
// was tried and offers a way to get more: for coins the gems-to-coins
// exchange, for gems the mini-game hub where gems are won. Built on the
// hospital dialog frame; it has no listener and touches no settings.
//
// Opened by the tool preparation (coins, z 51 on the running scene) and by
// the level-up and unlock-style dialogs (z 140 on the running scene).
#include "eng/MenuItem.h"
#include "eng/Node.h"
#include "eng/Sprite.h"
#include "kit/base/VXPopLayer.h"

class UI_CoinsNotEnoughDialog : public eng::Layer {
public:
    // gems true: the not-enough-gems variant. Null when set-up fails.
    static UI_CoinsNotEnoughDialog* create(bool gems);
    virtual bool init(bool gems);

    // Builds the frame, the pictures and the two buttons of the variant.
    void showCoinsNotEnoughDialog();
    // The close button: "sub_button.wav" and the dialog leaves its parent
    // with clean-up. Nobody is told.
    void clickClose(eng::Ref* sender = nullptr);
    // The get button: closes the dialog first, then opens the exchange over
    // the running scene (coins) or pushes the mini-game hub (gems).
    void clickGetCoins(eng::Ref* sender = nullptr);
    // Does nothing; nothing calls it.
    void loadCB(float dt = 0) {}

    static constexpr int kPrepareZ = 51;
    static constexpr int kOverDialogZ = 140;
    static constexpr int kExchangeZ = 110;
    static constexpr float kCloseInset = 0.48f;

    bool isGems() const { return gems; }
    VXUI::VXPopLayer* getPopLayer() const { return popLayer; }
    eng::Sprite* getBoard() const { return board_; }
    eng::Sprite* getTipsPicture() const { return tipsPicture_; }
    eng::Sprite* getTitle() const { return title_; }
    eng::MenuItem* getGetItem() const { return getItem_; }
    eng::MenuItem* getCloseItem() const { return closeItem_; }

protected:
    // Adds the gems-to-coins exchange, without a listener, to the running
    // scene at z 110.
    virtual void openPurchaseCoins();
    // Pushes the mini-game hub over the running scene.
    virtual void openMiniGames();

    VXUI::VXPopLayer* popLayer = nullptr;  // a child of the dialog
    bool gems = false;

private:
    // Owned by the board (not retained here).
    eng::Sprite* board_ = nullptr;
    eng::Sprite* tipsPicture_ = nullptr;
    eng::Sprite* title_ = nullptr;
    eng::MenuItem* getItem_ = nullptr;
    eng::MenuItem* closeItem_ = nullptr;
    bool finished_ = false;  // a button has closed the dialog
};
