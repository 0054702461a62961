#pragma once
// One item of the whack game: an image menu item that rests hidden in its
// hole, rises with a kind's picture, can be hit while up, and sinks back.
//
// States: 1 down in the hole, 2 moving (rising, sinking, being hit), 0 up and
// tappable. An item is "in use" from the moment a wave picks it until it is
// back down, so a wave never lifts it twice. A hit has two halves (the item
// fading, the points floating); the item goes back to its hole when both
// have ended.
#include "eng/MenuItem.h"
#include "eng/Node.h"

class MiniGameWhackItem : public eng::ImageMenuItem {
public:
    static MiniGameWhackItem* createCardItem(const char* normal, const char* selected, const char* disabled,
                                             eng::Ref* target, eng::SEL_MenuHandler selector);
    bool init() override { return eng::ImageMenuItem::init(); }
    virtual void initSprite();

    void initCardPicType(int kind);
    void setInitPosition(const eng::Vec2& p) { initPosition_ = p; }
    const eng::Vec2& getInitPosition() const { return initPosition_; }

    // Shows the kind's picture on both images.
    void showPicture(const char* file);

    void goOut(const eng::Vec2& offset, int seconds);
    void goOutCallBack();
    void goOutCallBackEnd();
    void goIn(const eng::Vec2& offset);
    void goInCallBack();

    void bSelectedAndFadeOut();
    void displayBoomAction();
    // The points floating up from the item; answers them.
    int displayScore();
    void bSelectedAndFadeOutCallBack();
    void displayScoreEndCallBack(eng::Node* scoreNode);

    int state = 1;
    int kind = 255;
    bool inUse = false;
    bool shield = true;
    bool scoreDone = true;
    bool fadeDone = true;

private:
    void putBack();
    eng::Vec2 initPosition_;
};
