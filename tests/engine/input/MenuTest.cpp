// Menus in a running scene, driven through the director's injected touches.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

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
        item->initWithCallback([item](Ref* sender) {
            item->journal.push_back(item->name + " fired");
            EXPECT_EQ(sender, item);
        });
        item->setContentSize(size);
        item->autorelease();
        return item;
    }
    ProbeItem(std::string name, Journal& journal) : name(std::move(name)), journal(journal) {}
    void selected() override {
        MenuItem::selected();
        journal.push_back(name + " selected");
    }
    void unselected() override {
        MenuItem::unselected();
        journal.push_back(name + " unselected");
    }
    std::string name;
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
    void SetUp() override {
        MenuTest::SetUp();
        game = ProbeLayer::create("game", journal);
        game->setTouchEnabled(true);
        scene->addChild(game);

        container = Node::create();
        scene->addChild(container);
        pop = ProbeLayer::create("pop", journal);
        pop->setTouchMode(TouchMode::Targeted);
        pop->setTouchPriority(-128);
        pop->setSwallowsTouches(true);
        pop->setTouchEnabled(true);
        container->addChild(pop);

        ok = ProbeItem::create("ok", journal);
        ok->setPosition(Vec2(100, 100));
        menu = addMenu(pop, {ok});

        info = ProbeItem::create("info", journal);
        info->setPosition(Vec2(200, 100));
        passing = PassingMenu::create();
        passing->setPosition(Vec2(0, 0));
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
    Journal expected;
};

class PopLayerTable : public PopLayerTest, public ::testing::WithParamInterface<PopCase> {};

TEST_P(PopLayerTable, TapGoesWhereItShould) {
    const PopCase& c = GetParam();
    std::string hide = c.hide;
    if (hide == "pop") pop->setVisible(false);
    if (hide == "container") container->setVisible(false);
    if (hide == "menu") menu->setVisible(false);
    director->tap(c.tap);
    EXPECT_EQ(journal, c.expected) << c.what;
}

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
                         [](const auto& info) { return "case" + std::to_string(info.index); });

TEST_F(PopLayerTest, ChildrenRegisterAfterTheirLayerSoTheMenusAreAskedFirst) {
    TouchDispatcher* d = director->getTouchDispatcher();
    EXPECT_TRUE(d->isRegistered(pop));
    EXPECT_TRUE(d->isRegistered(menu));
    EXPECT_EQ(d->getPriority(menu), kMenuHandlerPriority);
    // Leaving the stage unregisters the whole subtree.
    container->removeFromParent();
    EXPECT_FALSE(d->isRegistered(pop));
    EXPECT_FALSE(d->isRegistered(menu));
    EXPECT_FALSE(d->isRegistered(passing));
    director->tap({100, 100});
    EXPECT_EQ(journal, (Journal{"game began 0", "game ended 0"}));
}

TEST_F(PopLayerTest, RaisingTheMenuPutsItAheadOfALaterPopLayer) {
    ProbeLayer* later = ProbeLayer::create("later", journal);
    later->setTouchMode(TouchMode::Targeted);
    later->setTouchPriority(-128);
    later->setTouchEnabled(true);
    scene->addChild(later);
    director->tap({100, 100});
    EXPECT_EQ(journal, (Journal{"later began 0", "later ended 0"}));

    journal.clear();
    menu->setHandlerPriority(-130);
    EXPECT_EQ(director->getTouchDispatcher()->getPriority(menu), -130);
    director->tap({100, 100});
    EXPECT_EQ(journal, (Journal{"ok selected", "ok unselected", "ok fired"}));
}

TEST_F(PopLayerTest, GoingToTheBackgroundCancelsTheTouch) {
    director->touchDown(0, {100, 100});
    director->stepFrame();
    director->didEnterBackground();
    director->touchUp(0, {100, 100});
    director->stepFrame();
    EXPECT_EQ(journal, (Journal{"ok selected", "ok unselected"}));
    EXPECT_FALSE(menu->isTracking());
}

