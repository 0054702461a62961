#pragma once
// A small tip with an OK and a close button, both of which only close it.
// Built on the hospital dialog frame, with the shield left unanchored and a
// slower (0.3 s) pop-in of the board. No screen opens it yet; an opener adds
// it to its running scene and may hand it a listener.
#include "eng/MenuItem.h"
#include "eng/Node.h"
#include "eng/Sprite.h"
#include "kit/base/VXPopLayer.h"

// Named by the dialog's listener slot only: the dialog calls none of it.
class UI_LevelTipDialogDelegate {
public:
    virtual ~UI_LevelTipDialogDelegate() = default;
};

class UI_LevelTipDialog : public eng::Layer {
public:
    static UI_LevelTipDialog* create();
    bool init() override;

    void setLevelTipDelegate(UI_LevelTipDialogDelegate* listener) { delegate = listener; }
    UI_LevelTipDialogDelegate* getLevelTipDelegate() const { return delegate; }

    // Each plays "sub_button.wav" and removes the dialog with clean-up.
    void clickOK(eng::Ref* sender);
    void clickClose(eng::Ref* sender);

    VXUI::VXPopLayer* getPopLayer() const { return popLayer; }
    eng::Sprite* getBoard() const { return board_; }
    eng::MenuItem* getOkItem() const { return okItem_; }
    eng::MenuItem* getCloseItem() const { return closeItem_; }
    float getImageScale() const { return imageScale; }

    static constexpr float kPopDuration = 0.3f;

protected:
    float imageScale = 0.5f;
    VXUI::VXPopLayer* popLayer = nullptr;          // a child of the dialog
    UI_LevelTipDialogDelegate* delegate = nullptr;  // not retained, never called

private:
    void close();
    // Owned by the board (not retained here).
    eng::Sprite* board_ = nullptr;
    eng::MenuItem* okItem_ = nullptr;
    eng::MenuItem* closeItem_ = nullptr;
};
