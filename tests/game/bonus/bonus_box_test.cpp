// The box of three gifts through the real engine: it slides in, takes one
// tap, pays the coins in the same flush as the bonus time and count, shows
// what the other boxes held and removes itself; the bonus button beneath
// follows through the refresh notification.
#include <climits>
#include <string>
#include <vector>

#include "BonusFixture.h"
#include "eng/Random.h"
#include "eng/TextureCache.h"
#include "kit/offers/TZBonusMenuItem.h"
#include "kit/offers/TZ_BonusLayer.h"
#include "kit/base/VXUtilities.h"
#include "widgets/TZImageLabelSprite.h"

namespace {

using bonustest::BonusTest;

// Opens the gift overlay over a small hall, taps a box with scripted draws and compares the coins,
// count and time in memory and in the settings file. The whole bonus is settled at the tap; the
// seconds stepped afterwards just play the animation, send the coins notification and take the
// overlay away. The wall clock stays fixed meanwhile, so a test that needs a waiting time to pass
// moves it by hand. Stored values are set before the hall is built, and draws are scripted right
// before the tap that uses them.
const eng::Vec2 kBoxAt[3] = {{80, 144}, {160, 144}, {240, 144}};
// Clear of the boxes and of the button, so a tap here reaches the counting layer as soon as no
// overlay is in the way.
const eng::Vec2 kBeside(20, 440);

// A hall stand-in: something beneath, and the bonus button whose callback
// opens the overlay as the hall does.
class Hall : public eng::Layer {
public:
    static Hall* create() { return eng::createAutoreleased<Hall>(); }
    void showBonusLayer(eng::Ref*) {
        // Creation fails without the box picture; the hall then stays as it was and `opened` is
        // not set.
        if (TZ_BonusLayer* bonus = TZ_BonusLayer::create()) {
            // Added to the scene at 50, above the hall at 1. The menu's 100 counts inside the hall
            // only, so the overlay covers the button too.
            eng::Director::getInstance()->getRunningScene()->addChild(bonus, 50);
            opened = bonus;
        }
    }
    // Not owned. The overlay removes itself when it is done, so a test that needs it later must
    // hold a RefPtr, and one that opens several must clear this in between.
    TZ_BonusLayer* opened = nullptr;
};

// Plain pointers into one node tree, which keeps the nodes alive. `menu` and `button` stay null in
// a hall built without the button.
struct HallScene {
    eng::Scene* scene = nullptr;
    bonustest::Beneath* beneath = nullptr;
    Hall* hall = nullptr;
    eng::Menu* menu = nullptr;
    TZBonusMenuItem* button = nullptr;
};

const eng::Vec2 kButtonAt(160, 40);

// Builds the tree without running it, so the caller can check the button first and then hand the
// scene to the harness or the director.
HallScene makeHall(bool withButton) {
    HallScene h;
    h.scene = eng::Scene::create();
    h.beneath = bonustest::Beneath::create();
    h.scene->addChild(h.beneath, 0);
    h.hall = Hall::create();
    h.scene->addChild(h.hall, 1);
    if (withButton) {
        h.button = TZBonusMenuItem::create(VXUtilities::getBonusPath("b1.png"), VXUtilities::getBonusPath("b2.png"),
                                           VXUtilities::getBonusPath("b3.png"), h.hall,
                                           ENG_MENU(Hall::showBonusLayer));
        if (h.button) {
            h.button->setPosition(kButtonAt);
            h.menu = eng::Menu::createWithItem(h.button);
            // With the menu at the origin, the button's position is also the screen point the
            // tests tap.
            h.menu->setPosition(eng::Vec2(0, 0));
            h.hall->addChild(h.menu, 100);
        }
    }
    return h;
}

class BonusBox : public BonusTest {
protected:
    // Runs a hall and opens the overlay over it, waiting for the slide-in
    // unless asked not to.
    TZ_BonusLayer* openOverlay(HallScene& h, bool waitForSlideIn = true) {
        harness_->run(h.scene);
        // Calls the hall directly instead of tapping a button, so the overlay opens whatever
        // waiting time is stored.
        h.hall->showBonusLayer(nullptr);
        // The slide-in is over by 0.6 seconds; halfway through, at 0.3, the boxes still ignore
        // taps.
        if (waitForSlideIn) stepSeconds(0.6);
        return h.hall->opened;
    }
    // The cache hands out one texture per picture, so comparing pointers tells which picture a
    // sprite shows.
    static eng::Texture2D* texture(const char* name) {
        return eng::TextureCache::getInstance()->addImage(VXUtilities::getBonusPath(name));
    }
    static bool overlayOnStage(eng::Scene* scene) {
        // Direct children are enough, since the hall adds the overlay to the scene itself.
        for (eng::Node* child : scene->getChildren())
            if (dynamic_cast<TZ_BonusLayer*>(child)) return true;
        return false;
    }
};

// --- the amounts, paid at the tap -------------------------------------------------------------

struct AmountCase {
    const char* name;
    // Bonuses taken before this one. It selects the odds: 0 is the first bonus, 1 the second, and
    // larger counts share one table.
    int taken;
    std::vector<uint32_t> draws;  // the arc4random stand-in's values
    int amount;
};

class BonusAmounts : public BonusBox, public ::testing::WithParamInterface<AmountCase> {};

TEST_P(BonusAmounts, ArePaidInTheSameFlushAsTheTimeAndTheCount) {
    const AmountCase& c = GetParam();
    storeBonus(c.taken, 2 * 86400);
    settings().setInteger(keys::kCoins, 200);
    settings().flush();
    HallScene h = makeHall(false);
    TZ_BonusLayer* overlay = openOverlay(h);
    ASSERT_NE(overlay, nullptr);
    // Made once the overlay is open, so it counts just the notifications that come from the tap
    // onwards.
    bonustest::NoteCounterHolder coinsNote;

    // Scripted after the overlay has opened, so the opening cannot use up values meant for the
    // amount.
    eng::Random::getInstance().scriptU32(c.draws);
    director()->tap(kBoxAt[1]);

    // Right after the tap the file on disk already holds the whole bonus.
    EXPECT_EQ(overlay->getAmount(), c.amount);
    EXPECT_EQ(overlay->getChosenTag(), TZ_BonusLayer::kFirstBoxTag + 1);
    EXPECT_EQ(onDisk(keys::kCoins), std::to_string(200 + c.amount));
    EXPECT_EQ(onDisk(keys::kBonusTimes), std::to_string(c.taken + 1));
    EXPECT_EQ(onDisk(keys::kBonusPreSaveTime), "1700000000");
    EXPECT_EQ(coinsNote.counter.count, 0) << "the counters catch up when the box has opened";

    // The box is open 1.1 seconds after the tap, so this is just past the moment the counters are
    // told.
    stepSeconds(1.2);
    EXPECT_EQ(coinsNote.counter.count, 1);
    EXPECT_EQ(settings().getInteger(keys::kCoins), 200 + c.amount) << "paid once";
    // The opened picture follows the amount: box2 for 10, box3 for 30 and box4 for 50.
    EXPECT_EQ(overlay->getOpenedBox()->getTexture(),
              texture(c.amount == 10 ? "box2.png" : c.amount == 30 ? "box3.png" : "box4.png"));
}

// The first bonus gives 10 up to a draw of 50 and 30 above; the second gives 50 whatever is drawn;
// later ones give 10 up to 50, 30 up to 80 and 50 above. With 0, 101 and 75 scripted, the first
// two lie outside 1 to 100 and are passed over, and 75 gives 30.
INSTANTIATE_TEST_SUITE_P(
    Odds, BonusAmounts,
    ::testing::Values(AmountCase{"FirstLowHalfGivesTen", 0, {50}, 10},
                      AmountCase{"FirstHighHalfGivesThirty", 0, {51}, 30},
                      AmountCase{"DrawsBelowOneAreRedrawn", 0, {0, 101, 75}, 30},
                      AmountCase{"SecondAlwaysFifty", 1, {1}, 50},
                      AmountCase{"LaterUpToFiftyGivesTen", 2, {50}, 10},
                      AmountCase{"LaterFromFiftyOneGivesThirty", 2, {51}, 30},
                      AmountCase{"LaterUpToEightyGivesThirty", 5, {80}, 30},
                      AmountCase{"LaterFromEightyOneGivesFifty", 5, {81}, 50},
                      AmountCase{"NinthTopDrawGivesFifty", 9, {100}, 50}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BonusRandom, CreateRandomIntStaysInItsRange) {
    // Starts from a reset generator, so values scripted by an earlier test cannot stand in for
    // real draws.
    eng::Random::getInstance().resetForTests();
    for (int i = 0; i < 2000; ++i) {
        const int r = TZ_BonusLayer::createRandomInt(1, 100);
        ASSERT_GE(r, 1);
        ASSERT_LE(r, 100);
    }
    EXPECT_EQ(TZ_BonusLayer::createRandomInt(5, 2), 5) << "an empty range answers its low end";
    // This range holds 2147483648 values, one more than an int can count, so its size has to be
    // worked out in a wider type.
    EXPECT_LE(TZ_BonusLayer::createRandomInt(0, INT_MAX), INT_MAX);
}

// --- one whole bonus --------------------------------------------------------------------------

TEST_F(BonusBox, OneTapOpensOneBoxRevealsTheOthersAndTheOverlayLeaves) {
    storeBonus(0, 3600);
    settings().setInteger(keys::kCoins, 200);
    HallScene h = makeHall(false);
    TZ_BonusLayer* overlay = openOverlay(h);
    ASSERT_NE(overlay, nullptr);
    // The overlay leaves the scene by itself near the end, and the checks after that still read
    // it.
    eng::RefPtr<TZ_BonusLayer> keep(overlay);

    director()->tap(kBeside);
    EXPECT_EQ(h.beneath->began, 0) << "the modal layer swallows touches beside the boxes";

    eng::Random::getInstance().scriptU32({75});      // 30 coins
    eng::Random::getInstance().scriptLrand48({4});  // even: the first other box gets "box2.png"
    director()->tap(kBoxAt[0]);
    ASSERT_EQ(overlay->getAmount(), 30);
    EXPECT_FALSE(overlay->getBoxes()[0]->isVisible()) << "the chosen box gives way to the opened one";

    director()->tap(kBoxAt[2]);  // a second tap does nothing
    // Still one bonus and 200 + 30 coins, with the first box as the chosen one: the second tap
    // neither paid again nor changed the choice.
    EXPECT_EQ(settings().getInteger(keys::kBonusTimes), 1);
    EXPECT_EQ(settings().getInteger(keys::kCoins), 230);
    EXPECT_EQ(overlay->getChosenTag(), TZ_BonusLayer::kFirstBoxTag);

    stepSeconds(2.0);  // opened, reward shown, others revealed
    auto* second = dynamic_cast<eng::ImageMenuItem*>(overlay->getBoxes()[1]);
    auto* third = dynamic_cast<eng::ImageMenuItem*>(overlay->getBoxes()[2]);
    ASSERT_TRUE(second && third);
    ASSERT_TRUE(second->getDisabledImage() && third->getDisabledImage());
    // The chosen box held 30, which leaves 10 and 50 for the others. The even draw gives box2 to
    // the first of them, so the last one must show box4.
    EXPECT_EQ(static_cast<eng::Sprite*>(second->getShownImage())->getTexture(), texture("box2.png"));
    EXPECT_EQ(static_cast<eng::Sprite*>(third->getShownImage())->getTexture(), texture("box4.png"));
    TZImageLabelSprite* digits = nullptr;
    // The digits sit two levels below the box layer, inside one of its children, hence the nested
    // search.
    for (eng::Node* n : overlay->getBoxLayer()->getChildren())
        for (eng::Node* m : n->getChildren())
            if (auto* d = dynamic_cast<TZImageLabelSprite*>(m)) digits = d;
    ASSERT_NE(digits, nullptr);
    EXPECT_EQ(digits->getText(), "30");
    // One picture per digit, so "30" needs two.
    EXPECT_EQ(digits->getImageLabelCount(), 2u);

    director()->tap(kBeside);
    EXPECT_EQ(h.beneath->began, 0);
    // Together with the 2 seconds before, this is 4.6 seconds after the tap; the overlay is gone
    // at 4.4.
    stepSeconds(2.6);
    EXPECT_FALSE(overlayOnStage(h.scene)) << "the overlay removes itself";
    EXPECT_EQ(overlay->getBoxLayer(), nullptr) << "no member points at a removed node";
    director()->tap(kBeside);
    EXPECT_EQ(h.beneath->began, 1) << "the screen beneath gets touches again";
}

TEST_F(BonusBox, BoxesTakeNoTapWhileSlidingIn) {
    storeBonus(0, 3600);
    HallScene h = makeHall(false);
    TZ_BonusLayer* overlay = openOverlay(h, false);
    ASSERT_NE(overlay, nullptr);
    stepSeconds(0.3);
    eng::MenuItem* middle = overlay->getBoxes()[1];
    // The box is still moving, so the tap is aimed at where it is now. A tap at its final place
    // could miss and prove nothing.
    const eng::Vec2 now = middle->getParent()->convertToWorldSpace(middle->getPosition());
    director()->tap(now);
    EXPECT_EQ(overlay->getChosenTag(), 0);
    // Even the key is absent, so the ignored tap did not write a payment of zero either.
    EXPECT_FALSE(settings().hasKey(keys::kCoins));
    EXPECT_EQ(settings().getInteger(keys::kBonusTimes), 0);

    stepSeconds(0.3);
    // The early tap must not have used up the one tap the overlay accepts.
    director()->tap(kBoxAt[1]);
    EXPECT_EQ(overlay->getChosenTag(), TZ_BonusLayer::kFirstBoxTag + 1);
    EXPECT_EQ(settings().getInteger(keys::kBonusTimes), 1);
}

// --- coins read from disk -------------------------------------------------------------------

struct CoinsCase {
    const char* name;
    // Kept as text, so a row can also hold something that is not a number.
    const char* stored;
    int after;  // with a box of 10
};

class BonusCoins : public BonusBox, public ::testing::WithParamInterface<CoinsCase> {};

TEST_P(BonusCoins, StoredCoinsAreClampedBeforeTheBonusIsAdded) {
    storeBonus(0, 3600);
    settings().setString(keys::kCoins, GetParam().stored);
    settings().flush();
    HallScene h = makeHall(false);
    ASSERT_NE(openOverlay(h), nullptr);
    eng::Random::getInstance().scriptU32({10});
    director()->tap(kBoxAt[1]);
    EXPECT_EQ(onDisk(keys::kCoins), std::to_string(GetParam().after));
}

// Negative numbers and text count as 0, so a box of 10 leaves 10. At 2147483640 only 7 more fit in
// an int, so adding 10 stops at INT_MAX instead of wrapping to a negative number.
INSTANTIATE_TEST_SUITE_P(Stored, BonusCoins,
                         ::testing::Values(CoinsCase{"Plain", "200", 210}, CoinsCase{"Negative", "-50", 10},
                                           CoinsCase{"Text", "lots", 10}, CoinsCase{"AtTheTop", "2147483647", INT_MAX},
                                           CoinsCase{"JustBelowTheTop", "2147483640", INT_MAX}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- with the bonus button --------------------------------------------------------------------

TEST_F(BonusBox, TheButtonOpensTheBoxAndWaitsADayAfterwards) {
    storeBonus(0, 3600);
    HallScene h = makeHall(true);
    ASSERT_NE(h.button, nullptr);
    harness_->run(h.scene);
    director()->tap(kButtonAt);
    ASSERT_NE(h.hall->opened, nullptr);
    stepSeconds(0.6);
    // Drops the calls made while the hall came up, so the ones counted below come from the tap on
    // the box.
    hostCalls().clear();

    director()->tap(kBoxAt[2]);
    // Checked with no frame stepped in between: the button reacts to the tap on the box at once,
    // not at its next look at the clock.
    EXPECT_FALSE(h.button->isEnabled());
    auto sets = hostCalls().callsTo("setLocalNotification");
    ASSERT_EQ(sets.size(), 3u);
    // Argument 3 is the delay in seconds; the reminders are due one, two and three days after the
    // bonus.
    EXPECT_EQ(sets[0].args[3].i(), 86400);
    EXPECT_EQ(sets[1].args[3].i(), 2 * 86400);
    EXPECT_EQ(sets[2].args[3].i(), 3 * 86400);
    stepSeconds(0.2);
    EXPECT_EQ(h.button->getCountdownLabel()->getString(), "24:00:00");

    director()->tap(kButtonAt);  // still covered by the overlay, and waiting anyway
    stepSeconds(5);
    EXPECT_FALSE(overlayOnStage(h.scene));
    EXPECT_EQ(h.beneath->began, 0);
}

TEST_F(BonusBox, TheTenthBonusRemovesTheButtonAndCancelsTheReminders) {
    // Nine are taken and a full day has passed, so the button is ready for its last bonus.
    storeBonus(9, 86400);
    HallScene h = makeHall(true);
    ASSERT_NE(h.button, nullptr);
    harness_->run(h.scene);
    director()->tap(kButtonAt);
    ASSERT_NE(h.hall->opened, nullptr);
    stepSeconds(0.6);
    hostCalls().clear();

    director()->tap(kBoxAt[0]);
    EXPECT_EQ(h.menu->getChildrenCount(), 0u) << "the button left the hall";
    EXPECT_EQ(onDisk(keys::kBonusTimes), "10");
    EXPECT_EQ(hostCalls().countOf("setLocalNotification"), 0);
    // One cancel for each of the three reminders, and none set again because no bonus is left to
    // wait for.
    EXPECT_EQ(hostCalls().countOf("cancelLocalNotification"), 3);
    stepSeconds(5);  // the overlay finishes without the button
    EXPECT_FALSE(overlayOnStage(h.scene));
}

// --- a whole life of bonuses ---------------------------------------------------------------------

TEST_F(BonusBox, TenBonusesAndNoMoreEachReadyOnlyAfterItsWait) {
    // No count is stored, which reads as 0, and the first wait of an hour starts now.
    settings().setDouble(keys::kBonusPreSaveTime, bonustest::kNow);  // the first launch
    settings().setInteger(keys::kCoins, 200);
    settings().flush();
    HallScene h = makeHall(true);
    ASSERT_NE(h.button, nullptr);
    // The tenth bonus takes the button out of the menu, and the test goes on asking for its parent
    // and state.
    eng::RefPtr<TZBonusMenuItem> button(h.button);
    harness_->run(h.scene);

    double now = bonustest::kNow;
    int coins = 200;
    for (int taken = 0; taken < 10; ++taken) {
        SCOPED_TRACE("bonus " + std::to_string(taken + 1));
        const int wait = taken == 0 ? 3600 : 86400;
        eng::Clock::setFixedTime(now + wait - 1);
        // The button compares the times while frames run, so moving the clock needs a short step
        // before it shows.
        stepSeconds(0.15);
        ASSERT_FALSE(button->isEnabled()) << "one second early";
        director()->tap(kButtonAt);
        ASSERT_EQ(h.hall->opened, nullptr);

        // `now` is the moment of this bonus, and the next wait is counted from it: the second is
        // due at the start plus 3600 plus 86400.
        now += wait;
        eng::Clock::setFixedTime(now);
        stepSeconds(0.15);
        ASSERT_TRUE(button->isEnabled());
        director()->tap(kButtonAt);
        ASSERT_NE(h.hall->opened, nullptr);
        stepSeconds(0.6);
        hostCalls().clear();
        eng::Random::getInstance().scriptU32({100});  // the top draw: 30 for the first, 50 afterwards
        director()->tap(kBoxAt[taken % 3]);
        coins += taken == 0 ? 30 : 50;
        EXPECT_EQ(onDisk(keys::kCoins), std::to_string(coins));
        EXPECT_EQ(onDisk(keys::kBonusTimes), std::to_string(taken + 1));

        if (taken < 9) {
            const auto sets = hostCalls().callsTo("setLocalNotification");
            ASSERT_EQ(sets.size(), 3u);
            for (int i = 0; i < 3; ++i) EXPECT_EQ(sets[i].args[3].i(), (i + 1) * 86400);
            EXPECT_EQ(button->getParent(), h.menu);
        } else {
            EXPECT_EQ(hostCalls().countOf("setLocalNotification"), 0);
            EXPECT_EQ(hostCalls().countOf("cancelLocalNotification"), 3);
            EXPECT_EQ(button->getParent(), nullptr) << "the tenth bonus takes the button away";
        }
        stepSeconds(4.6);  // opened at 1.1 s, others shown at 1.9 s, gone at 4.4 s
        ASSERT_FALSE(overlayOnStage(h.scene));
        // The overlay is gone, so the pointer must not be used again; clearing it also lets the
        // next round see that an early tap opened nothing.
        h.hall->opened = nullptr;
    }

    // Years later there is still no eleventh.
    eng::Clock::setFixedTime(now + 400 * 86400.0);
    stepSeconds(1);
    director()->tap(kButtonAt);
    EXPECT_EQ(h.hall->opened, nullptr);
    // A newly built button has to find out from the stored count alone that the ten are used up;
    // it still exists but stays hidden.
    HallScene again = makeHall(true);
    ASSERT_NE(again.button, nullptr);
    director()->replaceScene(again.scene);
    stepSeconds(0.2);
    EXPECT_FALSE(again.button->isVisible());
    director()->tap(kButtonAt);
    EXPECT_EQ(again.hall->opened, nullptr);
    EXPECT_EQ(settings().getInteger(keys::kBonusTimes), 10);
    // 200 at the start, 30 for the first and 50 for each of the other nine make 680.
    EXPECT_EQ(settings().getInteger(keys::kCoins), 200 + 30 + 9 * 50);
}

// --- stopping the app while the box opens ---------------------------------------------------

TEST_F(BonusBox, AStopBetweenTheTapAndTheOpenedBoxKeepsTheWholeBonus) {
    storeBonus(3, 86400);
    settings().setInteger(keys::kCoins, 200);
    settings().flush();
    HallScene h = makeHall(true);
    ASSERT_NE(h.button, nullptr);
    harness_->run(h.scene);
    director()->tap(kButtonAt);
    ASSERT_NE(h.hall->opened, nullptr);
    stepSeconds(0.6);

    bonustest::NoteCounterHolder coinsNote;
    eng::Random::getInstance().scriptU32({90});  // fourth bonus, top fifth: 50 coins
    director()->tap(kBoxAt[1]);
    stepSeconds(0.5);  // the box is still flying to the middle
    // Shows that the stop falls inside the gap: the coins are already in the file while the screen
    // has not been told.
    ASSERT_EQ(coinsNote.counter.count, 0) << "the box has not opened yet";

    // Replaces the whole engine, so `h` and its nodes must not be used from here on; the checks
    // below read what the settings file kept.
    stopAndRelaunch();
    EXPECT_EQ(settings().getInteger(keys::kCoins), 250);
    EXPECT_EQ(settings().getInteger(keys::kBonusTimes), 4);
    EXPECT_EQ(settings().getDouble(keys::kBonusPreSaveTime), bonustest::kNow);

    // The relaunched hall counts down to the next bonus and pays it as usual.
    HallScene again = makeHall(true);
    ASSERT_NE(again.button, nullptr);
    harness_->run(again.scene);
    // The relaunch fixes the clock at the time of the bonus again, so the whole day is still to
    // wait.
    EXPECT_EQ(again.button->getCountdownLabel()->getString(), "24:00:00");
    EXPECT_FALSE(again.button->isEnabled());
    eng::Clock::setFixedTime(bonustest::kNow + 86400);
    stepSeconds(0.15);
    ASSERT_TRUE(again.button->isEnabled());
    director()->tap(kButtonAt);
    ASSERT_NE(again.hall->opened, nullptr);
    stepSeconds(0.6);
    eng::Random::getInstance().scriptU32({10});  // 10 coins
    director()->tap(kBoxAt[0]);
    // The 250 read back from the file plus a box of 10.
    EXPECT_EQ(onDisk(keys::kCoins), "260");
    EXPECT_EQ(onDisk(keys::kBonusTimes), "5");
}

// --- the count read from disk ------------------------------------------------------------------

struct CountCase {
    const char* name;
    const char* stored;
    // The count as it should stand in the file after one more box, compared as text.
    const char* after;
};

class BonusCountOnDisk : public BonusBox, public ::testing::WithParamInterface<CountCase> {};

TEST_P(BonusCountOnDisk, IsClampedBeforeItGrowsAndNeverPassesTen) {
    settings().setString(keys::kBonusTimes, GetParam().stored);
    settings().setDouble(keys::kBonusPreSaveTime, bonustest::kNow - 2 * 86400);
    settings().setInteger(keys::kCoins, 100);
    settings().flush();
    HallScene h = makeHall(false);
    ASSERT_NE(openOverlay(h), nullptr);
    eng::Random::getInstance().scriptU32({10});
    director()->tap(kBoxAt[2]);
    EXPECT_EQ(onDisk(keys::kBonusTimes), GetParam().after);
    // The overlay pays even when ten are already stored; the limit on bonuses is kept by the
    // button, which is not part of this hall.
    EXPECT_NE(onDisk(keys::kCoins), "100") << "the box pays";
    stepSeconds(5);
    EXPECT_FALSE(overlayOnStage(h.scene));
}

// Negative numbers and text start from 0 and become 1. Values above ten are brought down to 10 and
// stay there, so INT_MAX is not increased past what an int can hold.
INSTANTIATE_TEST_SUITE_P(Stored, BonusCountOnDisk,
                         ::testing::Values(CountCase{"Negative", "-3", "1"}, CountCase{"Text", "junk", "1"},
                                           CountCase{"Ninth", "9", "10"}, CountCase{"AllTaken", "10", "10"},
                                           CountCase{"BeyondTen", "11", "10"},
                                           CountCase{"IntMax", "2147483647", "10"}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- failures ---------------------------------------------------------------------------------

TEST_F(BonusBox, WithoutTheBoxPictureThereIsNoOverlay) {
    // Removed before the overlay is created, since creation is where the box picture is needed.
    std::filesystem::remove(resources_ + "bonus/box1.png");
    EXPECT_EQ(TZ_BonusLayer::create(), nullptr) << "an overlay without boxes could never be closed";
}

TEST_F(BonusBox, MissingRewardPicturesStillPayAndLeave) {
    // These include the opened box and both digits that a reward of 30 would show, so this draw
    // runs into the missing pictures.
    for (const char* name : {"sbox.png", "box3.png", "guang.png", "jia.png", "jb.png", "3.png", "0.png"})
        std::filesystem::remove(resources_ + "bonus/" + name);
    storeBonus(0, 3600);
    HallScene h = makeHall(false);
    ASSERT_NE(openOverlay(h), nullptr);
    eng::Random::getInstance().scriptU32({75});
    director()->tap(kBoxAt[1]);
    // No coins were stored, so the total starts at 0. The payment is in the file before any of the
    // missing pictures would be shown.
    EXPECT_EQ(onDisk(keys::kCoins), "30");
    stepSeconds(5);
    EXPECT_FALSE(overlayOnStage(h.scene));
}

}  // namespace
