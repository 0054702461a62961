// Menus in a running scene, driven through the director's injected touches.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "CaseName.h"
#include "TouchProbe.h"
#include "eng/Director.h"
#include "eng/Log.h"
#include "eng/Menu.h"
#include "eng/MenuItem.h"
#include "support/EngineFixture.h"

using namespace eng;
using inputtest::Journal;
using inputtest::only;
using inputtest::ProbeLayer;

namespace {

// An item that writes its selection changes and activations to the journal.
class ProbeItem : public MenuItem {
public:
    static ProbeItem* create(const std::string& name, Journal& journal, Size size = {40, 40}) {
        auto* item = new ProbeItem(name, journal);
        // The callback holds the item as a raw pointer. The item keeps the callback, so a counted
        // reference here would be a cycle and the item would not be freed.
        item->initWithCallback([item](Ref* sender) {
            item->journal.push_back(item->name + " fired");
            // The item has to pass itself as the sender, which is what a shared callback uses to
            // tell items apart.
            EXPECT_EQ(sender, item);
        });
        item->setContentSize(size);
        item->autorelease();
        return item;
    }
    ProbeItem(std::string name, Journal& journal) : name(std::move(name)), journal(journal) {}
    void selected() override {
        // The base changes the state first, so a journal entry means that the change has already
        // happened.
        MenuItem::selected();
        journal.push_back(name + " selected");
    }
    void unselected() override {
        MenuItem::unselected();
        journal.push_back(name + " unselected");
    }
    std::string name;
    // Held by reference: the journal must outlive the item, which a parent or the pool may keep
    // beyond the line that made it.
    Journal& journal;
};

// A menu that lets touches through, as a game's own menu does.
class PassingMenu : public Menu {
public:
    static PassingMenu* create() {
        auto* menu = new PassingMenu();
        menu->init();
        menu->autorelease();
        return menu;
    }
    void registerWithTouchDispatcher() override {
        // The last argument turns swallowing off, so a touch claimed by this menu still goes on to
        // the handlers after it. The priority is read from the menu and not fixed here, so a
        // changed handler priority holds at the next registration too.
        Director::getInstance()->getTouchDispatcher()->addTargetedDelegate(this, getHandlerPriority(), false);
    }
};

class MenuTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        scene = runEmptyScene();
    }

    // A menu at the origin of the scene, so node space is world space.
    Menu* addMenu(Node* parent, std::vector<MenuItem*> items) {
        Menu* menu = Menu::createWithArray(items);
        // A new menu sits at the window centre. Left there, (160, 240) in a 320 x 480 window, an
        // item at (100, 100) would be hit at world (260, 340) and not at (100, 100).
        menu->setPosition(Vec2(0, 0));
        parent->addChild(menu);
        return menu;
    }

    Scene* scene = nullptr;
    Journal journal;
};

// --- the pop-layer fixture --------------------------------------------------------------------

// A standard game layer, a swallowing -128 pop layer inside a container, and
// in the pop layer an engine menu and then a passing menu, both added after
// the pop layer registered.
class PopLayerTest : public MenuTest {
protected:
    // The order of the steps is part of the fixture. Among equal priorities the latest
    // registration is asked first, so at -128 the order is passing menu, engine menu, pop layer.
    // The game layer is a standard handler and comes after all targeted ones.
    void SetUp() override {
        MenuTest::SetUp();
        game = ProbeLayer::create("game", journal);
        game->setTouchEnabled(true);
        scene->addChild(game);

        // The extra node between scene and pop layer lets a test hide or remove a parent without
        // touching the pop layer itself.
        container = Node::create();
        scene->addChild(container);
        pop = ProbeLayer::create("pop", journal);
        pop->setTouchMode(TouchMode::Targeted);
        pop->setTouchPriority(-128);
        pop->setSwallowsTouches(true);
        pop->setTouchEnabled(true);
        // The scene is already running, so the pop layer registers here, before either menu
        // exists.
        container->addChild(pop);

        ok = ProbeItem::create("ok", journal);
        ok->setPosition(Vec2(100, 100));
        // Added to a layer that is already on the stage, the menu registers after it and is asked
        // ahead of it.
        menu = addMenu(pop, {ok});

        info = ProbeItem::create("info", journal);
        info->setPosition(Vec2(200, 100));
        passing = PassingMenu::create();
        passing->setPosition(Vec2(0, 0));
        // The item goes in before the menu is added to the pop layer, so the menu is complete when
        // it registers.
        passing->addChild(info);
        pop->addChild(passing);
    }

