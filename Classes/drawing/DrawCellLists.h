#pragma once
// The pickers' grids of cells: DrawPensListLayer (the colours of one pen
// type, four rows of six; one cell for the random-colour pen) and
// DrawStampsListLayer (the 24 stamps, six rows of four). Both share the
// grid: an array of plus buttons laid out row by row from the top, cell
// i tagged 10086 + i; a touch going down on a cell selects it at once (the
// selected cell shows its disabled look and takes no touches) and tells the
// listener (not retained), which reads getSelectedIndex(). Selecting from
// code is not reported.
#include <vector>

#include "drawing/HUControlButtons.h"
#include "eng/Node.h"
#include "eng/RefContainers.h"
#include "eng/Selectors.h"

namespace BriselDraw {

class DrawCellGrid : public eng::Node {
public:
    static constexpr int kFirstCellTag = 10086;

    ~DrawCellGrid() override;

    virtual eng::Ref* getListener() const { return listener_; }
    virtual void setListener(eng::Ref* listener) { listener_ = listener; }
    virtual eng::SEL_CallFuncO getValueChangedSelector() const { return selector_; }
    virtual void setValueChangedSelector(eng::SEL_CallFuncO selector) { selector_ = selector; }
    virtual int getSelectedIndex() const { return selected_; }
    // Stores the index, enables every cell and disables the one at index.
    virtual void setSelectedIndex(int index);
    virtual eng::RefArray* getAllButtons() const { return buttons_; }
    // Replaces the cells: the old ones leave at once (their array goes at
    // the end of the frame), the new ones are added in order. Null is
    // ignored.
    virtual void setAllButtons(eng::RefArray* buttons);
    virtual const std::vector<int>& getLayout() const { return layout_; }
    // Cells per row, first row at the top; centres the cells in their places.
    virtual void setLayout(const std::vector<int>& rows);

    HUPlusControlButton* cellAt(int index) const;
    void penCellSelectedCallback(eng::Ref* sender, unsigned event);

protected:
    // A cell on its two backgrounds (the disabled one may be null), sized to
    // the normal one, reporting its touch-down here.
    HUPlusControlButton* makeCell(eng::NineSliceSprite* normal, eng::NineSliceSprite* disabled, int index);

    eng::Ref* listener_ = nullptr;  // not retained
    eng::SEL_CallFuncO selector_ = nullptr;
    eng::RefArray* buttons_ = nullptr;  // retained
    int selected_ = 0;
    std::vector<int> layout_;
};

class DrawPensListLayer : public DrawCellGrid {
public:
    enum PenType { kNone = -1, kNormalPen = 0, kLightPen = 1, kDoubleColorPen = 2, kChalkPen = 3, kRandomColorPen = 4 };

    static DrawPensListLayer* create(float width, float height);
    virtual bool initWithWidthAndHeight(float width, float height);
    virtual int getPenType() const { return penType_; }
    // Rebuilds the cells for the type (the same type again: nothing); no
    // cell is disabled until setSelectedIndex.
    virtual void setPenType(int type);

private:
    int penType_ = kNone;
};

class DrawStampsListLayer : public DrawCellGrid {
public:
    static DrawStampsListLayer* create(float width, float height);
    virtual bool initWithWidthAndHeight(float width, float height);
    void loadButtons();
};

}  // namespace BriselDraw
