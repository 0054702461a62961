// The unlock-style dialog: its board, the unlock with enough and with too
// few gems (the store on disk, the notice, the listener), damaged stores,
// touches through the real dispatcher, and missing pictures.
#include <filesystem>
#include <string>

#include "ToolbarFixture.h"
#include "dialogs/UI_CoinsNotEnoughDialog.h"
#include "eng/Director.h"
#include "kit/base/VXPopLayer.h"
#include "widgets/TZImageLabelSprite.h"

namespace {

using toolbartest::ToolbarTest;

TEST_F(ToolbarTest, TheBoardShowsTheStyleItsPriceAndTheDefaultTitle) {
    runScene();
    UI_UnlockToolDialog* dialog = openUnlock(20, "mq3.png", 1003, "");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getGemPrice(), 20);
    EXPECT_EQ(dialog->getToolIndex(), 1003);
    EXPECT_EQ(dialog->getToolPurchaseDelegate(), treatment_);
    ASSERT_NE(dialog->getBoard(), nullptr);
    EXPECT_EQ(pictureOf(dialog->getBoard()), "banzi4.png");
    // The pop layer must not close itself; the dialog goes away through its own buttons.
    EXPECT_FALSE(dialog->getPopLayer()->getIsSelfDismiss());

    const eng::Size board = dialog->getBoard()->getContentSize();
    EXPECT_EQ(pictureOf(dialog->getTitle()), "TOOL.png");
    EXPECT_EQ(dialog->getTitle()->getPosition(), eng::Vec2(0.5f * board.width, 219.5f));
    EXPECT_EQ(pictureOf(dialog->getToolPicture()), "mq3.png");
    EXPECT_FLOAT_EQ(dialog->getToolPicture()->getScale(), 0.9f);
    EXPECT_EQ(dialog->getToolPicture()->getPosition(), eng::Vec2(0.5f * board.width, 152));
    // The gem (30 wide) sits left of the middle; the price starts at the middle.
    EXPECT_EQ(dialog->getGemPicture()->getPosition(), eng::Vec2(0.5f * board.width - 18, 110));
    EXPECT_EQ(shown(dialog->getPriceLabel()), "20");
    EXPECT_EQ(dialog->getPriceLabel()->getPosition(), eng::Vec2(0.5f * board.width, 110));
    EXPECT_EQ(normalPictureOf(dialog->getUnlockItem()), "anniu7.png");
    EXPECT_EQ(dialog->getUnlockItem()->getPosition(), eng::Vec2(0.5f * board.width, 60));
    // The close button first in the one menu, inset 0.35 of its size.
    eng::Node* menu = dialog->getCloseItem()->getParent();
    ASSERT_EQ(menu, dialog->getUnlockItem()->getParent());
    EXPECT_EQ(menu->getChildren().front(), dialog->getCloseItem());
    const eng::Size close = dialog->getCloseItem()->getContentSize();
    EXPECT_EQ(dialog->getCloseItem()->getPosition(),
              eng::Vec2(board.width - 0.35f * close.width, board.height - 0.35f * close.height));
}

TEST_F(ToolbarTest, AGivenTitlePictureIsShown) {
    runScene();
    // A title picture given by the caller takes the place of the default TOOL.png.
    UI_UnlockToolDialog* dialog = openUnlock(20, "jiaobu3.png", 1002, "gem.png");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(pictureOf(dialog->getTitle()), "gem.png");
}

// The width of the generated digits, the price shown with them, and the scale the price label must
// get.
struct PriceCase {
    int digitWidth;
    int price;
    float scale;
};
std::ostream& operator<<(std::ostream& out, const PriceCase& c) { return out << c.digitWidth << "/" << c.price; }

class UnlockPriceScale : public ToolbarTest, public ::testing::WithParamInterface<PriceCase> {};

// Budget: twice the gem's 30 points.
TEST_P(UnlockPriceScale, ThePriceIsFittedToTwoGemWidths) {
    // Replaces the digit pictures before the dialog is opened, because the label is fitted when
    // the dialog is built.
    writeDigits(GetParam().digitWidth);
    runScene();
    UI_UnlockToolDialog* dialog = openUnlock(GetParam().price);
    ASSERT_NE(dialog, nullptr);
    EXPECT_NEAR(dialog->getPriceLabel()->getScale(), GetParam().scale, 1e-5);
}

