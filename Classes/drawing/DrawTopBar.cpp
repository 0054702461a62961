/*
 * Builds the strip's four buttons and swaps one for a fresh button when its picture has to change.
 * Each reload stacks faces on two nine-slice backgrounds, one per control state, wraps them in a
 * button and lets `place` put it where the old one stood. The pen, stamp and eraser reloads also
 * read the stored selection, so a rebuilt button comes up with the look its tool had. A change of
 * selection needs no rebuild: it acts on the present buttons.
 */
#include "drawing/DrawTopBar.h"

#include <new>
#include <string>
#include <utility>
#include <vector>

#include "drawing/ResourcesLoader.h"
#include "eng/Log.h"
#include "eng/NineSliceSprite.h"
#include "eng/Sprite.h"
#include "shell/Globals.h"

namespace BriselDraw {

namespace {

constexpr const char* kBarPicture = "DrawResources/ui/draw_xdt.png";

// One picture of a button's face: a sheet frame, its scale and tint.
struct Face {
    // Being implicit lets the brace lists below, such as {{"draw_jtz.png"}}, turn a bare frame
    // name into a Face.
    Face(std::string name) : frame(std::move(name)) {}  // NOLINT: implicit on purpose
    Face(std::string name, eng::Color3B colour) : frame(std::move(name)), tinted(true), tint(colour) {}
    std::string frame;
    bool tinted = false;
    eng::Color3B tint;
};

// A nine-slice background of `frame` with the faces on top, in order, at
// its centre. Null (logged) when the background frame is missing; a
// missing face is left out.
eng::NineSliceSprite* background(const char* frame, const std::vector<Face>& faces, float scale) {
    eng::NineSliceSprite* bg = eng::NineSliceSprite::createWithSpriteFrameName(frame);
    if (!bg) {
        ENG_WARN("draw top bar: frame '%s' is missing", frame);
        return nullptr;
    }
    const eng::Size size = bg->getContentSize();
    for (const Face& face : faces) {
        eng::Sprite* picture = eng::Sprite::createWithSpriteFrameName(face.frame);
        if (!picture) {
            ENG_WARN("draw top bar: frame '%s' is missing", face.frame.c_str());
            continue;
        }
        picture->setPosition(eng::Vec2(size.width / 2, size.height / 2));
        picture->setScale(scale);
        if (face.tinted) picture->setColor(face.tint);
        bg->addChild(picture);
    }
    return bg;
}

// Puts `normal` on the Normal state and `other` on the state the caller names: Highlighted for
// back, Selected for the tools. Either may be null when its frame is missing; the button is still
// made without that look, and gets no preferred size if `normal` is the missing one.
template <class Button>
Button* buttonOf(eng::NineSliceSprite* normal, eng::NineSliceSprite* other, eng::ControlState otherState) {
    Button* button = Button::create();
    if (!button) return nullptr;
    if (normal) {
        button->setBackgroundSpriteForState(normal, eng::ControlState::Normal);
        button->setPreferredSize(normal->getContentSize());
    }
    if (other) button->setBackgroundSpriteForState(other, otherState);
    button->setZoomOnTouchDown(false);
    // With the anchor at the middle of the left edge, the x given to `place` is the button's left
    // edge, and half the bar's height centres it vertically.
    button->setAnchorPoint(eng::Vec2(0, 0.5f));
    return button;
}

// Lists the faces bottom to top, so for type 1 the plain picture lies between two tinted ones.
// Type 2 uses `colorIndex` for the colour pairs instead of the single colours, and type 4 carries
// no tint. Type 0 and unlisted numbers share the default.
std::vector<Face> penIcon(int penType, int colorIndex) {
    const ResourcesLoader* loader = VXSingleton<ResourcesLoader>::instance();
    const eng::Color3B c = loader->usedColor(colorIndex);
    switch (penType) {
        case 1:
            return {{"draw_ygbicd.png", c}, {"draw_ygbic.png"}, {"draw_ygbicg.png", c}};
        case 2: {
            const ColorPair& pair = loader->doubleColor(colorIndex);
            return {{"draw_ssicd1.png", pair.outside}, {"draw_ssicd2.png", pair.inside}, {"draw_ssic.png"}};
        }
        case 3:
            return {{"draw_fbicd.png", c}, {"draw_fbic.png"}};
        case 4:
            return {{"draw_sbic.png"}};
        default:
            return {{"draw_qbicd.png", c}, {"draw_qbic.png"}};
    }
}

}  // namespace

// ---------------------------------------------------------------- tool button

DrawTopBarButton* DrawTopBarButton::create() {
    auto* button = new (std::nothrow) DrawTopBarButton();
    if (button && button->eng::ControlButton::init()) return static_cast<DrawTopBarButton*>(button->autorelease());
    delete button;
    return nullptr;
}

void DrawTopBarButton::setSelected(bool selected) {
    setState(selected ? eng::ControlState::Selected : eng::ControlState::Normal);
    eng::ControlButton::setSelected(selected);
}

// Skips ControlButton's version for the one of Control, then runs setSelected with the unchanged
// flag, so the state ends as Selected or Normal whatever the highlight did to it.
void DrawTopBarButton::setHighlighted(bool highlighted) {
    eng::Control::setHighlighted(highlighted);
    setSelected(isSelected());
}

// ---------------------------------------------------------------- bar

DrawTopBar* DrawTopBar::create(float width, float height) {
    auto* bar = new (std::nothrow) DrawTopBar();
    if (bar && bar->initWithWidthAndHeight(width, height)) return static_cast<DrawTopBar*>(bar->autorelease());
    delete bar;
    return nullptr;
}

bool DrawTopBar::initWithWidthAndHeight(float width, float height) {
    if (!eng::Layer::init()) return false;
    // The selection and the indices are set before the reloads below, which read them.
    selected_ = kSelectedNone;
    penType_ = penColor_ = stampIndex_ = 0;
    setContentSize(eng::Size(width, height));
    if (eng::Sprite* strip = eng::Sprite::create(kBarPicture)) {
        strip->setPosition(eng::Vec2(width / 2, height / 2));
        addChild(strip, -1);
    } else {
        ENG_WARN("draw top bar: '%s' is missing", kBarPicture);
    }
    reloadBackButton();
    reloadPenButton();
    reloadStampButton();
    reloadEraserButton();
    return true;
}

// The old button goes even when the new one is null, so the slot never keeps a pointer to a button
// removed here. x is in unscaled points: 56 at a scale of 2 puts the left edge at 112.
void DrawTopBar::place(eng::ControlButton*& slot, eng::ControlButton* button, float x) {
    if (slot) slot->removeFromParentAndCleanup(true);
    slot = button;
    if (!button) return;
    button->setPosition(eng::Vec2(x * QNConstant::s_scale, getContentSize().height / 2));
    addChild(button);
}

void DrawTopBar::reloadBackButton() {
    eng::NineSliceSprite* normal = background("draw_zfh1.png", {{"draw_jtz.png"}}, 1.0f);
    eng::NineSliceSprite* pressed = background("draw_zfh2.png", {{"draw_jtz.png"}}, 0.9f);
    place(back_, buttonOf<eng::ControlButton>(normal, pressed, eng::ControlState::Highlighted), 4);
}

void DrawTopBar::reloadPenButton() {
    const std::vector<Face> icon = penIcon(penType_, penColor_);
    eng::NineSliceSprite* normal = background("draw_zjt1.png", icon, 0.7f);
    eng::NineSliceSprite* chosen = background("draw_zjtd.png", icon, 1.0f);
    place(pen_, buttonOf<DrawTopBarButton>(normal, chosen, eng::ControlState::Selected), 56);
    // The new button has not been told of the selection yet, so the stored one is applied again.
    if (pen_ && selected_ == kSelectedPen) pen_->setSelected(true);
}

void DrawTopBar::reloadStampButton() {
    const std::string frame = VXSingleton<ResourcesLoader>::instance()->stampFile(stampIndex_).fileName;
    eng::NineSliceSprite* normal = background("draw_zjt1.png", {{frame}}, 0.5f);
    eng::NineSliceSprite* chosen = background("draw_zjtd.png", {{frame}}, 0.65f);
    place(stamp_, buttonOf<DrawTopBarButton>(normal, chosen, eng::ControlState::Selected), 108);
    if (stamp_ && selected_ == kSelectedStamp) stamp_->setSelected(true);
}

void DrawTopBar::reloadEraserButton() {
    eng::NineSliceSprite* normal = background("draw_zjt1.png", {{"draw_xp.png"}}, 0.7f);
    eng::NineSliceSprite* chosen = background("draw_zjtd.png", {{"draw_xp.png"}}, 1.0f);
    place(eraser_, buttonOf<DrawTopBarButton>(normal, chosen, eng::ControlState::Selected), 160);
    if (eraser_ && selected_ == kSelectedEraser) eraser_->setSelected(true);
}

eng::ControlButton* DrawTopBar::buttonForType(int type) const {
    switch (type) {
        case kSelectedPen:
            return pen_;
        case kSelectedStamp:
            return stamp_;
        case kSelectedEraser:
            return eraser_;
        default:
            return nullptr;
    }
}

void DrawTopBar::setSelectedButtonType(int type) {
    if (type == selected_) return;
    const int old = selected_;
    selected_ = type;
    // selected_ already names the new type here, hence `old`. Going from pen (0) to eraser (2)
    // deselects pen_ and selects eraser_; a type without a button, such as -1, gives null and its
    // half is skipped.
    if (eng::ControlButton* button = buttonForType(old)) button->setSelected(false);
    if (eng::ControlButton* button = buttonForType(type)) button->setSelected(true);
}

}  // namespace BriselDraw
