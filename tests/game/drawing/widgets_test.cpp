// The book's widgets on the null renderer: the pop-up layers (modal
// touches, mask fades, drop-in path, will-hide order, removal), the plus
// button that stays disabled through its touch end, and the top bar's
// selection and pen icon.
#include <string>
#include <vector>

#include "DrawingFixture.h"
#include "drawing/DrawTopBar.h"
#include "drawing/HUControlButtons.h"
#include "drawing/HUPopLayer.h"
#include "eng/NineSliceSprite.h"

namespace {

using namespace BriselDraw;

// Each test builds a small screen on the null renderer, steps frames by hand and reads the
// widgets' state back, with no pictures compared. SetUp loads the sprite sheets first, because the
// buttons and the top bar look their pictures up by frame name. Listener is the shared witness:
// pop layers and buttons call into it, and the tests compare what it recorded with what the tree
// shows. Calls that animate need wait() or stepped frames before the end state can be read, while
// calls made without animation are checked at once.
class Widgets : public gametest::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        useGeneratedArt();
        eng::SpriteFrameCache* frames = eng::SpriteFrameCache::getInstance();
        for (const char* sheet : {"DrawResources/ui/common.plist", "DrawResources/ui/draw.plist",
                                  "DrawResources/stamp/stamp.plist"})
            frames->addSpriteFramesWithFile(sheet);
    }
    // Runs in steps of 1/60 second, so wait(0.3) is about 18 frames and an animation passes
    // through its intermediate states.
    void wait(double seconds) { director()->runSeconds(seconds, 1.0 / 60); }
};

// Listens to a pop layer's will-hide and to button events.
class Listener : public eng::Layer {
public:
    static Listener* create() { return eng::createAutoreleased<Listener>(); }
    // The opacity is read inside the callback because the mask starts fading afterwards. The cast
    // is unchecked, so this may be registered only as the will-hide target of a HUPopLayer.
    void willHide(eng::Ref* sender) {
        ++hides;
        sender_ = sender;
        maskOpacityAtHide = static_cast<HUPopLayer*>(sender)->getMaskLayer()->getOpacity();
    }
    void event(eng::Ref*, unsigned e) { events.push_back(e); }
    int hides = 0;
    eng::Ref* sender_ = nullptr;
    // -1 is no possible opacity, so a callback that never came can't be mistaken for a mask at 0.
    int maskOpacityAtHide = -1;
    std::vector<unsigned> events;
};

TEST_F(Widgets, PopLayerSwallowsEveryTouchButItsOwnControlsWork) {
    eng::Layer* screen = runSceneWithLayer();
    auto* beneath = gametest::Beneath::create();
    screen->addChild(beneath);
    // A control of the screen beneath at the same priority, registered first.
    HUMenuControlButton* under = HUMenuControlButton::create("Under", "Arial", 20);
    under->setPosition(eng::Vec2(60, 60));
    screen->addChild(under);
    // The reference keeps the layer alive after hide(false, true) takes it off the screen; without
    // it the getParent() check at the end could read a freed object.
    eng::RefPtr<HUDropDownPopLayer> held(HUDropDownPopLayer::create(320, 480));  // looked at once removed
    HUDropDownPopLayer* pop = held.get();
    ASSERT_NE(pop, nullptr);
    eng::Layer* panel = eng::Layer::create();
    panel->setContentSize(eng::Size(200, 300));
    HUMenuControlButton* inside = HUMenuControlButton::create("Close", "Arial", 20);
    inside->setPosition(eng::Vec2(100, 150));
    panel->addChild(inside);
    pop->setSubNode(panel);
    screen->addChild(pop, 9999);
    // Shown without animation, so the panel is already in its final place and the button can be
    // tapped without waiting.
    pop->show(false);
    Listener* listener = Listener::create();
    screen->addChild(listener);
    // Both buttons report to the same listener, so the number of events staying at 1 after the
    // later taps proves that the lower button was silent.
    inside->addTargetWithActionForControlEvents(listener, ENG_CONTROL(Listener::event), eng::ControlEvent::TouchUpInside);
    under->addTargetWithActionForControlEvents(listener, ENG_CONTROL(Listener::event), eng::ControlEvent::TouchUpInside);
    // The two buttons share a priority, so priority alone can't decide between them; the pop-up
    // has to keep the touch from the one registered first.
    EXPECT_EQ(inside->getTouchPriority(), -128);

    director()->tap(centreOf(inside));
    EXPECT_EQ(listener->events.size(), 1u) << "the pop-up's own button works";
    director()->tap(centreOf(under));
    director()->tap(eng::Vec2(300, 20));
    EXPECT_EQ(listener->events.size(), 1u) << "the button beneath gets nothing";
    EXPECT_EQ(beneath->began, 0);
    EXPECT_EQ(pop->getParent(), screen) << "a touch outside does not close it";

    // Hidden without removal it still blocks; removed, the screen works again.
    pop->hide(false, false);
    // No frame is stepped before this check: a hide without animation sets the mask to 0 inside
    // the call.
    EXPECT_EQ(pop->getMaskLayer()->getOpacity(), 0);
    director()->tap(eng::Vec2(300, 20));
    EXPECT_EQ(beneath->began, 0);
    // Hiding a layer that is already hidden must still carry out the removal.
    pop->hide(false, true);
    EXPECT_EQ(pop->getParent(), nullptr);
    director()->tap(eng::Vec2(300, 20));
    // The same point gave 0 twice before, so this 1 shows that the layer had blocked those taps
    // and that the point itself was well chosen.
    EXPECT_EQ(beneath->began, 1);
}

