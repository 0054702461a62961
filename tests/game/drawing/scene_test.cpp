// The drawing scene: its first tool state and layout, touches reaching only
// the canvas (first touch of a set), the tool buttons, leaving once, the
// loading indicator on a failed build, and a drawing carried out and back
// landing on the very texels it was drawn on.
#include <string>
#include <vector>

#include "DrawingFixture.h"
#include "eng/Touch.h"

namespace {

using namespace BriselDraw;
using drawingtest::RecordingDelegate;
using drawingtest::Texels;
using drawingtest::texelsOf;

// Drives the drawing scene as a user would: opens it with a recording delegate or from the result
// scene, sends touches and back keys, steps frames, then reads the scene's state or the texels of
// canvas and screen. Queued input takes effect only when a frame is stepped, so each check follows
// a step. Leaving hands the finished drawing to the delegate, and the next visit takes it from
// there, which is what the carrying cases rely on. Cases that read texels skip when there is no GL
// context.
class Book : public drawingtest::DrawingTest {};

// The colour at palette index 3, fully opaque, so a drawn texel can be compared exactly with no
// blending to allow for.
const eng::Color4B kPencilRed(196, 0, 0, 255);

TEST_F(Book, OpensWithTheRedPencilAndThePenButtonSelected) {
    RecordingDelegate delegate;
    DrawScene* layer = pushBook(&delegate);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getToolMode(), DrawScene::kToolPen);
    EXPECT_EQ(layer->getPenType(), 0);
    // The canvas returns its brush as a base type; a null cast means that another kind of brush is
    // set.
    auto* pen = dynamic_cast<NormalPen*>(layer->getDrawPenCanvas()->getBrush());
    ASSERT_NE(pen, nullptr);
    EXPECT_EQ(pen->getColor(), eng::Color3B(196, 0, 0));
    EXPECT_EQ(pen->getScale(), 1.0f);

    DrawTopBar* bar = layer->getDrawTopBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->getParent(), layer);
    EXPECT_EQ(bar->getZOrder(), DrawScene::kTopBarZ);
    // The bar is 57 high at the top of a 480 window, so its lower edge is at 423, exactly the
    // canvas height checked below: the two meet without gap or overlap.
    EXPECT_EQ(bar->getPosition(), eng::Vec2(0, 480 - 57));
    EXPECT_EQ(bar->getSelectedButtonType(), DrawTopBar::kSelectedPen);
    EXPECT_EQ(bar->getPenButton()->getState(), eng::ControlState::Selected);
    EXPECT_EQ(bar->getPenColorSelectedIndex(), 3);
    EXPECT_EQ(bar->getEraserButton()->getState(), eng::ControlState::Normal);

    // The canvas fills the area below the bar, its corner at the origin.
    DrawPenCanvas* canvas = layer->getDrawPenCanvas();
    EXPECT_EQ(canvas->getParent(), layer);
    EXPECT_EQ(canvas->getZOrder(), DrawScene::kCanvasZ);
    EXPECT_EQ(canvas->getContentSize(), eng::Size(320, 423));
    // With the canvas corner at the world origin, a touch point and the texel under it share the
    // same numbers, which the drawing cases use when they sample.
    EXPECT_EQ(canvas->convertToWorldSpace(eng::Vec2(0, 0)), eng::Vec2(0, 0));

    // Touches go to the canvas, not to the layer.
    eng::TouchDispatcher* touches = director()->getTouchDispatcher();
    EXPECT_TRUE(touches->isRegistered(canvas));
    EXPECT_EQ(touches->getPriority(canvas), 0);
    EXPECT_FALSE(touches->isRegistered(layer));
}

TEST_F(Book, ADragDrawsWhereTheFingerWentOnTopOfThePicture) {
    if (!gl()) GTEST_SKIP() << "no EGL here";
    RecordingDelegate delegate;
    DrawScene* layer = pushBook(&delegate);
    ASSERT_NE(layer, nullptr);
    // Half points aim at texel centres: 60.5 is the middle of texel 60, so the row to sample is
    // 200 with no rounding in doubt.
    drag({60.5f, 200.5f}, {160.5f, 200.5f}, 4);
    const Texels main = texelsOf(layer->getDrawPenCanvas()->getRenderTexture());
    // Start, middle and near the end are sampled, so a gap between two moves or a late start would
    // show.
    for (int x : {60, 100, 157}) EXPECT_EQ(main.at(x, 200), kPencilRed) << x;
    // Four texels above the line must stay empty, which bounds the width of the stroke.
    EXPECT_EQ(main.at(100, 204).a, 0);
    const Texels shown = screen();
    EXPECT_EQ(shown.at(100, 200), kPencilRed) << "on screen where the finger went";
}

