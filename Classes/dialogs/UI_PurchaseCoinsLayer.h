#pragma once
// The gems-to-coins exchange: two fixed rows (10 gems for 30 coins, 80 gems
// for 300 coins) and a free-coins row that asks the host for a rewarded
// video. An exchange writes both counts in one flush and posts the coins
// notification; the dialog stays open so the child can exchange again. Too
// few gems for a row closes the exchange and opens the free-gems offer.
//
// Opened at z 110 on the running scene (hall, treatment toolbar,
// not-enough dialog) or z 12 (tool preparation).
#include "eng/MenuItem.h"
#include "eng/Node.h"
#include "eng/RefContainers.h"
#include "kit/base/VXIAPScene.h"
#include "kit/base/VXPopLayer.h"

// The opener of the exchange. Close tells it onPurchaseCoinsSucceeded and
// then onClosePurchaseCoins; every exchange tells it onPurchaseCoinsSucceeded.
class UI_PurchaseCoinsDelegate {
public:
    virtual void onPurchaseCoinsSucceeded() = 0;
    virtual void onClosePurchaseCoins() = 0;
};

class UI_PurchaseCoinsLayer : public VXIAPScene {
public:
    // Null when set-up fails. The delegate may be null (nobody is told).
    static UI_PurchaseCoinsLayer* create(UI_PurchaseCoinsDelegate* delegate);

    UI_PurchaseCoinsLayer() = default;
    ~UI_PurchaseCoinsLayer() override;

    virtual bool init(UI_PurchaseCoinsDelegate* delegate);

    // An exchange row was tapped (item tag 100 + row).
    void clickBuyCallback(eng::Ref* sender);
    // The free-coins row: asks the host for a rewarded video.
    void clickGetCallback(eng::Ref* sender);
    // The close button.
    void goBack(eng::Ref* sender = nullptr);
    // 0.6 s after set-up; does nothing.
    void loadCB(float dt);
    void setAllMenuItemEnable(bool enabled);

    // {gems of row 0, gems of row 1, coins of row 0, coins of row 1}.
    static constexpr int kExchangeTable[4] = {10, 80, 30, 300};
    static constexpr int kRowCount = 2;
    static constexpr int kFirstRowTag = 100;
    // Where the exchange opens the free-gems offer when gems are short.
    static constexpr int kGemsOfferZ = 52;
    static constexpr float kCloseInset = 0.46f;

    UI_PurchaseCoinsDelegate* getDelegate() const { return delegate; }
    int getSelectedRow() const { return selectedRow; }
    VXUI::VXPopLayer* getPopLayer() const { return popLayer; }
    eng::Sprite* getBoard() const { return board_; }
    // Close item, free-coins item, then the two exchange items.
    eng::RefArray* getMenuItems() const { return menuItems; }
    eng::MenuItem* getCloseItem() const;
    eng::MenuItem* getFreeCoinsItem() const;
    eng::MenuItem* getExchangeItem(int row) const;

protected:
    bool init() override { return init(nullptr); }

    float imageScale = 0.5f;
    VXUI::VXPopLayer* popLayer = nullptr;  // child of the dialog
    eng::RefArray* menuItems = nullptr;    // retained
    UI_PurchaseCoinsDelegate* delegate = nullptr;  // not retained
    int selectedRow = -1;

private:
    eng::MenuItem* itemAt(size_t index) const;
    eng::Sprite* board_ = nullptr;  // in popLayer
};
