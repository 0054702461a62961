// Room 4's second stage, the mouth treatment, played through the real touch
// dispatcher: the build, the spray on the germs with its sounds and the
// water, the two syringes with their plunger taps and liquid bars, the
// ointment, the suction pipe and the end of the visit.
#include <algorithm>

#include "Room4Fixture.h"
#include "dialogs/UI_CheerfulBalloon.h"
#include "dialogs/UI_Congratulations.h"
#include "eng/Settings.h"
#include "hospital/KR_DisplayScene.h"

namespace {

using room4test::Room4Test;
using Mouth = RVM_MicroscopeScene;

// Drives the mouth treatment with simulated touches and measured stretches of game time, comparing
// counters, pictures, positions and sounds at chosen moments. The tools unlock in a chain: spray,
// syringe A, syringe B, ointment, suction pipe. A test of a later tool therefore first plays the
// earlier ones with the fixture's helpers. Reaching a target counts at once, while the flight, the
// effect and the way home need time, so most checks follow a wait whose length matters. This first
// test looks at the scene before it runs, then at the state in which just the spray answers.
TEST_F(Room4Test, TheMouthSceneStacksItsLayersWithOnlyTheSprayUp) {
    eng::Scene* scene = Mouth::scene();
    Mouth* room = find<Mouth>(scene);
    ASSERT_NE(room, nullptr);
    // Kept by hand because the scene is inspected before it runs, so runMouth() can't be used;
    // TearDown lets go of the reference before the engine goes.
    mouth_ = room;
    const std::vector<eng::Node*>& children = scene->getChildren();
    ASSERT_EQ(children.size(), 8u);
    // These six are compared with children 1 to 6, hence the i + 1 below. They share z-order 0, so
    // their sequence in the list is what matters; the spare layer follows with 14.
    const eng::Node* expected[] = {room,
                                   room->getPatientLayer(),
                                   room->getToolLayer(),
                                   room->getPanelLayer(),
                                   room->getToolBarLayer(),
                                   room->getStripLayer()};
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(children[i + 1], expected[i]) << i;
        EXPECT_EQ(children[i + 1]->getZOrder(), 0) << i;
    }
    EXPECT_EQ(children[7], room->getSpareLayer());
    EXPECT_EQ(children[7]->getZOrder(), 14);
    EXPECT_TRUE(room->getSpareLayer()->getChildren().empty());
    EXPECT_EQ(room->getToolBar()->getParent(), room->getToolBarLayer());
    EXPECT_EQ(room->getToolBar()->getZOrder(), 13);

    harness_->run(scene);
    director()->runFrames(1);
    for (int tool = 0; tool < Mouth::kToolCount; ++tool) {
        SCOPED_TRACE(tool);
        TZTouchableSprite* sprite = room->getTool(tool);
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->getPosition(), room->homeAt(tool));
        EXPECT_EQ(sprite->isTouchEnabled(), tool == Mouth::kSpray);
        EXPECT_EQ(sprite->getColor(),
                  tool == Mouth::kSpray ? KR_TreatmentSceneFrame::kLit : KR_TreatmentSceneFrame::kDimmed);
        EXPECT_EQ(sprite->numberOfRunningActions(), 0u) << "nothing pulses at first";
    }
    ASSERT_NE(room->getLiquidA(), nullptr);
    EXPECT_EQ(room->getLiquidA()->getPercentage(), 100.0f);
    // Later tests find the syringe's current bar by this tag, whichever bar object holds it at the
    // time.
    EXPECT_EQ(room->getLiquidA()->getTag(), Mouth::kLiquidTag);
    // The eight ailments, shown, on the mouth.
    for (int tag : {7010, 7011, 7020, 7021, 7022, 7030, 7031, 7032}) {
        YKE_Element* ailment = room->getAilment(tag);
        ASSERT_NE(ailment, nullptr) << tag;
        EXPECT_TRUE(ailment->getShow()) << tag;
    }
    // Swellings and blisters are placed by the first picture's size.
    const float s = sizeScale, M = room->getMouth()->getContentSize().height;
    // The size of 7010 is used for 7011 as well. The y value is turned from a distance below the
    // mouth's top into one above its bottom: with s = 1, M = 600 and a swelling of 40 by 30, the
    // place is (533 - 20, 600 - 431 + 15) = (513, 184).
    const eng::Size swelling = room->getAilment(7010)->getContentSize();
    EXPECT_EQ(room->getAilment(7011)->getPosition(),
              eng::Vec2(533 * s - swelling.width / 2, M - 431 * s + swelling.height / 2));
    // A germ's position is its top-left corner, so no half size enters here.
    EXPECT_EQ(room->getAilment(7030)->getPosition(), eng::Vec2(441 * s, 338 * s));
    // The other tools can't be dragged before the spray is done.
    dragTip(room->getTool(Mouth::kSyringeA), ailmentAt(room, 7010));
    // The drag is refused altogether: the syringe hasn't moved and no injection was counted,
    // although the drag aimed right at a swelling.
    EXPECT_EQ(room->getTool(Mouth::kSyringeA)->getPosition(), room->homeAt(Mouth::kSyringeA));
    EXPECT_EQ(room->getInjectionCount(), 0);
}

