#pragma once
// The free-gems offer: gems are won in the mini-games, and its button goes
// there (the dialog removes itself first, then the mini-game hub is pushed).
//
// Opened on the running scene at z 111 (hall), 110 (treatment toolbar),
// 20 (tool preparation) or 52 (the exchange, without a delegate).
#include "eng/MenuItem.h"
#include "eng/Node.h"
#include "eng/RefContainers.h"
#include "kit/base/VXIAPScene.h"
#include "kit/base/VXPopLayer.h"

// The opener of the offer. Close tells it onPurchaseGemsSucceeded and then
// onClosePurchaseGems; going to the mini-games tells it nothing.
class UI_PurchaseGemsDelegate {
public:
    virtual void onPurchaseGemsSucceeded() = 0;
    virtual void onClosePurchaseGems() = 0;
};

class UI_PurchaseGemsLayer : public VXIAPScene {
public:
    // Null when set-up fails. The delegate may be null (nobody is told).
    static UI_PurchaseGemsLayer* create(UI_PurchaseGemsDelegate* delegate);

    UI_PurchaseGemsLayer() = default;
    ~UI_PurchaseGemsLayer() override;

    virtual bool init(UI_PurchaseGemsDelegate* delegate);

    // The go-to-mini-games button.
    void clickGetCallback(eng::Ref* sender);
    // The close button.
    void goBack(eng::Ref* sender = nullptr);
    // 0.6 s after set-up; does nothing.
    void loadCB(float dt);
    void setAllMenuItemEnable(bool enabled);

    static constexpr float kCloseInset = 0.35f;

    UI_PurchaseGemsDelegate* getDelegate() const { return delegate; }
    VXUI::VXPopLayer* getPopLayer() const { return popLayer; }
    eng::Sprite* getBoard() const { return board_; }
    eng::MenuItem* getCloseItem() const { return closeItem_; }
    eng::MenuItem* getGetItem() const { return getItem_; }

protected:
    bool init() override { return init(nullptr); }

    float imageScale = 0.5f;
    VXUI::VXPopLayer* popLayer = nullptr;          // child of the dialog
    eng::RefArray* menuItems = nullptr;            // retained, stays empty
    UI_PurchaseGemsDelegate* delegate = nullptr;   // not retained
    int selectedRow = -1;

private:
    eng::Sprite* board_ = nullptr;       // in popLayer
    eng::MenuItem* closeItem_ = nullptr;  // on the board
    eng::MenuItem* getItem_ = nullptr;    // on the board
};
