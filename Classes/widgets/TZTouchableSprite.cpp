/*
 * Moves a sprite with the finger that grabbed it and reports the drag to a delegate. A drag is
 * held in two fields, moving and dragTouchId: onTouchBegan sets them after its tests pass, and the
 * later handlers ignore touches that do not match them. Lifting the finger, a cancelled touch,
 * switching dragging off and leaving the stage each clear both, but only the first two send a
 * notice. In each handler the state is updated before the delegate is called, so the delegate sees
 * the finished step and may change the sprite.
 */
#include "widgets/TZTouchableSprite.h"

#include <algorithm>
#include <new>

#include "eng/Director.h"
#include "eng/Log.h"
#include "kit/base/VXUtilities.h"

namespace {
eng::TouchDispatcher* dispatcher() { return eng::Director::getInstance()->getTouchDispatcher(); }

// The sprite and every ancestor are visible.
bool visibleUpTheTree(const eng::Node* node) {
    // Hiding a parent leaves the child's own flag as it was, so the whole chain has to be checked.
    for (const eng::Node* current = node; current; current = current->getParent())
        if (!current->isVisible()) return false;
    return true;
}
}  // namespace

TZTouchableSprite* TZTouchableSprite::spriteWithFileName(const char* file) {
    if (!file || !*file) {
        ENG_WARN("TZTouchableSprite: no picture name given");
        return nullptr;
    }
    auto* sprite = new (std::nothrow) TZTouchableSprite();
    if (sprite && sprite->initWithFile(file) && sprite->initSprite()) {
        sprite->autorelease();
        return sprite;
    }
    ENG_WARN("TZTouchableSprite: picture \"%s\" could not be loaded", file);
    if (sprite) sprite->release();
    return nullptr;
}

TZTouchableSprite::~TZTouchableSprite() {
    // Normally gone with onExit already; the dispatcher retains registered
    // handlers, so a registered sprite cannot be destroyed anyway.
}

bool TZTouchableSprite::initSprite() {
    touchEnabled = true;
    moving = false;
    lastPoint = eng::Vec2(0, 0);
    customRect = eng::Rect();
    hasCustomRect = false;
    moveDelegateOnExit = true;
    touchableSpritePriority = kDefaultTouchPriority;
    return true;
}

void TZTouchableSprite::setTouchEnabled(bool enabled) {
    if (enabled == touchEnabled) return;
    touchEnabled = enabled;
    if (!enabled) {  // the drag ends silently
        moving = false;
        dragTouchId = -1;
    }
}

void TZTouchableSprite::setRect(const eng::Rect& rect) {
    customRect = rect;
    // A separate flag, so even an empty rectangle counts as set and replaces the computed one.
    hasCustomRect = true;
}

eng::Rect TZTouchableSprite::getRect() const {
    if (hasCustomRect) return customRect;
    const float minimum = VXUtilities::shouldShowHighRetinaImages() ? 2 * kMinimumHitSide : kMinimumHitSide;
    const eng::Size content = getContentSize();
    const float width = std::max(content.width, minimum);
    const float height = std::max(content.height, minimum);
    // Content of 30 by 80 with a minimum of 50 gives the rectangle (-10, 0, 50, 80): 10 more on
    // the left and right, and the height unchanged. The origin is negative because the sprite's
    // own space starts at the content's lower left corner.
    return eng::Rect(-(width - content.width) / 2, -(height - content.height) / 2, width, height);
}

void TZTouchableSprite::registerWithTouchDispatcher() {
    dispatcher()->addTargetedDelegate(this, touchableSpritePriority, true);
}

void TZTouchableSprite::unregisterWithTouchDispatcher() { dispatcher()->removeDelegate(this); }

eng::Vec2 TZTouchableSprite::getPointInParentNode(eng::Touch* touch, eng::Node* node) const {
    if (!touch) return eng::Vec2();
    const eng::Vec2 gl = eng::Director::getInstance()->convertToGL(touch->getLocationInView());
    return node ? node->convertToNodeSpace(gl) : gl;
}

void TZTouchableSprite::onEnter() {
    eng::Sprite::onEnter();
    // Always the default priority here; callers wanting another one
    // re-register once the sprite is on the stage.
    if (!dispatcher()->isRegistered(this)) dispatcher()->addTargetedDelegate(this, kDefaultTouchPriority, true);
}

void TZTouchableSprite::onExit() {
    eng::Sprite::onExit();
    unregisterWithTouchDispatcher();
    // A drag cut short by leaving the stage is over; no notice follows.
    moving = false;
    dragTouchId = -1;
}

bool TZTouchableSprite::onTouchBegan(eng::Touch* touch) {
    // A second finger during a drag is left to others.
    if (!touch || moving || !touchEnabled || !visibleUpTheTree(this)) return false;
    // The hit test needs the sprite's own space, where getRect is defined; the drag needs the
    // parent's space, where positions are defined.
    const eng::Vec2 own = getPointInParentNode(touch, this);
    const eng::Vec2 inParent = getPointInParentNode(touch, getParent());
    if (!getRect().containsPoint(own)) return false;
    moving = true;
    dragTouchId = touch->getID();
    lastPoint = inParent;
    // If the delegate switches dragging off here, the touch is still claimed, but followsTouch
    // rejects the rest of it.
    if (delegate) delegate->didStartMovingSprite(this);
    return true;
}

bool TZTouchableSprite::followsTouch(const eng::Touch* touch) const {
    return touch && touchEnabled && moving && touch->getID() == dragTouchId;
}

void TZTouchableSprite::onTouchMoved(eng::Touch* touch) {
    if (!followsTouch(touch)) return;
    const eng::Vec2 inParent = getPointInParentNode(touch, getParent());
    // Adding the difference keeps the spot where the sprite was grabbed under the finger: from
    // (100, 100) to (110, 95) it moves by (10, -5) and does not jump to centre itself on the
    // finger.
    setPosition(getPosition() + (inParent - lastPoint));
    lastPoint = inParent;
    if (delegate) delegate->didMoveSprite(this);
}

void TZTouchableSprite::onTouchEnded(eng::Touch* touch) {
    if (!followsTouch(touch)) return;
    // Cleared before the notice, so isMoving is already false when the delegate is told.
    moving = false;
    dragTouchId = -1;
    if (delegate) delegate->didEndMovingSprite(this);
}

void TZTouchableSprite::onTouchCancelled(eng::Touch* touch) { onTouchEnded(touch); }
