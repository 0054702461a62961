// A whole visit of room 3 drawn with the GL renderer and the generated art,
// from the hall's go button: the instruction page, the tool preparation
// buying the room's tools, the ready tip, every step of the blood draw,
// the blood-cell viewer, the balloons, the congratulations and the result
// scene. A screenshot of each stop goes to the test's output folder.
#include <filesystem>
#include <string>

#include "Room3Fixture.h"
#include "dialogs/UI_Congratulations.h"
#include "dialogs/UI_PrepareOkTip.h"
#include "hospital/KR_DisplayScene.h"
#include "hospital/KR_HallScene.h"
#include "hospital/KR_PrepareToolsScene.h"
#include "hospital/KR_SelectLevelTipLayer.h"

namespace {

// Plays one complete visit in a single test, so each stop is reached by taps and drags that leave
// the one before it, and a failed step ends the walk through an ASSERT. The fixture class stores a
// purse and a level and makes the output folder; the test then finds whichever scene or dialog is
// running, acts on it and waits out its animations in game time. Screenshots are taken between the
// inputs, some with a tool still held. The stored coins and the passed flag are checked once the
// congratulations are up.
class Room3Walk : public room3test::Room3Test {
protected:
    void SetUp() override {
        Room3Test::SetUp();
        restart(windowOf(360, 640, true));
        loadShippedData();
        // The purse is filled before any scene runs, because the preparation scene spends from it.
        store(keys::kCoins, 200);
        store(keys::kGems, 10);
        store(keys::kLevel, 3);
        // A step of 1/15 s makes one second of game time 15 frames, which keeps the number of
        // drawn frames low.
        frameStep_ = 1.0 / 15;  // every frame is drawn with GL
        output_ = std::string(ROOM3_TEST_OUTPUT_DIR) + "/";
        std::filesystem::create_directories(output_);
    }
    // One frame is stepped first, so the picture shows the effect of the last input and not the
    // frame before it.
    void shot(const std::string& name, long variedPart = 20) {
        director()->stepFrame();
        checkedScreenshot(output_, name, variedPart);
    }
    std::string output_;
};

TEST_F(Room3Walk, FromTheHallThroughTheBloodDrawAndTheViewerToTheResultScene) {
    if (!harness_->hasGL()) GTEST_SKIP() << "no EGL here";
    // Set before the hall is created; the check of getDoor() below depends on it.
    GameSharedService::getGameInstance()->forcedDoor = 3;
    harness_->run(KR_HallScene::scene());
    KR_HallScene* hall = running<KR_HallScene>();
    ASSERT_NE(hall, nullptr);
    wait(2.0);
    ASSERT_EQ(hall->getDoor(), 3);
    tapOn(hall->getGoItem());
    wait(1.6);
    KR_SelectLevelTipLayer* page = running<KR_SelectLevelTipLayer>();
    ASSERT_NE(page, nullptr);
    tapOn(page->getStartItem());
    wait(1.3);
    KR_PrepareToolsScene* prep = running<KR_PrepareToolsScene>();
    ASSERT_NE(prep, nullptr);
    // Each round taps the first enabled shelf item among 12 positions. The loop ends when the
    // ready tip shows, or after 10 rounds at the latest.
    for (int round = 0; round < 10 && !prep->isReadyTipShown(); ++round) {
        int next = -1;
        for (int position = 0; position < 12 && next < 0; ++position)
            if (eng::MenuItem* item = prep->getShelfItem(position); item && item->isEnabled()) next = position;
        // A next of -1 means that nothing can be tapped although the tip isn't up, so the walk is
        // stuck.
        ASSERT_GE(next, 0);
        tapOn(prep->getShelfItem(next));
        wait(1.2);
    }
    wait(0.5);
    UI_PrepareOkTip* tip = nullptr;
    for (eng::Node* child : prep->getTipLayer()->getChildren())
        if (auto* found = dynamic_cast<UI_PrepareOkTip*>(child)) tip = found;
    ASSERT_NE(tip, nullptr);
    shot("00-ready-tip.png");
    tapOn(tip->getOkItem());
    wait(0.4);

    KR_InjectionScene* room = running<KR_InjectionScene>();
    ASSERT_NE(room, nullptr);
    room_ = room;
    // Read after the shopping, so the reward is measured apart from the prices paid: with 150
    // coins left here, the end must show 570.
    const int coins = stored(keys::kCoins);
    shot("01-arm-and-tools.png");
    dragTo(room->getTourniquet(), at(room->getArm(), 0.8f, 0.8f), eng::Vec2(0, 0), true);
    shot("02-tourniquet-held.png");
    // The held tool has followed the finger, so it is let go at its present centre and not where
    // it was picked up.
    up(worldCentre(room->getTourniquet()));
    wait(0.4);
    shot("03-tighten-arrow.png");
    tighten(room);
    wait(0.3);
    shot("04-pat-finger.png");
    // The six pats are split in two halves so that the screenshot catches the vein between them.
    pat(room, 3);
    shot("05-vein-rising.png");
    pat(room, 3);
    wait(0.4);
    shot("06-cotton-up.png");
    dragTo(room->getAlcoholCotton(), at(room->getArm(), 0.85f, 0.675f));
    // Stops part of the way through the rubbing; the 1.3 s after the screenshot let it finish and
    // bring up the needle.
    wait(0.9);
    shot("07-cotton-rubbing.png");
    wait(1.3);
    shot("08-needle-up.png");
    insertNeedle(room);
    shot("09-needle-in.png");
    tubeOnNeedle(room);
    shot("10-tube-full.png");
    tubeAway(room);
    shot("11-loosen-arrow.png");
    loosen(room);
    shot("12-needle-arrow.png");
    needleOut(room);
    shot("13-swab-up.png");
    swabOnPuncture(room);
    wait(0.2);
    // The plate has to be open here, since the next tap needs one of its items.
    ASSERT_TRUE(room->isStylePanelOpen());
    shot("14-style-plate.png");
    tapOn(room->getStyleItem(0));
    wait(0.8);
    shot("15-swab-wiping.png");
    wait(1.4);
    shot("16-glass-slide.png");
    dragTo(room->getGlassSlide(), at(room->getMicroscope(), 0.5f, 0.35f), eng::Vec2(0, 0), true);
    shot("17-slide-held.png");
    up(worldCentre(room->getGlassSlide()));
    wait(0.6);

    KR_BloodTestScene* viewer = running<KR_BloodTestScene>();
    ASSERT_NE(viewer, nullptr);
    wait(1.0);
    shot("18-viewer.png");
    // Taken once, before the finger goes down: the moves and the release are offsets from this
    // fixed point, even if the knob itself shifts.
    const eng::Vec2 knob = worldCentre(viewer->getJoystickKnob());
    down(knob);
    move(knob + eng::Vec2(-10, -10));
    move(knob + eng::Vec2(-18, -10));
    wait(0.5);
    shot("19-viewer-steered.png");
    up(knob + eng::Vec2(-18, -10));
    wait(0.4);
    tapOn(viewer->getBackItem());
    wait(0.6);
    ASSERT_EQ(running<KR_BloodTestScene>(), nullptr);
    shot("20-balloons.png");

    UI_Congratulations* dialog = nullptr;
    // Polls every half second for at most 15 s, because the balloons come before the dialog.
    for (int round = 0; round < 30 && !dialog; ++round) {
        wait(0.5);
        dialog = running<UI_Congratulations>();
    }
    ASSERT_NE(dialog, nullptr);
    wait(1.0);
    shot("21-congratulations.png");
    EXPECT_EQ(stored(keys::kCoins), coins + 420);
    EXPECT_TRUE(eng::Settings::getInstance().getBool("LEVEL_3_PASSED", false));
    tapOn(dialog->getOkItem());
    wait(1.5);
    ASSERT_NE(running<KR_DisplayScene>(), nullptr);
    shot("22-result.png");
}

}  // namespace
