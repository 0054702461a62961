// The congratulations that close a visit: the board, the reward per room
// counted up and paid, the tools used up, the visit and room marked done,
// everything on disk in one flush, paid once, bad stored values, the OK
// button, the hidden close button, touches beneath, missing pictures.
#include <climits>
#include <string>
#include <vector>

#include "CongratsFixture.h"
#include "eng/NotificationCenter.h"
#include "eng/Sound.h"
#include "hospital/KR_DisplayScene.h"
#include "treatment/KR_TreatmentStandIn.h"

namespace {

using congratstest::CongratsTest;
using congratstest::TreatmentStub;

// The tests with fixed set-ups use this plain subclass, while the table-driven ones below derive
// their own fixtures from the same base.
class CongratulationsTest : public CongratsTest {};

// --- reward and tools per room, with the shipped tables ------------------------

struct RoomCase {
    // The door number picks the room: the test opens the dialog with it and leaves it out when
    // checking that the other rooms stay untreated.
    int door;
    // The reward goes by door number and not by the tool tables, so a change to the shipped
    // rewards has to be repeated here.
    int reward;
    std::vector<std::string> usedUp;  // owned-count keys, once per needed piece
    std::string makeKey;
};

// GoogleTest finds this through argument-dependent lookup, so it has to stay in the same namespace
// as the struct. Without it a failure would print the parameter as raw bytes.
void PrintTo(const RoomCase& room, std::ostream* out) { *out << "room " << room.door; }

// The fixture base is already a test class, so the parameter comes from WithParamInterface.
// TestWithParam would bring in a second testing::Test base.
class RoomRewardTest : public CongratsTest, public ::testing::WithParamInterface<RoomCase> {};

TEST_P(RoomRewardTest, PaysTheRoomsRewardUsesUpItsToolsAndKeepsItAllAfterAStop) {
    const RoomCase& room = GetParam();
    loadShippedData();
    const char* const kAllTools[] = {"TOOL_SYRINGE_OWNED", "TOOL_ALCOHOL_OWNED", "TOOL_SWAB_OWNED",
                                     "TOOL_MEDICINE_OWNED", "TOOL_DRIP_OWNED", "TOOL_TAPE_OWNED",
                                     "TOOL_TOURNIQUET_OWNED", "TOOL_TUBE_OWNED", "TOOL_SLIDE_OWNED",
                                     "TOOL_ORAL_OWNED", "TOOL_SPRAY_OWNED", "TOOL_OINTMENT_OWNED"};
    // Starting at 3 keeps the counts away from the floor at zero: a used tool must end at 2 and an
    // untouched one at 3, so a missing and a doubled deduction both show.
    for (const char* key : kAllTools) store(key, 3);
    store(keys::kCoins, 75);
    // The counter has to exist before the dialog opens, because the payment and its notification
    // happen while the dialog enters the stage.
    NotificationCounter heard(notes::kCoinsChanged);

    UI_Congratulations* dialog = openCongratulations(room.door);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(stored(keys::kWinCoins), room.reward);
    EXPECT_EQ(heard.count, 1);

    // The label starts from 0 (one frame of the count has run) and reaches
    // the reward after 1 s.
    EXPECT_LE(std::stoi(shown(dialog->getRewardLabel())), room.reward / 30);
    // The value at half a second depends on how frames fall, so the test asks just that it is
    // neither end of the count. The further 0.6 s makes 1.1 s, past the end of the one-second
    // count.
    director()->runSeconds(0.5);
    const std::string halfway = shown(dialog->getRewardLabel());
    EXPECT_NE(halfway, "0");
    EXPECT_NE(halfway, std::to_string(room.reward));
    director()->runSeconds(0.6);
    EXPECT_EQ(shown(dialog->getRewardLabel()), std::to_string(room.reward));

    // The stop drops whatever was not flushed, so the checks after it read what really reached the
    // disk and not values still held in memory.
    simulateStop();
    EXPECT_EQ(stored(keys::kWinCoins), room.reward);
    // The 75 stored above must survive the addition: room 1 ends at 75 + 180 = 255 and room 4 at
    // 75 + 540 = 615.
    EXPECT_EQ(stored(keys::kCoins), 75 + room.reward);
    EXPECT_TRUE(storedBool(keys::kTipLevel1));
    EXPECT_TRUE(storedBool(room.makeKey));
    for (const char* key : kAllTools) {
        // Counting the matches, rather than testing for membership, lets a room list the same key
        // twice and expect two pieces gone. The comparison is by text because one side is a
        // std::string.
        int uses = 0;
        for (const std::string& used : room.usedUp) uses += used == key ? 1 : 0;
        EXPECT_EQ(stored(key), 3 - uses) << key;
    }
    // Finishing one room must not mark another as treated, so the three remaining doors are
    // checked as well.
    for (int other = 1; other <= 4; ++other) {
        if (other != room.door) {
            EXPECT_FALSE(storedBool("ROOM_" + std::to_string(other) + "_TREATED")) << other;
        }
    }
}

// Syringe, alcohol, swab and medicine recur across rooms, while tools such as the drip belong to
// one. Together the rows catch a room that takes its neighbour's tools.
INSTANTIATE_TEST_SUITE_P(
    ShippedRooms, RoomRewardTest,
    ::testing::Values(
        RoomCase{1, 180, {"TOOL_SYRINGE_OWNED", "TOOL_ALCOHOL_OWNED", "TOOL_SWAB_OWNED", "TOOL_MEDICINE_OWNED"},
                 "ROOM_1_TREATED"},
        RoomCase{2, 300,
                 {"TOOL_DRIP_OWNED", "TOOL_TAPE_OWNED", "TOOL_SYRINGE_OWNED", "TOOL_ALCOHOL_OWNED",
                  "TOOL_MEDICINE_OWNED"},
                 "ROOM_2_TREATED"},
        RoomCase{3, 420,
                 {"TOOL_TOURNIQUET_OWNED", "TOOL_ALCOHOL_OWNED", "TOOL_TUBE_OWNED", "TOOL_SWAB_OWNED",
                  "TOOL_SLIDE_OWNED"},
                 "ROOM_3_TREATED"},
        RoomCase{4, 540, {"TOOL_ORAL_OWNED", "TOOL_SPRAY_OWNED", "TOOL_OINTMENT_OWNED", "TOOL_SWAB_OWNED"},
                 "ROOM_4_TREATED"}));

TEST_F(CongratulationsTest, CoinsAndUsedUpToolsReachTheDiskTogether) {
    // Whatever a listener of the coins notification sees on disk is what a
    // stop of the app at that moment would keep: the reward and the used-up
    // tools must both be there already.
    loadShippedData();
    store("TOOL_SYRINGE_OWNED", 2);
    store(keys::kCoins, 10);
    // The observer is a Ref because the notification centre calls back through a member function
    // of that base type.
    struct DiskWatcher : public eng::Ref {
        void heard(eng::Ref*) {
            // The count goes up before the early return, so a second post would still fail the
            // check for exactly one, without overwriting what the first post saw.
            if (++posts > 1) return;  // the first post is the one that matters
            coins = onDisk(keys::kCoins);
            syringes = onDisk("TOOL_SYRINGE_OWNED");
            made = onDisk("ROOM_1_TREATED");
        }
        std::string coins, syringes, made;
        int posts = 0;
    } watcher;
    // Registering comes before opening, since the post is sent during the opening call itself and
    // would otherwise be missed.
    eng::NotificationCenter::getInstance().addObserver(&watcher, ENG_CALLFUNCO(DiskWatcher::heard), notes::kCoinsChanged);
    openCongratulations(1);
    // The watcher lives on the stack, so its registration has to end before the scope does. A
    // later post would otherwise call into a dead object.
    eng::NotificationCenter::getInstance().removeAllObservers(&watcher);
    EXPECT_EQ(watcher.posts, 1);
    // The disk is read as text, hence the string comparison: 10 coins plus the 180 of room 1 give
    // "190", and two syringes less one give "1".
    EXPECT_EQ(watcher.coins, "190");
    EXPECT_EQ(watcher.syringes, "1");
    // For the room mark it is enough that something was written; the text that stands for true is
    // left open.
    EXPECT_FALSE(watcher.made.empty());
}

TEST_F(CongratulationsTest, NothingIsPaidBeforeTheDialogEntersTheStage) {
    loadShippedData();
    store("TOOL_SYRINGE_OWNED", 1);
    setDoor(1);
    runTreatment();
    // The dialog is created but never added to a scene. Creation works out the reward and entering
    // the stage pays it, and this test stops between the two.
    UI_Congratulations* dialog = UI_Congratulations::create(false);
    ASSERT_NE(dialog, nullptr);
    simulateStop();  // the reward written at set-up was not flushed yet
    // No coins were stored in this test, so 200 is the starting amount. The later totals build on
    // it, such as 380 for room 1, which is 200 + 180.
    EXPECT_EQ(stored(keys::kCoins), 200);
    EXPECT_EQ(stored("TOOL_SYRINGE_OWNED"), 1);
    EXPECT_FALSE(dialog->hasPaid());
}

// --- used up once per piece, never below zero, stored values clamped -------------

struct CountCase {
    const char* what;
    std::vector<int> roomTools;  // catalogue numbers, a tool needed twice twice
    // Position 0 stands for tool 1, so the loops in the test add one to the index to build the
    // key. The same holds for the expected counts.
    std::vector<int> owned;      // stored count of tools 1..n before
    std::vector<int> after;      // stored count after
};

void PrintTo(const CountCase& c, std::ostream* out) { *out << c.what; }

class UsedUpCountTest : public CongratsTest, public ::testing::WithParamInterface<CountCase> {};

TEST_P(UsedUpCountTest, TakesOnePiecePerNeededPieceAndNeverGoesBelowZero) {
    const CountCase& c = GetParam();
    // The catalogue gets as many tools as the row has counts, so a row's tool numbers must lie
    // between 1 and that size.
    makeCatalogue(static_cast<int>(c.owned.size()));
    // A single room is made, which is why the dialog is opened for door 1 whatever the row.
    makeRooms({c.roomTools});
    for (size_t i = 0; i < c.owned.size(); ++i) store(ownedKey(static_cast<int>(i + 1)).c_str(), c.owned[i]);
    ASSERT_NE(openCongratulations(1), nullptr);
    simulateStop();
    for (size_t i = 0; i < c.after.size(); ++i)
        EXPECT_EQ(stored(ownedKey(static_cast<int>(i + 1)).c_str()), c.after[i]) << "tool " << i + 1;
    // Rooms built by the fixture are marked under "ROOM_1", unlike the shipped "ROOM_1_TREATED":
    // the key comes from the loaded room data, not from the door number alone.
    EXPECT_TRUE(storedBool("ROOM_1"));
}

// In the first row tool 1 is needed twice but owned once, so it goes 1 to 0 and stays there, while
// tool 2 goes 5 to 4. In the ceiling row INT_MAX is first lowered to the ceiling and then loses
// one piece, so clamping has to come before the deduction.
INSTANTIATE_TEST_SUITE_P(
    Counts, UsedUpCountTest,
    ::testing::Values(CountCase{"needed twice, owned once", {1, 1, 2}, {1, 5}, {0, 4}},
                      CountCase{"needed twice, owned twice", {1, 2, 1}, {2, 1}, {0, 0}},
                      CountCase{"none owned", {1, 2}, {0, 0}, {0, 0}},
                      CountCase{"a negative stored count reads as none", {1, 2}, {-7, 3}, {0, 2}},
                      CountCase{"an absurd stored count is held to the ceiling", {1}, {INT_MAX},
                                {UI_Congratulations::kOwnedCeiling - 1}},
                      CountCase{"a room needing nothing", {}, {4, 4}, {4, 4}}));

TEST_F(CongratulationsTest, UnreadableStoredCountsReadAsNone) {
    makeCatalogue(2);
    makeRooms({{1, 2}});
    // The value is written as text that is no number, to show that one unreadable count does not
    // keep the next tool from being taken.
    eng::Settings::getInstance().setString(ownedKey(1), "lots");
    store(ownedKey(2).c_str(), 2);
    ASSERT_NE(openCongratulations(1), nullptr);
    simulateStop();
    // The fixture's reader answers -1 for this text. A negative number is treated differently: in
    // the table above -7 is rewritten as 0.
    EXPECT_EQ(stored(ownedKey(1).c_str()), -1);  // left as it was: counts as 0, nothing to take
    EXPECT_EQ(stored(ownedKey(2).c_str()), 1);
}

struct CoinsCase {
    const char* what;
    int storedCoins;
    int expectedCoins;
};

void PrintTo(const CoinsCase& c, std::ostream* out) { *out << c.what; }

class StoredCoinsTest : public CongratsTest, public ::testing::WithParamInterface<CoinsCase> {};

// The old amount is brought into range before the sum and the sum is held to the ceiling again.
// With INT_MAX stored, adding 420 first would overflow an int, which is undefined behaviour.
TEST_P(StoredCoinsTest, StoredCoinsAreClampedBeforeTheRewardIsAdded) {
    const CoinsCase& c = GetParam();
    loadShippedData();
    store(keys::kCoins, c.storedCoins);
    ASSERT_NE(openCongratulations(3), nullptr);
    simulateStop();
    EXPECT_EQ(stored(keys::kCoins), c.expectedCoins);
}

// A stored -500 counts as 0 and ends at 420, not at -80. Starting 100 below the ceiling, the 420
// fits just in part and the total stops at the ceiling.
INSTANTIATE_TEST_SUITE_P(Coins, StoredCoinsTest,
                         ::testing::Values(CoinsCase{"negative", -500, 420}, CoinsCase{"zero", 0, 420},
                                           CoinsCase{"near the ceiling", UI_Congratulations::kCoinsCeiling - 100,
                                                     UI_Congratulations::kCoinsCeiling},
                                           CoinsCase{"past any sane count", INT_MAX,
                                                     UI_Congratulations::kCoinsCeiling}));

TEST_F(CongratulationsTest, ADamagedRewardValueIsHeldToTheLargestReward) {
    loadShippedData();
    setDoor(2);
    runTreatment();
    UI_Congratulations* dialog = UI_Congratulations::create(false);
    ASSERT_NE(dialog, nullptr);
    // This has to fall between creation, which stores the 300 of room 2, and entering the stage,
    // which reads the value back. Before creation it would be overwritten, and after entering the
    // payment would be over.
    store(keys::kWinCoins, 1000000);  // changed behind the dialog's back
    director()->getRunningScene()->addChild(dialog, 150);
    director()->runSeconds(1.2);
    // The payment and the label use the same limited value: 200 + 540 = 740 coins, and the label
    // counts to 540.
    EXPECT_EQ(stored(keys::kCoins), 200 + UI_Congratulations::kLargestReward);
    EXPECT_EQ(shown(dialog->getRewardLabel()), "540");
}

TEST_F(CongratulationsTest, ARoomOutsideTheTablePaysNothingAndUsesUpNothing) {
    // Shipped doors run from 1 to 4, so these values cover just below, just above and well below
    // that range.
    for (int door : {0, 5, -3}) {
        SCOPED_TRACE(door);
        heldStubs_.clear();
        // Each door needs its own start, with the stubs held from the round before let go first.
        // The tables, coins and syringes are then set up again, so the checks do not depend on the
        // order of the doors.
        restart({});
        loadShippedData();
        store(keys::kCoins, 200);
        store("TOOL_SYRINGE_OWNED", 2);
        UI_Congratulations* dialog = openCongratulations(door);
        ASSERT_NE(dialog, nullptr);
        director()->runSeconds(1.1);
        EXPECT_EQ(shown(dialog->getRewardLabel()), "0");
        simulateStop();
        EXPECT_EQ(stored(keys::kWinCoins), 0);
        EXPECT_EQ(stored(keys::kCoins), 200);
        EXPECT_EQ(stored("TOOL_SYRINGE_OWNED"), 2);
        // The tip flag is set even when no room matches: the visit counts as finished although
        // nothing was paid.
        EXPECT_TRUE(storedBool(keys::kTipLevel1));
    }
}

// With no data loaded the dialog still finds the 540 of door 4, so the total is 200 + 540 = 740.
// Missing tables cost just the tool deduction.
TEST_F(CongratulationsTest, NoToolTablesAtAllStillPaysTheReward) {
    setDoor(4);
    ASSERT_NE(openCongratulations(4), nullptr);
    simulateStop();
    EXPECT_EQ(stored(keys::kCoins), 740);
}

// --- paid once ------------------------------------------------------------------

TEST_F(CongratulationsTest, EnteringTheStageAgainDoesNotPayAgain) {
    loadShippedData();
    store("TOOL_SWAB_OWNED", 5);
    UI_Congratulations* dialog = openCongratulations(1);
    ASSERT_NE(dialog, nullptr);
    // Created after the dialog has opened, this counter misses the one rightful payment, so the
    // expected count at the end is zero.
    NotificationCounter heard(notes::kCoinsChanged);
    // A scene pushed over the treatment and popped again re-enters the dialog.
    director()->pushScene(eng::Scene::create());
    // The frames between push and pop let the scene change take effect. Without them the dialog
    // might never leave the stage, and nothing would be proved.
    director()->runFrames(2);
    director()->popScene();
    director()->runFrames(2);
    ASSERT_TRUE(dialog->isRunning());
    // And the same dialog taken off and put back.
    eng::RefPtr<UI_Congratulations> keep(dialog);
    // Removal gives up the parent's reference, so the extra one taken above keeps the dialog alive
    // until it is added back. Passing false leaves its actions and timers in place.
    dialog->removeFromParentAndCleanup(false);
    director()->getRunningScene()->addChild(dialog, 150);
    director()->runFrames(2);
    simulateStop();
    // One payment gives 200 + 180 = 380 and one swab gone leaves 4. A second payment would show as
    // 560 and 3.
    EXPECT_EQ(stored(keys::kCoins), 380);
    EXPECT_EQ(stored("TOOL_SWAB_OWNED"), 4);
    EXPECT_EQ(heard.count, 0);
}

TEST_F(CongratulationsTest, ADoubleTapOnOkTellsTheListenerOnce) {
    loadShippedData();
    UI_Congratulations* dialog = openCongratulations(1);
    ASSERT_NE(dialog, nullptr);
    director()->runSeconds(0.3);
    // The point is worked out while the button is certainly still on stage, then reused for both
    // fingers.
    const eng::Vec2 ok = centreOf(dialog->getOkItem());
    // The dialog leaves the stage on the first accepted tap, and this reference keeps the object
    // valid for the direct callback further down.
    eng::RefPtr<UI_Congratulations> keep(dialog);
    // Two fingers on OK in the same frame, then a second tap.
    director()->touchDown(0, ok);
    director()->touchDown(1, ok);
    director()->runFrames(1);
    director()->touchUp(0, ok);
    director()->touchUp(1, ok);
    director()->runFrames(1);
    dialog->clickOK(nullptr);  // and a late callback on the same dialog
    director()->runFrames(2);
    // Two touches and a direct call still give one report and one sound, so the dialog has to
    // remember that it has already closed.
    EXPECT_EQ(stub_->oks, 1);
    EXPECT_EQ(effects("sub_button.wav"), 1);
    EXPECT_EQ(director()->getRunningScene(), stub_->resultScene);
    simulateStop();
    EXPECT_EQ(stored(keys::kCoins), 380);
}

// --- the board and its buttons ----------------------------------------------------

TEST_F(CongratulationsTest, TheBoardCarriesItsPicturesTheRewardLabelAndOneVisibleButton) {
    loadShippedData();
    UI_Congratulations* dialog = openCongratulations(3);
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->getFlag());
    ASSERT_NE(dialog->getPopLayer(), nullptr);
    EXPECT_FALSE(dialog->getPopLayer()->getIsSelfDismiss());
    eng::Sprite* board = dialog->getBoard();
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(pictureOf(board), "banzi4.png");
    // Positions are fractions of the board's width plus offsets multiplied by the global scale, so
    // the expectations hold at whatever scale the test runs.
    const float bw = board->getContentSize().width, s = sizeScale;

