#pragma once
// The dialog that closes a treatment: the visit's reward counts up from 0 on
// the board while it is paid, the first visit is marked done and one owned
// piece is used up for every piece the room's tool list needs. Its OK
// button tells the listener (the treatment scene, which then shows the
// result scene) and closes the dialog. Built on the hospital dialog frame.
#include <string>

#include "eng/MenuItem.h"
#include "eng/Node.h"
#include "eng/Ref.h"
#include "eng/Sprite.h"
#include "kit/base/VXPopLayer.h"

class TZImageLabelSpriteFormated;

// The listener of the dialog's buttons.
class UI_CongratulationsDelegate {
public:
    virtual void okCongratulationsAlert() = 0;
    virtual void closeCongratulationsAlert() = 0;
};

// A plain record (a text and two numbers) kept beside the dialog.
class ToolItemInfoClass : public eng::Ref {
public:
    static ToolItemInfoClass* create() { return eng::createAutoreleased<ToolItemInfoClass>(); }
    bool init() { return true; }

    std::string name;
    int index = 0;
    int count = 0;
};

class UI_Congratulations : public eng::Layer {
public:
    // `flag` is kept but changes nothing. Null when set-up fails.
    static UI_Congratulations* create(bool flag);
    virtual bool init(bool flag);
    // Pays the reward, marks the first visit done and uses up the tools, all
    // stored with one flush; the reward is counted up on the board. Only the
    // first entrance pays (the dialog may enter again when a scene pushed
    // over it is popped).
    void onEnter() override;

    void setCongratulationsDelegate(UI_CongratulationsDelegate* listener) { delegate = listener; }
    UI_CongratulationsDelegate* getCongratulationsDelegate() const { return delegate; }

    // OK: sound, the listener, then the dialog leaves its parent.
    void clickOK(eng::Ref* sender);
    // Close (the button is hidden): sound, the dialog leaves, then the listener.
    void clickClose(eng::Ref* sender);

    // Takes one owned piece for every piece the room's list needs (never
    // below 0) and marks the room's treatment made; ends with a flush.
    void deduceTheToolsNum();
    // Asks the host for a Chartboost ad (0.7 s after entering the stage).
    void loadCB(float dt = 0);

    // Coins the visit pays in room `door`: 180, 300, 420 or 540 for rooms
    // 1 to 4, 0 for any other.
    static int rewardForDoor(int door);
    static constexpr int kLargestReward = 540;
    static constexpr int kCoinsCeiling = 999999999;
    static constexpr int kOwnedCeiling = 999999;

    bool getFlag() const { return flag; }
    bool hasPaid() const { return paid_; }
    VXUI::VXPopLayer* getPopLayer() const { return popLayer; }
    eng::Sprite* getBoard() const { return board_; }
    TZImageLabelSpriteFormated* getRewardLabel() const { return rewardLabel; }
    eng::MenuItem* getOkItem() const { return okItem_; }
    eng::MenuItem* getCloseItem() const { return closeItem_; }

protected:
    float imageScale = 0.5f;
    VXUI::VXPopLayer* popLayer = nullptr;  // a child of the dialog
    bool flag = false;
    UI_CongratulationsDelegate* delegate = nullptr;  // not retained
    TZImageLabelSpriteFormated* rewardLabel = nullptr;  // on the board

private:
    // Sets the used-up counts and the make key in memory; the caller flushes.
    void useUpTools();

    eng::Sprite* board_ = nullptr;        // in the shield
    eng::MenuItem* okItem_ = nullptr;     // in the board's menu
    eng::MenuItem* closeItem_ = nullptr;  // in the board's menu, hidden
    bool paid_ = false;
    bool closed_ = false;
};
