/*
 * Turns touches into control events and keeps a button's look in step with its state. Control
 * derives one state from three flags and sends events through a list of handlers. ControlButton
 * maps states to backgrounds and titles, and its needsLayout() shows the parts of the current
 * state, with Normal as the fallback, and sizes the button around them. The touch methods follow
 * one press through pushed_ and update the highlight before they send an event. The maps hold raw
 * pointers to child nodes, so replacePart() and removeChild() must keep maps and children in
 * agreement.
 */
#include "eng/ControlButton.h"

#include <algorithm>
#include <cmath>

#include "eng/Actions.h"
#include "eng/Director.h"
#include "eng/Log.h"
#include "eng/NineSliceSprite.h"
#include "eng/TextLabel.h"

namespace eng {

// --- Control ---------------------------------------------------------------------

Control::Control() {
    ignoreAnchor_ = false;
    // The anchor is the centre, so when a layout changes the content size the control grows evenly
    // around its position.
    anchor_ = Vec2(0.5f, 0.5f);
    touchEnabled_ = true;
    touchMode_ = TouchMode::Targeted;
    touchPriority_ = kControlDefaultTouchPriority;
    swallowsTouches_ = true;
}

Control::~Control() = default;

// A control is as big as its content, not the window (unlike a plain layer).
bool Control::init() { return Node::init(); }

ControlState Control::getState() const {
    // The order of the tests is the priority. A control that is both selected and highlighted
    // reports Highlighted, and reports Selected again once the highlight goes.
    if (!enabled_) return ControlState::Disabled;
    if (highlighted_) return ControlState::Highlighted;
    if (selected_) return ControlState::Selected;
    return ControlState::Normal;
}

void Control::setState(ControlState state) {
    switch (state) {
        case ControlState::Normal:
            enabled_ = true;
            highlighted_ = false;
            selected_ = false;
            break;
        case ControlState::Disabled:
            // The other two flags stay as they are, so a later setEnabled(true) brings back the
            // look from before. Setting Normal, in contrast, resets all three.
            enabled_ = false;
            break;
        case ControlState::Highlighted:
            enabled_ = true;
            highlighted_ = true;
            // selected_ is left alone here, so a selected control returns to Selected when the
            // highlight ends.
            break;
        case ControlState::Selected:
            enabled_ = true;
            highlighted_ = false;
            selected_ = true;
            break;
    }
    needsLayout();
}

void Control::setEnabled(bool enabled) {
    enabled_ = enabled;
    needsLayout();
}

void Control::setSelected(bool selected) {
    selected_ = selected;
    needsLayout();
}

void Control::setHighlighted(bool highlighted) {
    highlighted_ = highlighted;
    needsLayout();
}

void Control::addTargetWithActionForControlEvents(Ref* target, SEL_ControlHandler action, unsigned events) {
    // Bits outside All are ignored. A mask with no known bit would only leave a handler that could
    // not fire, so it is refused.
    if (!target || !action || !(events & ControlEvent::All)) {
        ENG_WARN("Control: a target needs an object, an action and events");
        return;
    }
    for (Handler& h : handlers_) {
        // Registering the same target and action again widens the existing mask instead of adding
        // an entry. TouchDown followed by TouchUpInside gives one handler with both bits, called
        // once for each of the two events.
        if (h.target == target && h.action == action && !h.callback) {
            h.events |= events & ControlEvent::All;
            return;
        }
    }
    Handler h;
    h.id = nextHandlerId_++;
    h.events = events & ControlEvent::All;
    h.target = target;
    h.action = action;
    handlers_.push_back(std::move(h));
}

void Control::removeTargetWithActionForControlEvents(Ref* target, SEL_ControlHandler action, unsigned events) {
    // A null target removes every handler of those events; a null action
    // every action of the target.
    for (Handler& h : handlers_) {
        const bool match = !target || (h.target == target && (!action || h.action == action));
        // Only the given bits go. A handler registered for TouchDown and TouchUpInside survives
        // the removal of TouchDown; it is erased below once its mask is empty. With a null target
        // this also reaches the callback handlers.
        if (match) h.events &= ~events;
    }
    handlers_.erase(std::remove_if(handlers_.begin(), handlers_.end(), [](const Handler& h) { return h.events == 0; }),
                    handlers_.end());
}

int Control::addHandlerForControlEvents(ControlCallback callback, unsigned events) {
    // 0 tells the caller that nothing was registered. Any other result is the id that
    // removeHandler() takes.
    if (!callback || !(events & ControlEvent::All)) return 0;
    Handler h;
    h.id = nextHandlerId_++;
    h.events = events & ControlEvent::All;
    h.callback = std::move(callback);
    handlers_.push_back(std::move(h));
    return handlers_.back().id;
}

void Control::removeHandler(int id) {
    handlers_.erase(std::remove_if(handlers_.begin(), handlers_.end(), [id](const Handler& h) { return h.id == id; }),
                    handlers_.end());
}

void Control::sendActionsForControlEvents(unsigned events) {
    // A handler may drop the last outside reference to this control, so it is held until the loop
    // is done.
    RefPtr<Control> self(this);
    // Events go out one bit at a time, lowest first, so a handler is given a single event even
    // when the caller passes a combined mask. Bits above ValueChanged are not sent.
    for (unsigned bit = 1; bit <= ControlEvent::ValueChanged; bit <<= 1)
        if (events & bit) sendEvent(bit);
}

void Control::sendEvent(unsigned event) {
    // Handlers are looked up again before each call: one removed by an
    // earlier handler of this send is skipped.
    std::vector<int> ids;
    // Ids are collected instead of iterators, because a handler that adds or removes entries can
    // move the vector's storage. Handlers added during the send are not in this list and wait for
    // the next event.
    for (const Handler& h : handlers_)
        if (h.events & event) ids.push_back(h.id);
    for (int id : ids) {
        auto it = std::find_if(handlers_.begin(), handlers_.end(), [id](const Handler& h) { return h.id == id; });
        // The mask is tested again because an earlier handler may have removed just this event
        // from an entry that is still in the list.
        if (it == handlers_.end() || !(it->events & event)) continue;
        // Keeps the target alive until its method has returned, even if that method releases it.
        RefPtr<Ref> target(it->target);
        const SEL_ControlHandler action = it->action;
        const ControlCallback callback = it->callback;  // a copy: the list may change during the call
        if (target && action) (target.get()->*action)(this, event);
        if (callback) callback(this, event);
    }
}

Vec2 Control::getTouchLocation(const Touch* touch) const {
    if (!touch) return Vec2();
    // The answer is in the parent's space because isTouchInside() compares it with boundingBox(),
    // which is in that space too. Without a parent the touch's own location serves.
    return parent_ ? parent_->convertTouchToNodeSpace(touch) : touch->getLocation();
}

bool Control::isTouchInside(const Touch* touch) const {
    if (!touch) return false;
    // Under a parent squashed to nothing the control is not drawn anywhere.
    if (parent_ && parent_->nodeToWorldTransform().determinant() == 0) return false;
    return boundingBox().containsPoint(getTouchLocation(touch));
}

// Asked only when a touch begins. The move, end and cancel methods test enabled_ themselves, since
// it can change during a press.
bool Control::canClaimTouch() const { return enabled_ && running_ && isVisibleInTree(); }

// --- ControlButton ----------------------------------------------------------------

namespace {
template <class Init>
ControlButton* buildButton(Init init) {
    auto* button = new ControlButton();
    // The caller gets an autoreleased button and must retain it or add it to a parent before the
    // pool drains. If the initializer fails, the button is deleted and the result is null.
    if (init(button)) return static_cast<ControlButton*>(button->autorelease());
    delete button;
    return nullptr;
}
}  // namespace

ControlButton* ControlButton::create() {
    return buildButton([](ControlButton* b) { return b->init(); });
}
ControlButton* ControlButton::create(NineSliceSprite* background) {
    return buildButton([&](ControlButton* b) { return b->initWithBackgroundSprite(background); });
}
ControlButton* ControlButton::create(Node* label, NineSliceSprite* background) {
    return buildButton([&](ControlButton* b) { return b->initWithLabelAndBackgroundSprite(label, background); });
}
ControlButton* ControlButton::create(const std::string& title, const std::string& fontName, float fontSize) {
    return buildButton(
        [&](ControlButton* b) { return b->initWithTitleAndFontNameAndFontSize(title, fontName, fontSize); });
}

ControlButton::ControlButton() = default;
ControlButton::~ControlButton() = default;

// The qualified call bypasses overrides in subclasses, so an override that calls init() cannot
// send it round in a circle.
bool ControlButton::init() { return ControlButton::initWithLabelAndBackgroundSprite(nullptr, nullptr); }

bool ControlButton::initWithBackgroundSprite(NineSliceSprite* background) {
    if (!background) ENG_WARN("ControlButton: no background picture; the button is made without one");
    return ControlButton::initWithLabelAndBackgroundSprite(nullptr, background);
}

bool ControlButton::initWithLabelAndBackgroundSprite(Node* label, NineSliceSprite* background) {
    if (!Control::init()) return false;
    // A text label also supplies the font, so that titles made later by setTitleForState() for
    // other states match it.
    if (auto* text = dynamic_cast<TextLabel*>(label)) {
        fontName_ = text->getFontName();
        fontSize_ = text->getFontSize();
        titleStrings_[ControlState::Normal] = text->getString();
    }
    if (label) replacePart(titles_, ControlState::Normal, label, kTitleZ);
    if (background) replacePart(backgrounds_, ControlState::Normal, background, kBackgroundZ);
    needsLayout();
    return true;
}

bool ControlButton::initWithTitleAndFontNameAndFontSize(const std::string& title, const std::string& fontName,
                                                        float fontSize) {
    fontName_ = fontName;
    fontSize_ = fontSize;
    TextLabel* label = TextLabel::create(title, fontName, fontSize);
    if (!label) ENG_WARN("ControlButton: could not make the title \"%s\"", title.c_str());
    if (!ControlButton::initWithLabelAndBackgroundSprite(label, nullptr)) return false;
    // Stored here as well because the label may be null; getTitleForState() then still returns the
    // requested title.
    titleStrings_[ControlState::Normal] = title;
    return true;
}

// Looks up the state first and then Normal, so a button needs only its Normal parts to work in all
// states. The result is null when neither has a part.
Node* ControlButton::partFor(const std::map<ControlState, Node*>& slot, ControlState state) const {
    auto it = slot.find(state);
    if (it != slot.end() && it->second) return it->second;
    it = slot.find(ControlState::Normal);
    return it != slot.end() ? it->second : nullptr;
}

void ControlButton::applyLookTo(Node* part) {
    if (!part) return;
    // The flags record whether the button was ever given an opacity or colour. Until then a new
    // part keeps its own.
    if (opacitySet_) part->setOpacity(opacity_);
    if (colorSet_) part->setColor(color_);
}

void ControlButton::replacePart(std::map<ControlState, Node*>& slot, ControlState state, Node* part, int z) {
    auto it = slot.find(state);
    Node* old = it != slot.end() ? it->second : nullptr;
    if (old == part) return;
    // A part that is already a child of this button is accepted, which lets one node serve several
    // states.
    if (part && part->getParent() && part->getParent() != this) {
        ENG_ERROR("ControlButton: a part that already has a parent is ignored");
        return;
    }
    // Removing the old part from the children may drop its last reference, so it is held until
    // this method returns.
    RefPtr<Node> keepOld(old);
    if (part) {
        slot[state] = part;
        // A node already in use for another state only gets a second map entry. Adding it as a
        // child again would be wrong.
        if (!part->getParent()) {
            addChild(part, z);
            applyLookTo(part);
        }
    } else if (it != slot.end()) {
        slot.erase(it);
    }
    if (old) {
        // A part may serve several states; it leaves only with the last.
        bool stillUsed = false;
        for (const auto* map : {&backgrounds_, &titles_})
            for (const auto& [s, node] : *map) stillUsed = stillUsed || node == old;
        // With sprite A set for Normal and Selected, replacing Normal leaves A in place because
        // Selected still names it. Replacing Selected as well then removes it. The new entry is
        // written before this search, so the slot being replaced does not count as a use.
        if (!stillUsed) {
            if (currentBackground_ == old) currentBackground_ = nullptr;
            if (currentTitle_ == old) currentTitle_ = nullptr;
            if (old->getParent() == this) Layer::removeChild(old, true);
        }
    }
}

// The entries must go before the base call, which may free the child. A pointer left behind would
// be used by the next needsLayout(), which calls setVisible() on each node in the maps. A shared
// part can have several entries, hence the full walk.
void ControlButton::removeChild(Node* child, bool cleanup) {
    // A part removed from outside is forgotten in the same step.
    for (auto* map : {&backgrounds_, &titles_}) {
        for (auto it = map->begin(); it != map->end();) {
            if (it->second == child)
                it = map->erase(it);
            else
                ++it;
        }
    }
    if (currentBackground_ == child) currentBackground_ = nullptr;
    if (currentTitle_ == child) currentTitle_ = nullptr;
    Layer::removeChild(child, cleanup);
}

void ControlButton::setBackgroundSpriteForState(NineSliceSprite* background, ControlState state) {
    replacePart(backgrounds_, state, background, kBackgroundZ);
    needsLayout();
}

NineSliceSprite* ControlButton::getBackgroundSpriteForState(ControlState state) const {
    // The cast holds because backgrounds_ is filled only from NineSliceSprite pointers.
    return static_cast<NineSliceSprite*>(partFor(backgrounds_, state));
}

void ControlButton::setTitleForState(const std::string& title, ControlState state) {
    // Recorded before a label exists, so getTitleForState() gives this text even if no label can
    // be made.
    titleStrings_[state] = title;
    auto it = titles_.find(state);
    if (it != titles_.end()) {
        if (auto* text = dynamic_cast<TextLabel*>(it->second)) {
            // A label shared with other states is shared on purpose: give
            // this state a label of its own instead of changing theirs.
            bool shared = false;
            for (const auto& [s, node] : titles_) shared = shared || (s != state && node == text);
            if (!shared) {
                text->setString(title);
                needsLayout();
                return;
            }
        }
    }
    // Reached when the state has no label, has a title that is not a text label, or shares its
    // label. If Normal and Selected share one, a new Selected title gets this new label and Normal
    // keeps its text.
    TextLabel* label = TextLabel::create(title, fontName_, fontSize_);
    if (!label) {
        ENG_WARN("ControlButton: could not make the title \"%s\"", title.c_str());
        return;
    }
    replacePart(titles_, state, label, kTitleZ);
    needsLayout();
}

std::string ControlButton::getTitleForState(ControlState state) const {
    auto it = titleStrings_.find(state);
    if (it != titleStrings_.end()) return it->second;
    it = titleStrings_.find(ControlState::Normal);
    return it != titleStrings_.end() ? it->second : std::string();
}

void ControlButton::setTitleLabelForState(Node* label, ControlState state) {
    // A title that is null or not text has no string of its own, so the old one is erased and
    // getTitleForState() falls back to Normal's.
    if (auto* text = dynamic_cast<TextLabel*>(label))
        titleStrings_[state] = text->getString();
    else
        titleStrings_.erase(state);
    replacePart(titles_, state, label, kTitleZ);
    needsLayout();
}

Node* ControlButton::getTitleLabelForState(ControlState state) const { return partFor(titles_, state); }

void ControlButton::setTitleColorForState(const Color3B& color, ControlState state) {
    titleColors_[state] = color;
    needsLayout();
}

Color3B ControlButton::getTitleColorForState(ControlState state) const {
    auto it = titleColors_.find(state);
    if (it != titleColors_.end()) return it->second;
    it = titleColors_.find(ControlState::Normal);
    return it != titleColors_.end() ? it->second : Color3B::WHITE;
}

void ControlButton::setTitleFont(const std::string& fontName, float fontSize) {
    // Kept for labels made later as well. Titles that are not text labels are skipped below.
    fontName_ = fontName;
    fontSize_ = fontSize;
    for (auto& [state, node] : titles_) {
        if (auto* text = dynamic_cast<TextLabel*>(node)) {
            text->setFontName(fontName);
            text->setFontSize(fontSize);
        }
    }
    needsLayout();
}

void ControlButton::setPreferredSize(const Size& size) {
    // Zero means "fit the content" for that dimension, and negative input is turned into zero.
    preferredSize_ = Size(std::max(0.f, size.width), std::max(0.f, size.height));
    needsLayout();
}

void ControlButton::setMargins(float horizontal, float vertical) {
    marginH_ = std::max(0.f, horizontal);
    marginV_ = std::max(0.f, vertical);
    needsLayout();
}

void ControlButton::needsLayout() {
    const ControlState state = getState();
    // Everything is hidden first, so the parts of the previous state disappear; the chosen pair is
    // shown again at the end.
    for (auto* map : {&backgrounds_, &titles_})
        for (auto& [s, node] : *map) node->setVisible(false);
    currentBackground_ = static_cast<NineSliceSprite*>(partFor(backgrounds_, state));
    currentTitle_ = partFor(titles_, state);

    Size size = preferredSize_;
    // Width and height are settled separately. A title of 80x20 with margins 10 and 5 needs
    // 100x30; a background with an original size of 64x40 raises that to 100x40. A preferred size
    // of 200x0 then gives 200x40.
    if (size.width <= 0 || size.height <= 0) {
        Size fit;
        if (currentTitle_) {
            const Size t = currentTitle_->getContentSize();
            // A mirrored title has a negative scale, which without fabs would give a negative
            // size. Margins count once per side, so twice per dimension.
            fit = Size(std::fabs(t.width * currentTitle_->getScaleX()) + 2 * marginH_,
                       std::fabs(t.height * currentTitle_->getScaleY()) + 2 * marginV_);
        }
        if (currentBackground_) {
            const Size natural = currentBackground_->getOriginalSize();
            fit = Size(std::max(fit.width, natural.width), std::max(fit.height, natural.height));
        }
        if (size.width <= 0) size.width = fit.width;
        if (size.height <= 0) size.height = fit.height;
    }
    setContentSize(size);

    const Vec2 centre(size.width / 2, size.height / 2);
    if (currentBackground_) {
        currentBackground_->setPreferredSize(size);
        currentBackground_->setAnchorPoint(Vec2(0.5f, 0.5f));
        currentBackground_->setPosition(centre);
        currentBackground_->setVisible(true);
    }
    if (currentTitle_) {
        currentTitle_->setAnchorPoint(Vec2(0.5f, 0.5f));
        currentTitle_->setPosition(centre);
        // Without a colour for this state or for Normal the label keeps its own colour. Calling
        // the getter regardless would paint it white, the getter's default.
        if (titleColors_.count(state) || titleColors_.count(ControlState::Normal))
            currentTitle_->setColor(getTitleColorForState(state));
        currentTitle_->setVisible(true);
    }
}

void ControlButton::setHighlighted(bool highlighted) {
    Control::setHighlighted(highlighted);
    if (!zoomOnTouchDown_) return;
    // A quick press and release would otherwise leave two zooms pulling the scale in different
    // directions.
    stopActionByTag(kZoomActionTag);
    // The targets are absolute, so a zoom cut short at 1.05 still ends at 1.0 after release.
    if (Action* zoom = ScaleTo::create(0.05f, highlighted ? 1.1f : 1.0f)) {
        zoom->setTag(kZoomActionTag);
        runAction(zoom);
    }
}

bool ControlButton::onTouchBegan(Touch* touch) {
    // pushed_ turns away a second finger while the first holds the button. Returning false leaves
    // the touch unclaimed.
    if (pushed_ || !canClaimTouch() || !isTouchInside(touch)) return false;
    RefPtr<ControlButton> self(this);
    // Set before the handlers run, so if one of them takes the button off the stage, onExit()
    // finds the press and drops it.
    pushed_ = true;
    setHighlighted(true);
    sendActionsForControlEvents(ControlEvent::TouchDown);
    return true;
}

void ControlButton::onTouchMoved(Touch* touch) {
    if (!pushed_) return;
    RefPtr<ControlButton> self(this);
    if (!enabled_) {
        // Disabled during the touch: it no longer reacts.
        if (highlighted_) setHighlighted(false);
        return;
    }
    const bool inside = isTouchInside(touch);
    // highlighted_ also remembers whether the finger was inside at the last move. Crossing the
    // edge sends DragEnter or DragExit in place of DragInside or DragOutside for that move.
    if (inside && !highlighted_) {
        setHighlighted(true);
        sendActionsForControlEvents(ControlEvent::DragEnter);
    } else if (inside) {
        sendActionsForControlEvents(ControlEvent::DragInside);
    } else if (highlighted_) {
        setHighlighted(false);
        sendActionsForControlEvents(ControlEvent::DragExit);
    } else {
        sendActionsForControlEvents(ControlEvent::DragOutside);
    }
}

void ControlButton::onTouchEnded(Touch* touch) {
    if (!pushed_) return;
    RefPtr<ControlButton> self(this);
    pushed_ = false;
    // Measured before the highlight is cleared, because that runs a layout and the button may
    // change size with its state. The test must use the size the finger was lifted from.
    const bool inside = isTouchInside(touch);
    setHighlighted(false);
    // A button disabled during the touch sends nothing.
    if (!enabled_) return;
    sendActionsForControlEvents(inside ? ControlEvent::TouchUpInside : ControlEvent::TouchUpOutside);
}

void ControlButton::onTouchCancelled(Touch* touch) {
    if (!pushed_) return;
    RefPtr<ControlButton> self(this);
    pushed_ = false;
    setHighlighted(false);
    if (enabled_) sendActionsForControlEvents(ControlEvent::TouchCancel);
}

void ControlButton::onExit() {
    // Leaving the stage mid-touch: the dispatcher sends this button nothing
    // more, so drop the press here.
    if (pushed_) {
        pushed_ = false;
        // The base version is used so that no zoom action is started on a node that is leaving.
        Control::setHighlighted(false);
    }
    Control::onExit();
}

void ControlButton::setOpacity(uint8_t opacity) {
    Control::setOpacity(opacity);
    // From now on applyLookTo() gives parts added later the same opacity. The loop below covers
    // those already present, hidden ones included.
    opacitySet_ = true;
    for (auto* map : {&backgrounds_, &titles_})
        for (auto& [s, node] : *map) node->setOpacity(opacity);
}

void ControlButton::setColor(const Color3B& color) {
    Control::setColor(color);
    colorSet_ = true;
    for (auto* map : {&backgrounds_, &titles_})
        for (auto& [s, node] : *map) node->setColor(color);
    needsLayout();  // title colours of the states win over the button's
}

}  // namespace eng