    std::vector<std::string> pictures;
    for (eng::Node* child : board->getChildren())
        if (!pictureOf(child).empty()) pictures.push_back(pictureOf(child));
    // Comparing the whole list also fixes the order of the children and rules out extra pictures.
    // Children without a picture were filtered out above.
    EXPECT_EQ(pictures, (std::vector<std::string>{"cong.png", "gold2.png", "zix.png"}));
    for (eng::Node* child : board->getChildren()) {
        if (pictureOf(child) == "gold2.png") {
            // The coin hangs by its right edge at 50 units left of the middle and the label starts
            // at 40 left of it. That leaves a gap of 10 scaled units however wide either one is.
            EXPECT_EQ(child->getAnchorPoint(), eng::Vec2(1.0f, 0.5f));
            EXPECT_EQ(child->getPosition(), eng::Vec2(0.5f * bw - 50 * s, 258 * s));
        }
        if (pictureOf(child) == "cong.png") {
            EXPECT_EQ(child->getPosition(), eng::Vec2(0.5f * bw, 446 * s));
        }
    }

    TZImageLabelSpriteFormated* label = dialog->getRewardLabel();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getParent(), board);
    EXPECT_EQ(label->getPosition(), eng::Vec2(0.5f * bw - 40 * s, 258 * s));
    EXPECT_EQ(label->getCharacterAnchorPoint(), eng::Vec2(0, 0.5f));
    EXPECT_FLOAT_EQ(label->getScale(), 1.5f);  // int(125) / 26 is above 1.5
    director()->runSeconds(1.1);
    EXPECT_FLOAT_EQ(label->getScale(), 1.5f);  // kept while and after counting

    ASSERT_NE(dialog->getOkItem(), nullptr);
    EXPECT_EQ(normalPictureOf(dialog->getOkItem()), "anniu5.png");
    EXPECT_EQ(dialog->getOkItem()->getPosition(), eng::Vec2(0.5f * bw, 114 * s));
    ASSERT_NE(dialog->getCloseItem(), nullptr);
    EXPECT_FALSE(dialog->getCloseItem()->isVisible());
    // Both buttons share one parent, so hiding the close button is done on the item itself and
    // does not affect OK.
    EXPECT_EQ(dialog->getOkItem()->getParent(), dialog->getCloseItem()->getParent());
}

