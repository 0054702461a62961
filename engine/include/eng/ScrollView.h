#pragma once
// A scroll view: a window of `viewSize` onto a larger container node that
// the finger drags. The container's position is the content offset; it
// rests in [view - content, 0] on each scrolling axis (content shorter than
// the view rests at its top, narrower content at its left), and a drag may
// pull it beyond that by a bounce margin of 0.2 x the view. After the finger
// lifts, the content glides on (its last step's speed, times 0.95 each
// frame) and is then brought back into range over 0.15 s.
//
// Everything the view draws is clipped to the view rectangle (a scissor in
// the target's pixels); hit tests are not clipped. Children added to the
// view go into its container.
//
// Touches: by default a targeted handler at priority 0 that does not
// swallow; subclasses change that by overriding registerWithTouchDispatcher
// (or through the layer's priority and swallow setters). It claims one touch
// at a time, and only one that begins inside the view rectangle in world
// space while the view and its ancestors are visible. Dragging starts with
// the first move and lasts until the touch ends.
//
// The delegate hears scrollViewDidScroll on every change of the offset:
// set from code, dragged, gliding or animated. It is not retained; it is
// held only during each call.
#include "eng/Node.h"

namespace eng {

class ScrollView;

class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(ScrollView* view) {}
    // Part of the interface; this scroll view never zooms, so never called.
    virtual void scrollViewDidZoom(ScrollView* view) {}
};

enum class ScrollViewDirection { None, Horizontal, Vertical, Both };

class ScrollView : public Layer {
public:
    // A 200 x 200 view on a default container.
    static ScrollView* create();
    // A null container gives a default one: a layer of the window's size.
    static ScrollView* create(const Size& viewSize, Node* container = nullptr);

    ScrollView();
    ~ScrollView() override;
    bool init() override;
    virtual bool initWithViewSize(const Size& viewSize, Node* container = nullptr);

    // --- geometry -------------------------------------------------------------------
    void setViewSize(const Size& size);
    const Size& getViewSize() const { return viewSize_; }
    // Replaces the container (the old one is removed with clean-up). A
    // container that already has a parent is logged and ignored; null gives
    // a default container.
    void setContainer(Node* container);
    Node* getContainer() const { return container_; }
    // The scroll view's content size is its container's.
    void setContentSize(const Size& size) override;
    void setDirection(ScrollViewDirection direction) { direction_ = direction; }
    ScrollViewDirection getDirection() const { return direction_; }
    // Off: the offset never leaves its range, not even while dragging.
    void setBounceable(bool bounceable) { bounceable_ = bounceable; }
    bool isBounceable() const { return bounceable_; }
    void setClippingToBounds(bool clipping) { clipping_ = clipping; }
    bool isClippingToBounds() const { return clipping_; }
    // The view rectangle in world points (scale included).
    Rect getViewRect() const;
    // Whether a node (anywhere in the tree) shows inside the view rectangle.
    bool isNodeVisible(const Node* node) const;

    // --- offset ---------------------------------------------------------------------
    // Animated: over 0.15 s. Setting the offset stops any glide or animation
    // in progress. Without bouncing the offset is clamped to its range.
    virtual void setContentOffset(const Vec2& offset, bool animated = false);
    void setContentOffsetInDuration(const Vec2& offset, float seconds);
    Vec2 getContentOffset() const;
    // The resting range: min = view - content (scaled), max = 0.
    Vec2 minContainerOffset() const;
    Vec2 maxContainerOffset() const;
    // Recomputes the bounce limits from the view and content sizes (and
    // keeps the view's content size equal to the container's).
    void updateInset();
    // Moves the content back into its resting range (if it is outside).
    void relocateContainer(bool animated);

    bool isDragging() const { return dragging_; }
    bool isTouchMoved() const { return touchMoved_; }
    bool isDecelerating() const { return decelerating_; }
    bool isAnimating() const { return animating_; }
    // The content's speed while gliding, in points per frame.
    const Vec2& getScrollVelocity() const { return velocity_; }

    void setDelegate(ScrollViewDelegate* delegate) { delegate_ = delegate; }
    ScrollViewDelegate* getDelegate() const { return delegate_; }

    // --- touches ----------------------------------------------------------------------
    bool onTouchBegan(Touch* touch) override;
    void onTouchMoved(Touch* touch) override;
    void onTouchEnded(Touch* touch) override;
    void onTouchCancelled(Touch* touch) override;

    // --- tree -------------------------------------------------------------------------
    // Into the container (once there is one).
    void addChild(Node* child, int z, int tag) override;
    using Node::addChild;
    void removeChild(Node* child, bool cleanup = true) override;
    void onExit() override;
    void cleanup() override;
    void visit(Renderer& renderer, const AffineTransform& parentWorld) override;
    using Node::visit;

    static constexpr float kBounceFraction = 0.2f;
    static constexpr float kDecelerationRate = 0.95f;
    static constexpr float kStopSpeed = 1.0f;  // points per frame
    static constexpr float kAnimationDuration = 0.15f;

protected:
    // Sets the container's position and tells the delegate.
    void moveContainer(const Vec2& offset);
    void notifyScrolled();
    Vec2 constrainToDirection(const Vec2& v) const;
    bool scrollsX() const { return direction_ == ScrollViewDirection::Horizontal || direction_ == ScrollViewDirection::Both; }
    bool scrollsY() const { return direction_ == ScrollViewDirection::Vertical || direction_ == ScrollViewDirection::Both; }
    // The resting range of each axis, and that range widened by the bounce
    // margins.
    void restingRange(Vec2& lo, Vec2& hi) const;
    void bounceRange(Vec2& lo, Vec2& hi) const;
    static Vec2 clampTo(const Vec2& p, const Vec2& lo, const Vec2& hi);

    void startDeceleration();
    void stopDeceleration();
    void decelerationStep(float dt);
    void stopAnimation();
    void animationStep(float dt);
    void releaseTouch();

    Size viewSize_;
    Node* container_ = nullptr;  // a child of the view
    ScrollViewDirection direction_ = ScrollViewDirection::Both;
    bool bounceable_ = true;
    bool clipping_ = true;
    ScrollViewDelegate* delegate_ = nullptr;  // not retained
    Vec2 bounceMargin_;                       // from updateInset

    Touch* touch_ = nullptr;  // the claimed touch (retained)
    Vec2 touchPoint_;         // its last location in the view's node space
    bool dragging_ = false;
    bool touchMoved_ = false;
    Vec2 velocity_;  // the last drag step; the glide speed

    bool decelerating_ = false;
    bool animating_ = false;
    Vec2 animationFrom_, animationTo_;
    double animationElapsed_ = 0, animationDuration_ = 0;
};

}  // namespace eng
