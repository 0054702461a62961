// The hall: which room and patient it draws (seeded generator, injected
// clock), the locks of the closed rooms, the top bar's counters and arrows,
// the patient's walk through the door, and the buttons around it.
#include <set>
#include <ostream>
#include <string>

#include "HallFixture.h"
#include "dialogs/UI_LevelUpDialog.h"
#include "dialogs/UI_PurchaseCoinsLayer.h"
#include "dialogs/UI_PurchaseGemsLayer.h"
#include "eng/NotificationCenter.h"
#include "eng/Random.h"
#include "eng/Sound.h"
#include "eng/Transition.h"
#include "state/EconomyKeys.h"
#include "state/GameSharedService.h"
#include "hospital/KR_HallScene.h"
#include "hospital/KR_SelectLevelTipLayer.h"
#include "hospital/KR_StartScene.h"
#include "kit/offers/TZBonusMenuItem.h"
#include "kit/offers/TZ_BonusLayer.h"
#include "kit/base/VXUtilities.h"

namespace {

using halltest::kNow;
using halltest::ReferenceLcg;

// Shared ground for the hall tests. A test writes the stored keys it cares about, then builds a
// hall, either bare through KR_HallScene::create() to check what construction decides, or through
// showHall() to have it on stage with time running. Keys have to be written before the hall is
// built when the test checks what it reads at that point. The parameterised suites below derive
// from this class.
class Hall : public halltest::HallTest {
protected:
    void SetUp() override {
        // The base set-up goes first, so the amounts below stand over anything it stores. The
        // level is not written here, which the NeverWritten case relies on.
        HallTest::SetUp();
        store(keys::kCoins, 200);
        store(keys::kGems, 10);
    }

    // Runs a freshly built hall (entered, one frame stepped).
    KR_HallScene* showHall() {
        // ASSERT macros need a void function, so a missing scene is reported with EXPECT and
        // handed on as nullptr. Callers therefore assert the result before using it.
        eng::Scene* scene = KR_HallScene::scene();
        EXPECT_NE(scene, nullptr);
        if (!scene) return nullptr;
        harness_->run(scene);
        return running<KR_HallScene>();
    }
    // Until the patient has hopped in and the bubble is up.
    void waitForBubble() { director()->runSeconds(1.3 + 0.6); }

