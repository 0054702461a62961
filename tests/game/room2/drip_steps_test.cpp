// Room 2's treatment played through the real touch dispatcher: the scene's
// set-up, every step of the drip in order with its animations run out, the
// wrong drags sent home, the taps on the arm, the tape plate with its
// unlocks, the infusion clock and the end of the visit.
#include <string>

#include "Room2Fixture.h"
#include "dialogs/UI_CheerfulBalloon.h"
#include "dialogs/UI_Congratulations.h"
#include "dialogs/UI_UnlockToolDialog.h"
#include "eng/Settings.h"
#include "hospital/KR_DisplayScene.h"
#include "state/EconomyKeys.h"
#include "state/GameSharedService.h"

namespace {

using room2test::Room2Test;

// Matches the exact grey 50, 50, 50, with no tolerance. A tool caught half-way through a tint is
// neither dimmed nor lit, so a failed isDimmed does not by itself mean the tool is lit.
bool isDimmed(const eng::Node* node) {
    const eng::Color3B colour = node->getColor();
    return colour.r == 50 && colour.g == 50 && colour.b == 50;
}
// Full white leaves a sprite's picture untinted, so this is the look of a tool whose turn has
// come.
bool isLit(const eng::Node* node) {
    const eng::Color3B colour = node->getColor();
    return colour.r == 255 && colour.g == 255 && colour.b == 255;
}
TEST_F(Room2Test, SetUpSeatsThePatientLaysOutTheShelfAndSlidesTheTrayIn) {
    // The argument selects the patient, and the picture names checked below carry the same number:
    // 2 gives rw2.png, rw2_gb2.png and the blink picture rw2_zc1.png.
    KR_IntravenousScene* room = runRoom(2);
    ASSERT_NE(room, nullptr);
    EXPECT_TRUE(loggedEvent("KR_IntravenousScene"));
    EXPECT_EQ(pictureOf(room->getPatientSprite()), "rw2.png");
    EXPECT_EQ(pictureOf(room->getArmSprite()), "rw2_gb2.png");
    // The nesting matters: the vein hangs on the arm and the arm on the patient, so their
    // positions are relative to the parent. Comparisons on the screen have to go through world
    // coordinates.
    EXPECT_EQ(room->getArmSprite()->getParent(), room->getPatientSprite());
    EXPECT_EQ(room->getVeinSprite()->getParent(), room->getArmSprite());
    // The vein is in the tree from the start but fully transparent. The taps on the arm only raise
    // its opacity, while the vein mark does not exist until the vein has come up.
    EXPECT_EQ(room->getVeinSprite()->getOpacity(), 0);
    EXPECT_EQ(room->getVeinMarkSprite(), nullptr);
    EXPECT_EQ(room->getDripStand()->getParent(), room->getBodyLayer());
    EXPECT_TRUE(onScreen(room->getPatientSprite()));
    EXPECT_TRUE(onScreen(room->getVeinSprite()));
    // The layers at their depths; the upper layer stays empty.
    eng::Scene* scene = director()->getRunningScene();
    // The layer belongs to the running scene and not to the room node, so these depths order
    // siblings in the scene.
    EXPECT_EQ(room->getBodyLayer()->getParent(), scene);
    EXPECT_EQ(room->getBodyLayer()->getZOrder(), 2);
    EXPECT_EQ(room->getToolLayer()->getZOrder(), 3);
    EXPECT_EQ(room->getPlateLayer()->getZOrder(), 4);
    EXPECT_EQ(room->getStripLayer()->getZOrder(), 5);
    EXPECT_EQ(room->getToolBar()->getZOrder(), 8);
    EXPECT_EQ(room->getUpperLayer()->getZOrder(), 9);
    EXPECT_EQ(room->getCheerLayer()->getZOrder(), 10);
    EXPECT_EQ(room->getUpperLayer()->getChildrenCount(), 0u);

    // The tray has slid in; only the syringe is up, with the finger on it.
    EXPECT_NEAR(room->getTray()->getPosition().x, 160, 1e-3);
    EXPECT_NEAR(room->getTray()->getPosition().y, 216, 1e-3);
    TZTouchableSprite* syringe = room->getSyringe();
    EXPECT_EQ(syringe->getPosition(), room->homeAt(KR_IntravenousScene::kSyringe));
    EXPECT_FLOAT_EQ(syringe->getRotation(), 30);
    EXPECT_TRUE(syringe->isTouchEnabled());
    EXPECT_TRUE(isLit(syringe));
    EXPECT_NE(room->getGuideFinger(), nullptr);
    // The plunger and its cap can be reached both by tag on the syringe and through the room's
    // getters. Both ways must give the same nodes, otherwise moving one would not move what the
    // player sees.
    EXPECT_EQ(syringe->getChildByTag(KR_IntravenousScene::kPlungerTag), room->getPlunger());
    EXPECT_EQ(syringe->getChildByTag(KR_IntravenousScene::kPlungerCapTag), room->getPlungerCap());
    EXPECT_FLOAT_EQ(room->getFillBar()->getPercentage(), 0);
    EXPECT_FALSE(room->getPlunger()->isTouchEnabled());
    for (TZTouchableSprite* tool :
         {room->getMedicineBottle(), room->getDripBag(), room->getCotton(), room->getNeedle(), room->getTape()}) {
        EXPECT_FALSE(tool->isTouchEnabled());
        EXPECT_TRUE(isDimmed(tool));
    }
    EXPECT_TRUE(onScreen(room->getMedicineBottle()));
    // Cotton and needle wait off the left edge, the tape off the right, their
    // homes already known.
    EXPECT_LT(room->getCotton()->getPosition().x, 0);
    EXPECT_LT(room->getNeedle()->getPosition().x, 0);
    EXPECT_GT(room->getTape()->getPosition().x, 320);
    // A home is known before the tool arrives there: the tape's is x 272 and y 480 * 0.09 = 43.2,
    // although the tape itself is still beyond x 320.
    EXPECT_EQ(room->homeAt(KR_IntravenousScene::kTape), eng::Vec2(272, 480 * 0.09f));
    EXPECT_FALSE(room->getDropTarget()->isVisible());
    EXPECT_FALSE(room->getPlungerArrow()->isVisible());
    // The step constants double as indices: the same number is used for a tool's home and for its
    // pending flag, from 0 up to but not including kToolCount.
    for (int step = 0; step < KR_IntravenousScene::kToolCount; ++step) EXPECT_TRUE(room->isStepPending(step));

    // The gift button sits bottom-left, 100 points up; the plate waits closed.
    const eng::Size gift = room->getGiftButton()->getContentSize();
    // The position is read from the button's parent, because that is the node placed on the
    // screen. Half the button's size on both axes keeps the whole button inside the corner before
    // the 100 points are added.
    EXPECT_EQ(room->getGiftButton()->getParent()->getPosition(), eng::Vec2(gift.width / 2, gift.height / 2 + 100));
    EXPECT_FALSE(room->getStylePlate()->isVisible());
    EXPECT_FLOAT_EQ(room->getStylePlate()->getScale(), 0.1f);
    // The face blinks every 3 to 5 s.
    EXPECT_GE(room->getBlinkInterval(), 3);
    EXPECT_LE(room->getBlinkInterval(), 5);
    int blinks = 0;
    bool closed = false;
    // 60 * 11 frames stand for 11 seconds at 60 frames a second. Stepping frame by frame is needed
    // because a longer step could jump over a closed eye.
    for (int frame = 0; frame < 60 * 11; ++frame) {
        director()->stepFrame();
        const bool nowClosed = pictureOf(room->getFaceSprite()) == "rw2_zc1.png";
        // Only the change from open to closed counts, so a blink that lasts several frames is
        // counted once.
        if (nowClosed && !closed) ++blinks;
        closed = nowClosed;
    }
    EXPECT_GE(blinks, 11 / room->getBlinkInterval());
    // One blink more than the plain quotient is allowed, because the counting may start anywhere
    // within an interval.
    EXPECT_LE(blinks, 11 / room->getBlinkInterval() + 1);
}

// What differs between the patients: the number that selects the pictures, the angle in degrees at
// which the needle ends up on the arm, and the height of the table inside the patient sprite.
struct PatientCase {
    int patient;
    float needleAngle;
    float tableY;
};

// Joins the room's fixture with the table of patients, so the same playthrough runs once for each
// entry in the list at the end.
class Room2Patients : public Room2Test, public ::testing::WithParamInterface<PatientCase> {};

// The whole step machine, for each patient: every step's end state, the
// members of removed tools cleared, and the end of the visit.
TEST_P(Room2Patients, TheDripIsPlayedFromTheSyringeToTheResultScene) {
    const PatientCase& patient = GetParam();
    KR_IntravenousScene* room = runRoom(patient.patient);
    ASSERT_NE(room, nullptr);
    // Patient 1 has the table raised.
    eng::Node* table = nullptr;
    // The table is looked up by its picture among the patient's direct children.
    for (eng::Node* child : room->getPatientSprite()->getChildren())
        if (pictureOf(child) == "zhuozi.png") table = child;
    ASSERT_NE(table, nullptr);
    EXPECT_FLOAT_EQ(table->getPosition().y, patient.tableY);
    // Stock for the end of the visit, which uses up one piece of each: 2 becomes 1 and 1 becomes
    // 0. It has to be stored before the infusion ends.
    store("TOOL_DRIP_OWNED", 2);
    store("TOOL_TAPE_OWNED", 1);

    // From here the helpers must run in treatment order. Each one plays a step to its end state,
    // and the next one relies on the tool which that state has enabled.
    syringeOntoTray(room);
    EXPECT_FALSE(room->isStepPending(KR_IntravenousScene::kSyringe));
    EXPECT_FALSE(room->getSyringe()->isTouchEnabled());
    EXPECT_FLOAT_EQ(room->getSyringe()->getRotation(), 30) << "keeps its tilt on the tray";
    EXPECT_TRUE(room->getMedicineBottle()->isTouchEnabled());
    EXPECT_TRUE(isLit(room->getMedicineBottle()));
    EXPECT_NE(room->getGuideFinger(), nullptr);

    bottleOntoSyringe(room);
    EXPECT_FLOAT_EQ(room->getMedicineBottle()->getRotation(), -150);
    EXPECT_EQ(room->getPlungerMode(), KR_IntravenousScene::kPulling);
    EXPECT_TRUE(room->getPlunger()->isTouchEnabled());
    EXPECT_TRUE(room->getPlungerArrow()->isVisible());

    // Half-way out, then back: it stays where it was drawn to.
    const float half = room->plungerInY() - 18;
    // Drawing out moves the plunger down from plungerInY. 18 points give 50 percent, so the full
    // stroke is 36 points. The touch is kept down so that the same drag can be turned back below.
    slidePlunger(room, half, /*release=*/false);
    EXPECT_NEAR(room->getPlunger()->getPosition().y, half, 0.01f);
    EXPECT_NEAR(room->getFillBar()->getPercentage(), 50, 0.1f);
    EXPECT_EQ(room->getPlungerCap()->getPosition(), room->getPlunger()->getPosition());
    const eng::Vec2 held = worldCentre(room->getPlunger());
    // While pulling, the plunger only goes outwards. The finger moves 40 points up and 20 to the
    // left, yet y stays at the half-way point and x stays on the syringe's centre line.
    move(held + eng::Vec2(-20, 40));
    EXPECT_NEAR(room->getPlunger()->getPosition().y, half, 0.01f);
    EXPECT_FLOAT_EQ(room->getPlunger()->getPosition().x, room->getSyringe()->getContentSize().width / 2);
    up(held);
    // Carries on from the half-way point, so this also checks that a stroke may be finished with a
    // second touch.
    fillSyringe(room);
    EXPECT_EQ(room->getPlungerMode(), KR_IntravenousScene::kFilled);
    EXPECT_EQ(room->getMedicineBottle(), nullptr) << "removed, and forgotten";
    EXPECT_FALSE(room->isStepPending(KR_IntravenousScene::kBottle));
    // The full syringe is back on the shelf and dimmed. It has to wait there until the bag hangs
    // on the stand, which is what enables it again below.
    EXPECT_EQ(room->getSyringe()->getPosition(), room->homeAt(KR_IntravenousScene::kSyringe));
    EXPECT_TRUE(isDimmed(room->getSyringe()));
    EXPECT_FLOAT_EQ(room->getFillBar()->getPercentage(), 100);
    EXPECT_GT(room->getTray()->getPosition().x, 320) << "the tray has left";
    EXPECT_TRUE(room->getDripBag()->isTouchEnabled());

    bagOntoStand(room);
    EXPECT_EQ(room->getDripBag()->getParent(), room->getDripStand());
    EXPECT_EQ(pictureOf(room->getDripBag()), "diaozhen3.png");
    EXPECT_TRUE(room->isStepPending(KR_IntravenousScene::kDripBag)) << "pending until the syringe has emptied";
    EXPECT_TRUE(room->getSyringe()->isTouchEnabled());
    // The plunger is a sprite of its own inside the syringe, so its colour is checked separately
    // from the syringe's touch state.
    EXPECT_TRUE(isLit(room->getPlunger()));

    // The taps do nothing before the second tools are on the shelf.
    tapVein(room);
    EXPECT_EQ(room->getTapCount(), 0);

    syringeIntoBag(room);
    // The syringe now hangs on the bag, which itself hangs on the stand. Its position is therefore
    // relative to the bag and no longer to the tool layer.
    EXPECT_EQ(room->getSyringe()->getParent(), room->getDripBag());
    EXPECT_EQ(room->getPlungerMode(), KR_IntravenousScene::kPushing);
    // Pushing makes bubbles rise; letting go stops them, a new touch restarts them.
    slidePlunger(room, room->plungerOutY() + 18, /*release=*/false);
    // The plunger is now 18 points short of fully in, with the touch still down. Bubbles depend on
    // that held touch, and the first burst puts four of them on the bag.
    EXPECT_TRUE(room->isBubbling());
    EXPECT_EQ(childrenNamed(room->getDripBag(), "qipao.png"), 4);
    EXPECT_NEAR(room->getFillBar()->getPercentage(), 50, 0.1f) << "half-way in";
    const float pushedTo = room->getPlunger()->getPosition().y;
    const eng::Vec2 pushing = worldCentre(room->getPlunger());
    // The reverse of the rule for pulling: in this mode the plunger only goes inwards, so a finger
    // moving 50 points down leaves it where it was pushed to.
    move(pushing + eng::Vec2(0, -50));
    EXPECT_NEAR(room->getPlunger()->getPosition().y, pushedTo, 0.01f) << "it does not come back out";
    director()->runSeconds(0.85);
    // At least four and not exactly four, since bubbles of an earlier burst may still be rising
    // when the next one starts.
    EXPECT_GE(childrenNamed(room->getDripBag(), "qipao.png"), 4) << "the next burst";
    up(pushing);
    EXPECT_FALSE(room->isBubbling());
    // Letting go stops new bursts but leaves the bubbles already rising, so they get 1.1 s to
    // disappear before the count must be zero.
    director()->runSeconds(1.1);
    EXPECT_EQ(childrenNamed(room->getDripBag(), "qipao.png"), 0) << "no more bursts once let go";
    emptySyringe(room);
    EXPECT_EQ(room->getPlungerMode(), KR_IntravenousScene::kEmptied);
    EXPECT_FALSE(room->isBubbling());
    EXPECT_EQ(room->getSyringe(), nullptr);
    // The plunger is a child of the syringe and leaves the tree with it. The getters must return
    // null from now on, as later steps would otherwise reach a removed node.
    EXPECT_EQ(room->getPlunger(), nullptr);
    EXPECT_EQ(room->getFillBar(), nullptr);
    EXPECT_FALSE(room->isStepPending(KR_IntravenousScene::kDripBag));
    EXPECT_EQ(room->getCotton()->getPosition(), room->homeAt(KR_IntravenousScene::kCotton));
    EXPECT_EQ(room->getNeedle()->getPosition(), room->homeAt(KR_IntravenousScene::kNeedle));
    EXPECT_EQ(room->getTape()->getPosition(), room->homeAt(KR_IntravenousScene::kTape));
    EXPECT_NE(room->getGuideFinger(), nullptr) << "the finger taps on the arm";
    EXPECT_FALSE(room->getCotton()->isTouchEnabled());

    // A tap beside the vein does nothing; three on it bring it up.
    director()->tap(worldCentre(room->getVeinSprite()) + eng::Vec2(0, 60));
    EXPECT_EQ(room->getTapCount(), 0);
    tapVein(room);
    director()->runSeconds(0.35);
    // A tap adds a third of full opacity: 255 / 3 = 85, then 170, then 255. The 0.35 s before each
    // check lets the fade run out, so the values can be compared exactly.
    EXPECT_EQ(room->getVeinSprite()->getOpacity(), 85);
    tapVein(room);
    director()->runSeconds(0.35);
    EXPECT_EQ(room->getVeinSprite()->getOpacity(), 170);
    tapVein(room);
    EXPECT_EQ(room->getTapState(), KR_IntravenousScene::kVeinFadingIn);
    EXPECT_EQ(room->getGuideFinger(), nullptr) << "the cotton pulses without a finger";
    // The cotton is usable from the third tap itself and does not wait for the vein to finish
    // coming up, so both can be under way at once.
    EXPECT_TRUE(room->getCotton()->isTouchEnabled());
    director()->runSeconds(0.2);
    EXPECT_EQ(room->getTapState(), KR_IntravenousScene::kVeinShown);
    EXPECT_EQ(room->getVeinSprite()->getOpacity(), 255);
    ASSERT_NE(room->getVeinMarkSprite(), nullptr);
    EXPECT_EQ(room->getVeinMarkSprite()->getParent(), room->getArmSprite());
    // The count stops at 3, so further taps cannot start the fade again or add a second mark.
    tapVein(room);
    EXPECT_EQ(room->getTapCount(), 3) << "a fourth tap does nothing";

    wipe(room);
    EXPECT_EQ(room->getCotton(), nullptr);
    EXPECT_FALSE(room->isStepPending(KR_IntravenousScene::kCotton));
    ASSERT_NE(room->getPatientSprite()->getChildByTag(KR_IntravenousScene::kSwabMarkTag), nullptr);
    EXPECT_TRUE(room->getNeedle()->isTouchEnabled());

    setNeedle(room);
    EXPECT_FALSE(room->isStepPending(KR_IntravenousScene::kNeedle));
    EXPECT_EQ(room->getNeedle()->getParent(), room->getArmSprite());
    EXPECT_FLOAT_EQ(room->getNeedle()->getRotation(), patient.needleAngle);
    // The normal face is back (blinking), not the pain face.
    EXPECT_EQ(pictureOf(room->getFaceSprite()).rfind("rw" + std::to_string(patient.patient) + "_zc", 0), 0u)
        << pictureOf(room->getFaceSprite());
    EXPECT_TRUE(room->getTape()->isTouchEnabled());

    tapeOntoNeedle(room);
    // Fatal, because the style items tapped below can only be used while the plate is open.
    ASSERT_TRUE(room->isStylePanelOpen());
    EXPECT_TRUE(room->getStylePlate()->isVisible());
    EXPECT_FALSE(room->getGiftButton()->isVisible());
    EXPECT_FALSE(room->getToolBar()->getCoinsPlusItem()->isEnabled());
    EXPECT_TRUE(room->isStepPending(KR_IntravenousScene::kTape));

    // Tape 1 is free: the plate closes, the clock comes in and turns.
    const int coinsBefore = stored(keys::kCoins);
    tapOn(room->getStyleItem(0));
    // The plate counts as closed at once, while its picture is still going away. It is invisible
    // only after the 0.4 s below.
    EXPECT_FALSE(room->isStylePanelOpen());
    EXPECT_EQ(pictureOf(room->getTape()), "jiaobu1.png");
    director()->runSeconds(0.4);
    EXPECT_FALSE(room->getStylePlate()->isVisible());
    eng::Node* clock = room->getToolLayer()->getChildByTag(KR_IntravenousScene::kClockTag);
    ASSERT_NE(clock, nullptr);
    EXPECT_NE(clock->getChildByTag(KR_IntravenousScene::kClockHandTag), nullptr);
    // Nothing is turned back on for the rest of the scene.
    EXPECT_TRUE(room->getGiftButton()->isVisible());
    // The gift button is visible again but stays disabled, so its visibility must not be taken as
    // a sign that it can be used.
    EXPECT_FALSE(room->getGiftButton()->isEnabled());
    EXPECT_FALSE(room->getToolBar()->getCoinsPlusItem()->isEnabled());
    EXPECT_FALSE(room->getToolBar()->getGemsPlusItem()->isEnabled());
    EXPECT_FALSE(room->isTouchEnabled());
    // With the 0.4 s above this is 2.3 s after the tap on the style: the hand has stopped, but
    // needle and tape are still leaving, so the step is pending. The 0.6 s that follow bring it to
    // 2.9 s, when the end has started.
    director()->runSeconds(1.9);  // the hand stops 2 s after the close
    EXPECT_TRUE(room->isStepPending(KR_IntravenousScene::kTape));
    EXPECT_FALSE(room->hasEndStarted());
    director()->runSeconds(0.6);  // needle and tape off the screen
    EXPECT_EQ(room->getNeedle(), nullptr);
    EXPECT_EQ(room->getTape(), nullptr);
    // The vein and its mark go as well, and their getters are cleared along with those of the
    // needle and the tape.
    EXPECT_EQ(room->getVeinSprite(), nullptr);
    EXPECT_EQ(room->getVeinMarkSprite(), nullptr);
    EXPECT_EQ(room->getPatientSprite()->getChildByTag(KR_IntravenousScene::kSwabMarkTag), nullptr);
    EXPECT_NE(room->getToolLayer()->getChildByTag(KR_IntravenousScene::kClockTag), nullptr) << "kept, off the top";
    EXPECT_FALSE(room->isStepPending(KR_IntravenousScene::kTape));
    EXPECT_TRUE(room->hasEndStarted());
    // The result is kept twice, in the running game's shared state and in the stored settings, and
    // both must name room 2.
    EXPECT_EQ(GameSharedService::getGameInstance()->passedTreatment, 2);
    EXPECT_EQ(onDisk("LEVEL_2_PASSED"), "true");
    EXPECT_EQ(pictureOf(room->getFaceSprite()), "rw" + std::to_string(patient.patient) + "_gx.png");
    EXPECT_NE(find<UI_CheerfulBalloon>(room->getCheerLayer()), nullptr);
    EXPECT_FALSE(room->getToolBar()->getCoinsPlusItem()->isEnabled());

    UI_Congratulations* dialog = nullptr;
    // Polls for the dialog in half-second steps for at most 20 * 0.5 = 10 s and stops as soon as
    // it is there, so the test does not depend on the exact length of the cheering.
    for (int round = 0; round < 20 && !dialog; ++round) {
        director()->runSeconds(0.5);
        dialog = running<UI_Congratulations>();
    }
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getCongratulationsDelegate(), room);
    // Gives the dialog half a second more before the reward and the used-up tools are read and its
    // button is tapped.
    director()->runSeconds(0.5);
    // The room's reward, and one piece of each of its tools used up.
    EXPECT_EQ(stored(keys::kCoins), coinsBefore + 300);
    EXPECT_EQ(onDisk("TOOL_DRIP_OWNED"), "1");
    EXPECT_EQ(onDisk("TOOL_TAPE_OWNED"), "0");
    tapOn(dialog->getOkItem());
    director()->runSeconds(1.5);
    EXPECT_NE(running<KR_DisplayScene>(), nullptr);
}

// Patient 1 is the only one with the raised table (30 instead of 5), and patient 4 the only one
// with the needle at -30 instead of -35.
INSTANTIATE_TEST_SUITE_P(Patients, Room2Patients,
                         ::testing::Values(PatientCase{1, -35, 30}, PatientCase{2, -35, 5}, PatientCase{3, -35, 5},
                                           PatientCase{4, -30, 5}),
                         [](const ::testing::TestParamInfo<PatientCase>& info) {
                             // The name becomes part of the test's name, as in Patient1.
                             // GoogleTest wants such names unique and made of letters and digits,
                             // so two entries for the same patient would clash.
                             return "Patient" + std::to_string(info.param.patient);
                         });

}  // namespace
