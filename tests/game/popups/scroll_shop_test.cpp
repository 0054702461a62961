// The pop-up scroll view (drag versus tap, cancel, close) and the shop
// panel, on the real touch dispatcher.
#include <string>
#include <vector>

#include "support/GameFixture.h"
#include "eng/Director.h"
#include "eng/Sound.h"
#include "eng/TextLabel.h"
#include "kit/base/VXPopLayer.h"
#include "kit/base/VXUtilities.h"
#include "kit/popups/VXScrollView.h"
#include "kit/popups/VXShopView.h"

namespace {

using gametest::Beneath;

// Tests a pop-up list of cells and a small shop panel with real touches. The list asks the
// delegate for its cell count, row length, cell size and items, and each item's callback records
// its index. Opening runs the clock until the cells have grown in; tests then tap, drag, cancel or
// close and look at item states, the delegate's record and what is left in the scene. Closing
// tells the delegate first and only then shrinks the list. The shop has a fixture of its own,
// whose tests follow the panel's growing and shrinking through the clock.
struct Cells : VXScrollViewDelegate {
    int numberOfCellInScrollView(VXScrollView*) override { return count; }
    int numberOfCellInARow(VXScrollView*) override { return perRow; }
    eng::Size sizeOfCellInScrollView(VXScrollView*) override { return eng::Size(100, 100); }
    eng::MenuItem* itemInScrollViewAtIndex(VXScrollView*, int index) override {
        // The default of -1 matches no cell, so gaps appear only where a test asks for one.
        if (index == nullAt) return nullptr;
        // The callback keeps a pointer to this delegate, so the delegate must outlive every item
        // it has made.
        auto* item = eng::ImageMenuItem::create("cell.png", "cell.png", nullptr, [this, index](eng::Ref*) {
            pressed.push_back(index);
        });
        return item;
    }
    void scrollViewDidClose(VXScrollView* view) override {
        ++closed;
        // Judged by the first item's scale at the moment of the call: near 1 means the shrink has
        // not begun. The tests before it keep front() from being called on an empty menu.
        closedWhileLarge = view->getMenu() && !view->getMenu()->getChildren().empty() &&
                           view->getMenu()->getChildren().front()->getScale() > 0.9f;
        // Takes the list's whole pop layer out of the scene from inside the list's own callback.
        if (closeItself) view->getParent()->removeFromParentAndCleanup(true);
    }
    int count = 0, perRow = 3, nullAt = -1, closed = 0;
    bool closedWhileLarge = false, closeItself = false;
    std::vector<int> pressed;
};

class Scroll : public gametest::GameTest {
protected:
    // The last reference to the layer has to go before the base fixture is torn down, not later
    // with the members.
    void TearDown() override {
        popHold.reset();
        GameTest::TearDown();
    }
    void SetUp() override {
        GameTest::SetUp();
        writePicture("cell.png", 80, 80);
        writePicture("ui_slt.png", 260, 60);
        writePicture("ui_choose.png", 40, 40);
        writePicture("ui_cancel.png", 60, 40);
        scene = eng::Scene::create();
        beneath = Beneath::create();
        scene->addChild(beneath);
        harness_->run(scene);
    }
    VXScrollView* open() {
        pop = VXScrollView::showPopupScrollViewWithDelegate(&cells);
        EXPECT_NE(pop, nullptr);
        if (!pop) return nullptr;
        popHold = pop;  // kept so a test can look at it after it left
        // Gives the grow-in time to finish, so that scales and positions are at rest when a test
        // reads them.
        director()->runSeconds(0.35);
        // The list is the layer's first child; the cast gives null for anything else, and the
        // tests assert on that.
        return dynamic_cast<VXScrollView*>(pop->getChildren().front());
    }
    static eng::Vec2 worldCentre(eng::Node* item) {
        // Items hang from their top centre.
        const eng::Vec2 top = item->getParent()->convertToWorldSpace(item->getPosition());
        // Goes down from the hanging point by half the drawn height: for an 80-point cell at full
        // scale the centre lies 40 below.
        return top - eng::Vec2(0, 0.5f * item->getContentSize().height * item->getScale());
    }
    Cells cells;
    eng::Scene* scene = nullptr;
    Beneath* beneath = nullptr;
    VXUI::VXPopLayer* pop = nullptr;
    eng::RefPtr<eng::Node> popHold;
};

// The index from which a list would start locking its cells: the share
// `ratio` of the cells its delegate reports, truncated.
TEST_F(Scroll, TheLockIndexIsTheDelegatesCellCountTimesTheRatio) {
    cells.count = 7;
    VXScrollView* view = open();
    ASSERT_NE(view, nullptr);
    struct Case {
        int cells;
        float ratio;
        int index;
    };
    // Truncation, not rounding: 7 x 0.5 = 3.5 gives 3, and 10 x 0.29 = 2.9 gives 2.
    for (const Case& c : {Case{7, 0.5f, 3}, Case{7, 1.0f, 7}, Case{7, 0.0f, 0}, Case{10, 0.29f, 2}, Case{0, 0.8f, 0}}) {
        // The list was opened with seven cells, so the other counts show that the number comes
        // from the delegate at the time of the call and not from the view.
        cells.count = c.cells;
        EXPECT_EQ(VXUtilities::getBeginAddLockIndex(&cells, view, c.ratio), c.index) << c.cells << " x " << c.ratio;
    }
    // Without a delegate there is nothing to count, and the result is 0.
    EXPECT_EQ(VXUtilities::getBeginAddLockIndex(static_cast<Cells*>(nullptr), view, 0.5f), 0);
}

// Seven cells make three rows, so the content is (3 + 1) * 100 = 400 high. Row r hangs at 400 -
// 100 * (r + 1), giving 300, 200 and 100, and column c is centred at 100 * c + 50.
TEST_F(Scroll, SevenCellsInRowsOfThreeHangFromTheRightHeights) {
    cells.count = 7;
    VXScrollView* view = open();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(pop->getOpacity(), 150);
    EXPECT_EQ(view->getCellCount(), 7);
    EXPECT_FLOAT_EQ(view->getContainer()->getContentSize().height, 400) << "(rows + 1) cell heights";
    EXPECT_FALSE(view->isScrollable()) << "400 points fit into the 480-point view";
    const auto& items = view->getMenu()->getChildren();
    ASSERT_EQ(items.size(), 7u);
    EXPECT_FLOAT_EQ(items[0]->getPosition().y, 300);
    EXPECT_FLOAT_EQ(items[0]->getPosition().x, 50);
    EXPECT_FLOAT_EQ(items[2]->getPosition().x, 250);
    EXPECT_FLOAT_EQ(items[3]->getPosition().y, 200);
    EXPECT_FLOAT_EQ(items[6]->getPosition().y, 100);
    EXPECT_FLOAT_EQ(items[6]->getScale(), 1.f) << "the items grew in";

    // Not scrollable: taps reach the items directly; nothing beneath reacts.
    director()->tap(worldCentre(items[4]));
    EXPECT_EQ(cells.pressed, std::vector<int>{4});
    // This point lies off the cells, and the open list must still keep the touch from the scene.
    director()->tap(eng::Vec2(300, 5));
    EXPECT_EQ(beneath->began, 0);
}

class ScrollLong : public Scroll {
protected:
    VXScrollView* openLong() {
        cells.count = 30;  // 10 rows: 1100 points of content
        VXScrollView* view = open();
        if (view) {
            EXPECT_TRUE(view->isScrollable());
        }
        return view;
    }
    // Leaves the finger down after the last move; the caller has to lift or cancel it.
    void drag(eng::Vec2 from, float stepY, int steps) {
        director()->touchDown(0, from);
        director()->stepFrame();
        for (int i = 1; i <= steps; ++i) {
            // Each position is measured from the starting point, so drag(start, 8, 4) ends 32
            // points above it.
            director()->touchMove(0, from + eng::Vec2(0, stepY * i));
            director()->stepFrame();
        }
    }
};

TEST_F(ScrollLong, StartsAtTheTopAndATapStillFires) {
    VXScrollView* view = openLong();
    ASSERT_NE(view, nullptr);
    // A negative offset pushes the content down: its lower 620 points lie below the view, and its
    // top edge meets the view's top.
    EXPECT_FLOAT_EQ(view->getContentOffset().y, 480 - 1100);
    eng::Node* first = view->getMenu()->getChildren().front();
    director()->tap(worldCentre(first));
    EXPECT_EQ(cells.pressed, std::vector<int>{0});
}

// Both the item and its menu are switched off during the drag. The finger goes back to where it
// began before it lifts, since a release away from the item would prove nothing about a suppressed
// press.
TEST_F(ScrollLong, AQuickDragDisablesTheItemsUntilTheFingerLifts) {
    VXScrollView* view = openLong();
    ASSERT_NE(view, nullptr);
    eng::Node* first = view->getMenu()->getChildren().front();
    const eng::Vec2 start = worldCentre(first);
    drag(start, 8, 4);
    auto* item = dynamic_cast<eng::MenuItem*>(first);
    EXPECT_FALSE(item->isEnabled());
    EXPECT_FALSE(view->getMenu()->isEnabled());
    director()->touchMove(0, start);  // back over the first item
    director()->stepFrame();
    director()->touchUp(0, start);
    director()->stepFrame();
    EXPECT_TRUE(cells.pressed.empty()) << "a drag never fires an item";
    EXPECT_TRUE(item->isEnabled());
    EXPECT_TRUE(view->getMenu()->isEnabled());
}

// Four steps of one point must not count as a drag, whereas the quick drag moves eight points a
// step.
TEST_F(ScrollLong, ASlowDragKeepsTheItemsEnabled) {
    VXScrollView* view = openLong();
    ASSERT_NE(view, nullptr);
    eng::Node* first = view->getMenu()->getChildren().front();
    drag(worldCentre(first), 1, 4);  // a point per step
    EXPECT_TRUE(dynamic_cast<eng::MenuItem*>(first)->isEnabled());
    // The centre is worked out again because the content may have moved with the finger. Lifting
    // here ends the touch before the test does.
    director()->touchUp(0, worldCentre(first));
    director()->stepFrame();
}

TEST_F(ScrollLong, ACancelledDragEnablesTheItemsAgain) {
    VXScrollView* view = openLong();
    ASSERT_NE(view, nullptr);
    eng::Node* first = view->getMenu()->getChildren().front();
    const eng::Vec2 start = worldCentre(first);
    drag(start, 10, 3);
    ASSERT_FALSE(dynamic_cast<eng::MenuItem*>(first)->isEnabled());
    // Cancels at the point the drag had reached, 3 * 10 = 30 above the start. No lift follows, so
    // the cancel alone has to switch the items back on.
    director()->touchCancel(0, start + eng::Vec2(0, 30));
    director()->stepFrame();
    EXPECT_TRUE(dynamic_cast<eng::MenuItem*>(first)->isEnabled());
    // The content may still be moving after the cancel; the item's place is read only once it has
    // come to rest.
    director()->runSeconds(0.5);  // settled
    director()->tap(worldCentre(first));
    EXPECT_EQ(cells.pressed, std::vector<int>{0});
}

// Right after the tap the delegate has been told, the items no longer react and the layer is still
// in the scene. It leaves once the shrink is over, which leaves the touch counter as the scene's
// one child.
TEST_F(Scroll, CloseTellsTheDelegateFirstThenShrinksAndLeaves) {
    cells.count = 4;
    VXScrollView* view = open();
    ASSERT_NE(view, nullptr);
    eng::Node* close = view->getCloseMenu()->getChildren().front();
    director()->tap(close->getParent()->convertToWorldSpace(close->getPosition()));
    EXPECT_EQ(cells.closed, 1);
    EXPECT_TRUE(cells.closedWhileLarge) << "told before the shrink";
    EXPECT_EQ(harness_->sound().effectsPlayed().back(), "sub_button.wav");
    EXPECT_FALSE(dynamic_cast<eng::MenuItem*>(view->getMenu()->getChildren().front())->isEnabled());
    EXPECT_EQ(pop->getParent(), scene);
    director()->runSeconds(0.35);
    EXPECT_EQ(scene->getChildrenCount(), 1u);
    director()->tap(eng::Vec2(5, 5));
    EXPECT_EQ(beneath->began, 1);
}

// Closing takes away only the list's own pop layer: a node added to the
// scene after the list opened stays, whether the close button or
// removePopScrollView closes it; the latter also passes over a later pop
// layer that holds no list.
TEST_F(Scroll, ANodeAddedAfterTheListSurvivesItsClose) {
    for (bool byButton : {true, false}) {
        SCOPED_TRACE(byButton ? "close button" : "removePopScrollView");
        cells.count = 4;
        VXScrollView* view = open();
        ASSERT_NE(view, nullptr);
        // A reference of the test's own, so its parent can still be asked for even if the close
        // had wrongly taken it away.
        eng::RefPtr<eng::Node> later(eng::Node::create());
        scene->addChild(later.get(), 20);
        eng::RefPtr<VXUI::VXPopLayer> laterPop;
        if (byButton) {
            eng::Node* close = view->getCloseMenu()->getChildren().front();
            director()->tap(close->getParent()->convertToWorldSpace(close->getPosition()));
        } else {
            laterPop = VXUI::VXPopLayer::create();
            // A pop layer without a list in it: the static close has to find the layer that does
            // hold one and not settle for any pop layer.
            scene->addChild(laterPop.get(), 5);
            VXScrollView::removePopScrollView();
        }
        director()->runSeconds(0.35);
        EXPECT_EQ(pop->getParent(), nullptr) << "the list's layer is gone";
        EXPECT_EQ(later->getParent(), scene);
        EXPECT_EQ(beneath->getParent(), scene);
        if (laterPop) EXPECT_EQ(laterPop->getParent(), scene);
        // Both passes share one scene, so the extra nodes must go before the next list is opened.
        later->removeFromParent();
        if (laterPop) laterPop->removeFromParent();
        director()->stepFrame();
    }
}

// The delegate pulls the layer out in the middle of removeScrollView(). The scene is down to one
// child at once, without waiting for a shrink, and the later frames run whatever is still
// scheduled.
TEST_F(Scroll, ADelegateThatClosesTheListItselfIsSafe) {
    cells.count = 2;
    cells.closeItself = true;
    VXScrollView* view = open();
    ASSERT_NE(view, nullptr);
    view->removeScrollView();
    EXPECT_EQ(cells.closed, 1);
    EXPECT_EQ(scene->getChildrenCount(), 1u);
    director()->runSeconds(0.4);
}

TEST_F(Scroll, BadAnswersFromTheDelegateAreSurvived) {
    cells.count = 5;
    cells.perRow = 0;  // taken as 1
    cells.nullAt = 2;  // an empty cell
    VXScrollView* view = open();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getMenu()->getChildrenCount(), 4u);
    // Five cells at one per row make (5 + 1) * 100 = 600. The empty cell keeps its place in the
    // height although it adds no item to the menu.
    EXPECT_FLOAT_EQ(view->getContainer()->getContentSize().height, 600);
    VXScrollView::removePopScrollView();
    director()->runSeconds(0.4);
    EXPECT_EQ(scene->getChildrenCount(), 1u);
    VXScrollView::removePopScrollView();  // nothing open: nothing happens
    EXPECT_EQ(director()->getRunningScene(), scene);

