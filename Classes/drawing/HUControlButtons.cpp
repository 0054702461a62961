/*
 * Makes the book's menu buttons and gives them their touch priority, whichever set-up is used. The
 * factories that take arguments share one template that calls the matching virtual set-up, and
 * that override adds the priority after the engine's work. The variant for selection lists changes
 * only how a touch ends.
 */
#include "drawing/HUControlButtons.h"

#include <new>

namespace {

// Picks the set-up by the number of arguments at compile time: one is a background, two a label
// and a background, otherwise title, font name and size. The `if constexpr` is required, as the
// calls in the branches not taken would not compile with those arguments. Null comes back only
// when the allocation fails.
template <class T, class... Args>
T* madeUnchecked(Args&&... args) {
    T* button = new (std::nothrow) T();
    if (!button) return nullptr;
    button->autorelease();
    if constexpr (sizeof...(Args) == 1)
        button->initWithBackgroundSprite(args...);
    else if constexpr (sizeof...(Args) == 2)
        button->initWithLabelAndBackgroundSprite(args...);
    else
        button->initWithTitleAndFontNameAndFontSize(args...);
    return button;
}

}  // namespace

HUMenuControlButton* HUMenuControlButton::create() { return eng::createAutoreleased<HUMenuControlButton>(); }

HUMenuControlButton* HUMenuControlButton::create(eng::NineSliceSprite* background) {
    return madeUnchecked<HUMenuControlButton>(background);
}

HUMenuControlButton* HUMenuControlButton::create(eng::Node* label, eng::NineSliceSprite* background) {
    return madeUnchecked<HUMenuControlButton>(label, background);
}

HUMenuControlButton* HUMenuControlButton::create(const std::string& title, const std::string& fontName,
                                                 float fontSize) {
    return madeUnchecked<HUMenuControlButton>(title, fontName, fontSize);
}

bool HUMenuControlButton::init() {
    const bool ok = eng::ControlButton::init();
    setDefaultTouchPriority(kTouchPriority);
    return ok;
}

bool HUMenuControlButton::initWithBackgroundSprite(eng::NineSliceSprite* background) {
    const bool ok = eng::ControlButton::initWithBackgroundSprite(background);
    setDefaultTouchPriority(kTouchPriority);
    return ok;
}

bool HUMenuControlButton::initWithLabelAndBackgroundSprite(eng::Node* label, eng::NineSliceSprite* background) {
    const bool ok = eng::ControlButton::initWithLabelAndBackgroundSprite(label, background);
    setDefaultTouchPriority(kTouchPriority);
    return ok;
}

bool HUMenuControlButton::initWithTitleAndFontNameAndFontSize(const std::string& title, const std::string& fontName,
                                                              float fontSize) {
    const bool ok = eng::ControlButton::initWithTitleAndFontNameAndFontSize(title, fontName, fontSize);
    setDefaultTouchPriority(kTouchPriority);
    return ok;
}

namespace BriselDraw {

HUPlusControlButton* HUPlusControlButton::create() { return eng::createAutoreleased<HUPlusControlButton>(); }

void HUPlusControlButton::onTouchEnded(eng::Touch* touch) {
    // Holds a reference for the whole call, since an action sent at the end may drop the button's
    // last owner.
    eng::RefPtr<HUPlusControlButton> self(this);
    if (getState() == eng::ControlState::Disabled) {
        setPushed(false);
        return;
    }
    setState(eng::ControlState::Normal);
    setPushed(false);
    setHighlighted(false);
    // Sent last, so that a handler that disables the button is not undone by the reset to Normal
    // above.
    sendActionsForControlEvents(isTouchInside(touch) ? eng::ControlEvent::TouchUpInside
                                                     : eng::ControlEvent::TouchUpOutside);
}

}  // namespace BriselDraw
