/*
 * Shows a window of fixed size onto a container node and scrolls by moving that container.
 * Touches, timed animation and deceleration all end in moveContainer, which sets the position and
 * tells the delegate. A drag stores its last step in velocity_; on release the content coasts on
 * that value, or goes straight to relocateContainer, which brings it back into the resting range.
 * The two motions run as keyed scheduler timers, and starting either stops the other.
 */
#include "eng/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "eng/Director.h"
#include "eng/Log.h"
#include "eng/Scheduler.h"

namespace eng {

namespace {
// The scheduler finds a timer by target and key, so two distinct keys let each motion be stopped
// without touching the other.
const char* const kDecelerationKey = "ScrollView.deceleration";
const char* const kAnimationKey = "ScrollView.animation";
}  // namespace

ScrollView* ScrollView::create() {
    auto* view = new ScrollView();
    if (view->init()) return static_cast<ScrollView*>(view->autorelease());
    delete view;
    return nullptr;
}

ScrollView* ScrollView::create(const Size& viewSize, Node* container) {
    auto* view = new ScrollView();
    if (view->initWithViewSize(viewSize, container)) return static_cast<ScrollView*>(view->autorelease());
    delete view;
    return nullptr;
}

ScrollView::ScrollView() {
    touchEnabled_ = true;
    touchMode_ = TouchMode::Targeted;
    touchPriority_ = 0;
    swallowsTouches_ = false;
}

ScrollView::~ScrollView() {
    // Balances the retain in onTouchBegan when the view dies in the middle of a touch.
    if (touch_) touch_->release();
}

bool ScrollView::init() { return ScrollView::initWithViewSize(Size(200, 200), nullptr); }

bool ScrollView::initWithViewSize(const Size& viewSize, Node* container) {
    if (!Layer::init()) return false;
    // Negative sides become 0: (-10, 50) is stored as (0, 50).
    viewSize_ = Size(std::max(0.f, viewSize.width), std::max(0.f, viewSize.height));
    if (container && container->getParent()) {
        ENG_ERROR("ScrollView: the container already has a parent");
        return false;
    }
    setContainer(container);
    if (!container_) return false;
    updateInset();
    return true;
}

// --- geometry -------------------------------------------------------------------------

void ScrollView::setViewSize(const Size& size) {
    viewSize_ = Size(std::max(0.f, size.width), std::max(0.f, size.height));
    updateInset();
}

void ScrollView::setContainer(Node* container) {
    if (container && container == container_) return;
    if (container && container->getParent()) {
        ENG_ERROR("ScrollView: a container that already has a parent is ignored");
        return;
    }
    // A null argument gets a fresh Layer. The RefPtr keeps the new container alive until it has
    // been added as a child.
    RefPtr<Node> next(container ? container : Layer::create());
    if (!next) return;
    stopDeceleration();
    stopAnimation();
    if (container_) {
        Node* old = container_;
        // Cleared before the removal, so code that runs during it finds no container instead of
        // one that is leaving.
        container_ = nullptr;
        Layer::removeChild(old, true);
    }
    // With the anchor at (0, 0), the container's position is its bottom-left corner and scaling
    // grows from there. minContainerOffset relies on both.
    next->setIgnoreAnchorPointForPosition(false);
    next->setAnchorPoint(Vec2(0, 0));
    container_ = next.get();
    Layer::addChild(container_, 0, container_->getTag());
    updateInset();
}

void ScrollView::setContentSize(const Size& size) {
    if (container_) container_->setContentSize(size);
    Layer::setContentSize(size);
    updateInset();
}

void ScrollView::updateInset() {
    // The view reports its container's size as its content size, not the window's. The Layer
    // version is called because this class's setContentSize calls updateInset and would recurse.
    if (container_) Layer::setContentSize(container_->getContentSize());
    bounceMargin_ = Vec2(viewSize_.width * kBounceFraction, viewSize_.height * kBounceFraction);
}

// The offset at which the content's far edge meets the view's far edge. A view 200 wide over
// content 500 wide gives -300; at scale 2 it gives 200 - 1000 = -800.
Vec2 ScrollView::minContainerOffset() const {
    if (!container_) return Vec2();
    const Size c = container_->getContentSize();
    return Vec2(viewSize_.width - c.width * container_->getScaleX(),
                viewSize_.height - c.height * container_->getScaleY());
}

Vec2 ScrollView::maxContainerOffset() const { return Vec2(0, 0); }

void ScrollView::restingRange(Vec2& lo, Vec2& hi) const {
    lo = minContainerOffset();
    hi = maxContainerOffset();
    // Content smaller than the view has one resting place: the top, or the left.
    if (lo.x > hi.x) lo.x = hi.x;
    // Content 100 high in a view 200 high has lo.y = 100 and hi.y = 0; raising hi.y to 100 puts
    // its top edge at 200, the view's top. Both adjustments also ensure lo <= hi, which clampTo
    // needs.
    if (lo.y > hi.y) hi.y = lo.y;
}

// Widens the resting range by the margin on both sides when bouncing is on: with a margin of 40,
// -300..0 becomes -340..40.
void ScrollView::bounceRange(Vec2& lo, Vec2& hi) const {
    restingRange(lo, hi);
    if (!bounceable_) return;
    lo -= bounceMargin_;
    hi += bounceMargin_;
}

// Needs lo <= hi on both axes, since std::clamp is undefined otherwise.
Vec2 ScrollView::clampTo(const Vec2& p, const Vec2& lo, const Vec2& hi) {
    return Vec2(std::clamp(p.x, lo.x, hi.x), std::clamp(p.y, lo.y, hi.y));
}

Vec2 ScrollView::constrainToDirection(const Vec2& v) const {
    return Vec2(scrollsX() ? v.x : 0.f, scrollsY() ? v.y : 0.f);
}

Rect ScrollView::getViewRect() const {
    return nodeToWorldTransform().applyToRect(Rect(0, 0, viewSize_.width, viewSize_.height));
}

bool ScrollView::isNodeVisible(const Node* node) const {
    if (!node) return false;
    // boundingBox is in the parent's space, so the parent's transform takes it to world space.
    // Only geometry counts here: a partial overlap is enough, and the node's visible flag is not
    // consulted.
    const AffineTransform parentWorld = node->getParent() ? node->getParent()->nodeToWorldTransform()
                                                          : AffineTransform::identity();
    return getViewRect().intersectsRect(parentWorld.applyToRect(node->boundingBox()));
}

// --- offset ---------------------------------------------------------------------------

Vec2 ScrollView::getContentOffset() const { return container_ ? container_->getPosition() : Vec2(); }

void ScrollView::notifyScrolled() {
    if (!delegate_) return;
    RefPtr<ScrollView> self(this);
    // The callback may drop the last outside reference to the view or the delegate, so both are
    // held during it. For a delegate that is not a Ref the cast gives null, and its owner must
    // keep it alive.
    RefPtr<Ref> holder(dynamic_cast<Ref*>(delegate_));
    delegate_->scrollViewDidScroll(this);
}

// Does no clamping; limits are the caller's concern.
void ScrollView::moveContainer(const Vec2& offset) {
    if (!container_) return;
    container_->setPosition(offset);
    notifyScrolled();
}

void ScrollView::setContentOffset(const Vec2& offset, bool animated) {
    if (animated) {
        setContentOffsetInDuration(offset, kAnimationDuration);
        return;
    }
    stopDeceleration();
    stopAnimation();
    Vec2 target = offset;
    // With bouncing on, the offset is taken as given; otherwise it is clamped to the resting
    // range.
    if (!bounceable_) {
        Vec2 lo, hi;
        restingRange(lo, hi);
        target = clampTo(offset, lo, hi);
    }
    moveContainer(target);
}

void ScrollView::setContentOffsetInDuration(const Vec2& offset, float seconds) {
    if (!container_) return;
    stopDeceleration();
    stopAnimation();
    // Written as a negation so that NaN, like zero or a negative duration, also jumps straight to
    // the end.
    if (!(seconds > 0)) {
        moveContainer(offset);
        return;
    }
    animating_ = true;
    animationFrom_ = getContentOffset();
    animationTo_ = offset;
    animationElapsed_ = 0;
    animationDuration_ = seconds;
    // Interval 0 means a step every frame, with no end of its own; animationStep stops it. The
    // last argument starts the timer paused if the view is not running.
    getScheduler()->schedule([this](float dt) { animationStep(dt); }, this, kAnimationKey, 0, kRepeatForever, 0,
                             !running_);
}

void ScrollView::animationStep(float dt) {
    if (!animating_ || !container_) {
        stopAnimation();
        return;
    }
    // Stopping the timer can give up the scheduler's reference to this view, so it is held until
    // the step ends.
    RefPtr<ScrollView> self(this);
    animationElapsed_ += dt;
    if (animationElapsed_ >= animationDuration_ - 1e-6) {
        // Stopped before the final move, so an animation that the delegate starts from its
        // callback is not cancelled here.
        stopAnimation();
        moveContainer(animationTo_);  // exactly the end
        return;
    }
    // Linear in time: 0.1 s into 0.4 s gives t = 0.25, so a move from 0 to -200 stands at -50.
    const float t = static_cast<float>(animationElapsed_ / animationDuration_);
    moveContainer(animationFrom_ + (animationTo_ - animationFrom_) * t);
}

void ScrollView::stopAnimation() {
    if (!animating_) return;
    animating_ = false;
    getScheduler()->unschedule(this, kAnimationKey);
}

// Returns the content to its resting range: with a range of -300..0, an offset of 30 goes to 0,
// while -120 is left alone and starts nothing.
void ScrollView::relocateContainer(bool animated) {
    if (!container_) return;
    Vec2 lo, hi;
    restingRange(lo, hi);
    const Vec2 current = getContentOffset();
    Vec2 target = clampTo(current, lo, hi);
    // An axis the view does not scroll stays where it is.
    if (!scrollsX()) target.x = current.x;
    if (!scrollsY()) target.y = current.y;
    if (target == current) return;
    setContentOffset(target, animated);
}

void ScrollView::startDeceleration() {
    stopAnimation();
    decelerating_ = true;
    getScheduler()->schedule([this](float dt) { decelerationStep(dt); }, this, kDecelerationKey, 0, kRepeatForever,
                             0, !running_);
}

void ScrollView::stopDeceleration() {
    if (!decelerating_) return;
    decelerating_ = false;
    getScheduler()->unschedule(this, kDecelerationKey);
}

// velocity_ is a distance per step, not per second, so the elapsed time is unused. Each step moves
// by the current value and then shrinks it: at a rate of 0.9, a last drag of 10 would move 10, 9,
// 8.1 and so on.
void ScrollView::decelerationStep(float) {
    if (dragging_ || !container_) {
        stopDeceleration();
        return;
    }
    RefPtr<ScrollView> self(this);
    Vec2 lo, hi;
    bounceRange(lo, hi);
    const Vec2 next = clampTo(getContentOffset() + velocity_, lo, hi);
    velocity_ *= kDecelerationRate;
    moveContainer(next);
    if (!decelerating_) return;  // the delegate set the offset itself
    const bool slow = std::fabs(velocity_.x) <= kStopSpeed && std::fabs(velocity_.y) <= kStopSpeed;
    // clampTo returns the limit itself when the content reaches it, so these comparisons catch it
    // exactly. An axis that does not scroll is left out, because its unmoving offset may lie on a
    // limit and would end the motion at once.
    const bool atLimit = (scrollsX() && (next.x <= lo.x || next.x >= hi.x)) ||
                         (scrollsY() && (next.y <= lo.y || next.y >= hi.y));
    if (slow || atLimit) {
        stopDeceleration();
        velocity_ = Vec2();
        // After a bounce this animates the content from the margin back to its resting place.
        relocateContainer(true);
    }
}

// --- touches --------------------------------------------------------------------------

void ScrollView::releaseTouch() {
    Touch* t = touch_;
    touch_ = nullptr;
    dragging_ = false;
    touchMoved_ = false;
    if (t) t->release();
}

bool ScrollView::onTouchBegan(Touch* touch) {
    // One touch at a time: a second finger is refused while the first is held.
    if (!touch || touch_ || !container_ || !isVisibleInTree()) return false;
    if (!getViewRect().containsPoint(touch->getLocation())) return false;
    touch->retain();
    touch_ = touch;
    // Measured in the view's own space, which does not shift as the container moves under the
    // finger.
    touchPoint_ = convertTouchToNodeSpace(touch);
    touchMoved_ = false;
    dragging_ = false;
    velocity_ = Vec2();
    // Touching content in motion catches it where it is.
    stopDeceleration();
    stopAnimation();
    return true;
}

void ScrollView::onTouchMoved(Touch* touch) {
    if (!touch || touch != touch_ || !container_) return;
    RefPtr<ScrollView> self(this);
    const Vec2 point = convertTouchToNodeSpace(touch);
    const Vec2 delta = constrainToDirection(point - touchPoint_);
    // Updated even when the finger is outside the view, so coming back in continues from there
    // without a jump.
    touchPoint_ = point;
    touchMoved_ = true;
    dragging_ = true;
    // A finger outside the view holds the content where it is.
    if (!getViewRect().containsPoint(touch->getLocation())) {
        // A release out here must not coast on an older step.
        velocity_ = Vec2();
        return;
    }
    Vec2 lo, hi;
    bounceRange(lo, hi);
    velocity_ = delta;
    moveContainer(clampTo(getContentOffset() + delta, lo, hi));
}

void ScrollView::onTouchEnded(Touch* touch) {
    if (!touch || touch != touch_) return;
    RefPtr<ScrollView> self(this);
    // Read before releaseTouch, which resets the flag.
    const bool moved = touchMoved_;
    releaseTouch();
    if (moved && (velocity_.x != 0 || velocity_.y != 0))
        startDeceleration();
    else
        relocateContainer(true);
}

// Unlike a normal end, a cancelled touch does not coast; the content only returns to its resting
// range.
void ScrollView::onTouchCancelled(Touch* touch) {
    if (!touch || touch != touch_) return;
    RefPtr<ScrollView> self(this);
    releaseTouch();
    velocity_ = Vec2();
    relocateContainer(true);
}

// --- tree -----------------------------------------------------------------------------

void ScrollView::addChild(Node* child, int z, int tag) {
    // Children given to the view land in the container and scroll with it. The container itself
    // goes to the Layer.
    if (container_ && child != container_) {
        container_->addChild(child, z, tag);
        return;
    }
    Layer::addChild(child, z, tag);
}

void ScrollView::removeChild(Node* child, bool cleanup) {
    if (!child) return;
    if (child == container_) {
        // Forget the container in the same step that removes it.
        stopDeceleration();
        stopAnimation();
        container_ = nullptr;
        Layer::removeChild(child, cleanup);
        return;
    }
    // Mirrors addChild: a child that was redirected has the container as its parent and must be
    // removed there.
    if (container_ && child->getParent() == container_) {
        container_->removeChild(child, cleanup);
        return;
    }
    Layer::removeChild(child, cleanup);
}

void ScrollView::onExit() {
    // The dispatcher sends nothing more to a view that left the stage.
    releaseTouch();
    Layer::onExit();
}

void ScrollView::cleanup() {
    decelerating_ = false;
    animating_ = false;
    Layer::cleanup();
}

void ScrollView::visit(Renderer& renderer, const AffineTransform& parentWorld) {
    if (!visible_) return;
    if (!clipping_) {
        Layer::visit(renderer, parentWorld);
        return;
    }
    // Needed just for the clip rectangle, which is in world space; Layer::visit is still given the
    // parent's transform. The push and pop must stay paired, with no return between them.
    const AffineTransform world = parentWorld * nodeToParentTransform();
    renderer.pushScissor(world.applyToRect(Rect(0, 0, viewSize_.width, viewSize_.height)));
    Layer::visit(renderer, parentWorld);
    renderer.popScissor();
}

}  // namespace eng
