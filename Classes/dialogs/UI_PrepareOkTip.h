#pragma once
// The small modal tip of the tool preparation: every piece the treatment
// needs is owned. Its one button (there is no close button) tells the
// listener and closes the tip. Built on the hospital dialog frame.
#include "eng/MenuItem.h"
#include "eng/Node.h"
#include "eng/Sprite.h"
#include "kit/base/VXPopLayer.h"

// The listener of the tip's button. `flag` is the variant the tip was
// opened with.
class UI_PrepareOkTipDelegate {
public:
    virtual void prepareOkTipAlert(bool flag) = 0;
};

class UI_PrepareOkTip : public eng::Layer {
public:
    // flag false: "everything is ready" (the variant the game opens);
    // flag true: the variant with the tips picture. Null when set-up fails.
    static UI_PrepareOkTip* create(UI_PrepareOkTipDelegate* delegate, bool flag);
    virtual bool init(UI_PrepareOkTipDelegate* delegate, bool flag);

    // The button: sound, then the listener (when set) with the flag, then
    // the tip leaves its parent.
    void clickOK(eng::Ref* sender);

    bool getFlag() const { return flag; }
    UI_PrepareOkTipDelegate* getDelegate() const { return delegate; }
    void setDelegate(UI_PrepareOkTipDelegate* listener) { delegate = listener; }
    VXUI::VXPopLayer* getPopLayer() const { return popLayer; }
    eng::Sprite* getBoard() const { return board_; }
    eng::Sprite* getTitle() const { return title_; }
    eng::Sprite* getTipsPicture() const { return tipsPicture_; }
    eng::MenuItem* getOkItem() const { return okItem_; }

protected:
    float imageScale = 0.5f;
    VXUI::VXPopLayer* popLayer = nullptr;  // a child of the tip
    bool flag = false;
    UI_PrepareOkTipDelegate* delegate = nullptr;  // not retained

private:
    // Owned by the board (not retained here).
    eng::Sprite* board_ = nullptr;
    eng::Sprite* title_ = nullptr;
    eng::Sprite* tipsPicture_ = nullptr;
    eng::MenuItem* okItem_ = nullptr;
};
