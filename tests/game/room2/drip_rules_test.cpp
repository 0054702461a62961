// The rules around the drip's steps: tools released away from their target
// go home with their steps still pending, inactive tools stay put, the
// prompts and help pictures, the tape styles bought with gems, and the
// cotton that reaches the vein while it is still coming up.
#include <algorithm>
#include <string>

#include "Room2Fixture.h"
#include "dialogs/UI_CoinsNotEnoughDialog.h"
#include "dialogs/UI_UnlockToolDialog.h"
#include "eng/Settings.h"
#include "state/EconomyKeys.h"

namespace {

using room2test::Room2Test;

class Room2Rules : public Room2Test {
protected:
    // Picks the tool up, carries it by `away` (60 points up and 40 to the
    // right unless given; away from every target), checks the held look, lets go and checks it is home
    // again with its resting look and its step still pending.
    void missWith(KR_IntravenousScene* room, TZTouchableSprite* tool, int index, const std::string& helpPicture,
                  eng::Vec2 away = eng::Vec2(40, 60)) {
        SCOPED_TRACE(index);
        const eng::Vec2 home = room->homeAt(index);
        const eng::Vec2 from = worldCentre(tool);
        down(from);
        EXPECT_FLOAT_EQ(tool->getScale(), 1.0f) << "held at full size";
        move(from + away * 0.5f);
        move(from + away);
        EXPECT_EQ(pictureOf(room->getHelpPicture()), helpPicture);
        if (room->getHelpPicture()) {
            // Flush with the right edge of the design area, under the top strip.
            eng::Sprite* help = room->getHelpPicture();
            EXPECT_FLOAT_EQ(help->getPosition().x + help->getContentSize().width / 2, 320);
        }
        up(from + away);
        EXPECT_EQ(room->getHelpPicture(), nullptr);
        director()->runSeconds(0.6);
        EXPECT_EQ(tool->getPosition(), home);
        EXPECT_TRUE(tool->isTouchEnabled());
        EXPECT_EQ(tool->getParent(), room->getToolLayer());
    }
};

TEST_F(Room2Rules, ToolsReleasedAwayFromTheirTargetGoHomeAndWaitForTheirStep) {
    KR_IntravenousScene* room = runRoom(4);
    ASSERT_NE(room, nullptr);
    // A dimmed tool does not move at all.
    const eng::Vec2 bagAt = room->getDripBag()->getPosition();
    dragPoint(room->getDripBag(), anchorOf(room->getDripBag()), worldCentre(room->getTray()));
    director()->runSeconds(0.4);
    EXPECT_EQ(room->getDripBag()->getPosition(), bagAt);

    // The syringe has no help picture on its way to the tray; it turns back
    // to 30 degrees before going home.
    missWith(room, room->getSyringe(), KR_IntravenousScene::kSyringe, "");
    EXPECT_FLOAT_EQ(room->getSyringe()->getRotation(), 30);
    EXPECT_FLOAT_EQ(room->getSyringe()->getScale(), 0.8f);
    EXPECT_TRUE(room->isStepPending(KR_IntravenousScene::kSyringe));
    EXPECT_NE(room->getGuideFinger(), nullptr);

    syringeOntoTray(room);
    missWith(room, room->getMedicineBottle(), KR_IntravenousScene::kBottle, "bangzhu21.png");
    EXPECT_EQ(pictureOf(room->getMedicineBottle()), "qingmeisuD.png");
    EXPECT_TRUE(room->isStepPending(KR_IntravenousScene::kBottle));

    bottleOntoSyringe(room);
    fillSyringe(room);
    missWith(room, room->getDripBag(), KR_IntravenousScene::kDripBag, "bangzhu18.png");
    EXPECT_EQ(pictureOf(room->getDripBag()), "diaozhen.png");
    EXPECT_FLOAT_EQ(room->getDripBag()->getScale(), 0.7f);
    // Carried high, the bag stops where its line still reaches the floor.
    TZTouchableSprite* bag = room->getDripBag();
    down(worldCentre(bag));
    EXPECT_EQ(pictureOf(bag), "diaozhen2.png");
    for (int i = 1; i <= 6; ++i) move(worldCentre(bag) + eng::Vec2(0, 120));
    EXPECT_LE(bag->getPosition().y, bag->getContentSize().height * bag->getAnchorPoint().y + 1e-3f);
    up(worldCentre(bag));
    director()->runSeconds(0.6);

    bagOntoStand(room);
    // The filled syringe is held upright with its help picture; away from
    // the bag it goes home at 30 degrees.
    TZTouchableSprite* syringe = room->getSyringe();
    down(worldCentre(syringe));
    EXPECT_FLOAT_EQ(syringe->getRotation(), 0);
    up(worldCentre(syringe));
    director()->runSeconds(0.2);
    missWith(room, syringe, KR_IntravenousScene::kSyringe, "bangzhu22.png");
    EXPECT_FLOAT_EQ(syringe->getRotation(), 30);
    EXPECT_EQ(room->getPlungerMode(), KR_IntravenousScene::kFilled);

    syringeIntoBag(room);
    emptySyringe(room);
    tapUpVein(room);
    missWith(room, room->getCotton(), KR_IntravenousScene::kCotton, "bangzhu15.png");
    EXPECT_FLOAT_EQ(room->getCotton()->getRotation(), 30);
    EXPECT_TRUE(room->isStepPending(KR_IntravenousScene::kCotton));

    wipe(room);
    // Held, the needle hurts; let go, the patient looks normal again.
    TZTouchableSprite* needle = room->getNeedle();
    down(worldCentre(needle));
    director()->runSeconds(0.1);
    EXPECT_EQ(pictureOf(room->getFaceSprite()).rfind("rw4_teng", 0), 0u) << pictureOf(room->getFaceSprite());
    up(worldCentre(needle));
    director()->runSeconds(0.4);
    EXPECT_EQ(pictureOf(room->getFaceSprite()).rfind("rw4_zc", 0), 0u);
    missWith(room, needle, KR_IntravenousScene::kNeedle, "bangzhu16.png", eng::Vec2(120, 10));
    EXPECT_TRUE(room->isStepPending(KR_IntravenousScene::kNeedle));

    setNeedle(room);
    EXPECT_FLOAT_EQ(room->getNeedle()->getRotation(), -30) << "patient 4";
    TZTouchableSprite* tape = room->getTape();
    const float restingY = tape->getPosition().y;
    down(worldCentre(tape));
    EXPECT_EQ(pictureOf(tape), "jiaobu1.png");
    EXPECT_FLOAT_EQ(tape->getPosition().y, restingY + 15);
    up(worldCentre(tape) + eng::Vec2(0, 0));
    director()->runSeconds(0.4);
    missWith(room, tape, KR_IntravenousScene::kTape, "bangzhu17.png");
    EXPECT_EQ(pictureOf(tape), "jiaobu.png");
    EXPECT_FLOAT_EQ(tape->getScale(), 1.0f);
    EXPECT_FALSE(room->isStylePanelOpen());
}

TEST_F(Room2Rules, TheDropTargetIsNeverShownAndPulsesBetweenHalfAndSevenTenths) {
    KR_IntravenousScene* room = runRoom();
    ASSERT_NE(room, nullptr);
    float smallest = 1, largest = 0;
    for (int frame = 0; frame < 60; ++frame) {
        director()->stepFrame();
        smallest = std::min(smallest, room->getDropTarget()->getScale());
        largest = std::max(largest, room->getDropTarget()->getScale());
        ASSERT_FALSE(room->getDropTarget()->isVisible());
    }
    EXPECT_NEAR(smallest, 0.5f, 0.02f);
    EXPECT_NEAR(largest, 0.7f, 0.02f);
}

TEST_F(Room2Rules, PromptsOfFinishedStepsShowNothingButTheNeedlesAndTheTapesAlwaysShow) {
    KR_IntravenousScene* room = runRoom(1);
    ASSERT_NE(room, nullptr);
    syringeOntoTray(room);
    bottleOntoSyringe(room);
    fillSyringe(room);
    bagOntoStand(room);
    // The bag's step is still pending (until the syringe has emptied), so
    // its finger would show; the syringe's first prompt no longer does.
    room->changePrompt();
    const eng::Vec2 targetAt = room->getDropTarget()->getPosition();
    syringeIntoBag(room);
    emptySyringe(room);
    tapUpVein(room);
    wipe(room);
    setNeedle(room);
    tapeOntoNeedle(room);
    room->changePrompt();
    const eng::Vec2 lastTarget = room->getDropTarget()->getPosition();
    EXPECT_NE(lastTarget, targetAt);
    room->showPrompt(room->getDripBag());
    EXPECT_EQ(room->getGuideFinger(), nullptr);
    EXPECT_EQ(room->getDropTarget()->getPosition(), lastTarget) << "left where it was";
    room->showPrompt(room->getNeedle());
    EXPECT_NE(room->getGuideFinger(), nullptr) << "the needle's prompt has no condition";
    EXPECT_EQ(room->getGuideFinger()->getParent(), room->getToolLayer());
    room->changePrompt();
    room->showPrompt(room->getTape());
    EXPECT_NE(room->getGuideFinger(), nullptr);
    room->changePrompt();
    room->showPrompt(room->getSyringe());  // gone: nothing
    EXPECT_EQ(room->getGuideFinger(), nullptr);
}

struct UnlockCase {
    const char* name;
    int gems;
    bool unlocked;
};

class Room2Unlock : public Room2Test, public ::testing::WithParamInterface<UnlockCase> {};

TEST_P(Room2Unlock, ALockedTapeStyleIsBoughtForTwentyGemsOrOffersGems) {
    const UnlockCase& unlock = GetParam();
    storeBool("jiaobu3_UNLOCK_KEY", true);  // bought on an earlier visit
    store(keys::kGems, unlock.gems);
    KR_IntravenousScene* room = runRoom();
    ASSERT_NE(room, nullptr);
    EXPECT_FALSE(room->getStyleItem(0)->isLocked) << "tape 1 is free";
    EXPECT_TRUE(room->getStyleItem(1)->isLocked);
    EXPECT_FALSE(room->getStyleItem(2)->isLocked) << "tape 3 stays bought";
    EXPECT_EQ(room->getStyleItem(2)->getChildByTag(10), nullptr);
    // The padlock sits low on the right of the item.
    eng::Node* padlock = room->getStyleItem(1)->getChildByTag(10);
    ASSERT_NE(padlock, nullptr);
    const eng::Size item = room->getStyleItem(1)->getContentSize();
    EXPECT_EQ(padlock->getPosition(), eng::Vec2(item.width * 0.55f, item.height * 0.2f));
    // Two rows of four.
    EXPECT_FLOAT_EQ(room->getStyleItem(4)->getPosition().x, room->getStyleItem(0)->getPosition().x);
    EXPECT_FLOAT_EQ(room->getStyleItem(0)->getPosition().y - room->getStyleItem(4)->getPosition().y, item.height);
    EXPECT_FLOAT_EQ(room->getStyleItem(1)->getPosition().x - room->getStyleItem(0)->getPosition().x,
                    item.width * 1.2f);

    playToTapePlate(room);
    // A tap while the plate is still opening does nothing.
    room->mianQianPlateClose();
    director()->runSeconds(0.4);
    room->mianQianPlateOpen();
    director()->stepFrame();
    tapOn(room->getStyleItem(0));
    EXPECT_EQ(pictureOf(room->getTape()), "jiaobu1.png") << "the held picture, not restyled";
    director()->runSeconds(0.4);
    ASSERT_TRUE(room->isStylePanelOpen());

    tapOn(room->getStyleItem(1));
    director()->runSeconds(0.4);
    UI_UnlockToolDialog* dialog = running<UI_UnlockToolDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getZOrder(), 130);
    tapOn(dialog->getUnlockItem());
    director()->runSeconds(0.4);
    EXPECT_TRUE(room->isStylePanelOpen()) << "the plate stays open";
    EXPECT_TRUE(room->isStepPending(KR_IntravenousScene::kTape));
    if (unlock.unlocked) {
        EXPECT_EQ(onDisk(keys::kGems), std::to_string(unlock.gems - 20));
        EXPECT_EQ(onDisk("jiaobu2_UNLOCK_KEY"), "true");
        EXPECT_FALSE(room->getStyleItem(1)->isLocked);
        EXPECT_EQ(room->getStyleItem(1)->getChildByTag(10), nullptr);
        EXPECT_NE(pictureOf(room->getTape()), "jiaobu2.png") << "restyled only by a further tap";
        tapOn(room->getStyleItem(1));
        EXPECT_FALSE(room->isStylePanelOpen());
        EXPECT_EQ(pictureOf(room->getTape()), "jiaobu2.png");
    } else {
        EXPECT_EQ(onDisk(keys::kGems), std::to_string(unlock.gems));
        EXPECT_EQ(onDisk("jiaobu2_UNLOCK_KEY"), "");
        EXPECT_TRUE(room->getStyleItem(1)->isLocked);
        EXPECT_NE(room->getStyleItem(1)->getChildByTag(10), nullptr);
        UI_CoinsNotEnoughDialog* notEnough = running<UI_CoinsNotEnoughDialog>();
        ASSERT_NE(notEnough, nullptr) << "the not-enough-gems offer";
        EXPECT_EQ(notEnough->getZOrder(), 140);
    }
    // Buying never turns the toolbar's plus buttons back on.
    EXPECT_FALSE(room->getToolBar()->getCoinsPlusItem()->isEnabled());
    EXPECT_FALSE(room->getToolBar()->getGemsPlusItem()->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(Gems, Room2Unlock,
                         ::testing::Values(UnlockCase{"Enough", 25, true}, UnlockCase{"Exactly", 20, true},
                                           UnlockCase{"TooFew", 19, false}),
                         [](const ::testing::TestParamInfo<UnlockCase>& info) { return info.param.name; });

// Tap 3 lets the cotton move at once; the vein's fade-in 0.1 s later must not
// let a cotton that has already reached the vein be dragged off its rub.
TEST_F(Room2Test, ACottonThatReachesTheVeinWhileItComesUpStaysOnItsRub) {
    KR_IntravenousScene* room = runRoom();
    ASSERT_NE(room, nullptr);
    syringeOntoTray(room);
    bottleOntoSyringe(room);
    fillSyringe(room);
    bagOntoStand(room);
    syringeIntoBag(room);
    emptySyringe(room);
    for (int i = 0; i < 2; ++i) {
        tapVein(room);
        director()->runSeconds(0.35);
    }
    tapVein(room);
    ASSERT_EQ(room->getTapState(), KR_IntravenousScene::kVeinFadingIn);
    TZTouchableSprite* cotton = room->getCotton();
    dragPoint(cotton, anchorOf(cotton), targetInWorld(room), /*keepHeld=*/true);
    EXPECT_FALSE(cotton->isTouchEnabled()) << "it has hit";
    director()->runSeconds(0.15);
    ASSERT_EQ(room->getTapState(), KR_IntravenousScene::kVeinShown);
    EXPECT_FALSE(cotton->isTouchEnabled()) << "still off during the rub";
    EXPECT_NE(room->getVeinMarkSprite(), nullptr);
    up(worldCentre(cotton));
    director()->runSeconds(2.4);
    EXPECT_FALSE(room->isStepPending(KR_IntravenousScene::kCotton));
    EXPECT_EQ(room->getCotton(), nullptr);
    EXPECT_TRUE(room->getNeedle()->isTouchEnabled());
}

// The end of the infusion takes the swab mark away; when it is gone already
// the end still runs.
TEST_F(Room2Test, TheInfusionEndsWhenTheSwabMarkIsGoneAlready) {
    KR_IntravenousScene* room = runRoom(3);
    ASSERT_NE(room, nullptr);
    playToTapePlate(room);
    ASSERT_TRUE(room->isStylePanelOpen());
    eng::Node* mark = room->getPatientSprite()->getChildByTag(KR_IntravenousScene::kSwabMarkTag);
    ASSERT_NE(mark, nullptr);
    mark->removeFromParent();
    tapOn(room->getStyleItem(0));
    director()->runSeconds(2.9);
    EXPECT_TRUE(room->hasEndStarted());
    EXPECT_EQ(room->getTape(), nullptr);
    EXPECT_EQ(room->getNeedle(), nullptr);
    EXPECT_EQ(onDisk("LEVEL_2_PASSED"), "true");
}

}  // namespace

namespace {

// Without any pictures the room still builds and runs: every missing piece
// is logged and left out.
TEST_F(Room2Test, WithoutPicturesTheRoomBuildsAndRunsWithItsPiecesLeftOut) {
    useNoArt();
    KR_IntravenousScene* room = runRoom();
    ASSERT_NE(room, nullptr);
    director()->runSeconds(6.0);  // past a few blinks
    EXPECT_EQ(room->getPatientSprite(), nullptr);
    EXPECT_EQ(room->getSyringe(), nullptr);
    EXPECT_EQ(room->getTray(), nullptr);
    EXPECT_EQ(room->getStylePlate(), nullptr);
    director()->tap(eng::Vec2(160, 160));
    room->initClock();
    director()->runSeconds(2.6);  // the infusion's time is kept without a clock
    EXPECT_TRUE(room->isStepPending(KR_IntravenousScene::kTape));
    EXPECT_FALSE(room->isTouchEnabled());
}

}  // namespace
