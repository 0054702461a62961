#pragma once
// The row of five pen buttons at the top of the pen picker: pencil,
// highlighter, two-colour pen, chalk, random-colour pen (segment index =
// pen type). Each shows a small picture of its pen whose coloured part is
// tinted with that pen's current colour, so the row previews the colours.
// Exactly one segment is selected; it shows its disabled look and cannot be
// pressed again. A touch going down on another segment selects it at once
// and tells the listener (not retained), which reads getSelectedIndex().
// setSelectedIndex from code is not reported.
#include "drawing/HUControlButtons.h"
#include "eng/Node.h"
#include "eng/Selectors.h"
#include "eng/Sprite.h"

namespace BriselDraw {

class DrawPenTypeSegmentedControl : public eng::Node {
public:
    static DrawPenTypeSegmentedControl* create();
    bool init() override;

    virtual int getSelectedIndex() const { return selected_; }
    virtual void setSelectedIndex(int index);
    virtual eng::Ref* getListener() const { return listener_; }
    virtual void setListener(eng::Ref* listener) { listener_ = listener; }
    virtual eng::SEL_CallFuncO getValueChangedSelector() const { return selector_; }
    virtual void setValueChangedSelector(eng::SEL_CallFuncO selector) { selector_ = selector; }

    virtual HUPlusControlButton* getNormalPenButton() const { return buttons_[0]; }
    virtual HUPlusControlButton* getLightPenButton() const { return buttons_[1]; }
    virtual HUPlusControlButton* getDoubleColorPenButton() const { return buttons_[2]; }
    virtual HUPlusControlButton* getChalkPenButton() const { return buttons_[3]; }
    virtual HUPlusControlButton* getRandomColorPenButton() const { return buttons_[4]; }
    HUPlusControlButton* buttonAt(int index) const { return index >= 0 && index < 5 ? buttons_[index] : nullptr; }

    // The tinted overlays, normal (N) and disabled (D) look.
    eng::Sprite* getNormalPenColorSprN() const { return normalColour_[0]; }
    eng::Sprite* getLightPenColorSprN() const { return lightColour_[0]; }
    eng::Sprite* getLightPenLightSprN() const { return lightLight_[0]; }
    eng::Sprite* getDoubleColorPenColor1SprN() const { return doubleOutside_[0]; }
    eng::Sprite* getDoubleColorPenColor2SprN() const { return doubleInside_[0]; }
    eng::Sprite* getChalkPenColorSprN() const { return chalkColour_[0]; }
    eng::Sprite* getNormalPenColorSprD() const { return normalColour_[1]; }
    eng::Sprite* getLightPenColorSprD() const { return lightColour_[1]; }
    eng::Sprite* getLightPenLightSprD() const { return lightLight_[1]; }
    eng::Sprite* getDoubleColorPenColor1SprD() const { return doubleOutside_[1]; }
    eng::Sprite* getDoubleColorPenColor2SprD() const { return doubleInside_[1]; }
    eng::Sprite* getChalkPenColorSprD() const { return chalkColour_[1]; }

    void segButtonPressedCallback(eng::Ref* sender, unsigned event);
    void setNormalPenColor(eng::Color3B colour);
    void setLightPenColor(eng::Color3B colour);
    void setDoubleColorPenColor(eng::Color3B outside, eng::Color3B inside);
    void setChalkPenColor(eng::Color3B colour);

private:
    eng::Ref* listener_ = nullptr;  // not retained
    eng::SEL_CallFuncO selector_ = nullptr;
    HUPlusControlButton* buttons_[5] = {};  // children
    // [0] normal look, [1] disabled look; children of the backgrounds.
    eng::Sprite* normalColour_[2] = {};
    eng::Sprite* lightColour_[2] = {};
    eng::Sprite* lightLight_[2] = {};
    eng::Sprite* doubleOutside_[2] = {};
    eng::Sprite* doubleInside_[2] = {};
    eng::Sprite* chalkColour_[2] = {};
    int selected_ = -1;
};

}  // namespace BriselDraw
