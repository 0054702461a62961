/*
 * Builds the tree of drawable objects that the rest of the engine derives from. A node stores its
 * geometry relative to its parent, and no field caches a matrix, so the transform methods return
 * fresh values and a geometry change needs no invalidation step. References run downwards: a
 * parent retains its children, and taking a node out can drop the last one. Visiting carries the
 * parent's transform down the sorted child list and reaches the drawing hook, which is empty by
 * default. Layers add touch, key and accelerometer input tied to the time they are on stage, and
 * colour layers add a tint and an opacity.
 */
#pragma once
// The node tree: Node, Scene, Layer and ColorLayer.
#include <cstdint>
#include <string>
#include <vector>

#include "eng/Ref.h"
#include "eng/Renderer.h"
#include "eng/Scheduler.h"
#include "eng/Touch.h"
#include "eng/Types.h"

namespace eng {

class Action;
class ActionManager;

class Node : public Ref {
public:
    static Node* create();
    Node();
    ~Node() override;
    virtual bool init() { return true; }

    // --- geometry -------------------------------------------------------
    virtual void setPosition(const Vec2& p);
    // Goes through the virtual Vec2 overload, as setPositionX and setPositionY do, so a subclass
    // that overrides that one sees these moves too. Such an override hides this two-float form in
    // the subclass unless a using-declaration brings it back.
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    const Vec2& getPosition() const { return position_; }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }
    void setPositionX(float x) { setPosition(Vec2(x, position_.y)); }
    void setPositionY(float y) { setPosition(Vec2(position_.x, y)); }

    virtual void setAnchorPoint(const Vec2& anchor);
    const Vec2& getAnchorPoint() const { return anchor_; }
    // The anchor is a fraction of the content size: (0.5, 0.5) on a 100 by 40 node gives (50, 20).
    // Scale is left out because the result is in the node's own space.
    Vec2 getAnchorPointInPoints() const { return {anchor_.x * contentSize_.width, anchor_.y * contentSize_.height}; }
    void setIgnoreAnchorPointForPosition(bool ignore) { ignoreAnchor_ = ignore; }
    bool isIgnoreAnchorPointForPosition() const { return ignoreAnchor_; }

    virtual void setContentSize(const Size& size);
    const Size& getContentSize() const { return contentSize_; }

    // Writes both fields directly without calling setScaleX or setScaleY, so a subclass that must
    // react to scaling has to override all three.
    virtual void setScale(float s) { scaleX_ = scaleY_ = s; }
    virtual void setScaleX(float s) { scaleX_ = s; }
    virtual void setScaleY(float s) { scaleY_ = s; }
    // Reports the x scale alone: after setScaleX(2) and setScaleY(3) it answers 2.
    float getScale() const { return scaleX_; }
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    virtual void setRotation(float degrees) { rotation_ = degrees; }  // clockwise
    float getRotation() const { return rotation_; }

    virtual void setVisible(bool v) { visible_ = v; }
    bool isVisible() const { return visible_; }
    // This node and every ancestor are visible.
    bool isVisibleInTree() const;

    // There is no matching setter, because a z changed in place would leave the parent's child
    // list out of order. Use reorderChild on the parent.
    int getZOrder() const { return z_; }
    void setTag(int tag) { tag_ = tag; }
    int getTag() const { return tag_; }
    bool isRunning() const { return running_; }
    // An untyped pointer can't be reference counted, so the caller keeps the data alive for as
    // long as it may be read.
    void setUserData(void* data) { userData_ = data; }
    void* getUserData() const { return userData_; }
    void setUserObject(Ref* object);  // retained
    Ref* getUserObject() const { return userObject_; }

    // --- opacity and colour (a plain node has none; no cascade) ---------
    virtual void setOpacity(uint8_t opacity) {}
    virtual uint8_t getOpacity() const { return 255; }
    virtual void setColor(const Color3B& color) {}
    virtual Color3B getColor() const { return Color3B::WHITE; }