    ProbeLayer* game = nullptr;
    Node* container = nullptr;
    ProbeLayer* pop = nullptr;
    Menu* menu = nullptr;
    PassingMenu* passing = nullptr;
    ProbeItem* ok = nullptr;
    ProbeItem* info = nullptr;
};

struct PopCase {
    const char* what;
    const char* hide;  // "", "pop", "container", "menu"
    Vec2 tap;
    // The whole journal in order, so an extra call fails the case just as a missing one does.
    Journal expected;
};
INPUTTEST_PRINT_BY_WHAT(PopCase)

class PopLayerTable : public PopLayerTest, public ::testing::WithParamInterface<PopCase> {};

TEST_P(PopLayerTable, TapGoesWhereItShould) {
    const PopCase& c = GetParam();
    // Turned into a string so that == compares the text; two char pointers would compare
    // addresses.
    std::string hide = c.hide;
    if (hide == "pop") pop->setVisible(false);
    if (hide == "container") container->setVisible(false);
    if (hide == "menu") menu->setVisible(false);
    director->tap(c.tap);
    EXPECT_EQ(journal, c.expected) << c.what;
}

// The info item covers x 180 to 220 and y 80 to 120, so (210, 110) is on it. The passing menu
// claims that touch without swallowing, the engine menu has no item there and the pop layer claims
// it next, which is why the pop layer's began falls between info's selected and unselected. A
// hidden pop layer is still asked and journals its began, but it does not claim: it gets no end,
// and the game hears the touch.
const PopCase kPopCases[] = {
    {"beside the buttons: the pop layer swallows", "", {20, 300}, {"pop began 0", "pop ended 0"}},
    {"on the engine menu's item: it fires, nothing else hears it",
     "",
     {100, 100},
     {"ok selected", "ok unselected", "ok fired"}},
    {"on the passing menu's item: it fires and the pop layer still swallows",
     "",
     {210, 110},
     {"info selected", "pop began 0", "info unselected", "info fired", "pop ended 0"}},
    {"hidden pop layer: everything lets the touch through to the game",
     "pop",
     {100, 100},
     {"pop began 0", "game began 0", "game ended 0"}},
    {"hidden parent of the pop layer: the same", "container", {200, 100}, {"pop began 0", "game began 0", "game ended 0"}},
    {"hidden menu only: its item is dead, the pop layer swallows", "menu", {100, 100}, {"pop began 0", "pop ended 0"}},
};

INSTANTIATE_TEST_SUITE_P(Table, PopLayerTable, ::testing::ValuesIn(kPopCases),
                         inputtest::ByWhat());

TEST_F(PopLayerTest, ChildrenRegisterAfterTheirLayerSoTheMenusAreAskedFirst) {
    TouchDispatcher* d = director->getTouchDispatcher();
    EXPECT_TRUE(d->isRegistered(pop));
    EXPECT_TRUE(d->isRegistered(menu));
    // An engine menu registers with its own default priority; nothing in the fixture sets one.
    EXPECT_EQ(d->getPriority(menu), kMenuHandlerPriority);
    // Leaving the stage unregisters the whole subtree.
    container->removeFromParent();
    EXPECT_FALSE(d->isRegistered(pop));
    EXPECT_FALSE(d->isRegistered(menu));
    EXPECT_FALSE(d->isRegistered(passing));
    // With the subtree gone, a tap on the old place of the ok item reaches the game layer as an
    // ordinary touch.
    director->tap({100, 100});
    EXPECT_EQ(journal, (Journal{"game began 0", "game ended 0"}));
}

TEST_F(PopLayerTest, RaisingTheMenuPutsItAheadOfALaterPopLayer) {
    ProbeLayer* later = ProbeLayer::create("later", journal);
    later->setTouchMode(TouchMode::Targeted);
    // The same priority as the menus but a later registration, so this layer is asked before them.
    // It claims and swallows, and the ok item under the finger stays silent.
    later->setTouchPriority(-128);
    later->setTouchEnabled(true);
    scene->addChild(later);
    director->tap({100, 100});
    EXPECT_EQ(journal, (Journal{"later began 0", "later ended 0"}));

    journal.clear();
    // The menu is already registered, so the new priority has to reach the dispatcher as well as
    // the menu's own field. -130 comes before -128, whatever the order of registration.
    menu->setHandlerPriority(-130);
    EXPECT_EQ(director->getTouchDispatcher()->getPriority(menu), -130);
    director->tap({100, 100});
    EXPECT_EQ(journal, (Journal{"ok selected", "ok unselected", "ok fired"}));
}