TEST_F(CongratulationsTest, WideDigitsShrinkTheRewardLabel) {
    // The digit picture has to be replaced before the dialog is created, since the label works out
    // its scale from it. Here 125 / 100 = 1.25 lies below the limit of 1.5, so the quotient is
    // used.
    writeDigits(100);
    loadShippedData();
    UI_Congratulations* dialog = openCongratulations(1);
    ASSERT_NE(dialog, nullptr);
    EXPECT_FLOAT_EQ(dialog->getRewardLabel()->getScale(), 125.0f / 100.0f);
}

TEST_F(CongratulationsTest, OnlyOkClosesTheDialogAndTouchesBeneathAreSwallowed) {
    loadShippedData();
    UI_Congratulations* dialog = openCongratulations(1);
    ASSERT_NE(dialog, nullptr);
    director()->runSeconds(0.3);
    // The scene beneath may already have received touches, so the test compares against this count
    // and not against zero.
    const int beneathBefore = stub_->beneath->began;
    // Where the hidden close button would be, beside OK, on the dim area and
    // on the treatment's toolbar.
    director()->tap(centreOf(dialog->getCloseItem()));
    const eng::Vec2 ok = centreOf(dialog->getOkItem());
    // Half the button's width reaches its right edge, and 20 more lands just outside it.
    director()->tap(eng::Vec2(ok.x + dialog->getOkItem()->getContentSize().width * 0.5f + 20, ok.y));
    director()->tap(eng::Vec2(10, 10));
    director()->tap(centreOf(stub_->toolbarButton));
    director()->runFrames(2);
    EXPECT_EQ(dialog->getParent(), director()->getRunningScene());
    EXPECT_EQ(stub_->closes, 0);
    EXPECT_EQ(stub_->oks, 0);
    EXPECT_EQ(stub_->beneath->began, beneathBefore);
    EXPECT_EQ(stub_->receiver->presses, 0);
    EXPECT_EQ(effects("sub_button.wav"), 0);

    // The same dialog now answers a tap on OK, which shows that the taps before were ignored for
    // their place and not because the dialog was deaf to touches.
    director()->tap(ok);
    EXPECT_EQ(stub_->oks, 1);
    EXPECT_EQ(effects("sub_button.wav"), 1);
    director()->runFrames(1);
    EXPECT_EQ(director()->getRunningScene(), stub_->resultScene);
}

