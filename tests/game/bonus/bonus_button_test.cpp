// The daily-bonus button through the real engine: its countdown against a
// fixed wall clock, its ready and waiting looks, what it does with damaged
// stored values, the reminders it schedules through the host, and removing
// itself from inside the refresh notification.
#include <string>
#include <vector>

#include "BonusFixture.h"
#include "kit/offers/TZBonusMenuItem.h"
#include "kit/base/VXUtilities.h"

namespace {

using bonustest::BonusTest;
using bonustest::kNow;

// Plain pointers into one node tree, holding no references of their own. When the button could not
// be created, item and menu stay null, so each test asserts item before it goes on. A test that
// looks at a button after it has left the stage must hold it in a RefPtr.
struct ButtonScene {
    eng::Scene* scene = nullptr;
    bonustest::Beneath* beneath = nullptr;
    bonustest::Receiver* receiver = nullptr;
    eng::Menu* menu = nullptr;
    TZBonusMenuItem* item = nullptr;
};

// Serves both as the button's position and as the point the tests tap; the two agree because
// makeButtonScene puts the menu at the origin.
const eng::Vec2 kButtonAt(160, 100);

// Builds the tree without running it: the beneath layer at order 0 notes touches that the button
// lets through, and the receiver above it carries the menu and counts presses. Tests write the
// stored count and time before calling this, then pass the scene to the harness.
ButtonScene makeButtonScene() {
    ButtonScene s;
    s.scene = eng::Scene::create();
    s.beneath = bonustest::Beneath::create();
    s.scene->addChild(s.beneath, 0);
    s.receiver = bonustest::Receiver::create();
    s.scene->addChild(s.receiver, 1);
    s.item = TZBonusMenuItem::create(VXUtilities::getBonusPath("b1.png"), VXUtilities::getBonusPath("b2.png"),
                                     VXUtilities::getBonusPath("b3.png"), s.receiver,
                                     ENG_MENU(bonustest::Receiver::pressed));
    // Leaves menu null too, so the caller has to check item first.
    if (!s.item) return s;
    s.item->setPosition(kButtonAt);
    s.menu = eng::Menu::createWithItem(s.item);
    s.menu->setPosition(eng::Vec2(0, 0));
    s.receiver->addChild(s.menu, 100);
    return s;
}

// A missing label gives a text that no expected value matches, so the comparison fails with a
// readable message instead of following a null pointer.
std::string labelText(const TZBonusMenuItem* item) {
    return item->getCountdownLabel() ? item->getCountdownLabel()->getString() : "<no label>";
}

// Ready means all four signs at once: enabled, glowing, countdown hidden, badge anchored at its
// centre. It is not simply the opposite of looksWaiting: a button that switched only some of them
// fails both checks.
bool looksReady(const TZBonusMenuItem* item) {
    return item->isEnabled() && item->getChildByTag(TZBonusMenuItem::kGlowTag) != nullptr &&
           !item->getCountdownLabel()->isVisible() && item->getBadge()->getAnchorPoint() == eng::Vec2(0.5f, 0.5f);
}

// The waiting counterpart: disabled, no glow, countdown shown, badge anchored at the middle of its
// lower edge.
bool looksWaiting(const TZBonusMenuItem* item) {
    return !item->isEnabled() && item->getChildByTag(TZBonusMenuItem::kGlowTag) == nullptr &&
           item->getCountdownLabel()->isVisible() && item->getBadge()->getAnchorPoint() == eng::Vec2(0.5f, 0);
}

// --- the time text ------------------------------------------------------------------------

struct FormatCase {
    // Becomes the suffix of the generated test's name, so it must be unique within the list and
    // made of letters, digits or underscores.
    const char* name;
    unsigned seconds;
    const char* text;
};

class BonusFormat : public ::testing::TestWithParam<FormatCase> {};

TEST_P(BonusFormat, PadsEachPartToTwoDigits) {
    EXPECT_EQ(TZBonusMenuItem::formatlastTime(GetParam().seconds), GetParam().text);
}

// The pairs sit on both sides of the points where a part gains its second digit: 9 and 10 seconds,
// 599 and 600, 35999 and 36000. 86400 must stay "24:00:00" rather than wrap to zero, because that
// is what a button shows right after a later bonus.
INSTANTIATE_TEST_SUITE_P(Times, BonusFormat,
                         ::testing::Values(FormatCase{"Zero", 0, "00:00:00"}, FormatCase{"NineSeconds", 9, "00:00:09"},
                                           FormatCase{"TenSeconds", 10, "00:00:10"},
                                           FormatCase{"OneMinute", 60, "00:01:00"},
                                           FormatCase{"JustUnderTenMinutes", 599, "00:09:59"},
                                           FormatCase{"TenMinutes", 600, "00:10:00"},
                                           FormatCase{"JustUnderAnHour", 3599, "00:59:59"},
                                           FormatCase{"AnHour", 3600, "01:00:00"},
                                           FormatCase{"JustUnderTenHours", 35999, "09:59:59"},
                                           FormatCase{"TenHours", 36000, "10:00:00"},
                                           FormatCase{"AFullDay", 86400, "24:00:00"}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- the countdown at its boundaries --------------------------------------------------------

struct ClockCase {
    const char* name;
    int taken;       // bonuses taken so far
    double elapsed;  // seconds since the stored time (negative: it lies ahead)
    bool ready;
    // Compared in the ready state as well, where the label is hidden but keeps its text.
    const char* label;
};

// WithParamInterface adds just the parameter; TestWithParam would bring in a second Test base
// beside the one BonusTest already has.
class BonusClock : public BonusTest, public ::testing::WithParamInterface<ClockCase> {};

TEST_P(BonusClock, ShowsTheTimeLeftAndOpensOnlyWhenReady) {
    const ClockCase& c = GetParam();
    storeBonus(c.taken, c.elapsed);
    ButtonScene s = makeButtonScene();
    ASSERT_NE(s.item, nullptr);
    harness_->run(s.scene);
    // Lets the refresh timer tick. The wall clock is fixed, so stepping frames does not shorten
    // the countdown.
    stepSeconds(0.25);

    EXPECT_EQ(labelText(s.item), c.label);
    if (c.ready)
        EXPECT_TRUE(looksReady(s.item));
    else
        EXPECT_TRUE(looksWaiting(s.item));

    // The tap reaches exactly one of the two: a ready button takes it and calls the receiver, a
    // waiting one leaves it to the layer beneath.
    director()->tap(kButtonAt);
    EXPECT_EQ(s.receiver->presses, c.ready ? 1 : 0);
    EXPECT_EQ(s.beneath->began, c.ready ? 0 : 1) << "a waiting (disabled) button lets the touch through";
}

// With no bonus taken the wait is 3600 seconds, afterwards 86400. One taken and 3600 elapsed
// leaves 82800, shown as "23:00:00". Exactly zero left already counts as ready. A stored time 10
// seconds ahead of the clock also counts as ready, but no time is written, so the label still
// holds its initial " ".
INSTANTIATE_TEST_SUITE_P(
    Boundaries, BonusClock,
    ::testing::Values(ClockCase{"FreshInstallJustLaunched", 0, 0, false, "01:00:00"},
                      ClockCase{"FreshInstallOneSecondLeft", 0, 3599, false, "00:00:01"},
                      ClockCase{"FreshInstallHourUp", 0, 3600, true, "00:00:00"},
                      ClockCase{"LaterBonusWaitsADayNotAnHour", 1, 3600, false, "23:00:00"},
                      ClockCase{"LaterBonusOneSecondLeft", 1, 86399, false, "00:00:01"},
                      ClockCase{"LaterBonusDayUp", 1, 86400, true, "00:00:00"},
                      ClockCase{"NinthTakenLongAgo", 9, 30 * 86400, true, "00:00:00"},
                      ClockCase{"ClockSetBackKeepsTheFirstText", 3, -10, true, " "}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BonusTest, CountdownCrossesTheHourAsTheClockMoves) {
    // The stored time equals kNow with none taken, so the wait ends at exactly kNow + 3600.
    storeBonus(0, 0);
    ButtonScene s = makeButtonScene();
    ASSERT_NE(s.item, nullptr);
    harness_->run(s.scene);

    eng::Clock::setFixedTime(kNow + 3599);
    stepSeconds(0.15);
    EXPECT_EQ(labelText(s.item), "00:00:01");
    EXPECT_TRUE(looksWaiting(s.item));
    director()->tap(kButtonAt);
    EXPECT_EQ(s.receiver->presses, 0);

    eng::Clock::setFixedTime(kNow + 3600);
    stepSeconds(0.15);
    EXPECT_EQ(labelText(s.item), "00:00:00");
    EXPECT_TRUE(looksReady(s.item));
    director()->tap(kButtonAt);
    EXPECT_EQ(s.receiver->presses, 1);

    // Ready stays ready when the clock jumps back before the stored time.
    eng::Clock::setFixedTime(kNow - 100);
    // The stored time now lies 100 seconds ahead. As in the set-back case above, the text is left
    // alone, but here the last one written was "00:00:00".
    stepSeconds(0.15);
    EXPECT_TRUE(looksReady(s.item));
    EXPECT_EQ(labelText(s.item), "00:00:00");
    // Counted by hand because getChildByTag answers a single child and would not show a duplicate.
    int glows = 0;
    for (eng::Node* child : s.item->getChildren()) glows += child->getTag() == TZBonusMenuItem::kGlowTag;
    EXPECT_EQ(glows, 1) << "the glow is added once, not every tick";
}

// Nothing is stored beforehand. Entering the stage must itself write the current time and schedule
// the reminders, so the first checks come before any stepSeconds.
TEST_F(BonusTest, WithoutAStoredTimeTheClockStartsNowAndRemindersAreSetAnHourAhead) {
    ButtonScene s = makeButtonScene();
    ASSERT_NE(s.item, nullptr);
    harness_->run(s.scene);

    EXPECT_EQ(onDisk(keys::kBonusPreSaveTime), "1700000000");
    EXPECT_EQ(labelText(s.item), "01:00:00");
    // The order matters: the cancels come first, so they clear old reminders and not the three
    // just set.
    const std::vector<std::string> expected = {"cancelLocalNotification", "cancelLocalNotification",
                                               "cancelLocalNotification", "setLocalNotification",
                                               "setLocalNotification",    "setLocalNotification"};
    EXPECT_EQ(hostCalls().methodNames(), expected);
    auto sets = hostCalls().callsTo("setLocalNotification");
    ASSERT_EQ(sets.size(), 3u);
    // Reminders are numbered from 1, and their delays count from now: 3600, 90000 and 176400
    // seconds, the first when the hour is up and the others a day apart.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(sets[i].args[0].i(), i + 1);
        EXPECT_EQ(sets[i].args[2].str(), "Your Daily Bonus is ready! Get it Now!");
        EXPECT_EQ(sets[i].args[3].i(), 3600 + i * 86400);
    }
    // More ticks follow with a time now stored; a count still at 3 shows that ticking does not
    // schedule again.
    stepSeconds(1);
    EXPECT_EQ(hostCalls().countOf("setLocalNotification"), 3) << "the time is stored once";
}

// --- damaged stored values ---------------------------------------------------------------------

struct StoredCase {
    const char* name;
    const char* countText;  // null: absent
    const char* timeText;   // null: absent
    // When false, ready and label are not compared.
    bool visible;
    bool ready;
    const char* label;
    bool timeRestarted;  // the stored time was replaced by now
};

class BonusStoredValues : public BonusTest, public ::testing::WithParamInterface<StoredCase> {};

// The raw texts go straight into the settings, since storeBonus takes numbers. A count that is
// negative, not a number or too big for an int reads as 0, so 3599 elapsed seconds leave
// "00:00:01" of the first hour; 11 or 2147483647 reads as ten taken and hides the button. A time
// that is not finite, not a number or below 1 is replaced by now, and the full wait starts over:
// an hour for count 0, "24:00:00" for count 2. 1e300 is finite and lies ahead, so it is kept and
// the bonus is ready.
TEST_P(BonusStoredValues, AreClampedAndNeverCrashOrLoseTheCount) {
    const StoredCase& c = GetParam();
    if (c.countText) settings().setString(keys::kBonusTimes, c.countText);
    if (c.timeText) settings().setString(keys::kBonusPreSaveTime, c.timeText);
    settings().flush();

    ButtonScene s = makeButtonScene();
    ASSERT_NE(s.item, nullptr);
    harness_->run(s.scene);
    stepSeconds(0.25);

    EXPECT_EQ(s.item->isVisible(), c.visible);
    if (c.visible) {
        EXPECT_EQ(labelText(s.item), c.label);
        EXPECT_EQ(s.item->isEnabled(), c.ready);
    }
    // A false flag only skips this check; it does not prove that the stored time stayed as it was.
    if (c.timeRestarted) {
        EXPECT_EQ(onDisk(keys::kBonusPreSaveTime), "1700000000");
    }
    // Clamping applies to the value in use, not to the stored one: "abc" is still "abc" on disk.
    if (c.countText) {
        EXPECT_EQ(onDisk(keys::kBonusTimes), c.countText) << "reading never rewrites the count";
    }
}

// "1699996401" is one second short of an hour before now.
INSTANTIATE_TEST_SUITE_P(
    Damaged, BonusStoredValues,
    ::testing::Values(
        StoredCase{"NegativeCountReadsAsNone", "-5", "1699996401", true, false, "00:00:01", false},
        StoredCase{"TextCountReadsAsNone", "abc", "1699996401", true, false, "00:00:01", false},
        StoredCase{"CountBeyondIntReadsAsNone", "99999999999999", "1699996401", true, false, "00:00:01", false},
        StoredCase{"HugeCountReadsAsAllTaken", "2147483647", "1699996401", false, false, "", false},
        StoredCase{"ElevenReadsAsAllTaken", "11", "1699996401", false, false, "", false},
        StoredCase{"NanTimeRestartsTheClock", "0", "nan", true, false, "01:00:00", true},
        StoredCase{"InfiniteTimeRestartsTheClock", "0", "inf", true, false, "01:00:00", true},
        StoredCase{"NegativeTimeRestartsTheClock", "2", "-1e9", true, false, "24:00:00", true},
        StoredCase{"TimeBelowOneRestartsTheClock", "0", "0.5", true, false, "01:00:00", true},
        StoredCase{"TextTimeRestartsTheClock", "0", "yesterday", true, false, "01:00:00", true},
        StoredCase{"HugeTimeLiesAheadSoTheBonusIsReady", "4", "1e300", true, true, " ", false}),
    [](const auto& info) { return std::string(info.param.name); });

// --- ten bonuses, refresh notification -------------------------------------------------------

TEST_F(BonusTest, AfterTenBonusesTheButtonIsHiddenAndIgnoresTaps) {
    // Thirty days is far past any wait, so only the count of ten can explain the hidden button.
    storeBonus(10, 30 * 86400);
    ButtonScene s = makeButtonScene();
    ASSERT_NE(s.item, nullptr);
    harness_->run(s.scene);
    stepSeconds(0.5);

    EXPECT_FALSE(s.item->isVisible());
    EXPECT_FALSE(s.item->isRefreshRunning());
    director()->tap(kButtonAt);
    EXPECT_EQ(s.receiver->presses, 0);
    EXPECT_EQ(s.beneath->began, 1) << "a hidden button takes no touch";
    // Hidden, the button is still on the stage and still listens for the refresh.
    EXPECT_TRUE(eng::NotificationCenter::getInstance().hasObserver(s.item, notes::kBonusButtonRefresh));
}

// The looks and reminders are checked right after the post, before any frame is stepped, so the
// notification must do the work itself rather than leave it to the next tick.
TEST_F(BonusTest, RefreshAfterABonusGoesBackToWaitingAndReschedulesADayAhead) {
    storeBonus(1, 86400);
    ButtonScene s = makeButtonScene();
    ASSERT_NE(s.item, nullptr);
    harness_->run(s.scene);
    ASSERT_TRUE(looksReady(s.item));
    // Drops the calls made on entering, so that the sets counted below come from the post alone.
    hostCalls().clear();

    storeBonus(2, 0);
    eng::NotificationCenter::getInstance().post(notes::kBonusButtonRefresh);
    EXPECT_TRUE(looksWaiting(s.item));
    auto sets = hostCalls().callsTo("setLocalNotification");
    ASSERT_EQ(sets.size(), 3u);
    // With bonuses already taken the first delay is a day, not an hour, and the third is 259200
    // seconds.
    EXPECT_EQ(sets[0].args[3].i(), 86400);
    EXPECT_EQ(sets[2].args[3].i(), 3 * 86400);
    stepSeconds(0.15);
    EXPECT_EQ(labelText(s.item), "24:00:00");
}

TEST_F(BonusTest, TheTenthBonusRemovesEveryButtonFromInsideTheNotification) {
    // Nine taken and a full day elapsed: both buttons are on the stage and listening when the
    // tenth is stored.
    storeBonus(9, 86400);
    ButtonScene a = makeButtonScene();
    ASSERT_NE(a.item, nullptr);
    // A second button in its own menu on the same stage.
    TZBonusMenuItem* second =
        TZBonusMenuItem::create(VXUtilities::getBonusPath("b1.png"), VXUtilities::getBonusPath("b2.png"),
                                VXUtilities::getBonusPath("b3.png"), a.receiver, ENG_MENU(bonustest::Receiver::pressed));
    ASSERT_NE(second, nullptr);
    eng::Menu* secondMenu = eng::Menu::createWithItem(second);
    a.receiver->addChild(secondMenu, 100);
    harness_->run(a.scene);  // the menus now own the buttons alone
    // The second is watched from here: after the post only this reference
    // may be left, with the button off the stage and its timer gone.
    eng::RefPtr<TZBonusMenuItem> watched(second);
    stepSeconds(0.2);
    // Taken once both buttons have registered; each must give up one observer, hence the drop of 2
    // below.
    const size_t observersBefore = eng::NotificationCenter::getInstance().observerCount();
    hostCalls().clear();

    storeBonus(10, 0);
    eng::NotificationCenter::getInstance().post(notes::kBonusButtonRefresh);
    stepSeconds(0.5);  // no timer of a removed button may fire

    // The first button was held by its menu alone, so a.item must not be used after the post; its
    // removal is read from the menu instead.
    EXPECT_EQ(a.menu->getChildrenCount(), 0u);
    EXPECT_EQ(secondMenu->getChildrenCount(), 0u);
    EXPECT_EQ(second->retainCount(), 1u) << "neither the tree nor the centre still holds it";
    EXPECT_EQ(second->getParent(), nullptr);
    EXPECT_FALSE(second->isRunning());
    EXPECT_FALSE(second->isScheduled(ENG_SCHEDULE(TZBonusMenuItem::refresh)));
    EXPECT_FALSE(second->isRefreshRunning());
    EXPECT_EQ(eng::NotificationCenter::getInstance().observerCount(), observersBefore - 2);
    // Two buttons cancelling three reminders each make six calls.
    const std::vector<std::string> cancels(6, "cancelLocalNotification");
    EXPECT_EQ(hostCalls().methodNames(), cancels) << "reminders 1, 2, 3 cancelled, none set";
    director()->tap(kButtonAt);
    EXPECT_EQ(a.receiver->presses, 0);

    // Entering again with ten bonuses taken shows no button.
    ButtonScene again = makeButtonScene();
    ASSERT_NE(again.item, nullptr);
    director()->replaceScene(again.scene);
    stepSeconds(0.1);
    EXPECT_FALSE(again.item->isVisible());
}

TEST_F(BonusTest, LeavingTheStageStopsTheTimerAndTheObserver) {
    storeBonus(0, 0);
    ButtonScene s = makeButtonScene();
    ASSERT_NE(s.item, nullptr);
    // Replacing the scene releases the tree; this reference keeps the button alive for the checks
    // that follow.
    eng::RefPtr<TZBonusMenuItem> keep(s.item);
    harness_->run(s.scene);
    EXPECT_TRUE(s.item->isRefreshRunning());

    director()->replaceScene(eng::Scene::create());
    stepSeconds(0.2);
    EXPECT_FALSE(s.item->isRefreshRunning());
    EXPECT_FALSE(eng::NotificationCenter::getInstance().hasObserver(s.item, notes::kBonusButtonRefresh));
    // A button still listening would answer the post by cancelling or setting reminders, so an
    // empty call list shows that none reacted.
    hostCalls().clear();
    eng::NotificationCenter::getInstance().post(notes::kBonusButtonRefresh);
    EXPECT_TRUE(hostCalls().calls().empty());
}

// One absent picture is enough for create to answer null, the case makeButtonScene returns early
// for.
TEST_F(BonusTest, AMissingPictureGivesNoButton) {
    std::filesystem::remove(resources_ + "bonus/b3.png");
    EXPECT_EQ(TZBonusMenuItem::create(VXUtilities::getBonusPath("b1.png"), VXUtilities::getBonusPath("b2.png"),
                                      VXUtilities::getBonusPath("b3.png"), nullptr, nullptr),
              nullptr);
}

}  // namespace
