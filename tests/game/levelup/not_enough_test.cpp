// The not-enough dialog: opened by the tool preparation when a tool costs
// more coins than the child has, and by the level-up when gems are short.
// Its get button makes way for the gems-to-coins exchange or the mini-game
// hub; its close button only closes it; nothing beside the buttons reacts.
#include <string>

#include "LevelUpFixture.h"
#include "dialogs/UI_PurchaseCoinsLayer.h"
#include "eng/Director.h"
#include "eng/Random.h"
#include "hospital/KR_PrepareToolsScene.h"
#include "minigames/MiniGameMainPage.h"

namespace {

class NotEnough : public leveluptest::LevelUpTest {
protected:
    // A preparation for room 1 whose tools cost 50 coins each.
    KR_PrepareToolsScene* showExpensivePrep(int coins) {
        // Catalogue, rooms, coins and door are all set before scene() is called, so the screen is
        // built with them in place.
        makeCatalogue(4, 50);
        makeRooms({{1}});
        store(keys::kCoins, coins);
        setDoor(1);
        eng::Scene* scene = KR_PrepareToolsScene::scene();
        // EXPECT plus an early return, because gtest's fatal ASSERT macros work only in functions
        // that return void.
        EXPECT_NE(scene, nullptr);
        if (!scene) return nullptr;
        harness_->run(scene);
        director()->runSeconds(0.7);
        return running<KR_PrepareToolsScene>();
    }

    // Taps the first shelf item and answers the dialog it opened.
    UI_CoinsNotEnoughDialog* tryToBuy(KR_PrepareToolsScene* prep) {
        // A null screen or a missing shelf item comes back as null, so tests that do not check
        // prep themselves stop at their ASSERT_NE on the dialog.
        if (!prep || !prep->getShelfItem(0)) return nullptr;
        tapOn(prep->getShelfItem(0));
        director()->runSeconds(0.3);
        return running<UI_CoinsNotEnoughDialog>();
    }
};

// The child has 10 coins against a price of 50. The refusal must leave the balance as it was and
// must not mark the tool as owned.
TEST_F(NotEnough, TooFewCoinsInThePreparationOpensTheCoinsVariant) {
    KR_PrepareToolsScene* prep = showExpensivePrep(10);
    ASSERT_NE(prep, nullptr);
    UI_CoinsNotEnoughDialog* dialog = tryToBuy(prep);
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->isGems());
    EXPECT_EQ(dialog->getZOrder(), UI_CoinsNotEnoughDialog::kPrepareZ);
    EXPECT_EQ(pictureOf(dialog->getTitle()), "jbbz_zi1.png");
    EXPECT_EQ(pictureOf(dialog->getTipsPicture()), "tips.png");
    EXPECT_EQ(normalPictureOf(dialog->getGetItem()), "anniu4.png");
    EXPECT_EQ(normalPictureOf(dialog->getCloseItem()), "ui_x1.png");
    EXPECT_FLOAT_EQ(dialog->getBoard()->getScale(), 1.0f) << "popped in";
    EXPECT_EQ(onDisk(keys::kCoins), "10");
    EXPECT_EQ(onDisk(ownedKey(1)), "");

    // A second try under the dialog is swallowed: one dialog, nothing sold.
    tapOn(prep->getShelfItem(0));
    EXPECT_EQ(countOf<UI_CoinsNotEnoughDialog>(), 1);
}

// Get swaps one dialog for the other while the preparation screen beneath stays the same object.
// The exchange opened this way has no delegate to report to.
TEST_F(NotEnough, GetOpensTheExchangeWithoutAListener) {
    KR_PrepareToolsScene* prep = showExpensivePrep(10);
    UI_CoinsNotEnoughDialog* dialog = tryToBuy(prep);
    ASSERT_NE(dialog, nullptr);
    const int clicks = effects("sub_button.wav");

    tapOn(dialog->getGetItem());
    EXPECT_EQ(effects("sub_button.wav"), clicks + 1);
    EXPECT_EQ(running<UI_CoinsNotEnoughDialog>(), nullptr);
    UI_PurchaseCoinsLayer* exchange = running<UI_PurchaseCoinsLayer>();
    ASSERT_NE(exchange, nullptr);
    EXPECT_EQ(exchange->getZOrder(), UI_CoinsNotEnoughDialog::kExchangeZ);
    EXPECT_EQ(exchange->getDelegate(), nullptr);
    EXPECT_EQ(countOf<UI_PurchaseCoinsLayer>(), 1);
    EXPECT_EQ(running<KR_PrepareToolsScene>(), prep);
}

