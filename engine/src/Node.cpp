/*
 * Implements the scene tree: a node owns references to its children, keeps them sorted in drawing
 * order, and passes life-cycle steps, transforms and drawing down to them. Adding a child to a
 * running node makes it enter at once, while removal runs exit, cleanup and release in that order.
 * Callbacks may change the tree, so the life-cycle loops walk a retained snapshot and check again
 * who is still a child. Actions and timers live in the director's managers, which are paused and
 * resumed as the node exits and enters.
 */
#include "eng/Node.h"

#include <algorithm>

#include "eng/ActionManager.h"
#include "eng/Director.h"
#include "eng/Log.h"

namespace eng {

namespace {
// One counter for all nodes, raised on every add and reorder. It gives siblings with equal z a
// definite order: the later arrival is drawn on top.
uint64_t g_arrival = 0;

// Keeps a snapshot of the children alive while callbacks run on them; a
// callback may remove siblings or the node itself.
struct ChildSnapshot {
    std::vector<Node*> nodes;
    explicit ChildSnapshot(const std::vector<Node*>& children) : nodes(children) {
        for (Node* n : nodes) n->retain();
    }
    ~ChildSnapshot() {
        for (Node* n : nodes) n->release();
    }
};
}  // namespace

Node* Node::create() { return createAutoreleased<Node>(); }

Node::Node() = default;

Node::~Node() {
    for (Node* child : children_) {
        // Someone else may still hold a reference to the child, so its parent pointer is cleared
        // before it would dangle.
        child->parent_ = nullptr;
        child->release();
    }
    children_.clear();
    if (userObject_) userObject_->release();
}

void Node::setPosition(const Vec2& p) { position_ = p; }
void Node::setAnchorPoint(const Vec2& anchor) { anchor_ = anchor; }
void Node::setContentSize(const Size& size) { contentSize_ = size; }

bool Node::isVisibleInTree() const {
    for (const Node* n = this; n; n = n->parent_)
        if (!n->visible_) return false;
    return true;
}

void Node::setUserObject(Ref* object) {
    // Setting the same object again is a no-op. For a new one, the retain comes before the release
    // of the old one, which might hold the last reference to it.
    if (object == userObject_) return;
    if (object) object->retain();
    if (userObject_) userObject_->release();
    userObject_ = object;
}

// --- children -----------------------------------------------------------

void Node::insertChildSorted(Node* child) {
    // Relies on children_ being sorted by z, then by arrival. With siblings (z 0, arrival 1) and
    // (z 1, arrival 2), a new child (z 0, arrival 3) goes between them.
    auto pos = std::upper_bound(children_.begin(), children_.end(), child, [](const Node* a, const Node* b) {
        if (a->z_ != b->z_) return a->z_ < b->z_;
        return a->arrival_ < b->arrival_;
    });
    children_.insert(pos, child);
}

void Node::addChild(Node* child, int z, int tag) {
    if (!child) {
        ENG_WARN("addChild: null child ignored");
        return;
    }
    if (child == this) {
        ENG_ERROR("addChild: a node cannot be its own child");
        return;
    }
    if (child->parent_) {
        ENG_ERROR("addChild: child already has a parent; ignored");
        return;
    }
    // A loop would make the walks along parent_ and the recursion through the children endless.
    // Checking the ancestors is enough, since the child has no parent of its own here.
    for (const Node* ancestor = parent_; ancestor; ancestor = ancestor->parent_) {
        if (ancestor == child) {
            ENG_ERROR("addChild: the child is an ancestor of its new parent (a loop); ignored");
            return;
        }
    }
    child->retain();
    child->z_ = z;
    child->tag_ = tag;
    child->arrival_ = ++g_arrival;
    child->parent_ = this;
    insertChildSorted(child);
    // The child is already linked and sorted in when its callbacks run, so they can use its parent
    // and siblings. If this node is not running, the child enters later through this node's
    // onEnter.
    if (running_) {
        child->onEnter();
        child->onEnterTransitionDidFinish();
    }
}

// Tags need not be unique: the first match in drawing order wins, which is the one with the lowest
// z.
Node* Node::getChildByTag(int tag) const {
    for (Node* child : children_)
        if (child->tag_ == tag) return child;
    return nullptr;
}

void Node::reorderChild(Node* child, int z) {
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end()) {
        ENG_WARN("reorderChild: not a child");
        return;
    }
    // Taken out before z_ changes, because a changed key inside the list would break the sorting
    // that the insertion depends on. Even with the same z, the fresh arrival number moves the
    // child above its equals.
    children_.erase(it);
    child->z_ = z;
    child->arrival_ = ++g_arrival;
    insertChildSorted(child);
}

void Node::removeFromParentAndCleanup(bool cleanup) {
    if (parent_) parent_->removeChild(this, cleanup);
}