// The ratio is 60 divided by the unscaled width of the price. Up to 1 it is used as it is, without
// the 0.05 that the toolbar's counters lose. Above 1 it is replaced by a fixed 1.3, so 60 / 52 and
// 60 / 26 end at the same scale.
INSTANTIATE_TEST_SUITE_P(Digits, UnlockPriceScale,
                         ::testing::Values(PriceCase{26, 20, 1.3f},         // 60 / 52 > 1: 1.3, not 1.15
                                           PriceCase{30, 20, 1.0f},         // exactly 1
                                           PriceCase{40, 20, 0.75f},        // 60 / 80
                                           PriceCase{26, 100, 60.0f / 78},  // three digits
                                           PriceCase{26, 5, 1.3f}));

TEST_F(ToolbarTest, UnlockingWithEnoughGemsPaysAnnouncesAndTellsTheListener) {
    // Exactly the price, the lowest count that still pays for the style.
    store(keys::kGems, 20);
    runScene();
    KR_CommonTopToolBarLayer* bar = addToolbar();
    ASSERT_NE(bar, nullptr);
    UI_UnlockToolDialog* dialog = openUnlock(20, "mq3.png", 1003);
    ASSERT_NE(dialog, nullptr);
    // Lets the pop-in finish, so the button has come to rest before it is tapped.
    director()->runSeconds(0.3);

    tapOn(dialog->getUnlockItem());
    EXPECT_FALSE(onStage(dialog));
    EXPECT_EQ(effects("sub_button.wav"), 1);
    ASSERT_EQ(treatment_->unlocked.size(), 1u);
    EXPECT_EQ(treatment_->unlocked[0], 1003);
    // The notice came first, with the new count already readable.
    EXPECT_EQ(treatment_->postsSeenWhenTold, 1);
    // The listener reads the store in memory, so this shows that the price was taken off before
    // the call. It says nothing about the file, which is checked further down.
    EXPECT_EQ(treatment_->gemsSeenWhenTold, 0);
    EXPECT_EQ(treatment_->posts, 1);
    // The toolbar counts the gems down.
    EXPECT_EQ(bar->getGemsLabel()->getText(), "0");
    director()->runSeconds(0.35);
    EXPECT_EQ(shown(bar->getGemsLabel()), "0");

    // Everything checked from here on comes from the file, as values that lived just in memory are
    // dropped by the reload.
    reloadFromDisk();
    EXPECT_EQ(stored(keys::kGems), 0);
    EXPECT_TRUE(eng::Settings::getInstance().getBool("mq3_UNLOCK_KEY", false));
}

TEST_F(ToolbarTest, TooFewGemsCloseTheDialogAndOpenTheNotEnoughGemsDialog) {
    // One gem short of the price, the closest case that must fail.
    store(keys::kGems, 19);
    runScene();
    UI_UnlockToolDialog* dialog = openUnlock(20, "mq3.png", 1003);
    ASSERT_NE(dialog, nullptr);
    director()->runSeconds(0.3);

    tapOn(dialog->getUnlockItem());
    EXPECT_FALSE(onStage(dialog));
    UI_CoinsNotEnoughDialog* notEnough = nullptr;
    // The follow-up dialog is looked for among the scene's direct children, as it has to outlive
    // the unlock dialog that opened it.
    for (eng::Node* child : director()->getRunningScene()->getChildren())
        if (auto* found = dynamic_cast<UI_CoinsNotEnoughDialog*>(child)) notEnough = found;
    ASSERT_NE(notEnough, nullptr);
    EXPECT_EQ(notEnough->getZOrder(), 140);
    // One press makes one sound; opening the second dialog adds none.
    EXPECT_EQ(effects("sub_button.wav"), 1);
    EXPECT_TRUE(treatment_->unlocked.empty());
    EXPECT_EQ(treatment_->posts, 0);
    reloadFromDisk();
    EXPECT_EQ(stored(keys::kGems), 19);
    // Asks whether the key exists at all, because reading it as a bool could not tell a stored
    // false from a missing key.
    EXPECT_FALSE(eng::Settings::getInstance().hasKey("mq3_UNLOCK_KEY"));
}

