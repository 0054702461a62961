// A settings store whose every game value is damaged or absurd (a hand-edited
// file, a value written by an old build): the whole start-up, the title, the
// daily bonus, the hall and the go button still run, and every counter shows
// a number within its range.
#include <string>

#include "HallFixture.h"
#include "state/EconomyKeys.h"
#include "hospital/KR_HallScene.h"
#include "hospital/KR_SelectLevelTipLayer.h"
#include "hospital/KR_StartScene.h"
#include "kit/offers/TZ_BonusLayer.h"
#include "kit/offers/VXAddShortcutLayer.h"
#include "app/AppDelegate.h"

namespace {

struct DamagedValue {
    const char* what;
    const char* text;
};

const DamagedValue kDamaged[] = {
    {"negative", "-5"},
    {"int_max", "2147483647"},
    {"int_min", "-2147483648"},
    {"too_long", "99999999999999999999999"},
    {"not_a_number", "nan"},
    {"infinite", "inf"},
    {"minus_infinite", "-inf"},
    {"huge_double", "1e308"},
    {"words", "abc"},
    {"empty", ""},
    {"hex", "0x10"},
};

class DamagedStore : public halltest::HallTest, public ::testing::WithParamInterface<DamagedValue> {
protected:
    void wait(double seconds) { director()->runSeconds(seconds, 1.0 / 20); }
};

// Digits only, as the counters draw them.
bool isDigits(const std::string& text) {
    if (text.empty()) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

TEST_P(DamagedStore, TheGameStartsAndPlaysThrough) {
    eng::Settings& settings = eng::Settings::getInstance();
    for (const char* key : {keys::kCoins, keys::kGems, keys::kLevel, keys::kDoor, keys::kTipLevel1, keys::kWinCoins,
                            keys::kLaunchCount, keys::kFirstLaunch, keys::kBonusPreSaveTime, keys::kBonusTimes,
                            keys::kLevel1Passed, keys::kLevel2Passed, keys::kLevel3Passed})
        settings.setString(key, GetParam().text);
    ASSERT_TRUE(settings.flush());

    AppDelegate app;
    director()->setApplication(&app);
    ASSERT_TRUE(director()->didFinishLaunching());
    wait(2.0);
    if (VXAddShortcutLayer* offer = running<VXAddShortcutLayer>()) {
        offer->removeFromParent();
        director()->stepFrame();
    }
    KR_StartScene* title = running<KR_StartScene>();
    ASSERT_NE(title, nullptr);
    EXPECT_GE(stored(keys::kLaunchCount), 0) << "the launch count never wraps below zero";

    // The bonus may be ready at once (a damaged time reads as unset or far off).
    eng::Clock::setFixedTime(halltest::kNow + 3601);
    tapOn(title->getStartItem());
    wait(1.5);
    KR_HallScene* hall = running<KR_HallScene>();
    ASSERT_NE(hall, nullptr);
    EXPECT_GE(hall->getLevel(), 1);
    EXPECT_LE(hall->getLevel(), KR_HallScene::kMaxLevel);
    EXPECT_GE(hall->getDoor(), 1);
    EXPECT_LE(hall->getDoor(), hall->getLevel());
    ASSERT_NE(hall->getCoinCounter(), nullptr);
    EXPECT_TRUE(isDigits(shown(hall->getCoinCounter()))) << shown(hall->getCoinCounter());
    ASSERT_NE(hall->getGemCounter(), nullptr);
    EXPECT_TRUE(isDigits(shown(hall->getGemCounter()))) << shown(hall->getGemCounter());

    if (eng::MenuItem* bonus = hall->getBonusItem(); bonus && bonus->getParent() && bonus->isVisible()) {
        tapOn(bonus);
        wait(0.5);
        if (TZ_BonusLayer* box = running<TZ_BonusLayer>(); box && !box->getBoxes().empty()) {
            tapOn(box->getBoxes().front());
            wait(3.0);
        }
    }
    const int coins = stored(keys::kCoins, 0);
    EXPECT_GE(coins, 0) << "a damaged coin count never turns into a debt";

    // Whatever the box did, the hall is back on top; go walks into a room.
    if (TZ_BonusLayer* box = running<TZ_BonusLayer>()) {
        box->removeFromParent();
        director()->stepFrame();
    }
    wait(2.0);
    ASSERT_NE(hall->getGoItem(), nullptr);
    tapOn(hall->getGoItem());
    wait(3.0);
    EXPECT_NE(running<KR_SelectLevelTipLayer>(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Values, DamagedStore, ::testing::ValuesIn(kDamaged),
                         [](const ::testing::TestParamInfo<DamagedValue>& info) {
                             return std::string(info.param.what);
                         });

}  // namespace
