// A whole visit of room 4, drawn with the GL renderer and the generated art:
// the hall sends the patient through door 4, the instruction page, the tool
// preparation buying the room's tools, the ready tip, the oral medicine and
// the mouth treatment played by drags and taps, the balloons, the pay and
// the result scene. A screenshot of every step goes to the test's output
// folder.
#include <filesystem>
#include <string>

#include "Room4Fixture.h"
#include "dialogs/UI_CheerfulBalloon.h"
#include "dialogs/UI_Congratulations.h"
#include "dialogs/UI_PrepareOkTip.h"
#include "hospital/KR_DisplayScene.h"
#include "hospital/KR_HallScene.h"
#include "hospital/KR_PrepareToolsScene.h"
#include "hospital/KR_SelectLevelTipLayer.h"

namespace {

// Fixture for a drawn run: it restarts the harness with its own window after the base set-up, then
// loads the data and stores the player's coins, gems and level, so the hall starts from known
// values.
class Room4Visit : public room4test::Room4Test {
protected:
    void SetUp() override {
        Room4Test::SetUp();
        restart(windowOf(360, 640, true));
        frameStep_ = 1.0 / 20;  // every frame is drawn
        loadShippedData();
        store(keys::kCoins, 1000);
        store(keys::kGems, 10);
        store(keys::kLevel, 4);
        output_ = std::string(ROOM4_TEST_OUTPUT_DIR) + "/";
        std::filesystem::create_directories(output_);
    }
    void shot(const std::string& name, long variedPart = 20) {
        checkedScreenshot(output_, name, variedPart);
    }
    std::string output_;
};

TEST_F(Room4Visit, FromTheHallThroughBothStagesToTheResultScene) {
    // The skip returns from the test at once, so a machine without GL reports it as skipped, not
    // failed.
    if (!harness_->hasGL()) GTEST_SKIP() << "no EGL here";
    // Set before the hall scene is built; the check on getDoor() below proves that the patient
    // really got door 4.
    GameSharedService::getGameInstance()->forcedDoor = 4;
    harness_->run(KR_HallScene::scene());
    KR_HallScene* hall = running<KR_HallScene>();
    ASSERT_NE(hall, nullptr);
    wait(2.0);
    ASSERT_EQ(hall->getDoor(), 4);
    shot("01-hall.png");
    tapOn(hall->getGoItem());
    wait(1.6);
    KR_SelectLevelTipLayer* page = running<KR_SelectLevelTipLayer>();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->getDoor(), 4);
    shot("02-instruction-page.png");
    tapOn(page->getStartItem());
    wait(1.3);

    KR_PrepareToolsScene* prep = running<KR_PrepareToolsScene>();
    ASSERT_NE(prep, nullptr);
    shot("03-preparation.png");
    // Each round buys one tool, until the ready tip shows. After 8 rounds without it the loop just
    // ends, and the null check on the tip below fails the test.
    for (int round = 0; round < 8 && !prep->isReadyTipShown(); ++round) {
        int next = -1;
        // Takes the first enabled item: with positions 0 and 1 disabled and 2 enabled, next
        // becomes 2. Positions without an item are passed over.
        for (int position = 0; position < 12 && next < 0; ++position)
            if (eng::MenuItem* item = prep->getShelfItem(position); item && item->isEnabled()) next = position;
        // Nothing left to buy and still no tip means the visit is stuck; stopping here also keeps
        // -1 from being used as a position.
        ASSERT_GE(next, 0);
        tapOn(prep->getShelfItem(next));
        wait(1.2);
    }
    wait(0.5);
    UI_PrepareOkTip* tip = nullptr;
    for (eng::Node* child : prep->getTipLayer()->getChildren())
        if (auto* found = dynamic_cast<UI_PrepareOkTip*>(child)) tip = found;
    ASSERT_NE(tip, nullptr);
    shot("04-ready-tip.png");
    tapOn(tip->getOkItem());
    wait(0.5);

