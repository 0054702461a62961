/*
 * Turns touches on a bar into a value between a minimum and a maximum and shows it with three
 * child sprites. A touch becomes a local x, then a clamped value; the sprites are placed again and
 * ValueChanged is sent. The three part pointers are set together during initialization and can
 * become null later, so code using them checks first. tracking_ marks a drag in progress, and
 * moves count only while it is set.
 */
#include "eng/Slider.h"

#include <algorithm>
#include <cmath>

#include "eng/Log.h"
#include "eng/Sprite.h"

namespace eng {

Slider* Slider::create(Sprite* background, Sprite* progress, Sprite* thumb) {
    auto* slider = new Slider();
    if (slider->initWithSprites(background, progress, thumb)) return static_cast<Slider*>(slider->autorelease());
    delete slider;
    return nullptr;
}

Slider* Slider::create(const std::string& backgroundFile, const std::string& progressFile,
                       const std::string& thumbFile) {
    return create(Sprite::create(backgroundFile), Sprite::create(progressFile), Sprite::create(thumbFile));
}

Slider::Slider() = default;
Slider::~Slider() = default;

bool Slider::initWithSprites(Sprite* background, Sprite* progress, Sprite* thumb) {
    if (!background || !progress || !thumb) {
        ENG_WARN("Slider: needs a background, a progress and a thumb sprite");
        return false;
    }
    // A part that already sits in a tree is refused here, before any member is set, so a failed
    // init leaves the part pointers alone.
    for (Sprite* part : {background, progress, thumb}) {
        if (part->getParent()) {
            ENG_ERROR("Slider: a part sprite already has a parent");
            return false;
        }
    }
    if (!Control::init()) return false;
    background_ = background;
    progress_ = progress;
    thumb_ = thumb;
    progressTextured_ = progress->getTexture() != nullptr;
    // The uncut rectangle is kept because needsLayout narrows the shown one; scaling from this
    // copy stops repeated layouts from shrinking the picture further.
    progressRect_ = progress->getTextureRect();

    setContentSize(background->getContentSize());
    background_->setAnchorPoint(Vec2(0.5f, 0.5f));
    // Anchored at the left edge, so that edge stays in place while the shown width changes.
    progress_->setAnchorPoint(Vec2(0.f, 0.5f));
    thumb_->setAnchorPoint(Vec2(0.5f, 0.5f));
    addChild(background_);
    addChild(progress_);
    addChild(thumb_);
    minimum_ = 0;
    maximum_ = 1;
    value_ = 0;
    needsLayout();
    return true;
}

void Slider::setValue(float value) {
    // NaN compares false with everything, so std::clamp would pass it through into value_.
    if (std::isnan(value)) value = minimum_;
    value_ = std::clamp(value, minimum_, maximum_);
    needsLayout();
    sendActionsForControlEvents(ControlEvent::ValueChanged);
}

void Slider::setMinimum(float minimum) {
    if (std::isnan(minimum)) return;
    minimum_ = minimum;
    // Pushing the other bound along keeps the minimum no greater than the maximum, as std::clamp
    // requires. From 0..1 with value 0, a minimum of 5 gives 5..5, and setValue moves the value to
    // 5 and sends the event. A value that still fits causes only a new layout.
    if (maximum_ < minimum_) maximum_ = minimum_;
    if (value_ < minimum_ || value_ > maximum_) setValue(value_);
    else needsLayout();
}

void Slider::setMaximum(float maximum) {
    if (std::isnan(maximum)) return;
    maximum_ = maximum;
    if (minimum_ > maximum_) minimum_ = maximum_;
    if (value_ < minimum_ || value_ > maximum_) setValue(value_);
    else needsLayout();
}

float Slider::valueForLocationX(float x) const {
    const float w = contentSize_.width;
    // With width 200 and range 0..10, x = 50 gives 0.25 and so 2.5; an x outside the bar gives the
    // nearer end.
    const float fraction = w > 0 ? std::clamp(x / w, 0.f, 1.f) : 0.f;
    return minimum_ + fraction * (maximum_ - minimum_);
}

void Slider::needsLayout() {
    if (!background_ || !progress_ || !thumb_) return;
    const float w = contentSize_.width, h = contentSize_.height;
    const float range = maximum_ - minimum_;
    // Value 3 in 2..6 gives 0.25: the thumb sits at 50 of 200, and an 80 wide picture shows 20. An
    // empty range gives 0 instead of dividing by zero.
    const float fraction = range > 0 ? std::clamp((value_ - minimum_) / range, 0.f, 1.f) : 0.f;
    background_->setPosition(Vec2(w / 2, h / 2));
    progress_->setPosition(Vec2(0, h / 2));
    thumb_->setPosition(Vec2(fraction * w, h / 2));
    // A textured progress bar shows the part of its picture left of the thumb.
    if (progressTextured_) {
        Rect r = progressRect_;
        r.size.width = progressRect_.size.width * fraction;
        progress_->setTextureRect(r);
    }
}

void Slider::setEnabled(bool enabled) {
    Control::setEnabled(enabled);
    if (!enabled) tracking_ = false;
}

void Slider::setValueFromTouch(const Touch* touch) {
    setValue(valueForLocationX(convertTouchToNodeSpace(touch).x));
}

bool Slider::onTouchBegan(Touch* touch) {
    if (tracking_ || !canClaimTouch() || !isTouchInside(touch)) return false;
    // A handler run by setValue may release the slider; this reference keeps it alive until the
    // method returns.
    RefPtr<Slider> self(this);
    tracking_ = true;
    setValueFromTouch(touch);
    return true;
}

void Slider::onTouchMoved(Touch* touch) {
    if (!tracking_ || !enabled_) return;
    RefPtr<Slider> self(this);
    setValueFromTouch(touch);
}

void Slider::onTouchEnded(Touch* touch) {
    tracking_ = false;
}

void Slider::onTouchCancelled(Touch* touch) { onTouchEnded(touch); }

void Slider::onExit() {
    tracking_ = false;  // the dispatcher sends nothing more after the exit
    Control::onExit();
}

void Slider::removeChild(Node* child, bool cleanup) {
    // Forgotten before the base class removes the child, since that may destroy it; layout and
    // colour code then skip the missing part.
    if (child == background_) background_ = nullptr;
    if (child == progress_) progress_ = nullptr;
    if (child == thumb_) thumb_ = nullptr;
    Control::removeChild(child, cleanup);
}

void Slider::setOpacity(uint8_t opacity) {
    Control::setOpacity(opacity);
    for (Sprite* part : {background_, progress_, thumb_})
        if (part) part->setOpacity(opacity);
}

void Slider::setColor(const Color3B& color) {
    Control::setColor(color);
    for (Sprite* part : {background_, progress_, thumb_})
        if (part) part->setColor(color);
}

}  // namespace eng