TEST_F(PopLayerTest, GoingToTheBackgroundCancelsTheTouch) {
    director->touchDown(0, {100, 100});
    director->stepFrame();
    // The cancel takes the selection back without firing. It also ends the touch, so the lift that
    // follows belongs to no known touch and is ignored.
    director->didEnterBackground();
    director->touchUp(0, {100, 100});
    director->stepFrame();
    EXPECT_EQ(journal, (Journal{"ok selected", "ok unselected"}));
    EXPECT_FALSE(menu->isTracking());
}

// --- menu touch rules --------------------------------------------------------------------------

// Two items, a at (100, 100) and b at (100, 200), 40 x 40 each; b may be
// disabled. The finger goes down at (100, 100), moves through `path` and is
// lifted where the path ends.
struct DragCase {
    const char* what;
    bool disableB;
    std::vector<Vec2> path;
    // An item is unselected before it fires, so a completed tap reads selected, unselected, fired.
    Journal expected;
};
INPUTTEST_PRINT_BY_WHAT(DragCase)

class MenuDrag : public MenuTest, public ::testing::WithParamInterface<DragCase> {};

TEST_P(MenuDrag, SelectsWhatIsUnderTheFingerAndFiresWhereItIsLifted) {
    const DragCase& c = GetParam();
    ProbeItem* a = ProbeItem::create("a", journal);
    ProbeItem* b = ProbeItem::create("b", journal);
    a->setPosition(Vec2(100, 100));
    b->setPosition(Vec2(100, 200));
    // Item b is set up before the press, so its state is fixed for the whole drag.
    b->setEnabled(!c.disableB);
    Menu* menu = addMenu(scene, {a, b});

    // The press lands on a, which covers 80 to 120 on both axes. Item b covers the same x and y
    // 180 to 220, which leaves a gap from y 120 to 180.
    director->touchDown(0, {100, 100});
    director->stepFrame();
    for (Vec2 p : c.path) {
        director->touchMove(0, p);
        // A frame after each point lets the menu react to it before the next one is injected.
        director->stepFrame();
    }
    // An empty path lifts the finger where it went down; back() on an empty vector would be
    // undefined.
    director->touchUp(0, c.path.empty() ? Vec2(100, 100) : c.path.back());
    director->stepFrame();
    EXPECT_EQ(journal, c.expected);
    // Checked apart from the journal: whatever the path, the menu must be ready for the next touch
    // and neither item may stay highlighted.
    EXPECT_FALSE(menu->isTracking());
    EXPECT_FALSE(a->isSelected());
    EXPECT_FALSE(b->isSelected());
}

// (118, 82) is still inside a, so a is not selected a second time. (100, 150) lies in the gap: it
// clears the selection, but the menu goes on following the finger, so (100, 195) can select b and
// (100, 110) can select a again. What is selected at the lift decides what fires, so a lift in the
// gap fires nothing.
const DragCase kDragCases[] = {
    {"a move within the item keeps it", false, {{105, 105}, {118, 82}}, {"a selected", "a unselected", "a fired"}},
    {"across to the other item",
     false,
     {{105, 105}, {100, 150}, {100, 195}},
     {"a selected", "a unselected", "b selected", "b unselected", "b fired"}},
    {"dragged off and lifted outside: nothing fires", false, {{100, 150}}, {"a selected", "a unselected"}},
    {"dragged off and back: it fires",
     false,
     {{100, 150}, {100, 110}},
     {"a selected", "a unselected", "a selected", "a unselected", "a fired"}},
    {"onto a disabled item: nothing is selected there", true, {{100, 200}}, {"a selected", "a unselected"}},
};

INSTANTIATE_TEST_SUITE_P(Table, MenuDrag, ::testing::ValuesIn(kDragCases), inputtest::ByWhat());

TEST_F(MenuTest, AnItemTakenOutDuringTheTouchIsUnselectedAndDoesNotFire) {
    ProbeItem* a = ProbeItem::create("a", journal);
    a->setPosition(Vec2(100, 100));
    Menu* menu = addMenu(scene, {a});
    // Removal drops the menu's reference, and frames have run since the item was made, so this
    // reference is what keeps the item readable below.
    RefPtr<ProbeItem> keep(a);
    director->touchDown(0, {100, 100});
    director->stepFrame();
    a->removeFromParent();
    // The menu lets go of the item at the removal itself and does not wait for the touch to end.
    EXPECT_EQ(menu->getSelectedItem(), nullptr);
    EXPECT_FALSE(a->isSelected());
    // The finger lifts where the item was, but no item is selected any more, so nothing can fire.
    director->touchUp(0, {100, 100});
    director->stepFrame();
    EXPECT_EQ(journal, (Journal{"a selected", "a unselected"}));
    EXPECT_FALSE(menu->isTracking());
}