TEST_F(Book, OnlyTheFirstTouchOfASetDrawsAndACancelledSetChangesNothing) {
    if (!gl()) GTEST_SKIP() << "no EGL here";
    RecordingDelegate delegate;
    DrawScene* layer = pushBook(&delegate);
    ASSERT_NE(layer, nullptr);
    DrawPenCanvas* canvas = layer->getDrawPenCanvas();
    // Both fingers arrive in one set, 200 points apart, so ink from the second would lie far from
    // the first stroke and could not be mistaken for it.
    director()->queueTouches(eng::TouchPhase::Began, {{0, {50.5f, 100.5f}}, {1, {250.5f, 100.5f}}});
    director()->stepFrame();
    director()->queueTouches(eng::TouchPhase::Moved, {{0, {80.5f, 100.5f}}, {1, {280.5f, 100.5f}}});
    director()->stepFrame();
    director()->queueTouches(eng::TouchPhase::Cancelled, {{0, {80.5f, 100.5f}}, {1, {280.5f, 100.5f}}});
    director()->stepFrame();
    // The last point still holds the end of the move, so the cancel has not reset it.
    EXPECT_EQ(canvas->getLastPoint(), eng::Vec2(80.5f, 100.5f)) << "a cancel does not end the stroke";
    const Texels main = texelsOf(canvas->getRenderTexture());
    EXPECT_EQ(main.at(50, 100), kPencilRed);
    EXPECT_EQ(main.at(79, 100), kPencilRed);
    EXPECT_EQ(main.at(250, 100).a, 0) << "the second finger draws nothing";
    EXPECT_EQ(main.at(270, 100).a, 0);
}

TEST_F(Book, EraserButtonClearsStrokesDownToThePicture) {
    if (!gl()) GTEST_SKIP() << "no EGL here";
    // Opened from the result scene and not with a bare delegate, because erasing has to uncover a
    // real picture.
    KR_DisplayScene* result = openResult(1);
    ASSERT_NE(result, nullptr);
    wait(2.5);
    press(result->getDrawItem());
    wait(0.1);
    DrawScene* layer = book();
    ASSERT_NE(layer, nullptr);
    const eng::Vec2 spot(100.5f, 150.5f);
    // Read before any stroke, as the reference for what erasing must bring back.
    const eng::Color4B picture = screen().at(100, 150);

    // The pencil runs from x 80.5 to 120.5 and the eraser later from 90.5 to 110.5, both across
    // the sampled spot at 100.
    drag(spot - eng::Vec2(20, 0), spot + eng::Vec2(20, 0), 4);
    ASSERT_EQ(screen().at(100, 150), kPencilRed);

    tapOn(layer->getDrawTopBar()->getEraserButton());
    director()->stepFrame();
    EXPECT_EQ(layer->getToolMode(), DrawScene::kToolEraser);
    EXPECT_EQ(layer->getDrawTopBar()->getSelectedButtonType(), DrawTopBar::kSelectedEraser);
    auto* eraser = dynamic_cast<Eraser*>(layer->getDrawPenCanvas()->getBrush());
    ASSERT_NE(eraser, nullptr);
    EXPECT_EQ(eraser->getScale(), 3.0f);
    drag(spot - eng::Vec2(10, 0), spot + eng::Vec2(10, 0), 2);
    // All four channels must be zero, not alpha alone; the screen check after it then shows that
    // the picture below was left untouched.
    EXPECT_EQ(texelsOf(layer->getDrawPenCanvas()->getRenderTexture()).at(100, 150), (eng::Color4B(0, 0, 0, 0)));
    EXPECT_EQ(screen().at(100, 150), picture) << "the picture shows through again";

    // The pen button opens the pen picker; the pencil comes back when it closes.
    tapOn(layer->getDrawTopBar()->getPenButton());
    wait(0.5);
    // The tool mode changes as soon as the button is tapped, but the brush is swapped only when
    // the picker closes. While it is open the two disagree, so code must not work out one from the
    // other.
    EXPECT_EQ(layer->getToolMode(), DrawScene::kToolPen);
    ASSERT_NE(layer->getOpenPopLayer(), nullptr);
    EXPECT_NE(dynamic_cast<Eraser*>(layer->getDrawPenCanvas()->getBrush()), nullptr) << "not before it closes";
    auto* menu = dynamic_cast<DrawPensMenu*>(layer->getOpenPopLayer()->getSubNode());
    ASSERT_NE(menu, nullptr);
    tapOn(menu->getCloseButton());
    EXPECT_EQ(layer->getOpenPopLayer(), nullptr);
    EXPECT_NE(dynamic_cast<NormalPen*>(layer->getDrawPenCanvas()->getBrush()), nullptr);
}

