// The modal layer and the kit menus, through the real touch dispatcher.
#include <string>

#include "support/GameFixture.h"
#include "eng/Menu.h"
#include "eng/MenuItem.h"
#include "kit/base/VXMenu.h"
#include "kit/base/VXPopLayer.h"

namespace {

using Modal = gametest::GameTest;

using gametest::Beneath;

// Target of the menu items' callbacks; presses shows how often an item really fired, apart from
// what Beneath counts.
class Dialog : public eng::Layer {
public:
    static Dialog* create() { return eng::createAutoreleased<Dialog>(); }
    void pressed(eng::Ref*) { ++presses; }
    int presses = 0;
};

// The pointers own nothing. The nodes live as long as the tree under scene holds them, so a test
// that detaches the dialog and goes on using it must retain it first.
struct Fixture {
    eng::Scene* scene;
    Beneath* beneath;
    Dialog* dialog;
    VXUI::VXPopLayer* pop;
    eng::MenuItem* item;
};

Fixture build(Modal& t, bool kitMenu) {
    Fixture f{};
    f.scene = eng::Scene::create();
    f.beneath = Beneath::create();
    f.scene->addChild(f.beneath, 0);
    f.dialog = Dialog::create();
    f.pop = VXUI::VXPopLayer::create();
    // With self-dismiss left on, the first touch would remove the shield, and the later taps would
    // have nothing to stop them.
    f.pop->setIsSelfDismiss(false);
    f.dialog->addChild(f.pop, 0);
    f.item = eng::ImageMenuItem::create(eng::Sprite::create("ok.png"), eng::Sprite::create("ok.png"), f.dialog,
                                        ENG_MENU(Dialog::pressed));
    eng::Menu* menu = kitMenu ? static_cast<eng::Menu*>(VXMenu::createWithItem(f.item))
                              : eng::Menu::createWithItem(f.item);
    // With the menu at the origin, the item's position is also its place on the screen, so tests
    // can tap (160, 240) directly.
    menu->setPosition(eng::Vec2(0, 0));
    f.item->setPosition(eng::Vec2(160, 240));
    f.dialog->addChild(menu, 1);
    f.scene->addChild(f.dialog, 100);
    return f;
}

// The parameter goes to build() as kitMenu: true runs the test with a VXMenu, false with a plain
// eng::Menu. Both must get along with the shield in the same way.
class ModalMenus : public gametest::GameTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ModalMenus, SwallowBesideTheButtonsWhileTheMenuWorks) {
    writePicture("ok.png", 60, 40);
    Fixture f = build(*this, GetParam());
    harness_->run(f.scene);

    director()->tap(eng::Vec2(160, 240));  // on the button
    EXPECT_EQ(f.dialog->presses, 1);
    director()->tap(eng::Vec2(20, 20));  // far beside the board
    director()->tap(eng::Vec2(300, 470));
    EXPECT_EQ(f.dialog->presses, 1);
    EXPECT_EQ(f.beneath->began, 0) << "nothing beneath the dialog reacts";

    // began adds up over the whole test, so each step compares with the running total: 1 with the
    // shield hidden, 2 with its parent hidden, still 2 once both show again, and 3 after the
    // removal. Inserting a tap shifts every number after it.
    f.pop->setVisible(false);
    director()->tap(eng::Vec2(20, 20));
    EXPECT_EQ(f.beneath->began, 1) << "a hidden shield lets touches through";
    f.pop->setVisible(true);
    f.dialog->setVisible(false);
    director()->tap(eng::Vec2(20, 20));
    EXPECT_EQ(f.beneath->began, 2) << "so does a hidden ancestor";
    f.dialog->setVisible(true);
    director()->tap(eng::Vec2(20, 20));
    EXPECT_EQ(f.beneath->began, 2);

    f.dialog->removeFromParentAndCleanup(true);
    director()->tap(eng::Vec2(20, 20));
    EXPECT_EQ(f.beneath->began, 3) << "a removed shield is unregistered";
}

INSTANTIATE_TEST_SUITE_P(Menus, ModalMenus, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) {
                             // Names the two runs by menu kind instead of 0 and 1. GoogleTest
                             // wants these suffixes unique and made of letters, digits or
                             // underscores.
                             return std::string(i.param ? "KitMenu" : "EngineMenu");
                         });

// setIsSelfDismiss is not called here, so this also pins the default: a plain VXPopLayer dismisses
// itself. The touch that removes it is still swallowed, and only the second one reaches Beneath.
TEST_F(Modal, SelfDismissRemovesOnTheFirstTouchAndSwallowsIt) {
    eng::Scene* scene = eng::Scene::create();
    Beneath* beneath = Beneath::create();
    scene->addChild(beneath);
    // Held here so the removed layer can still be asked for its parent.
    eng::RefPtr<VXUI::VXPopLayer> pop(VXUI::VXPopLayer::create());
    scene->addChild(pop.get(), 10);
    harness_->run(scene);
    director()->tap(eng::Vec2(100, 100));
    EXPECT_EQ(pop->getParent(), nullptr);
    EXPECT_EQ(beneath->began, 0);
    director()->tap(eng::Vec2(100, 100));
    EXPECT_EQ(beneath->began, 1);
}

