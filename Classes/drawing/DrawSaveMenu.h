#pragma once
// Two pieces of the colouring book that no screen opens yet (the owner
// allocates them and runs the set-up):
//
// DrawSaveMenu: a panel titled "Save and share" with four large buttons
// (album, Twitter, Facebook, mail, a two-by-two grid) and a close button.
// It saves and shares nothing itself: each button, and the back key for
// close, calls its own selector on the listener (not retained) with the
// menu as sender, when both are set. It never removes itself.
//
// DrawBgTypeSegmentedControl: plain colour or picture as a two-segment
// selection (the selected segment shows its disabled look, selected on
// touch-down), plus a button asking for a photo from the album (on release
// inside). Reports a changed selection and an album request to a listener.
#include "drawing/HUControlButtons.h"
#include "eng/Node.h"
#include "eng/Selectors.h"

namespace BriselDraw {

class DrawSaveMenu : public eng::Layer {
public:
    bool init() override;
    void keyBackClicked() override;

    // A property nothing fills; the set-up's close button is not stored here.
    virtual eng::ControlButton* getCloseButton() const { return closeButton_; }
    virtual void setCloseButton(eng::ControlButton* button) { closeButton_ = button; }
    virtual eng::Ref* getListener() const { return listener_; }
    virtual void setListener(eng::Ref* listener) { listener_ = listener; }
    virtual eng::SEL_CallFuncO getCloseSelector() const { return close_; }
    virtual void setCloseSelector(eng::SEL_CallFuncO s) { close_ = s; }
    virtual eng::SEL_CallFuncO getSaveToAlbumSelector() const { return album_; }
    virtual void setSaveToAlbumSelector(eng::SEL_CallFuncO s) { album_ = s; }
    virtual eng::SEL_CallFuncO getShareToTwitterSelector() const { return twitter_; }
    virtual void setShareToTwitterSelector(eng::SEL_CallFuncO s) { twitter_ = s; }
    virtual eng::SEL_CallFuncO getShareToFacebookSelector() const { return facebook_; }
    virtual void setShareToFacebookSelector(eng::SEL_CallFuncO s) { facebook_ = s; }
    virtual eng::SEL_CallFuncO getShareWithMailSelector() const { return mail_; }
    virtual void setShareWithMailSelector(eng::SEL_CallFuncO s) { mail_ = s; }

    void closeButtonPressedCallback(eng::Ref* sender, unsigned event);
    void albumButtonPressedCallback(eng::Ref* sender, unsigned event);
    void twitterBtnPressedCallback(eng::Ref* sender, unsigned event);
    void facebookBtnPressedCallback(eng::Ref* sender, unsigned event);
    void mailBtnPressedCallback(eng::Ref* sender, unsigned event);

    // The buttons as built, left to right and top to bottom (tests, owners).
    HUMenuControlButton* builtCloseButton() const { return builtClose_; }
    HUMenuControlButton* shareButton(int index) const { return index >= 0 && index < 4 ? share_[index] : nullptr; }

private:
    void tell(eng::SEL_CallFuncO selector);

    eng::ControlButton* closeButton_ = nullptr;
    eng::Ref* listener_ = nullptr;  // not retained
    eng::SEL_CallFuncO close_ = nullptr, album_ = nullptr, twitter_ = nullptr, facebook_ = nullptr, mail_ = nullptr;
    HUMenuControlButton* builtClose_ = nullptr;  // children
    HUMenuControlButton* share_[4] = {};
};

class DrawBgTypeSegmentedControl : public eng::Node {
public:
    bool init() override;

    virtual int getSelectedIndex() const { return selected_; }
    // 0 plain colour, 1 picture; the current index again changes nothing.
    virtual void setSelectedIndex(int index);
    virtual eng::Ref* getListener() const { return listener_; }
    virtual void setListener(eng::Ref* listener) { listener_ = listener; }
    virtual eng::SEL_CallFuncO getValueChangedSelector() const { return valueChanged_; }
    virtual void setValueChangedSelector(eng::SEL_CallFuncO s) { valueChanged_ = s; }
    virtual eng::SEL_CallFuncO getSysAlbumCallSelector() const { return album_; }
    virtual void setSysAlbumCallSelector(eng::SEL_CallFuncO s) { album_ = s; }
    virtual HUPlusControlButton* getPureColorButton() const { return pure_; }
    virtual void setPureColorButton(HUPlusControlButton* b) { pure_ = b; }
    virtual HUPlusControlButton* getImageButton() const { return image_; }
    virtual void setImageButton(HUPlusControlButton* b) { image_ = b; }
    virtual HUMenuControlButton* getSysAlbumButton() const { return sysAlbum_; }
    virtual void setSysAlbumButton(HUMenuControlButton* b) { sysAlbum_ = b; }

    void segButtonPressedCallback(eng::Ref* sender, unsigned event);

private:
    eng::Ref* listener_ = nullptr;  // not retained
    eng::SEL_CallFuncO valueChanged_ = nullptr, album_ = nullptr;
    HUPlusControlButton* pure_ = nullptr;  // children
    HUPlusControlButton* image_ = nullptr;
    HUMenuControlButton* sysAlbum_ = nullptr;
    int selected_ = -1;
};

}  // namespace BriselDraw
