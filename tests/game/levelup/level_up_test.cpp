// The level-up from the hall's button: with enough coins and gems the level
// and both counts reach the disk together and the hall comes back with the
// new room open and its patient sent there; with too little the not-enough
// dialog takes over and nothing is written. Also the touch shield, double
// taps, the close button and what damaged stored values may do.
#include <string>

#include "LevelUpFixture.h"
#include "eng/Director.h"
#include "state/GameSharedService.h"

namespace {

using leveluptest::LevelUpTest;
using leveluptest::RecordingLevelUpListener;

class LevelUp : public LevelUpTest {};

// One row of the purchase table: the values stored before the dialog opens, the expected outcome,
// and what the disk must hold right after done. The disk columns are strings because onDisk is
// compared as text.
struct BuyCase {
    const char* name;
    int level, coins, gems;
    bool raised;
    bool gemsShort;  // the variant of the not-enough dialog when not raised
    const char* diskLevel;
    const char* diskCoins;
    const char* diskGems;
};

// gtest picks this up when it prints a parameter, so a failure names the case instead of dumping
// the struct's bytes.
std::ostream& operator<<(std::ostream& out, const BuyCase& c) { return out << c.name; }

class LevelUpBuy : public LevelUpTest, public ::testing::WithParamInterface<BuyCase> {};

// Plays one row in order of time: the open dialog, the disk straight after done, then either the
// not-enough dialog or the animation and the new hall. Both outcomes share the steps up to the
// disk checks.
TEST_P(LevelUpBuy, FromTheHallsButton) {
    const BuyCase& c = GetParam();
    storeEconomy(c.level, c.coins, c.gems);
    KR_HallScene* hall = showHall();
    ASSERT_NE(hall, nullptr);
    const int oldDoor = hall->getDoor();
    UI_LevelUpDialog* dialog = openLevelUp(hall);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getLevel(), c.level);
    // The expected price comes from the dialog's own price function, so this shows only that the
    // dialog uses its level's price. The amounts themselves are pinned by the disk columns of the
    // table.
    EXPECT_EQ(dialog->getCoinPrice(), UI_LevelUpDialog::getUpLevelCoinsNum(c.level));
    EXPECT_EQ(shown(dialog->getCoinPriceLabel()), std::to_string(dialog->getCoinPrice()));
    EXPECT_EQ(shown(dialog->getGemPriceLabel()), std::to_string(dialog->getGemPrice()));
    EXPECT_EQ(pictureOf(dialog->getNextLevelDigit()), "shuzi" + std::to_string(c.level + 1) + ".png");
    EXPECT_EQ(pictureOf(dialog->getRoomSign()), "z" + std::to_string(c.level + 1) + ".png");
    const int clicks = effects("sub_button.wav");

    tapOn(dialog->getDoneItem());
    EXPECT_EQ(effects("sub_button.wav"), clicks + 1);
    // What a stop of the app right now would find on disk.
    EXPECT_EQ(onDisk(keys::kLevel), c.diskLevel);
    EXPECT_EQ(onDisk(keys::kCoins), c.diskCoins);
    EXPECT_EQ(onDisk(keys::kGems), c.diskGems);

    if (!c.raised) {
        EXPECT_EQ(running<UI_LevelUpDialog>(), nullptr);
        UI_CoinsNotEnoughDialog* notEnough = running<UI_CoinsNotEnoughDialog>();
        ASSERT_NE(notEnough, nullptr);
        EXPECT_EQ(notEnough->isGems(), c.gemsShort);
        EXPECT_EQ(notEnough->getZOrder(), UI_LevelUpDialog::kNotEnoughZ);
        EXPECT_EQ(pictureOf(notEnough->getTitle()), c.gemsShort ? "jbbz_zi2.png" : "jbbz_zi1.png");
        // Longer than the 2.5 seconds within which a paid level-up replaces the hall, so a rebuild
        // would have happened by now and would show as a different pointer.
        director()->runSeconds(3.0);
        EXPECT_EQ(running<KR_HallScene>(), hall) << "the hall is not rebuilt";
        return;
    }