TEST_F(Modal, PanelBuilderAndCloseTakeTheSceneBackgroundAlong) {
    writePicture("panel_bg.png", 320, 480);
    writePicture("title.png", 320, 50);
    writePicture("back.png", 40, 40);
    writePicture("icon.png", 30, 30);
    eng::Scene* scene = eng::Scene::create();
    VXUI::VXPopLayer* pop =
        VXUI::VXPopLayer::create("panel_bg.png", scene, "title.png", "back.png", "back.png", nullptr, nullptr, "icon.png");
    ASSERT_NE(pop, nullptr);
    scene->addChild(pop, 5);
    harness_->run(scene);
    EXPECT_FALSE(pop->getIsSelfDismiss()) << "a closing button turns self-dismiss off";
    ASSERT_NE(pop->getBackgroundSprite(), nullptr);
    // The background hangs on the scene and not on the layer, so removing the layer alone would
    // leave it behind. That is why closeView is checked further down for two children fewer.
    EXPECT_EQ(pop->getBackgroundSprite()->getParent(), scene);
    ASSERT_NE(pop->getTitleBackground(), nullptr);
    // Anchor (0, 1) at (0, 480) pins the bar's top left corner to the window's; 50 high, it covers
    // y 430 to 480.
    EXPECT_EQ(pop->getTitleBackground()->getAnchorPoint(), eng::Vec2(0, 1));
    EXPECT_EQ(pop->getTitleBackground()->getPosition(), eng::Vec2(0, 480));
    ASSERT_NE(pop->getIcon(), nullptr);
    EXPECT_EQ(pop->getIcon()->getParent(), pop->getTitleBackground());

    pop->setTitleBackground("title.png");
    // Counts only direct sprite children. The background is a child of the scene and the icon a
    // child of its title bar, so what is left to count are title bars.
    size_t titles = 0;
    for (eng::Node* c : pop->getChildren())
        if (dynamic_cast<eng::Sprite*>(c)) ++titles;
    EXPECT_EQ(titles, 1u) << "a second title bar replaces the first";
    // The icon belonged to the replaced title bar and goes with it; a caller that changes the
    // title has to set the icon again.
    EXPECT_EQ(pop->getIcon(), nullptr);

    const size_t before = scene->getChildren().size();
    pop->closeView(nullptr);
    EXPECT_EQ(scene->getChildren().size(), before - 2) << "the layer and its scene background both leave";
}

TEST_F(Modal, IconWithoutTitleAndNullChildren) {
    writePicture("icon.png", 30, 30);
    VXUI::VXPopLayer* pop = VXUI::VXPopLayer::create(nullptr);
    ASSERT_NE(pop, nullptr);
    EXPECT_TRUE(pop->getChildren().empty());
    // The icon is attached to the title bar, and this layer has none, so the call leaves getIcon()
    // null.
    pop->setIcon("icon.png");
    EXPECT_EQ(pop->getIcon(), nullptr);
    eng::Node* a = eng::Node::create();
    eng::Node* b = eng::Node::create();
    // A null adds no child: alone it gave an empty layer above, and after a and b it leaves two.
    VXUI::VXPopLayer* two = VXUI::VXPopLayer::create(a, b, nullptr);
    EXPECT_EQ(two->getChildren().size(), 2u);
}

TEST_F(Modal, KitMenuForgetsAHeldItemWhenItLeavesTheStage) {
    writePicture("ok.png", 60, 40);
    Fixture f = build(*this, true);
    harness_->run(f.scene);
    // Leaving the scene drops the parent's reference. This one keeps the dialog, its menu and the
    // item alive until addChild below takes a new reference; only then may release() follow.
    f.dialog->retain();
    director()->touchDown(0, eng::Vec2(160, 240));
    director()->stepFrame();
    EXPECT_TRUE(f.item->isSelected());
    auto* menu = static_cast<VXMenu*>(f.item->getParent());
    f.dialog->removeFromParentAndCleanup(false);
    EXPECT_FALSE(menu->isTracking());
    EXPECT_EQ(menu->getSelectedItem(), nullptr);
    // The finger lifts exactly over the button, but the menu has already let go of the item, so
    // this must not count as a press.
    director()->touchUp(0, eng::Vec2(160, 240));
    director()->stepFrame();
    EXPECT_EQ(f.dialog->presses, 0);

    f.scene->addChild(f.dialog, 100);
    f.dialog->release();
    director()->stepFrame();
    director()->tap(eng::Vec2(160, 240));
    EXPECT_EQ(f.dialog->presses, 1) << "back on stage the menu takes new touches";
}

TEST_F(Modal, KitMenuLetsTheTouchThroughToHandlersBehind) {
    writePicture("ok.png", 60, 40);
    eng::Scene* scene = eng::Scene::create();
    Beneath* beneath = Beneath::create();
    beneath->setTouchPriority(-127);
    scene->addChild(beneath);
    Dialog* d = Dialog::create();
    auto* item = VXMenuLockItemImage::createLockItem("ok.png", "ok.png", "ok.png", d, ENG_MENU(Dialog::pressed));
    ASSERT_NE(item, nullptr);
    EXPECT_FALSE(item->isLocked);
    item->setPosition(eng::Vec2(160, 240));
    VXMenu* menu = VXMenu::createWithItem(item);
    menu->setPosition(eng::Vec2(0, 0));
    d->addChild(menu);
    scene->addChild(d, 1);
    harness_->run(scene);
    director()->tap(eng::Vec2(160, 240));
    EXPECT_EQ(d->presses, 1);
    // No VXPopLayer stands in this scene. In the tests above it is the shield, not the kit menu,
    // that keeps taps from Beneath; here one tap both fires the item and is counted below.
    EXPECT_EQ(beneath->began, 1) << "the kit menu does not swallow";
}

}  // namespace