    // --- children -------------------------------------------------------
    // Children stay sorted by (z, arrival). Adding null, or a child that
    // already has a parent, logs and changes nothing.
    virtual void addChild(Node* child, int z, int tag);
    // The arguments are evaluated before the call, so child must be tested here even though the
    // three-argument form handles null. A child with z 3 and tag 7 keeps both.
    void addChild(Node* child) { addChild(child, child ? child->z_ : 0, child ? child->tag_ : -1); }
    void addChild(Node* child, int z) { addChild(child, z, child ? child->tag_ : -1); }
    // This is the live list, not a copy. Adding or removing children while looping over it
    // invalidates the iterators, and a copy of the pointers doesn't retain the nodes.
    const std::vector<Node*>& getChildren() const { return children_; }
    size_t getChildrenCount() const { return children_.size(); }
    // Untagged nodes all carry -1, so searching for -1 doesn't identify a particular child.
    Node* getChildByTag(int tag) const;
    Node* getParent() const { return parent_; }
    // New arrival: last among its z.
    virtual void reorderChild(Node* child, int z);

    // The parent's reference may be the last one. Retain the node first if it is used afterwards.
    void removeFromParent() { removeFromParentAndCleanup(true); }
    void removeFromParentAndCleanup(bool cleanup);
    // Subclasses that keep pointers to their children override this to clear them. Default
    // arguments follow the static type, so an override should repeat the same default.
    virtual void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeAllChildren() { removeAllChildrenWithCleanup(true); }
    virtual void removeAllChildrenWithCleanup(bool cleanup);

    // --- life cycle -----------------------------------------------------
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExitTransitionDidStart();
    virtual void onExit();
    // Stops the actions and timers of the whole subtree.
    virtual void cleanup();

    // --- transforms -------------------------------------------------------
    AffineTransform nodeToParentTransform() const;
    // A scale of 0 on either axis flattens the matrix, which then has no true inverse.
    AffineTransform parentToNodeTransform() const { return nodeToParentTransform().inverse(); }
    AffineTransform nodeToWorldTransform() const;
    // Worked out anew on each call; to convert many points, fetch it once and reuse it.
    AffineTransform worldToNodeTransform() const { return nodeToWorldTransform().inverse(); }
    Vec2 convertToNodeSpace(const Vec2& world) const;
    Vec2 convertToWorldSpace(const Vec2& local) const;
    Vec2 convertToNodeSpaceAR(const Vec2& world) const;  // relative to the anchor
    Vec2 convertToWorldSpaceAR(const Vec2& local) const;
    Vec2 convertTouchToNodeSpace(const Touch* touch) const;
    Vec2 convertTouchToNodeSpaceAR(const Touch* touch) const;
    // Axis-aligned box of the content rectangle in the parent's space.
    Rect boundingBox() const;
    Rect getBoundingBox() const { return boundingBox(); }

    // --- drawing ----------------------------------------------------------
    // Visits this node and its subtree: negative z children, own draw, the
    // rest. Invisible nodes skip themselves and their subtree.
    virtual void visit(Renderer& renderer, const AffineTransform& parentWorld);
    // Visits into the director's renderer from identity, using only this
    // node's own local transform (for render targets; works off stage).
    void visit();
    // Covers only the node's own picture, since visit takes care of the children. A node used
    // purely for grouping can leave it empty.
    virtual void draw(Renderer& renderer, const AffineTransform& world) {}

    // --- actions ----------------------------------------------------------
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    Action* getActionByTag(int tag) const;
    size_t numberOfRunningActions() const;

    // --- scheduling -------------------------------------------------------
    void scheduleUpdate() { scheduleUpdateWithPriority(0); }
    void scheduleUpdateWithPriority(int priority);
    void unscheduleUpdate();
    virtual void update(float dt) {}
    void schedule(SEL_Schedule selector, float interval = 0, unsigned repeat = kRepeatForever, float delay = 0);
    void scheduleOnce(SEL_Schedule selector, float delay);
    void unschedule(SEL_Schedule selector);
    bool isScheduled(SEL_Schedule selector) const;
    void unscheduleAllSelectors();  // timers and the update
    void pauseSchedulerAndActions();
    void resumeSchedulerAndActions();

    Scheduler* getScheduler() const;
    ActionManager* getActionManager() const;

    // Drawing order tie-breaker; global, increasing.
    uint64_t getArrival() const { return arrival_; }

protected:
    // With z 0 children of arrivals 5 and 9, a new child of z 0 and arrival 12 goes after both,
    // while one of z -1 goes before them.
    void insertChildSorted(Node* child);
    void detachChild(Node* child, size_t index, bool cleanup);

