// The tool shelf with a stand-in owner that answers like the preparation
// scene (4 per row, 80 x 120 cells, items made by createShelfItem, a tap
// buys one piece): layout from the catalogue, price tags, the entry move,
// scroll versus tap through the real touch dispatcher, guided mode, scrolling
// an item into view, and bad input.
#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "ShelfFixture.h"
#include "eng/MenuItem.h"
#include "eng/RefContainers.h"
#include "state/EconomyKeys.h"
#include "state/KR_ToolInfoClass.h"
#include "hospital/KR_toolsScrollView.h"
#include "kit/base/VXMenu.h"
#include "widgets/TZImageLabelSprite.h"

namespace {

using shelftest::ShelfTest;

constexpr int kCellTagBase = 10000;

const char* const kToolPictures[] = {"tool_syringe.png", "tool_alcohol.png", "tool_swab.png",
                                     "tool_medicine.png", "tool_drip.png", "tool_tape.png",
                                     "tool_tourniquet.png", "tool_tube.png", "tool_slide.png",
                                     "tool_oral.png", "tool_spray.png", "tool_ointment.png"};

// Answers the shelf the way the preparation scene does; a tap adds one
// owned piece under the tool's key.
class ShelfOwner : public eng::Layer, public KR_toolsScrollViewDelegate {
public:
    static ShelfOwner* create(eng::RefArray* catalogue) {
        auto* owner = new ShelfOwner();
        owner->init();
        owner->catalogue_ = catalogue;
        if (catalogue) catalogue->retain();
        owner->autorelease();
        return owner;
    }
    ~ShelfOwner() override {
        if (catalogue_) catalogue_->release();
    }

    int numberOfCellInScrollView(KR_toolsScrollView*) override {
        return catalogue_ ? static_cast<int>(catalogue_->count()) : 0;
    }
    int numberOfCellInARow(KR_toolsScrollView*) override { return perRow; }
    eng::Size sizeOfCellInScrollView(KR_toolsScrollView*) override { return eng::Size(80, 120); }
    eng::Node* itemInScrollViewAtIndex(KR_toolsScrollView*, int index) override {
        if (skipIndex == index) return nullptr;
        return KR_toolsScrollView::createShelfItem(catalogue_->objectAtAs<KR_ToolInfoClass>(index),
                                                   kCellTagBase + index, this, ENG_MENU(ShelfOwner::itemTapped));
    }
    void scrollViewOnEnterActionEnd() override { ++entryEnds; }

    void itemTapped(eng::Ref* sender) {
        auto* item = dynamic_cast<eng::MenuItem*>(sender);
        ASSERT_NE(item, nullptr);
        const int position = item->getTag() - kCellTagBase;
        tapped.push_back(position);
        auto* tool = catalogue_->objectAtAs<KR_ToolInfoClass>(static_cast<size_t>(position));
        ASSERT_NE(tool, nullptr);
        eng::Settings& settings = eng::Settings::getInstance();
        settings.setInteger(tool->keyName, settings.getInteger(tool->keyName, 0) + 1);
        settings.flush();
    }

    int perRow = 4;
    int skipIndex = -1;
    int entryEnds = 0;
    std::vector<int> tapped;

private:
    eng::RefArray* catalogue_ = nullptr;
};

eng::RefArray* makeCatalogue(int count, const std::vector<int>& prices = {}) {
    eng::RefArray* catalogue = eng::RefArray::create();
    for (int i = 0; i < count; ++i) {
        KR_ToolInfoClass* tool = KR_ToolInfoClass::create();
        tool->index = i + 1;
        tool->name = "Tool " + std::to_string(i + 1);
        tool->imageName = kToolPictures[i % 12];
        tool->coinsNum = i < static_cast<int>(prices.size()) ? prices[static_cast<size_t>(i)] : 10 + i;
        tool->keyName = "TEST_TOOL_" + std::to_string(i + 1) + "_OWNED";
        catalogue->add(tool);
    }
    return catalogue;
}

class ToolShelf : public ShelfTest {
protected:
    void SetUp() override {
        ShelfTest::SetUp();
        storeBool(keys::kTipLevel1, true);  // a later visit: no guide restriction
    }