    // The oral medicine.
    KR_OralinjectionScene* oral = running<KR_OralinjectionScene>();
    ASSERT_NE(oral, nullptr);
    // This scene was reached through the preparation, not through runOral, so the fixture's
    // pointer is set by hand.
    oral_ = oral;
    shot("05-oral-tray-in.png");
    // The final true leaves the finger down, so the next picture shows the syringe held; the up()
    // after it makes the drop.
    dragPoint(oral->getSyringe(), anchorOf(oral->getSyringe()), worldCentre(oral->getTray()), true);
    shot("06-oral-syringe-held.png");
    up(worldCentre(oral->getSyringe()));
    wait(0.4);
    ASSERT_TRUE(oral->isToolDone(0));
    shot("07-oral-syringe-on-tray.png");
    bottleOntoSyringe(oral);
    ASSERT_EQ(oral->getPlungerMode(), KR_OralinjectionScene::kPlungerLive);
    shot("08-oral-bottle-and-arrow.png");
    // With sizeScale at 0.5 the full travel is 72 x 0.5 = 36 points, so 20 points out fills about
    // 56 per cent and the plunger stays live.
    slidePlunger(oral, oral->plungerRestY() - 20, false);
    shot("09-oral-plunger-half.png");
    up(worldCentre(oral->getPlunger()));
    drawUp(oral);
    ASSERT_TRUE(oral->getEndoscope()->isTouchEnabled());
    shot("10-oral-endoscope-up.png");
    dragTip(oral->getEndoscope(), faceMiddle(oral), 4);
    // The 0.7 s up to the hand-over is split: after 0.3 s the open mouth can still be pictured,
    // and the other 0.4 s brings in the mouth treatment.
    wait(0.3);
    shot("11-oral-mouth-open.png");
    wait(0.4);

    // The mouth treatment.
    RVM_MicroscopeScene* room = runningMouth();
    ASSERT_NE(room, nullptr);
    shot("12-mouth.png");
    dragTip(room->getTool(RVM_MicroscopeScene::kSpray), insideGerm(room, 7030));
    wait(0.5);
    shot("13-mouth-spraying.png");
    wait(0.7);
    sprayGerm(room, 7031);
    sprayGerm(room, 7032);
    ASSERT_TRUE(room->isToolDone(RVM_MicroscopeScene::kSpray));
    shot("14-mouth-germs-gone.png");
    // The first swelling is treated in separate steps, so that the waiting syringe can be pictured
    // before its plunger is tapped.
    setSyringe(room, RVM_MicroscopeScene::kSyringeA, 7010);
    shot("15-mouth-syringe-a-waits.png");
    tapPlunger(room, RVM_MicroscopeScene::kSyringeA);
    wait(1.3);
    inject(room, RVM_MicroscopeScene::kSyringeA, 7011, 2.6);
    ASSERT_TRUE(room->isToolDone(RVM_MicroscopeScene::kSyringeA));
    shot("16-mouth-swellings-gone.png");
    for (int tag : {7020, 7021, 7022}) inject(room, RVM_MicroscopeScene::kSyringeB, tag);
    ASSERT_TRUE(room->isToolDone(RVM_MicroscopeScene::kSyringeB));
    shot("17-mouth-blisters-popped.png");
    dab(room, 7040, 0.8);
    shot("18-mouth-dabbing.png");
    wait(0.5);
    dab(room, 7041);
    dab(room, 7042, 2.4);
    ASSERT_TRUE(room->isToolDone(RVM_MicroscopeScene::kOintment));
    shot("19-mouth-pipe-up.png");
    // Read after all the tools are bought and before the last step, so the difference checked
    // later is the pay alone.
    const int coinsBefore = stored(keys::kCoins);
    suck(room);
    wait(0.6);
    shot("20-mouth-sucking.png");
    wait(1.0);
    ASSERT_NE(running<UI_CheerfulBalloon>(), nullptr);
    shot("21-balloons.png");

    UI_Congratulations* dialog = nullptr;
    // Polls every 0.5 s for at most 15 s, since the dialog comes up by itself after the balloons.
    for (int round = 0; round < 30 && !dialog; ++round) {
        wait(0.5);
        dialog = running<UI_Congratulations>();
    }
    ASSERT_NE(dialog, nullptr);
    wait(0.8);
    shot("22-congratulations.png");
    // Checked before OK is tapped, so the pay must already be stored while the dialog is up: 800
    // coins before would have to read 1340 now.
    EXPECT_EQ(stored(keys::kCoins), coinsBefore + 540);
    EXPECT_TRUE(eng::Settings::getInstance().getBool("LEVEL_2_PASSED", false));
    tapOn(dialog->getOkItem());
    wait(1.5);
    ASSERT_NE(running<KR_DisplayScene>(), nullptr);
    shot("23-result.png");
}

}  // namespace