    Vec2 position_;
    Vec2 anchor_;
    Size contentSize_;
    float scaleX_ = 1, scaleY_ = 1;
    float rotation_ = 0;
    bool visible_ = true;
    bool ignoreAnchor_ = false;
    bool running_ = false;
    int z_ = 0;
    int tag_ = -1;
    uint64_t arrival_ = 0;
    // Not a counted reference: the parent already retains this node, and retaining back would form
    // a cycle that keeps both alive.
    Node* parent_ = nullptr;
    std::vector<Node*> children_;  // retained
    void* userData_ = nullptr;
    Ref* userObject_ = nullptr;
};

class Scene : public Node {
public:
    static Scene* create();
    Scene();
};

enum class TouchMode { Standard, Targeted };

class Layer : public Node, public TouchDelegate, public KeypadDelegate, public AccelerometerDelegate {
public:
    static Layer* create();
    Layer();
    ~Layer() override;
    bool init() override;

    // Idempotent. While running it registers or unregisters at once;
    // otherwise it registers on enter.
    virtual void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return touchEnabled_; }
    void setTouchMode(TouchMode mode);
    TouchMode getTouchMode() const { return touchMode_; }
    void setTouchPriority(int priority);
    int getTouchPriority() const { return touchPriority_; }
    void setSwallowsTouches(bool swallows);
    bool isSwallowsTouches() const { return swallowsTouches_; }
    // Registers this layer with the dispatcher by its mode, priority and
    // swallow flag. Overridable.
    virtual void registerWithTouchDispatcher();
    // A subclass that changes how the layer registers must make sure this still undoes it.
    virtual void unregisterWithTouchDispatcher();

    virtual void setKeypadEnabled(bool enabled);
    bool isKeypadEnabled() const { return keypadEnabled_; }
    virtual void setAccelerometerEnabled(bool enabled);
    bool isAccelerometerEnabled() const { return accelerometerEnabled_; }
    void setAccelerometerInterval(double seconds);

    // Touch registration waits for this moment when enabled off stage, so an override must call
    // the base version.
    void onEnter() override;
    void onExit() override;

protected:
    bool touchEnabled_ = false;
    // Separate from touchEnabled_, which may already be true while the layer is off stage and
    // unregistered.
    bool touchRegistered_ = false;
    TouchMode touchMode_ = TouchMode::Standard;
    int touchPriority_ = 0;
    bool swallowsTouches_ = true;
    bool keypadEnabled_ = false;
    bool accelerometerEnabled_ = false;
};

class ColorLayer : public Layer {
public:
    static ColorLayer* create(const Color4B& color);
    static ColorLayer* create(const Color4B& color, float width, float height);
    static ColorLayer* create();
    // Starts from black with zero alpha. The call is virtual, so a subclass's initWithColor is
    // reached from a plain init too.
    bool init() override { return initWithColor(Color4B(0, 0, 0, 0)); }
    virtual bool initWithColor(const Color4B& color);
    virtual bool initWithColor(const Color4B& color, float width, float height);

    void setOpacity(uint8_t opacity) override { opacity_ = opacity; }
    uint8_t getOpacity() const override { return opacity_; }
    void setColor(const Color3B& color) override { color_ = color; }
    Color3B getColor() const override { return color_; }
    void setBlendFunc(const BlendFunc& blend) { blend_ = blend; }
    const BlendFunc& getBlendFunc() const { return blend_; }

    void draw(Renderer& renderer, const AffineTransform& world) override;

protected:
    // Kept unmultiplied and apart from the opacity, so fading to 0 and back loses none of the
    // tint.
    Color3B color_;
    uint8_t opacity_ = 255;
    BlendFunc blend_;
};

// Premultiplied vertex colour for a tint and an opacity.
inline Color4B premultipliedColor(const Color3B& tint, uint8_t opacity) {
    // Adding 127 before dividing by 255 rounds to nearest: tint 100 at opacity 130 gives 13127 /
    // 255 = 51, where plain truncation of 13000 / 255 gives 50. The largest case, 255 at 255,
    // still yields 255, so the cast can't wrap. Opacity 0 turns every channel to 0.
    return Color4B(static_cast<uint8_t>((tint.r * opacity + 127) / 255), static_cast<uint8_t>((tint.g * opacity + 127) / 255),
                   static_cast<uint8_t>((tint.b * opacity + 127) / 255), opacity);
}

}  // namespace eng