    // Builds the shelf for `catalogue` in a running scene; with `settle`
    // the entry move is run to its end.
    KR_toolsScrollView* build(eng::RefArray* catalogue, bool settle = true,
                              const std::function<void(ShelfOwner*)>& tune = nullptr) {
        eng::Scene* scene = eng::Scene::create();
        owner_ = ShelfOwner::create(catalogue);
        if (tune) tune(owner_);
        scene->addChild(owner_, 1);
        layer_ = KR_toolsScrollView::showPopupScrollViewWithDelegate(owner_);
        EXPECT_NE(layer_, nullptr);
        if (!layer_) return nullptr;
        scene->addChild(layer_, 0);
        harness_->run(scene);
        if (settle) director()->runSeconds(0.6);
        return dynamic_cast<KR_toolsScrollView*>(layer_->getChildByTag(KR_toolsScrollView::kShelfTag));
    }

    static eng::Vec2 itemCentre(KR_toolsScrollView* shelf, int index) { return centreOf(shelf->getItemAt(index)); }

    void tap(eng::Vec2 point) {
        down(point);
        up(point);
    }

    static std::vector<std::string> pricePictures(eng::MenuItem* item) {
        std::vector<std::string> names;
        auto* image = dynamic_cast<eng::ImageMenuItem*>(item);
        if (!image || !image->getNormalImage()) return names;
        for (eng::Node* tag : image->getNormalImage()->getChildren())
            for (eng::Node* child : tag->getChildren())
                if (auto* label = dynamic_cast<TZImageLabelSprite*>(child))
                    for (eng::Sprite* digit : label->getImageLabels()) names.push_back(pictureOf(digit));
        return names;
    }

    ShelfOwner* owner_ = nullptr;
    eng::Layer* layer_ = nullptr;
};

// The real catalogue: 12 tools in 3 rows of 4, each on its row's board,
// each with its price, the top row at the top of a 241-point view.
TEST_F(ToolShelf, LaysOutTheCatalogueInRowsOnBoards) {
    eng::RefArray* catalogue = KR_ToolInfoClass::getMaterialsArry();
    ASSERT_EQ(catalogue->count(), 12u);
    KR_toolsScrollView* shelf = build(catalogue);
    ASSERT_NE(shelf, nullptr);

    EXPECT_EQ(shelf->getPosition(), eng::Vec2(0, 147));
    EXPECT_EQ(shelf->getViewSize(), eng::Size(320, 241));
    EXPECT_EQ(touches()->getPriority(shelf), KR_toolsScrollView::kTouchPriority);
    EXPECT_EQ(shelf->getCellCount(), 12);
    EXPECT_EQ(shelf->getRowCount(), 3);
    EXPECT_TRUE(shelf->isScrollable());
    EXPECT_EQ(shelf->getContainer()->getContentSize(), eng::Size(320, 480));
    EXPECT_EQ(shelf->getContentOffset(), eng::Vec2(0, 241 - 480));

    ASSERT_EQ(shelf->getShelfBoards()->count(), 3u);
    for (int row = 0; row < 3; ++row) {
        auto* board = shelf->getShelfBoards()->objectAtAs<eng::Sprite>(static_cast<size_t>(row));
        ASSERT_NE(board, nullptr);
        EXPECT_EQ(pictureOf(board), "taizi.png");
        EXPECT_EQ(board->getParent(), shelf->getContainer());
        const float boardTop = (3 - row) * 120.f;
        EXPECT_FLOAT_EQ(board->getPositionX(), 160);
        EXPECT_FLOAT_EQ(board->getPositionY() + 0.5f * board->getContentSize().height, boardTop);
        EXPECT_FLOAT_EQ(board->getScaleX(), 320 / board->getContentSize().width);
    }

    ASSERT_EQ(shelf->getItems().size(), 12u);
    EXPECT_EQ(shelf->getMenu()->getParent(), shelf->getContainer());
    for (int i = 0; i < 12; ++i) {
        eng::MenuItem* item = shelf->getItemAt(i);
        auto* tool = catalogue->objectAtAs<KR_ToolInfoClass>(static_cast<size_t>(i));
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->getParent(), shelf->getMenu());
        EXPECT_EQ(item->getTag(), kCellTagBase + i);
        EXPECT_EQ(item->getAnchorPoint(), eng::Vec2(0.5f, 0.1f));
        EXPECT_FLOAT_EQ(item->getScale(), 1.0f);
        EXPECT_EQ(item->getPosition(), eng::Vec2((i % 4) * 80.f + 40, (3 - i / 4) * 120.f - 10));
        auto* image = dynamic_cast<eng::ImageMenuItem*>(item);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(pictureOf(image->getNormalImage()), tool->imageName);
        EXPECT_FLOAT_EQ(image->getSelectedImage()->getScale(), 1.4f);
        // The price tag under the tool: the coin, then the digits.
        ASSERT_EQ(image->getNormalImage()->getChildrenCount(), 1u);
        eng::Node* tag = image->getNormalImage()->getChildren()[0];
        EXPECT_EQ(pictureOf(tag), "goldbar.png");
        EXPECT_EQ(tag->getPosition(), eng::Vec2(0.5f * image->getNormalImage()->getContentSize().width, 0));
        ASSERT_EQ(tag->getChildrenCount(), 2u);
        EXPECT_EQ(pictureOf(tag->getChildren()[0]), "sjinb.png");
        auto* price = dynamic_cast<TZImageLabelSprite*>(tag->getChildren()[1]);
        ASSERT_NE(price, nullptr);
        EXPECT_EQ(price->getText(), std::to_string(tool->coinsNum));
        EXPECT_FLOAT_EQ(price->getScale(), 0.4f);
        EXPECT_FLOAT_EQ(price->getPositionX(), 0.44f * tag->getContentSize().width);
        EXPECT_FLOAT_EQ(price->getPositionY(), tag->getChildren()[0]->getPositionY());
    }
}