TEST_F(CongratulationsTest, OkWithoutAListenerJustClosesAndTheNextTapReachesTheScene) {
    loadShippedData();
    setDoor(1);
    TreatmentStub* stub = runTreatment();
    // The dialog is built by hand here because the fixture's opening helper also connects the stub
    // as listener.
    UI_Congratulations* dialog = UI_Congratulations::create(false);
    ASSERT_NE(dialog, nullptr);
    director()->getRunningScene()->addChild(dialog, 150);
    director()->runSeconds(0.3);
    director()->tap(centreOf(dialog->getOkItem()));
    EXPECT_EQ(effects("sub_button.wav"), 1);
    // The frame lets the dialog finish leaving before the next tap. The toolbar button then gets
    // its press, so the swallowing of touches ends with the dialog.
    director()->runFrames(1);
    director()->tap(centreOf(stub->toolbarButton));
    EXPECT_EQ(stub->receiver->presses, 1);
}

TEST_F(CongratulationsTest, TheHiddenCloseButtonsCallbackClosesFirstThenTells) {
    loadShippedData();
    UI_Congratulations* dialog = openCongratulations(1);
    ASSERT_NE(dialog, nullptr);
    eng::RefPtr<UI_Congratulations> keep(dialog);
    // An invisible item cannot be tapped, so its callback is called directly.
    dialog->clickClose(nullptr);
    EXPECT_EQ(dialog->getParent(), nullptr);
    EXPECT_EQ(stub_->closes, 1);
    EXPECT_EQ(effects("sub_button.wav"), 1);
    // Closing by either button uses up the dialog: OK afterwards must stay silent, although the
    // object is still alive through the reference above.
    dialog->clickOK(nullptr);
    EXPECT_EQ(stub_->oks, 0);
}

