// The paged pop-up grid with a fake data source, on the real touch
// dispatcher.
#include <string>
#include <vector>

#include "support/GameFixture.h"
#include "eng/Director.h"
#include "kit/popups/PopupSprite.h"
#include "kit/base/VXPopLayer.h"

namespace {

using gametest::Beneath;

// Drives a paged pop-up grid through the touch dispatcher and checks what it asks of its data
// source and what it reports back. The fixture's open() hands the grid the fixture's source, hangs
// it in a pop layer above a layer that counts touches, and steps one frame. Tests then tap buttons
// or call the grid directly and read the index and event lists the source recorded. Events are 0
// for closed, 1 for a page back and 2 for a page forward. On request the source also takes itself
// off the grid in the middle of a callback.
struct FakeSource : PopupSpriteDataSource {
    int numberOfItems(PopupSprite*) override { return total; }
    int numberOfItemsInPage(PopupSprite*) override { return perPage; }
    const char* imageNameOfItem(PopupSprite*, int state, int) override { return state ? "cup1.png" : "cup.png"; }
    void decorateItem(PopupSprite* grid, eng::MenuItem*, int index) override {
        decorated.push_back(index);
        // The index is recorded before the source leaves, so the list shows how many items were
        // asked about up to and including the call that dropped it.
        if (dropDuringDecorate) grid->dataSource = nullptr;
    }
    void didSelectItemAtIndex(PopupSprite* grid, int index) override {
        selected.push_back(index);
        if (dropOnSelect) grid->dataSource = nullptr;
    }
    void didReceivePopupEvent(PopupSprite* grid, int event) override {
        events.push_back(event);
        if (dropOnEvent) grid->dataSource = nullptr;
    }
    int total = 0;
    // Tests that set only `total` rely on pages of four.
    int perPage = 4;
    bool dropDuringDecorate = false, dropOnSelect = false, dropOnEvent = false;
    std::vector<int> decorated, selected, events;
};

class Grid : public gametest::GameTest {
protected:
    // Gives up the kept layer while the base fixture is still set up. Left to the member's
    // destructor, the release would come after the base TearDown.
    void TearDown() override {
        popHold.reset();
        GameTest::TearDown();
    }
    void SetUp() override {
        GameTest::SetUp();
        writePicture("board.png", 300, 400);
        writePicture("cup.png", 60, 60);
        writePicture("cup1.png", 60, 60);
        for (const char* name : {"ui_button_x.png", "ui_button_x1.png", "ui_button_gb.png", "ui_button_y.png",
                                 "ui_button_y1.png", "ui_button_r.png", "ui_button_r1.png"})
            writePicture(name, 40, 30);
        for (const char* name : {"ui_zan.png", "ui_zan1.png", "ui_yan.png", "ui_yan1.png"}) writePicture(name, 50, 50);
        scene = eng::Scene::create();
        beneath = Beneath::create();
        // Sits at the default depth while the pop layer goes in at 10, so a touch counted here is
        // one that the pop layer let through.
        scene->addChild(beneath);
        harness_->run(scene);
    }
    // The board (300 x 400) centred on the screen: origin (10, 40).
    PopupSprite* open(int mode) {
        pop = VXUI::VXPopLayer::create();
        pop->setIsSelfDismiss(false);
        PopupSprite* grid = PopupSprite::spriteWithFile("board.png", mode);
        EXPECT_NE(grid, nullptr);
        if (!grid) return nullptr;
        // The source has to be in place before the frame below, because tests read the first
        // page's items and decorate calls as soon as open() returns.
        grid->dataSource = &source;
        grid->setPosition(eng::Vec2(160, 240));
        pop->addChild(grid);
        scene->addChild(pop, 10);
        director()->stepFrame();
        popHold = pop;  // kept so a test can look at it after it left
        return grid;
    }
    static eng::Vec2 worldOf(eng::Node* node) {
        return node->getParent()->convertToWorldSpace(node->getPosition());
    }
    // The world centre of an item or button (anchor (0.5, 0.5)).
    static eng::Vec2 centre(eng::Node* node) { return worldOf(node); }

