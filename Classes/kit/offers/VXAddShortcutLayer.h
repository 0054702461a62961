#pragma once
// A small modal dialog offering a home-screen shortcut to the game. OK logs
// "ClickzintuOK", asks the host to add the shortcut (QNSpread::addToScreen)
// and closes the dialog; the close button only closes it. While it is open
// the screen behind it receives no touch. The back key is not handled here.
//
// How a scene uses it (the start scene's and result scene's shortcut
// button, and the start scene's offer at the fifth launch):
//
//     QNAD::logFlurryEvent("DisplayzintuInterstitial");
//     if (VXAddShortcutLayer* dialog = VXAddShortcutLayer::create())   // null on failure
//         eng::Director::getInstance()->getRunningScene()->addChild(dialog, 100);
//
// Keep no pointer to it: it removes itself when a button is pressed.
//
// Pictures (folder "shortcut/"): "ui_tkt.png" (board), "ui_gb.png" (close),
// "ui_btn_1.png" / "ui_btn_2.png" (OK).
#include "eng/Menu.h"
#include "eng/MenuItem.h"
#include "eng/Node.h"
#include "eng/Sprite.h"
#include "kit/base/VXPopLayer.h"

class VXAddShortcutLayer : public eng::Layer {
public:
    // A new autoreleased dialog; null when set-up fails (the board or the
    // close button picture is missing, so it could never be closed).
    static VXAddShortcutLayer* create();
    // A new scene holding one dialog at z 0 (null when the dialog fails).
    static eng::Scene* scene();

    bool init() override;
    void onEnter() override;

    void menuDoneCallback(eng::Ref* sender);
    void menuCloseCallback(eng::Ref* sender);

    const eng::Size& getWindowSize() const { return winSize_; }
    eng::Sprite* getBoard() const { return board_; }
    eng::MenuItem* getCloseItem() const { return closeItem_; }
    eng::MenuItem* getOkItem() const { return okItem_; }
    VXUI::VXPopLayer* getModalLayer() const { return modalLayer_; }

private:
    void close();

    eng::Size winSize_;
    // Children, forgotten when the dialog closes.
    eng::Sprite* board_ = nullptr;
    eng::MenuItem* closeItem_ = nullptr;
    eng::MenuItem* okItem_ = nullptr;
    VXUI::VXPopLayer* modalLayer_ = nullptr;
};