TEST_F(CongratulationsTest, AsksForAChartboostAdSevenTenthsOfASecondAfterEntering) {
    loadShippedData();
    setDoor(1);
    runTreatment();
    UI_Congratulations* dialog = UI_Congratulations::create(false);
    ASSERT_NE(dialog, nullptr);
    director()->runSeconds(1.0);  // not on stage yet: the timer waits
    EXPECT_EQ(hostCallCount("loadChartBoost"), 0u);
    director()->getRunningScene()->addChild(dialog, 150);
    // The two steps bracket the delay: 0.65 s after entering there is no request and at 0.75 s
    // there is one. The two seconds that follow show that the timer does not repeat.
    director()->runSeconds(0.65);
    EXPECT_EQ(hostCallCount("loadChartBoost"), 0u);
    director()->runSeconds(0.1);
    EXPECT_EQ(hostCallCount("loadChartBoost"), 1u);
    director()->runSeconds(2.0);
    EXPECT_EQ(hostCallCount("loadChartBoost"), 1u);
}

TEST_F(CongratulationsTest, MissingPicturesStillPayAndLeaveNoDanglingButtons) {
    eng::FileUtils::getInstance().setResourceRoot(resources_);
    // With no search paths, pictures come from the test's own resource folder alone, so whatever
    // is not written below counts as missing.
    eng::FileUtils::getInstance().setSearchPaths({});
    writePicture("anniu5.png", 60, 60);  // the stand-in scene's toolbar
    makeCatalogue(2);
    makeRooms({{1, 2}});
    store(ownedKey(1).c_str(), 1);
    // Every picture of the dialog is missing except its OK button.
    writePicture("anniu5.png", 60, 60);
    UI_Congratulations* dialog = openCongratulations(1);
    ASSERT_NE(dialog, nullptr);
    EXPECT_NE(dialog->getBoard(), nullptr);
    EXPECT_EQ(dialog->getCloseItem(), nullptr);  // "ui_x1.png" is missing
    director()->runSeconds(1.1);
    // OK still works on a board that has no picture of its own, so the player is not stuck in the
    // dialog.
    director()->tap(centreOf(dialog->getOkItem()));
    EXPECT_EQ(stub_->oks, 1);
    simulateStop();
    EXPECT_EQ(stored(keys::kCoins), 380);
    EXPECT_EQ(stored(ownedKey(1).c_str()), 0);
}