    cells.count = 0;
    view = open();
    ASSERT_NE(view, nullptr);
    // An empty list still opens and has a menu, just without children, so nothing may take its
    // first item for granted.
    EXPECT_EQ(view->getMenu()->getChildrenCount(), 0u);
}

// ---------------------------------------------------------------- shop

class Shop : public gametest::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        writePicture("shop.png", 240, 180);
        for (const char* name : {"ui_jq_btn.png", "ui_jq_btn1.png", "ui_fh_btn.png", "ui_fh_btn1.png"})
            writePicture(name, 50, 40);
        scene = eng::Scene::create();
        beneath = Beneath::create();
        scene->addChild(beneath);
        harness_->run(scene);
        pop = VXUI::VXPopLayer::create();
        pop->setIsSelfDismiss(false);
        shop = VXShopView::spriteWithFileName("shop.png");
        // A fatal failure in SetUp makes the test framework skip the test body, so the tests can
        // use `shop` without checking it.
        ASSERT_NE(shop, nullptr);
        shop->setPosition(eng::Vec2(160, 240));
        pop->addChild(shop);
        scene->addChild(pop, 10);
    }
    // Board 240 x 180 centred on (160, 240): origin (40, 150).
    eng::Vec2 offerPoint() const { return {160, 150 + 108}; }
    // Fixed screen points for a board at full size; the tests let the panel grow in before they
    // tap.
    eng::Vec2 backPoint() const { return {160, 150 + 20}; }
    eng::Scene* scene = nullptr;
    Beneath* beneath = nullptr;
    VXUI::VXPopLayer* pop = nullptr;
    VXShopView* shop = nullptr;
};