    ASSERT_EQ(running<UI_LevelUpDialog>(), dialog) << "the animation plays on the dialog";
    EXPECT_EQ(dialog->getBoard(), nullptr) << "the board has gone";
    ASSERT_NE(dialog->getAnimationLayer(), nullptr);
    EXPECT_EQ(shown(dialog->getNewLevelLabel()), std::to_string(c.level + 1));
    // The switch is bracketed: still the old hall at 2.2 seconds, the new one by 2.5. A change to
    // the animation's length means moving both waits.
    director()->runSeconds(2.2);
    EXPECT_EQ(running<KR_HallScene>(), hall) << "the hall waits for the animation";

    director()->runSeconds(0.3);
    KR_HallScene* rebuilt = running<KR_HallScene>();
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_EQ(running<UI_LevelUpDialog>(), nullptr);
    EXPECT_EQ(rebuilt->getLevel(), c.level + 1);
    EXPECT_EQ(rebuilt->getDoor(), c.level + 1) << "the patient goes to the room just opened (was " << oldDoor << ")";
    EXPECT_EQ(GameSharedService::getGameInstance()->forcedDoor, 0);
    // A raise from level 1 gives level 2, so door 2 must have neither lock nor badge while doors 3
    // and 4 keep both.
    for (int door = 2; door <= 4; ++door) {
        const bool open = door <= c.level + 1;
        EXPECT_EQ(rebuilt->getLockSprite(door) == nullptr, open) << "door " << door;
        EXPECT_EQ(rebuilt->getLevelBadge(door) == nullptr, open) << "door " << door;
    }
    EXPECT_EQ(shown(rebuilt->getCoinCounter()), c.diskCoins);
}

// The rows fix the prices: 30 coins and 10 gems at level 1, 300 and 100 at level 2, 980 and 200 at
// level 3, where 1000 - 980 leaves 20. Two rows miss by one, with 29 of 30 coins and 99 of 100
// gems. When both are short the gems variant wins, and a balance of -50 counts as too few coins
// and stays on disk unchanged. The last argument names each test after its row, so row names must
// be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Prices, LevelUpBuy,
    ::testing::Values(BuyCase{"ExactlyEnoughAtLevel1", 1, 30, 10, true, false, "2", "0", "0"},
                      BuyCase{"Level2", 2, 400, 150, true, false, "3", "100", "50"},
                      BuyCase{"Level3", 3, 1000, 300, true, false, "4", "20", "100"},
                      BuyCase{"TooFewCoins", 1, 29, 50, false, false, "1", "29", "50"},
                      BuyCase{"TooFewGems", 2, 500, 99, false, true, "2", "500", "99"},
                      BuyCase{"BothShortReportsGems", 1, 5, 5, false, true, "1", "5", "5"},
                      BuyCase{"ADebtIsNoBalance", 1, -50, 20, false, false, "1", "-50", "20"}),
    [](const ::testing::TestParamInfo<BuyCase>& info) { return std::string(info.param.name); });

// Go and back are hall buttons lying under the dialog, so a leaked tap would click or disable go.
// The corner tap also shows that touching outside the board does not close the dialog.
TEST_F(LevelUp, TouchesBeneathTheDialogAreSwallowed) {
    storeEconomy(1, 100, 100);
    KR_HallScene* hall = showHall();
    ASSERT_NE(hall, nullptr);
    UI_LevelUpDialog* dialog = openLevelUp(hall);
    ASSERT_NE(dialog, nullptr);
    const int clicks = effects("sub_button.wav");

    tapOn(hall->getGoItem());
    tapOn(hall->getBackItem());
    director()->tap(eng::Vec2(4, 4));  // the dimmed corner
    director()->runSeconds(0.5);
    EXPECT_EQ(effects("sub_button.wav"), clicks) << "nothing beneath reacted";
    EXPECT_TRUE(hall->getGoItem()->isEnabled());
    EXPECT_EQ(running<UI_LevelUpDialog>(), dialog);
    EXPECT_EQ(running<KR_HallScene>(), hall);
    EXPECT_EQ(onDisk(keys::kLevel), "1");
}

