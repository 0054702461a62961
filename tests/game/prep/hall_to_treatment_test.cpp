// The road from the hall's go button to a room, drawn with the GL renderer
// and the generated art: the instruction page, the tool preparation where
// the first visit buys the room's tools one by one, the ready tip and the
// room's treatment. Screenshots of each stop go to the test's output folder.
#include <filesystem>
#include <string>
#include <vector>

#include "PrepFixture.h"
#include "dialogs/UI_PrepareOkTip.h"
#include "eng/Image.h"
#include "hospital/KR_HallScene.h"
#include "hospital/KR_PrepareToolsScene.h"
#include "hospital/KR_SelectLevelTipLayer.h"
#include "treatment/KR_TreatmentStandIn.h"
#include "treatment/KR_ButtNeedleScene.h"

namespace {

class HallToTreatment : public preptest::PrepTest {
protected:
    void SetUp() override {
        PrepTest::SetUp();
        restart(windowOf(360, 640, true));
        store(keys::kCoins, 200);
        store(keys::kGems, 10);
        output_ = std::string(PREP_TEST_OUTPUT_DIR) + "/";
        std::filesystem::create_directories(output_);
    }

    // Writes what the screen shows now and checks it is a real picture:
    // mostly not black, and at least 1 / `variedPart` of it unlike the first
    // pixel (a plain page with captions passes a smaller part).
    void screenshot(const std::string& name, long variedPart = 20) {
        checkedScreenshot(output_, name, variedPart);
    }
    // Game time at 10 frames a second, every frame drawn with GL.
    void wait(double seconds) { director()->runSeconds(seconds, 1.0 / 10); }

    std::string output_;
};

TEST_F(HallToTreatment, GoThroughThePageBuyTheToolsAndEnterTheRoom) {
    if (!harness_->hasGL()) GTEST_SKIP() << "no EGL here";
    loadShippedData();
    harness_->run(KR_HallScene::scene());
    KR_HallScene* hall = running<KR_HallScene>();
    ASSERT_NE(hall, nullptr);
    wait(2.0);
    ASSERT_TRUE(hall->getGoItem()->isVisible());
    const int door = hall->getDoor();
    ASSERT_EQ(door, 1) << "level 1 opens only the first room";
    tapOn(hall->getGoItem());
    wait(1.6);

    KR_SelectLevelTipLayer* page = running<KR_SelectLevelTipLayer>();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->getDoor(), door);
    screenshot("01-instruction-page.png");
    tapOn(page->getStartItem());
    wait(0.7);

    KR_PrepareToolsScene* prep = running<KR_PrepareToolsScene>();
    ASSERT_NE(prep, nullptr);
    wait(0.6);  // the shelf slides in
    screenshot("02-preparation.png");

    // The guided first visit: buy whatever the arrow points at until the tip
    // comes (room 1 needs one piece each of four tools).
    int bought = 0;
    for (int round = 0; round < 8 && !prep->isReadyTipShown(); ++round) {
        int next = -1;
        for (int position = 0; position < 12 && next < 0; ++position)
            if (eng::MenuItem* item = prep->getShelfItem(position); item && item->isEnabled()) next = position;
        ASSERT_GE(next, 0) << "one item is for sale";
        tapOn(prep->getShelfItem(next));
        ++bought;
        if (bought == 2) {
            wait(0.5);  // mid-flight
            screenshot("03-buying.png");
            wait(0.7);
        } else {
            wait(1.2);
        }
    }
    EXPECT_EQ(bought, 4);
    EXPECT_EQ(onDisk(keys::kCoins), "130") << "30 + 10 + 10 + 20 coins";
    for (const char* key : {"TOOL_SYRINGE_OWNED", "TOOL_ALCOHOL_OWNED", "TOOL_SWAB_OWNED", "TOOL_MEDICINE_OWNED"})
        EXPECT_EQ(onDisk(key), "1") << key;
    wait(0.5);
    UI_PrepareOkTip* tip = nullptr;
    for (eng::Node* child : prep->getTipLayer()->getChildren())
        if (auto* t = dynamic_cast<UI_PrepareOkTip*>(child)) tip = t;
    ASSERT_NE(tip, nullptr);
    screenshot("04-ready-tip.png");

    tapOn(tip->getOkItem());
    wait(0.3);
    // Room 1 has its own treatment: the buttock injection, its tray sliding in.
    KR_ButtNeedleScene* room = running<KR_ButtNeedleScene>();
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(running<KR_TreatmentStandIn>(), nullptr);
    wait(0.4);
    ASSERT_NE(room->getBarrel(), nullptr);
    EXPECT_TRUE(room->getBarrel()->isTouchEnabled());
    screenshot("05-treatment.png");
}

}  // namespace