TEST_F(Shop, PopsInWithItsCaptionedOfferAndChangesNothingWhenPressed) {
    // No frame has run since the panel was added, so this is its starting scale.
    EXPECT_FLOAT_EQ(shop->getScale(), 0.1f);
    director()->runSeconds(0.35);
    EXPECT_FLOAT_EQ(shop->getScale(), 1.f);
    eng::MenuItem* offer = nullptr;
    // Items sit two levels down, inside menus that are the panel's children, and are told apart by
    // tag.
    for (eng::Node* menu : shop->getChildren())
        for (eng::Node* item : menu->getChildren())
            if (item->getTag() == VXShopView::kOfferTag) offer = dynamic_cast<eng::MenuItem*>(item);
    ASSERT_NE(offer, nullptr);
    eng::TextLabel* caption = nullptr;
    for (eng::Node* child : offer->getChildren())
        if (auto* label = dynamic_cast<eng::TextLabel*>(child)) caption = label;
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->getString(), "Get Free Coins");
    EXPECT_EQ(caption->getColor(), eng::Color3B(255, 255, 162));

    // Compared with a count taken just before the press, because setting up may already have
    // called the host.
    const size_t callsBefore = hostCalls().calls().size();
    director()->tap(offerPoint());
    // Longer than the panel needs to shrink away, so a press that closed it would show.
    director()->runSeconds(0.4);
    EXPECT_EQ(pop->getParent(), scene) << "the offer does nothing";
    EXPECT_FLOAT_EQ(shop->getScale(), 1.f);
    EXPECT_EQ(hostCalls().calls().size(), callsBefore) << "and calls nothing on the host";
    director()->tap(eng::Vec2(5, 5));
    EXPECT_EQ(beneath->began, 0) << "the panel's holder blocks the scene";
}

TEST_F(Shop, BackShrinksAwayAndASecondPressRestartsTheShrink) {
    director()->runSeconds(0.35);
    director()->tap(backPoint());
    director()->runSeconds(0.1);
    director()->tap(backPoint());
    director()->runSeconds(0.25);
    // 0.35 s after the first press, when an uninterrupted shrink would be over. The second press
    // at 0.1 s started it anew, so the holder goes only after the further 0.1 s below.
    EXPECT_EQ(pop->getParent(), scene) << "the first shrink no longer removes the holder";
    director()->runSeconds(0.1);
    // This fixture keeps no reference to the pop layer, so after the removal the scene's child
    // count is checked and `pop` is left alone.
    EXPECT_EQ(scene->getChildrenCount(), 1u);
    director()->tap(eng::Vec2(5, 5));
    EXPECT_EQ(beneath->began, 1);
}

TEST_F(Shop, MissingBoardGivesNoPanel) { EXPECT_EQ(VXShopView::spriteWithFileName("missing.png"), nullptr); }

}  // namespace
