// A whole visit to room 2 drawn with the GL renderer and the generated art,
// from the hall's go button: the instruction page, the tool preparation
// buying the room's tools, the ready tip, the drip played step by step, the
// tape plate, the infusion clock, the balloons, the congratulations and the
// result scene. A screenshot of every step goes to the test's output folder.
#include <filesystem>
#include <string>

#include "Room2Fixture.h"
#include "dialogs/UI_Congratulations.h"
#include "dialogs/UI_PrepareOkTip.h"
#include "hospital/KR_DisplayScene.h"
#include "hospital/KR_HallScene.h"
#include "hospital/KR_PrepareToolsScene.h"
#include "hospital/KR_SelectLevelTipLayer.h"

namespace {

// Every run starts from fixed savings of 200 coins, 10 gems and level 2, so the money checks can
// name exact sums: the tools take 110 coins and the treatment pays 300.
class DripWalk : public room2test::Room2Test {
protected:
    void SetUp() override {
        Room2Test::SetUp();
        restart(windowOf(360, 640, true));
        loadShippedData();
        store(keys::kCoins, 200);
        store(keys::kGems, 10);
        store(keys::kLevel, 2);
        output_ = std::string(ROOM2_TEST_OUTPUT_DIR) + "/";
        std::filesystem::create_directories(output_);
    }
    void shot(const std::string& name) { checkedScreenshot(output_, name, 20); }
    // Game time at 10 frames a second, every frame drawn with GL.
    void wait(double seconds) { director()->runSeconds(seconds, 1.0 / 10); }