// Follows one germ closely through time, then sprays the other two with the helper. The water
// pictures count downwards: level 3 comes with the first germ, 2 with the second and 1 with the
// third.
TEST_F(Room4Test, TheSprayTakesEachGermOnceAndRaisesTheWater) {
    Mouth* room = runMouth();
    ASSERT_NE(room, nullptr);
    TZTouchableSprite* spray = room->getTool(Mouth::kSpray);

    // The spray onto the first germ: flight, mist and hiss, the germ fades.
    dragTip(spray, insideGerm(room, 7030));
    // No time has passed since the drag, so the germ is taken by the move itself. Its show flag
    // drops now, while its picture reaches opacity 0 later.
    EXPECT_EQ(room->getSprayCount(), 1);
    EXPECT_TRUE(room->isToolBusy(Mouth::kSpray));
    EXPECT_FALSE(spray->isTouchEnabled());
    EXPECT_FALSE(room->getAilment(7030)->getShow());
    // Long enough for the flight to end and the mist to appear, which hangs on the spray and so
    // moves with it.
    director()->runSeconds(0.35);
    ASSERT_NE(room->getMist(), nullptr);
    EXPECT_EQ(room->getMist()->getParent(), spray);
    director()->runSeconds(0.45);  // the spraying is over at 0.75 s
    EXPECT_EQ(room->getMist(), nullptr);
    EXPECT_EQ(room->getAilment(7030)->getOpacity(), 0);
    // Remembered so that the check 0.2 s later can show that the repeating hiss has really ended.
    const int hisses = played("penwu.mp3");
    EXPECT_GE(hisses, 4) << "a new hiss every 0.1 s";
    // Only the last hiss is stopped.
    const std::vector<eng::SoundId> stops = stopped();
    ASSERT_FALSE(stops.empty());
    // The room keeps the id of the newest hiss, so that is the one it can stop; the count below
    // makes sure it is stopped exactly once.
    EXPECT_EQ(stops.back(), room->getSprayEffectId());
    EXPECT_EQ(std::count(stops.begin(), stops.end(), room->getSprayEffectId()), 1);
    director()->runSeconds(0.2);
    EXPECT_EQ(played("penwu.mp3"), hisses) << "no hiss after the spraying";
    // Brings the total to 1.2 s, the same time sprayGerm() allows for a whole spraying with the
    // way home.
    director()->runSeconds(0.2);
    ASSERT_NE(room->getWaterLevel(3), nullptr);
    EXPECT_EQ(room->getWaterLevel(3)->getScale(), 1.0f);
    EXPECT_EQ(spray->getPosition(), room->homeAt(Mouth::kSpray));
    EXPECT_TRUE(spray->isTouchEnabled());
    EXPECT_FALSE(room->isToolBusy(Mouth::kSpray));
    EXPECT_EQ(pictureOf(spray), "pengwu3.png");

    // Over the sprayed germ again: nothing.
    dragTip(spray, insideGerm(room, 7030));
    EXPECT_EQ(room->getSprayCount(), 1);
    // Gives the spray time to get home before it is picked up again.
    director()->runSeconds(0.4);

    sprayGerm(room, 7031);
    EXPECT_EQ(room->getSprayCount(), 2);
    // Each new water picture replaces the one before: level 3 is invisible once level 2 has grown
    // to full size.
    EXPECT_EQ(room->getWaterLevel(3)->getOpacity(), 0);
    EXPECT_EQ(room->getWaterLevel(2)->getScale(), 1.0f);
    // Two germs of three don't finish the tool, so syringe A must still be locked.
    EXPECT_FALSE(room->isToolDone(Mouth::kSpray));
    EXPECT_FALSE(room->getTool(Mouth::kSyringeA)->isTouchEnabled());
    sprayGerm(room, 7032);
    EXPECT_EQ(room->getSprayCount(), 3);
    // The first two water pictures stay, invisible; the last is full size.
    EXPECT_EQ(room->getWaterLevel(2)->getOpacity(), 0);
    EXPECT_EQ(room->getWaterLevel(1)->getScale(), 1.0f);
    EXPECT_EQ(room->getWaterLevel(1)->getOpacity(), 255);
    // The replaced picture is still a child of the mouth; it was made invisible, not removed.
    EXPECT_EQ(room->getWaterLevel(3)->getParent(), room->getMouth());
    EXPECT_TRUE(room->isToolDone(Mouth::kSpray));
    EXPECT_FALSE(spray->isTouchEnabled()) << "the spray is done for good";
    EXPECT_TRUE(room->getTool(Mouth::kSyringeA)->isTouchEnabled());
    // Plunger and liquid have colours of their own, so lighting the syringe has to reach them too.
    EXPECT_EQ(room->getPlungerA()->getColor(), KR_TreatmentSceneFrame::kLit);
    EXPECT_EQ(room->getLiquidA()->getColor(), KR_TreatmentSceneFrame::kLit);
}