TEST_F(Book, StampButtonStampsOncePerTouch) {
    if (!gl()) GTEST_SKIP() << "no EGL here";
    RecordingDelegate delegate;
    DrawScene* layer = pushBook(&delegate);
    ASSERT_NE(layer, nullptr);
    tapOn(layer->getDrawTopBar()->getStampButton());
    wait(0.5);
    EXPECT_EQ(layer->getToolMode(), DrawScene::kToolStamp);
    auto* picker = dynamic_cast<DrawStampsMenu*>(layer->getOpenPopLayer()->getSubNode());
    ASSERT_NE(picker, nullptr);
    tapOn(picker->getCloseButton());
    wait(0.5);
    auto* stamp = dynamic_cast<Stamp*>(layer->getDrawPenCanvas()->getBrush());
    ASSERT_NE(stamp, nullptr);
    // Closing the picker without choosing leaves the first stamp in the catalogue.
    EXPECT_EQ(stamp->getFileName(), "stamp_1.png");
    drag({100, 200}, {250, 200}, 5);
    const Texels main = texelsOf(layer->getDrawPenCanvas()->getRenderTexture());
    EXPECT_EQ(main.at(100, 200).a, 255);
    EXPECT_EQ(main.at(180, 200).a, 0) << "no stamps along the move";
    // The drag ends exactly at 250, so a stamp placed on a move or on the release would show here.
    EXPECT_EQ(main.at(250, 200).a, 0);
}

TEST_F(Book, LeavingTwiceInOneFrameHandsBackAndPopsOnce) {
    RecordingDelegate delegate;
    DrawScene* layer = pushBook(&delegate);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(director()->getSceneCount(), 2u);
    // Both keys are queued before the step, so one frame handles them together and the second
    // finds the scene already leaving.
    director()->queueBackKey();
    director()->queueBackKey();
    // Holds the layer past the pop, because the back button and hasLeft() are still read from it
    // afterwards.
    layer->retain();
    director()->stepFrame();
    tapOn(layer->getBackItem());  // the back button after the key
    director()->stepFrame();
    // The whole list is compared: three requests to leave may yield only one didDoodleFinish.
    EXPECT_EQ(delegate.calls, (std::vector<std::string>{"backgroundNode", "coverDoodleNode", "didDoodleFinish"}));
    EXPECT_TRUE(layer->hasLeft());
    layer->release();
    director()->stepFrame();
    EXPECT_EQ(director()->getSceneCount(), 1u) << "popped once, the scene below is still there";
}

TEST_F(Book, ABookThatCannotBeBuiltHidesTheIndicatorAndOpensNothing) {
    // A window lower than the top bar leaves no room for a canvas.
    restart(windowOf(320, 40, true));
    RecordingDelegate delegate;
    EXPECT_EQ(DrawScene::scene(&delegate), nullptr);
    // The exact order matters: a failed build must still hide the indicator it showed, or the host
    // would be left covered.
    EXPECT_EQ(hostCalls().methodNames(), (std::vector<std::string>{"showLoadingIndicator", "hideLoadingIndicator"}));
}

TEST_F(Book, TheResultScenePushesNothingWhenTheBookCannotBeBuilt) {
    restart(windowOf(320, 40, true));
    KR_DisplayScene* result = openResult(1);
    ASSERT_NE(result, nullptr);
    result->clickDrawButton(nullptr);
    director()->stepFrame();
    // The one scene is the result scene itself, so a null book was not pushed.
    EXPECT_EQ(director()->getSceneCount(), 1u);
    EXPECT_FALSE(result->isColouring());
    EXPECT_EQ(result->getPictureNode()->getParent(), result->getContentLayer()) << "the picture was not taken";
    // Counts are compared with each other, so the check holds however often the indicator was
    // shown.
    EXPECT_EQ(hostCalls().countOf("showLoadingIndicator"), hostCalls().countOf("hideLoadingIndicator"));
}

// --- the drawing carried out and back ----------------------------------------------------

