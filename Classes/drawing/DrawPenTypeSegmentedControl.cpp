/*
 * Builds a row of five buttons, each with a normal and a disabled background that carry their own
 * copies of the pen picture, and keeps one button selected. init makes the parts and selects the
 * first segment; a touch then runs through segButtonPressedCallback into setSelectedIndex, which
 * swaps the enabled states, and on to the listener. The colour setters tint both copies, so a
 * preview keeps its colour when its button changes look. They work on the pointers that init
 * stores, so they have no effect before it has run.
 */
#include "drawing/DrawPenTypeSegmentedControl.h"

#include <new>

#include "drawing/DrawPickerParts.h"
#include "shell/Globals.h"

namespace BriselDraw {

namespace {

// The selected segment is the disabled one, so its picture shows larger: 0.82 against 0.58.
constexpr float kNormalScale = 0.58f;
constexpr float kDisabledScale = 0.82f;

struct Segment {
    const char* normal;
    const char* disabled;
    float x;
};
// The x values are button centres before scaling. The outer two lie 27 from the ends of the 264
// wide row (264 - 237 = 27), and the three middle segments share one pair of frames.
const Segment kSegments[5] = {
    {"draw_uiz.png", "draw_uizd.png", 27},  {"draw_uizj.png", "draw_uizjd.png", 80},
    {"draw_uizj.png", "draw_uizjd.png", 132}, {"draw_uizj.png", "draw_uizjd.png", 184},
    {"draw_uiy.png", "draw_uiyd.png", 237},
};

}  // namespace

DrawPenTypeSegmentedControl* DrawPenTypeSegmentedControl::create() {
    return eng::createAutoreleased<DrawPenTypeSegmentedControl>();
}

bool DrawPenTypeSegmentedControl::init() {
    if (!eng::Node::init()) return false;
    const float s = QNConstant::s_scale;
    setContentSize(eng::Size(264 * s, 54 * s));
    for (int i = 0; i < 5; ++i) {
        // Index 0 is the normal look and 1 the disabled one, the same order as in the sprite
        // arrays. A missing background stays null: addCentred then adds nothing and the button is
        // made without that look.
        eng::NineSliceSprite* looks[2] = {picker::background(kSegments[i].normal),
                                          picker::background(kSegments[i].disabled)};
        for (int look = 0; look < 2; ++look) {
            eng::NineSliceSprite* bg = looks[look];
            const float scale = look == 0 ? kNormalScale : kDisabledScale;
            // Pointers are kept just for the parts that a colour setter tints later. The last pen
            // has no such part, so nothing is stored for it.
            switch (i) {
                case 0:
                    normalColour_[look] = picker::addCentred(bg, "draw_qbicd.png", scale);
                    picker::addCentred(bg, "draw_qbic.png", scale);
                    break;
                case 1:
                    lightColour_[look] = picker::addCentred(bg, "draw_ygbicd.png", scale);
                    picker::addCentred(bg, "draw_ygbic.png", scale);
                    lightLight_[look] = picker::addCentred(bg, "draw_ygbicg.png", kNormalScale);
                    break;
                case 2:
                    doubleOutside_[look] = picker::addCentred(bg, "draw_ssicd1.png", scale);
                    doubleInside_[look] = picker::addCentred(bg, "draw_ssicd2.png", scale);
                    picker::addCentred(bg, "draw_ssic.png", scale);
                    break;
                case 3:
                    chalkColour_[look] = picker::addCentred(bg, "draw_fbicd.png", scale);
                    picker::addCentred(bg, "draw_fbic.png", scale);
                    break;
                default:
                    picker::addCentred(bg, "draw_sbic.png", scale);
                    break;
            }
        }
        HUPlusControlButton* button = HUPlusControlButton::create();
        if (!button) return false;
        if (looks[0]) {
            button->setBackgroundSpriteForState(looks[0], eng::ControlState::Normal);
            button->setPreferredSize(looks[0]->getOriginalSize());
        }
        if (looks[1]) button->setBackgroundSpriteForState(looks[1], eng::ControlState::Disabled);
        button->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
        button->setPosition(eng::Vec2(kSegments[i].x * s, 27 * s));
        button->setZoomOnTouchDown(false);
        button->addTargetWithActionForControlEvents(
            this, ENG_CONTROL(DrawPenTypeSegmentedControl::segButtonPressedCallback), eng::ControlEvent::TouchDown);
        addChild(button, 0);
        buttons_[i] = button;
    }
    // With -1 the call below is not taken for a repeat of the current index, and buttonAt(-1)
    // gives null, so no button is enabled as the previous one.
    selected_ = -1;
    setSelectedIndex(0);
    return true;
}

// Moves the disabled state from the old button to the new one. A repeated index or one outside 0
// to 4 leaves the selection as it is.
void DrawPenTypeSegmentedControl::setSelectedIndex(int index) {
    if (index == selected_) return;
    if (index < 0 || index > 4) return;  // only the five segments
    const int old = selected_;
    selected_ = index;
    if (HUPlusControlButton* before = buttonAt(old)) before->setEnabled(true);
    if (HUPlusControlButton* now = buttonAt(index)) now->setEnabled(false);
}

void DrawPenTypeSegmentedControl::segButtonPressedCallback(eng::Ref* sender, unsigned) {
    for (int i = 0; i < 5; ++i) {
        if (sender != buttons_[i]) continue;
        setSelectedIndex(i);
        // The selection is already changed here, so the listener reads the new index. The method
        // returns right after the call and touches no member again.
        if (listener_ && selector_) (listener_->*selector_)(this);
        return;
    }
}

void DrawPenTypeSegmentedControl::setNormalPenColor(eng::Color3B colour) {
    // A slot is null when its frame or background was missing, so each sprite is checked before it
    // is tinted.
    for (eng::Sprite* s : normalColour_)
        if (s) s->setColor(colour);
}

void DrawPenTypeSegmentedControl::setLightPenColor(eng::Color3B colour) {
    for (eng::Sprite* s : {lightColour_[0], lightLight_[0], lightColour_[1], lightLight_[1]})
        if (s) s->setColor(colour);
}

void DrawPenTypeSegmentedControl::setDoubleColorPenColor(eng::Color3B outside, eng::Color3B inside) {
    for (eng::Sprite* s : doubleOutside_)
        if (s) s->setColor(outside);
    for (eng::Sprite* s : doubleInside_)
        if (s) s->setColor(inside);
}

void DrawPenTypeSegmentedControl::setChalkPenColor(eng::Color3B colour) {
    for (eng::Sprite* s : chalkColour_)
        if (s) s->setColor(colour);
}

}  // namespace BriselDraw