TEST_F(Widgets, DropDownCentresParksDropsInAndSlidesAway) {
    eng::Layer* screen = runSceneWithLayer();
    eng::RefPtr<HUDropDownPopLayer> held(HUDropDownPopLayer::create(320, 480));  // looked at once removed
    HUDropDownPopLayer* pop = held.get();
    eng::Layer* panel = eng::Layer::create();
    panel->setContentSize(eng::Size(200, 300));
    pop->setSubNode(panel);
    // Centred across: (320 - 200) / 2 = 60. The y of 480 is the screen height, so the panel's
    // lower edge starts just above the visible area.
    EXPECT_EQ(panel->getPosition(), eng::Vec2(60, 480)) << "parked on the top edge";
    pop->setSubNode(panel);  // the same node: parked again, nothing else
    EXPECT_EQ(panel->getPosition(), eng::Vec2(60, 480));
    EXPECT_EQ(panel->getParent(), pop);
    screen->addChild(pop, 9999);
    Listener* listener = Listener::create();
    screen->addChild(listener);
    pop->setWillHideTarget(listener, ENG_CALLFUNCO(Listener::willHide));

    pop->show(true);
    // The squash is set by show() itself, before the first frame runs.
    EXPECT_FLOAT_EQ(panel->getScaleY(), 0.8f);
    // Tracks the lowest point and the highest point reached after it. Each new minimum resets the
    // second value, so the long fall from 480 doesn't count as a bounce. Traced, y goes 480, 30,
    // 130, 90, which leaves lowest at 30 and highestAfterLowest at 130.
    float lowest = 1000, highestAfterLowest = -1000;
    for (int frame = 0; frame < 30; ++frame) {
        director()->stepFrame();
        const float y = panel->getPosition().y;
        if (y < lowest) {
            lowest = y;
            highestAfterLowest = -1000;
        }
        if (y > highestAfterLowest) highestAfterLowest = y;
    }
    // The centre is (480 - 300) / 2 = 90, hence 90 - 60 = 30 here and 90 + 40 = 130 for the
    // bounce. The tolerance of 3 is there because whole frames rarely land on the exact turning
    // point.
    EXPECT_NEAR(lowest, 30, 3) << "overshoots 60 below the centre";
    EXPECT_NEAR(highestAfterLowest, 130, 3) << "bounces 40 above it";
    EXPECT_EQ(panel->getPosition(), eng::Vec2(60, 90));
    EXPECT_FLOAT_EQ(panel->getScaleY(), 1.0f);
    EXPECT_EQ(pop->getMaskLayer()->getOpacity(), 90);

    pop->hide(true, true);
    // Checked before any frame is stepped, so the target has to be called from within hide() and
    // not by a later action.
    EXPECT_EQ(listener->hides, 1);
    EXPECT_EQ(listener->sender_, pop);
    EXPECT_EQ(listener->maskOpacityAtHide, 90) << "told before anything moves";
    // The two waits bracket the removal: still attached after 0.3 seconds, gone by 0.5.
    wait(0.3);
    EXPECT_EQ(pop->getParent(), screen) << "still there during the fade";
    wait(0.2);
    EXPECT_EQ(pop->getParent(), nullptr) << "gone when the fade ends";
}

