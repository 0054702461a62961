// The gems-to-coins exchange and the free-gems offer: the trades, what the
// openers are told, the way to the mini-games, touches beneath and damaged
// stored counts.
#include <climits>

#include "OfferFixture.h"
#include "eng/Director.h"
#include "treatment/KR_CommonTopToolBarLayer.h"
#include "minigames/MiniGameMainPage.h"

namespace {

using offertest::OfferTest;

// One tap on an exchange row. Row 0 gives 30 coins for 10 gems, row 1 gives 300 for 80. With 25
// gems, row 0 turns 50 coins into 80 and leaves 15 gems.
struct ExchangeCase {
    int row;
    int gemsBefore;
    int coinsAfter;  // from 50 coins
    int gemsAfter;
    // True when the gems fall short of the row's price; both counts must then stay as they were.
    bool opensFreeGems;
};

class ExchangeTable : public OfferTest, public ::testing::WithParamInterface<ExchangeCase> {};

TEST_P(ExchangeTable, TradesWithEnoughGemsAndOffersFreeGemsWithTooFew) {
    const ExchangeCase& c = GetParam();
    store(keys::kCoins, 50);
    store(keys::kGems, c.gemsBefore);
    runScene();
    UI_PurchaseCoinsLayer* dialog = openExchange();
    ASSERT_NE(dialog, nullptr);
    // With too few gems the tap takes the dialog off the stage. This reference keeps it alive so
    // that getSelectedRow() can still be read afterwards.
    eng::RefPtr<UI_PurchaseCoinsLayer> keep(dialog);

    tapOn(dialog->getExchangeItem(c.row));
    EXPECT_EQ(dialog->getSelectedRow(), c.row);
    EXPECT_EQ(stored(keys::kCoins), c.coinsAfter);
    EXPECT_EQ(stored(keys::kGems), c.gemsAfter);
    // The checks above may be answered from memory. Reading the file again makes a trade that was
    // never saved fail here.
    reloadFromDisk();
    EXPECT_EQ(stored(keys::kCoins), c.coinsAfter) << "both counts are on disk";
    EXPECT_EQ(stored(keys::kGems), c.gemsAfter);
    EXPECT_EQ(effects("sub_button.wav"), 1);

    if (c.opensFreeGems) {
        EXPECT_FALSE(onStage(dialog));
        EXPECT_EQ(opener_->notices, 0);
        EXPECT_TRUE(opener_->calls.empty()) << "the opener is not told";
        UI_PurchaseGemsLayer* offer = running<UI_PurchaseGemsLayer>();
        ASSERT_NE(offer, nullptr);
        // Opened by the exchange, the offer lies at z 52 and has no listener, unlike the one the
        // toolbar opens at z 110. Closing it therefore tells nobody.
        EXPECT_EQ(offer->getZOrder(), 52);
        EXPECT_EQ(offer->getDelegate(), nullptr);
    } else {
        EXPECT_TRUE(onStage(dialog)) << "the exchange stays open";
        // A trade changes two counts but posts a single coins notice.
        EXPECT_EQ(opener_->notices, 1);
        EXPECT_EQ(opener_->calls, std::vector<std::string>({"coinsSucceeded"}));
        EXPECT_EQ(countOnStage<UI_PurchaseGemsLayer>(), 0);
    }
}

// Each price is tried exactly and one gem short: 10 and 9 for row 0, 80 and 79 for row 1. The 25
// shows that gems left over are kept.
INSTANTIATE_TEST_SUITE_P(Rows, ExchangeTable,
                         ::testing::Values(ExchangeCase{0, 10, 80, 0, false}, ExchangeCase{0, 25, 80, 15, false},
                                           ExchangeCase{1, 80, 350, 0, false}, ExchangeCase{0, 9, 50, 9, true},
                                           ExchangeCase{1, 79, 50, 79, true}));

TEST_F(OfferTest, ExchangeBoardShowsBothRowsAndCloseTellsTheOpenerInOrder) {
    store(keys::kGems, 100);
    runScene();
    UI_PurchaseCoinsLayer* dialog = openExchange();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(pictureOf(dialog->getBoard()), "banzi2.png");
    // Two exchange rows, the close button and the free-coins row.
    ASSERT_EQ(dialog->getMenuItems()->count(), 4u);
    EXPECT_EQ(normalPictureOf(dialog->getCloseItem()), "ui_x1.png");
    EXPECT_EQ(normalPictureOf(dialog->getFreeCoinsItem()), "anniu2_3.png");
    for (int row = 0; row < 2; ++row) {
        eng::MenuItem* item = dialog->getExchangeItem(row);
        ASSERT_NE(item, nullptr);
        // The tag carries the row, 100 for row 0 and 101 for row 1.
        EXPECT_EQ(item->getTag(), 100 + row);
        EXPECT_FLOAT_EQ(item->getPositionY(), row == 0 ? 170 : 95);
        // Coin picture, coins, gem picture, gem price.
        std::vector<std::string> numbers;
        // Keeps only the number labels, in child order, so the coins must be added to the item
        // before the gem price: "30" then "10" for row 0.
        for (eng::Node* child : item->getChildren())
            if (auto* label = dynamic_cast<TZImageLabelSprite*>(child)) numbers.push_back(shown(label));
        EXPECT_EQ(numbers, row == 0 ? std::vector<std::string>({"30", "10"}) : std::vector<std::string>({"300", "80"}));
    }

    // Taps beside the buttons reach nothing beneath.
    director()->tap(eng::Vec2(5, 5));
    director()->tap(centreOf(dialog->getBoard()) + eng::Vec2(-120, 0));
    EXPECT_EQ(beneath_->began, 0);
    EXPECT_TRUE(onStage(dialog));

    // The free-coins row asks the host for a video; the dialog stays.
    tapOn(dialog->getFreeCoinsItem());
    EXPECT_EQ(hostCallCount("loadRewardedVideo"), 1u);
    // Armed means that the next finished video pays. No video finishes in this test, so no coins
    // arrive.
    EXPECT_TRUE(QNHostCallbacks::isVideoRewardArmed());
    EXPECT_TRUE(onStage(dialog));

    tapOn(dialog->getCloseItem());
    EXPECT_FALSE(onStage(dialog));
    // No exchange row was tapped, yet coinsSucceeded stands before coinsClosed. A listener cannot
    // take the first call as proof that coins were bought.
    EXPECT_EQ(opener_->calls, std::vector<std::string>({"coinsSucceeded", "coinsClosed"}));
    // One for the free-coins tap and one for the close tap.
    EXPECT_EQ(effects("sub_button.wav"), 2);
    director()->tap(eng::Vec2(5, 5));
    EXPECT_EQ(beneath_->began, 1) << "after closing, taps reach the screen again";
}

TEST_F(OfferTest, ExchangeWithoutAnOpenerStillTradesAndNotifies) {
    store(keys::kCoins, 0);
    store(keys::kGems, 20);
    runScene();
    // The opener stays in the scene and still observes the coins notice; it is only not handed to
    // the dialog. So it counts both notices while its list of calls stays empty.
    UI_PurchaseCoinsLayer* dialog = openExchange(false);
    ASSERT_NE(dialog, nullptr);
    tapOn(dialog->getExchangeItem(0));
    tapOn(dialog->getExchangeItem(0));
    // Two trades in the same open dialog: 0 + 30 + 30 coins, and 20 - 10 - 10 gems. The second one
    // uses up the last gem.
    EXPECT_EQ(stored(keys::kCoins), 60);
    EXPECT_EQ(stored(keys::kGems), 0);
    EXPECT_EQ(opener_->notices, 2);
    tapOn(dialog->getCloseItem());
    EXPECT_FALSE(onStage(dialog));
    EXPECT_TRUE(opener_->calls.empty());
}

TEST_F(OfferTest, FreeGemsCloseTellsTheOpenerAndGetGoesToTheMiniGames) {
    runScene();
    UI_PurchaseGemsLayer* dialog = openFreeGems();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(pictureOf(dialog->getBoard()), "banzi4.png");
    EXPECT_EQ(normalPictureOf(dialog->getGetItem()), "anniu8.png");
    director()->tap(eng::Vec2(5, 5));
    EXPECT_EQ(beneath_->began, 0);
    tapOn(dialog->getCloseItem());
    EXPECT_FALSE(onStage(dialog));
    // As with the exchange, closing sends the succeeded call first, although no gems were gained.
    EXPECT_EQ(opener_->calls, std::vector<std::string>({"gemsSucceeded", "gemsClosed"}));

    // Empties the record so that the second half can show that the get button adds nothing to it.
    opener_->calls.clear();
    eng::Scene* openerScene = director()->getRunningScene();
    dialog = openFreeGems();
    ASSERT_NE(dialog, nullptr);
    tapOn(dialog->getGetItem());
    // onStage only compares addresses and never follows the pointer, so it may be asked about a
    // dialog that the tap has already destroyed.
    EXPECT_FALSE(onStage(dialog)) << "the offer goes before the hub comes";
    EXPECT_EQ(countOnStage<UI_PurchaseGemsLayer>(), 0);
    director()->runFrames(2);
    ASSERT_NE(director()->getRunningScene(), openerScene);
    EXPECT_NE(running<MiniGameMainPage>(), nullptr);
    EXPECT_TRUE(opener_->calls.empty()) << "going to the mini-games tells nobody";

    // Going back works because the hub was put on top of the opener's scene instead of replacing
    // it. The offer had to leave that scene first, or it would be waiting there now.
    director()->popScene();
    director()->runFrames(2);
    EXPECT_EQ(director()->getRunningScene(), openerScene);
    EXPECT_EQ(countOnStage<UI_PurchaseGemsLayer>(), 0);
    director()->tap(eng::Vec2(5, 5));
    EXPECT_EQ(beneath_->began, 1) << "nothing shields the opener any more";
}

TEST_F(OfferTest, FreeGemsFromTheExchangeOnlyCloses) {
    store(keys::kGems, 0);
    runScene();
    UI_PurchaseCoinsLayer* dialog = openExchange();
    ASSERT_NE(dialog, nullptr);
    // Row 1 costs 80 gems and there are none, so this tap swaps the exchange for the free-gems
    // offer.
    tapOn(dialog->getExchangeItem(1));
    director()->runSeconds(0.3);
    UI_PurchaseGemsLayer* offer = running<UI_PurchaseGemsLayer>();
    ASSERT_NE(offer, nullptr);
    director()->tap(eng::Vec2(5, 5));
    EXPECT_EQ(beneath_->began, 0);
    tapOn(offer->getCloseItem());
    EXPECT_EQ(countOnStage<UI_PurchaseGemsLayer>(), 0);
    EXPECT_TRUE(opener_->calls.empty());
}

// Stored counts that normal play would not leave behind, and what they must be after one tap on
// row 0, which trades 10 gems for 30 coins.
struct BadStore {
    int coins;
    int gems;
    int coinsAfter;
    int gemsAfter;
};

class DamagedCounts : public OfferTest, public ::testing::WithParamInterface<BadStore> {};

// Clamping happens on reading. A trade that goes through writes the corrected numbers: INT_MAX
// gems count as 999999999, and less 10 that is 999999989. A trade that is refused writes nothing,
// so -3 and INT_MAX stay in the store as they were.
TEST_P(DamagedCounts, ExchangeReadsClampedCountsAndNeverLosesGems) {
    const BadStore& c = GetParam();
    store(keys::kCoins, c.coins);
    store(keys::kGems, c.gems);
    runScene();
    UI_PurchaseCoinsLayer* dialog = openExchange();
    ASSERT_NE(dialog, nullptr);
    tapOn(dialog->getExchangeItem(0));
    EXPECT_EQ(stored(keys::kCoins), c.coinsAfter);
    EXPECT_EQ(stored(keys::kGems), c.gemsAfter);
}

INSTANTIATE_TEST_SUITE_P(Stored, DamagedCounts,
                         ::testing::Values(
                             // Negative coins count as 0.
                             BadStore{-500, 10, 30, 0},
                             // Negative gems are too few: nothing is traded.
                             BadStore{40, -3, 40, -3},
                             // Gems beyond the ceiling count as the ceiling.
                             BadStore{0, INT_MAX, 30, 999999989},
                             // Coins at the ceiling: the trade is refused, gems kept.
                             BadStore{INT_MAX, 50, INT_MAX, 50}));

TEST_F(OfferTest, AVideoPaymentOverDamagedCoinsStartsFromZero) {
    store(keys::kCoins, -70);
    runScene();
    VXAutoWarnVideo::getInstance()->menuPlayVideoCallback(nullptr);
    hostCalls().fireCallbackFromThread(host::callbacks::kDidCompleteVideo);
    director()->runFrames(1);
    // -70 counts as 0, so the payment gives 100 and not 30.
    EXPECT_EQ(stored(keys::kCoins), 100);

    store(keys::kCoins, INT_MAX);
    // Each request arms one payment, so the second video has to be asked for again.
    VXAutoWarnVideo::getInstance()->menuPlayVideoCallback(nullptr);
    hostCalls().fireCallback(host::callbacks::kDidCompleteVideo);
    director()->runFrames(1);
    // At the ceiling a video payment is not refused as the exchange is: it brings the stored count
    // down to 999999999.
    EXPECT_EQ(stored(keys::kCoins), 999999999);
}

// The treatment toolbar's plus buttons open the two dialogs on the running
// scene at z 110 with the bar as their listener.
class ToolbarStandIn : public eng::Layer, public WQB_CommonTopToolBarDelegate {
public:
    static ToolbarStandIn* create() { return eng::createAutoreleased<ToolbarStandIn>(); }
    // The bar needs a listener for these two buttons, but the test presses neither, so both stay
    // empty.
    void onToolBarClickSkipCoins() override {}
    void onToolBarClickNextCoins() override {}
};

TEST_F(OfferTest, ToolbarPlusButtonsOpenTheDialogsAndCountersFollowTheExchange) {
    store(keys::kCoins, 5);
    store(keys::kGems, 90);
    runScene();
    ToolbarStandIn* treatment = ToolbarStandIn::create();
    director()->getRunningScene()->addChild(treatment, 1);
    KR_CommonTopToolBarLayer* bar = KR_CommonTopToolBarLayer::create(treatment, true);
    ASSERT_NE(bar, nullptr);
    director()->getRunningScene()->addChild(bar, 2);
    director()->runFrames(1);

    tapOn(bar->getCoinsPlusItem());
    UI_PurchaseCoinsLayer* exchange = running<UI_PurchaseCoinsLayer>();
    ASSERT_NE(exchange, nullptr);
    EXPECT_EQ(exchange->getZOrder(), 110);
    // The bar is a listener of both dialogs. The cast picks the base that this dialog holds, and
    // the gems check below picks the other.
    EXPECT_EQ(exchange->getDelegate(), static_cast<UI_PurchaseCoinsDelegate*>(bar));
    director()->runSeconds(0.3);
    // Row 1 turns 5 coins and 90 gems into 305 and 10. The bar's labels get 0.35 seconds to reach
    // those numbers.
    tapOn(exchange->getExchangeItem(1));
    director()->runSeconds(0.35);
    EXPECT_EQ(shown(bar->getCoinsLabel()), "305") << "the bar counts while the exchange is open";
    EXPECT_EQ(shown(bar->getGemsLabel()), "10");
    tapOn(exchange->getCloseItem());

    tapOn(bar->getGemsPlusItem());
    UI_PurchaseGemsLayer* offer = running<UI_PurchaseGemsLayer>();
    ASSERT_NE(offer, nullptr);
    EXPECT_EQ(offer->getZOrder(), 110);
    EXPECT_EQ(offer->getDelegate(), static_cast<UI_PurchaseGemsDelegate*>(bar));
    director()->runSeconds(0.3);
    // Written straight to the store, so nothing announces it. The label can only reach 12 if the
    // bar reads the store again when the offer closes.
    store(keys::kGems, 12);  // won meanwhile, without a notice
    tapOn(offer->getCloseItem());
    director()->runSeconds(0.35);
    EXPECT_EQ(shown(bar->getGemsLabel()), "12") << "closing the offer refreshes the bar";
}

}  // namespace

