// The tool preparation: the board's needed and owned counts, buying with
// enough and too few coins (what reaches the disk, the notification), the
// guided first visit, raising the board, the ready tip and the way out to
// the room, and a room without a tool list.
#include <string>
#include <vector>

#include "PrepFixture.h"
#include "dialogs/UI_CoinsNotEnoughDialog.h"
#include "dialogs/UI_PrepareOkTip.h"
#include "eng/TextLabel.h"
#include "hospital/KR_HallScene.h"
#include "hospital/KR_PrepareToolsScene.h"
#include "treatment/KR_IntravenousScene.h"
#include "treatment/KR_TreatmentStandIn.h"
#include "treatment/KR_ButtNeedleScene.h"
#include "treatment/KR_InjectionScene.h"
#include "treatment/KR_TreatmentSceneFrame.h"
#include "eng/Log.h"
#include "treatment/KR_OralinjectionScene.h"
#include "hospital/KR_toolsScrollView.h"
#include "kit/base/VXPopLayer.h"

namespace {

class Prepare : public preptest::PrepTest {
protected:
    // Runs a new preparation for `door` and lets the shelf's entry move end.
    KR_PrepareToolsScene* showPrep(int door) {
        setDoor(door);
        eng::Scene* scene = KR_PrepareToolsScene::scene();
        EXPECT_NE(scene, nullptr);
        if (!scene) return nullptr;
        harness_->run(scene);
        director()->runSeconds(0.7);
        return running<KR_PrepareToolsScene>();
    }

