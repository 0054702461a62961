#pragma once
// The daily-bonus overlay: a dimmed screen, a board and three closed boxes
// that slide in from below. The child picks one box; it flies to the middle,
// opens and shows 10, 30 or 50 coins, the other two boxes show what they
// held, and after two seconds the overlay slides away and removes itself.
// The child cannot close it otherwise: every touch beside the boxes falls on
// its modal layer.
//
// The bonus counts as taken at the tap: the new bonus time, the new count
// and the coins are written and flushed together in that moment, so stopping
// the app while the box opens loses nothing. Then
// "NOTIFICATION_BONUSBUTTON_REFRESH" is posted (the bonus buttons go back to
// waiting and reschedule the reminders); when the box has opened,
// "NOTIFICATION_COINS_NUM_CHANGE" is posted for the coin counters.
//
// How a scene uses it (the hall's bonus button callback):
//
//     if (TZ_BonusLayer* bonus = TZ_BonusLayer::create())   // null on failure
//         eng::Director::getInstance()->getRunningScene()->addChild(bonus, 50);
//
// Keep no pointer to it: it removes itself when it is done.
//
// Pictures (folder "bonus/"): "sbox.png" (board), "box1.png" (closed box),
// "box2.png", "box3.png", "box4.png" (opened with 10, 30, 50 coins),
// "guang.png" (glow), "jia.png" (plus), "jb.png" (coin), "0.png".."9.png".
#include <vector>

#include "eng/Menu.h"
#include "eng/MenuItem.h"
#include "eng/Node.h"
#include "eng/Sprite.h"
#include "kit/base/VXPopLayer.h"

class TZ_BonusLayer : public eng::Layer {
public:
    // A new autoreleased overlay with three closed boxes, sliding in; null
    // when set-up fails or the box pictures are missing (an overlay without
    // boxes could never be closed).
    static TZ_BonusLayer* create();
    ~TZ_BonusLayer() override;
    bool init() override;

    // Uniform in [lo, hi] from the engine's arc4random stand-in: draws
    // u32() mod (hi + 1) again while the draw is below lo.
    static int createRandomInt(int lo, int hi);

    // A box was tapped (the menu's callback).
    void OpenBox(eng::Ref* sender);
    void boxMoveEnd();
    void boxOpenEnd();
    void addCoinsMoveEnd();
    void layerEnterActionEnd();
    void boxLayerMoveEnd();
    // Stores the bonus time (now, whole seconds), the count + 1 (never past
    // ten) and the coins + amount in one flush, then posts the button
    // refresh.
    void CountDownAgain();

    // The coins of a box for the number of bonuses taken before it and a
    // draw r in 1..100.
    static int amountFor(int bonusesTaken, int r);

    VXUI::VXPopLayer* getModalLayer() const { return modalLayer_; }
    eng::Layer* getBoxLayer() const { return boxLayer_; }
    eng::Menu* getBoxMenu() const { return boxMenu_; }
    eng::Sprite* getOpenedBox() const { return openedBox_; }
    const std::vector<eng::MenuItem*>& getBoxes() const { return boxes_; }
    int getBoxCount() const { return boxCount_; }
    int getAmount() const { return amount_; }
    int getChosenTag() const { return chosenTag_; }
    float getPictureScale() const { return s_; }

    static constexpr int kFirstBoxTag = 10;

private:
    bool buildBoxes();
    void setBoxesEnabled(bool enabled);

    VXUI::VXPopLayer* modalLayer_ = nullptr;  // child
    eng::Layer* boxLayer_ = nullptr;          // child
    eng::Menu* boxMenu_ = nullptr;            // child of the box layer
    eng::Sprite* openedBox_ = nullptr;        // child of the box layer
    std::vector<eng::MenuItem*> boxes_;       // retained
    int boxCount_ = 0;
    int amount_ = 0;
    float s_ = 1.0f;
    int chosenTag_ = 0;
};