// A taller window (9 : 16) gives a taller view; the layer keeps the
// design size fitted to the window's bottom-left corner.
TEST_F(ToolShelf, ViewHeightFollowsTheWindowShape) {
    start([] {
        eng::testing::HarnessOptions options;
        options.frameWidth = 360;
        options.frameHeight = 640;
        return options;
    }());
    eng::FileUtils::getInstance().setResourceRoot(HOSPITAL_RESOURCES_DIR);
    eng::FileUtils::getInstance().setSearchPaths({resources_});
    sizeScale = 0.5f;
    storeBool(keys::kTipLevel1, true);
    const eng::Size window = director()->getWinSize();
    ASSERT_FLOAT_EQ(window.width, 320);
    KR_toolsScrollView* shelf = build(makeCatalogue(8));
    ASSERT_NE(shelf, nullptr);
    const float expected = 320 * window.height / window.width - 50 - 147 - 42;
    EXPECT_NEAR(shelf->getViewSize().height, expected, 1e-3);
    EXPECT_EQ(shelf->getPosition(), eng::Vec2(0, 147));
    EXPECT_FLOAT_EQ(layer_->getScale(), std::min(window.width / 320, window.height / 480));
    EXPECT_EQ(layer_->getPosition(), eng::Vec2(0, 0));
}

struct PriceCase {
    int price;
    std::vector<std::string> pictures;
};

class ShelfPrice : public ToolShelf, public ::testing::WithParamInterface<PriceCase> {};

// Digit d draws picture d + 1.
TEST_P(ShelfPrice, PriceDigitsUseThePictureOneHigher) {
    KR_toolsScrollView* shelf = build(makeCatalogue(1, {GetParam().price}));
    ASSERT_NE(shelf, nullptr);
    EXPECT_EQ(pricePictures(shelf->getItemAt(0)), GetParam().pictures);
}

INSTANTIATE_TEST_SUITE_P(
    Prices, ShelfPrice,
    ::testing::Values(PriceCase{25, {"ui_fstd_lvsz_3.png", "ui_fstd_lvsz_6.png"}}, PriceCase{0, {"ui_fstd_lvsz_1.png"}},
                      PriceCase{109, {"ui_fstd_lvsz_2.png", "ui_fstd_lvsz_1.png", "ui_fstd_lvsz_10.png"}}));