TEST_F(NotEnough, ADoubleTapOnGetOpensOneExchange) {
    KR_PrepareToolsScene* prep = showExpensivePrep(10);
    UI_CoinsNotEnoughDialog* dialog = tryToBuy(prep);
    ASSERT_NE(dialog, nullptr);
    // The first call takes the dialog out of the scene, which could free it; this extra reference
    // keeps the object alive for the second call. The method is called directly because a second
    // tap would no longer find the button in the scene.
    eng::RefPtr<UI_CoinsNotEnoughDialog> keep(dialog);
    dialog->clickGetCoins();
    dialog->clickGetCoins();
    EXPECT_EQ(countOf<UI_PurchaseCoinsLayer>(), 1);
}

TEST_F(NotEnough, CloseOnlyClosesAndTheShelfWorksAgain) {
    KR_PrepareToolsScene* prep = showExpensivePrep(10);
    UI_CoinsNotEnoughDialog* dialog = tryToBuy(prep);
    ASSERT_NE(dialog, nullptr);
    // Counted with the dialog still up, so exactly one child fewer means that it went and nothing
    // took its place.
    const size_t children = director()->getRunningScene()->getChildren().size();
    tapOn(dialog->getCloseItem());
    EXPECT_EQ(running<UI_CoinsNotEnoughDialog>(), nullptr);
    EXPECT_EQ(director()->getRunningScene()->getChildren().size(), children - 1) << "nothing else opened";

    store(keys::kCoins, 60);
    tapOn(prep->getShelfItem(0));
    director()->runSeconds(1.2);
    // The sale gives 60 - 50 = 10. The balance was raised to 60 first, so this is not the 10 coins
    // the test began with.
    EXPECT_EQ(onDisk(keys::kCoins), "10");
    EXPECT_EQ(onDisk(ownedKey(1)), "1");
}

// A tap that reached the shelf would buy the tool, leaving 10 coins and an owned mark. The wait of
// 1.2 seconds is the same one that a successful sale gets in the close test, so a late purchase
// would show too.
TEST_F(NotEnough, TapsBesideTheButtonsDoNothing) {
    KR_PrepareToolsScene* prep = showExpensivePrep(10);
    UI_CoinsNotEnoughDialog* dialog = tryToBuy(prep);
    ASSERT_NE(dialog, nullptr);
    const int clicks = effects("sub_button.wav");
    store(keys::kCoins, 60);  // would be enough now: a tap reaching the shelf would buy

    director()->tap(eng::Vec2(4, 4));                         // the dimmed area
    tapOn(dialog->getBoard());                                // the middle of the board
    director()->tap(centreOf(prep->getShelfItem(0)));         // the shelf item beneath
    director()->runSeconds(1.2);
    EXPECT_EQ(effects("sub_button.wav"), clicks);
    EXPECT_EQ(running<UI_CoinsNotEnoughDialog>(), dialog);
    EXPECT_EQ(onDisk(ownedKey(1)), "");
    EXPECT_EQ(onDisk(keys::kCoins), "60");
}

// Level 2 costs 300 coins and 100 gems, so 500 and 99 fall short by a single gem and lead to the
// gems variant.
TEST_F(NotEnough, TheGemsVariantGoesToTheMiniGamesAndIsGoneOnReturn) {
    storeEconomy(2, 500, 99);
    KR_HallScene* hall = showHall();
    UI_LevelUpDialog* levelUp = openLevelUp(hall);
    ASSERT_NE(levelUp, nullptr);
    tapOn(levelUp->getDoneItem());
    director()->runSeconds(0.3);
    UI_CoinsNotEnoughDialog* dialog = running<UI_CoinsNotEnoughDialog>();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->isGems());
    EXPECT_EQ(normalPictureOf(dialog->getGetItem()), "anniu6.png");
    // Remembered before the hub is pushed, to show that the pop brings back this very scene and
    // not a newly built hall.
    eng::Scene* hallScene = director()->getRunningScene();

    tapOn(dialog->getGetItem());
    // A push or pop is checked only after one more frame, which lets the director make the switch.
    director()->stepFrame();
    EXPECT_NE(director()->getRunningScene(), hallScene);
    EXPECT_NE(running<MiniGameMainPage>(), nullptr) << "the hub was pushed";

    director()->popScene();
    director()->stepFrame();
    EXPECT_EQ(director()->getRunningScene(), hallScene);
    EXPECT_EQ(running<UI_CoinsNotEnoughDialog>(), nullptr);
    EXPECT_EQ(running<UI_LevelUpDialog>(), nullptr);
    EXPECT_EQ(running<KR_HallScene>(), hall);
    EXPECT_EQ(onDisk(keys::kLevel), "2");
    EXPECT_EQ(onDisk(keys::kGems), "99");
}

}  // namespace
