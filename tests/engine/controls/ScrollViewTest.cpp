// The scroll view: offset range and bounce, the glide after release and the
// return into range, scroll notices, container handling, and drags versus
// taps on a menu inside it -- all through the dispatcher with stepped
// frames.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ControlsSupport.h"
#include "eng/Director.h"
#include "eng/Menu.h"
#include "eng/MenuItem.h"
#include "eng/ScrollView.h"
#include "eng/Sprite.h"

using namespace eng;
using namespace controlstest;

namespace {

// Reads the offset from the view inside the call, so each entry also shows that the content had
// already moved when the notice was sent.
class Recorder : public ScrollViewDelegate {
public:
    void scrollViewDidScroll(ScrollView* view) override { offsets.push_back(view->getContentOffset()); }
    void scrollViewDidZoom(ScrollView*) override { ++zooms; }
    std::vector<Vec2> offsets;
    int zooms = 0;
};

// A 200 x 200 vertical view with its bottom-left at (60, 140) -- x 60..260,
// y 140..340 on screen -- onto content 200 x 600: the offset rests in
// y -400..0, and -400 shows the top of the content.
class ScrollViewTest : public ControlsTest {
protected:
    // The content size and direction come before the offset, because the range the offset may take
    // depends on them. The delegate is set after the offset, so this first placement leaves no
    // entry in `recorder`.
    void SetUp() override {
        ControlsTest::SetUp();
        view = ScrollView::create(Size(200, 200));
        view->setContentSize(Size(200, 600));
        view->setDirection(ScrollViewDirection::Vertical);
        view->setPosition(Vec2(60, 140));
        view->setContentOffset(Vec2(0, -400));
        view->setDelegate(&recorder);
        scene->addChild(view);
    }

    // A drag from `from` by the given finger steps, one frame each.
    void drag(Vec2 from, const std::vector<Vec2>& steps, int pointer = 0) {
        // The finger stays down when this returns, so a test can look at the view in mid-drag and
        // then call release(). With no steps it is only a touch-down. Each step gets its own frame
        // because the glide after release takes its speed from the last step.
        director->queueTouches(TouchPhase::Began, {{pointer, from}});
        director->stepFrame();
        Vec2 at = from;
        for (const Vec2& step : steps) {
            at += step;
            director->queueTouches(TouchPhase::Moved, {{pointer, at}});
            director->stepFrame();
        }
        // Only drag() sets this, so touches a test queues directly for another pointer do not
        // change where release() lifts.
        last = at;
    }
    // Lifts at the place where the last drag() ended and runs the one frame that delivers it. The
    // glide test expects the offset to be unchanged after that frame, with the first glide step
    // coming in the next one.
    void release(int pointer = 0) {
        director->queueTouches(TouchPhase::Ended, {{pointer, last}});
        director->stepFrame();
    }
    float offsetY() const { return view->getContentOffset().y; }