// The paid gems and the listener's unlock reach the disk in one flush: while
// the listener is told, the file still holds the old count (a crash there
// loses neither gems nor the style), and a listener that does not flush
// still finds its unlock stored afterwards.
TEST_F(ToolbarTest, PaidGemsAndTheUnlockReachTheDiskTogether) {
    store(keys::kGems, 50);
    runScene();
    // With the listener's own flush switched off, the values can reach the disk only if the dialog
    // flushes after telling the listener.
    treatment_->flushOnUnlock = false;
    UI_UnlockToolDialog* dialog = openUnlock(20, "mq5.png", 1005);
    ASSERT_NE(dialog, nullptr);

    struct Snapshot : UI_ToolPurchaseDelegate {
        toolbartest::StandInTreatment* inner = nullptr;
        std::string copyPath;
        void onToolPurchaseSucceeded(int tag) override {
            // Overwriting is allowed so that a copy left by an earlier run does not make copy_file
            // throw.
            std::filesystem::copy_file(eng::Settings::getInstance().getPath(), copyPath,
                                       std::filesystem::copy_options::overwrite_existing);
            inner->onToolPurchaseSucceeded(tag);
        }
        void onToolClosePurchaseCoins() override {}
    } snapshot;
    snapshot.inner = treatment_;
    snapshot.copyPath = harness_->writablePath() + "at_listener.xml";
    dialog->setToolPurchaseDelegate(&snapshot);
    dialog->clickUnlock();

    eng::Settings& settings = eng::Settings::getInstance();
    // Kept so that the store can be switched back after it has been pointed at the copy.
    const std::string livePath = settings.getPath();
    // Setting a path loads the file found there. The first switch therefore reads the copy with 50
    // gems, and the switch back reads the live file again, so the 30 = 50 - 20 is a value from
    // disk too.
    settings.setPath(snapshot.copyPath);
    EXPECT_EQ(stored(keys::kGems), 50) << "nothing was on disk before the unlock was written";
    settings.setPath(livePath);
    EXPECT_EQ(stored(keys::kGems), 30);
    EXPECT_TRUE(settings.getBool("mq5_UNLOCK_KEY", false));
}

TEST_F(ToolbarTest, WithoutAListenerNoGemsAreTaken) {
    store(keys::kGems, 40);
    runScene();
    UI_UnlockToolDialog* dialog = openUnlock();
    ASSERT_NE(dialog, nullptr);
    dialog->setToolPurchaseDelegate(nullptr);
    dialog->clickUnlock();
    // The press still sounds and closes the dialog; just the payment and the notice are left out,
    // as nobody could record the unlock.
    EXPECT_FALSE(onStage(dialog));
    EXPECT_EQ(effects("sub_button.wav"), 1);
    EXPECT_EQ(treatment_->posts, 0);
    reloadFromDisk();
    EXPECT_EQ(stored(keys::kGems), 40);
}

TEST_F(ToolbarTest, AListenerThatRefusesTheStyleIsNotCharged) {
    store(keys::kGems, 25);
    runScene();
    treatment_->accepts = false;
    UI_UnlockToolDialog* dialog = openUnlock(20, "mq3.png", 1003);
    ASSERT_NE(dialog, nullptr);
    director()->runSeconds(0.3);
    tapOn(dialog->getUnlockItem());
    director()->runFrames(2);
    // Asked exactly once, and with the tag the dialog was opened for.
    EXPECT_EQ(treatment_->asked, std::vector<int>{1003});
    EXPECT_TRUE(treatment_->unlocked.empty()) << "not told of an unlock it refused";
    EXPECT_EQ(stored(keys::kGems), 25) << "not even in memory";
    EXPECT_EQ(treatment_->posts, 0);
    EXPECT_FALSE(onStage(dialog)) << "the dialog closes";
    reloadFromDisk();
    // The same count is checked a second time after the reload, so neither the memory nor the file
    // has been charged.
    EXPECT_EQ(stored(keys::kGems), 25);
    EXPECT_EQ(effects("sub_button.wav"), 1);
    EXPECT_EQ(running<UI_CoinsNotEnoughDialog>(), nullptr);

    // With too few gems as well: no offer of gems for a style not for sale.
    store(keys::kGems, 5);
    dialog = openUnlock(20, "mq3.png", 1003);
    ASSERT_NE(dialog, nullptr);
    // The listener has to be asked before the gems are compared. In the other order, 5 gems
    // against a price of 20 would bring up the offer even though the style cannot be bought.
    dialog->clickUnlock();
    EXPECT_FALSE(onStage(dialog));
    EXPECT_EQ(running<UI_CoinsNotEnoughDialog>(), nullptr);
    EXPECT_EQ(stored(keys::kGems), 5);
    EXPECT_TRUE(treatment_->unlocked.empty());
}