// Each step is tried three times, twice by touch and once by a direct call. The direct call
// bypasses touch handling, so only the guards inside the methods can stop it.
TEST_F(LevelUp, ADoubleTapBuysOneLevel) {
    storeEconomy(1, 100, 100);
    KR_HallScene* hall = showHall();
    ASSERT_NE(hall, nullptr);

    // Two taps on the hall's button: one dialog.
    tapOn(hall->getLevelUpItem());
    tapOn(hall->getLevelUpItem());
    hall->topbarUpLevelClickCallback(nullptr);  // even when the shield is not up yet
    EXPECT_EQ(countOf<UI_LevelUpDialog>(), 1);
    director()->runSeconds(0.3);

    UI_LevelUpDialog* dialog = running<UI_LevelUpDialog>();
    ASSERT_NE(dialog, nullptr);
    // Taken before the first tap, since the board goes away once the level is bought and the
    // button can no longer be asked for its position.
    const eng::Vec2 done = centreOf(dialog->getDoneItem());
    director()->tap(done);
    director()->tap(done);
    dialog->doneAlert();
    // One purchase leaves 100 - 30 = 70 coins and 100 - 10 = 90 gems; charging the same price
    // twice would leave 40 and 80.
    EXPECT_EQ(onDisk(keys::kLevel), "2");
    EXPECT_EQ(onDisk(keys::kCoins), "70");
    EXPECT_EQ(onDisk(keys::kGems), "90");

    director()->runSeconds(2.5);
    KR_HallScene* rebuilt = running<KR_HallScene>();
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_EQ(rebuilt->getLevel(), 2);
    EXPECT_EQ(onDisk(keys::kLevel), "2");
}

// The balance covers level 2's price of 300 coins and 100 gems, so it is not a lack of money that
// keeps the disk unchanged.
TEST_F(LevelUp, CloseWritesNothingAndTellsNobody) {
    storeEconomy(2, 1000, 1000);
    KR_HallScene* hall = showHall();
    ASSERT_NE(hall, nullptr);
    UI_LevelUpDialog* dialog = openLevelUp(hall);
    ASSERT_NE(dialog, nullptr);
    RecordingLevelUpListener listener;
    dialog->setLevelUpDialogDelegate(&listener);
    const int clicks = effects("sub_button.wav");

    tapOn(dialog->getCloseItem());
    EXPECT_EQ(effects("sub_button.wav"), clicks + 1);
    EXPECT_EQ(running<UI_LevelUpDialog>(), nullptr);
    director()->runSeconds(3.0);
    EXPECT_EQ(listener.successes + listener.closes, 0);
    EXPECT_EQ(onDisk(keys::kLevel), "2");
    EXPECT_EQ(onDisk(keys::kCoins), "1000");

    // The next tap reaches the hall again.
    tapOn(hall->getGoItem());
    EXPECT_EQ(effects("sub_button.wav"), clicks + 2);
    EXPECT_FALSE(hall->getGoItem()->isEnabled());
}

// The dialog is built by hand instead of through the hall's button, with the recorder as its
// listener. Success must arrive between 2.2 and 2.4 seconds after done, and the extra second at
// the end shows that it is not repeated.
TEST_F(LevelUp, TheListenerHearsOnceWhenTheAnimationEnds) {
    storeEconomy(1, 100, 100);
    showHall();
    UI_LevelUpDialog* dialog = UI_LevelUpDialog::create();
    ASSERT_NE(dialog, nullptr);
    RecordingLevelUpListener listener;
    dialog->setLevelUpDialogDelegate(&listener);
    director()->getRunningScene()->addChild(dialog, UI_LevelUpDialog::kOpenZ);
    director()->runSeconds(0.3);

    dialog->doneAlert();
    EXPECT_TRUE(dialog->isLevelRaised());
    director()->runSeconds(2.2);
    EXPECT_EQ(listener.successes, 0);
    director()->runSeconds(0.2);
    EXPECT_EQ(listener.successes, 1);
    EXPECT_EQ(listener.closes, 0);
    EXPECT_EQ(running<UI_LevelUpDialog>(), nullptr);
    director()->runSeconds(1.0);
    EXPECT_EQ(listener.successes, 1);
}

// --- stored values out of range ------------------------------------------------------------------

struct StoredLevelCase {
    const char* name;
    int stored;
    int seen;               // the level the hall and the dialog work with
    const char* afterDone;  // "My_Level" on disk after done (100 coins, 100 gems)
};