TEST_F(ToolShelf, EntryMoveLowersBoardsAndItemsThenTellsTheOwnerPerItem) {
    KR_toolsScrollView* shelf = build(makeCatalogue(8), false);
    ASSERT_NE(shelf, nullptr);
    const float lift = 960 * 0.5f;
    EXPECT_FLOAT_EQ(shelf->getEntryScale(), 0.5f);
    eng::MenuItem* first = shelf->getItemAt(0);
    auto* topBoard = shelf->getShelfBoards()->objectAtAs<eng::Node>(0);
    EXPECT_TRUE(shelf->isEntering());
    EXPECT_FALSE(shelf->isMoveEnabled());
    EXPECT_NEAR(first->getPositionY(), 230 + lift, 10);  // one frame into the move

    // Scrolling is off while the items come down.
    const eng::Vec2 offset = shelf->getContentOffset();
    drag({160, 250}, {160, 330}, 4);
    EXPECT_EQ(shelf->getContentOffset(), offset);

    director()->runSeconds(0.3);
    EXPECT_FLOAT_EQ(topBoard->getPositionY() + 0.5f * topBoard->getContentSize().height, 240);
    EXPECT_FLOAT_EQ(first->getScale(), 1.0f);
    EXPECT_GT(first->getPositionY(), 230);
    EXPECT_EQ(owner_->entryEnds, 0);

    director()->runSeconds(0.25);
    EXPECT_EQ(first->getPosition(), eng::Vec2(40, 230));
    EXPECT_EQ(owner_->entryEnds, 8);
    EXPECT_FALSE(shelf->isEntering());
    EXPECT_TRUE(shelf->isMoveEnabled());
}

TEST_F(ToolShelf, TapBuysOnePieceOfThatTool) {
    KR_toolsScrollView* shelf = build(makeCatalogue(8));
    ASSERT_NE(shelf, nullptr);
    tap(itemCentre(shelf, 5));
    EXPECT_EQ(owner_->tapped, std::vector<int>{5});
    EXPECT_EQ(stored("TEST_TOOL_6_OWNED"), 1);
    tap(itemCentre(shelf, 5));
    tap(itemCentre(shelf, 2));
    EXPECT_EQ(stored("TEST_TOOL_6_OWNED"), 2);
    EXPECT_EQ(stored("TEST_TOOL_3_OWNED"), 1);
    EXPECT_EQ(stored("TEST_TOOL_1_OWNED"), 0);
}

struct DragCase {
    const char* name;
    float distance;
    int steps;
};

class ShelfDrag : public ToolShelf, public ::testing::WithParamInterface<DragCase> {};

// A drag that starts on an item scrolls the shelf and buys nothing, also
// when it creeps along in steps below the 5-point threshold; afterwards
// the items work again.
TEST_P(ShelfDrag, DragScrollsAndNeverBuys) {
    KR_toolsScrollView* shelf = build(makeCatalogue(8));
    ASSERT_NE(shelf, nullptr);
    const DragCase drag = GetParam();
    const eng::Vec2 start = itemCentre(shelf, 4);  // second row, near the bottom of the view
    const float offsetBefore = shelf->getContentOffset().y;

    down(start);
    for (int i = 1; i <= drag.steps; ++i) move(start + eng::Vec2(0, drag.distance * i / drag.steps));
    EXPECT_FALSE(shelf->getMenu()->isEnabled());
    EXPECT_FALSE(shelf->getItemAt(4)->isEnabled());
    up(start + eng::Vec2(0, drag.distance));
    director()->runSeconds(1.0);

    EXPECT_TRUE(owner_->tapped.empty());
    EXPECT_EQ(stored("TEST_TOOL_5_OWNED"), 0);
    EXPECT_GT(shelf->getContentOffset().y, offsetBefore + 20);
    EXPECT_TRUE(shelf->getMenu()->isEnabled());
    for (eng::MenuItem* item : shelf->getItems()) EXPECT_TRUE(item->isEnabled());

    tap(itemCentre(shelf, 0));
    EXPECT_EQ(owner_->tapped, std::vector<int>{0});
}

INSTANTIATE_TEST_SUITE_P(Drags, ShelfDrag,
                         ::testing::Values(DragCase{"fast", 60, 3}, DragCase{"slow", 40, 20}),
                         [](const auto& info) { return std::string(info.param.name); });