// Strokes on fractional points of every brush that draws lines.
void scribble(drawingtest::DrawingTest& test, DrawPenCanvas* canvas) {
    // Each stroke rises 21.9 and then falls to 13.1 below its start: 60.3 goes to 82.2, then 47.2.
    // Slanted lines on fractional points leave edges that would change under the slightest shift
    // or resampling.
    const float ys[] = {60.3f, 140.7f, 230.5f, 333.25f};
    int k = 0;
    for (float y : ys) {
        // The first pass keeps the brush already on the canvas; each later pass sets its own
        // before the stroke begins.
        if (k == 1) {
            LightPen* pen = LightPen::create();
            pen->setMainColor(eng::Color3B(0, 120, 255));
            pen->setShadowColor(eng::Color3B(0, 120, 255));
            pen->setCenterColor(eng::Color3B(255, 255, 255));
            canvas->setBrush(pen);
        } else if (k == 2) {
            ChalkPen* chalk = ChalkPen::create();
            chalk->setColor(eng::Color3B(19, 185, 1));
            canvas->setBrush(chalk);
        } else if (k == 3) {
            canvas->setBrush(drawingtest::pencil(eng::Color3B(255, 0, 210), 3));
        }
        (void)test;
        // Called on the canvas directly, so the exact points arrive without frames between them.
        // Each move takes the previous point and the new one, so its first argument must repeat
        // where the last call ended.
        canvas->touchBeganAtPoint({30.7f, y});
        canvas->touchMovedAtPoint({30.7f, y}, {170.2f, y + 21.9f});
        canvas->touchMovedAtPoint({170.2f, y + 21.9f}, {290.4f, y - 13.1f});
        // Ends the stroke before the next pass changes the brush.
        canvas->onTouchesEnded(eng::TouchSet());
        ++k;
    }
}

TEST_F(Book, ADrawingCarriedOutAndBackLandsOnTheSameTexels) {
    if (!gl()) GTEST_SKIP() << "no EGL here";
    RecordingDelegate delegate;
    DrawScene* first = pushBook(&delegate);
    ASSERT_NE(first, nullptr);
    scribble(*this, first->getDrawPenCanvas());
    const Texels drawn = texelsOf(first->getDrawPenCanvas()->getRenderTexture());
    // Guards the comparisons below: two blank textures would match and prove nothing.
    ASSERT_GT(drawn.opaqueCount(), 1000);
    director()->queueBackKey();
    director()->stepFrame();
    director()->stepFrame();
    ASSERT_NE(delegate.cover, nullptr);

    // Three more visits, nothing drawn: the drawing neither creeps nor blurs.
    for (int visit = 2; visit <= 4; ++visit) {
        DrawScene* again = pushBook(&delegate);
        ASSERT_NE(again, nullptr);
        const Texels back = texelsOf(again->getDrawPenCanvas()->getRenderTexture());
        ASSERT_EQ(back.width, drawn.width);
        EXPECT_TRUE(back == drawn) << "visit " << visit << ": the drawing moved or was resampled";
        director()->queueBackKey();
        director()->stepFrame();
        director()->stepFrame();
    }
}

TEST_F(Book, WithoutATextureForTheNewDrawingTheEarlierOneGoesBack) {
    // A window one bar taller than the largest texture: the canvas fits,
    // the finished drawing does not.
    restart(windowOf(320, 8192 + 57));
    RecordingDelegate delegate;
    eng::Node* earlier = eng::Node::create();
    // Keeps the node alive over the frames below. This reference is the one passed to the
    // delegate, so the case does not release it.
    earlier->retain();
    delegate.cover = earlier;
    DrawScene* layer = pushBook(&delegate);
    ASSERT_NE(layer, nullptr);
    // Keeps the layer readable after it leaves, and lets go by itself even if a fatal check ends
    // the case early.
    eng::RefPtr<DrawScene> kept(layer);
    director()->queueBackKey();
    director()->stepFrame();
    EXPECT_TRUE(layer->hasLeft());
    EXPECT_EQ(layer->getDoodleCoverNode(), earlier) << "kept, not dropped";
    EXPECT_EQ(delegate.cover, earlier) << "handed back, so the picture keeps it";
    // Leaving is still reported when no new drawing could be made, so the delegate is not left
    // waiting.
    EXPECT_EQ(delegate.calls.back(), "didDoodleFinish");
}

TEST_F(Book, TheEarlierDrawingIsKeptUntilTheNewOneExists) {
    RecordingDelegate delegate;
    eng::Node* earlier = eng::Node::create();
    earlier->retain();
    delegate.cover = earlier;  // handed over to the delegate's keeping
    DrawScene* layer = pushBook(&delegate);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getDoodleCoverNode(), earlier);
    layer->retain();
    director()->queueBackKey();
    director()->stepFrame();
    // The new drawing replaces it in the scene and in the delegate's hands.
    EXPECT_NE(delegate.cover, earlier);
    // Scene and delegate must hold the same node; the cast after it tells a new render target from
    // the plain node handed in.
    EXPECT_EQ(layer->getDoodleCoverNode(), delegate.cover);
    EXPECT_NE(dynamic_cast<eng::RenderTarget*>(delegate.cover), nullptr);
    layer->release();
}

}  // namespace