void Node::detachChild(Node* child, size_t, bool doCleanup) {
    // Exit first, then clean up, and drop the parent's reference last. The
    // exit step may take the child out itself (and drop the last reference):
    // hold it until this removal is done.
    RefPtr<Node> hold(child);
    // Exit callbacks are for nodes that have entered; a child of a node that is not running goes
    // straight to cleanup and removal.
    if (running_ && child->running_) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    if (doCleanup) child->cleanup();
    // Searched for again because the exit and cleanup steps may have added, removed or reordered
    // siblings, so an earlier position may no longer be right.
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end()) return;  // removed by its own exit step
    children_.erase(it);
    child->parent_ = nullptr;
    child->release();
}

// A null pointer or a node that is not a direct child is ignored without a message. With cleanup
// false, the child's actions and timers are not removed, so it can be added again and carry on.
void Node::removeChild(Node* child, bool cleanup) {
    if (!child) return;
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end()) return;
    detachChild(child, static_cast<size_t>(it - children_.begin()), cleanup);
}

void Node::removeChildByTag(int tag, bool cleanup) {
    Node* child = getChildByTag(tag);
    if (!child) {
        ENG_WARN("removeChildByTag: no child with tag %d", tag);
        return;
    }
    removeChild(child, cleanup);
}

void Node::removeAllChildrenWithCleanup(bool cleanup) {
    // Removal shrinks children_, so the loop needs its own list. The parent check skips a child
    // that an earlier sibling's callback has already taken out.
    ChildSnapshot snapshot(children_);
    for (Node* child : snapshot.nodes)
        if (child->parent_ == this) removeChild(child, cleanup);
}

// --- life cycle -----------------------------------------------------------

void Node::onEnter() {
    // Set before the children enter, so that a child added by one of their callbacks enters
    // through addChild. Such a child is not in the snapshot, and one that is already running is
    // skipped below, so neither enters twice.
    running_ = true;
    resumeSchedulerAndActions();
    ChildSnapshot snapshot(children_);
    for (Node* child : snapshot.nodes)
        if (child->parent_ == this && !child->running_) child->onEnter();
}

void Node::onEnterTransitionDidFinish() {
    ChildSnapshot snapshot(children_);
    for (Node* child : snapshot.nodes)
        if (child->parent_ == this) child->onEnterTransitionDidFinish();
}

void Node::onExitTransitionDidStart() {
    ChildSnapshot snapshot(children_);
    for (Node* child : snapshot.nodes)
        if (child->parent_ == this) child->onExitTransitionDidStart();
}

void Node::onExit() {
    // Cleared first, so that a child added during the exit callbacks does not enter a node that is
    // leaving. This node's timers and actions are paused before its children exit.
    running_ = false;
    pauseSchedulerAndActions();
    ChildSnapshot snapshot(children_);
    for (Node* child : snapshot.nodes)
        if (child->parent_ == this && child->running_) child->onExit();
}

// Stops actions and timers in the whole subtree, whether it is running or not. The children stay
// attached. An override should call this version, or the nodes below it are not cleaned up.
void Node::cleanup() {
    stopAllActions();
    unscheduleAllSelectors();
    ChildSnapshot snapshot(children_);
    for (Node* child : snapshot.nodes) child->cleanup();
}

// --- transforms -----------------------------------------------------------

AffineTransform Node::nodeToParentTransform() const {
    // Builds the matrix so that a point is first moved by minus the anchor, then scaled, rotated
    // and placed, which makes the anchor the pivot. With position (200, 100), an anchor at (50,
    // 25) points and scale 2, local (0, 0) lands at (100, 50).
    Vec2 a = getAnchorPointInPoints();
    Vec2 p = position_;
    // With the anchor ignored, the position places the bottom-left corner of the unscaled,
    // unrotated node; the anchor remains the pivot.
    if (ignoreAnchor_) p += a;
    AffineTransform t = AffineTransform::translation(p.x, p.y);
    if (rotation_ != 0) t = t * AffineTransform::rotationClockwise(rotation_);
    if (scaleX_ != 1 || scaleY_ != 1) t = t * AffineTransform::scaling(scaleX_, scaleY_);
    if (a.x != 0 || a.y != 0) t = t * AffineTransform::translation(-a.x, -a.y);
    return t;
}

AffineTransform Node::nodeToWorldTransform() const {
    AffineTransform t = nodeToParentTransform();
    // Ancestors are multiplied on the left, so a point passes through the node's own transform
    // first and the root's last. The result is computed on each call.
    for (const Node* p = parent_; p; p = p->parent_) t = p->nodeToParentTransform() * t;
    return t;
}