// --- menu touch rules --------------------------------------------------------------------------

TEST_F(MenuTest, DragAcrossItemsSelectsWhatIsUnderTheFinger) {
    ProbeItem* a = ProbeItem::create("a", journal);
    ProbeItem* b = ProbeItem::create("b", journal);
    a->setPosition(Vec2(100, 100));
    b->setPosition(Vec2(100, 200));
    addMenu(scene, {a, b});

    director->touchDown(0, {100, 100});
    director->stepFrame();
    director->touchMove(0, {105, 105});  // still on a
    director->touchMove(0, {100, 150});  // between
    director->touchMove(0, {100, 195});  // on b
    director->stepFrame();
    director->touchUp(0, {100, 195});
    director->stepFrame();
    EXPECT_EQ(journal, (Journal{"a selected", "a unselected", "b selected", "b unselected", "b fired"}));
}

struct EndCase {
    const char* what;
    bool disableDuringTouch;
    bool cancel;
    bool leaveStage;
    Journal expected;
};

class MenuEndTable : public MenuTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(MenuEndTable, HowTheTouchEndsDecidesTheActivation) {
    const EndCase& c = GetParam();
    ProbeItem* a = ProbeItem::create("a", journal);
    a->setPosition(Vec2(100, 100));
    Layer* holder = Layer::create();
    scene->addChild(holder);
    Menu* menu = addMenu(holder, {a});

    director->touchDown(0, {100, 100});
    director->stepFrame();
    ASSERT_TRUE(menu->isTracking());
    if (c.disableDuringTouch) a->setEnabled(false);
    if (c.leaveStage) holder->removeFromParent();
    if (c.cancel)
        director->touchCancel(0, {100, 100});
    else
        director->touchUp(0, {100, 100});
    director->stepFrame();
    EXPECT_EQ(journal, c.expected) << c.what;
    EXPECT_FALSE(menu->isTracking());
    EXPECT_EQ(menu->getSelectedItem(), nullptr);
}

const EndCase kEndCases[] = {
    {"ended on the item", false, false, false, {"a selected", "a unselected", "a fired"}},
    {"item disabled during the touch", true, false, false, {"a selected", "a unselected"}},
    {"cancelled", false, true, false, {"a selected", "a unselected"}},
    {"the menu left the stage while tracking", false, false, true, {"a selected", "a unselected"}},
};

INSTANTIATE_TEST_SUITE_P(Table, MenuEndTable, ::testing::ValuesIn(kEndCases),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

TEST_F(MenuTest, BeganNeedsAnEnabledMenuAndAVisibleEnabledItem) {
    ProbeItem* hidden = ProbeItem::create("hidden", journal);
    ProbeItem* off = ProbeItem::create("off", journal);
    ProbeItem* under = ProbeItem::create("under", journal);
    for (ProbeItem* i : {hidden, off, under}) i->setPosition(Vec2(100, 100));
    hidden->setVisible(false);
    off->setEnabled(false);
    Menu* menu = addMenu(scene, {hidden, off, under});

    // The first visible, enabled item in child order takes it.
    director->tap({100, 100});
    EXPECT_EQ(journal, (Journal{"under selected", "under unselected", "under fired"}));

    journal.clear();
    menu->setEnabled(false);
    director->tap({100, 100});
    EXPECT_TRUE(journal.empty());

    // A second finger is not claimed while the first is tracked.
    menu->setEnabled(true);
    director->touchDown(0, {100, 100});
    director->touchDown(1, {100, 100});
    director->stepFrame();
    director->touchUp(1, {100, 100});
    director->touchUp(0, {100, 100});
    director->stepFrame();
    EXPECT_EQ(journal, (Journal{"under selected", "under unselected", "under fired"}));
}

struct HitCase {
    const char* what;
    float scale;
    float rotation;
    Vec2 tap;  // relative to the item's position
    bool hits;
};

class ItemHitArea : public MenuTest, public ::testing::WithParamInterface<HitCase> {};

TEST_P(ItemHitArea, FollowsTheItemsScaleAndRotation) {
    const HitCase& c = GetParam();
    ProbeItem* item = ProbeItem::create("item", journal);  // 40 x 40, anchor in the middle
    item->setPosition(Vec2(160, 240));
    item->setScale(c.scale);
    item->setRotation(c.rotation);
    addMenu(scene, {item});
    director->tap(Vec2(160, 240) + c.tap);
    EXPECT_EQ(!only(journal, "item fired").empty(), c.hits) << c.what;
}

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
                         [](const auto& info) { return "case" + std::to_string(info.index); });

