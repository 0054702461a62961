#pragma once
// The strip at the top of every treatment scene: the player's coins (top
// left) and gems (top middle), each on a bar with a plus button that opens
// the gems-to-coins exchange or the free-gems offer.
//
// The counters stay current: the bar listens to the coins notification from
// its construction to its destruction (also while its scene is covered by a
// pushed scene) and refreshes when it enters the stage, counting up or down
// to the new values over 0.3 s.
//
// The treatment scenes make it with themselves as its delegate and switch
// its plus buttons off while one of their own panels is open. The bar
// stores the delegate and never calls it.
#include "dialogs/UI_PurchaseCoinsLayer.h"
#include "dialogs/UI_PurchaseGemsLayer.h"
#include "eng/Menu.h"
#include "eng/MenuItem.h"
#include "eng/Node.h"
#include "eng/Ref.h"
#include "eng/Sprite.h"
#include "eng/Types.h"

class TZImageLabelSpriteFormated;

// The listener of the top toolbar (a treatment scene). The scenes call their
// own onToolBarClickNextCoins when a treatment is finished.
class WQB_CommonTopToolBarDelegate {
public:
    virtual void onToolBarClickAddCoins() {}
    virtual void onToolBarClickSkipCoins() = 0;
    virtual void onToolBarClickNextCoins() = 0;
};

class KR_CommonTopToolBarLayer : public eng::Layer, public UI_PurchaseGemsDelegate, public UI_PurchaseCoinsDelegate {
public:
    // Null (logged) when the layer set-up fails, so an opener adds nothing.
    // Callers pass flag = true; nothing reads it.
    static KR_CommonTopToolBarLayer* create(WQB_CommonTopToolBarDelegate* delegate, bool flag);
    // create(delegate, true) added to the running scene at z 2; null when
    // there is no running scene or the bar can't be made.
    static KR_CommonTopToolBarLayer* showTopToolBar(WQB_CommonTopToolBarDelegate* delegate);

    KR_CommonTopToolBarLayer();
    ~KR_CommonTopToolBarLayer() override;
    bool init() override;
    void onEnter() override;

    // Listener operations of the free-gems offer and the exchange. The offer
    // calls onPurchaseGemsSucceeded when it closes; the exchange posts the
    // coins notification itself, so its operations do nothing here.
    void onPurchaseGemsSucceeded() override;
    void onClosePurchaseGems() override;
    void onPurchaseCoinsSucceeded() override;
    void onClosePurchaseCoins() override;

    // Enables or disables the gems plus button, then the coins plus button.
    void setAllButtonTouchEnable(bool enabled);
    // Counts both counters to the stored values over 0.3 s and rescales
    // them for their digit count. Also the notification observer.
    void refreshToolBar(eng::Ref* sender = nullptr);

    // The plus buttons: "sub_button.wav", then the exchange (coins) or the
    // free-gems offer (gems), both at z 110 on the running scene.
    void clickAddCoins(eng::Ref* sender = nullptr);
    void clickAddGems(eng::Ref* sender = nullptr);

    // Counters are held to 0..kCounterCeiling whatever the store holds.
    static constexpr int kCounterCeiling = 999999999;
    static constexpr float kCountDuration = 0.3f;
    static constexpr int kShowZ = 2;
    static constexpr int kPurchaseDialogZ = 110;

    WQB_CommonTopToolBarDelegate* getDelegate() const { return delegate; }
    bool getShowFlag() const { return showFlag; }
    float getImageScale() const { return imageScale; }
    eng::Node* getMiddleTopLayer() const { return middleTopLayer; }
    eng::Node* getLeftTopLayer() const { return leftTopLayer; }
    eng::Sprite* getCoinsBar() const { return coinsBar; }
    eng::Sprite* getGemsBar() const { return gemsBar; }
    eng::Sprite* getCoinIcon() const { return coinIcon; }
    eng::Sprite* getGemIcon() const { return gemIcon_; }
    TZImageLabelSpriteFormated* getCoinsLabel() const { return coinsLabel; }
    TZImageLabelSpriteFormated* getGemsLabel() const { return gemsLabel; }
    eng::MenuItem* getCoinsPlusItem() const { return coinsPlusItem; }
    eng::MenuItem* getGemsPlusItem() const { return gemsPlusItem; }

protected:
    // Open the exchange or the free-gems offer at z 110 on the running
    // scene, with this bar as their listener.
    virtual void openPurchaseCoins();
    virtual void openPurchaseGems();

    eng::MenuItem* coinsPlusItem = nullptr;  // in a menu on coinsBar
    eng::MenuItem* gemsPlusItem = nullptr;   // in a menu on gemsBar
    eng::Sprite* coinIcon = nullptr;         // on coinsBar
    eng::Size designSize{0, 0};
    float imageScale = 0.5f;
    eng::Layer* middleTopLayer = nullptr;  // a child of the bar
    eng::Layer* leftTopLayer = nullptr;    // a child of the bar
    bool showFlag = false;
    TZImageLabelSpriteFormated* coinsLabel = nullptr;  // on coinsBar
    TZImageLabelSpriteFormated* gemsLabel = nullptr;   // on gemsBar
    eng::Sprite* coinsBar = nullptr;                   // in leftTopLayer
    eng::Sprite* gemsBar = nullptr;                    // in middleTopLayer
    WQB_CommonTopToolBarDelegate* delegate = nullptr;  // not retained

private:
    struct Counter {
        eng::Sprite* bar = nullptr;
        eng::Sprite* icon = nullptr;
        TZImageLabelSpriteFormated* label = nullptr;
        eng::MenuItem* plus = nullptr;
    };
    // One bar in `holder` (placed by the caller) with its icon (inset in units of
    // imageScale), its counter showing `value` and its plus button.
    Counter buildCounter(eng::Node* holder, const char* iconPicture, float iconInset, int value,
                         eng::SEL_MenuHandler plusHandler);
    void countTo(TZImageLabelSpriteFormated* label, int value);
    void fitCounter(TZImageLabelSpriteFormated* label, size_t characters);

    eng::Sprite* gemIcon_ = nullptr;  // on gemsBar
};