TEST_F(Room4Test, AMissedSprayStopsItsHissAndGoesHome) {
    Mouth* room = runMouth();
    ASSERT_NE(room, nullptr);
    TZTouchableSprite* spray = room->getTool(Mouth::kSpray);
    // Stays held after the move, because the working picture and the help picture show during the
    // drag.
    dragBy(spray, eng::Vec2(60, 60), true);
    EXPECT_EQ(pictureOf(spray), "pengwu2.png");
    ASSERT_NE(room->getHelpPicture(), nullptr);
    EXPECT_EQ(pictureOf(room->getHelpPicture()), "bangzhu7.png");
    EXPECT_EQ(room->getHelpPicture()->getParent(), room->getPanelLayer());
    up(worldCentre(spray));
    // Checked before any time passes: the release itself takes the help away and restores the
    // picture, and only the flight home needs the wait.
    EXPECT_EQ(room->getHelpPicture(), nullptr);
    EXPECT_EQ(pictureOf(spray), "pengwu3.png");
    EXPECT_EQ(spray->getScale(), 1.0f);
    director()->runSeconds(0.4);
    EXPECT_EQ(spray->getPosition(), room->homeAt(Mouth::kSpray));
    EXPECT_EQ(room->getSprayCount(), 0);
}

// Gives both doses in turn. The first must leave the syringe usable with a 70 per cent bar, the
// second must empty it, lock it and hand over to syringe B.
TEST_F(Room4Test, SyringeAEmptiesOverTwoSwellingsAndLosesItsBars) {
    Mouth* room = runMouth();
    ASSERT_NE(room, nullptr);
    sprayAll(room);
    TZTouchableSprite* syringe = room->getTool(Mouth::kSyringeA);
    ASSERT_NE(room->getLiquidA(), nullptr);

    setSyringe(room, Mouth::kSyringeA, 7010);
    // The injection counts when the syringe reaches the swelling, before the plunger is tapped.
    EXPECT_EQ(room->getInjectionCount(), 1);
    EXPECT_EQ(room->getPlungerStage(), Mouth::kWaitingForTap);
    EXPECT_EQ(room->getCurrentTarget(), room->getAilment(7010));
    // The syringe leans by -20 degrees on 7010 and by +20 on 7011. The arrow is its child and adds
    // its own -5 or +5, so it stands at -25 or +25 in all.
    EXPECT_FLOAT_EQ(syringe->getRotation(), -20.0f);
    ASSERT_NE(room->getPlungerArrow(), nullptr);
    EXPECT_EQ(room->getPlungerArrow()->getParent(), syringe);
    EXPECT_FLOAT_EQ(room->getPlungerArrow()->getRotation(), -5.0f);
    // A tap beside the plunger does nothing.
    director()->tap(worldCentre(room->getMouth()) + eng::Vec2(0, 120));
    EXPECT_EQ(room->getPlungerStage(), Mouth::kWaitingForTap);
    tapPlunger(room, Mouth::kSyringeA);
    // The tap changes the stage at once and removes the arrow; the plunger's movement then takes
    // time.
    EXPECT_EQ(room->getPlungerStage(), Mouth::kPlungerMoving);
    EXPECT_EQ(room->getPlungerArrow(), nullptr);
    director()->runSeconds(0.85);
    const eng::Size size = syringe->getContentSize();
    // The plunger's height is a share of the syringe's: at a height of 200 it stands at 60 after
    // the first dose and at 100 after the second.
    EXPECT_NEAR(room->getPlungerA()->getPositionY(), 0.3f * size.height, 0.01f);
    director()->runSeconds(0.4);  // home
    EXPECT_EQ(syringe->getPosition(), room->homeAt(Mouth::kSyringeA));
    EXPECT_EQ(syringe->getRotation(), 0.0f);
    EXPECT_TRUE(syringe->isTouchEnabled());
    // The full bar is gone and forgotten; the 70 per cent one took its place.
    EXPECT_EQ(room->getLiquidA(), nullptr);
    ASSERT_NE(room->getLiquidA2(), nullptr);
    EXPECT_EQ(room->getLiquidA2()->getParent(), syringe);
    EXPECT_EQ(room->getLiquidA2()->getPercentage(), 70.0f);
    // The new bar has taken over the tag, so a lookup by tag can't return the old one.
    EXPECT_EQ(syringe->getChildByTag(Mouth::kLiquidTag), room->getLiquidA2());
    // The swelling needs longer than the syringe: 2.55 s have passed since the tap when its scale
    // is checked, against 1.25 s for the way home.
    director()->runSeconds(1.3);
    EXPECT_EQ(room->getAilment(7010)->getScale(), 0.0f) << "the swelling shrinks away";

    // The taken swelling can't be taken twice.
    dragTip(syringe, ailmentAt(room, 7010));
    // The drag over the used swelling must not raise the count, or the syringe would be finished
    // with 7011 still untreated.
    EXPECT_EQ(room->getInjectionCount(), 1);
    director()->runSeconds(0.4);

    setSyringe(room, Mouth::kSyringeA, 7011);
    EXPECT_FLOAT_EQ(syringe->getRotation(), 20.0f);
    EXPECT_FLOAT_EQ(room->getPlungerArrow()->getRotation(), 5.0f);
    tapPlunger(room, Mouth::kSyringeA);
    director()->runSeconds(1.3);
    EXPECT_NEAR(room->getPlungerA()->getPositionY(), 0.5f * size.height, 0.01f);
    // Empty: no bar left, and nothing points at one.
    EXPECT_EQ(room->getLiquidA2(), nullptr);
    EXPECT_EQ(syringe->getChildByTag(Mouth::kLiquidTag), nullptr);
    EXPECT_FALSE(syringe->isTouchEnabled());
    EXPECT_TRUE(room->isToolDone(Mouth::kSyringeA));
    // After the second injection the counter is back at 0 instead of staying at 2.
    EXPECT_EQ(room->getInjectionCount(), 0);
    EXPECT_TRUE(room->getTool(Mouth::kSyringeB)->isTouchEnabled());
    // Syringe A's plunger no longer answers.
    tapPlunger(room, Mouth::kSyringeA);
    // The stage stays at no syringe waiting, so a tap on the finished syringe's plunger can't
    // start another dose.
    EXPECT_EQ(room->getPlungerStage(), Mouth::kNoSyringeWaits);
}