// The flags are independent steps taken between press and end: disabling comes first, then leaving
// the stage, then a cancel or a lift.
struct EndCase {
    const char* what;
    bool disableDuringTouch;
    bool cancel;
    bool leaveStage;
    Journal expected;
};
INPUTTEST_PRINT_BY_WHAT(EndCase)

class MenuEndTable : public MenuTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(MenuEndTable, HowTheTouchEndsDecidesTheActivation) {
    const EndCase& c = GetParam();
    ProbeItem* a = ProbeItem::create("a", journal);
    a->setPosition(Vec2(100, 100));
    // The menu gets a layer of its own as parent, so that it can leave the stage as part of a
    // subtree, the way a closed dialog does.
    Layer* holder = Layer::create();
    scene->addChild(holder);
    RefPtr<Menu> menu(addMenu(holder, {a}));  // read after leaving the stage

    director->touchDown(0, {100, 100});
    director->stepFrame();
    // An assertion and not an expectation: if the press was not taken, the rest would say nothing
    // about how a touch ends.
    ASSERT_TRUE(menu->isTracking());
    if (c.disableDuringTouch) a->setEnabled(false);
    // This takes place before the end is injected. The menu has to clear its tracking and
    // selection on leaving, as the end no longer reaches it.
    if (c.leaveStage) holder->removeFromParent();
    if (c.cancel)
        director->touchCancel(0, {100, 100});
    else
        director->touchUp(0, {100, 100});
    director->stepFrame();
    EXPECT_EQ(journal, c.expected) << c.what;
    EXPECT_FALSE(menu->isTracking());
    // A selection left behind would be an item that still looks pressed, or a pointer to an item
    // that may be gone.
    EXPECT_EQ(menu->getSelectedItem(), nullptr);
}

// Each case unselects the item exactly once, and it fires only when an enabled item on the stage
// sees the touch end normally.
const EndCase kEndCases[] = {
    {"ended on the item", false, false, false, {"a selected", "a unselected", "a fired"}},
    {"item disabled during the touch", true, false, false, {"a selected", "a unselected"}},
    {"cancelled", false, true, false, {"a selected", "a unselected"}},
    {"the menu left the stage while tracking", false, false, true, {"a selected", "a unselected"}},
};

INSTANTIATE_TEST_SUITE_P(Table, MenuEndTable, ::testing::ValuesIn(kEndCases),
                         inputtest::ByWhat());

TEST_F(MenuTest, BeganNeedsAnEnabledMenuAndAVisibleEnabledItem) {
    ProbeItem* hidden = ProbeItem::create("hidden", journal);
    ProbeItem* off = ProbeItem::create("off", journal);
    ProbeItem* under = ProbeItem::create("under", journal);
    // All three share one spot, so only child order, visibility and the enabled flag can decide
    // between them.
    for (ProbeItem* i : {hidden, off, under}) i->setPosition(Vec2(100, 100));
    hidden->setVisible(false);
    off->setEnabled(false);
    // The two unusable items come before the usable one. A search that stopped at the first item
    // under the finger would find the hidden one and fire nothing.
    Menu* menu = addMenu(scene, {hidden, off, under});

    // The first visible, enabled item in child order takes it.
    director->tap({100, 100});
    EXPECT_EQ(journal, (Journal{"under selected", "under unselected", "under fired"}));

    journal.clear();
    // The items keep their own state; the menu's flag alone makes it refuse the touch.
    menu->setEnabled(false);
    director->tap({100, 100});
    EXPECT_TRUE(journal.empty());

    // A second finger is not claimed while the first is tracked.
    menu->setEnabled(true);
    director->touchDown(0, {100, 100});
    // Both fingers go down on the same item before the frame is stepped, so the menu meets the
    // second one while it already tracks the first.
    director->touchDown(1, {100, 100});
    director->stepFrame();
    // The second finger lifts first. If the menu took any lift for its own, the item would fire
    // here; the single activation expected below belongs to finger 0.
    director->touchUp(1, {100, 100});
    director->touchUp(0, {100, 100});
    director->stepFrame();
    EXPECT_EQ(journal, (Journal{"under selected", "under unselected", "under fired"}));
}

struct HitCase {
    const char* what;
    float scale;
    // In degrees.
    float rotation;
    Vec2 tap;  // relative to the item's position
    bool hits;
};
INPUTTEST_PRINT_BY_WHAT(HitCase)