namespace {

// Drawn for real over a white screen: the dim covers the window, the board
// sits in the middle, and the screenshot is kept for a look.
TEST_F(OfferTest, TheExchangeIsDrawnOverADimmedScreen) {
    restart(windowOf(320, 480, true));
    // After the restart a GL context may still be missing; without one there are no pixels to
    // read, so the test skips instead of failing.
    if (!harness_->hasGL()) GTEST_SKIP() << "no EGL here";
    store(keys::kGems, 10);
    eng::Scene* scene = eng::Scene::create();
    scene->addChild(eng::ColorLayer::create(eng::Color4B(255, 255, 255, 255)), 0);
    harness_->run(scene);
    UI_PurchaseCoinsLayer* dialog = UI_PurchaseCoinsLayer::create(nullptr);
    ASSERT_NE(dialog, nullptr);
    scene->addChild(dialog, 110);
    director()->runSeconds(0.5);

    std::vector<uint8_t> rgba;
    int width = 0, height = 0;
    ASSERT_TRUE(director()->getRenderer().readPixels(rgba, width, height));
    ASSERT_EQ(width, 320);
    // Four bytes a pixel with red first, and rows counted from the top. At width 320, (5, 5) is
    // byte (5 * 320 + 5) * 4 = 6420. Red alone is enough, because white dimmed by black stays
    // grey.
    auto red = [&](int x, int yFromTop) { return static_cast<int>(rgba[(static_cast<size_t>(yFromTop) * width + x) * 4]); };
    // White dimmed by black at 150 / 255: about 105.
    EXPECT_NEAR(red(5, 5), 105, 3) << "the dim layer";
    // A point near the bottom as well, so a dim layer that is too short is noticed.
    EXPECT_NEAR(red(5, 475), 105, 3);
    // 216 is measured from the bottom edge as scene positions are; taken from 480 it becomes row
    // 264 from the top.
    EXPECT_NE(red(160, 480 - 216), 105) << "the board";

    std::filesystem::create_directories(OFFER_TEST_OUTPUT_DIR);
    // The picture is only for people to look at: if it cannot be built or saved, no check fails.
    if (eng::Image* shot = eng::Image::createWithRGBA(width, height, rgba))
        shot->saveToFile(std::string(OFFER_TEST_OUTPUT_DIR) + "/exchange.png", true);
}

}  // namespace