// The touch is cancelled mid-drag (e.g. the app goes to the background):
// the items the drag disabled come back, and the next tap buys.
TEST_F(ToolShelf, CancelledDragLeavesTheItemsUsable) {
    KR_toolsScrollView* shelf = build(makeCatalogue(8));
    ASSERT_NE(shelf, nullptr);
    const eng::Vec2 start = itemCentre(shelf, 4);
    down(start);
    move(start + eng::Vec2(0, 20));
    move(start + eng::Vec2(0, 40));
    ASSERT_FALSE(shelf->getItemAt(0)->isEnabled());
    cancel(start + eng::Vec2(0, 40));
    director()->runSeconds(0.5);

    EXPECT_TRUE(shelf->getMenu()->isEnabled());
    for (eng::MenuItem* item : shelf->getItems()) EXPECT_TRUE(item->isEnabled());
    EXPECT_TRUE(owner_->tapped.empty());
    tap(itemCentre(shelf, 1));
    EXPECT_EQ(owner_->tapped, std::vector<int>{1});
}

// Scrolling switched off while the shelf holds a touch, which is then
// cancelled: the shelf lets go of it and scrolls with the next touch.
TEST_F(ToolShelf, CancelWhileScrollingIsOffStillReleasesTheTouch) {
    KR_toolsScrollView* shelf = build(makeCatalogue(8));
    ASSERT_NE(shelf, nullptr);
    const eng::Vec2 start(300, 200);  // between items, inside the view
    down(start);
    shelf->setMoveEnable(false);
    move(start + eng::Vec2(0, 30));
    cancel(start + eng::Vec2(0, 30));
    shelf->setMoveEnable(true);
    director()->runSeconds(0.5);

    const float offsetBefore = shelf->getContentOffset().y;
    drag(start, start + eng::Vec2(0, 50), 5);
    EXPECT_GT(shelf->getContentOffset().y, offsetBefore + 20);
}

TEST_F(ToolShelf, ScrollingOffMeansTouchesPassButTapsStillBuy) {
    KR_toolsScrollView* shelf = build(makeCatalogue(8));
    ASSERT_NE(shelf, nullptr);
    shelf->setMoveEnable(false);
    const float offsetBefore = shelf->getContentOffset().y;
    drag({300, 215}, {300, 245}, 4);  // in the gap between the rows
    EXPECT_EQ(shelf->getContentOffset().y, offsetBefore);
    tap(itemCentre(shelf, 3));
    EXPECT_EQ(owner_->tapped, std::vector<int>{3});
}

// Four tools fit in the view (240 of 241 points): the shelf never scrolls
// and takes no touches; the items work through the menu alone.
TEST_F(ToolShelf, ContentThatFitsNeverScrolls) {
    KR_toolsScrollView* shelf = build(makeCatalogue(4));
    ASSERT_NE(shelf, nullptr);
    EXPECT_FALSE(shelf->isScrollable());
    const eng::Vec2 offset = shelf->getContentOffset();
    const eng::Vec2 start = itemCentre(shelf, 1);
    drag(start, start + eng::Vec2(0, 60), 4);
    director()->runSeconds(0.5);
    EXPECT_EQ(shelf->getContentOffset(), offset);
    tap(itemCentre(shelf, 2));
    // The drag ended off the item, so only the tap bought.
    EXPECT_EQ(owner_->tapped, std::vector<int>{2});
}

