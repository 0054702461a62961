#pragma once
// Offers one style of a tool (a swab or tape design of a treatment's style
// panel) for gems: the style's picture, its price and an unlock button.
// With enough gems the price is taken from "My_Gems", the change is
// announced and the listener learns which style was bought; with too few
// the dialog closes and the not-enough-gems dialog takes its place. Built on
// the hospital dialog frame.
//
// The paid gems and whatever the listener writes for the unlock reach the
// disk in one flush, so an interrupted unlock never leaves gems spent on a
// style that is still locked.
#include <string>

#include "eng/MenuItem.h"
#include "eng/Node.h"
#include "eng/Sprite.h"
#include "kit/base/VXPopLayer.h"

class TZImageLabelSpriteFormated;

// The listener of a style unlock. The dialog asks acceptsToolPurchase
// before it takes any gems, then tells onToolPurchaseSucceeded, where the
// scenes write their unlock key. It never calls onToolClosePurchaseCoins.
class UI_ToolPurchaseDelegate {
public:
    virtual void onToolPurchaseSucceeded(int toolIndex) = 0;
    virtual void onToolClosePurchaseCoins() = 0;
    // Whether `toolIndex` names a style the listener can still unlock; the
    // dialog charges nothing when it answers false. Listeners without a
    // list of their own accept every index.
    virtual bool acceptsToolPurchase(int toolIndex) { return true; }
};

class UI_UnlockToolDialog : public eng::Layer {
public:
    // `toolImage` is the style's picture, `toolIndex` the caller's identifier
    // handed back on success, `titleImage` the title picture ("TOOL.png"
    // when empty). A negative price is taken as 0. Null when set-up fails.
    static UI_UnlockToolDialog* create(int gemPrice, std::string toolImage, int toolIndex, std::string titleImage);
    virtual bool init(int gemPrice, std::string toolImage, int toolIndex, std::string titleImage);

    void setToolPurchaseDelegate(UI_ToolPurchaseDelegate* listener) { delegate = listener; }
    UI_ToolPurchaseDelegate* getToolPurchaseDelegate() const { return delegate; }

    // The unlock button: pays and tells the listener, or makes way for the
    // not-enough-gems dialog. Closes the dialog either way. Nothing is paid
    // without a listener or when the listener refuses the style.
    void clickUnlock(eng::Ref* sender = nullptr);
    // "sub_button.wav" and the dialog leaves its parent with clean-up.
    void clickClose(eng::Ref* sender = nullptr);

    static constexpr int kOpenZ = 130;
    static constexpr int kNotEnoughZ = 140;
    static constexpr float kCloseInset = 0.35f;
    static constexpr int kGemsCeiling = 999999999;

    int getGemPrice() const { return gemPrice; }
    int getToolIndex() const { return toolIndex; }
    float getImageScale() const { return imageScale; }
    VXUI::VXPopLayer* getPopLayer() const { return popLayer; }
    eng::Sprite* getBoard() const { return board_; }
    eng::Sprite* getTitle() const { return title_; }
    eng::Sprite* getToolPicture() const { return toolPicture_; }
    eng::Sprite* getGemPicture() const { return gemPicture_; }
    TZImageLabelSpriteFormated* getPriceLabel() const { return priceLabel_; }
    eng::MenuItem* getUnlockItem() const { return unlockItem_; }
    eng::MenuItem* getCloseItem() const { return closeItem_; }

protected:
    // Opens the not-enough-gems dialog at z 140 on the running scene.
    virtual void openGemsNotEnoughDialog();

    float imageScale = 0.5f;
    VXUI::VXPopLayer* popLayer = nullptr;  // a child of the dialog
    int gemPrice = 0;
    UI_ToolPurchaseDelegate* delegate = nullptr;  // not retained
    int toolIndex = 0;

private:
    // Owned by the board (not retained here).
    eng::Sprite* board_ = nullptr;
    eng::Sprite* title_ = nullptr;
    eng::Sprite* toolPicture_ = nullptr;
    eng::Sprite* gemPicture_ = nullptr;
    TZImageLabelSpriteFormated* priceLabel_ = nullptr;
    eng::MenuItem* unlockItem_ = nullptr;
    eng::MenuItem* closeItem_ = nullptr;
    bool finished_ = false;  // a button has closed the dialog
};
