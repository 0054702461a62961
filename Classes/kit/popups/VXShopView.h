#pragma once
// A small free-coins board: a "Get Free Coins" button (which does nothing
// yet) and a back button. It pops in on entering the stage; back shrinks it
// away and removes its holder (the node it was added to, e.g. a pop layer).
#include "eng/Sprite.h"

class VXShopView : public eng::Sprite {
public:
    // Null (logged) when the board picture cannot be loaded.
    static VXShopView* spriteWithFileName(const char* boardImage);

    virtual void initSprite() {}

    void clickMenuButton(eng::Ref* sender);
    void clickBack(eng::Ref* sender = nullptr);
    void closeMenu();
    void removeMenu();

    void onEnter() override;

    static constexpr int kOfferTag = 1001;
    static constexpr int kShrinkActionTag = 0x5A0F;

private:
    bool built_ = false;  // the buttons are added on the first entering only
};