// The guided first visit: one item stays enabled and untinted, every other
// is grey and disabled, and a shelf touch puts the same restriction back.
TEST_F(ToolShelf, GuidedModeKeepsOnlyTheGuidedItem) {
    storeBool(keys::kTipLevel1, false);
    KR_toolsScrollView* shelf = build(makeCatalogue(8));
    ASSERT_NE(shelf, nullptr);
    shelf->setAllMenuEnableWithoutIndex(false, 2);
    EXPECT_EQ(shelf->getEnabledIndex(), 2);
    for (int i = 0; i < 8; ++i) {
        eng::MenuItem* item = shelf->getItemAt(i);
        EXPECT_EQ(item->isEnabled(), i == 2) << i;
        EXPECT_EQ(item->getColor(), i == 2 ? eng::Color3B(255, 255, 255) : eng::Color3B(100, 100, 100)) << i;
    }
    tap(itemCentre(shelf, 0));
    EXPECT_TRUE(owner_->tapped.empty());

    // The scene switches everything on around its own touches...
    shelf->setAllMenuEnable(true);
    EXPECT_TRUE(shelf->getItemAt(0)->isEnabled());
    EXPECT_EQ(shelf->getItemAt(0)->getColor(), eng::Color3B(100, 100, 100));  // tint left alone
    // ...and the next end of a shelf touch brings the restriction back.
    drag({300, 200}, {300, 230}, 3);
    EXPECT_FALSE(shelf->getItemAt(0)->isEnabled());
    EXPECT_TRUE(shelf->getItemAt(2)->isEnabled());
    director()->runSeconds(0.5);

    tap(itemCentre(shelf, 2));
    EXPECT_EQ(owner_->tapped, std::vector<int>{2});

    // Everything owned: every item disabled and grey.
    shelf->setAllMenuEnableWithoutIndex(false, -1);
    for (eng::MenuItem* item : shelf->getItems()) {
        EXPECT_FALSE(item->isEnabled());
        EXPECT_EQ(item->getColor(), eng::Color3B(100, 100, 100));
    }
    // The opposite flag: item 1 alone disabled and grey.
    shelf->setAllMenuEnableWithoutIndex(true, 1);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(shelf->getItemAt(i)->isEnabled(), i != 1) << i;
        EXPECT_EQ(shelf->getItemAt(i)->getColor(),
                  i == 1 ? eng::Color3B(100, 100, 100) : eng::Color3B(255, 255, 255))
            << i;
    }
}

TEST_F(ToolShelf, LaterVisitEnablesEveryItemAfterAShelfTouch) {
    KR_toolsScrollView* shelf = build(makeCatalogue(8));
    ASSERT_NE(shelf, nullptr);
    shelf->setAllMenuEnableWithoutIndex(false, 2);
    drag({300, 200}, {300, 230}, 3);
    for (eng::MenuItem* item : shelf->getItems()) EXPECT_TRUE(item->isEnabled());
}

struct AutoScrollCase {
    int index;
    float offsetY;  // view 241, 3 rows of 120
};

class ShelfAutoScroll : public ToolShelf, public ::testing::WithParamInterface<AutoScrollCase> {};

// The item's row ends at the top of the view: row 1 at the content's top,
// other rows at view height - (rows - row + 2) x cell height.
TEST_P(ShelfAutoScroll, ScrollsTheItemsRowIntoView) {
    KR_toolsScrollView* shelf = build(makeCatalogue(9));
    ASSERT_NE(shelf, nullptr);
    ASSERT_EQ(shelf->getRowCount(), 3);
    shelf->setContentOffset(eng::Vec2(0, -50));
    shelf->scrollViewAutoScrollByIntemIndex(GetParam().index);
    EXPECT_EQ(shelf->getPendingItem(), GetParam().index + 1);
    director()->runSeconds(0.3);
    EXPECT_FLOAT_EQ(shelf->getContentOffset().y, GetParam().offsetY);
}

INSTANTIATE_TEST_SUITE_P(Rows, ShelfAutoScroll,
                         ::testing::Values(AutoScrollCase{0, 241 - 480}, AutoScrollCase{3, 241 - 480},
                                           AutoScrollCase{4, 241 - 3 * 120}, AutoScrollCase{8, 241 - 2 * 120}));

// A request made while the items come down waits for the end of the move
// (retried every 0.1 s) and is then carried out.
TEST_F(ToolShelf, ScrollRequestDuringEntryWaitsForTheMoveToEnd) {
    KR_toolsScrollView* shelf = build(makeCatalogue(9), false);
    ASSERT_NE(shelf, nullptr);
    const float start = shelf->getContentOffset().y;
    shelf->scrollViewAutoScrollByIntemIndex(8);
    director()->runSeconds(0.4);
    EXPECT_TRUE(shelf->isEntering());
    EXPECT_FLOAT_EQ(shelf->getContentOffset().y, start);
    director()->runSeconds(0.5);
    EXPECT_FALSE(shelf->isEntering());
    EXPECT_FLOAT_EQ(shelf->getContentOffset().y, 241 - 2 * 120);
}