class ItemHitArea : public MenuTest, public ::testing::WithParamInterface<HitCase> {};

TEST_P(ItemHitArea, FollowsTheItemsScaleAndRotation) {
    const HitCase& c = GetParam();
    ProbeItem* item = ProbeItem::create("item", journal);  // 40 x 40, anchor in the middle
    item->setPosition(Vec2(160, 240));
    item->setScale(c.scale);
    item->setRotation(c.rotation);
    addMenu(scene, {item});
    // The menu stands at the scene's origin, unscaled, so an offset from the item's position can
    // be added in world points.
    director->tap(Vec2(160, 240) + c.tap);
    // Only the activation counts here, so the journal is filtered down to it; an item that is
    // missed leaves the filtered list empty.
    EXPECT_EQ(!only(journal, "item fired").empty(), c.hits) << c.what;
}

// The item reaches 20 points from its middle at scale 1, and the edge counts: 19 and 20 hit, 25
// misses. At scale 2 the reach is 40, so 35 hits; at 0.5 it is 10, so 15 misses. Turned by 45
// degrees, a corner points along the x axis at 20 * 1.414 = 28.28, so 27 hits and 29 misses.
const HitCase kHitCases[] = {
    {"inside at scale 1", 1, 0, {19, 19}, true},
    {"on the edge", 1, 0, {20, 0}, true},
    {"outside at scale 1", 1, 0, {25, 0}, false},
    {"scaled up reaches further", 2, 0, {35, 35}, true},
    {"scaled down shrinks", 0.5f, 0, {15, 0}, false},
    {"scale 0 cannot be tapped", 0, 0, {0, 0}, false},
    {"mirrored keeps its area", -1, 0, {-15, 15}, true},
    {"rotated 45 degrees: the box grows to the corners' reach", 1, 45, {27, 0}, true},
    {"rotated 45 degrees, beyond the corner", 1, 45, {29, 0}, false},
};

INSTANTIATE_TEST_SUITE_P(Table, ItemHitArea, ::testing::ValuesIn(kHitCases),
                         inputtest::ByWhat());

TEST_F(MenuTest, HitTestUsesTheMenusNodeSpace) {
    ProbeItem* item = ProbeItem::create("item", journal);  // 40 x 40 about the menu's origin
    item->setPosition(Vec2(0, 0));
    // The null pointer ends the argument list and adds no child.
    Menu* menu = Menu::create(item, nullptr);
    // Default: the window centre, with the window's content size.
    Size win = director->getWinSize();
    EXPECT_EQ(menu->getPosition(), Vec2(win.width / 2, win.height / 2));
    EXPECT_EQ(menu->getContentSize(), win);
    // With the anchor ignored, the position places the menu's lower left origin and not its
    // middle, although the menu is as large as the window.
    EXPECT_TRUE(menu->isIgnoreAnchorPointForPosition());

    Layer* holder = Layer::create();
    // The offset makes menu, holder and world coordinates all differ, so a hit test that left out
    // one conversion would miss.
    holder->setPosition(Vec2(-50, 20));
    holder->addChild(menu);
    scene->addChild(holder);
    // Unscaled, the menu's origin is its position: world (110, 260).
    director->tap(Vec2(110 + 15, 260));
    EXPECT_EQ(only(journal, "item fired").size(), 1u);

    // Like any layer, the menu scales about its anchor, the middle of its
    // window-sized content (320 x 480), not about its position. At scale 0.5
    // its origin moves to position + anchor * (1 - 0.5) = (240, 360) in the
    // holder, world (190, 380), and the item shrinks to 20 x 20.
    menu->setScale(0.5f);
    // The shrunken item covers world x 180 to 200 and y 370 to 390, so (125, 260) is now well off
    // it.
    director->tap(Vec2(110 + 15, 260));
    EXPECT_EQ(only(journal, "item fired").size(), 1u) << "the old place no longer hits";
    // World distances are divided by the scale: 7.5 / 0.5 = 15 menu points, inside the item's
    // reach of 20.
    director->tap(Vec2(190 + 7.5f, 380));
    EXPECT_EQ(only(journal, "item fired").size(), 2u) << "menu point (15, 0)";
    // 12.5 / 0.5 = 25 menu points, just past the reach of 20.
    director->tap(Vec2(190 + 12.5f, 380));
    EXPECT_EQ(only(journal, "item fired").size(), 2u) << "menu point (25, 0) is beside the item";

    // Squashed to nothing (a menu popping in from scale 0) it shows no item,
    // wherever the tap lands: not at its old places, not at the raw world
    // point that equals the item's menu point.
    holder->setPosition(Vec2(0, 0));
    menu->setPosition(Vec2(0, 0));
    menu->setScale(0);
    // (10, 10) would hit if world points were taken for menu points. (160, 240) is the anchor,
    // onto which everything collapses at scale 0. The other two are the places where the item was
    // hit at scale 1 and at scale 0.5.
    for (Vec2 at : {Vec2(10, 10), Vec2(160, 240), Vec2(125, 260), Vec2(197.5f, 380)}) director->tap(at);
    // The count is still the two hits from before: no tap at scale 0 added one.
    EXPECT_EQ(only(journal, "item fired").size(), 2u);
}