    static std::string ownedText(KR_PrepareToolsScene* prep, int position) {
        eng::Sprite* cell = prep->getBoardCell(position);
        auto* label = cell ? dynamic_cast<eng::TextLabel*>(cell->getChildByTag(KR_PrepareToolsScene::kOwnedLabelTag))
                           : nullptr;
        return label ? label->getString() : "<none>";
    }
    static eng::Color3B ownedColour(KR_PrepareToolsScene* prep, int position) {
        eng::Sprite* cell = prep->getBoardCell(position);
        eng::Node* label = cell ? cell->getChildByTag(KR_PrepareToolsScene::kOwnedLabelTag) : nullptr;
        return label ? label->getColor() : eng::Color3B(1, 2, 3);
    }
    static int ticks(KR_PrepareToolsScene* prep, int position) {
        int n = 0;
        if (eng::Sprite* cell = prep->getBoardCell(position))
            for (eng::Node* child : cell->getChildren())
                if (pictureOf(child) == "duihao.png") ++n;
        return n;
    }
    static std::string neededText(KR_PrepareToolsScene* prep, int position) {
        if (eng::Sprite* cell = prep->getBoardCell(position))
            for (eng::Node* child : cell->getChildren())
                if (auto* label = dynamic_cast<eng::TextLabel*>(child); label && label->getTag() != KR_PrepareToolsScene::kOwnedLabelTag)
                    return label->getString();
        return "<none>";
    }
    // Taps the shelf item of catalogue position `position` and lets the
    // flight end.
    void buy(KR_PrepareToolsScene* prep, int position) {
        eng::MenuItem* item = prep->getShelfItem(position);
        ASSERT_NE(item, nullptr) << position;
        tapOn(item);
        director()->runSeconds(1.2);
    }
    static bool sameColour(const eng::Color3B& a, const eng::Color3B& b) { return a.r == b.r && a.g == b.g && a.b == b.b; }
    UI_PrepareOkTip* tipOf(KR_PrepareToolsScene* prep) {
        for (eng::Node* child : prep->getTipLayer()->getChildren())
            if (auto* tip = dynamic_cast<UI_PrepareOkTip*>(child)) return tip;
        return nullptr;
    }
};

const eng::Color3B kRed(255, 0, 0), kGreen(0, 255, 0);

TEST_F(Prepare, TheBoardCountsEachToolOnceInCatalogueOrder) {
    makeCatalogue(8);
    makeRooms({{5, 3, 3}});
    store(ownedKey(3).c_str(), 2);
    store(ownedKey(7).c_str(), 4);
    KR_PrepareToolsScene* prep = showPrep(1);
    ASSERT_NE(prep, nullptr);

    ASSERT_EQ(prep->getNeededTools()->count(), 2u);
    auto* first = prep->getNeededTools()->objectAtAs<KW_NeedToolOb>(0);
    auto* second = prep->getNeededTools()->objectAtAs<KW_NeedToolOb>(1);
    EXPECT_EQ(first->index, 3);
    EXPECT_EQ(first->count, 2);
    EXPECT_EQ(second->index, 5);
    EXPECT_EQ(second->count, 1);
    EXPECT_EQ(prep->bMaterialNeedNum(3), 2);
    EXPECT_EQ(prep->bMaterialNeedNum(1), 0);

    // Needed cells fill the top row from the left; the others the lower rows.
    const float s = prep->getImageScale();
    ASSERT_EQ(prep->getBoardCells()->count(), 8u);
    EXPECT_EQ(pictureOf(prep->getBoardCell(2)), "yuan2.png");
    EXPECT_EQ(prep->getBoardCell(2)->getPosition(), eng::Vec2(126 * s, 730 * s));
    EXPECT_EQ(pictureOf(prep->getBoardCell(4)), "yuan2.png");
    EXPECT_EQ(prep->getBoardCell(4)->getPosition(), eng::Vec2(256 * s, 730 * s));
    const int others[] = {0, 1, 3, 5, 6, 7};
    for (int m = 0; m < 6; ++m) {
        eng::Sprite* cell = prep->getBoardCell(others[m]);
        EXPECT_EQ(pictureOf(cell), "yuan1.png") << others[m];
        EXPECT_EQ(cell->getPosition(), eng::Vec2((m % 4) * 130 * s + 126 * s, 430 * s - (m / 4) * 128 * s)) << m;
        EXPECT_EQ(cell->getTag(), 10000 + others[m]);
        EXPECT_EQ(neededText(prep, others[m]), "/0");
        EXPECT_TRUE(sameColour(ownedColour(prep, others[m]), kGreen));
        EXPECT_EQ(ticks(prep, others[m]), 0);
    }
    EXPECT_EQ(ownedText(prep, 6), "4");

    // Owning both pieces of a tool needed twice: green with a tick; the one
    // missing piece of tool 5: red.
    EXPECT_EQ(neededText(prep, 2), "/2");
    EXPECT_EQ(ownedText(prep, 2), "2");
    EXPECT_TRUE(sameColour(ownedColour(prep, 2), kGreen));
    EXPECT_EQ(ticks(prep, 2), 1);
    EXPECT_EQ(neededText(prep, 4), "/1");
    EXPECT_EQ(ownedText(prep, 4), "0");
    EXPECT_TRUE(sameColour(ownedColour(prep, 4), kRed));
    EXPECT_EQ(ticks(prep, 4), 0);
    EXPECT_FALSE(prep->bAllMaterialsPrepared());
}

TEST_F(Prepare, BuyingPutsCoinsAndPieceOnDiskTogetherAndTellsTheCounters) {
    storeBool(keys::kTipLevel1, true);  // not the guided visit: every tool is for sale
    makeCatalogue(8, 5);
    makeRooms({{1, 1, 2}});
    store(keys::kCoins, 12);
    KR_PrepareToolsScene* prep = showPrep(1);
    ASSERT_NE(prep, nullptr);
    eng::RefPtr<NotificationCounter> heard(new NotificationCounter(notes::kCoinsChanged));
    heard->release();

    buy(prep, 0);
    EXPECT_EQ(onDisk(keys::kCoins), "7");
    EXPECT_EQ(onDisk(ownedKey(1)), "1");
    EXPECT_EQ(heard->count, 1);
    EXPECT_EQ(shown(prep->getCoinsLabel()), "7") << "the counter ends on the new balance";
    EXPECT_EQ(prep->getCoins(), 7);
    EXPECT_EQ(ownedText(prep, 0), "1");
    EXPECT_TRUE(sameColour(ownedColour(prep, 0), kRed)) << "one of two pieces";
    EXPECT_EQ(effects("sub_button.wav"), 1);

    // A price equal to the balance is bought and leaves 0 coins... after
    // another piece of the same tool.
    store(keys::kCoins, 5);
    buy(prep, 0);
    EXPECT_EQ(onDisk(keys::kCoins), "0");
    EXPECT_EQ(onDisk(ownedKey(1)), "2");
    EXPECT_TRUE(sameColour(ownedColour(prep, 0), kGreen));
    EXPECT_EQ(ticks(prep, 0), 1);

    // Too few coins: nothing is written, nothing told, the board unchanged.
    store(keys::kCoins, 4);
    buy(prep, 1);
    EXPECT_EQ(onDisk(keys::kCoins), "4");
    EXPECT_EQ(onDisk(ownedKey(2)), "");
    EXPECT_EQ(heard->count, 2);
    EXPECT_EQ(ownedText(prep, 1), "0");
    // ... but the not-enough-coins dialog opens over the scene; closing it
    // lets the shelf take taps again.
    UI_CoinsNotEnoughDialog* notEnough = running<UI_CoinsNotEnoughDialog>();
    ASSERT_NE(notEnough, nullptr);
    EXPECT_FALSE(notEnough->isGems());
    EXPECT_EQ(notEnough->getZOrder(), UI_CoinsNotEnoughDialog::kPrepareZ);
    tapOn(notEnough->getCloseItem());
    director()->stepFrame();
    EXPECT_EQ(running<UI_CoinsNotEnoughDialog>(), nullptr);

    // More than needed: still sold, still one tick.
    store(keys::kCoins, 5);
    buy(prep, 0);
    EXPECT_EQ(onDisk(ownedKey(1)), "3");
    EXPECT_EQ(ownedText(prep, 0), "3");
    EXPECT_EQ(ticks(prep, 0), 1);
}

TEST_F(Prepare, ADamagedStoreNeitherSellsOnCreditNorOverflowsACount) {
    storeBool(keys::kTipLevel1, true);
    makeCatalogue(4, 0, {10, -30, 10, 10});
    makeRooms({{3}});
    store(keys::kCoins, -50);
    store(ownedKey(1).c_str(), 2147483647);
    KR_PrepareToolsScene* prep = showPrep(1);
    ASSERT_NE(prep, nullptr);
    EXPECT_EQ(shown(prep->getCoinsLabel()), "0");
    EXPECT_EQ(ownedText(prep, 0), "999999");

    buy(prep, 0);  // 10 coins: a debt is no balance
    EXPECT_EQ(onDisk(keys::kCoins), "-50");
    EXPECT_EQ(onDisk(ownedKey(1)), "2147483647");
    ASSERT_NE(running<UI_CoinsNotEnoughDialog>(), nullptr) << "too few coins";
    running<UI_CoinsNotEnoughDialog>()->clickClose();
    director()->stepFrame();

    buy(prep, 1);  // a negative price is free, and pays nothing out
    EXPECT_EQ(onDisk(keys::kCoins), "0");
    EXPECT_EQ(onDisk(ownedKey(2)), "1");

    // At the ceiling no piece can be added: the purchase is refused and
    // the coins stay.
    store(keys::kCoins, 100);
    buy(prep, 0);
    EXPECT_EQ(onDisk(ownedKey(1)), "2147483647") << "never wrapped";
    EXPECT_EQ(onDisk(keys::kCoins), "100") << "no coins for a piece that cannot be added";
    EXPECT_EQ(ownedText(prep, 0), "999999");
    EXPECT_EQ(running<UI_CoinsNotEnoughDialog>(), nullptr);

    // One below the ceiling the last piece is sold and the count stops there.
    store(ownedKey(1).c_str(), 999998);
    buy(prep, 0);
    EXPECT_EQ(onDisk(ownedKey(1)), "999999");
    EXPECT_EQ(onDisk(keys::kCoins), "90");
    buy(prep, 0);
    EXPECT_EQ(onDisk(ownedKey(1)), "999999");
    EXPECT_EQ(onDisk(keys::kCoins), "90");
}

TEST_F(Prepare, TheGuidedFirstVisitSellsOnlyTheNextMissingTool) {
    makeCatalogue(8, 10);
    makeRooms({{6, 2}});
    KR_PrepareToolsScene* prep = showPrep(1);
    ASSERT_NE(prep, nullptr);
    KR_toolsScrollView* shelf = prep->getShelf();
    ASSERT_NE(shelf, nullptr);

    // Tool 2 comes first in catalogue order: only its item is on.
    for (int position = 0; position < 8; ++position)
        EXPECT_EQ(prep->getShelfItem(position)->isEnabled(), position == 1) << position;
    EXPECT_TRUE(prep->getGuideArrow()->isVisible());
    EXPECT_EQ(prep->getGuideArrow()->getParent(), shelf->getContainer());

    buy(prep, 5);  // grey: nothing happens
    EXPECT_EQ(onDisk(keys::kCoins), "200");
    EXPECT_EQ(onDisk(ownedKey(6)), "");

    // A touch of the scene's own (the counters strip) switches the shelf off
    // while it is down; afterwards the guide still holds.
    const eng::Vec2 strip = centreOf(prep->getTopStrip());
    director()->touchDown(0, strip);
    director()->stepFrame();
    EXPECT_TRUE(prep->isOutsideTouch());
    EXPECT_FALSE(prep->getShelfItem(1)->isEnabled());
    director()->touchUp(0, strip);
    director()->stepFrame();
    EXPECT_FALSE(prep->isOutsideTouch());
    EXPECT_TRUE(prep->getShelfItem(1)->isEnabled());
    EXPECT_FALSE(prep->getShelfItem(5)->isEnabled()) << "the guided visit still sells only the next tool";
    buy(prep, 5);
    EXPECT_EQ(onDisk(ownedKey(6)), "");

    buy(prep, 1);
    EXPECT_EQ(onDisk(ownedKey(2)), "1");
    EXPECT_EQ(onDisk(keys::kCoins), "190");
    for (int position = 0; position < 8; ++position)
        EXPECT_EQ(prep->getShelfItem(position)->isEnabled(), position == 5) << position;

    buy(prep, 5);
    EXPECT_EQ(onDisk(ownedKey(6)), "1");
    // Everything owned: every item grey and off, the arrow gone, the tip up.
    for (int position = 0; position < 8; ++position) EXPECT_FALSE(prep->getShelfItem(position)->isEnabled());
    EXPECT_FALSE(prep->getGuideArrow()->isVisible());
    EXPECT_TRUE(prep->isReadyTipShown());
    EXPECT_NE(tipOf(prep), nullptr);
}

TEST_F(Prepare, ALaterVisitSellsEveryToolAlsoAfterTheTip) {
    storeBool(keys::kTipLevel1, true);
    makeCatalogue(8, 10);
    makeRooms({{3}});
    KR_PrepareToolsScene* prep = showPrep(1);
    ASSERT_NE(prep, nullptr);
    for (int position = 0; position < 8; ++position) EXPECT_TRUE(prep->getShelfItem(position)->isEnabled());
    buy(prep, 2);
    ASSERT_NE(tipOf(prep), nullptr);
    EXPECT_TRUE(prep->getShelfItem(7)->isEnabled());
}

TEST_F(Prepare, BuyingTheLastPieceShowsTheTipOnceAfterAPause) {
    makeCatalogue(4, 10);
    makeRooms({{1}});
    KR_PrepareToolsScene* prep = showPrep(1);
    ASSERT_NE(prep, nullptr);
    EXPECT_FALSE(prep->isReadyTipShown());
    tapOn(prep->getShelfItem(0));
    EXPECT_TRUE(prep->isReadyTipShown());
    EXPECT_EQ(tipOf(prep), nullptr);
    director()->runSeconds(0.25);
    UI_PrepareOkTip* tip = tipOf(prep);
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->getZOrder(), 150);
    EXPECT_FALSE(tip->getFlag());
    director()->runSeconds(0.8);
    EXPECT_EQ(hostCallCount("loadChartBoost"), 1u);
    // The tip's shield swallows a tap on the shelf; a later purchase (had
    // there been one) would not show the tip again.
    tapOn(prep->getShelfItem(0));
    EXPECT_EQ(onDisk(ownedKey(1)), "1");
    prep->tipAnimationUpdate();
    director()->runSeconds(0.3);
    int tips = 0;
    for (eng::Node* child : prep->getTipLayer()->getChildren()) tips += dynamic_cast<UI_PrepareOkTip*>(child) ? 1 : 0;
    EXPECT_EQ(tips, 1);
}