TEST_F(ToolShelf, ScrollRequestOutsideTheItemsIsIgnored) {
    KR_toolsScrollView* shelf = build(makeCatalogue(8));
    ASSERT_NE(shelf, nullptr);
    const eng::Vec2 offset = shelf->getContentOffset();
    shelf->scrollViewAutoScrollByIntemIndex(-1);
    shelf->scrollViewAutoScrollByIntemIndex(8);
    director()->runSeconds(0.3);
    EXPECT_EQ(shelf->getContentOffset(), offset);
    EXPECT_EQ(shelf->getPendingItem(), 0);
}

// No tools: an empty shelf that does not wait for an entry move that never
// ends, takes no touches and ignores scroll requests.
TEST_F(ToolShelf, EmptyCatalogueGivesAnEmptyQuietShelf) {
    KR_toolsScrollView* shelf = build(makeCatalogue(0), false);
    ASSERT_NE(shelf, nullptr);
    EXPECT_EQ(shelf->getCellCount(), 0);
    EXPECT_EQ(shelf->getRowCount(), 0);
    EXPECT_TRUE(shelf->getItems().empty());
    EXPECT_EQ(shelf->getShelfBoards()->count(), 0u);
    EXPECT_FALSE(shelf->isEntering());
    EXPECT_TRUE(shelf->isMoveEnabled());
    EXPECT_FALSE(shelf->isScrollable());
    shelf->scrollViewAutoScrollByIntemIndex(0);
    drag({160, 250}, {160, 300}, 3);
    director()->runSeconds(0.6);
    EXPECT_EQ(owner_->entryEnds, 0);

    // A null catalogue behaves the same.
    KR_toolsScrollView* again = build(nullptr);
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->getItems().empty());
}

// A tool whose picture is missing still gets its item (so positions stay
// aligned with the catalogue) with an empty stand-in picture and its price.
TEST_F(ToolShelf, MissingToolPictureKeepsTheItemTappable) {
    eng::RefArray* catalogue = makeCatalogue(5, {10, 20, 30, 40, 50});
    catalogue->objectAtAs<KR_ToolInfoClass>(1)->imageName = "no_such_tool.png";
    KR_toolsScrollView* shelf = build(catalogue);
    ASSERT_NE(shelf, nullptr);
    ASSERT_EQ(shelf->getItems().size(), 5u);
    auto* image = dynamic_cast<eng::ImageMenuItem*>(shelf->getItemAt(1));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(pictureOf(image->getNormalImage()), "");
    EXPECT_GT(image->getContentSize().width, 0);
    EXPECT_EQ(pricePictures(image), (std::vector<std::string>{"ui_fstd_lvsz_3.png", "ui_fstd_lvsz_1.png"}));
    tap(itemCentre(shelf, 1));
    EXPECT_EQ(owner_->tapped, std::vector<int>{1});
    EXPECT_EQ(KR_toolsScrollView::createShelfItem(nullptr, kCellTagBase, nullptr, nullptr), nullptr);
}

// A null cell from the owner is skipped; a bad cells-per-row counts as 1.
TEST_F(ToolShelf, BadOwnerAnswersAreSkipped) {
    KR_toolsScrollView* shelf = build(makeCatalogue(8), true, [](ShelfOwner* owner) { owner->skipIndex = 3; });
    ASSERT_NE(shelf, nullptr);
    ASSERT_EQ(shelf->getItems().size(), 7u);
    std::set<int> tags;
    for (eng::MenuItem* item : shelf->getItems()) tags.insert(item->getTag());
    EXPECT_EQ(tags.count(kCellTagBase + 3), 0u);
    EXPECT_EQ(owner_->entryEnds, 7);

    KR_toolsScrollView* single = build(makeCatalogue(3), true, [](ShelfOwner* owner) { owner->perRow = 0; });
    ASSERT_NE(single, nullptr);
    EXPECT_EQ(single->getRowCount(), 3);
    EXPECT_EQ(single->getItemAt(2)->getPosition(), eng::Vec2(40, 110));
}