// --- moves across the arbitration priorities ---------------------------------------------------

TEST_F(MenuTest, MovesReachMinus129ThenMinus128ThenMinus127) {
    ProbeItem* tool = ProbeItem::create("tool", journal);
    tool->setPosition(Vec2(100, 100));

    ProbeLayer* shelf = ProbeLayer::create("shelf", journal);
    // The three handlers are all targeted and none of them swallows, so each gets the touch and
    // the journal shows their order by priority alone.
    shelf->setTouchMode(TouchMode::Targeted);
    shelf->setTouchPriority(-127);
    shelf->setSwallowsTouches(false);
    shelf->setTouchEnabled(true);
    scene->addChild(shelf);

    // An engine menu would swallow the touch here, and the shelf at -127 would hear nothing.
    PassingMenu* menu = PassingMenu::create();
    menu->setPosition(Vec2(0, 0));
    menu->addChild(tool);
    scene->addChild(menu);

    ProbeLayer* scroll = ProbeLayer::create("scroll", journal);
    scroll->setTouchMode(TouchMode::Targeted);
    scroll->setTouchPriority(-129);
    scroll->setSwallowsTouches(false);
    scroll->setTouchEnabled(true);
    scene->addChild(scroll);

    director->touchDown(0, {100, 100});
    director->stepFrame();
    // The item's top edge is at y 120, so this move leaves it: the tool is unselected in the
    // menu's turn, between scroll and shelf.
    director->touchMove(0, {100, 140});
    director->stepFrame();
    director->touchUp(0, {100, 140});
    director->stepFrame();
    // The menu gets the end as well, between the two others, but with no item selected it has
    // nothing to write.
    EXPECT_EQ(journal, (Journal{"scroll began 0", "tool selected", "shelf began 0",  //
                                "scroll moved 0", "tool unselected", "shelf moved 0",  //
                                "scroll ended 0", "shelf ended 0"}));
}

TEST_F(MenuTest, AScrollViewThatDisablesItemsOnMoveStopsTheActivation) {
    ProbeItem* cell = ProbeItem::create("cell", journal);
    cell->setPosition(Vec2(100, 100));
    addMenu(scene, {cell});

    // Registered at -129, not swallowing: it sees every move before the menu.
    class Scroller : public Layer {
    public:
        MenuItem* cell = nullptr;
        // Claiming is what brings the later moves here; without swallowing, the menu still gets
        // the same touch.
        bool onTouchBegan(Touch*) override { return true; }
        void onTouchMoved(Touch*) override { cell->setEnabled(false); }
        // The scroller is ahead of the menu for the end as well, so the cell is enabled again by
        // the time the menu hears the lift. It still does not fire, because the menu dropped its
        // selection at the move.
        void onTouchEnded(Touch*) override { cell->setEnabled(true); }
    };
    auto* scroller = new Scroller();
    scroller->init();
    scroller->autorelease();
    // A plain pointer: the menu in the scene keeps the cell alive for the whole drag.
    scroller->cell = cell;
    scroller->setTouchMode(TouchMode::Targeted);
    scroller->setTouchPriority(-129);
    scroller->setSwallowsTouches(false);
    scroller->setTouchEnabled(true);
    scene->addChild(scroller);

    director->touchDown(0, {100, 100});
    director->stepFrame();
    // One point away is still inside the item, so only the disabling can end the selection, not
    // the distance.
    director->touchMove(0, {101, 101});
    director->stepFrame();
    director->touchUp(0, {101, 101});
    director->stepFrame();
    // The menu's move no longer finds an enabled item under the finger.
    EXPECT_EQ(journal, (Journal{"cell selected", "cell unselected"}));
}

// --- callbacks that tear the menu down --------------------------------------------------------

