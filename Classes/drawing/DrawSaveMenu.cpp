/*
 * Builds a share panel and a background-type selector out of engine nodes, and turns button
 * touches into selector calls on a listener. Each set-up creates its buttons, registers the
 * object's own member callbacks on them and adds them as children. The callbacks read the listener
 * and selector at the moment of the press, so an owner may set both after the set-up. The panel
 * keeps no state between presses, while the selector also tracks which segment is chosen. Artwork
 * that cannot be loaded is skipped, so code here checks a button or background for null before
 * using it.
 */
#include "drawing/DrawSaveMenu.h"

#include "drawing/DrawPickerParts.h"
#include "drawing/DrawPickers.h"
#include "drawing/HUSticker.h"
#include "eng/Log.h"
#include "eng/TextLabel.h"
#include "shell/Globals.h"

namespace BriselDraw {

namespace {

// The gap between neighbouring share buttons is twice this.
float buttonGap = 20;

// Makes a button with one background for the normal state and, if otherFrame is given, a second
// one for otherState. The icon is a child of each background, so it changes size along with the
// state, for example from 0.8 to 1.0. Returns null when the button cannot be created; a missing
// normal frame leaves the preferred size unset.
template <class Button>
Button* buttonOn(const char* normalFrame, const char* otherFrame, eng::ControlState otherState, const char* icon,
                 float normalScale, float otherScale) {
    Button* button = Button::create();
    if (!button) return nullptr;
    eng::NineSliceSprite* normal = picker::background(normalFrame);
    if (normal) {
        picker::addCentred(normal, icon, normalScale);
        button->setBackgroundSpriteForState(normal, eng::ControlState::Normal);
        button->setPreferredSize(normal->getOriginalSize());
    }
    if (otherFrame) {
        if (eng::NineSliceSprite* other = picker::background(otherFrame)) {
            picker::addCentred(other, icon, otherScale);
            button->setBackgroundSpriteForState(other, otherState);
        }
    }
    // The change of background already shows the press, so the button's own zoom is switched off.
    button->setZoomOnTouchDown(false);
    return button;
}

}  // namespace

// ---------------------------------------------------------------- save and share

bool DrawSaveMenu::init() {
    // Fails only when the base layer fails. A piece that cannot be created is left out and the
    // rest is still built.
    if (!eng::Layer::init()) return false;
    setKeypadEnabled(true);
    const float s = QNConstant::s_scale;
    // Assigned from the constant, not multiplied into the old value, so running the set-up again
    // does not enlarge the gap.
    buttonGap = 20 * s;
    const float d = buttonGap;
    const eng::Size size = getContentSize();
    const float W = size.width, H = size.height;

    eng::Sprite* board = eng::Sprite::create("DrawResources/ui/draw_uibg1.png");
    eng::Size b(320 * s, 480 * s);
    if (board) {
        board->setPosition(eng::Vec2(W / 2, H / 2 - 50 * s));
        addChild(board, -999);
        b = board->getContentSize();
    } else {
        ENG_WARN("save menu: its board is missing");
    }
    eng::Node* onBoard = board ? static_cast<eng::Node*>(board) : static_cast<eng::Node*>(this);

    if (eng::TextLabel* label = eng::TextLabel::create(picker::text("Save and share"), "ChalkboardSE-Bold", 22 * s)) {
        label->setColor(eng::Color3B(255, 255, 255));
        if (HUSticker* title = HUSticker::create(label, 3 * s, eng::Color4F(0.42f, 0.15f, 0.04f, 1.0f),
                                                 eng::Size(3 * s, -3 * s), eng::Color4F(0, 0, 0, 0.2f))) {
            title->setPosition(eng::Vec2(b.width / 2, b.height - 34 * s));
            onBoard->addChild(title, 0);
        }
    }
    if (StarsBar* stars = StarsBar::create()) {
        stars->setPosition(eng::Vec2(b.width / 2, b.height - 4 * s));
        onBoard->addChild(stars, 0);
    }

    eng::NineSliceSprite* closeBg = picker::background("draw_gbbtn.png");
    builtClose_ = HUMenuControlButton::create(closeBg);
    if (builtClose_) {
        if (closeBg) builtClose_->setPreferredSize(closeBg->getOriginalSize());
        builtClose_->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
        // The board's top right corner in menu coordinates, moved in by 5 units each way; 50 of
        // the 55 follow the board's own downward shift. With s = 1, a 768 by 1024 menu and a 320
        // by 480 board, the corner is at (544, 702) and the button at (539, 697).
        builtClose_->setPosition(eng::Vec2((W + b.width) / 2 - 5 * s, (H + b.height) / 2 - 55 * s));
        builtClose_->addTargetWithActionForControlEvents(this, ENG_CONTROL(DrawSaveMenu::closeButtonPressedCallback),
                                                         eng::ControlEvent::TouchUpInside);
        addChild(builtClose_, 999);
    }

    // The row order fixes the index under which shareButton() hands out each button, so a
    // reordering here changes what callers get.
    const struct {
        const char* icon;
        const char* key;
        float sx, sy;  // the side of the centre it lies on
        eng::SEL_ControlHandler callback;
    } buttons[4] = {
        {"draw_fx1.png", "Album", -1, 1, ENG_CONTROL(DrawSaveMenu::albumButtonPressedCallback)},
        {"draw_fx2.png", "Twitter", 1, 1, ENG_CONTROL(DrawSaveMenu::twitterBtnPressedCallback)},
        {"draw_fx3.png", "Facebook", -1, -1, ENG_CONTROL(DrawSaveMenu::facebookBtnPressedCallback)},
        {"draw_fx4.png", "Mail", 1, -1, ENG_CONTROL(DrawSaveMenu::mailBtnPressedCallback)},
    };
    for (int i = 0; i < 4; ++i) {
        eng::NineSliceSprite* bg = picker::background("draw_fxbg.png");
        const eng::Size wh = bg ? bg->getOriginalSize() : eng::Size(100 * s, 60 * s);
        if (bg) {
            picker::addCentred(bg, buttons[i].icon, 1);
            if (eng::TextLabel* caption = eng::TextLabel::create(picker::text(buttons[i].key), "ArialMT", 14 * s)) {
                // The negative y puts the caption below the background's lower edge; as a child of
                // the background it moves with the button.
                caption->setPosition(eng::Vec2(wh.width / 2, -12 * s));
                bg->addChild(caption);
            }
        }
        HUMenuControlButton* button = HUMenuControlButton::create(bg);
        // The slot in share_ stays null, and shareButton() then returns null for that index.
        if (!button) continue;
        button->setPreferredSize(wh);
        button->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
        // Each button's near corner lies d from the grid's centre on both axes, which leaves 2d
        // between neighbours. With s = 1 and a 100 by 60 background, d is 20 and the offsets are
        // 70 and 50, so the album button lands at (W/2 - 70, H/2) after the shift by 50.
        button->setPosition(eng::Vec2(W / 2 + buttons[i].sx * (d + wh.width / 2),
                                      H / 2 + buttons[i].sy * (d + wh.height / 2) - 50 * s));
        button->addTargetWithActionForControlEvents(this, buttons[i].callback, eng::ControlEvent::TouchUpInside);
        addChild(button, 0);
        share_[i] = button;
    }
    return true;
}

// Nothing of the menu is touched after the call. The selector is invoked on the listener, so it
// must belong to the listener's class, and the listener must outlive the menu or be cleared first.
void DrawSaveMenu::tell(eng::SEL_CallFuncO selector) {
    if (listener_ && selector) (listener_->*selector)(this);
}

void DrawSaveMenu::keyBackClicked() { tell(close_); }
void DrawSaveMenu::closeButtonPressedCallback(eng::Ref*, unsigned) { tell(close_); }
void DrawSaveMenu::albumButtonPressedCallback(eng::Ref*, unsigned) { tell(album_); }
void DrawSaveMenu::twitterBtnPressedCallback(eng::Ref*, unsigned) { tell(twitter_); }
void DrawSaveMenu::facebookBtnPressedCallback(eng::Ref*, unsigned) { tell(facebook_); }
void DrawSaveMenu::mailBtnPressedCallback(eng::Ref*, unsigned) { tell(mail_); }

// ---------------------------------------------------------------- background type

bool DrawBgTypeSegmentedControl::init() {
    if (!eng::Node::init()) return false;
    const float s = QNConstant::s_scale;
    setContentSize(eng::Size(266 * s, 54 * s));
    const float h = getContentSize().height;
    // The two segments use the disabled state as their selected look, so the second frame and the
    // full-size icon belong to Disabled. The album button is never selected and uses Highlighted
    // instead.
    pure_ = buttonOn<HUPlusControlButton>("draw_ui2z.png", "draw_ui2zd.png", eng::ControlState::Disabled,
                                          "draw_xzic1.png", 0.8f, 1.0f);
    image_ = buttonOn<HUPlusControlButton>("draw_ui2zj.png", "draw_ui2zjd.png", eng::ControlState::Disabled,
                                           "draw_xzic2.png", 0.8f, 1.0f);
    sysAlbum_ = buttonOn<HUMenuControlButton>("draw_ui2y.png", "draw_ui2yd.png", eng::ControlState::Highlighted,
                                              "draw_xzic3.png", 0.8f, 1.0f);
    const struct {
        eng::ControlButton* button;
        float x;
        unsigned event;
    } placed[] = {{pure_, 0, eng::ControlEvent::TouchDown},
                  {image_, 89 * s, eng::ControlEvent::TouchDown},
                  {sysAlbum_, 177 * s, eng::ControlEvent::TouchUpInside}};
    for (const auto& p : placed) {
        if (!p.button) continue;
        // Anchored at the left edge, so the x values in the table are left edges, not centres.
        p.button->setAnchorPoint(eng::Vec2(0, 0.5f));
        p.button->setPosition(eng::Vec2(p.x, h / 2));
        p.button->addTargetWithActionForControlEvents(
            this, ENG_CONTROL(DrawBgTypeSegmentedControl::segButtonPressedCallback), p.event);
        addChild(p.button);
    }
    // With no segment selected, the call below cannot be dismissed as a repeat and really disables
    // segment 0. The listener is not told.
    selected_ = -1;
    setSelectedIndex(0);
    return true;
}

// Keeps exactly one segment disabled by enabling the old one before disabling the new one. Indices
// outside 0 and 1 are ignored, which also guards the array access. Reporting is left to
// segButtonPressedCallback, so a call from code stays silent.
void DrawBgTypeSegmentedControl::setSelectedIndex(int index) {
    if (index == selected_ || index < 0 || index > 1) return;
    HUPlusControlButton* segments[2] = {pure_, image_};
    if (selected_ >= 0 && segments[selected_]) segments[selected_]->setEnabled(true);
    selected_ = index;
    if (segments[index]) segments[index]->setEnabled(false);
}

void DrawBgTypeSegmentedControl::segButtonPressedCallback(eng::Ref* sender, unsigned) {
    if (sender == pure_ || sender == image_) {
        // The selection moves before the report, so the listener already reads the new index from
        // the sender.
        setSelectedIndex(sender == pure_ ? 0 : 1);
        if (listener_ && valueChanged_) (listener_->*valueChanged_)(this);
    } else if (sender == sysAlbum_) {
        // An album request leaves the selected segment as it was.
        if (listener_ && album_) (listener_->*album_)(this);
    }
}

}  // namespace BriselDraw