TEST_F(ToolbarTest, ANegativePriceTakesNoGemsAndGivesNone) {
    store(keys::kGems, 7);
    runScene();
    UI_UnlockToolDialog* dialog = openUnlock(-15);
    ASSERT_NE(dialog, nullptr);
    // The price is raised to 0 when the dialog is created. Taken as it stands, -15 would turn the
    // payment into a gift: 7 + 15 = 22 gems.
    EXPECT_EQ(dialog->getGemPrice(), 0);
    EXPECT_EQ(shown(dialog->getPriceLabel()), "0");
    dialog->clickUnlock();
    // A price of 0 is still a valid purchase, so the listener is told as usual.
    EXPECT_EQ(treatment_->unlocked.size(), 1u);
    reloadFromDisk();
    EXPECT_EQ(stored(keys::kGems), 7);
}

// The raw text in the store, whether it is enough for a price of 20, and what must be stored after
// the click.
struct StoredGemsCase {
    const char* name;
    const char* stored;
    bool unlocks;
    int after;  // "My_Gems" read back afterwards; -1: left as stored
};
std::ostream& operator<<(std::ostream& out, const StoredGemsCase& c) { return out << c.name; }

class UnlockStoredGems : public ToolbarTest, public ::testing::WithParamInterface<StoredGemsCase> {};

TEST_P(UnlockStoredGems, DamagedGemCountsNeverGoNegativeNorOverflow) {
    eng::Settings& settings = eng::Settings::getInstance();
    settings.setString(keys::kGems, GetParam().stored);
    settings.flush();
    runScene();
    UI_UnlockToolDialog* dialog = openUnlock(20);
    ASSERT_NE(dialog, nullptr);
    dialog->clickUnlock();
    EXPECT_EQ(treatment_->unlocked.size(), GetParam().unlocks ? 1u : 0u);
    reloadFromDisk();
    // A refused purchase must leave the damaged text exactly as it was, which can be seen only by
    // comparing strings; read as an integer, the text would already have lost its form.
    if (GetParam().after < 0)
        EXPECT_EQ(settings.getString(keys::kGems), GetParam().stored);
    else
        EXPECT_EQ(stored(keys::kGems), GetParam().after);
}

// The largest int is capped to 999999999 before the price comes off, hence 999999979. The number
// too large for int does not count as riches: it buys nothing, just like the text and the negative
// count. Exactly 20 pays and leaves 0.
INSTANTIATE_TEST_SUITE_P(Damage, UnlockStoredGems,
                         ::testing::Values(StoredGemsCase{"negative", "-40", false, -1},
                                           StoredGemsCase{"text", "many", false, -1},
                                           StoredGemsCase{"overflow", "99999999999999", false, -1},
                                           StoredGemsCase{"int_max", "2147483647", true, 999999979},
                                           StoredGemsCase{"exact", "20", true, 0}));