// What a dialog saw; kept outside it so it can be read after the dialog is gone.
struct DialogRecord {
    // Set by the destructor, the one event that cannot be asked of the dialog itself.
    bool destroyed = false;
    bool aliveInCall = false;  // still alive right after removing itself
    int senderTag = 0;         // read from the sender after the removal
    // Counts the calls, so that a second activation would show.
    int closes = 0;
};

class Dialog : public Layer {
public:
    static Dialog* create(DialogRecord& record) {
        auto* d = new Dialog(record);
        d->init();
        d->autorelease();
        return d;
    }
    // The record is kept by reference and written to in the destructor, so it must outlive the
    // dialog.
    explicit Dialog(DialogRecord& record) : record(record) {}
    ~Dialog() override { record.destroyed = true; }
    void close(Ref* sender) {
        // Drops the last reference to this layer (and, when the item is in
        // its menu, to the menu and the sender).
        removeFromParent();
        // Reading through a member after the removal is the point of the step: it works only if
        // the caller still holds this layer.
        record.aliveInCall = !record.destroyed;
        // The cast is valid because close is only bound as a menu item's callback, and the item is
        // the sender.
        record.senderTag = static_cast<MenuItem*>(sender)->getTag();  // a freed sender shows under ASan
        ++record.closes;
    }
    DialogRecord& record;
};

TEST_F(MenuTest, AMenuRemovedDuringItsCallbackLivesUntilTheCallReturns) {
    DialogRecord record;
    Dialog* dialog = Dialog::create(record);
    // The target is the dialog that will also be the item's ancestor, so closing it takes away
    // target, menu and sender together.
    auto* close = MenuItem::create(dialog, ENG_MENU(Dialog::close));
    close->setContentSize(Size(40, 40));
    close->setPosition(Vec2(100, 100));
    close->setTag(7);
    Menu* menu = addMenu(dialog, {close});
    scene->addChild(dialog);
    // Until the pool is drained it holds references too, and the dialog would survive its own
    // removal whether or not the call held it.
    director->drainPool();  // the scene now holds the only reference

    director->touchDown(0, {100, 100});
    director->stepFrame();
    // The press only selects; the callback waits for the lift.
    EXPECT_EQ(record.closes, 0);
    // The last look at the menu: it goes with the dialog in the next frame, so the pointer must
    // not be used after that.
    EXPECT_TRUE(menu->isTracking());
    director->touchUp(0, {100, 100});
    director->stepFrame();
    EXPECT_EQ(record.closes, 1);
    EXPECT_TRUE(record.aliveInCall);
    EXPECT_EQ(record.senderTag, 7);
    // Together with aliveInCall this pins the moment: the dialog dies after close returns, but no
    // later than the end of the frame.
    EXPECT_TRUE(record.destroyed);
    // The menu was the only delegate, since the dialog itself does not enable touch. A
    // registration left behind would keep the menu alive and take the next tap.
    EXPECT_EQ(director->getTouchDispatcher()->delegateCount(), 0u);

    // The next tap finds nothing there.
    director->tap({100, 100});
    EXPECT_EQ(record.closes, 1);
}

TEST_F(MenuTest, TheTargetIsNotRetainedButHeldDuringTheCall) {
    DialogRecord record;
    Dialog* dialog = Dialog::create(record);
    scene->addChild(dialog);
    director->drainPool();
    unsigned before = dialog->retainCount();
    // This item is in no menu and has an owner of its own, so only the target's lifetime is at
    // stake in the call.
    RefPtr<MenuItem> item(MenuItem::create(dialog, ENG_MENU(Dialog::close)));
    // An item usually sits inside its target, as in the test above; a retained target would form a
    // cycle that keeps both alive.
    EXPECT_EQ(dialog->retainCount(), before);

    // The target's only owner lets go inside the call; it dies after it.
    item->activate();
    // The call was made directly, without a touch, so the hold on the target has to come from the
    // item and not from the dispatcher.
    EXPECT_EQ(record.closes, 1);
    EXPECT_TRUE(record.aliveInCall);
    EXPECT_TRUE(record.destroyed);

    // A disabled item does not call its target.
    DialogRecord second;
    Dialog* other = Dialog::create(second);
    scene->addChild(other);
    item->setTarget(other, ENG_MENU(Dialog::close));
    // The flag is checked in the activation itself, so even a direct call is held back.
    item->setEnabled(false);
    item->activate();
    EXPECT_EQ(second.closes, 0);
    item->setEnabled(true);
    item->activate();
    EXPECT_EQ(second.closes, 1);
}

// --- building and laying out --------------------------------------------------------------------