Vec2 Node::convertToNodeSpace(const Vec2& world) const { return worldToNodeTransform().apply(world); }
Vec2 Node::convertToWorldSpace(const Vec2& local) const { return nodeToWorldTransform().apply(local); }
// The AR variants measure from the anchor point instead of the bottom-left corner: with an anchor
// at (50, 25) points, local (60, 25) becomes (10, 0).
Vec2 Node::convertToNodeSpaceAR(const Vec2& world) const { return convertToNodeSpace(world) - getAnchorPointInPoints(); }
Vec2 Node::convertToWorldSpaceAR(const Vec2& local) const { return convertToWorldSpace(local + getAnchorPointInPoints()); }
Vec2 Node::convertTouchToNodeSpace(const Touch* touch) const {
    return touch ? convertToNodeSpace(touch->getLocation()) : Vec2();
}
Vec2 Node::convertTouchToNodeSpaceAR(const Touch* touch) const {
    return touch ? convertToNodeSpaceAR(touch->getLocation()) : Vec2();
}

// The result is in the parent's space and covers only this node's own content size, not its
// children.
Rect Node::boundingBox() const {
    return nodeToParentTransform().applyToRect(Rect(0, 0, contentSize_.width, contentSize_.height));
}

// --- drawing ----------------------------------------------------------------

void Node::visit(Renderer& renderer, const AffineTransform& parentWorld) {
    // Hiding a node hides its whole subtree, since the children are visited only from here.
    if (!visible_) return;
    AffineTransform world = parentWorld * nodeToParentTransform();
    size_t i = 0;
    // Children with negative z are drawn behind the node itself. The sorting puts them first, so i
    // stops at the first child with z 0 or more and the second loop goes on from there.
    for (; i < children_.size() && children_[i]->z_ < 0; ++i) children_[i]->visit(renderer, world);
    draw(renderer, world);
    for (; i < children_.size(); ++i) children_[i]->visit(renderer, world);
}

void Node::visit() { visit(Director::getInstance()->getRenderer(), AffineTransform::identity()); }

// --- actions ----------------------------------------------------------------

ActionManager* Node::getActionManager() const { return Director::getInstance()->getActionManager(); }
Scheduler* Node::getScheduler() const { return Director::getInstance()->getScheduler(); }

Action* Node::runAction(Action* action) {
    if (!action) {
        ENG_WARN("runAction: null action ignored");
        return nullptr;
    }
    // An action given to a node that is not running is added paused; onEnter resumes it.
    getActionManager()->addAction(action, this, !running_);
    return action;
}

void Node::stopAllActions() { getActionManager()->removeAllActionsFromTarget(this); }
void Node::stopAction(Action* action) { getActionManager()->removeAction(action); }
void Node::stopActionByTag(int tag) { getActionManager()->removeActionByTag(tag, this); }
Action* Node::getActionByTag(int tag) const { return getActionManager()->getActionByTag(tag, this); }
size_t Node::numberOfRunningActions() const { return getActionManager()->numberOfRunningActionsInTarget(this); }

// --- scheduling -------------------------------------------------------------

void Node::scheduleUpdateWithPriority(int priority) {
    // The callback captures a bare pointer to this node, so it must be unscheduled before the node
    // is destroyed. The last argument starts it paused while the node is not running.
    getScheduler()->scheduleUpdate(this, [this](float dt) { update(dt); }, priority, !running_);
}

void Node::unscheduleUpdate() { getScheduler()->unscheduleUpdate(this); }

void Node::schedule(SEL_Schedule selector, float interval, unsigned repeat, float delay) {
    if (!selector) return;
    getScheduler()->schedule(this, selector, interval, repeat, delay, !running_);
}

// A repeat count of 0 stands for a single call after the delay.
void Node::scheduleOnce(SEL_Schedule selector, float delay) { schedule(selector, 0, 0, delay); }

void Node::unschedule(SEL_Schedule selector) { getScheduler()->unschedule(this, selector); }

bool Node::isScheduled(SEL_Schedule selector) const {
    return getScheduler()->isScheduled(const_cast<Node*>(this), selector);
}

void Node::unscheduleAllSelectors() { getScheduler()->unscheduleAllForTarget(this); }

void Node::pauseSchedulerAndActions() {
    getScheduler()->pauseTarget(this);
    getActionManager()->pauseTarget(this);
}

void Node::resumeSchedulerAndActions() {
    getScheduler()->resumeTarget(this);
    getActionManager()->resumeTarget(this);
}

// --- Scene ------------------------------------------------------------------

Scene* Scene::create() { return createAutoreleased<Scene>(); }

// A scene at (0, 0) has its bottom-left corner at the origin because the anchor is ignored for
// placing, yet it scales and rotates about its centre. The window size is read once here, so a
// later change does not reach an existing scene.
Scene::Scene() {
    ignoreAnchor_ = true;
    anchor_ = Vec2(0.5f, 0.5f);
    contentSize_ = Director::getInstance()->getWinSize();
}

}  // namespace eng