TEST_F(ToolbarTest, TheDialogBlocksTouchesBeneathWhileItsButtonsWork) {
    store(keys::kGems, 5);
    runScene();
    KR_CommonTopToolBarLayer* bar = addToolbar();
    ASSERT_NE(bar, nullptr);
    UI_UnlockToolDialog* dialog = openUnlock();
    ASSERT_NE(dialog, nullptr);

    // During the pop-in a button is hit where it is drawn at that moment.
    director()->runSeconds(0.05);
    // Makes sure the board is still growing, otherwise the tap below would not test the pop-in at
    // all.
    EXPECT_LT(dialog->getBoard()->getScale(), 1.0f);
    director()->tap(centreOf(dialog->getCloseItem()));
    EXPECT_FALSE(onStage(dialog));
    EXPECT_EQ(effects("sub_button.wav"), 1);

    // A new dialog for the second half. The sound count is not reset, so it carries on from 1.
    dialog = openUnlock();
    ASSERT_NE(dialog, nullptr);
    director()->runSeconds(0.3);
    // Taps on the dim area, on the board beside the buttons and on the
    // toolbar's plus button beneath reach nothing.
    director()->tap(eng::Vec2(10, 10));
    // Sixty points left of the centre is still on the board, but clear of the unlock button in the
    // middle and the close button in the corner.
    director()->tap(centreOf(dialog->getBoard()) + eng::Vec2(-60, 0));
    // The plus button lies under the dialog here. An unchanged sound count shows that its handler
    // did not run.
    tapOn(bar->getGemsPlusItem());
    EXPECT_EQ(beneath_->began, 0);
    EXPECT_EQ(effects("sub_button.wav"), 1);
    EXPECT_TRUE(onStage(dialog));

    tapOn(dialog->getCloseItem());
    EXPECT_FALSE(onStage(dialog));
    EXPECT_EQ(effects("sub_button.wav"), 2);
    EXPECT_TRUE(treatment_->unlocked.empty());
    EXPECT_EQ(stored(keys::kGems), 5);

    // The next tap reaches the screen beneath.
    director()->tap(eng::Vec2(10, 10));
    // The counter was still 0 before this tap, so the blocking ends together with the dialog.
    EXPECT_EQ(beneath_->began, 1);
    tapOn(bar->getGemsPlusItem());
    // The first two sounds came from the two close buttons, the third comes from the plus button,
    // which works again.
    EXPECT_EQ(effects("sub_button.wav"), 3);
}

TEST_F(ToolbarTest, AClosedDialogIgnoresALateUnlock) {
    store(keys::kGems, 30);
    runScene();
    // Closing takes the dialog off the scene, which could destroy it. The RefPtr keeps it alive,
    // so the late click reaches a valid object.
    eng::RefPtr<UI_UnlockToolDialog> dialog(openUnlock());
    ASSERT_TRUE(dialog);
    dialog->clickClose();
    dialog->clickUnlock();
    EXPECT_TRUE(treatment_->unlocked.empty());
    EXPECT_EQ(stored(keys::kGems), 30);
    // The one sound belongs to the close. The late unlock has to stop before it plays a sound,
    // takes gems or tells the listener.
    EXPECT_EQ(effects("sub_button.wav"), 1);
}

class UnlockWithoutArt : public gametest::GameTest {};

TEST_F(UnlockWithoutArt, MissingPicturesAreSkipped) {
    sizeScale = 0.5f;
    eng::Scene* scene = eng::Scene::create();
    harness_->run(scene);
    eng::Settings::getInstance().setInteger(keys::kGems, 25);
    UI_UnlockToolDialog* dialog = UI_UnlockToolDialog::create(20, "", 1001, "");
    ASSERT_NE(dialog, nullptr);
    scene->addChild(dialog, UI_UnlockToolDialog::kOpenZ);
    director()->runSeconds(0.3);
    EXPECT_EQ(dialog->getUnlockItem(), nullptr);
    EXPECT_EQ(dialog->getCloseItem(), nullptr);
    EXPECT_EQ(dialog->getToolPicture(), nullptr);
    EXPECT_EQ(dialog->getTitle(), nullptr);
    director()->tap(eng::Vec2(160, 200));  // swallowed, nothing breaks

    // A minimal listener that leaves acceptsToolPurchase() at the interface's default, which has
    // to agree for the purchase below to go through.
    struct Counting : UI_ToolPurchaseDelegate {
        int told = 0;
        void onToolPurchaseSucceeded(int) override { ++told; }
        void onToolClosePurchaseCoins() override {}
    } listener;
    dialog->setToolPurchaseDelegate(&listener);
    // Called directly because there is no button to tap. Missing pictures must not stop the
    // purchase itself: the listener is told once and 25 - 20 = 5 gems remain.
    dialog->clickUnlock();
    EXPECT_EQ(listener.told, 1);
    EXPECT_EQ(eng::Settings::getInstance().getInteger(keys::kGems, -1), 5);
}

}  // namespace
