// A whole start through the real start-up, drawn with the GL renderer and the
// generated art: title, start, the daily bonus box, back in the hall with the
// bonus counted, and the go button to the room's instruction page.
// Screenshots of each stop are written to the test's output folder.
#include <filesystem>
#include <string>
#include <vector>

#include "HallFixture.h"
#include "eng/Image.h"
#include "state/EconomyKeys.h"
#include "state/GameSharedService.h"
#include "hospital/KR_HallScene.h"
#include "hospital/KR_SelectLevelTipLayer.h"
#include "hospital/KR_StartScene.h"
#include "kit/offers/TZBonusMenuItem.h"
#include "kit/offers/TZ_BonusLayer.h"
#include "kit/offers/VXAddShortcutLayer.h"
#include "app/AppDelegate.h"

namespace {

using halltest::kNow;

class LaunchToHall : public halltest::HallTest {
protected:
    void SetUp() override {
        HallTest::SetUp();
        restart(windowOf(360, 640, true));
        output_ = std::string(HALL_TEST_OUTPUT_DIR) + "/";
        std::filesystem::create_directories(output_);
    }

    void launch() {
        director()->setApplication(&app_);
        ASSERT_TRUE(director()->didFinishLaunching());
        director()->stepFrame();
    }

    // Writes what the screen shows now and checks it is a real picture:
    // mostly not black, and at least 1 / `variedPart` of it unlike the first
    // pixel (a screen of many pictures by default; a plain page with text
    // passes a smaller part).
    void screenshot(const std::string& name, long variedPart = 20) {
        checkedScreenshot(output_, name, variedPart);
    }

    // Game time at 10 frames a second: every frame is drawn with GL, and the
    // waits here only let animations finish.
    void wait(double seconds) { director()->runSeconds(seconds, 1.0 / 10); }

    // The digits a picture label draws, read back from its sprites.
    static std::string drawnDigits(const TZImageLabelSprite* label) {
        std::string digits;
        for (const eng::Sprite* sprite : label->getImageLabels()) {
            const std::string picture = pictureOf(sprite);
            digits += picture.size() == 5 ? picture.substr(0, 1) : "?";
        }
        return digits;
    }

    AppDelegate app_;
    std::string output_;
};

TEST_F(LaunchToHall, FromTheTitleThroughTheBonusToTheGoButton) {
    if (!harness_->hasGL()) GTEST_SKIP() << "no EGL here";
    store(keys::kLaunchCount, 2);  // not the fifth launch: no shortcut offer
    launch();
    KR_StartScene* title = running<KR_StartScene>();
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(stored(keys::kCoins), 200) << "the first launch grants 200 coins";
    wait(2.0);
    EXPECT_EQ(running<VXAddShortcutLayer>(), nullptr);
    screenshot("01-start.png");

    // An hour and a bit later the first bonus is ready.
    eng::Clock::setFixedTime(kNow + 3601);
    tapOn(title->getStartItem());
    wait(2.0);
    KR_HallScene* hall = running<KR_HallScene>();
    ASSERT_NE(hall, nullptr);
    EXPECT_EQ(shown(hall->getCoinCounter()), "200");
    auto* bonusButton = dynamic_cast<TZBonusMenuItem*>(hall->getBonusItem());
    ASSERT_NE(bonusButton, nullptr);
    ASSERT_TRUE(bonusButton->isEnabled()) << "the first bonus is ready";
    tapOn(bonusButton);
    TZ_BonusLayer* box = running<TZ_BonusLayer>();
    ASSERT_NE(box, nullptr);
    wait(0.8);  // the boxes slide in
    screenshot("02-bonus-box.png");

    tapOn(box->getBoxes().at(1));
    wait(1.5);  // the chosen box flies to the middle and opens
    const int amount = box->getAmount();
    EXPECT_TRUE(amount == 10 || amount == 30) << amount;
    EXPECT_EQ(stored(keys::kCoins), 200 + amount);
    screenshot("03-bonus-open.png");
    wait(4.0);  // the others show, then the overlay leaves
    EXPECT_EQ(running<TZ_BonusLayer>(), nullptr);

    // The hall shows the coins that are stored, drawn digit by digit.
    const std::string coins = std::to_string(stored(keys::kCoins));
    EXPECT_EQ(shown(hall->getCoinCounter()), coins);
    EXPECT_EQ(drawnDigits(hall->getCoinCounter()), coins);
    EXPECT_EQ(drawnDigits(hall->getGemCounter()), std::to_string(stored(keys::kGems)));
    ASSERT_TRUE(hall->getGoItem()->isVisible());
    screenshot("04-hall.png");

    // Go: the patient leaves through the room's door to the room's page.
    const int door = hall->getDoor();
    tapOn(hall->getGoItem());
    wait(1.6);
    KR_SelectLevelTipLayer* page = running<KR_SelectLevelTipLayer>();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->getDoor(), door);
    EXPECT_EQ(door, 1) << "a first launch has only room 1 open";
    EXPECT_EQ(GameSharedService::getGameInstance()->currentDoor, door);
    screenshot("05-instruction-page.png");
}

TEST_F(LaunchToHall, TheFifthLaunchOffersTheShortcutOnItsTitle) {
    if (!harness_->hasGL()) GTEST_SKIP() << "no EGL here";
    store(keys::kLaunchCount, 4);  // start-up makes it 5
    launch();
    ASSERT_NE(running<KR_StartScene>(), nullptr);
    wait(0.5);
    VXAddShortcutLayer* dialog = running<VXAddShortcutLayer>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(stored(keys::kLaunchCount), 0);
    screenshot("06-shortcut-offer.png");
    tapOn(dialog->getOkItem());
    EXPECT_EQ(hostCallCount("addToScreen"), 1u);
    EXPECT_EQ(running<VXAddShortcutLayer>(), nullptr);
}

}  // namespace
