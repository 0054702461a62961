#pragma once
// The strip along the top of the drawing scene: back, pen, stamp and eraser
// buttons, left to right. The pen button shows the current pen type as an
// icon tinted with the current colour, the stamp button the current stamp,
// and the active tool's button keeps its selected look. The bar only shows
// state: the drawing scene sets the indices and the selection, asks for the
// pen or stamp button to be rebuilt and hooks its own callbacks on the new
// buttons (a rebuilt button has no targets).
//
// The index setters only store; the buttons change on the matching reload.
// All pictures are frames of the sheets the drawing scene loads.
#include "eng/ControlButton.h"
#include "eng/Node.h"

namespace BriselDraw {

// A tool button that never shows a highlighted background: pressed, a
// selected button keeps its selected look and an unselected one its
// normal look.
class DrawTopBarButton : public eng::ControlButton {
public:
    static DrawTopBarButton* create();
    void setSelected(bool selected) override;
    void setHighlighted(bool highlighted) override;
};

class DrawTopBar : public eng::Layer {
public:
    enum SelectedButtonType { kSelectedNone = -1, kSelectedPen = 0, kSelectedStamp = 1, kSelectedEraser = 2 };

    static DrawTopBar* create(float width, float height);
    virtual bool initWithWidthAndHeight(float width, float height);

    virtual eng::ControlButton* getBackButton() const { return back_; }
    virtual void setBackButton(eng::ControlButton* button) { back_ = button; }
    virtual eng::ControlButton* getPenButton() const { return pen_; }
    virtual void setPenButton(eng::ControlButton* button) { pen_ = button; }
    virtual eng::ControlButton* getStampButton() const { return stamp_; }
    virtual void setStampButton(eng::ControlButton* button) { stamp_ = button; }
    virtual eng::ControlButton* getEraserButton() const { return eraser_; }
    virtual void setEraserButton(eng::ControlButton* button) { eraser_ = button; }
    virtual int getSelectedButtonType() const { return selected_; }
    // Deselects the old type's button and selects the new one's; the same
    // type again changes nothing; -1 names no button.
    virtual void setSelectedButtonType(int type);
    virtual int getPenTypeSelectedIndex() const { return penType_; }
    virtual void setPenTypeSelectedIndex(int index) { penType_ = index; }
    virtual int getPenColorSelectedIndex() const { return penColor_; }
    virtual void setPenColorSelectedIndex(int index) { penColor_ = index; }
    virtual int getStampSelectedIndex() const { return stampIndex_; }
    virtual void setStampSelectedIndex(int index) { stampIndex_ = index; }

    void reloadBackButton();
    void reloadPenButton();
    void reloadStampButton();
    void reloadEraserButton();

private:
    eng::ControlButton* buttonForType(int type) const;
    // Replaces `slot` (removed with clean-up) by `button` placed at x.
    void place(eng::ControlButton*& slot, eng::ControlButton* button, float x);

    // Children of the bar, not retained here.
    eng::ControlButton* back_ = nullptr;
    eng::ControlButton* pen_ = nullptr;
    eng::ControlButton* stamp_ = nullptr;
    eng::ControlButton* eraser_ = nullptr;
    int selected_ = kSelectedNone;
    int penType_ = 0;
    int penColor_ = 0;
    int stampIndex_ = 0;
};

}  // namespace BriselDraw