    // Counts over the whole sound log, not since the last tap. Expected numbers in a test are
    // running totals, such as 3 after three buttons that play the same file.
    int effects(const std::string& file) {
        int n = 0;
        for (const eng::SoundCall& call : harness_->sound().calls())
            if (call.op == "playEffect" && call.file == file) ++n;
        return n;
    }
    int stickeeCalls(bool show) {
        int n = 0;
        // The argument count is tested first, so a call with fewer arguments is skipped before
        // args[0] and args[1] are read. Calls whose second argument is not 2 are left out of the
        // count.
        for (const auto& call : hostCalls().callsTo("showMCAdStickee"))
            if (call.args.size() == 2 && call.args[0].b() == show && call.args[1].i() == 2) ++n;
        return n;
    }
};

// --- the draw of room and patient -----------------------------------------------------------

struct DrawCase {
    // Stored as the player's level, and also the modulus of the room draw: level 3 gives
    // remainders 0 to 2, so rooms 1 to 3.
    int level;
    long seed;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// DrawCase. It makes a failing case print its level and seed instead of raw bytes.
void PrintTo(const DrawCase& c, std::ostream* os) { *os << "level " << c.level << ", seed " << c.seed; }

class HallDraw : public Hall, public ::testing::WithParamInterface<DrawCase> {};

TEST_P(HallDraw, RoomFromTheSeededStreamPatientFromTheClock) {
    const DrawCase& c = GetParam();
    store(keys::kLevel, c.level);
    // The seed has to be set before create(), because the room is drawn while the hall is being
    // built.
    eng::Random::getInstance().srand48(c.seed);
    KR_HallScene* hall = KR_HallScene::create();
    ASSERT_NE(hall, nullptr);

    // Two reference streams mirror the order of the draws. The first value after the test's seed
    // picks the room, then the hall reseeds from the clock and takes the patient and the blink
    // pause from the new stream, in that order. An extra draw in between, or a swap of the two,
    // would break these expectations.
    ReferenceLcg before(c.seed);
    EXPECT_EQ(hall->getDoor(), static_cast<int>(before.next() % c.level) + 1);
    // The cast drops the fraction of the time, so the seed is the whole second.
    ReferenceLcg reseeded(static_cast<long>(kNow));
    const int patient = static_cast<int>(reseeded.next() % 4) + 1;
    EXPECT_EQ(hall->getPatient(), patient);
    EXPECT_EQ(GameSharedService::getGameInstance()->patientIndex, patient);
    EXPECT_EQ(hall->getBlinkPause(), static_cast<int>(reseeded.next() % 3) + 1);
    EXPECT_EQ(pictureOf(hall->getPatientSprite()), "rw" + std::to_string(patient) + ".png");

    // A lock and a level badge on every door above the level, none on the others.
    for (int door = 1; door <= 4; ++door) {
        // At level 2, doors 3 and 4 count as closed and carry the badges LV3 and LV4.
        const bool closed = door > c.level;
        EXPECT_EQ(hall->getLockSprite(door) != nullptr, closed) << "door " << door;
        EXPECT_EQ(hall->getLevelBadge(door) != nullptr, closed) << "door " << door;
        if (closed) {
            EXPECT_EQ(pictureOf(hall->getLevelBadge(door)), "LV" + std::to_string(door) + ".png");
            EXPECT_EQ(hall->getLockSprite(door)->getParent(), hall->getDoorSprite(door));
            EXPECT_FLOAT_EQ(hall->getLockSprite(door)->getScale(), 0.5f);
        }
        // Open or locked, each door starts with its _2 picture. The _1 picture appears on the
        // chosen door once go is tapped.
        EXPECT_EQ(pictureOf(hall->getDoorSprite(door)), "datmen" + std::to_string(door) + "_2.png");
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, HallDraw,
                         ::testing::Values(DrawCase{1, 7}, DrawCase{2, 7}, DrawCase{2, 12345}, DrawCase{3, 99},
                                           DrawCase{3, 31337}, DrawCase{4, 424242}, DrawCase{4, 5}),
                         [](const ::testing::TestParamInfo<DrawCase>& i) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, and they must be unique. Level and seed together give names
                             // such as Level2Seed12345.
                             return "Level" + std::to_string(i.param.level) + "Seed" + std::to_string(i.param.seed);
                         });

TEST_F(Hall, OnlyOpenRoomsAreEverChosen) {
    for (int level = 1; level <= 4; ++level) {
        store(keys::kLevel, level);
        std::set<int> doors;
        for (int build = 0; build < 40; ++build) {
            // Each hall leaves the generator reseeded from its clock second, and the next hall
            // draws its room from there. With a still clock the builds would keep starting from
            // the same generator state, and rooms could be missed.
            eng::Clock::setFixedTime(kNow + build);  // a new second each time
            KR_HallScene* hall = KR_HallScene::create();
            ASSERT_NE(hall, nullptr);
            doors.insert(hall->getDoor());
        }
        // The set is sorted, so its first element is the lowest room and its last the highest.
        // Lowest 1, highest equal to the level and a size equal to the level together leave no
        // room out.
        EXPECT_EQ(*doors.begin(), 1) << "level " << level;
        EXPECT_EQ(*doors.rbegin(), level) << "level " << level;
        EXPECT_EQ(doors.size(), static_cast<size_t>(level)) << "every open room comes up";
    }
}

TEST_F(Hall, HallsOfTheSameSecondShowTheSamePatient) {
    // Whatever the generator did before, the patient depends on the second only.
    eng::Clock::setFixedTime(kNow + 0.25);
    eng::Random::getInstance().srand48(1);
    const int first = KR_HallScene::create()->getPatient();
    // Still the same whole second as the first hall. Code that rounded the time instead of cutting
    // it would seed with the next second here.
    eng::Clock::setFixedTime(kNow + 0.95);
    eng::Random::getInstance().srand48(987654);
    for (int i = 0; i < 17; ++i) eng::Random::getInstance().lrand48();
    EXPECT_EQ(KR_HallScene::create()->getPatient(), first);

    // Over a run of seconds the patient follows the formula and all four come.
    std::set<int> patients;
    for (int second = 0; second < 30; ++second) {
        eng::Clock::setFixedTime(kNow + second);
        ReferenceLcg reseeded(static_cast<long>(kNow) + second);
        const int patient = KR_HallScene::create()->getPatient();
        EXPECT_EQ(patient, static_cast<int>(reseeded.next() % 4) + 1) << "second " << second;
        patients.insert(patient);
    }
    EXPECT_EQ(patients.size(), 4u);
}

TEST_F(Hall, LevelUpForcesTheNewRoomOnce) {
    store(keys::kLevel, 3);
    GameSharedService* shared = GameSharedService::getGameInstance();
    // Zero means that no room is forced. Any other value replaces the draw for one hall, which
    // then sets it back to zero.
    shared->forcedDoor = 3;
    // 0 % 3 + 1 is room 1, so a hall in room 3 can have got there only through the forced value.
    eng::Random::getInstance().scriptLrand48({0});  // would pick room 1
    EXPECT_EQ(KR_HallScene::create()->getDoor(), 3);
    EXPECT_EQ(shared->forcedDoor, 0);
    eng::Random::getInstance().scriptLrand48({0});
    EXPECT_EQ(KR_HallScene::create()->getDoor(), 1) << "the next hall draws again";

    // A forced room out of range is held to the rooms that exist.
    shared->forcedDoor = 77;
    // 77 is cut to 4, the number of rooms, and not to the stored level of 3.
    EXPECT_EQ(KR_HallScene::create()->getDoor(), 4);
}

struct StoredLevelCase {
    const char* name;
    // Tells a key that was never written from one that holds 0. When this is false, value is
    // ignored.
    bool stored;
    int value;
    int level;
    int afterwards;  // "My_Level" once the hall is built
};
void PrintTo(const StoredLevelCase& c, std::ostream* os) { *os << c.name; }

class HallStoredLevel : public Hall, public ::testing::WithParamInterface<StoredLevelCase> {};

TEST_P(HallStoredLevel, LevelIsReadSafely) {
    const StoredLevelCase& c = GetParam();
    // Nothing is written for NeverWritten, so the hall meets a missing key there rather than a
    // zero.
    if (c.stored) store(keys::kLevel, c.value);
    KR_HallScene* hall = KR_HallScene::create();
    ASSERT_NE(hall, nullptr);
    EXPECT_EQ(hall->getLevel(), c.level);
    EXPECT_GE(hall->getDoor(), 1);
    EXPECT_LE(hall->getDoor(), c.level);
    // A missing or zero level is written back as 1. Values out of range stay in the store as they
    // are: the hall plays -3 as level 1 and 9 as level 4, but the stored numbers remain -3 and 9.
    EXPECT_EQ(stored(keys::kLevel), c.afterwards);
}

INSTANTIATE_TEST_SUITE_P(Values, HallStoredLevel,
                         ::testing::Values(StoredLevelCase{"NeverWritten", false, 0, 1, 1},
                                           StoredLevelCase{"Zero", true, 0, 1, 1},
                                           StoredLevelCase{"Two", true, 2, 2, 2},
                                           StoredLevelCase{"Negative", true, -3, 1, -3},
                                           StoredLevelCase{"AboveTheTop", true, 9, 4, 9}),
                         [](const ::testing::TestParamInfo<StoredLevelCase>& i) { return std::string(i.param.name); });

// --- the top bar ------------------------------------------------------------------------------

TEST_F(Hall, CountersShowTheStoredCoinsAndGemsAndFollowTheNotification) {
    store(keys::kCoins, 1234);
    store(keys::kGems, 56);
    KR_HallScene* hall = showHall();
    ASSERT_NE(hall, nullptr);
    director()->runSeconds(0.5);
    EXPECT_EQ(shown(hall->getCoinCounter()), "1234");
    EXPECT_EQ(shown(hall->getGemCounter()), "56");
    // The coin digits here are 26 wide, so "1234" measures 104 and is shrunk to fit 52. Two gem
    // digits fit without shrinking.
    EXPECT_FLOAT_EQ(hall->getCoinCounter()->getScale(), 52.0f / 104);
    EXPECT_FLOAT_EQ(hall->getGemCounter()->getScale(), 1.0f);

    // A writer of the coins posts the notification: the counter counts up
    // over 0.4 s to the stored value.
    VXUtilities::setMyCoins(2000);
    director()->stepFrame();
    // Short enough to land inside the 0.4 s count, so the label must be strictly between the old
    // and new amounts. The 0.4 s run further down then carries it past the end.
    director()->runSeconds(0.15);
    const int midway = std::stoi(shown(hall->getCoinCounter()));
    EXPECT_GT(midway, 1234);
    EXPECT_LT(midway, 2000);
    director()->runSeconds(0.4);
    EXPECT_EQ(shown(hall->getCoinCounter()), "2000");
    EXPECT_EQ(shown(hall->getCoinCounter()), std::to_string(stored(keys::kCoins)));

    // Gems too; a corrupt negative store reads as 0.
    store(keys::kGems, -40);
    // store() writes the value without telling the hall, so the test posts the notification
    // itself. The gem counter refreshes on the coins notification too.
    eng::NotificationCenter::getInstance().post(notes::kCoinsChanged);
    director()->runSeconds(0.5);
    EXPECT_EQ(shown(hall->getGemCounter()), "0");

    // Off stage the hall no longer listens.
    harness_->run(eng::Scene::create());
    // No expectation follows. A listener left registered would be called here for a hall that is
    // no longer on stage, and the test would fail by crashing.
    VXUtilities::setMyCoins(5);
    director()->stepFrame();
}

struct CounterScaleCase {
    int coins, gems;
    // Expected scales, which never go above 1: a short number keeps its size and a long one
    // shrinks to its bar.
    float coinScale, gemScale;
};
void PrintTo(const CounterScaleCase& c, std::ostream* os) { *os << c.coins << " coins, " << c.gems << " gems"; }

class HallCounterScale : public Hall, public ::testing::WithParamInterface<CounterScaleCase> {};

TEST_P(HallCounterScale, CountersFitTheirBars) {
    store(keys::kCoins, GetParam().coins);
    store(keys::kGems, GetParam().gems);
    KR_HallScene* hall = showHall();
    ASSERT_NE(hall, nullptr);
    EXPECT_NEAR(hall->getCoinCounter()->getScale(), GetParam().coinScale, 1e-4);
    EXPECT_NEAR(hall->getGemCounter()->getScale(), GetParam().gemScale, 1e-4);
}

// With coin digits 26 wide and 52 to fill, "5" would scale to 2 but is held at 1, "980" measures
// 78 and gets 52/78, and "123456" measures 156 and gets 52/156.
INSTANTIATE_TEST_SUITE_P(Digits, HallCounterScale,
                         ::testing::Values(CounterScaleCase{5, 10, 1.0f, 1.0f},
                                           CounterScaleCase{980, 0, 52.0f / 78, 1.0f},
                                           CounterScaleCase{123456, 7777, 52.0f / 156, 0.5f}));

TEST_F(Hall, BarsBeforeAndAfterTheFirstVisit) {
    // No visit finished: no level bar, coin and gem bars side by side.
    KR_HallScene* first = showHall();
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(first->getLevelBar()->isVisible());
    EXPECT_EQ(first->getCoinBar()->getAnchorPoint(), eng::Vec2(0.5f, 0.5f));
    EXPECT_EQ(first->getGemBar()->getAnchorPoint(), eng::Vec2(0.5f, 0.5f));
    EXPECT_FLOAT_EQ(first->getCoinBar()->getPositionY(), first->getBackItem()->getPositionY());
    EXPECT_FLOAT_EQ(first->getGemBar()->getPositionY(), first->getGoItem()->getPositionY());
    EXPECT_LT(first->getCoinBar()->getPositionX(), first->getGemBar()->getPositionX());

    // Afterwards: the bars end right of the centre line, one over the other.
    storeBool(keys::kTipLevel1, true);
    // The flag is read while a hall is built, so a second hall is needed to see the other layout.
    // It takes the stage from the first one, whose pointer is not used after this.
    KR_HallScene* later = showHall();
    ASSERT_NE(later, nullptr);
    EXPECT_TRUE(later->getLevelBar()->isVisible());
    const float barHeight = later->getCoinBar()->getContentSize().height;
    EXPECT_EQ(later->getCoinBar()->getAnchorPoint(), eng::Vec2(1, 0.5f));
    // Anchored at its right end, the bar stops at 165, 5 past the centre line at 160, with its top
    // 5 below 480. For a bar 30 high the coin bar is centred at 460 and the gem bar, one bar
    // height lower, at 430.
    EXPECT_EQ(later->getCoinBar()->getPosition(), eng::Vec2(165, 480 - barHeight / 2 - 5));
    EXPECT_EQ(later->getGemBar()->getPosition(), eng::Vec2(165, 480 - 1.5f * barHeight - 5));
    EXPECT_EQ(later->getLevelBar()->getPosition().x, 155);
    EXPECT_EQ(shown(later->getLevelLabel()), "1");
    // The price of going from level 1 to 2: 30 coins and 10 gems. The arrow cases below rest on
    // the same numbers.
    EXPECT_EQ(shown(later->getCoinCostLabel()), "30");
    EXPECT_EQ(shown(later->getGemCostLabel()), "10");
}

TEST_F(Hall, LevelThreePricesShareTheSmallerScale) {
    // The digit pictures have to be in place before the hall builds its price labels from them.
    writeDigits(20);
    storeBool(keys::kTipLevel1, true);
    store(keys::kLevel, 3);
    KR_HallScene* hall = showHall();
    ASSERT_NE(hall, nullptr);
    EXPECT_EQ(shown(hall->getCoinCostLabel()), "980");
    EXPECT_EQ(shown(hall->getGemCostLabel()), "200");
    EXPECT_NEAR(hall->getCoinCostLabel()->getScale(), 0.55f, 1e-5);
    EXPECT_NEAR(hall->getGemCostLabel()->getScale(), 0.55f, 1e-5);
    EXPECT_TRUE(hall->getGemCostLabel()->isVisible());
    EXPECT_EQ(hall->getCoinCostLabel()->getCharacterAnchorPoint(), eng::Vec2(0, 0.5f));
}

TEST_F(Hall, TopLevelShowsTheMaxBadgeAndNoLevelUp) {
    storeBool(keys::kTipLevel1, true);
    store(keys::kLevel, 4);
    // More than enough of both, so the hidden arrow and button are due to the level and not to a
    // lack of money.
    store(keys::kCoins, 99999);
    store(keys::kGems, 99999);
    KR_HallScene* hall = showHall();
    ASSERT_NE(hall, nullptr);
    waitForBubble();
    EXPECT_FALSE(hall->getLevelUpItem()->isVisible());
    EXPECT_FALSE(hall->getLevelLabel()->isVisible());
    EXPECT_EQ(hall->getLevelCaption(), nullptr);
    ASSERT_NE(hall->getLevelMaxBadge(), nullptr);
    EXPECT_EQ(hall->getLevelMaxBadge()->getParent(), hall->getLevelBar());
    EXPECT_FALSE(hall->getLevelUpArrow()->isVisible());
    for (int door = 1; door <= 4; ++door) EXPECT_EQ(hall->getLockSprite(door), nullptr);

    // The hidden level-up button takes no tap.
    tapOn(hall->getLevelUpItem());
    // The level-up button plays this sound when it answers a tap, so a count of 0 shows that the
    // tap had no effect.
    EXPECT_EQ(effects("main_button.wav"), 0);
}

struct ArrowCase {
    const char* name;
    // Goes into kTipLevel1. While it is false the arrow stays hidden, however rich the player is.
    bool visitFinished;
    int coins, gems, level;
    bool visible;
};
void PrintTo(const ArrowCase& c, std::ostream* os) { *os << c.name; }

class HallLevelUpArrow : public Hall, public ::testing::WithParamInterface<ArrowCase> {};

TEST_P(HallLevelUpArrow, ShowsWhenTheNextLevelIsAffordable) {
    const ArrowCase& c = GetParam();
    storeBool(keys::kTipLevel1, c.visitFinished);
    store(keys::kCoins, c.coins);
    store(keys::kGems, c.gems);
    store(keys::kLevel, c.level);
    KR_HallScene* hall = showHall();
    ASSERT_NE(hall, nullptr);
    waitForBubble();
    EXPECT_TRUE(hall->getGoArrow()->isVisible());
    EXPECT_EQ(hall->getLevelUpArrow()->isVisible(), c.visible);
}

// Holding exactly the price is enough, while one coin or one gem less hides the arrow, so both
// amounts have to be met. At level 2, 299 coins fall short even with 500 gems.
INSTANTIATE_TEST_SUITE_P(Rule, HallLevelUpArrow,
                         ::testing::Values(ArrowCase{"ExactPrice", true, 30, 10, 1, true},
                                           ArrowCase{"OneCoinShort", true, 29, 10, 1, false},
                                           ArrowCase{"OneGemShort", true, 30, 9, 1, false},
                                           ArrowCase{"BeforeTheFirstVisit", false, 5000, 5000, 1, false},
                                           ArrowCase{"LevelThree", true, 980, 200, 3, true},
                                           ArrowCase{"LevelTwoShort", true, 299, 500, 2, false},
                                           ArrowCase{"TopLevel", true, 5000, 5000, 4, false}),
                         [](const ::testing::TestParamInfo<ArrowCase>& i) { return std::string(i.param.name); });

TEST_F(Hall, CoinsArrivingShowTheLevelUpArrow) {
    storeBool(keys::kTipLevel1, true);
    // The 10 gems from SetUp already meet the level 1 price, so coins are the one thing missing.
    // The 30 written later is exactly the coin price.
    store(keys::kCoins, 0);
    KR_HallScene* hall = showHall();
    ASSERT_NE(hall, nullptr);
    waitForBubble();
    EXPECT_FALSE(hall->getLevelUpArrow()->isVisible());
    VXUtilities::setMyCoins(30);
    // One frame is enough: the arrow follows the stored amount and does not wait for the counter
    // to finish its 0.4 s count.
    director()->stepFrame();
    EXPECT_TRUE(hall->getLevelUpArrow()->isVisible());
}

// --- the patient's visit -------------------------------------------------------------------------

TEST_F(Hall, PatientHopsInThenGoSendsThemThroughTheDoor) {
    store(keys::kLevel, 2);
    // With level 2 stored, 1 % 2 + 1 gives room 2.
    eng::Random::getInstance().scriptLrand48({1});  // room 2
    KR_HallScene* hall = showHall();
    ASSERT_NE(hall, nullptr);
    ASSERT_EQ(hall->getDoor(), 2);
    const int patient = hall->getPatient();
    eng::Sprite* body = hall->getPatientSprite();
    ASSERT_EQ(body->getParent(), hall->getBottomMiddleLayer());
    EXPECT_GT(body->getPositionX(), 320) << "starts beyond the right edge";
    EXPECT_FLOAT_EQ(body->getPositionY(), 112.5f);
    EXPECT_FLOAT_EQ(body->getScale(), 0.7f);
    EXPECT_FALSE(hall->getGoItem()->isVisible());
    EXPECT_FALSE(hall->getBackItem()->isVisible());

    // The hops dip below the line on the way in.
    float lowest = body->getPositionY();
    // 78 frames at 60 a second are the 1.3 s of the walk in, the first part of waitForBubble().
    // Stepping frame by frame is what lets the test catch the lowest point of a hop.
    for (int frame = 0; frame < 78; ++frame) {
        director()->stepFrame();
        lowest = std::min(lowest, body->getPositionY());
    }
    EXPECT_LT(lowest, 112.5f - 2);
    // The hops must cancel out, leaving the patient exactly on the centre line and at the starting
    // height.
    EXPECT_EQ(body->getPosition(), eng::Vec2(160, 112.5f));

    // The bubble shows the room, then go and back appear.
    ASSERT_NE(hall->getBubble(), nullptr);
    EXPECT_EQ(pictureOf(hall->getBubble()), "qipao2.png");
    EXPECT_EQ(hall->getBubble()->getParent(), body);
    // The bubble exists but is still appearing. Go and back wait for it, so a tap cannot start the
    // exit before the patient has settled.
    EXPECT_FALSE(hall->getGoItem()->isVisible());
    director()->runSeconds(0.6);
    EXPECT_EQ(hall->getBubble()->getOpacity(), 255);
    EXPECT_TRUE(hall->getGoItem()->isVisible());
    EXPECT_TRUE(hall->getBackItem()->isVisible());

    tapOn(hall->getGoItem());
    EXPECT_EQ(effects("sub_button.wav"), 1);
    EXPECT_FALSE(hall->getGoItem()->isEnabled());
    EXPECT_FALSE(hall->getBackItem()->isEnabled());
    EXPECT_FALSE(hall->getCoinsPlusItem()->isEnabled());
    EXPECT_FALSE(hall->getLevelUpItem()->isEnabled());
    // Gems plus is the exception: it stays enabled during the exit, while coins plus, level up, go
    // and back are switched off.
    EXPECT_TRUE(hall->getGemsPlusItem()->isEnabled());
    EXPECT_FALSE(hall->getGoArrow()->isVisible());
    EXPECT_FALSE(hall->getLevelUpArrow()->isVisible());
    // The getter gives nullptr once the bubble is removed, so the bubble must not be touched after
    // go.
    EXPECT_EQ(hall->getBubble(), nullptr);
    EXPECT_EQ(pictureOf(hall->getFaceSprite()), "rw" + std::to_string(patient) + "_zc.png");
    EXPECT_EQ(pictureOf(hall->getDoorSprite(2)), "datmen2_1.png");
    EXPECT_EQ(pictureOf(hall->getDoorSprite(1)), "datmen1_2.png");

    // The face stops blinking: a second later it still shows the open eyes.
    director()->runSeconds(0.7);
    EXPECT_EQ(pictureOf(hall->getFaceSprite()), "rw" + std::to_string(patient) + "_zc.png");
    EXPECT_LT(body->getPositionX(), 160) << "on the way out to the left";
    // Gems plus still answers while the patient leaves; back does not.
    tapOn(hall->getGemsPlusItem());
    EXPECT_EQ(effects("main_button.wav"), 1);
    tapOn(hall->getBackItem());
    // The count is still the one from the go button, so the tap on back was ignored.
    EXPECT_EQ(effects("sub_button.wav"), 1);

    director()->runSeconds(0.8);
    KR_SelectLevelTipLayer* page = running<KR_SelectLevelTipLayer>();
    ASSERT_NE(page, nullptr) << "the patient went through the door to the instruction page";
    EXPECT_EQ(page->getDoor(), 2);
    // The chosen room is handed on twice, in the shared game state and in the store, and the two
    // have to agree.
    EXPECT_EQ(GameSharedService::getGameInstance()->currentDoor, 2);
    EXPECT_EQ(stored(keys::kDoor), 2);
    // The page replaced the hall. Had it been pushed on top, two scenes would be counted.
    EXPECT_EQ(director()->getSceneCount(), 1u);
}

TEST_F(Hall, BackCrossFadesToTheTitle) {
    KR_HallScene* hall = showHall();
    ASSERT_NE(hall, nullptr);
    waitForBubble();
    tapOn(hall->getBackItem());
    EXPECT_EQ(effects("sub_button.wav"), 1);
    // Right after the tap the running scene is the transition itself, so the title has to be
    // looked for in its incoming scene. Once the fade has ended, the title is the running scene.
    auto* fade = dynamic_cast<eng::TransitionCrossFade*>(director()->getRunningScene());
    ASSERT_NE(fade, nullptr);
    EXPECT_NE(find<KR_StartScene>(fade->getInScene()), nullptr);
    director()->runSeconds(0.4);
    EXPECT_NE(running<KR_StartScene>(), nullptr);
}

TEST_F(Hall, LevelUpAndPlusButtonsOpenTheirDialogsOverTheHall) {
    storeBool(keys::kTipLevel1, true);
    KR_HallScene* hall = showHall();
    ASSERT_NE(hall, nullptr);
    waitForBubble();

    tapOn(hall->getLevelUpItem());
    UI_LevelUpDialog* levelUp = running<UI_LevelUpDialog>();
    ASSERT_NE(levelUp, nullptr);
    EXPECT_EQ(levelUp->getZOrder(), UI_LevelUpDialog::kOpenZ);
    // The hall implements several delegate interfaces, and each base may sit at its own address
    // inside the object. The cast names the base that this dialog should have been given.
    EXPECT_EQ(levelUp->getLevelUpDialogDelegate(), static_cast<TZLevelUpDialogDelegate*>(hall));
    EXPECT_EQ(stickeeCalls(false), 1);
    // Each dialog is closed and a frame stepped before the next button is tapped, so the dialogs
    // are tested one at a time.
    levelUp->closeAlert();
    director()->stepFrame();

    tapOn(hall->getCoinsPlusItem());
    UI_PurchaseCoinsLayer* coins = running<UI_PurchaseCoinsLayer>();
    ASSERT_NE(coins, nullptr);
    EXPECT_EQ(coins->getZOrder(), 110);
    EXPECT_EQ(coins->getDelegate(), static_cast<UI_PurchaseCoinsDelegate*>(hall));
    coins->removeFromParent();
    director()->stepFrame();

    tapOn(hall->getGemsPlusItem());
    UI_PurchaseGemsLayer* gems = running<UI_PurchaseGemsLayer>();
    ASSERT_NE(gems, nullptr);
    EXPECT_EQ(gems->getZOrder(), 111);
    EXPECT_EQ(gems->getDelegate(), static_cast<UI_PurchaseGemsDelegate*>(hall));
    EXPECT_EQ(effects("main_button.wav"), 3);
    EXPECT_EQ(stickeeCalls(false), 3) << "each dialog hides the sticker ad";
    EXPECT_EQ(running<KR_HallScene>(), hall);
}

TEST_F(Hall, LevelUpSuccessOpensTheNewRoomAndRebuildsTheHall) {
    storeBool(keys::kTipLevel1, true);
    store(keys::kLevel, 2);
    KR_HallScene* hall = showHall();
    ASSERT_NE(hall, nullptr);
    ASSERT_NE(hall->getLockSprite(3), nullptr);

    store(keys::kLevel, 3);  // what the level-up dialog writes before it reports
    hall->upLevelSuccess();
    // The old hall updates its door and prices inside the call itself. The new scene arrives a
    // frame later, and from then on the old pointer is no longer used.
    EXPECT_EQ(hall->getLockSprite(3), nullptr);
    EXPECT_EQ(hall->getLevelBadge(3), nullptr);
    EXPECT_EQ(shown(hall->getLevelLabel()), "3");
    EXPECT_EQ(shown(hall->getCoinCostLabel()), "980");

    director()->stepFrame();
    KR_HallScene* rebuilt = running<KR_HallScene>();
    ASSERT_NE(rebuilt, nullptr);
    // At level 3 a plain draw could give room 1, 2 or 3. The forced room is what makes 3 certain,
    // and the rebuilt hall has already used it up.
    EXPECT_EQ(rebuilt->getDoor(), 3) << "the new hall sends its patient to the room just opened";
    EXPECT_EQ(rebuilt->getLevel(), 3);
    EXPECT_EQ(GameSharedService::getGameInstance()->forcedDoor, 0);
}

TEST_F(Hall, BonusButtonOpensTheBoxWhenReady) {
    store(keys::kBonusTimes, 0);
    // The first bonus needs a wait of 3600 s, so a last time 4000 s in the past makes the button
    // ready.
    eng::Settings::getInstance().setDouble(keys::kBonusPreSaveTime, kNow - 4000);
    eng::Settings::getInstance().flush();
    KR_HallScene* hall = showHall();
    ASSERT_NE(hall, nullptr);
    auto* bonus = dynamic_cast<TZBonusMenuItem*>(hall->getBonusItem());
    ASSERT_NE(bonus, nullptr);
    EXPECT_EQ(bonus->getParent()->getParent(), hall->getBottomMiddleLayer());
    EXPECT_EQ(bonus->getParent()->getZOrder(), 100);
    const eng::Size size = bonus->getContentSize();
    EXPECT_EQ(bonus->getPosition(), eng::Vec2(size.width / 2, size.height));
    director()->runSeconds(0.2);
    ASSERT_TRUE(bonus->isEnabled());
    tapOn(bonus);
    TZ_BonusLayer* box = running<TZ_BonusLayer>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getZOrder(), 50);
    EXPECT_EQ(effects("sub_button.wav"), 1);
}

TEST_F(Hall, BonusRefreshTakesTheButtonAwayAfterTheTenth) {
    KR_HallScene* hall = showHall();
    ASSERT_NE(hall, nullptr);
    ASSERT_NE(hall->getBonusItem(), nullptr);
    // Building the hall may already have logged host calls. Clearing the log lets the counts below
    // cover the refresh alone.
    hostCalls().clear();
    store(keys::kBonusTimes, 0);
    hall->bonusButtonRefresh();
    EXPECT_FALSE(hall->getBonusItem()->isEnabled());
    ASSERT_EQ(hostCallCount("setLocalNotification"), 3u);
    // The fourth argument is the delay in seconds: one hour while no bonus has been taken, and a
    // whole day once four have.
    EXPECT_EQ(hostCalls().callsTo("setLocalNotification")[0].args[3].i(), 3600);

    hostCalls().clear();
    store(keys::kBonusTimes, 4);
    hall->bonusButtonRefresh();
    ASSERT_EQ(hostCallCount("setLocalNotification"), 3u);
    EXPECT_EQ(hostCalls().callsTo("setLocalNotification")[0].args[3].i(), 86400);

    // The menu is fetched first, because the refresh at ten removes the button and getBonusItem()
    // then returns nullptr.
    eng::Node* menu = hall->getBonusItem()->getParent();
    store(keys::kBonusTimes, 10);
    hall->bonusButtonRefresh();
    EXPECT_EQ(hall->getBonusItem(), nullptr);
    EXPECT_TRUE(menu->getChildren().empty());
    hall->bonusButtonRefresh();  // nothing left to take away
}

// The talking face loops through its four pictures in place of the blink,
// and the go button still leaves with the plain face.
TEST_F(Hall, TheTalkingFaceLoopsItsPicturesUntilThePatientGoes) {
    KR_HallScene* hall = showHall();
    ASSERT_NE(hall, nullptr);
    waitForBubble();
    eng::Sprite* face = hall->getFaceSprite();
    ASSERT_NE(face, nullptr);
    const std::string n = std::to_string(hall->getPatient());
    const std::vector<std::string> talk = {"rw" + n + "_face_1.png", "rw" + n + "_face_5.png",
                                           "nan" + n + "_face_1.png", "nan" + n + "_face_2.png"};

    hall->wordZuiAction();
    hall->wordZuiAction();  // a second call replaces the loop, never doubles it
    EXPECT_EQ(face->getActionByTag(KR_HallScene::kBlinkTag), nullptr) << "the blink gave way";
    ASSERT_NE(face->getActionByTag(KR_HallScene::kTalkTag), nullptr);
    std::vector<std::string> seen;
    // Adding 0.5 before the cut to int rounds to the nearest frame, so a product that comes out as
    // 11.99 counts as 12.
    const int framesPerPicture = static_cast<int>(KR_HallScene::kTalkFrameSeconds * 60 + 0.5f);
    // Eight samples cover the four pictures twice, which shows that the loop starts over. Each is
    // taken one frame into a picture, and the remaining frames then lead up to the next change.
    for (int i = 0; i < 8; ++i) {
        director()->runFrames(1);
        seen.push_back(pictureOf(face));
        director()->runFrames(framesPerPicture - 1);
    }
    // Two loops running at once would disturb this order, so the check also covers the doubled
    // call above.
    for (size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], talk[i % 4]) << i;

    tapOn(hall->getGoItem());
    EXPECT_EQ(face->getActionByTag(KR_HallScene::kTalkTag), nullptr);
    EXPECT_EQ(pictureOf(face), "rw" + n + "_zc.png");
}

TEST_F(Hall, LogsItselfAndKeepsTheStickerAdUpWhileOnStage) {
    KR_HallScene* hall = showHall();
    ASSERT_NE(hall, nullptr);
    EXPECT_TRUE(loggedEvent("KR_HallScene"));
    EXPECT_EQ(stickeeCalls(true), 1);
    EXPECT_EQ(stickeeCalls(false), 0);
    harness_->run(eng::Scene::create());  // the hall leaves and is destroyed
    director()->stepFrame();
    // Leaving the stage sends the hide call once, matching the single show call made on entering.
    EXPECT_EQ(stickeeCalls(false), 1);

    // The more-apps button asks the host.
    hall = showHall();
    director()->runSeconds(0.5);
    tapOn(hall->getMoreItem());
    EXPECT_EQ(hostCallCount("showMoreApp"), 1u);
}

}  // namespace