TEST_F(MenuTest, HitTestUsesTheMenusNodeSpace) {
    ProbeItem* item = ProbeItem::create("item", journal);
    item->setPosition(Vec2(0, 0));
    Menu* menu = Menu::create(item, nullptr);
    // Default: the window centre, with the window's content size.
    Size win = director->getWinSize();
    EXPECT_EQ(menu->getPosition(), Vec2(win.width / 2, win.height / 2));
    EXPECT_EQ(menu->getContentSize(), win);
    EXPECT_TRUE(menu->isIgnoreAnchorPointForPosition());

    Layer* holder = Layer::create();
    holder->setPosition(Vec2(-50, 20));
    holder->addChild(menu);
    scene->addChild(holder);
    director->tap(Vec2(win.width / 2 - 50, win.height / 2 + 20));
    EXPECT_EQ(only(journal, "item fired").size(), 1u);
    menu->setScale(3);  // scales about the menu's anchor, the window centre
    director->tap(Vec2(win.width / 2 - 50 + 50, win.height / 2 + 20));
    EXPECT_EQ(only(journal, "item fired").size(), 2u);
}

// --- moves across the arbitration priorities ---------------------------------------------------

TEST_F(MenuTest, MovesReachMinus129ThenMinus128ThenMinus127) {
    ProbeItem* tool = ProbeItem::create("tool", journal);
    tool->setPosition(Vec2(100, 100));

    ProbeLayer* shelf = ProbeLayer::create("shelf", journal);
    shelf->setTouchMode(TouchMode::Targeted);
    shelf->setTouchPriority(-127);
    shelf->setSwallowsTouches(false);
    shelf->setTouchEnabled(true);
    scene->addChild(shelf);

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
    director->touchMove(0, {100, 140});
    director->stepFrame();
    director->touchUp(0, {100, 140});
    director->stepFrame();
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
        bool onTouchBegan(Touch*) override { return true; }
        void onTouchMoved(Touch*) override { cell->setEnabled(false); }
        void onTouchEnded(Touch*) override { cell->setEnabled(true); }
    };
    auto* scroller = new Scroller();
    scroller->init();
    scroller->autorelease();
    scroller->cell = cell;
    scroller->setTouchMode(TouchMode::Targeted);
    scroller->setTouchPriority(-129);
    scroller->setSwallowsTouches(false);
    scroller->setTouchEnabled(true);
    scene->addChild(scroller);

    director->touchDown(0, {100, 100});
    director->stepFrame();
    director->touchMove(0, {101, 101});
    director->stepFrame();
    director->touchUp(0, {101, 101});
    director->stepFrame();
    // The menu's move no longer finds an enabled item under the finger.
    EXPECT_EQ(journal, (Journal{"cell selected", "cell unselected"}));
}

// --- callbacks that tear the menu down --------------------------------------------------------

class Dialog : public Layer {
public:
    static Dialog* create(bool& destroyed) {
        auto* d = new Dialog(destroyed);
        d->init();
        d->autorelease();
        return d;
    }
    explicit Dialog(bool& destroyed) : destroyed(destroyed) {}
    ~Dialog() override { destroyed = true; }
    void close(Ref* sender) {
        // The last reference to this layer, its menu and the sender goes here.
        removeFromParent();
        closedAlive = !destroyed;
        EXPECT_NE(static_cast<MenuItem*>(sender)->getParent(), nullptr);
        ++closes;
    }
    bool& destroyed;
    bool closedAlive = false;
    int closes = 0;
};