    FakeSource source;
    eng::Scene* scene = nullptr;
    Beneath* beneath = nullptr;
    VXUI::VXPopLayer* pop = nullptr;
    eng::RefPtr<eng::Node> popHold;
};

// Ten items in pages of four make three pages: 0-3, 4-7 and 8-9. The walk goes to the last page
// and one back, so the chosen index shows that the page offset is added.
TEST_F(Grid, PagesThroughTenItemsAndChoosingClosesInModeOne) {
    source.total = 10;
    source.perPage = 4;
    PopupSprite* grid = open(1);
    ASSERT_NE(grid, nullptr);
    // The choice at the end takes the pop layer out of the scene; this reference keeps the grid
    // alive whatever happens to its holder.
    eng::RefPtr<PopupSprite> held(grid);
    EXPECT_EQ(grid->getPageCount(), 3);
    EXPECT_EQ(grid->getItems().size(), 4u);
    EXPECT_FALSE(grid->getBackButton()->isVisible());
    EXPECT_TRUE(grid->getForwardButton()->isVisible());
    ASSERT_EQ(grid->getRowMenus().size(), 1u);
    EXPECT_FLOAT_EQ(grid->getRowMenus()[0]->getPosition().y, 200 + 10) << "one row: step 130, at the middle + 10";
    EXPECT_EQ(source.decorated, (std::vector<int>{0, 1, 2, 3}));

    director()->tap(centre(grid->getBackButton()));  // hidden: nothing happens
    EXPECT_TRUE(source.events.empty());
    director()->tap(centre(grid->getForwardButton()));
    // The button's place is worked out anew for each tap, since turning a page reloads the grid.
    director()->tap(centre(grid->getForwardButton()));
    EXPECT_EQ(source.events, (std::vector<int>{2, 2}));
    EXPECT_EQ(grid->getCurrentPage(), 2);
    EXPECT_EQ(grid->getItems().size(), 2u) << "the last page holds the rest";
    EXPECT_FALSE(grid->getForwardButton()->isVisible());
    EXPECT_TRUE(grid->getBackButton()->isVisible());
    // On the last page the forward button is hidden, so a tap on its place must leave the page at
    // 2.
    director()->tap(centre(grid->getForwardButton()));
    EXPECT_EQ(grid->getCurrentPage(), 2);

    director()->tap(centre(grid->getBackButton()));
    EXPECT_EQ(source.events.back(), 1);
    EXPECT_EQ(grid->getCurrentPage(), 1);
    ASSERT_EQ(grid->getItems().size(), 4u);
    // Tags count from 100 within the page, not across the whole list: the second item of page 1
    // has tag 101 although its index is 1 * 4 + 1 = 5.
    EXPECT_EQ(grid->getItems()[1]->getTag(), 101);
    director()->tap(centre(grid->getItems()[1]));
    EXPECT_EQ(source.selected, std::vector<int>{5});
    EXPECT_EQ(pop->getParent(), nullptr) << "choosing closes the board with its holder";
    EXPECT_EQ(beneath->began, 0);
    // With the board gone the layer beneath gets touches again; the choice itself must not have
    // reached it.
    director()->tap(eng::Vec2(5, 5));
    EXPECT_EQ(beneath->began, 1);
}

struct RowCase {
    const char* name;
    int mode, perPage, total;
    // Expected number of items in each row, top row first.
    std::vector<size_t> rowSizes;
};

class GridRows : public Grid, public ::testing::WithParamInterface<RowCase> {};

TEST_P(GridRows, LaysTheItemsOutInRows) {
    source.total = GetParam().total;
    source.perPage = GetParam().perPage;
    PopupSprite* grid = open(GetParam().mode);
    ASSERT_NE(grid, nullptr);
    const auto& rows = grid->getRowMenus();
    ASSERT_EQ(rows.size(), GetParam().rowSizes.size());
    // Whole-number division, as in the expected layout: two rows give 260 / 3 = 86, not 86.67. In
    // mode 3 the rows then stand at 200 + 130 - 86 + 55 = 299 and 213.
    const int step = 260 / (static_cast<int>(rows.size()) + 1);
    // The shift of all rows depends on the mode: 10 up in mode 1, 55 up in mode 3, none in mode 2.
    const float lift = GetParam().mode == 1 ? 10.f : GetParam().mode == 3 ? 55.f : 0.f;
    for (size_t r = 0; r < rows.size(); ++r) {
        EXPECT_EQ(rows[r]->getChildrenCount(), GetParam().rowSizes[r]) << "row " << r;
        EXPECT_FLOAT_EQ(rows[r]->getPosition().x, 150);
        EXPECT_FLOAT_EQ(rows[r]->getPosition().y, 200 + 130 - step - static_cast<int>(r) * step + lift);
    }
}

// Mode 2 puts three in a row for pages of nine but two for pages of eight; modes 1 and 3 put four.
// A short last row holds the remainder, as 7 = 2 + 2 + 2 + 1. With no items there are no rows, so
// the row count is the whole check.
INSTANTIATE_TEST_SUITE_P(
    Modes, GridRows,
    ::testing::Values(RowCase{"mode2_nine", 2, 9, 9, {3, 3, 3}}, RowCase{"mode2_eight", 2, 8, 7, {2, 2, 2, 1}},
                      RowCase{"mode1_twelve", 1, 12, 12, {4, 4, 4}}, RowCase{"mode3_six", 3, 8, 6, {4, 2}},
                      RowCase{"none", 1, 4, 0, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Grid, ModeTwoStaysOpenAfterAChoice) {
    source.total = 9;
    source.perPage = 9;
    PopupSprite* grid = open(2);
    ASSERT_NE(grid, nullptr);
    EXPECT_FALSE(grid->getForwardButton()->isVisible()) << "one page only";
    director()->tap(centre(grid->getItems()[4]));
    EXPECT_EQ(source.selected, std::vector<int>{4});
    EXPECT_EQ(pop->getParent(), scene);
}

TEST_F(Grid, NoItemsLeavesNoPageToTurnTo) {
    source.total = 0;
    PopupSprite* grid = open(1);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->getPageCount(), 0);
    EXPECT_TRUE(grid->getRowMenus().empty());
    EXPECT_FALSE(grid->getBackButton()->isVisible());
    EXPECT_FALSE(grid->getForwardButton()->isVisible()) << "paging forward from an empty list must not be offered";
    // Calls the handler directly, past the hidden button, so the range check in the paging itself
    // is what must hold the page at 0.
    grid->clickRight();
    EXPECT_EQ(grid->getCurrentPage(), 0);
    EXPECT_TRUE(source.events.empty());
}

TEST_F(Grid, BadPageSizesAndAShrinkingSourceStayInRange) {
    source.total = 10;
    source.perPage = 0;  // taken as 1
    PopupSprite* grid = open(1);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->getPageCount(), 10);
    EXPECT_EQ(grid->getItems().size(), 1u);
    source.perPage = 2;
    grid->reloadData();
    // Ten items in pages of two give pages 0 to 4, so four steps from page 0 end exactly on the
    // last one.
    for (int i = 0; i < 4; ++i) grid->clickRight();
    EXPECT_EQ(grid->getCurrentPage(), 4);
    source.total = 3;  // the data shrank under the board
    grid->reloadData();
    // Three items in pages of two leave pages 0 and 1. The current page is pulled back from 4 to
    // 1, which holds just the item with index 2.
    EXPECT_EQ(grid->getCurrentPage(), 1);
    EXPECT_EQ(grid->getItems().size(), 1u);
    // A negative total counts as an empty list.
    source.total = -5;
    grid->reloadData();
    EXPECT_EQ(grid->getCurrentPage(), 0);
    EXPECT_TRUE(grid->getItems().empty());
}

// The event comes at the end of the slide, not at the tap: nothing yet right after the tap, the
// board above its start height of 240 at 0.1 s, and closed with its holder gone by 0.25 s.
TEST_F(Grid, TheCloseButtonSlidesUpThenReportsClosed) {
    source.total = 3;
    PopupSprite* grid = open(3);
    ASSERT_NE(grid, nullptr);
    eng::RefPtr<PopupSprite> held(grid);
    eng::Node* close = grid->getCloseButtonMenu()->getChildren().front();
    director()->tap(centre(close));
    EXPECT_TRUE(source.events.empty());
    director()->runSeconds(0.1);
    EXPECT_GT(grid->getPosition().y, 240);
    director()->runSeconds(0.15);
    EXPECT_EQ(source.events, std::vector<int>{0});
    EXPECT_EQ(pop->getParent(), nullptr);
}

TEST_F(Grid, ADataSourceLeavingDuringItsCallbacksIsNotCalledAgain) {
    source.total = 8;
    source.dropDuringDecorate = true;
    PopupSprite* grid = open(1);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(source.decorated, std::vector<int>{0}) << "no call after the source left";
    EXPECT_EQ(grid->dataSource, nullptr);

    FakeSource second;
    second.total = 8;
    second.dropOnEvent = true;
    grid->dataSource = &second;
    grid->reloadData();
    director()->tap(centre(grid->getForwardButton()));
    EXPECT_EQ(second.events, std::vector<int>{2});
    // The source left while it was being told of the turn, yet the turn is still carried out.
    EXPECT_EQ(grid->getCurrentPage(), 1);
    grid->clickLeft();  // no source: pages, tells no one
    EXPECT_EQ(second.events, std::vector<int>{2});
    EXPECT_TRUE(grid->getItems().empty());

    FakeSource third;
    third.total = 8;
    third.dropOnSelect = true;
    grid->dataSource = &third;
    grid->reloadData();
    eng::RefPtr<PopupSprite> held(grid);
    // In mode 1 a choice closes the board, even when the source leaves inside the selection
    // callback.
    director()->tap(centre(grid->getItems()[0]));
    EXPECT_EQ(third.selected, std::vector<int>{0});
    EXPECT_EQ(pop->getParent(), nullptr);
}

TEST_F(Grid, AMissingBoardGivesNoGrid) { EXPECT_EQ(PopupSprite::spriteWithFile("missing.png", 1), nullptr); }

}  // namespace