TEST_F(Widgets, PopLayerWithoutSubNodeOrListenerOnlyFadesItsMask) {
    eng::Layer* screen = runSceneWithLayer();
    HUDropDownPopLayer* pop = HUDropDownPopLayer::create(320, 480);
    screen->addChild(pop);
    // With no sub node and no will-hide target set, both show and hide must skip those parts and
    // still run the mask fade.
    pop->show(true);
    wait(0.5);
    EXPECT_EQ(pop->getMaskLayer()->getOpacity(), 90);
    // The flag is raised by hand to stand for a running animation. While it is set, hide() is
    // dropped, so the mask is still at 90 half a second later.
    pop->setBAnimating(true);
    pop->hide(true, true);  // animating: nothing
    wait(0.5);
    EXPECT_EQ(pop->getMaskLayer()->getOpacity(), 90);
    pop->setBAnimating(false);
    pop->hide(true, false);
    wait(0.5);
    EXPECT_EQ(pop->getMaskLayer()->getOpacity(), 0);
    EXPECT_EQ(pop->getParent(), screen);
}

TEST_F(Widgets, PlusButtonDisabledOnTouchDownStaysDisabledAndSendsNoTouchUp) {
    eng::Layer* screen = runSceneWithLayer();
    HUPlusControlButton* button = HUPlusControlButton::create();
    ASSERT_NE(button, nullptr);
    button->setBackgroundSpriteForState(eng::NineSliceSprite::createWithSpriteFrameName("draw_zjt1.png"),
                                        eng::ControlState::Normal);
    button->setPosition(eng::Vec2(100, 100));
    screen->addChild(button);
    Listener* listener = Listener::create();
    screen->addChild(listener);
    // Registered for every event, so a stray touch-up would appear in the list. The exact
    // comparison with a single TouchDown relies on that.
    button->addTargetWithActionForControlEvents(listener, ENG_CONTROL(Listener::event), eng::ControlEvent::All);
    // A segment: selected on touch-down, shown disabled at once.
    button->addHandlerForControlEvents([](eng::Control* c, unsigned) { c->setEnabled(false); },
                                       eng::ControlEvent::TouchDown);
    director()->tap(centreOf(button));
    // The button was disabled by its own handler in the middle of the touch. The touch end must
    // not put it back to Normal, or a chosen segment would lose its look.
    EXPECT_EQ(button->getState(), eng::ControlState::Disabled);
    EXPECT_FALSE(button->isPushed());
    EXPECT_EQ(listener->events, (std::vector<unsigned>{eng::ControlEvent::TouchDown}));

    // An enabled one goes back to normal and reports where the touch ended.
    HUPlusControlButton* plain = HUPlusControlButton::create();
    plain->setBackgroundSpriteForState(eng::NineSliceSprite::createWithSpriteFrameName("draw_zjt1.png"),
                                       eng::ControlState::Normal);
    plain->setPosition(eng::Vec2(200, 300));
    screen->addChild(plain);
    listener->events.clear();
    // Only the two touch-up events are asked for, so the touch-downs of both presses stay out of
    // the expected list.
    plain->addTargetWithActionForControlEvents(listener, ENG_CONTROL(Listener::event),
                                               eng::ControlEvent::TouchUpInside | eng::ControlEvent::TouchUpOutside);
    director()->tap(centreOf(plain));
    // Pressed on the button and released far away at (10, 10), which must count as TouchUpOutside.
    down(centreOf(plain));
    up(eng::Vec2(10, 10));
    EXPECT_EQ(listener->events,
              (std::vector<unsigned>{eng::ControlEvent::TouchUpInside, eng::ControlEvent::TouchUpOutside}));
    EXPECT_EQ(plain->getState(), eng::ControlState::Normal);
}

