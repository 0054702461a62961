// The draggable tool sprite through the director's real touch dispatcher:
// which touches it claims, the order of its notices, following the finger,
// a second finger during a drag, switching dragging off mid-drag, and
// leaving the stage mid-drag.
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "ShelfFixture.h"
#include "widgets/TZTouchableSprite.h"

namespace {

using shelftest::ShelfTest;

// Writes down every notice as "start", "move" or "end", with the sprite's
// position at "move"; optional hooks run inside the notices.
class RecordingDelegate : public TZTouchableSpriteDelegate {
public:
    void didStartMovingSprite(TZTouchableSprite* sprite) override {
        notices.push_back("start");
        if (onStart) onStart(sprite);
    }
    void didMoveSprite(TZTouchableSprite* sprite) override {
        notices.push_back("move");
        positions.push_back(sprite->getPosition());
        if (onMove) onMove(sprite);
    }
    void didEndMovingSprite(TZTouchableSprite* sprite) override {
        notices.push_back("end");
        if (onEnd) onEnd(sprite);
    }
    std::vector<std::string> notices;
    std::vector<eng::Vec2> positions;
    std::function<void(TZTouchableSprite*)> onStart, onMove, onEnd;
};

// A full-screen targeted handler behind the sprites (priority 2): records
// the touches that reach it.
class BehindLayer : public eng::Layer {
public:
    static BehindLayer* create() {
        auto* layer = new BehindLayer();
        layer->init();
        layer->setTouchMode(eng::TouchMode::Targeted);
        layer->setTouchPriority(2);
        layer->setTouchEnabled(true);
        layer->autorelease();
        return layer;
    }
    bool onTouchBegan(eng::Touch*) override {
        ++began;
        return true;
    }
    int began = 0;
};

class DraggableSprite : public ShelfTest {
protected:
    // A sprite of a w x h picture centred at `where` in a plain layer of a
    // running scene, with the recording delegate.
    TZTouchableSprite* place(int width, int height, eng::Vec2 where, eng::Node* parent = nullptr) {
        const std::string name = "drag_" + std::to_string(width) + "x" + std::to_string(height) + ".png";
        writePicture(name, width, height);
        if (!layer_) layer_ = runSceneWithLayer();
        TZTouchableSprite* sprite = TZTouchableSprite::spriteWithFileName(name.c_str());
        EXPECT_NE(sprite, nullptr);
        if (!sprite) return nullptr;
        sprite->setDelegate(&recorder_);
        sprite->setPosition(where);
        (parent ? parent : layer_)->addChild(sprite);
        return sprite;
    }
    eng::Layer* layer_ = nullptr;
    RecordingDelegate recorder_;
};

TEST_F(DraggableSprite, DragSendsStartMovesAndOneEndAndFollowsTheFinger) {
    TZTouchableSprite* sprite = place(60, 60, {100, 100});
    ASSERT_NE(sprite, nullptr);
    EXPECT_TRUE(touches()->isRegistered(sprite));
    EXPECT_EQ(touches()->getPriority(sprite), 1);

    down({110, 95});
    EXPECT_EQ(recorder_.notices, std::vector<std::string>{"start"});
    EXPECT_TRUE(sprite->isMoving());
    move({130, 125});
    move({150, 105});
    up({150, 105});

    EXPECT_EQ(recorder_.notices, (std::vector<std::string>{"start", "move", "move", "end"}));
    ASSERT_EQ(recorder_.positions.size(), 2u);
    EXPECT_EQ(recorder_.positions[0], eng::Vec2(120, 130));  // moved before the notice
    EXPECT_EQ(sprite->getPosition(), eng::Vec2(140, 110));
    EXPECT_FALSE(sprite->isMoving());
    EXPECT_EQ(sprite->getLastPoint(), eng::Vec2(150, 105));
}

TEST_F(DraggableSprite, CancelledTouchEndsTheDragOnce) {
    TZTouchableSprite* sprite = place(60, 60, {100, 100});
    ASSERT_NE(sprite, nullptr);
    down({100, 100});
    move({120, 100});
    cancel({120, 100});
    EXPECT_EQ(recorder_.notices, (std::vector<std::string>{"start", "move", "end"}));
    EXPECT_FALSE(sprite->isMoving());
}

struct HitCase {
    int width, height;
    eng::Vec2 offset;  // from the sprite's centre
    bool claimed;
};

class DraggableSpriteHit : public DraggableSprite, public ::testing::WithParamInterface<HitCase> {};

// Small pictures are grabbed within a centred 50 x 50 square; larger sides
// keep their own length.
TEST_P(DraggableSpriteHit, HitRectangleGrowsToAtLeastFiftyPoints) {
    const HitCase hit = GetParam();
    layer_ = runSceneWithLayer();
    BehindLayer* behind = BehindLayer::create();
    layer_->addChild(behind);
    TZTouchableSprite* sprite = place(hit.width, hit.height, {160, 240});
    ASSERT_NE(sprite, nullptr);
    director()->stepFrame();

    down(eng::Vec2(160, 240) + hit.offset);
    up(eng::Vec2(160, 240) + hit.offset);
    EXPECT_EQ(!recorder_.notices.empty(), hit.claimed);
    // Claimed touches are swallowed; the others reach the handler behind.
    EXPECT_EQ(behind->began, hit.claimed ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(Sizes, DraggableSpriteHit,
                         ::testing::Values(HitCase{30, 30, {24, 24}, true}, HitCase{30, 30, {-25, -25}, true},
                                           HitCase{30, 30, {26, 0}, false}, HitCase{30, 30, {0, -26}, false},
                                           HitCase{120, 40, {59, 24}, true}, HitCase{120, 40, {61, 0}, false},
                                           HitCase{120, 40, {0, 26}, false}));

TEST_F(DraggableSprite, CustomRectReplacesTheComputedOne) {
    TZTouchableSprite* sprite = place(30, 30, {160, 240});
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getRect(), eng::Rect(-10, -10, 50, 50));
    sprite->setRect(eng::Rect(0, 0, 10, 10));
    EXPECT_EQ(sprite->getRect(), eng::Rect(0, 0, 10, 10));
    down({160, 240});  // centre of the picture, outside the custom rectangle
    up({160, 240});
    EXPECT_TRUE(recorder_.notices.empty());
    down({150, 230});  // the picture's bottom-left corner
    up({150, 230});
    EXPECT_EQ(recorder_.notices, (std::vector<std::string>{"start", "end"}));
}

TEST_F(DraggableSprite, HiddenSpriteOrHiddenAncestorClaimsNothing) {
    layer_ = runSceneWithLayer();
    BehindLayer* behind = BehindLayer::create();
    layer_->addChild(behind);
    eng::Node* group = eng::Node::create();
    layer_->addChild(group);
    TZTouchableSprite* sprite = place(60, 60, {100, 100}, group);
    ASSERT_NE(sprite, nullptr);

    sprite->setVisible(false);
    down({100, 100});
    up({100, 100});
    sprite->setVisible(true);
    group->setVisible(false);
    down({100, 100});
    up({100, 100});
    EXPECT_TRUE(recorder_.notices.empty());
    EXPECT_EQ(behind->began, 2);

    group->setVisible(true);
    down({100, 100});
    up({100, 100});
    EXPECT_EQ(recorder_.notices, (std::vector<std::string>{"start", "end"}));
    EXPECT_EQ(behind->began, 2);
}

TEST_F(DraggableSprite, DraggingOffClaimsNothing) {
    TZTouchableSprite* sprite = place(60, 60, {100, 100});
    ASSERT_NE(sprite, nullptr);
    sprite->setTouchEnabled(false);
    down({100, 100});
    move({130, 100});
    up({130, 100});
    EXPECT_TRUE(recorder_.notices.empty());
    EXPECT_EQ(sprite->getPosition(), eng::Vec2(100, 100));
    EXPECT_TRUE(touches()->isRegistered(sprite));  // the handler stays
}

// The treatment scenes switch dragging off in didMoveSprite when a tool
// reaches its target: the drag ends silently, and switching it on again
// before the finger lifts does not resume it.
TEST_F(DraggableSprite, SwitchingOffInsideMoveEndsTheDragSilently) {
    TZTouchableSprite* sprite = place(60, 60, {100, 100});
    ASSERT_NE(sprite, nullptr);
    recorder_.onMove = [](TZTouchableSprite* moved) { moved->setTouchEnabled(false); };
    down({100, 100});
    move({110, 100});
    EXPECT_FALSE(sprite->isMoving());
    move({140, 100});
    sprite->setTouchEnabled(true);
    move({170, 100});
    up({170, 100});
    EXPECT_EQ(recorder_.notices, (std::vector<std::string>{"start", "move"}));
    EXPECT_EQ(sprite->getPosition(), eng::Vec2(110, 100));

    // The next touch drags again.
    recorder_.onMove = nullptr;
    down({110, 100});
    move({120, 100});
    up({120, 100});
    EXPECT_EQ(recorder_.notices, (std::vector<std::string>{"start", "move", "start", "move", "end"}));
}

TEST_F(DraggableSprite, StaysUnderTheFingerInsideAScaledParent) {
    layer_ = runSceneWithLayer();
    eng::Node* group = eng::Node::create();
    group->setScale(0.5f);
    group->setPosition(eng::Vec2(40, 60));
    layer_->addChild(group);
    TZTouchableSprite* sprite = place(80, 80, {200, 200}, group);  // world centre (140, 160)
    ASSERT_NE(sprite, nullptr);
    sprite->setRotation(30);
    sprite->setScale(1.5f);

    const eng::Vec2 grab(150, 165);
    const eng::Vec2 before = sprite->convertToNodeSpace(grab);
    down(grab);
    move({190, 145});
    move({230, 205});
    up({230, 205});
    const eng::Vec2 after = sprite->convertToNodeSpace(eng::Vec2(230, 205));
    EXPECT_NEAR(after.x, before.x, 1e-3);
    EXPECT_NEAR(after.y, before.y, 1e-3);
    EXPECT_EQ(sprite->getPosition(), eng::Vec2(200 + 160, 200 + 80));
}

TEST_F(DraggableSprite, OfTwoOverlappingToolsOnlyTheLastRegisteredMoves) {
    TZTouchableSprite* first = place(60, 60, {100, 100});
    RecordingDelegate second;
    TZTouchableSprite* other = place(60, 60, {110, 100});
    ASSERT_NE(first, nullptr);
    ASSERT_NE(other, nullptr);
    other->setDelegate(&second);
    down({105, 100});
    move({125, 100});
    up({125, 100});
    EXPECT_EQ(first->getPosition(), eng::Vec2(100, 100));
    EXPECT_EQ(other->getPosition(), eng::Vec2(130, 100));
    EXPECT_TRUE(recorder_.notices.empty());
    EXPECT_EQ(second.notices, (std::vector<std::string>{"start", "move", "end"}));
}

TEST_F(DraggableSprite, WorksWithoutADelegate) {
    TZTouchableSprite* sprite = place(60, 60, {100, 100});
    ASSERT_NE(sprite, nullptr);
    sprite->setDelegate(nullptr);
    drag({100, 100}, {150, 120}, 3);
    EXPECT_EQ(sprite->getPosition(), eng::Vec2(150, 120));
}

// The needed-tools board re-registers at -128; leaving and re-entering the
// stage brings the default priority back, whatever is stored.
TEST_F(DraggableSprite, ReRegistrationUsesTheStoredPriorityButEnteringUsesOne) {
    TZTouchableSprite* sprite = place(60, 60, {100, 100});
    ASSERT_NE(sprite, nullptr);
    sprite->setTouchableSpritePriority(-128);
    EXPECT_EQ(touches()->getPriority(sprite), 1);  // not until re-registered
    sprite->unregisterWithTouchDispatcher();
    sprite->registerWithTouchDispatcher();
    EXPECT_EQ(touches()->getPriority(sprite), -128);

    sprite->retain();
    sprite->removeFromParentAndCleanup(false);
    EXPECT_FALSE(touches()->isRegistered(sprite));
    layer_->addChild(sprite);
    sprite->release();
    EXPECT_EQ(touches()->getPriority(sprite), 1);
    EXPECT_EQ(sprite->getTouchableSpritePriority(), -128);
    EXPECT_TRUE(sprite->getMoveDelelgateOnExit());
    sprite->setMoveDelelgateOnExit(false);
    EXPECT_FALSE(sprite->getMoveDelelgateOnExit());
}

// A scene that takes a tool away while it is being dragged: the rest of
// the touch reaches nobody and nothing dangles (checked under ASan).
TEST_F(DraggableSprite, RemovedMidDragIsSafe) {
    TZTouchableSprite* sprite = place(60, 60, {100, 100});
    ASSERT_NE(sprite, nullptr);
    recorder_.onMove = [](TZTouchableSprite* moved) { moved->removeFromParent(); };
    down({100, 100});
    move({110, 100});  // removed (and freed once the dispatch lets go)
    move({120, 100});
    up({120, 100});
    director()->stepFrame();
    EXPECT_EQ(recorder_.notices, (std::vector<std::string>{"start", "move"}));
    EXPECT_EQ(layer_->getChildrenCount(), 0u);
}

TEST_F(DraggableSprite, RemovedInsideStartIsSafe) {
    TZTouchableSprite* sprite = place(60, 60, {100, 100});
    ASSERT_NE(sprite, nullptr);
    recorder_.onStart = [](TZTouchableSprite* started) { started->removeFromParent(); };
    down({100, 100});
    move({110, 100});
    cancel({110, 100});
    director()->stepFrame();
    EXPECT_EQ(recorder_.notices, std::vector<std::string>{"start"});
}

TEST_F(DraggableSprite, MissingPictureGivesNull) {
    EXPECT_EQ(TZTouchableSprite::spriteWithFileName("no_such_tool.png"), nullptr);
    EXPECT_EQ(TZTouchableSprite::spriteWithFileName(""), nullptr);
    EXPECT_EQ(TZTouchableSprite::spriteWithFileName(static_cast<const char*>(nullptr)), nullptr);
}

// Two fingers: the sprite follows the finger that picked it up and nothing
// else. Each step is one finger's touch phase in its own frame.
struct FingerStep {
    char phase;  // 'd'own, 'm'ove, 'u'p, 'c'ancel
    int finger;
    eng::Vec2 at;
};

struct TwoFingerCase {
    const char* name;
    std::vector<FingerStep> steps;
    std::vector<std::string> notices;
    eng::Vec2 end;    // the sprite's position afterwards (it starts at 100, 100)
    int behindBegan;  // touches that reached the handler behind the sprite
    bool movingAfter;

    friend std::ostream& operator<<(std::ostream& os, const TwoFingerCase& c) { return os << c.name; }
};

class DraggableSpriteTwoFingers : public DraggableSprite, public ::testing::WithParamInterface<TwoFingerCase> {};

TEST_P(DraggableSpriteTwoFingers, FollowsOnlyTheFingerThatPickedItUp) {
    const TwoFingerCase& c = GetParam();
    layer_ = runSceneWithLayer();
    BehindLayer* behind = BehindLayer::create();
    layer_->addChild(behind);
    TZTouchableSprite* sprite = place(60, 60, {100, 100});
    ASSERT_NE(sprite, nullptr);
    director()->stepFrame();
    for (const FingerStep& step : c.steps) {
        switch (step.phase) {
            case 'd': down(step.at, step.finger); break;
            case 'm': move(step.at, step.finger); break;
            case 'u': up(step.at, step.finger); break;
            default: cancel(step.at, step.finger); break;
        }
    }
    EXPECT_EQ(recorder_.notices, c.notices);
    EXPECT_EQ(sprite->getPosition(), c.end);
    EXPECT_EQ(behind->began, c.behindBegan);
    EXPECT_EQ(sprite->isMoving(), c.movingAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DraggableSpriteTwoFingers,
    ::testing::Values(
        TwoFingerCase{"SecondFingerOutsideComesAndGoes",
                      {{'d', 0, {100, 100}}, {'d', 1, {250, 300}}, {'m', 0, {120, 100}}, {'m', 1, {260, 310}},
                       {'u', 1, {260, 310}}, {'m', 0, {130, 110}}, {'u', 0, {130, 110}}},
                      {"start", "move", "move", "end"}, {130, 110}, 1, false},
        TwoFingerCase{"SecondFingerOnTheToolIsNotClaimedAndDoesNotMoveIt",
                      {{'d', 0, {100, 100}}, {'d', 1, {110, 110}}, {'m', 1, {200, 200}}, {'m', 0, {120, 100}},
                       {'u', 1, {200, 200}}, {'u', 0, {120, 100}}},
                      {"start", "move", "end"}, {120, 100}, 1, false},
        TwoFingerCase{"SecondFingerCancelledLeavesTheDragOn",
                      {{'d', 0, {100, 100}}, {'d', 1, {110, 110}}, {'c', 1, {110, 110}}, {'m', 0, {140, 100}},
                       {'u', 0, {140, 100}}},
                      {"start", "move", "end"}, {140, 100}, 1, false},
        TwoFingerCase{"FirstFingerLiftsWhileTheSecondStaysDown",
                      {{'d', 0, {100, 100}}, {'d', 1, {300, 300}}, {'u', 0, {100, 100}}, {'m', 1, {100, 100}},
                       {'u', 1, {100, 100}}},
                      {"start", "end"}, {100, 100}, 1, false},
        TwoFingerCase{"StillDraggingUntilTheClaimedFingerLifts",
                      {{'d', 0, {100, 100}}, {'d', 1, {300, 300}}, {'u', 1, {300, 300}}, {'m', 0, {90, 80}}},
                      {"start", "move"}, {90, 80}, 1, true},
        TwoFingerCase{"AfterTheDragANewFingerPicksItUp",
                      {{'d', 0, {100, 100}}, {'d', 1, {300, 300}}, {'u', 0, {100, 100}}, {'d', 2, {100, 100}},
                       {'m', 2, {90, 80}}, {'u', 2, {90, 80}}, {'u', 1, {300, 300}}},
                      {"start", "end", "start", "move", "end"}, {90, 80}, 1, false}),
    [](const ::testing::TestParamInfo<TwoFingerCase>& info) { return std::string(info.param.name); });

}  // namespace
