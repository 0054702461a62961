// A whole visit of room 1 from the hall's go button: the instruction page,
// the tool preparation buying the room's tools, the ready tip, the buttock
// injection played by drags, the pay and the result scene.
#include "Room1Fixture.h"
#include "dialogs/UI_Congratulations.h"
#include "dialogs/UI_PrepareOkTip.h"
#include "hospital/KR_DisplayScene.h"
#include "hospital/KR_HallScene.h"
#include "hospital/KR_PrepareToolsScene.h"
#include "hospital/KR_SelectLevelTipLayer.h"

namespace {

using room1test::Room1Test;

// Chains the scenes by tapping their own buttons and looks up each new screen with running,
// asserting it before use. The waits between taps let each transition finish, so the order of taps
// and waits matters. Once the room is up, the injection steps come from the fixture's
// playToStylePanel, and the coins, the saved pass and the final scene are checked.
TEST_F(Room1Test, AVisitFromTheHallsGoToTheResultScene) {
    harness_->run(KR_HallScene::scene());
    KR_HallScene* hall = running<KR_HallScene>();
    ASSERT_NE(hall, nullptr);
    director()->runSeconds(2.0);
    // The rest of the test depends on door 1, whose go button leads to this room.
    ASSERT_EQ(hall->getDoor(), 1);
    tapOn(hall->getGoItem());
    director()->runSeconds(1.6);
    KR_SelectLevelTipLayer* page = running<KR_SelectLevelTipLayer>();
    ASSERT_NE(page, nullptr);
    tapOn(page->getStartItem());
    director()->runSeconds(0.7);

    KR_PrepareToolsScene* prep = running<KR_PrepareToolsScene>();
    ASSERT_NE(prep, nullptr);
    director()->runSeconds(0.6);
    // Each round taps the first enabled of the 12 shelf places, until the ready tip shows or 8
    // rounds have passed.
    for (int round = 0; round < 8 && !prep->isReadyTipShown(); ++round) {
        int next = -1;
        for (int position = 0; position < 12 && next < 0; ++position)
            if (eng::MenuItem* item = prep->getShelfItem(position); item && item->isEnabled()) next = position;
        // next stays -1 when no shelf item is enabled; stopping here avoids tapping a missing
        // item.
        ASSERT_GE(next, 0);
        tapOn(prep->getShelfItem(next));
        director()->runSeconds(1.2);
    }
    director()->runSeconds(0.5);
    UI_PrepareOkTip* tip = nullptr;
    for (eng::Node* child : prep->getTipLayer()->getChildren())
        if (auto* found = dynamic_cast<UI_PrepareOkTip*>(child)) tip = found;
    ASSERT_NE(tip, nullptr);
    tapOn(tip->getOkItem());
    director()->runSeconds(0.4);

    KR_ButtNeedleScene* room = running<KR_ButtNeedleScene>();
    ASSERT_NE(room, nullptr);
    // The room was not started by runRoom, so the fixture's own reference is set by hand.
    room_ = room;
    // Read after the tools are bought, so the 180 coins checked below are the pay alone.
    const int coinsBefore = stored(keys::kCoins);
    playToStylePanel(room);
    ASSERT_TRUE(room->isStylePanelOpen());
    tapOn(room->getStyleItem(0));
    UI_Congratulations* dialog = nullptr;
    // Waits at most 30 x 0.5 = 15 s.
    for (int round = 0; round < 30 && !dialog; ++round) {
        director()->runSeconds(0.5);
        dialog = running<UI_Congratulations>();
    }
    ASSERT_NE(dialog, nullptr);
    director()->runSeconds(0.5);
    EXPECT_EQ(stored(keys::kCoins), coinsBefore + 180);
    EXPECT_TRUE(eng::Settings::getInstance().getBool("LEVEL_1_PASSED", false));
    tapOn(dialog->getOkItem());
    director()->runSeconds(1.5);
    EXPECT_NE(running<KR_DisplayScene>(), nullptr);
}

}  // namespace