TEST_F(Room4Test, SyringeBPopsEachBlisterAndTheOintmentDabsThemAway) {
    Mouth* room = runMouth();
    ASSERT_NE(room, nullptr);
    sprayAll(room);
    inject(room, Mouth::kSyringeA, 7010);
    // The longer wait lets the second swelling shrink away before syringe B's part begins.
    inject(room, Mouth::kSyringeA, 7011, 2.6);
    TZTouchableSprite* syringe = room->getTool(Mouth::kSyringeB);
    ASSERT_TRUE(syringe->isTouchEnabled());

    for (int tag : {7020, 7021, 7022}) {
        SCOPED_TRACE(tag);
        setSyringe(room, Mouth::kSyringeB, tag);
        EXPECT_EQ(syringe->getZOrder(), 2);
        // The middle blister is approached from the other side.
        const float slant = tag == 7021 ? 20.0f : -20.0f;
        EXPECT_FLOAT_EQ(syringe->getRotation(), slant);
        // The arrow turns with the syringe it hangs on, so its own angle depends on the slant: 20
        // gives 20 - 195 = -175, and -20 gives -20 - 165 = -185.
        EXPECT_FLOAT_EQ(room->getPlungerArrow()->getRotation(), slant > 0 ? slant - 195 : slant - 165);
        tapPlunger(room, Mouth::kSyringeB);
        // A new empty bar, tagged, at (0.52 w, 0.52 h).
        eng::Node* bar = syringe->getChildByTag(Mouth::kLiquidTag);
        // Looked up right after the tap, so the bar has to be there from the start of the
        // plunger's movement.
        ASSERT_NE(bar, nullptr);
        const eng::Size size = syringe->getContentSize();
        EXPECT_EQ(bar->getPosition(), eng::Vec2(0.52f * size.width, 0.52f * size.height));
        director()->runSeconds(0.85);
        EXPECT_EQ(room->getAilment(tag)->getScale(), 0.0f);
        // A popped blister's tag is the blister's plus 20, so 7021 becomes 7041. It has to take
        // the place of the blister that has shrunk to nothing.
        YKE_Element* popped = room->getAilment(tag + 20);
        ASSERT_NE(popped, nullptr);
        EXPECT_TRUE(popped->getShow());
        EXPECT_EQ(popped->getPosition(), room->getAilment(tag)->getPosition());
        const std::string picture = pictureOf(popped);
        // Any of the three pictures is accepted, as the check isn't tied to a tag.
        EXPECT_TRUE(picture == "pao1_1.png" || picture == "pao2_1.png" || picture == "pao3_1.png") << picture;
        director()->runSeconds(0.45);  // home
        // Without this removal the next round's lookup by tag could find the old bar instead of
        // the new one.
        EXPECT_EQ(syringe->getChildByTag(Mouth::kLiquidTag), nullptr) << "the bar goes once home";
        EXPECT_EQ(syringe->getRotation(), 0.0f);
        // Unlike syringe A's, this plunger goes back to the middle after each injection, so every
        // blister gets the same stroke.
        EXPECT_EQ(room->getPlungerB()->getPosition(), middleOf(syringe));
    }
    EXPECT_FALSE(syringe->isTouchEnabled());
    EXPECT_TRUE(room->isToolDone(Mouth::kSyringeB));
    TZTouchableSprite* ointment = room->getTool(Mouth::kOintment);
    ASSERT_TRUE(ointment->isTouchEnabled());

    // The ointment on the second popped blister leans the other way; the dab
    // takes the popped blister's rotation.
    dragTip(ointment, ailmentAt(room, 7041));
    // As with the other tools, reaching the target counts before the dab has been made.
    EXPECT_EQ(room->getOintmentCount(), 1);
    director()->runSeconds(0.35);
    EXPECT_FLOAT_EQ(ointment->getRotation(), 20.0f);
    // The dab is a child of the popped blister, tagged 10 higher: 7041 carries 7051. Its own
    // rotation of 0 therefore means that it lies just as the blister does.
    eng::Node* dabbed = room->getAilment(7041)->getChildByTag(7051);
    ASSERT_NE(dabbed, nullptr);
    EXPECT_EQ(pictureOf(dabbed), "yaogao2_1.png");
    EXPECT_EQ(dabbed->getRotation(), 0.0f);
    director()->runSeconds(1.1);  // the dab is in; the ointment is home
    EXPECT_EQ(ointment->getPosition(), room->homeAt(Mouth::kOintment));
    EXPECT_EQ(pictureOf(ointment), "yaogao.png");
    EXPECT_TRUE(ointment->isTouchEnabled());
    // The reached one can't be dabbed again.
    dragTip(ointment, ailmentAt(room, 7041));
    // The count must stay at 1; otherwise the ointment could reach three with a blister left
    // undabbed.
    EXPECT_EQ(room->getOintmentCount(), 1);
    director()->runSeconds(0.4);

    dab(room, 7040);
    EXPECT_FLOAT_EQ(room->getAilment(7040)->getChildByTag(7050)->getRotation(), 0.0f);
    // The third dab gets 2.4 s instead of 1.3 because the popped blisters must have faded before
    // their opacity is read.
    dab(room, 7042, 2.4);
    EXPECT_EQ(room->getOintmentCount(), 3);
    EXPECT_FALSE(ointment->isTouchEnabled());
    for (int tag : {7040, 7041, 7042}) EXPECT_EQ(room->getAilment(tag)->getOpacity(), 0) << tag;
    EXPECT_TRUE(room->isToolDone(Mouth::kOintment));
    EXPECT_TRUE(room->getTool(Mouth::kSuctionPipe)->isTouchEnabled());
}

