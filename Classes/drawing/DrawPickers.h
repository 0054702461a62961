#pragma once
// The colouring book's two pickers, each shown by the drawing scene inside
// a drop-down pop layer and reporting to one listener (not retained) through
// member callbacks taking the picker as sender; a call is made only when
// both the listener and its selector are set.
//
// DrawPensMenu, the pen picker: a board with a title sticker naming the pen
// type under a row of stars, the pen-type segments, a width slider with a
// brush preview, the colour grid of the pen type and a close button. It
// edits a DataControl record mirroring the scene's pen settings:
//   pen-type pick      -> pen-style-changed (the picker stays open)
//   colour pick        -> pen-style-changed, then close
//   slider move        -> nothing (the record is read on close)
//   close or back key  -> close
//
// DrawStampsMenu, the stamp picker: a board with the title "Stamp", the
// stars, the 24 stamps and a close button:
//   stamp pick         -> stamp-changed, then close
//   close or back key  -> close
#include "drawing/DrawCellLists.h"
#include "drawing/DrawPenTypeSegmentedControl.h"
#include "drawing/HUSticker.h"
#include "eng/Node.h"
#include "eng/Selectors.h"
#include "eng/Slider.h"
#include "eng/Sprite.h"
#include "eng/TextLabel.h"

namespace BriselDraw {

// Three stars over a picker's title.
class StarsBar : public eng::Node {
public:
    static StarsBar* create();
    bool init() override;
};

class DrawPensMenu : public eng::Layer {
public:
    struct DataControl {
        int penType = 0;
        int normalPenColorIndex = 0;
        int lightPenColorIndex = 0;
        int doubleColorPenColorIndex = 0;
        int chalkPenColorIndex = 0;
        float normalPenScale = 0;
        float lightPenScale = 0;
        float doubleColorPenScale = 0;
        float chalkPenScale = 0;
        float randomColorPenScale = 0;
    };

    static DrawPensMenu* create();
    bool init() override;
    void keyBackClicked() override;

    virtual eng::Ref* getListener() const { return listener_; }
    virtual void setListener(eng::Ref* listener) { listener_ = listener; }
    virtual eng::SEL_CallFuncO getPenStyleChangedSelector() const { return styleChanged_; }
    virtual void setPenStyleChangedSelector(eng::SEL_CallFuncO selector) { styleChanged_ = selector; }
    virtual eng::SEL_CallFuncO getCloseSelector() const { return close_; }
    virtual void setCloseSelector(eng::SEL_CallFuncO selector) { close_ = selector; }
    virtual DrawPenTypeSegmentedControl* getPenTypeSegmentedControl() const { return segments_; }
    virtual eng::Slider* getPenWidthSlider() const { return slider_; }
    virtual eng::Sprite* getPenWidthIndicator() const { return indicator_; }
    virtual DrawPensListLayer* getDrawPensListLayer() const { return list_; }
    virtual HUSticker* getTitleSticker() const { return title_; }
    eng::TextLabel* getTitleLabel() const { return titleLabel_; }
    eng::ControlButton* getCloseButton() const { return closeButton_; }

    // Shows the record: segment, segment colours, the pen type's colours with
    // its colour selected, slider, preview and title. Not reported.
    void setDataControl(const DataControl& data);

    void closeButtonPressedCallback(eng::Ref* sender, unsigned event);
    void penTypeSegmentedControlValueChangedCallback(eng::Ref* sender);
    void drawPensListLayerValueChangedCallback(eng::Ref* sender);
    void penWidthSliderValueChangedCallback(eng::Ref* sender, unsigned event);

    // The width scale for slider value v, and back, by pen type: the
    // highlighter and two-colour pen get half the others' scale.
    static float scaleForValue(int penType, float v);
    static float valueForScale(int penType, float s);

    DataControl dataControl;

private:
    void tell(eng::SEL_CallFuncO selector);
    float* scaleOf(int penType);
    void showWidthOf(int penType, float s);
    void setTitle(const char* key);

    eng::Ref* listener_ = nullptr;  // not retained
    eng::SEL_CallFuncO styleChanged_ = nullptr;
    eng::SEL_CallFuncO close_ = nullptr;
    // Children of the board.
    DrawPenTypeSegmentedControl* segments_ = nullptr;
    eng::Slider* slider_ = nullptr;
    eng::Sprite* indicator_ = nullptr;
    DrawPensListLayer* list_ = nullptr;
    HUSticker* title_ = nullptr;
    eng::TextLabel* titleLabel_ = nullptr;  // the sticker's sprite
    eng::ControlButton* closeButton_ = nullptr;  // a child of the picker
};

class DrawStampsMenu : public eng::Layer {
public:
    static DrawStampsMenu* create();
    bool init() override;
    void keyBackClicked() override;

    virtual eng::Ref* getListener() const { return listener_; }
    virtual void setListener(eng::Ref* listener) { listener_ = listener; }
    virtual eng::SEL_CallFuncO getStampChangedSelector() const { return stampChanged_; }
    virtual void setStampChangedSelector(eng::SEL_CallFuncO selector) { stampChanged_ = selector; }
    virtual eng::SEL_CallFuncO getCloseSelector() const { return close_; }
    virtual void setCloseSelector(eng::SEL_CallFuncO selector) { close_ = selector; }
    virtual int getSelectedIndex() const { return selected_; }
    // Stores the index and selects its cell; not reported.
    virtual void setSelectedIndex(int index);
    virtual DrawStampsListLayer* getDrawStampsListLayer() const { return list_; }
    eng::ControlButton* getCloseButton() const { return closeButton_; }

    void closeButtonPressedCallback(eng::Ref* sender, unsigned event);
    void drawStampsListLayerValueChangedCallback(eng::Ref* sender);

private:
    void tell(eng::SEL_CallFuncO selector);

    eng::Ref* listener_ = nullptr;  // not retained
    eng::SEL_CallFuncO stampChanged_ = nullptr;
    eng::SEL_CallFuncO close_ = nullptr;
    int selected_ = 0;
    DrawStampsListLayer* list_ = nullptr;         // a child of the board
    eng::ControlButton* closeButton_ = nullptr;  // a child of the picker
};

}  // namespace BriselDraw