    // Folder of the pictures with its closing slash, created in SetUp before the first shot is
    // taken.
    std::string output_;
};

TEST_F(DripWalk, FromTheHallThroughTheDripToTheResultScene) {
    // Each stage below ends in a drawn picture, so without GL the test is skipped before any scene
    // is run.
    if (!harness_->hasGL()) GTEST_SKIP() << "no EGL here";
    // Set before the hall is built, so that the hall comes up at door 2, which is checked before
    // its go button is tapped.
    GameSharedService::getGameInstance()->forcedDoor = 2;
    harness_->run(KR_HallScene::scene());
    KR_HallScene* hall = running<KR_HallScene>();
    ASSERT_NE(hall, nullptr);
    ASSERT_EQ(hall->getDoor(), 2);
    wait(2.0);
    shot("00-hall.png");
    tapOn(hall->getGoItem());
    wait(1.6);

    KR_SelectLevelTipLayer* page = running<KR_SelectLevelTipLayer>();
    ASSERT_NE(page, nullptr);
    tapOn(page->getStartItem());
    wait(0.7);
    KR_PrepareToolsScene* prep = running<KR_PrepareToolsScene>();
    ASSERT_NE(prep, nullptr);
    wait(0.6);
    int bought = 0;
    // Each round buys one tool, until the ready tip appears. The limit of ten keeps a tip that
    // never comes from looping for ever; the count of five below then fails instead.
    for (int round = 0; round < 10 && !prep->isReadyTipShown(); ++round) {
        int next = -1;
        // Takes the first shelf position with an enabled item and passes over empty ones. If none
        // is left while the tip is still missing, next stays -1 and the assertion stops the test
        // before a null item is tapped.
        for (int position = 0; position < 12 && next < 0; ++position)
            if (eng::MenuItem* item = prep->getShelfItem(position); item && item->isEnabled()) next = position;
        ASSERT_GE(next, 0);
        tapOn(prep->getShelfItem(next));
        ++bought;
        wait(1.2);
    }
    EXPECT_EQ(bought, 5) << "syringe, alcohol cotton, medicine, drip bag, tape";
    // 200 coins at the start less 90 left makes 110 for the five tools.
    EXPECT_EQ(onDisk(keys::kCoins), "90");
    wait(0.5);
    UI_PrepareOkTip* tip = nullptr;
    // The tip is looked up by type among the direct children of the tip layer, then used for its
    // OK item.
    for (eng::Node* child : prep->getTipLayer()->getChildren())
        if (auto* found = dynamic_cast<UI_PrepareOkTip*>(child)) tip = found;
    ASSERT_NE(tip, nullptr);
    shot("01-ready.png");
    tapOn(tip->getOkItem());
    wait(0.8);

    KR_IntravenousScene* room = running<KR_IntravenousScene>();
    ASSERT_NE(room, nullptr);
    room_ = room;
    const int patient = room->getPatientIndex();
    EXPECT_EQ(patient, GameSharedService::getGameInstance()->patientIndex);
    shot("02-drip-room.png");

    syringeOntoTray(room);
    shot("03-syringe-on-tray.png");
    bottleOntoSyringe(room);
    shot("04-bottle-on-syringe.png");
    // The finger stays down 18 points short of the plunger's in position, so the picture catches
    // the plunger in mid-drag. The touch is then lifted at the plunger's present centre, before
    // fillSyringe plays the step to its end.
    slidePlunger(room, room->plungerInY() - 18, /*release=*/false);
    shot("05-pulling.png");
    up(worldCentre(room->getPlunger()));
    fillSyringe(room);
    EXPECT_EQ(room->getPlungerMode(), KR_IntravenousScene::kFilled);
    shot("06-filled-bag-next.png");
    bagOntoStand(room);
    shot("07-bag-hung.png");
    syringeIntoBag(room);
    shot("08-syringe-in-bag.png");
    // The same halt in mid-drag for the push, now 18 above the out position, with 0.3 s for the
    // bubbles to show.
    slidePlunger(room, room->plungerOutY() + 18, /*release=*/false);
    wait(0.3);
    shot("09-pushing-bubbles.png");
    up(worldCentre(room->getPlunger()));
    emptySyringe(room);
    EXPECT_EQ(room->getPlungerMode(), KR_IntravenousScene::kEmptied);
    shot("10-second-tools.png");
    tapUpVein(room);
    EXPECT_EQ(room->getTapState(), KR_IntravenousScene::kVeinShown);
    shot("11-vein-shown.png");
    dragPoint(room->getCotton(), anchorOf(room->getCotton()), targetInWorld(room));
    // The wiping is photographed after 1.0 s and given 1.4 s more, 2.4 s in all, before the needle
    // is set.
    wait(1.0);
    shot("12-wiping.png");
    wait(1.4);
    setNeedle(room);
    EXPECT_FALSE(room->isStepPending(KR_IntravenousScene::kNeedle));
    shot("13-needle-in.png");
    tapeOntoNeedle(room);
    // An assertion, because the next tap needs the plate's style items on screen.
    ASSERT_TRUE(room->isStylePanelOpen());
    shot("14-tape-plate.png");
    tapOn(room->getStyleItem(0));
    wait(1.0);
    shot("15-infusion-clock.png");
    wait(2.0);
    EXPECT_TRUE(room->hasEndStarted());
    shot("16-balloons.png");

    UI_Congratulations* dialog = nullptr;
    // Polls every half second, for 10 s at the most, until the dialog is found running.
    for (int round = 0; round < 20 && !dialog; ++round) {
        wait(0.5);
        dialog = running<UI_Congratulations>();
    }
    ASSERT_NE(dialog, nullptr);
    wait(1.2);
    shot("17-congratulations.png");
    EXPECT_EQ(onDisk(keys::kCoins), "390") << "90 left after buying, 300 for the drip";
    // Buying made these tools owned; after the visit each one is stored as 0, so they are used up
    // by the treatment.
    for (const char* key :
         {"TOOL_SYRINGE_OWNED", "TOOL_ALCOHOL_OWNED", "TOOL_MEDICINE_OWNED", "TOOL_DRIP_OWNED", "TOOL_TAPE_OWNED"})
        EXPECT_EQ(onDisk(key), "0") << key;
    EXPECT_EQ(onDisk("LEVEL_2_PASSED"), "true");
    EXPECT_EQ(onDisk("ROOM_2_TREATED"), "true");
    tapOn(dialog->getOkItem());
    wait(1.5);
    ASSERT_NE(running<KR_DisplayScene>(), nullptr);
    shot("18-result.png");
}

}  // namespace
