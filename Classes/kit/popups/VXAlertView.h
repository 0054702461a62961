#pragma once
// A small alert board: a message, a close button in the top-right corner
// and a "Free Coins" button. It pops in on entering the stage; a pressed
// button is reported to the listener and the board shrinks away, removing
// its holder (the node it was added to, e.g. a VXUI::VXPopLayer) from the
// stage.
#include "eng/Sprite.h"
#include "eng/TextLabel.h"

class VXAlertView;

class VXAlertViewDelegate {
public:
    virtual ~VXAlertViewDelegate() = default;
    // index: 0 = close, 2 = "Free Coins".
    virtual void alertViewDidClickButtonAtIndex(VXAlertView* view, int index) = 0;
};

class VXAlertView : public eng::Sprite {
public:
    // Null (logged) when the board picture cannot be loaded.
    static VXAlertView* spriteWithFileName(const char* boardImage);

    virtual void initSprite() { listener = nullptr; }

    // Adds the message unless one is held; entering the stage forgets the
    // held one, so one more message may be set afterwards.
    void setTextMessage(const char* text);
    void clickMenuButton(eng::Ref* sender);
    void closeMenu();

    void onEnter() override;

    eng::TextLabel* getMessageLabel() const { return messageLabel; }

    VXAlertViewDelegate* listener = nullptr;  // not retained; set by the owner

    static constexpr int kCloseTag = 1000;
    static constexpr int kFreeCoinsTag = 1002;
    static constexpr int kShrinkActionTag = 0x5A1E;

private:
    eng::TextLabel* messageLabel = nullptr;
    bool built_ = false;  // the buttons are added on the first entering only
};