    ScrollView* view = nullptr;
    Recorder recorder;
    Vec2 last;
};

// The lower bound is the view's height minus the content's, 200 - 600 = -400. The view rectangle
// is in world coordinates and equals the position and size here because the scene adds no offset.
TEST_F(ScrollViewTest, OffsetRangeIsViewMinusContentToZero) {
    EXPECT_EQ(view->minContainerOffset(), Vec2(0, -400));
    EXPECT_EQ(view->maxContainerOffset(), Vec2(0, 0));
    EXPECT_EQ(view->getContentSize(), Size(200, 600)) << "the container's size";
    EXPECT_EQ(view->getContainer()->getContentSize(), Size(200, 600));
    EXPECT_EQ(view->getViewRect(), Rect(60, 140, 200, 200));
    EXPECT_EQ(director->getTouchDispatcher()->getPriority(view), 0);
}

// --- dragging and bouncing ------------------------------------------------------------

struct DragCase {
    // The content may be pulled beyond its range by 0.2 of the view, here 40 points. From -20 a
    // pull of 100 would reach 80 and is held at 40; from -400 a pull of -100 is held at -440.
    // Content of height 100 has the single resting offset 200 - 100 = 100, so it moves between 60
    // and 140.
    const char* what;
    float contentHeight;
    float start;
    std::vector<Vec2> steps;  // finger steps; a last zero step leaves no glide
    float whileDragging;      // offset y before the finger lifts
    float atRest;             // offset y once everything has settled
};
CONTROLSTEST_PRINT_BY_WHAT(DragCase)

class ScrollViewDragTest : public ScrollViewTest, public ::testing::WithParamInterface<DragCase> {};

TEST_P(ScrollViewDragTest, FollowsTheFingerWithinTheBounceMarginsAndSettlesInRange) {
    const DragCase& c = GetParam();
    // Both replace what SetUp chose, size first, since the range that the start offset belongs to
    // comes from the size.
    view->setContentSize(Size(200, c.contentHeight));
    view->setContentOffset(Vec2(0, c.start));
    // The drag begins at the centre of the view. In the case where the finger leaves, it goes from
    // 240 to 290 and then to 400, above the view's top at 340, and that last step is expected to
    // move nothing.
    drag(Vec2(160, 240), c.steps);
    EXPECT_FLOAT_EQ(offsetY(), c.whileDragging);
    // Dragging begins with the first move and not with the touch-down, so a tap reports false even
    // while the finger is down.
    EXPECT_EQ(view->isDragging(), !c.steps.empty());
    EXPECT_FLOAT_EQ(view->getContentOffset().x, 0) << "a vertical view never moves across";
    release();
    EXPECT_FALSE(view->isDragging());
    // These cases are meant to leave no glide, so 30 frames are plenty for the return into range,
    // which takes 9.
    director->runFrames(30);
    EXPECT_FLOAT_EQ(offsetY(), c.atRest);
    EXPECT_FALSE(view->isDecelerating());
    EXPECT_FALSE(view->isAnimating());
}

INSTANTIATE_TEST_SUITE_P(
    Drags, ScrollViewDragTest,
    ::testing::Values(
        DragCase{"drag within the range", 600, -400, {{0, 50}, {0, 0}}, -350, -350},
        DragCase{"diagonal drag moves only along the axis", 600, -400, {{40, 50}, {0, 0}}, -350, -350},
        DragCase{"pull past the bottom end", 600, -20, {{0, 100}, {0, 0}}, 40, 0},
        DragCase{"pull past the top end", 600, -400, {{0, -30}, {0, -70}, {0, 0}}, -440, -400},
        DragCase{"content shorter than the view rests at its top", 100, 100, {{0, -100}, {0, 0}}, 60, 100},
        DragCase{"short content pulled up", 100, 100, {{0, 100}, {0, 0}}, 140, 100},
        DragCase{"finger leaving the view holds the content", 600, -200, {{0, 50}, {0, 110}}, -150, -150},
        DragCase{"tap without a move", 600, -250, {}, -250, -250},
        DragCase{"tap on an offset out of range brings it back", 600, 30, {}, 30, 0}),
    ByWhat());

// With bouncing off the margin is gone for the finger and for code alike: -400 - 60 is held at
// -400, and an offset of 25 set from code becomes 0.
TEST_F(ScrollViewTest, WithoutBouncingTheOffsetNeverLeavesTheRange) {
    view->setBounceable(false);
    drag(Vec2(160, 240), {{0, -60}});
    EXPECT_FLOAT_EQ(offsetY(), -400);
    view->setContentOffset(Vec2(0, 25));
    EXPECT_FLOAT_EQ(offsetY(), 0);
    release();
}

// --- after release ------------------------------------------------------------------------

TEST_F(ScrollViewTest, GlidesOnWithTheLastStepSlowingEachFrame) {
    view->setContentOffset(Vec2(0, -300));
    // Five steps of 10 bring the offset from -300 to -250 and leave a speed of 10 points a frame.
    // The finger ends at y = 250, still inside the view.
    drag(Vec2(160, 200), {{0, 10}, {0, 10}, {0, 10}, {0, 10}, {0, 10}});
    ASSERT_FLOAT_EQ(offsetY(), -250);
    release();
    EXPECT_TRUE(view->isDecelerating());

    // The same arithmetic as the view: step by the speed, then slow it.
    float expected = -250, speed = 10;
    int frames = 0;
    // The limit on frames keeps the test from hanging if the glide does not end.
    while (view->isDecelerating() && frames < 200) {
        director->stepFrame();
        ++frames;
        // Moving comes before slowing, so the first glide frame covers the full 10 points and the
        // second 9.5. Swapping the two lines would make the comparison fail on the first frame.
        expected += speed;
        speed *= 0.95f;
        ASSERT_FLOAT_EQ(offsetY(), expected) << "frame " << frames;
    }
    // After 44 frames the speed is 10 x 0.95^44, about 1.05, and after 45 it is about 0.99, which
    // ends the glide. It has covered about 180 points by then and rests near -70, inside the
    // range.
    EXPECT_EQ(frames, 45) << "stops once the speed is at most a point a frame";
    director->runFrames(20);
    EXPECT_FLOAT_EQ(offsetY(), expected) << "in range: no relocation";
    EXPECT_FALSE(view->isAnimating());
}

TEST_F(ScrollViewTest, GlideIntoTheBounceMarginStopsThereAndReturnsIn015Seconds) {
    // The drag ends at -50. A free glide at speed 10 would cover about 180 points and end near
    // 130, so it is certain to run into the margin at 40.
    view->setContentOffset(Vec2(0, -100));
    drag(Vec2(160, 200), {{0, 10}, {0, 10}, {0, 10}, {0, 10}, {0, 10}});
    release();
    float highest = offsetY();
    int frames = 0;
    while (view->isDecelerating() && frames < 100) {
        director->stepFrame();
        ++frames;
        highest = std::max(highest, offsetY());
    }
    EXPECT_FLOAT_EQ(highest, 40) << "never beyond 0.2 x the view";
    // The return has to start in the same frame that ends the glide, since no frame runs between
    // the loop and this check.
    EXPECT_TRUE(view->isAnimating());
    // The return animation takes 0.15 s: 9 frames at 1/60 s.
    int animationFrames = 0;
    while (view->isAnimating() && animationFrames < 100) {
        director->stepFrame();
        ++animationFrames;
        EXPECT_LE(offsetY(), 40);
    }
    EXPECT_EQ(animationFrames, 9);
    // Compared exactly, not within float tolerance: the animation has to finish on its target and
    // not merely close to it.
    EXPECT_EQ(offsetY(), 0.f) << "exactly the end of the range";
}

// A touch-down without a move is enough to stop the glide. `where` is read before that touch, so
// the frame that delivers it may not add another glide step either.
TEST_F(ScrollViewTest, NewTouchStopsTheGlide) {
    view->setContentOffset(Vec2(0, -300));
    drag(Vec2(160, 200), {{0, 10}, {0, 10}});
    release();
    director->runFrames(3);
    ASSERT_TRUE(view->isDecelerating());
    const float where = offsetY();
    drag(Vec2(160, 200), {});
    director->runFrames(3);
    EXPECT_FALSE(view->isDecelerating());
    EXPECT_FLOAT_EQ(offsetY(), where);
    release();
}

TEST_F(ScrollViewTest, CancelledDragEndsWithoutAGlideAndReturnsIntoRange) {
    view->setContentOffset(Vec2(0, -10));
    drag(Vec2(160, 200), {{0, 20}, {0, 20}});
    ASSERT_FLOAT_EQ(offsetY(), 30);
    // The finger was still moving 20 points a frame, so a lift here would start a glide; a cancel
    // has to drop that speed. The offset of 30 lies in the bounce margin, and 12 frames cover the
    // 9 that the return takes.
    director->queueTouches(TouchPhase::Cancelled, {{0, last}});
    director->stepFrame();
    EXPECT_FALSE(view->isDragging());
    EXPECT_FALSE(view->isDecelerating());
    director->runFrames(12);
    EXPECT_EQ(offsetY(), 0.f);
    // The view takes the next touch again.
    drag(Vec2(160, 200), {{0, -50}});
    // Starting from 0, this shows that the cancel also cleared the touch the view was following;
    // otherwise the new drag would be ignored.
    EXPECT_FLOAT_EQ(offsetY(), -50);
    release();
}

// --- scroll notices --------------------------------------------------------------------------

TEST_F(ScrollViewTest, EveryOffsetChangeIsReported) {
    // Drops whatever earlier calls recorded, so the counts below belong to this test's own steps.
    recorder.offsets.clear();
    view->setContentOffset(Vec2(0, -300));  // from code
    // One notice, sent within the call itself: no frame has run yet.
    ASSERT_EQ(recorder.offsets.size(), 1u);
    EXPECT_EQ(recorder.offsets.back(), Vec2(0, -300));

    // Animated from code: one notice for each frame's step, ending exactly.
    recorder.offsets.clear();
    view->setContentOffset(Vec2(0, -120), true);
    director->runFrames(20);
    // The animation takes 9 frames of the 20, so the count also shows that no notices follow once
    // the offset has arrived. The strict comparison below requires every step to move the content
    // towards -120.
    ASSERT_EQ(recorder.offsets.size(), 9u);
    for (size_t i = 1; i < recorder.offsets.size(); ++i) EXPECT_GT(recorder.offsets[i].y, recorder.offsets[i - 1].y);
    EXPECT_EQ(recorder.offsets.back(), Vec2(0, -120));

    // A whole drag, glide and return: after every frame whose offset moved,
    // the last notice names the new offset.
    recorder.offsets.clear();
    Vec2 before = view->getContentOffset();
    size_t notices = 0;
    // Compares the offset from one check to the next. A frame may send several notices, so only
    // the last one has to match the offset, and a frame without movement requires none.
    auto check = [&](const char* when) {
        const Vec2 now = view->getContentOffset();
        if (now != before) {
            EXPECT_GT(recorder.offsets.size(), notices) << when;
            // An ASSERT in a lambda returns from the lambda only, not from the test. Here it keeps
            // back() from being called on an empty vector.
            ASSERT_FALSE(recorder.offsets.empty()) << when;
            EXPECT_EQ(recorder.offsets.back(), now) << when;
        }
        before = now;
        notices = recorder.offsets.size();
    };
    director->queueTouches(TouchPhase::Began, {{0, {160, 200}}});
    director->stepFrame();
    check("down");
    Vec2 at(160, 200);
    // Five steps of 25 take the finger from 200 to 325 and the content from -120 to 5, just past
    // the end of the range. The sixth puts the finger at 350, above the view's top at 340. The
    // frames after the lift then have to bring the offset to exactly 0.
    for (int i = 0; i < 6; ++i) {
        at += Vec2(0, 25);
        director->queueTouches(TouchPhase::Moved, {{0, at}});
        director->stepFrame();
        check("drag");
    }
    director->queueTouches(TouchPhase::Ended, {{0, at}});
    director->stepFrame();
    for (int i = 0; i < 80; ++i) {
        director->stepFrame();
        check("glide or return");
    }
    EXPECT_EQ(offsetY(), 0.f);
    EXPECT_EQ(recorder.zooms, 0);
}

// A delegate that is a node is held during its call: it may remove the view
// (and itself) from the scene.
TEST_F(ScrollViewTest, DelegateMayRemoveTheViewDuringANotice) {
    // Being a node, it is owned by the scene, so removing it in the middle of the call could
    // destroy the object whose method is running unless the caller holds it.
    class Owner : public Node, public ScrollViewDelegate {
    public:
        void scrollViewDidScroll(ScrollView* v) override {
            v->setDelegate(nullptr);
            v->removeFromParent();
            removeFromParent();
            // Read after the view has left the scene, so the view too has to stay alive until the
            // notice returns.
            offsetSeen = v->getContentOffset().y;
        }
        float offsetSeen = 0;
    };
    auto* owner = new Owner();
    owner->autorelease();
    scene->addChild(owner);
    view->setDelegate(owner);
    float seen = 0;
    {
        // Keeps the owner alive after it has removed itself, so that `offsetSeen` can still be
        // read. The value is copied out before this reference ends.
        RefPtr<Owner> watch(owner);
        drag(Vec2(160, 200), {{0, 30}});
        seen = owner->offsetSeen;
    }
    EXPECT_FLOAT_EQ(seen, -370);
    // `view` may be gone by now and must not be used. The lift goes through the director alone and
    // must not reach the removed view.
    release();
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

// --- claims ------------------------------------------------------------------------------------

struct ScrollClaimCase {
    // `setup` changes the fixture's view after it has joined the scene. `drags` tells whether a
    // 20-point drag from `from` moves the content, from -400 to -380, or leaves it.
    const char* what;
    std::function<void(ScrollView*, Scene*)> setup;
    Vec2 from;
    bool drags;
};
CONTROLSTEST_PRINT_BY_WHAT(ScrollClaimCase)

class ScrollViewClaimTest : public ScrollViewTest, public ::testing::WithParamInterface<ScrollClaimCase> {};

TEST_P(ScrollViewClaimTest, ClaimsTouchesThatBeginInsideTheView) {
    GetParam().setup(view, scene);
    drag(GetParam().from, {{0, 20}});
    EXPECT_FLOAT_EQ(offsetY(), GetParam().drags ? -380 : -400);
    release();
}

// On screen the content spans y from 140 - 400 = -260 up to 340, so the touch at y = 120 does land
// on it, but below the view's bottom edge. The corner case shows that the left and bottom edges
// count as inside.
INSTANTIATE_TEST_SUITE_P(
    Claims, ScrollViewClaimTest,
    ::testing::Values(
        ScrollClaimCase{"inside the view", [](ScrollView*, Scene*) {}, {100, 150}, true},
        ScrollClaimCase{"on the view's corner", [](ScrollView*, Scene*) {}, {60, 140}, true},
        // The content reaches below the view, but there it is not shown.
        ScrollClaimCase{"on content outside the view", [](ScrollView*, Scene*) {}, {160, 120}, false},
        ScrollClaimCase{"view hidden", [](ScrollView* v, Scene*) { v->setVisible(false); }, {160, 240}, false},
        ScrollClaimCase{"touch switched off", [](ScrollView* v, Scene*) { v->setTouchEnabled(false); }, {160, 240},
                        false},
        ScrollClaimCase{"view moved by its parent",
                        [](ScrollView* v, Scene* s) {
                            // Between leaving the scene and joining the holder the view has no
                            // parent, so this reference keeps it alive. The holder shifts it to y
                            // 40..240, which makes a touch at y = 60 count as inside.
                            RefPtr<ScrollView> keep(v);
                            v->removeFromParentAndCleanup(false);
                            Node* holder = Node::create();
                            holder->setPosition(Vec2(0, -100));
                            s->addChild(holder);
                            holder->addChild(v);
                        },
                        {160, 60}, true}),
    ByWhat());

// The second finger begins inside the view and moves 100 points, so any influence would show in
// the offset. Its lift must not end the drag that the first finger holds.
TEST_F(ScrollViewTest, FollowsOneTouchAtATime) {
    drag(Vec2(160, 200), {{0, 10}}, 0);
    director->queueTouches(TouchPhase::Began, {{1, {200, 200}}});
    director->stepFrame();
    director->queueTouches(TouchPhase::Moved, {{1, {200, 300}}});
    director->stepFrame();
    EXPECT_FLOAT_EQ(offsetY(), -390) << "the second finger is ignored";
    director->queueTouches(TouchPhase::Ended, {{1, {200, 300}}});
    director->stepFrame();
    EXPECT_TRUE(view->isDragging()) << "the first finger still drags";
    release(0);
}

// --- container --------------------------------------------------------------------------------

TEST_F(ScrollViewTest, ChildrenGoIntoTheContainerAndTheContainerCanBeReplaced) {
    Node* old = view->getContainer();
    Sprite* cell = Sprite::createWithTexture(blankTexture(10, 10));
    view->addChild(cell, 3, 77);
    EXPECT_EQ(cell->getParent(), old);
    EXPECT_EQ(cell->getZOrder(), 3);
    view->removeChild(cell);
    EXPECT_EQ(cell->getParent(), nullptr) << "removal reaches into the container";

    // The old container is inspected after it has been replaced, when the view no longer needs to
    // own it.
    RefPtr<Node> keepOld(old);
    Layer* next = Layer::create();
    next->setContentSize(Size(200, 1000));
    view->setContainer(next);
    EXPECT_EQ(view->getContainer(), next);
    EXPECT_EQ(old->getParent(), nullptr);
    EXPECT_FALSE(old->isRunning());
    EXPECT_TRUE(next->isRunning());
    // A replacement container gets its anchor at the bottom-left. The content size and the range
    // then follow from it: 200 - 1000 = -800.
    EXPECT_EQ(next->getAnchorPoint(), Vec2(0, 0));
    EXPECT_EQ(view->getContentSize(), Size(200, 1000));
    EXPECT_EQ(view->minContainerOffset(), Vec2(0, -800));

    // A game's reload removes every child of the view, container included.
    view->removeAllChildren();
    EXPECT_EQ(view->getContainer(), nullptr);
    // With no container there is no content to move. Setting an offset with animation, dragging,
    // releasing and stepping frames only have to pass without a crash, so nothing is checked until
    // a container exists again.
    view->setContentOffset(Vec2(0, -10), true);
    drag(Vec2(160, 200), {{0, 30}});
    release();
    director->runFrames(20);
    // Null asks for a new default container, which is as large as the window and not as the view.
    view->setContainer(nullptr);  // a default container
    ASSERT_NE(view->getContainer(), nullptr);
    EXPECT_EQ(view->getContentSize(), director->getWinSize());
}

// A container that already has a parent is not taken away from it: the view keeps its current one,
// and create() answers null instead of building a view without it.
TEST_F(ScrollViewTest, ContainerWithAParentIsRefused) {
    Node* elsewhere = Node::create();
    Layer* owned = Layer::create();
    elsewhere->addChild(owned);
    Node* before = view->getContainer();
    view->setContainer(owned);
    EXPECT_EQ(view->getContainer(), before);
    EXPECT_EQ(owned->getParent(), elsewhere);
    EXPECT_EQ(ScrollView::create(Size(10, 10), owned), nullptr);
}

// Forty cells from one sheet add at most the clipping's batch breaks.
TEST_F(ScrollViewTest, FortyCellsCostAFewDrawCalls) {
    Texture2D* sheet = blankTexture(64, 64);
    // Lays 40 cells in 4 columns and 10 rows over 200 x 600 points. All of them use one texture,
    // so they can share a draw call although their regions differ.
    auto fill = [&](Node* into) {
        for (int i = 0; i < 40; ++i) {
            Sprite* cell = Sprite::createWithTexture(sheet, Rect(float(i % 4) * 16, 0, 16, 16));
            cell->setPosition(Vec2(float(i % 4) * 50 + 25, float(i / 4) * 60 + 30));
            into->addChild(cell);
        }
    };
    Node* plain = Node::create();
    fill(plain);
    scene->addChild(plain);
    // Only one of the two is visible in each measured frame, so the two counts can be compared.
    view->setVisible(false);
    director->stepFrame();
    const int withoutView = director->getRenderer().drawCallsLastFrame();

    plain->setVisible(false);
    view->setVisible(true);
    fill(view);
    director->stepFrame();
    const int withView = director->getRenderer().drawCallsLastFrame();
    EXPECT_EQ(withoutView, 1);
    // Starting and ending the clip may each break the batch once, which allows at most 1 + 2 = 3
    // draw calls.
    EXPECT_LE(withView, withoutView + 2);
}

// --- drag versus tap on a menu inside ----------------------------------------------------

// A shelf as the games build it: asked before the menus (-129) without
// swallowing; a drag that moves the content by more than 5 points disables
// every item until the finger lifts (or the touch is cancelled).
class Shelf : public ScrollView, public ScrollViewDelegate {
public:
    // On failure the shelf is deleted directly, because it has not yet been handed to the
    // autorelease pool. It is its own delegate, so its notices arrive in its own
    // scrollViewDidScroll().
    static Shelf* create(const Size& viewSize) {
        auto* shelf = new Shelf();
        if (!shelf->initWithViewSize(viewSize)) {
            delete shelf;
            return nullptr;
        }
        shelf->setDelegate(shelf);
        shelf->autorelease();
        return shelf;
    }
    // Since the touch is not swallowed, the menu below receives it as well and may press an item.
    // That is why a drag has to disable the items.
    void registerWithTouchDispatcher() override {
        Director::getInstance()->getTouchDispatcher()->addTargetedDelegate(this, -129, false);
    }
    void scrollViewDidScroll(ScrollView*) override {
        // The distance is taken from the previous notice and not from the touch-down: a step of 20
        // disables the items, a step of 3 does not. The isDragging() test keeps glides and offsets
        // set from code from disabling them.
        if (isDragging() && std::fabs(getContentOffset().y - lastOffsetY) > 5) setItemsEnabled(false);
        // Updated on every notice, dragging or not, so that a jump made from code is not counted
        // as part of the next drag.
        lastOffsetY = getContentOffset().y;
    }
    // The base class ends the drag first, so by the time the items are enabled again isDragging()
    // is false and a later notice cannot disable them.
    void onTouchEnded(Touch* t) override {
        ScrollView::onTouchEnded(t);
        setItemsEnabled(true);
    }
    void onTouchCancelled(Touch* t) override {
        ScrollView::onTouchCancelled(t);
        setItemsEnabled(true);
    }
    void setItemsEnabled(bool enabled) {
        // The menu stays null until the code that builds the shelf assigns it, and notices may
        // arrive before that.
        if (!menu) return;
        menu->setEnabled(enabled);
        // The menu and its items each have their own enabled state, so both are set. An item's
        // earlier state is not remembered: after a lift or a cancel every item is enabled.
        for (Node* child : menu->getChildren())
            if (auto* item = dynamic_cast<MenuItem*>(child)) item->setEnabled(enabled);
    }
    Menu* menu = nullptr;
    float lastOffsetY = 0;
};

struct TapCase {
    const char* what;
    std::vector<TouchStep> steps;  // relative to the item's centre
    bool fires;
};
CONTROLSTEST_PRINT_BY_WHAT(TapCase)

class ShelfTest : public ControlsTest, public ::testing::WithParamInterface<TapCase> {
protected:
    // The menu sits at the content's origin, so the item's position is in content coordinates.
    // With the offset at -400 its centre is at 60 + 100 = 160 across and 140 + 500 - 400 = 240 up,
    // the middle of the view.
    void SetUp() override {
        ControlsTest::SetUp();
        shelf = Shelf::create(Size(200, 200));
        shelf->setPosition(Vec2(60, 140));
        shelf->setDirection(ScrollViewDirection::Vertical);
        shelf->setContentSize(Size(200, 600));
        item = MenuItem::create([this](Ref*) { ++fired; });
        item->setContentSize(Size(60, 40));
        item->setPosition(Vec2(100, 500));
        shelf->menu = Menu::createWithItem(item);
        shelf->menu->setPosition(Vec2(0, 0));
        shelf->addChild(shelf->menu);
        shelf->setContentOffset(Vec2(0, -400));
        scene->addChild(shelf);
    }
    // Steps are relative to the item's centre where it is at the touch-down.
    void playAtItem(const std::vector<TouchStep>& steps) {
        // Taken once, before the first step, because the item moves along with the content; asking
        // again for each step would add the scroll to the finger's path.
        const Vec2 centre = item->convertToWorldSpace(Vec2(30, 20));
        std::vector<TouchStep> absolute;
        for (TouchStep s : steps) absolute.push_back({s.phase, centre + s.at});
        play(director, absolute);
    }

    Shelf* shelf = nullptr;
    MenuItem* item = nullptr;
    int fired = 0;
};

TEST_P(ShelfTest, ADragNeverPressesAnItemATapDoesAndItemsStayUsable) {
    ASSERT_EQ(item->convertToWorldSpace(Vec2(30, 20)), Vec2(160, 240));
    playAtItem(GetParam().steps);
    EXPECT_EQ(fired, GetParam().fires ? 1 : 0);
    EXPECT_FALSE(shelf->isDragging());
    // The longest glide starts from a step of 20 or 30 a frame. At 20 it slows to under a point a
    // frame after 59 frames, and a return takes 9 more, so 90 frames are enough.
    director->runFrames(90);  // any glide and return
    EXPECT_FALSE(shelf->isDecelerating());
    EXPECT_FALSE(shelf->isAnimating());

    // Whatever happened, the next tap on the item presses it.
    shelf->setContentOffset(Vec2(0, -400));
    // Clears the count of the first script, so that the 1 expected below can come only from the
    // second tap.
    fired = 0;
    EXPECT_TRUE(item->isEnabled());
    playAtItem({down(0, 0), up(0, 0)});
    EXPECT_EQ(fired, 1);
}

// A jitter of 3 points stays within the limit of 5 and still fires. In the drag that comes back,
// the finger lifts over the item again, so only the disabling at the 30-point step keeps it from
// firing. Both cancel cases must leave the item usable for the tap that follows.
INSTANTIATE_TEST_SUITE_P(
    DragVersusTap, ShelfTest,
    ::testing::Values(TapCase{"tap", {down(0, 0), up(0, 0)}, true},
                      TapCase{"tap with a small jitter", {down(0, 0), move(0, 3), up(0, 3)}, true},
                      TapCase{"drag that starts on the item", {down(0, 0), move(0, 20), move(0, 40), up(0, 40)},
                              false},
                      TapCase{"drag that ends back on the item",
                              {down(0, 0), move(0, -30), move(0, 0), up(0, 0)}, false},
                      TapCase{"cancelled drag", {down(0, 0), move(0, 30), cancel(0, 30)}, false},
                      TapCase{"cancelled tap", {down(0, 0), cancel(0, 0)}, false}),
    ByWhat());

}  // namespace