TEST_F(Widgets, TopBarSelectsOneToolAndKeepsTheLookWhilePressed) {
    eng::Layer* screen = runSceneWithLayer();
    DrawTopBar* bar = DrawTopBar::create(320, 57);
    ASSERT_NE(bar, nullptr);
    screen->addChild(bar);
    EXPECT_EQ(bar->getSelectedButtonType(), DrawTopBar::kSelectedNone);
    for (eng::ControlButton* b : {bar->getPenButton(), bar->getStampButton(), bar->getEraserButton()}) {
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->getState(), eng::ControlState::Normal);
    }
    // Left to right at 4, 56, 108, 160, centred on the bar's height.
    EXPECT_EQ(bar->getBackButton()->getPosition(), eng::Vec2(4, 28.5f));
    EXPECT_EQ(bar->getEraserButton()->getPosition(), eng::Vec2(160, 28.5f));

    bar->setSelectedButtonType(DrawTopBar::kSelectedPen);
    EXPECT_EQ(bar->getPenButton()->getState(), eng::ControlState::Selected);
    // Compares the sprite objects, not only the state, so a state that changed without the picture
    // being swapped would fail.
    EXPECT_EQ(bar->getPenButton()->getBackgroundSprite(),
              bar->getPenButton()->getBackgroundSpriteForState(eng::ControlState::Selected));
    bar->setSelectedButtonType(DrawTopBar::kSelectedEraser);
    EXPECT_EQ(bar->getPenButton()->getState(), eng::ControlState::Normal);
    EXPECT_EQ(bar->getEraserButton()->getState(), eng::ControlState::Selected);

    // Pressed, the selected button keeps its look.
    eng::ControlButton* eraser = bar->getEraserButton();
    // The look is read between down and up, since the press itself could swap the background.
    down(centreOf(eraser));
    EXPECT_EQ(eraser->getBackgroundSprite(), eraser->getBackgroundSpriteForState(eng::ControlState::Selected));
    up(centreOf(eraser));
    EXPECT_EQ(eraser->getState(), eng::ControlState::Selected);

    // A reload keeps the selection; an index alone changes nothing.
    eng::ControlButton* pen = bar->getPenButton();
    bar->setPenTypeSelectedIndex(4);
    EXPECT_EQ(bar->getPenButton(), pen);
    bar->reloadPenButton();
    // Reloading replaces the button, so a pointer fetched earlier must be fetched again. The old
    // one is only compared here and never followed.
    EXPECT_NE(bar->getPenButton(), pen);
    // The eraser was selected until now; the pen has to be the selected tool for the new button to
    // have a selection to take over.
    bar->setSelectedButtonType(DrawTopBar::kSelectedPen);
    bar->reloadPenButton();
    EXPECT_EQ(bar->getPenButton()->getState(), eng::ControlState::Selected);
}

TEST_F(Widgets, PenIconTintsItsColourPartsByPenType) {
    runSceneWithLayer();
    DrawTopBar* bar = DrawTopBar::create(320, 57);
    ASSERT_NE(bar, nullptr);
    struct {
        int penType, colour;
        // Which picture takes the colour depends on the pen type: colour 3 is (196, 0, 0) on the
        // first picture for type 0 but on the second for type 2. White leaves a picture as drawn.
        std::vector<eng::Color3B> tints;  // of the icon's pictures, in order
    } cases[] = {
        {0, 3, {{196, 0, 0}, {255, 255, 255}}},
        {1, 6, {{0, 120, 255}, {255, 255, 255}, {0, 120, 255}}},
        {2, 3, {{255, 233, 0}, {196, 0, 0}, {255, 255, 255}}},
        {3, 1, {{255, 255, 255}, {255, 255, 255}}},
        {4, 3, {{255, 255, 255}}},  // the random-colour pen ignores the colour
    };
    for (const auto& c : cases) {
        // The two setters only store the indices; the icon changes when reloadPenButton() builds
        // it anew.
        bar->setPenTypeSelectedIndex(c.penType);
        bar->setPenColorSelectedIndex(c.colour);
        bar->reloadPenButton();
        eng::NineSliceSprite* bg = bar->getPenButton()->getBackgroundSpriteForState(eng::ControlState::Normal);
        ASSERT_NE(bg, nullptr);
        std::vector<eng::Color3B> tints;
        for (eng::Node* child : bg->getChildren())
            if (auto* sprite = dynamic_cast<eng::Sprite*>(child)) tints.push_back(sprite->getColor());
        // The nine slices are sprites too; the icon's pictures come last.
        ASSERT_GE(tints.size(), c.tints.size()) << c.penType;
        // Keeps only the tail. With nine slices and two icon pictures, for example, 11 tints are
        // collected and the first 9 are dropped. The size check before it keeps the start of the
        // tail from lying before the beginning of the vector.
        tints.erase(tints.begin(), tints.end() - static_cast<long>(c.tints.size()));
        EXPECT_EQ(tints, c.tints) << "pen type " << c.penType;
    }
}

}  // namespace