TEST_F(MenuTest, AllBuildersKeepTheItemOrder) {
    auto make = [&](const char* n) { return ProbeItem::create(n, journal); };
    ProbeItem* a = make("a");
    ProbeItem* b = make("b");
    ProbeItem* c = make("c");
    // Four ways to build the same menu: arguments ended by a null pointer, plain arguments, a
    // braced list and a vector. Each menu needs items of its own, because a node has one parent.
    std::vector<Menu*> menus = {Menu::create(a, b, c, nullptr), Menu::create(make("a"), make("b"), make("c")),
                                Menu::create({make("a"), make("b"), make("c")}),
                                Menu::createWithArray({make("a"), make("b"), make("c")})};
    for (Menu* m : menus) {
        ASSERT_EQ(m->getChildrenCount(), 3u);
        EXPECT_EQ(static_cast<ProbeItem*>(m->getChildren()[0])->name, "a");
        EXPECT_EQ(static_cast<ProbeItem*>(m->getChildren()[2])->name, "c");
        // Menus take touches from the start; no caller has to enable them.
        EXPECT_TRUE(m->isTouchEnabled());
    }
    EXPECT_EQ(Menu::create()->getChildrenCount(), 0u);

    LogCapture log;
    // The null in the middle is left out and reported with one log line, while the items on both
    // sides of it stay.
    Menu* gap = Menu::createWithArray({a == nullptr ? nullptr : make("x"), nullptr, make("y")});
    EXPECT_EQ(gap->getChildrenCount(), 2u);
    EXPECT_EQ(log.lines().size(), 1u);
}

struct AlignCase {
    const char* what;
    bool vertical;
    float padding;
    std::vector<Size> sizes;
    // Sizes, scales and expected positions are read with one index, so the three lists must have
    // the same length.
    std::vector<float> scales;
    std::vector<Vec2> expected;
};
INPUTTEST_PRINT_BY_WHAT(AlignCase)

class MenuAlign : public MenuTest, public ::testing::WithParamInterface<AlignCase> {};

TEST_P(MenuAlign, CentresTheItemsOnTheOrigin) {
    const AlignCase& c = GetParam();
    std::vector<MenuItem*> items;
    for (size_t i = 0; i < c.sizes.size(); ++i) {
        MenuItem* item = ProbeItem::create("i", journal, c.sizes[i]);
        item->setScale(c.scales[i]);
        items.push_back(item);
    }
    Menu* menu = Menu::createWithArray(items);
    if (c.vertical) {
        // The default padding goes through the overload without an argument, so one table covers
        // both forms.
        if (c.padding == Menu::kDefaultPadding)
            menu->alignItemsVertically();
        else
            menu->alignItemsVerticallyWithPadding(c.padding);
    } else {
        if (c.padding == Menu::kDefaultPadding)
            menu->alignItemsHorizontally();
        else
            menu->alignItemsHorizontallyWithPadding(c.padding);
    }
    for (size_t i = 0; i < items.size(); ++i)
        EXPECT_TRUE(items[i]->getPosition().fuzzyEquals(c.expected[i], 1e-4f))
            << c.what << " item " << i << " at " << items[i]->getPosition().x << "," << items[i]->getPosition().y;
}

// First case: the heights 20 and 30 with 5 between them make 55, so the column starts at 27.5. The
// first centre is 27.5 - 10 = 17.5, the second 27.5 - 20 - 5 - 15 = -12.5. Columns run downwards
// and rows to the right. Scale counts but padding is not scaled: two items 40 wide at half scale
// with padding 10 take 20 + 10 + 20 = 50, which puts their centres at -15 and 15.
const AlignCase kAlignCases[] = {
    {"column, default padding", true, 5, {{40, 20}, {40, 30}}, {1, 1}, {{0, 17.5f}, {0, -12.5f}}},
    {"column, a scaled item", true, 0, {{40, 20}, {40, 20}, {40, 20}}, {1, 2, 1}, {{0, 30}, {0, 0}, {0, -30}}},
    {"row, default padding", false, 5, {{20, 10}, {30, 10}}, {1, 1}, {{-17.5f, 0}, {12.5f, 0}}},
    {"row, half scale and padding 10", false, 10, {{40, 10}, {40, 10}}, {0.5f, 0.5f}, {{-15, 0}, {15, 0}}},
    {"one item sits on the origin", true, 5, {{40, 40}}, {1}, {{0, 0}}},
};

INSTANTIATE_TEST_SUITE_P(Table, MenuAlign, ::testing::ValuesIn(kAlignCases),
                         inputtest::ByWhat());

}  // namespace
