/*
 * Turns touches into item presses. A touch that begins on an enabled, visible item starts
 * tracking; moving it shifts the selection between items, and lifting it activates the one
 * underneath. While tracking, the menu holds its own reference to the selected item, and item
 * callbacks run under a further hold because they may remove the item or the menu. Alignment
 * helpers place the items around the menu's origin.
 */
#include "eng/Menu.h"

#include <cmath>

#include "eng/Director.h"
#include "eng/Log.h"

namespace eng {

Menu* Menu::create() { return createWithArray({}); }

Menu* Menu::createWithArray(const std::vector<MenuItem*>& items) {
    auto* menu = new (std::nothrow) Menu();
    if (menu && menu->initWithArray(items)) return static_cast<Menu*>(menu->autorelease());
    delete menu;
    return nullptr;
}

Menu::Menu() {
    touchEnabled_ = true;
    touchMode_ = TouchMode::Targeted;
    touchPriority_ = kMenuHandlerPriority;
    swallowsTouches_ = true;
}

Menu::~Menu() {
    // Covers a menu destroyed in mid-touch, when the tracking reference has not been given back.
    if (selectedItem_) selectedItem_->release();
}

bool Menu::initWithArray(const std::vector<MenuItem*>& items) {
    if (!Layer::init()) return false;
    Size win = Director::getInstance()->getWinSize();
    // The menu's origin sits at the middle of the window, so the alignment functions can centre
    // items on (0, 0).
    setPosition(Vec2(win.width / 2, win.height / 2));
    for (MenuItem* item : items) {
        if (!item) {
            ENG_WARN("Menu: a null item in the list is left out");
            continue;
        }
        addChild(item);
    }
    return true;
}

// Registers as targeted whatever touchMode_ says, since the menu follows one touch from begin to
// end.
void Menu::registerWithTouchDispatcher() {
    Director::getInstance()->getTouchDispatcher()->addTargetedDelegate(this, touchPriority_, swallowsTouches_);
}

void Menu::setHandlerPriority(int priority) {
    touchPriority_ = priority;
    TouchDispatcher* dispatcher = Director::getInstance()->getTouchDispatcher();
    // A registered menu is changed in place; otherwise the stored value is used at the next
    // registration.
    if (dispatcher->isRegistered(this)) dispatcher->setPriority(this, priority);
}

MenuItem* Menu::itemForTouch(const Touch* touch) const {
    if (!touch) return nullptr;
    // A menu squashed to nothing (scale 0 on the way in) shows no item to hit;
    // its node space cannot be reached from a touch.
    if (nodeToWorldTransform().determinant() == 0) return nullptr;
    Vec2 p = convertTouchToNodeSpace(touch);
    // The first match wins, so where items overlap, the one earlier in children_ takes the touch.
    for (Node* child : children_) {
        auto* item = dynamic_cast<MenuItem*>(child);
        if (item && item->isVisible() && item->isEnabled() && item->rect().containsPoint(p)) return item;
    }
    return nullptr;
}

void Menu::resetTracking() {
    state_ = State::Waiting;
    // Both fields are cleared before the release, because it may destroy the item and run code
    // that comes back to this menu.
    MenuItem* old = selectedItem_;
    selectedItem_ = nullptr;
    if (old) old->release();
}

bool Menu::onTouchBegan(Touch* touch) {
    // A second finger is refused while the first is being tracked. Returning false leaves the
    // touch unclaimed.
    if (state_ != State::Waiting || !enabled_ || !isVisibleInTree()) return false;
    MenuItem* item = itemForTouch(touch);
    if (!item) return false;
    item->retain();
    selectedItem_ = item;
    state_ = State::Tracking;
    RefPtr<MenuItem> hold(item);
    item->selected();
    return true;
}

// Sliding off all items leaves selectedItem_ null with the state still Tracking, so sliding back
// on selects again. Moving from A to B unselects A before B is selected.
void Menu::onTouchMoved(Touch* touch) {
    if (state_ != State::Tracking) return;
    MenuItem* current = itemForTouch(touch);
    if (current == selectedItem_) return;
    RefPtr<MenuItem> old(selectedItem_);
    RefPtr<MenuItem> next(current);
    if (current) current->retain();
    selectedItem_ = current;
    if (old) old->release();  // `old` still holds it
    if (old) old->unselected();
    // The unselect call may have ended the tracking (the menu left the stage).
    if (next && state_ == State::Tracking && selectedItem_ == next.get()) next->selected();
}

void Menu::onTouchEnded(Touch* touch) {
    if (state_ != State::Tracking) return;
    RefPtr<MenuItem> item(selectedItem_);
    // Tracking ends before any callback runs, so a callback that removes the menu or item finds no
    // touch in progress. Activation comes last, and no member is used after it.
    resetTracking();
    if (!item) return;
    item->unselected();
    // An item taken out of the menu during the touch does not fire.
    if (item->getParent() == this) item->activate();
}

void Menu::onTouchCancelled(Touch* touch) {
    if (state_ != State::Tracking) return;
    RefPtr<MenuItem> item(selectedItem_);
    resetTracking();
    if (item) item->unselected();
}

void Menu::onExit() {
    // The menu is about to be unregistered and would not see the end of this touch, so the press
    // is dropped without firing.
    if (state_ == State::Tracking) {
        RefPtr<MenuItem> item(selectedItem_);
        resetTracking();
        if (item) item->unselected();
    }
    Layer::onExit();
}

void Menu::removeChild(Node* child, bool cleanup) {
    if (child && child == selectedItem_ && child->getParent() == this) {
        RefPtr<MenuItem> item(selectedItem_);
        // The state stays Tracking, so the same touch can still slide to another item, while
        // lifting it now fires nothing.
        selectedItem_ = nullptr;
        item->release();  // the tracking reference; `item` still holds it
        item->unselected();
    }
    Layer::removeChild(child, cleanup);
}

void Menu::alignItemsVerticallyWithPadding(float padding) {
    if (children_.empty()) return;
    // Starting at -padding cancels the one gap too many. Two items 40 high with padding 10 give
    // 90: y starts at 45, the centres land at 25 and -25. fabs keeps a mirrored item's height
    // positive.
    float height = -padding;
    for (Node* child : children_) height += std::fabs(child->getContentSize().height * child->getScaleY()) + padding;
    float y = height / 2;
    for (Node* child : children_) {
        float h = std::fabs(child->getContentSize().height * child->getScaleY());
        child->setPosition(Vec2(0, y - h / 2));
        y -= h + padding;
    }
}

void Menu::alignItemsHorizontallyWithPadding(float padding) {
    if (children_.empty()) return;
    // Works as in the vertical case, from left to right. Widths 60 and 100 with padding 20 give
    // 180, so the centres land at -60 and 40.
    float width = -padding;
    for (Node* child : children_) width += std::fabs(child->getContentSize().width * child->getScaleX()) + padding;
    float x = -width / 2;
    for (Node* child : children_) {
        float w = std::fabs(child->getContentSize().width * child->getScaleX());
        child->setPosition(Vec2(x + w / 2, 0));
        x += w + padding;
    }
}

void Menu::setOpacity(uint8_t opacity) {
    opacity_ = opacity;
    // Reaches the children present at the time of the call.
    for (Node* child : children_) child->setOpacity(opacity);
}

void Menu::setColor(const Color3B& color) {
    color_ = color;
    for (Node* child : children_) child->setColor(color);
}

}  // namespace eng