// Reloading rebuilds the content from the owner; the old items are gone.
TEST_F(ToolShelf, ReloadRebuildsTheContent) {
    KR_toolsScrollView* shelf = build(makeCatalogue(8));
    ASSERT_NE(shelf, nullptr);
    eng::MenuItem* old = shelf->getItemAt(0);
    old->retain();
    shelf->reloadData();
    EXPECT_EQ(old->getParent(), nullptr);
    old->release();
    EXPECT_EQ(shelf->getItems().size(), 8u);
    EXPECT_EQ(shelf->getShelfBoards()->count(), 2u);
    EXPECT_EQ(shelf->getContainer()->getChildrenCount(), 3u);  // two boards and the menu
    EXPECT_EQ(shelf->getItemAt(0)->getPosition(), eng::Vec2(40, 230 + 480));
    shelf->startEntryMove();
    director()->runSeconds(0.6);
    EXPECT_EQ(shelf->getItemAt(0)->getPosition(), eng::Vec2(40, 230));
    EXPECT_EQ(owner_->entryEnds, 16);
}

TEST_F(ToolShelf, ReloadDuringTheEntryDoesNotLeaveScrollingOff) {
    KR_toolsScrollView* shelf = build(makeCatalogue(8), false);
    ASSERT_NE(shelf, nullptr);
    ASSERT_TRUE(shelf->isEntering());
    shelf->reloadData();
    director()->runSeconds(0.6);
    EXPECT_FALSE(shelf->isEntering());
    EXPECT_TRUE(shelf->isMoveEnabled());
}

}  // namespace

namespace {

// Drawn for real: the shelf shows its content only inside its view, so a
// tool scrolled up under the counters strip is cut off at the view's top.
TEST_F(ToolShelf, DrawsOnlyInsideTheView) {
    start([] {
        eng::testing::HarnessOptions options;
        options.egl = true;
        return options;
    }());
    eng::FileUtils::getInstance().setResourceRoot(HOSPITAL_RESOURCES_DIR);
    eng::FileUtils::getInstance().setSearchPaths({resources_});
    sizeScale = 0.5f;
    storeBool(keys::kTipLevel1, true);
    if (!harness_->hasGL()) GTEST_SKIP() << "no EGL here";

    eng::Scene* scene = eng::Scene::create();
    scene->addChild(eng::ColorLayer::create(eng::Color4B(255, 255, 255, 255)), -1);
    owner_ = ShelfOwner::create(makeCatalogue(12));
    scene->addChild(owner_, 1);
    layer_ = KR_toolsScrollView::showPopupScrollViewWithDelegate(owner_);
    ASSERT_NE(layer_, nullptr);
    scene->addChild(layer_, 0);
    harness_->run(scene);
    director()->runSeconds(0.6);
    auto* shelf = dynamic_cast<KR_toolsScrollView*>(layer_->getChildByTag(KR_toolsScrollView::kShelfTag));
    ASSERT_NE(shelf, nullptr);

    auto whiteAt = [&](int x, int yFromBottom) {
        std::vector<uint8_t> rgba;
        int width = 0, height = 0;
        EXPECT_TRUE(director()->getRenderer().readPixels(rgba, width, height));
        if (rgba.empty()) return false;
        const size_t at = (static_cast<size_t>(height - 1 - yFromBottom) * width + x) * 4;
        return rgba[at] == 255 && rgba[at + 1] == 255 && rgba[at + 2] == 255;
    };
    // The top row's first tool (centre (40, 290)) shows; nothing above the view.
    EXPECT_FALSE(whiteAt(40, 290));
    EXPECT_TRUE(whiteAt(40, 395));

    // Scrolled up by 100 points the tool spans y = 350 ... 430: only the
    // part below the view's top edge (388) is drawn.
    shelf->setContentOffset(shelf->getContentOffset() + eng::Vec2(0, 100));
    director()->stepFrame();
    EXPECT_FALSE(whiteAt(40, 380));
    EXPECT_TRUE(whiteAt(40, 395));
    EXPECT_TRUE(whiteAt(40, 420));
}

}  // namespace
