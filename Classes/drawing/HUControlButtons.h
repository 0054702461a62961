#pragma once
// The colouring book's buttons.
//
// HUMenuControlButton: the engine's control button claiming its touches at
// priority -128, so that it works inside the book's modal pop-up layers
// (registered after the pop layer, it is asked first) and above the kit's
// menus. Each of its four set-ups runs the engine's own and then sets that
// priority.
//
// BriselDraw::HUPlusControlButton: a HUMenuControlButton for segmented
// controls and selection lists, which select on touch-down and show the
// chosen item disabled at once: its touch end leaves a disabled button
// alone (no state change, no highlight change, no event), so the engine's
// usual touch end cannot put the fresh selection back to normal.
#include <string>

#include "eng/ControlButton.h"
#include "eng/NineSliceSprite.h"

class HUMenuControlButton : public eng::ControlButton {
public:
    static HUMenuControlButton* create();
    // The set-up's answer is not checked by these three.
    static HUMenuControlButton* create(eng::NineSliceSprite* background);
    static HUMenuControlButton* create(eng::Node* label, eng::NineSliceSprite* background);
    static HUMenuControlButton* create(const std::string& title, const std::string& fontName, float fontSize);

    bool init() override;
    bool initWithBackgroundSprite(eng::NineSliceSprite* background) override;
    bool initWithLabelAndBackgroundSprite(eng::Node* label, eng::NineSliceSprite* background) override;
    bool initWithTitleAndFontNameAndFontSize(const std::string& title, const std::string& fontName,
                                             float fontSize) override;

    static constexpr int kTouchPriority = -128;
};

namespace BriselDraw {

class HUPlusControlButton : public HUMenuControlButton {
public:
    static HUPlusControlButton* create();
    void onTouchEnded(eng::Touch* touch) override;
};

}  // namespace BriselDraw