TEST_F(CongratulationsTest, NoPicturesAtAllStillPays) {
    eng::FileUtils::getInstance().setResourceRoot(resources_);
    eng::FileUtils::getInstance().setSearchPaths({});
    setDoor(2);
    // A bare scene takes the place of the treatment stub, whose toolbar needs a picture that is
    // not there in this test.
    eng::Scene* scene = eng::Scene::create();
    harness_->run(scene);
    UI_Congratulations* dialog = UI_Congratulations::create(false);
    ASSERT_NE(dialog, nullptr);
    // Without its picture the OK button is not made and the getter answers null, yet entering the
    // stage still pays 200 + 300 = 500.
    EXPECT_EQ(dialog->getOkItem(), nullptr);
    scene->addChild(dialog, 150);
    director()->runSeconds(1.1);
    simulateStop();
    EXPECT_EQ(stored(keys::kCoins), 500);
}

// --- the whole end of a visit -------------------------------------------------------

TEST_F(CongratulationsTest, BalloonsThenCongratulationsThenTheResultScene) {
    loadShippedData();
    store("TOOL_DRIP_OWNED", 1);
    setDoor(2);
    TreatmentStub* stub = runTreatment();
    stub->startBalloons();
    director()->runSeconds(1.6);
    // At 1.6 s the balloons are still flying and nothing is paid. The next 0.2 s take the visit
    // past their end, where the dialog opens and pays at once.
    EXPECT_EQ(stub->dialog, nullptr);
    EXPECT_EQ(stored(keys::kCoins), 200);
    director()->runSeconds(0.2);
    ASSERT_NE(stub->dialog, nullptr);
    UI_Congratulations* dialog = stub->dialog;
    EXPECT_TRUE(dialog->hasPaid());
    EXPECT_EQ(stored(keys::kCoins), 500);
    director()->runSeconds(1.2);
    EXPECT_EQ(shown(dialog->getRewardLabel()), "300");
    director()->tap(centreOf(dialog->getOkItem()));
    director()->runFrames(1);
    EXPECT_EQ(director()->getRunningScene(), stub->resultScene);
    simulateStop();
    // The total is the same as before OK was tapped, so closing the dialog adds nothing to what
    // entering paid.
    EXPECT_EQ(stored(keys::kCoins), 500);
    EXPECT_EQ(stored("TOOL_DRIP_OWNED"), 0);
    EXPECT_TRUE(storedBool("ROOM_2_TREATED"));
    EXPECT_TRUE(storedBool(keys::kTipLevel1));
}