class PrepareRoom : public Prepare, public ::testing::WithParamInterface<int> {};

TEST_P(PrepareRoom, TheTipsOkLeadsToTheRoomsTreatment) {
    const int door = GetParam();
    loadShippedData();
    // Every tool of every room owned already: the tip comes at once.
    for (int n = 1; n <= 12; ++n)
        if (auto* tool = GameSharedService::getGameInstance()->toolCatalogue->objectAtAs<KR_ToolInfoClass>(n - 1))
            store(tool->getKeyName().c_str(), 3);
    KR_PrepareToolsScene* prep = showPrep(door);
    ASSERT_NE(prep, nullptr);
    EXPECT_GT(prep->getNeededTools()->count(), 0u);
    UI_PrepareOkTip* tip = tipOf(prep);
    ASSERT_NE(tip, nullptr);
    director()->runSeconds(0.3);
    tapOn(tip->getOkItem());
    director()->stepFrame();
    if (door == 1) {
        // Room 1 plays its own treatment, the buttock injection.
        EXPECT_NE(running<KR_ButtNeedleScene>(), nullptr);
        EXPECT_EQ(running<KR_TreatmentStandIn>(), nullptr);
        EXPECT_EQ(director()->getSceneCount(), 1u);
        return;
    }
    if (door == 3) {
        // Room 3 plays its own treatment, the blood draw.
        EXPECT_NE(running<KR_InjectionScene>(), nullptr);
        EXPECT_EQ(running<KR_TreatmentStandIn>(), nullptr);
        EXPECT_EQ(director()->getSceneCount(), 1u);
        return;
    }
    if (door == 2) {
        // Room 2 plays its own treatment, the intravenous drip.
        EXPECT_NE(running<KR_IntravenousScene>(), nullptr);
        EXPECT_EQ(running<KR_TreatmentStandIn>(), nullptr);
        EXPECT_EQ(director()->getSceneCount(), 1u);
        return;
    }
    if (door == 4) {
        // Room 4 starts with the oral medicine.
        EXPECT_NE(running<KR_OralinjectionScene>(), nullptr);
        EXPECT_EQ(running<KR_TreatmentStandIn>(), nullptr);
        EXPECT_EQ(director()->getSceneCount(), 1u);
        return;
    }
    KR_TreatmentStandIn* room = running<KR_TreatmentStandIn>();
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(room->getDoor(), door);
    EXPECT_EQ(director()->getSceneCount(), 1u);

    // The stand-in leads back to a new hall.
    tapOn(room->getBackItem());
    director()->stepFrame();
    EXPECT_NE(running<KR_HallScene>(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Rooms, PrepareRoom, ::testing::Values(1, 2, 3, 4));

// A treatment scene whose layer cannot be made answers no scene at all;
// the child stays on the preparation rather than in a background with no
// way out.
TEST_F(Prepare, ATreatmentThatCannotBeBuiltKeepsThePreparation) {
    makeCatalogue(4, 10);
    makeRooms({{}});
    KR_PrepareToolsScene::setTreatmentSceneFactory(
        [](int) { return KR_TreatmentSceneFrame::assembleScene(nullptr); });
    KR_PrepareToolsScene* prep = showPrep(1);
    ASSERT_NE(prep, nullptr);
    UI_PrepareOkTip* tip = tipOf(prep);
    ASSERT_NE(tip, nullptr);
    director()->runSeconds(0.3);
    eng::LogCapture log;
    tapOn(tip->getOkItem());
    director()->runSeconds(0.5);
    EXPECT_EQ(running<KR_PrepareToolsScene>(), prep);
    EXPECT_EQ(director()->getSceneCount(), 1u);
    EXPECT_EQ(log.count("tool preparation: the treatment of room 1 could not be built"), 1);
}

TEST_F(Prepare, ARoomWithoutAToolListIsReadyAtOnce) {
    for (int door : {0, 7}) {  // outside the table: the lookup answers null
        loadShippedData();
        KR_PrepareToolsScene* prep = showPrep(door);
        ASSERT_NE(prep, nullptr) << door;
        EXPECT_EQ(prep->getNeededTools()->count(), 0u);
        ASSERT_EQ(prep->getBoardCells()->count(), 12u);
        for (int position = 0; position < 12; ++position)
            EXPECT_EQ(pictureOf(prep->getBoardCell(position)), "yuan1.png");
        UI_PrepareOkTip* tip = tipOf(prep);
        ASSERT_NE(tip, nullptr) << "the tip is scheduled as soon as the scene is on stage";
        director()->runSeconds(0.3);
        tapOn(tip->getOkItem());
        director()->stepFrame();
        EXPECT_EQ(running<KR_PrepareToolsScene>(), prep) << "a room with no treatment stays where it is";
        EXPECT_EQ(tipOf(prep), nullptr);
    }
    // No tables loaded at all.
    GameSharedService::resetForTests();
    KR_PrepareToolsScene* bare = showPrep(1);
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->getBoardCells()->count(), 0u);
    EXPECT_NE(tipOf(bare), nullptr);
}

TEST_F(Prepare, TheBoardRisesOverAShieldAndGoesBackDown) {
    makeCatalogue(8, 10);
    makeRooms({{1}});
    KR_PrepareToolsScene* prep = showPrep(1);
    ASSERT_NE(prep, nullptr);
    TZTouchableSprite* board = prep->getBoard();
    const eng::Vec2 rest = board->getPosition();
    EXPECT_EQ(board->getParent(), prep->getBoardLayer());

    const float boardTop = board->convertToWorldSpace(eng::Vec2(0, board->getContentSize().height)).y;
    director()->tap(eng::Vec2(160, boardTop - 10));
    EXPECT_TRUE(prep->isBoardBusy());
    director()->tap(eng::Vec2(160, boardTop - 10));  // ignored while it moves
    director()->runSeconds(0.3);
    EXPECT_TRUE(prep->isBoardRaised());
    EXPECT_FALSE(prep->isBoardBusy());
    auto* shield = dynamic_cast<VXUI::VXPopLayer*>(prep->getRaiseLayer()->getChildByTag(KR_PrepareToolsScene::kRaiseShieldTag));
    ASSERT_NE(shield, nullptr);
    EXPECT_EQ(board->getParent(), shield);
    EXPECT_FALSE(prep->getShelf()->isMoveEnabled());
    const float s = prep->getImageScale();
    EXPECT_NEAR(prep->getBoardLayer()->convertToNodeSpace(board->convertToWorldSpace(
                    eng::Vec2(board->getContentSize().width / 2, board->getContentSize().height))).y,
                480 - 70 * s, 0.5f);

    // The shield swallows a tap on the shelf.
    tapOn(prep->getShelfItem(0));
    EXPECT_EQ(onDisk(ownedKey(1)), "");

    // A tap on the raised board takes it down.
    tapOn(prep->getBoardCell(0));
    director()->runSeconds(0.3);
    EXPECT_FALSE(prep->isBoardRaised());
    EXPECT_EQ(board->getParent(), prep->getBoardLayer());
    EXPECT_NEAR(board->getPositionX(), rest.x, 0.01f);
    EXPECT_NEAR(board->getPositionY(), rest.y, 0.01f);
    EXPECT_EQ(prep->getRaiseLayer()->getChildrenCount(), 0u);
    EXPECT_TRUE(prep->getShelf()->isMoveEnabled());
}

TEST_F(Prepare, AToolTheRoomDoesNotNeedLandsOnTheRaisedBoard) {
    storeBool(keys::kTipLevel1, true);
    makeCatalogue(8, 10);
    makeRooms({{1}});
    KR_PrepareToolsScene* prep = showPrep(1);
    ASSERT_NE(prep, nullptr);
    tapOn(prep->getShelfItem(6));
    EXPECT_EQ(onDisk(ownedKey(7)), "1");
    EXPECT_EQ(prep->getFlyLayer()->getChildrenCount(), 1u) << "the tool flies";
    director()->runSeconds(0.3);
    EXPECT_TRUE(prep->isBoardRaised()) << "raised without a tap";
    director()->runSeconds(0.7);
    EXPECT_EQ(prep->getFlyLayer()->getChildrenCount(), 0u) << "landed";
    director()->runSeconds(0.3);
    EXPECT_FALSE(prep->isBoardRaised()) << "down again by itself";
    EXPECT_EQ(prep->getBoard()->getParent(), prep->getBoardLayer());
    EXPECT_EQ(ownedText(prep, 6), "1");
}

// The raised board's state as a child would see it come to rest.
void expectBoardAtRest(KR_PrepareToolsScene* prep, const eng::Vec2& rest, const char* when) {
    TZTouchableSprite* board = prep->getBoard();
    EXPECT_FALSE(prep->isBoardRaised()) << when;
    EXPECT_FALSE(prep->isBoardBusy()) << when;
    EXPECT_EQ(board->getParent(), prep->getBoardLayer()) << when;
    EXPECT_NEAR(board->getPositionX(), rest.x, 0.01f) << when;
    EXPECT_NEAR(board->getPositionY(), rest.y, 0.01f) << when;
    EXPECT_EQ(prep->getRaiseLayer()->getChildrenCount(), 0u) << when << ": shield and dim layer gone";
    EXPECT_TRUE(prep->getShelf()->isMoveEnabled()) << when;
    EXPECT_TRUE(board->isTouchEnabled()) << when;
}

// A bought tool's flight that lands on a raised board takes it down; so
// does a tap on it. When two of these come together the board goes down
// once and comes to rest as after one.
TEST_F(Prepare, TwoLoweringsTogetherBringTheBoardDownOnce) {
    storeBool(keys::kTipLevel1, true);
    makeCatalogue(8, 10);
    makeRooms({{1, 1, 1, 2, 2, 2}});
    store(keys::kCoins, 1000);
    KR_PrepareToolsScene* prep = showPrep(1);
    ASSERT_NE(prep, nullptr);
    TZTouchableSprite* board = prep->getBoard();
    const eng::Vec2 rest = board->getPosition();
    const float boardTop = board->convertToWorldSpace(eng::Vec2(0, board->getContentSize().height)).y;
    const eng::Vec2 onBoard(160, boardTop - 10);

    struct Race {
        const char* name;
        int flights;        // needed tools bought one after the other
        bool tapAsItLands;  // the child taps the raised board just before the landing
    };
    const Race races[] = {{"a tap as the flight lands", 1, true}, {"two flights landing together", 2, false}};
    for (const Race& race : races) {
        for (int n = 0; n < race.flights; ++n) tapOn(prep->getShelfItem(n));
        director()->tap(onBoard);  // raised by hand while the tools fly
        director()->runSeconds(0.7);  // the flights land 0.9 s after their purchase
        ASSERT_TRUE(prep->isBoardRaised()) << race.name;
        ASSERT_EQ(prep->getFlyLayer()->getChildrenCount(), static_cast<size_t>(race.flights)) << race.name;
        if (race.tapAsItLands) {
            tapOn(prep->getBoardCell(0));
            EXPECT_TRUE(prep->isBoardBusy()) << race.name << ": going down";
        }
        director()->runSeconds(0.3);
        EXPECT_EQ(prep->getFlyLayer()->getChildrenCount(), 0u) << race.name << ": landed";
        director()->runSeconds(0.5);
        expectBoardAtRest(prep, rest, race.name);

        // The next tap raises it as usual, and the one after lowers it.
        director()->tap(onBoard);
        director()->runSeconds(0.3);
        EXPECT_TRUE(prep->isBoardRaised()) << race.name;
        tapOn(prep->getBoardCell(0));
        director()->runSeconds(0.3);
        expectBoardAtRest(prep, rest, race.name);
    }
}

TEST_F(Prepare, TheBoardRisesASecondTimeToTheSamePlaceOverOneShield) {
    makeCatalogue(8, 10);
    makeRooms({{1}});
    KR_PrepareToolsScene* prep = showPrep(1);
    ASSERT_NE(prep, nullptr);
    TZTouchableSprite* board = prep->getBoard();
    const eng::Vec2 rest = board->getPosition();
    const float boardTop = board->convertToWorldSpace(eng::Vec2(0, board->getContentSize().height)).y;
    const auto raisedTop = [&] {
        return prep->getBoardLayer()
            ->convertToNodeSpace(board->convertToWorldSpace(
                eng::Vec2(board->getContentSize().width / 2, board->getContentSize().height)))
            .y;
    };

    float firstTop = 0;
    for (int round = 1; round <= 2; ++round) {
        const std::string when = "round " + std::to_string(round);
        director()->tap(eng::Vec2(160, boardTop - 10));
        director()->runSeconds(0.4);
        ASSERT_TRUE(prep->isBoardRaised()) << when;
        size_t shields = 0;
        for (eng::Node* child : prep->getRaiseLayer()->getChildren())
            shields += dynamic_cast<VXUI::VXPopLayer*>(child) ? 1 : 0;
        EXPECT_EQ(shields, 1u) << when;
        EXPECT_EQ(prep->getRaiseLayer()->getChildrenCount(), 2u) << when << ": the shield and one dim layer";
        EXPECT_EQ(board->getParent(), prep->getRaiseLayer()->getChildByTag(KR_PrepareToolsScene::kRaiseShieldTag));
        if (round == 1) firstTop = raisedTop();
        EXPECT_NEAR(raisedTop(), firstTop, 0.5f) << when;

        // The shield still keeps the shelf from selling.
        tapOn(prep->getShelfItem(0));
        EXPECT_EQ(onDisk(ownedKey(1)), "") << when;

        tapOn(prep->getBoardCell(0));
        director()->runSeconds(0.4);
        expectBoardAtRest(prep, rest, when.c_str());
    }
}

// The pulse that ends the other kind of flight: the flying copy goes, the
// board picture pulses, and a raised board comes down afterwards.
TEST_F(Prepare, ThePulsingFlightEndLowersARaisedBoardAfterThePulse) {
    makeCatalogue(8, 10);
    makeRooms({{1}});
    KR_PrepareToolsScene* prep = showPrep(1);
    ASSERT_NE(prep, nullptr);
    const eng::Vec2 rest = prep->getBoard()->getPosition();
    const float boardTop = prep->getBoard()->convertToWorldSpace(eng::Vec2(0, prep->getBoard()->getContentSize().height)).y;
    director()->tap(eng::Vec2(160, boardTop - 10));
    director()->runSeconds(0.3);
    ASSERT_TRUE(prep->isBoardRaised());

    eng::Sprite* flying = eng::Sprite::create("tool_syringe.png");
    ASSERT_NE(flying, nullptr);
    prep->getFlyLayer()->addChild(flying);
    eng::Node* picture = prep->getBoardCell(0)->getChildByTag(KR_PrepareToolsScene::kCellPictureTag);
    ASSERT_NE(picture, nullptr);
    prep->coinsDeduceAnimationEnd(flying, picture);
    EXPECT_EQ(prep->getFlyLayer()->getChildrenCount(), 0u);
    director()->runSeconds(0.3);
    EXPECT_NEAR(picture->getScale(), 0.6f, 1e-3);
    director()->runSeconds(0.3);
    EXPECT_NEAR(picture->getScale(), 0.4f, 1e-3);
    EXPECT_TRUE(prep->isBoardRaised()) << "still up during the rest";
    EXPECT_FALSE(prep->isBoardBusy());
    director()->runSeconds(0.35);
    EXPECT_TRUE(prep->isBoardBusy()) << "going down";
    director()->runSeconds(0.3);
    expectBoardAtRest(prep, rest, "after the pulse");

    // On a resting board it pulses and leaves the board where it is.
    prep->coinsDeduceAnimationEnd(nullptr, picture);
    director()->runSeconds(1.2);
    expectBoardAtRest(prep, rest, "pulse on a resting board");
}

// Taking the room's pieces in the preparation: a tool owned in full gives
// its needed pieces, a tool owned short keeps what it has; the room's make
// key is set; all in one flush.
TEST_F(Prepare, DeducingTakesThePiecesOfToolsOwnedInFullAndMarksTheRoom) {
    makeCatalogue(4, 10);
    makeRooms({{1, 1, 2, 3}});
    store(ownedKey(1).c_str(), 5);
    store(ownedKey(2).c_str(), 1);
    store(ownedKey(3).c_str(), 0);
    store(ownedKey(4).c_str(), 7);
    KR_PrepareToolsScene* prep = showPrep(1);
    ASSERT_NE(prep, nullptr);
    prep->deduceTheMaterialsNum();
    EXPECT_EQ(onDisk(ownedKey(1)), "3") << "needed twice, owned five times";
    EXPECT_EQ(onDisk(ownedKey(2)), "0");
    EXPECT_EQ(onDisk(ownedKey(3)), "0") << "owned short: nothing taken, never below 0";
    EXPECT_EQ(onDisk(ownedKey(4)), "7") << "not needed";
    EXPECT_EQ(onDisk("ROOM_1"), "true");

    // A damaged count is read within its range first.
    store(ownedKey(1).c_str(), -4);
    prep->deduceTheMaterialsNum();
    EXPECT_EQ(onDisk(ownedKey(1)), "-4") << "a debt gives nothing and is left as stored";
}

TEST_F(Prepare, ATouchFromTheAdStripOverTheShelfNeitherScrollsNorBuys) {
    storeBool(keys::kTipLevel1, true);
    loadShippedData();
    KR_PrepareToolsScene* prep = showPrep(1);
    ASSERT_NE(prep, nullptr);
    KR_toolsScrollView* shelf = prep->getShelf();
    ASSERT_NE(shelf, nullptr);
    const eng::Vec2 offset = shelf->getContentOffset();
    // On the ad strip along the top edge.
    const eng::Vec2 start = centreOf(prep->getAdStrip());
    director()->touchDown(0, start);
    director()->stepFrame();
    EXPECT_TRUE(prep->isOutsideTouch());
    const eng::Vec2 over = centreOf(prep->getShelfItem(0));
    director()->touchMove(0, eng::Vec2(over.x, over.y - 40));
    director()->stepFrame();
    director()->touchMove(0, over);
    director()->stepFrame();
    director()->touchUp(0, over);
    director()->stepFrame();
    EXPECT_EQ(shelf->getContentOffset(), offset);
    EXPECT_EQ(onDisk(ownedKey(1)), "");
    for (int position = 0; position < 12; ++position) EXPECT_TRUE(prep->getShelfItem(position)->isEnabled());
}

TEST_F(Prepare, CountersShowTheStoreAndFitTheirBudget) {
    makeCatalogue(4);
    makeRooms({{1}});
    writeDigits(20);
    store(keys::kCoins, 10000);
    store(keys::kGems, 7);
    KR_PrepareToolsScene* prep = showPrep(1);
    ASSERT_NE(prep, nullptr);
    EXPECT_EQ(shown(prep->getCoinsLabel()), "10000");
    EXPECT_NEAR(prep->getCoinsLabel()->getScale(), 52.0f / 100.0f, 1e-4);
    EXPECT_EQ(shown(prep->getGemsLabel()), "7");
    EXPECT_FLOAT_EQ(prep->getGemsLabel()->getScale(), 1.0f);
    EXPECT_FALSE(prep->getGoButton()->isVisible());
    EXPECT_TRUE(loggedEvent("KR_PrepareToolsScene"));

    // A change elsewhere reaches the counters through the notification.
    store(keys::kGems, 25);
    eng::NotificationCenter::getInstance().post(notes::kCoinsChanged);
    director()->runSeconds(0.5);
    EXPECT_EQ(shown(prep->getGemsLabel()), "25");

    // The plus buttons open the exchange (z 12) and the free-gems offer
    // (z 20) with the scene as their listener.
    tapOn(prep->getCoinsPlusItem());
    UI_PurchaseCoinsLayer* exchange = running<UI_PurchaseCoinsLayer>();
    ASSERT_NE(exchange, nullptr);
    EXPECT_EQ(exchange->getZOrder(), 12);
    EXPECT_EQ(exchange->getDelegate(), static_cast<UI_PurchaseCoinsDelegate*>(prep));
    exchange->removeFromParent();
    director()->stepFrame();
    tapOn(prep->getGemsPlusItem());
    UI_PurchaseGemsLayer* offer = running<UI_PurchaseGemsLayer>();
    ASSERT_NE(offer, nullptr);
    EXPECT_EQ(offer->getZOrder(), 20);
    EXPECT_EQ(offer->getDelegate(), static_cast<UI_PurchaseGemsDelegate*>(prep));
    EXPECT_EQ(effects("main_button.wav"), 2);
}

}  // namespace
