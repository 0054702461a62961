/*
 * Checks the node tree from geometry up to drawing: local and nested transforms, child order,
 * refused children, enter and exit steps, touch registration and visit order. Expected values are
 * worked out by hand and compared with what small trees report. Life-cycle and draw tests use
 * subclasses that append a word to a list as each step runs, so the order of steps becomes a plain
 * list comparison. RecordingLayer writes to the global g_events, which must be cleared just before
 * the step under test; the other recorders are handed a pointer to the test's own list.
 */
#include <string>
#include <vector>

#include "eng/Log.h"
#include "eng/Node.h"
#include "support/EngineFixture.h"

using namespace eng;

namespace {

class NodeTreeTest : public testsupport::EngineTest {};

// One node with its expected placement. With layer off, position says where the anchor point goes;
// with it on, position says where the unscaled bottom-left corner goes, while scaling and rotation
// still turn about the anchor.
struct TransformCase {
    const char* name;
    bool layer;  // ignore-anchor on
    Vec2 anchor;
    Size size;
    Vec2 position;
    float scaleX, scaleY, rotation;
    Vec2 local;        // a point in node space
    Vec2 world;        // where it lands (the parent is at the origin)
    Rect bounding;     // the box in the parent's space
};

// Worked example for the doubled sprite: its anchor is at (50, 25) in node space and lands on
// (160, 240). Local (0, 0) is (-50, -25) from the anchor, doubled to (-100, -50), so it lands on
// (60, 190). In the rotated row, (100, 25) is 50 to the right of the anchor, which a clockwise
// quarter turn with y up makes 50 below it: (160, 190). For the half-size layer the anchor stays
// at (160, 240), and the corner moves in to (80, 120).
const TransformCase kTransformCases[] = {
    {"sprite centre anchor", false, {0.5f, 0.5f}, {100, 50}, {160, 240}, 1, 1, 0, {0, 0}, {110, 215}, {110, 215, 100, 50}},
    {"sprite bottom-left anchor", false, {0, 0}, {100, 50}, {160, 240}, 1, 1, 0, {0, 0}, {160, 240}, {160, 240, 100, 50}},
    {"sprite scaled about anchor", false, {0.5f, 0.5f}, {100, 50}, {160, 240}, 2, 2, 0, {0, 0}, {60, 190}, {60, 190, 200, 100}},
    {"sprite mirrored", false, {0.5f, 0.5f}, {100, 50}, {160, 240}, -1, 1, 0, {0, 0}, {210, 215}, {110, 215, 100, 50}},
    {"sprite rotated 90 clockwise", false, {0.5f, 0.5f}, {100, 50}, {160, 240}, 1, 1, 90, {100, 25}, {160, 190}, {135, 190, 50, 100}},
    {"layer position is its bottom-left", true, {0.5f, 0.5f}, {320, 480}, {10, 20}, 1, 1, 0, {0, 0}, {10, 20}, {10, 20, 320, 480}},
    {"layer scales about its anchor", true, {0.5f, 0.5f}, {320, 480}, {0, 0}, 0.5f, 0.5f, 0, {0, 0}, {80, 120}, {80, 120, 160, 240}},
    {"layer with anchor 0,0 scales from its corner", true, {0, 0}, {320, 480}, {0, 0}, 0.5f, 0.5f, 0, {320, 480}, {160, 240}, {0, 0, 160, 240}},
    {"negative anchor", false, {-1, 2}, {10, 10}, {0, 0}, 1, 1, 0, {0, 0}, {10, -20}, {10, -20, 10, 10}},
};

TEST_F(NodeTreeTest, LocalTransformsTable) {
    for (const auto& c : kTransformCases) {
        SCOPED_TRACE(c.name);
        Node* root = Node::create();
        Node* n = Node::create();
        n->setIgnoreAnchorPointForPosition(c.layer);
        n->setAnchorPoint(c.anchor);
        n->setContentSize(c.size);
        n->setPosition(c.position);
        n->setScaleX(c.scaleX);
        n->setScaleY(c.scaleY);
        n->setRotation(c.rotation);
        // The root keeps its default place, so world space and the parent's space agree and one
        // set of coordinates serves both the point and the box.
        root->addChild(n);
        Vec2 w = n->convertToWorldSpace(c.local);
        EXPECT_NEAR(w.x, c.world.x, 1e-3);
        EXPECT_NEAR(w.y, c.world.y, 1e-3);
        // The way back must undo the way out, which also covers the inverse for mirrored and
        // rotated nodes.
        Vec2 back = n->convertToNodeSpace(w);
        EXPECT_NEAR(back.x, c.local.x, 1e-3);
        EXPECT_NEAR(back.y, c.local.y, 1e-3);
        // The box is upright and has positive sides even when the node is mirrored or turned: 100
        // by 50 turned a quarter becomes 50 by 100.
        Rect b = n->boundingBox();
        EXPECT_NEAR(b.origin.x, c.bounding.origin.x, 1e-3);
        EXPECT_NEAR(b.origin.y, c.bounding.origin.y, 1e-3);
        EXPECT_NEAR(b.size.width, c.bounding.size.width, 1e-3);
        EXPECT_NEAR(b.size.height, c.bounding.size.height, 1e-3);
    }
}

// The AR conversions measure from the node's anchor point instead of its bottom-left corner; here
// they also have to pass through a parent scaled by 2.
TEST_F(NodeTreeTest, NestedTransformAndAnchorRelativeConversions) {
    Node* parent = Node::create();
    parent->setPosition(100, 100);
    parent->setScale(2);
    Node* child = Node::create();
    child->setContentSize(Size(10, 10));
    child->setAnchorPoint(Vec2(0.5f, 0.5f));
    child->setPosition(10, 0);
    parent->addChild(child);
    // child's anchor sits at parent-local (10, 0) → world (120, 100)
    Vec2 anchorWorld = child->convertToWorldSpaceAR(Vec2(0, 0));
    EXPECT_NEAR(anchorWorld.x, 120, 1e-4);
    EXPECT_NEAR(anchorWorld.y, 100, 1e-4);
    // (130, 110) is (10, 10) from the anchor in world units, and the parent's scale of 2 halves
    // that to (5, 5). Measured from the child's corner it would be (10, 10).
    Vec2 ar = child->convertToNodeSpaceAR(Vec2(130, 110));
    EXPECT_NEAR(ar.x, 5, 1e-4);
    EXPECT_NEAR(ar.y, 5, 1e-4);
}

// Edges are inclusive on all four sides, but a rect without area contains nothing.
TEST_F(NodeTreeTest, RectEdgesAndEmptyRects) {
    Rect r(0, 0, 10, 10);
    EXPECT_TRUE(r.containsPoint({10, 10}));
    EXPECT_TRUE(r.containsPoint({0, 0}));
    EXPECT_FALSE(r.containsPoint({10.01f, 5}));
    // The two rects share just the corner (10, 10), and touching counts as intersecting.
    EXPECT_TRUE(r.intersectsRect(Rect(10, 10, 5, 5)));
    // The point lies on the zero-width line, so inclusive edges alone would accept it; emptiness
    // has to be tested separately.
    EXPECT_FALSE(Rect(5, 5, 0, 10).containsPoint({5, 6})) << "zero width contains nothing";
    Node* n = Node::create();
    n->setContentSize(Size(50, 50));
    // Zero scale collapses the 50 by 50 box to a single spot, so a node shrunk to nothing cannot
    // be hit.
    n->setScale(0);
    EXPECT_FALSE(n->boundingBox().containsPoint({0, 0}));
}

// Gives the child order as a list of tags, so a whole arrangement can be compared at once.
std::vector<int> tagsOf(const Node* n) {
    std::vector<int> tags;
    for (Node* c : n->getChildren()) tags.push_back(c->getTag());
    return tags;
}

TEST_F(NodeTreeTest, ChildOrderByZThenArrival) {
    Node* parent = Node::create();
    // The arguments after the node are z, then tag. Sorted by z and then by arrival, z -1 holds
    // tags 2 and 5, z 0 holds 1, 3 and 1, and z 5 holds 4.
    parent->addChild(Node::create(), 0, 1);
    parent->addChild(Node::create(), -1, 2);
    parent->addChild(Node::create(), 0, 3);
    parent->addChild(Node::create(), 5, 4);
    parent->addChild(Node::create(), -1, 5);
    parent->addChild(Node::create(), 0, 1);  // a second tag 1
    EXPECT_EQ(tagsOf(parent), (std::vector<int>{2, 5, 1, 3, 1, 4}));
    // The pointer is kept because tag 1 is used twice, and the last reorder below must move this
    // very node.
    Node* firstTagOne = parent->getChildByTag(1);
    EXPECT_EQ(firstTagOne, parent->getChildren()[2]) << "the first match in child order";

    parent->reorderChild(parent->getChildByTag(2), -1);  // same z, new arrival: last among z -1
    EXPECT_EQ(tagsOf(parent), (std::vector<int>{5, 2, 1, 3, 1, 4}));
    // Tag 4 drops from z 5 to z 0 but arrives there last, so the list looks the same although its
    // z has changed.
    parent->reorderChild(parent->getChildByTag(4), 0);
    EXPECT_EQ(tagsOf(parent), (std::vector<int>{5, 2, 1, 3, 1, 4}));
    // The next expectation shows that change: the node re-enters z 0 behind tag 4, which it could
    // not do if tag 4 were still at z 5.
    parent->reorderChild(firstTagOne, 0);
    EXPECT_EQ(tagsOf(parent), (std::vector<int>{5, 2, 3, 1, 4, 1}));
}

// A refused call must leave both trees as they were and write to the log, without throwing or
// stopping the program.
TEST_F(NodeTreeTest, BadChildrenAreLoggedAndIgnored) {
    LogCapture log;
    Node* a = Node::create();
    Node* b = Node::create();
    Node* c = Node::create();
    a->addChild(nullptr);
    a->addChild(c);
    b->addChild(c);  // already parented
    EXPECT_EQ(c->getParent(), a);
    EXPECT_EQ(b->getChildrenCount(), 0u);
    a->removeChildByTag(99);
    // There were three bad calls: a null child, a child that has a parent already, and a tag
    // nobody carries.
    EXPECT_GE(log.lines().size(), 3u);

    // The root of a tree added under one of its own descendants would make a
    // loop: refused like any other bad child.
    Node* grandchild = Node::create();
    c->addChild(grandchild);
    log.clear();
    // Node a has no parent, so the already-parented check cannot stop this; the ancestors of
    // grandchild must be searched for a.
    grandchild->addChild(a);
    c->addChild(c);
    EXPECT_EQ(a->getParent(), nullptr);
    EXPECT_EQ(grandchild->getChildrenCount(), 0u);
    // The one child is grandchild, added before the refused calls.
    EXPECT_EQ(c->getChildrenCount(), 1u);
    EXPECT_EQ(log.lines().size(), 2u);
    // The conversion climbs from grandchild through c to a. In a loop the climb would have no end;
    // here it stops at a, and unmoved nodes leave the point as it was.
    EXPECT_EQ(grandchild->convertToWorldSpace(Vec2(1, 2)), Vec2(1, 2));
}

// Records the life-cycle steps and touch registrations of a small tree.
std::vector<std::string> g_events;

// Each override records its name before calling the base class. The base step goes on to the
// registration and the children, so recording afterwards would list children ahead of their
// parent.
struct RecordingLayer : Layer {
    std::string name;
    // The returned layer belongs to the autorelease pool; a caller that needs it beyond the frame
    // must retain it or add it to a parent.
    static RecordingLayer* make(const std::string& n) {
        auto* l = new RecordingLayer();
        l->init();
        l->name = n;
        l->autorelease();
        return l;
    }
    void onEnter() override {
        g_events.push_back("enter " + name);
        Layer::onEnter();
    }
    void onExit() override {
        g_events.push_back("exit " + name);
        Layer::onExit();
    }
    void cleanup() override {
        g_events.push_back("cleanup " + name);
        Layer::cleanup();
    }
    void registerWithTouchDispatcher() override {
        g_events.push_back("register " + name);
        Layer::registerWithTouchDispatcher();
    }
    void unregisterWithTouchDispatcher() override {
        g_events.push_back("unregister " + name);
        Layer::unregisterWithTouchDispatcher();
    }
};

// Entering goes from parent to child, with each layer registering for touches before its children
// enter. Leaving takes the whole subtree through exit first and only then through clean-up.
TEST_F(NodeTreeTest, EnterExitAndRegistrationOrder) {
    Scene* scene = runEmptyScene();
    RecordingLayer* parent = RecordingLayer::make("parent");
    RecordingLayer* child = RecordingLayer::make("child");
    parent->setTouchEnabled(true);
    child->setTouchEnabled(true);
    // The child uses the other touch mode, so both kinds of registration are covered.
    child->setTouchMode(TouchMode::Targeted);
    parent->addChild(child);
    // Drops whatever building the tree off stage recorded.
    g_events.clear();
    scene->addChild(parent);  // entering a running parent enters at once
    EXPECT_EQ(g_events, (std::vector<std::string>{"enter parent", "register parent", "enter child", "register child"}));
    auto* d = director->getTouchDispatcher();
    EXPECT_TRUE(d->isRegistered(parent));
    EXPECT_TRUE(d->isRegistered(child));

    g_events.clear();
    parent->setTouchEnabled(true);  // idempotent
    EXPECT_TRUE(g_events.empty());

    // Without this reference, removal could free the parent, and the dispatcher checks below would
    // be given dead pointers. The parent in turn keeps the child.
    parent->retain();
    parent->removeFromParent();
    EXPECT_EQ(g_events, (std::vector<std::string>{"exit parent", "unregister parent", "exit child", "unregister child",
                                                  "cleanup parent", "cleanup child"}));
    EXPECT_FALSE(d->isRegistered(parent));
    EXPECT_FALSE(d->isRegistered(child));
    parent->release();
}

// A child whose own exit step takes it out of its parent (and so drops the
// parent's only reference) survives the rest of the removal that started it:
// the clean-up still runs on it, and it goes once the removal is done.
TEST_F(NodeTreeTest, ChildThatLeavesItsParentInItsExitStepIsRemovedSafely) {
    // The inner removal asks for no clean-up, so a recorded "cleanup" can only come from the outer
    // removal. The parent check skips the inner removal if the node is already detached.
    struct LeavingChild : Node {
        // Must be set before the node exits or dies, since even the destructor writes through it.
        std::vector<std::string>* events = nullptr;
        ~LeavingChild() override { events->push_back("free"); }
        void onExit() override {
            Node::onExit();
            events->push_back("exit");
            if (getParent()) removeFromParentAndCleanup(false);
        }
        void cleanup() override {
            events->push_back("cleanup");
            Node::cleanup();
        }
    };
    for (bool withCleanup : {true, false}) {
        SCOPED_TRACE(withCleanup ? "with clean-up" : "without clean-up");
        // Each pass starts with a new director. The fixture's pointer has to be renewed as well,
        // because it still refers to the destroyed one.
        Director::destroyInstance();
        director = Director::getInstance();
        Scene* scene = runEmptyScene();
        std::vector<std::string> events;
        auto* child = new LeavingChild();
        child->events = &events;
        scene->addChild(child);
        child->release();  // the parent holds the only reference
        scene->removeChild(child, withCleanup);
        EXPECT_EQ(scene->getChildrenCount(), 0u);
        // "free" comes last and once, so the child outlives its clean-up. From here on the child
        // pointer must not be used.
        EXPECT_EQ(events, withCleanup ? (std::vector<std::string>{"exit", "cleanup", "free"})
                                      : (std::vector<std::string>{"exit", "free"}));
    }
}

// Off stage the flag is only remembered. Entering the scene registers the layer by its latest
// value, and once on stage a change takes effect at once.
TEST_F(NodeTreeTest, TouchEnabledOffStageRegistersOnEnter) {
    Scene* scene = runEmptyScene();
    Layer* layer = Layer::create();
    layer->setTouchEnabled(true);
    layer->setTouchEnabled(false);
    layer->setTouchEnabled(true);
    EXPECT_FALSE(director->getTouchDispatcher()->isRegistered(layer));
    scene->addChild(layer);
    EXPECT_TRUE(director->getTouchDispatcher()->isRegistered(layer));
    layer->setTouchEnabled(false);
    EXPECT_FALSE(director->getTouchDispatcher()->isRegistered(layer));
}

TEST_F(NodeTreeTest, OpacityAndColourDoNotCascade) {
    ColorLayer* parent = ColorLayer::create(Color4B(255, 0, 0, 255));
    ColorLayer* child = ColorLayer::create(Color4B(0, 255, 0, 200));
    parent->addChild(child);
    parent->setOpacity(0);
    parent->setColor(Color3B(1, 2, 3));
    // The 200 is the alpha given at creation; the parent's opacity of 0 does not multiply into it.
    EXPECT_EQ(child->getOpacity(), 200);
    EXPECT_EQ(child->getColor(), Color3B(0, 255, 0));
    Node* plain = Node::create();
    plain->setOpacity(10);
    EXPECT_EQ(plain->getOpacity(), 255) << "a plain node has no opacity";
}

// Stands in for real drawing: it notes the name and leaves the renderer alone, so no graphics
// context is needed.
struct DrawCounter : Node {
    std::vector<std::string>* order = nullptr;
    std::string name;
    void draw(Renderer&, const AffineTransform&) override { order->push_back(name); }
};

// A node draws between its children: those with negative z before it, the others after.
TEST_F(NodeTreeTest, VisitDrawsNegativeZFirstAndSkipsHidden) {
    std::vector<std::string> order;
    auto make = [&](const char* name) {
        auto* n = new DrawCounter();
        n->order = &order;
        n->name = name;
        n->autorelease();
        return n;
    };
    DrawCounter* root = make("root");
    root->addChild(make("front"), 1);
    root->addChild(make("back"), -1);
    DrawCounter* hidden = make("hidden");
    // This child is itself visible, so its absence from the list shows that hiding a node skips
    // its whole subtree.
    hidden->addChild(make("hidden child"));
    hidden->setVisible(false);
    root->addChild(hidden, 0);
    root->visit();  // works off stage and without a parent
    EXPECT_EQ(order, (std::vector<std::string>{"back", "root", "front"}));
}

}  // namespace