std::ostream& operator<<(std::ostream& out, const StoredLevelCase& c) { return out << c.name; }

class LevelUpStoredLevel : public LevelUpTest, public ::testing::WithParamInterface<StoredLevelCase> {};

// The level is clamped for use but not repaired on disk. A stored -3 acts as 1, sells level 2 and
// writes "2"; a stored 7 acts as 4, sells nothing and leaves "7" in place.
TEST_P(LevelUpStoredLevel, IsHeldBetweenOneAndFour) {
    const StoredLevelCase& c = GetParam();
    storeEconomy(c.stored, 100, 100);
    KR_HallScene* hall = showHall();
    ASSERT_NE(hall, nullptr);
    EXPECT_EQ(hall->getLevel(), c.seen);
    // At level four the button still exists and is only hidden, so the item can be dereferenced
    // for every row.
    EXPECT_EQ(hall->getLevelUpItem()->isVisible(), c.seen < 4);

    // The dialog, opened whatever the hall would allow, sells only the level
    // after the one it works with, and never a fifth.
    UI_LevelUpDialog* dialog = UI_LevelUpDialog::create();
    ASSERT_NE(dialog, nullptr);
    RecordingLevelUpListener listener;
    dialog->setLevelUpDialogDelegate(&listener);
    director()->getRunningScene()->addChild(dialog, UI_LevelUpDialog::kOpenZ);
    EXPECT_EQ(dialog->getLevel(), c.seen);
    EXPECT_EQ(dialog->getCoinPrice(), UI_LevelUpDialog::getUpLevelCoinsNum(c.seen));
    dialog->doneAlert();
    director()->runSeconds(2.5);
    EXPECT_EQ(onDisk(keys::kLevel), c.afterDone);
    EXPECT_EQ(listener.successes, c.seen < 4 ? 1 : 0);
    EXPECT_EQ(running<UI_LevelUpDialog>(), nullptr);
    EXPECT_EQ(onDisk(keys::kGems), c.seen < 4 ? std::to_string(100 - UI_LevelUpDialog::getUpLevelGemsNum(c.seen)) : "100");
}

// The last row stores the largest 32-bit int: adding one for the next level before clamping would
// overflow.
INSTANTIATE_TEST_SUITE_P(Stored, LevelUpStoredLevel,
                         ::testing::Values(StoredLevelCase{"Negative", -3, 1, "2"},
                                           StoredLevelCase{"Four", 4, 4, "4"},
                                           StoredLevelCase{"AboveFour", 7, 4, "7"},
                                           StoredLevelCase{"Huge", 2147483647, 4, "2147483647"}),
                         [](const ::testing::TestParamInfo<StoredLevelCase>& info) {
                             return std::string(info.param.name);
                         });

// Money is plentiful, so only the level can refuse. The tap tries the hidden item and the direct
// call tries the callback itself; the silent main_button.wav shows that neither got through.
TEST_F(LevelUp, ALevelFourHallHasNoLevelUpButton) {
    storeEconomy(4, 99999, 99999);
    KR_HallScene* hall = showHall();
    ASSERT_NE(hall, nullptr);
    tapOn(hall->getLevelUpItem());
    hall->topbarUpLevelClickCallback(nullptr);
    director()->runSeconds(0.3);
    EXPECT_EQ(running<UI_LevelUpDialog>(), nullptr);
    EXPECT_EQ(effects("main_button.wav"), 0);
}

// Done has to read the balance afresh: 540 - 30 = 510. Working from the 40 coins present at
// opening would write 10 and lose the 500 paid in between.
TEST_F(LevelUp, CoinsPaidWhileTheDialogIsOpenAreKept) {
    storeEconomy(1, 40, 10);
    KR_HallScene* hall = showHall();
    UI_LevelUpDialog* dialog = openLevelUp(hall);
    ASSERT_NE(dialog, nullptr);
    store(keys::kCoins, 540);  // e.g. a rewarded video paid out meanwhile
    tapOn(dialog->getDoneItem());
    EXPECT_EQ(onDisk(keys::kCoins), "510");
    EXPECT_EQ(onDisk(keys::kLevel), "2");
}

}  // namespace