TEST_F(MenuTest, ACallbackMayRemoveItsOwnDialog) {
    bool destroyed = false;
    Dialog* dialog = Dialog::create(destroyed);
    auto* close = MenuItem::create(dialog, ENG_MENU(Dialog::close));
    close->setContentSize(Size(40, 40));
    close->setPosition(Vec2(100, 100));
    addMenu(dialog, {close});
    scene->addChild(dialog);
    director->drainPool();

    int* closes = &dialog->closes;
    bool* alive = &dialog->closedAlive;
    director->touchDown(0, {100, 100});
    director->stepFrame();
    // Read through pointers only while the dialog is known to be alive.
    EXPECT_EQ(*closes, 0);
    (void)alive;
    director->touchUp(0, {100, 100});
    director->stepFrame();
    EXPECT_TRUE(destroyed);
}

TEST_F(MenuTest, TheTargetIsNotRetainedButHeldDuringTheCall) {
    bool destroyed = false;
    Dialog* dialog = Dialog::create(destroyed);
    dialog->retain();
    unsigned before = dialog->retainCount();
    auto* item = MenuItem::create(dialog, ENG_MENU(Dialog::close));
    EXPECT_EQ(dialog->retainCount(), before);
    scene->addChild(dialog);
    item->activate();
    EXPECT_TRUE(dialog->closedAlive);
    EXPECT_EQ(dialog->closes, 1);
    item->setEnabled(false);
    item->activate();
    EXPECT_EQ(dialog->closes, 1);
    dialog->release();
}

// --- building and laying out --------------------------------------------------------------------

TEST_F(MenuTest, AllBuildersKeepTheItemOrder) {
    auto make = [&](const char* n) { return ProbeItem::create(n, journal); };
    ProbeItem* a = make("a");
    ProbeItem* b = make("b");
    ProbeItem* c = make("c");
    std::vector<Menu*> menus = {Menu::create(a, b, c, nullptr), Menu::create(make("a"), make("b"), make("c")),
                                Menu::create({make("a"), make("b"), make("c")}),
                                Menu::createWithArray({make("a"), make("b"), make("c")})};
    for (Menu* m : menus) {
        ASSERT_EQ(m->getChildrenCount(), 3u);
        EXPECT_EQ(static_cast<ProbeItem*>(m->getChildren()[0])->name, "a");
        EXPECT_EQ(static_cast<ProbeItem*>(m->getChildren()[2])->name, "c");
        EXPECT_TRUE(m->isTouchEnabled());
    }
    EXPECT_EQ(Menu::create()->getChildrenCount(), 0u);

    LogCapture log;
    Menu* gap = Menu::createWithArray({a == nullptr ? nullptr : make("x"), nullptr, make("y")});
    EXPECT_EQ(gap->getChildrenCount(), 2u);
    EXPECT_EQ(log.lines().size(), 1u);
}

struct AlignCase {
    const char* what;
    bool vertical;
    float padding;
    std::vector<Size> sizes;
    std::vector<float> scales;
    std::vector<Vec2> expected;
};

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

const AlignCase kAlignCases[] = {
    {"column, default padding", true, 5, {{40, 20}, {40, 30}}, {1, 1}, {{0, 17.5f}, {0, -12.5f}}},
    {"column, a scaled item", true, 0, {{40, 20}, {40, 20}, {40, 20}}, {1, 2, 1}, {{0, 30}, {0, 0}, {0, -30}}},
    {"row, default padding", false, 5, {{20, 10}, {30, 10}}, {1, 1}, {{-17.5f, 0}, {12.5f, 0}}},
    {"row, half scale and padding 10", false, 10, {{40, 10}, {40, 10}}, {0.5f, 0.5f}, {{-15, 0}, {15, 0}}},
    {"one item sits on the origin", true, 5, {{40, 40}}, {1}, {{0, 0}}},
};

INSTANTIATE_TEST_SUITE_P(Table, MenuAlign, ::testing::ValuesIn(kAlignCases),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

}  // namespace