// Tries a miss first, which must leave the pipe usable, and then the real suction, which ends the
// visit. The shower sound, the end of the visit and the pipe's way home have different timings, so
// they are checked at separate moments.
TEST_F(Room4Test, TheSuctionPipeSucksTheWaterOnceAndEndsTheVisit) {
    Mouth* room = runMouth();
    ASSERT_NE(room, nullptr);
    playMouthToPipe(room);
    TZTouchableSprite* pipe = room->getTool(Mouth::kSuctionPipe);
    ASSERT_TRUE(pipe->isTouchEnabled());
    // Read before the suction, so that the reward at the end is a plain difference.
    const int coinsBefore = stored(keys::kCoins);

    // Lifted too high beside the mouth: it stays on the 0.8 line; dropped
    // there it goes home showing its working picture.
    const eng::Vec2 from = worldCentre(pipe);
    down(from);
    move(from + eng::Vec2(60, 0));
    move(from + eng::Vec2(60, 700));
    // The finger went up by 700 points, but the pipe stops at 0.8 * 480 = 384.
    EXPECT_FLOAT_EQ(pipe->getPositionY(), 0.8f * 480);
    up(from + eng::Vec2(60, 700));
    EXPECT_EQ(pictureOf(pipe), "xiguan.png");
    director()->runSeconds(0.6);
    EXPECT_EQ(pipe->getPosition(), room->homeAt(Mouth::kSuctionPipe));
    // A miss doesn't use up the single suction, so the pipe can be picked up again.
    EXPECT_FALSE(room->hasPipeStarted());
    ASSERT_TRUE(pipe->isTouchEnabled());

    suck(room);
    EXPECT_TRUE(room->hasPipeStarted());
    EXPECT_FALSE(pipe->isTouchEnabled());
    EXPECT_EQ(played("shower.mp3"), 1);
    // The id is kept now so that the stops of just this sound can be counted later.
    const eng::SoundId shower = room->getShowerEffectId();
    director()->runSeconds(1.05);
    // The water is gone and the balloons are up; the pipe is still at work.
    EXPECT_EQ(room->getWaterLevel(1)->getOpacity(), 0);
    EXPECT_TRUE(room->isToolDone(Mouth::kSuctionPipe));
    EXPECT_NE(running<UI_CheerfulBalloon>(), nullptr);
    EXPECT_EQ(running<UI_CheerfulBalloon>()->getZOrder(), KR_TreatmentSceneFrame::kBalloonsZ);
    // This visit to door 4 is recorded under LEVEL_2_PASSED, while passedTreatment holds the
    // door's own number, so the two numbers differ.
    EXPECT_TRUE(eng::Settings::getInstance().getBool("LEVEL_2_PASSED", false));
    EXPECT_EQ(GameSharedService::getGameInstance()->passedTreatment, 4);
    std::vector<eng::SoundId> stops = stopped();
    // At 1.05 s the visit already counts as over but the shower still sounds; 0.2 s later it must
    // have been stopped exactly once.
    EXPECT_EQ(std::count(stops.begin(), stops.end(), shower), 0);
    director()->runSeconds(0.2);
    stops = stopped();
    EXPECT_EQ(std::count(stops.begin(), stops.end(), shower), 1) << "stopped as the pipe leaves";
    EXPECT_EQ(played("shower.mp3"), 1) << "stopped before its first repeat";
    director()->runSeconds(0.6);
    EXPECT_EQ(pipe->getPosition(), room->homeAt(Mouth::kSuctionPipe));
    EXPECT_EQ(pictureOf(pipe), "xiguan2.png");
    EXPECT_FALSE(pipe->isTouchEnabled());
    // A long stretch in which a repeat left running would play the shower again.
    director()->runSeconds(4.0);
    EXPECT_EQ(played("shower.mp3"), 1);

    // A second completion report pays nothing more.
    room->afterToolMoveToTarget(nullptr, pipe);
    UI_Congratulations* dialog = nullptr;
    // Waits in half-second rounds, 15 s at most, until the dialog has followed the balloons.
    for (int round = 0; round < 30 && !dialog; ++round) {
        director()->runSeconds(0.5);
        dialog = running<UI_Congratulations>();
    }
    ASSERT_NE(dialog, nullptr);
    director()->runSeconds(0.5);
    // The exact sum also covers the extra completion report above: a second payment would push it
    // past 540.
    EXPECT_EQ(stored(keys::kCoins), coinsBefore + 540);
    tapOn(dialog->getOkItem());
    director()->runSeconds(1.5);
    EXPECT_NE(running<KR_DisplayScene>(), nullptr);
}

}  // namespace

namespace {

// The water picture can't be loaded: the suction still ends the visit when
// the water would have gone.
TEST_F(Room4Test, WithoutTheWaterPictureThePipeStillEndsTheVisit) {
    // Written before the scene is built, so that the room meets the broken picture when it loads
    // its water.
    writeResource("shui1.png", "not a picture");
    Mouth* room = runMouth();
    ASSERT_NE(room, nullptr);
    playMouthToPipe(room);
    // Level 1 is the water the pipe would suck away. It is missing, yet the earlier steps must
    // still have unlocked the pipe.
    EXPECT_EQ(room->getWaterLevel(1), nullptr);
    ASSERT_TRUE(room->getTool(Mouth::kSuctionPipe)->isTouchEnabled());
    suck(room);
    wait(0.9);
    // Checking at 0.9 s and again at 1.1 s pins the end to the usual moment: the visit must
    // neither end at once for lack of water nor wait for a fade that can't happen.
    EXPECT_FALSE(room->isToolDone(Mouth::kSuctionPipe));
    wait(0.2);
    EXPECT_TRUE(room->isToolDone(Mouth::kSuctionPipe));
    EXPECT_NE(running<UI_CheerfulBalloon>(), nullptr);
}

}  // namespace