// The treatment stand-in runs the same end of a visit from its own button.
TEST_F(CongratulationsTest, TheTreatmentStandInsDoneButtonEndsTheVisitOnTheResultScene) {
    loadShippedData();
    setDoor(1);
    harness_->run(KR_TreatmentStandIn::scene(1));
    KR_TreatmentStandIn* room = running<KR_TreatmentStandIn>();
    ASSERT_NE(room, nullptr);
    ASSERT_NE(room->getDoneItem(), nullptr);
    tapOn(room->getDoneItem());
    // The visit is counted as soon as the button is tapped, before the balloons have flown.
    EXPECT_EQ(GameSharedService::getGameInstance()->passedTreatment, 1);
    director()->runSeconds(2.0);
    UI_Congratulations* dialog = nullptr;
    // This scene offers no pointer to its dialog, so the test looks through the running scene's
    // direct children for one of the right type.
    for (eng::Node* child : director()->getRunningScene()->getChildren())
        if (auto* found = dynamic_cast<UI_Congratulations*>(child)) dialog = found;
    ASSERT_NE(dialog, nullptr) << "the balloons have flown and the congratulations are up";
    EXPECT_EQ(stored(keys::kCoins), 200 + 180);
    tapOn(room->getBackItem());
    director()->runFrames(1);
    EXPECT_NE(running<KR_TreatmentStandIn>(), nullptr) << "the room's own buttons wait under the dialog";
    director()->runSeconds(1.2);
    tapOn(dialog->getOkItem());
    // By now the room has been replaced, so its pointer and the dialog's must not be used any
    // more. The checks below go through the director and the stored values.
    director()->runFrames(2);
    EXPECT_NE(running<KR_DisplayScene>(), nullptr);
    simulateStop();
    EXPECT_EQ(stored(keys::kCoins), 380);
    EXPECT_TRUE(storedBool("ROOM_1_TREATED"));
}

}  // namespace
