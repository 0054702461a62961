// Room 1's operations that its own steps never reach: the laugh and water
// sounds, showing a hidden node, the spray from the barrel, the boy's face
// (open mouth, crying loop, one blink, a blink every 2 to 4 s) and taking a
// sprite away (the swab finishes its step at once).
#include <string>
#include <vector>

#include "Room1Fixture.h"
#include "dialogs/UI_CheerfulBalloon.h"
#include "eng/ParticleSystem.h"

namespace {

using room1test::Room1Test;

// One row for each call under test. The play member is a plain function pointer, so the lambdas in
// the table must not capture anything; the room is passed to them as an argument.
struct SoundCase {
    const char* what;
    void (*play)(KR_ButtNeedleScene*);
    const char* sound;
};

TEST_F(Room1Test, TheLaughAndWaterSoundsPlayTheirEffects) {
    KR_ButtNeedleScene* room = runRoom();
    ASSERT_NE(room, nullptr);
    // Turning the smile off is expected to play the laugh as well, so playBoySmile() sounds the
    // same for both values of its argument.
    const SoundCase cases[] = {
        {"smile sound", [](KR_ButtNeedleScene* r) { r->scheduleSmileSound(); }, "babylaugh.mp3"},
        {"smile", [](KR_ButtNeedleScene* r) { r->playBoySmile(true); }, "babylaugh.mp3"},
        {"smile off", [](KR_ButtNeedleScene* r) { r->playBoySmile(false); }, "babylaugh.mp3"},
        {"water", [](KR_ButtNeedleScene* r) { r->soundPenShuiSchedule(); }, "shui.mp3"},
    };
    for (const SoundCase& c : cases) {
        // Effects from opening the room or from earlier rows are already in the list. Comparing
        // with the count before the call shows that exactly one was added, and back() is then that
        // one.
        const size_t before = effectsPlayed().size();
        c.play(room);
        const std::vector<std::string> played = effectsPlayed();
        ASSERT_EQ(played.size(), before + 1) << c.what;
        EXPECT_EQ(played.back(), c.sound) << c.what;
    }
}

TEST_F(Room1Test, AHiddenNodeIsShownAgain) {
    KR_ButtNeedleScene* room = runRoom();
    ASSERT_NE(room, nullptr);
    eng::Sprite* marker = room->getTargetMarker();
    ASSERT_NE(marker, nullptr);
    marker->setVisible(false);
    room->delegentDiAnimation(marker);
    EXPECT_TRUE(marker->isVisible());
    room->delegentDiAnimation(marker);  // shown already: stays shown
    EXPECT_TRUE(marker->isVisible());
    // A null node must be accepted; reaching the end of the test is the check.
    room->delegentDiAnimation(nullptr);
}

TEST_F(Room1Test, TheSprayLeavesTheBarrelsTipAndGoesByItself) {
    KR_ButtNeedleScene* room = runRoom();
    ASSERT_NE(room, nullptr);
    TZTouchableSprite* barrel = room->getBarrel();
    room->waterEffect();
    auto* spray = find<eng::ParticleSystem>(barrel);
    ASSERT_NE(spray, nullptr);
    // The point is in the barrel's own space: the left edge at full height, so the spray moves and
    // turns along with the barrel.
    EXPECT_EQ(spray->getPosition(), eng::Vec2(0, barrel->getContentSize().height));
    EXPECT_FLOAT_EQ(spray->getRotation(), 45.0f);
    EXPECT_FLOAT_EQ(spray->getScale(), sizeScale);
    EXPECT_EQ(spray->getZOrder(), KR_ButtNeedleScene::kWaterEffectZ) << "behind the barrel";
    director()->runSeconds(1.5);
    // Searching under the barrel again avoids using the spray pointer, which may be dead once the
    // effect has removed itself.
    EXPECT_EQ(find<eng::ParticleSystem>(barrel), nullptr) << "removed once it has finished";
}

TEST_F(Room1Test, TheBoysFaceOpensItsMouthCriesAndBlinks) {
    KR_ButtNeedleScene* room = runRoom();
    ASSERT_NE(room, nullptr);
    const std::string n = std::to_string(room->getPatientIndex());
    const auto face = [&] { return pictureOf(room->getBoyFace()); };
    // Seconds become frames at 60 a second. Adding 0.5 rounds to the nearest frame: a product of
    // 11.99 gives 12, where a bare cast would cut it to 11 and the samples would drift.
    const int framesPerPicture = static_cast<int>(KR_ButtNeedleScene::kFaceFrameSeconds * 60 + 0.5f);

    room->boyOpenMouth();
    ASSERT_NE(room->getBoyFace(), nullptr);
    EXPECT_EQ(room->getBoyFace()->getParent(), room->getPatientPicture());
    EXPECT_EQ(face(), "boy_face4_1.png");

    // Crying: two pictures in turn, for as long as it is left running.
    room->playBoyTongKuAnimation();
    std::vector<std::string> seen;
    for (int i = 0; i < 6; ++i) {
        // One frame is run before sampling so that the new picture is in place, then the rest of
        // that picture's time. Each sample thus falls at the start of a picture.
        director()->runFrames(1);
        seen.push_back(face());
        director()->runFrames(framesPerPicture - 1);
    }
    // Even samples show picture 3 and odd ones picture 4, so six samples cover three full rounds
    // of the loop.
    for (size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], "jz_nan" + n + (i % 2 ? "_4.png" : "_3.png")) << i;

    // One blink ends the crying and stops on the open eyes.
    room->playBoyZhaYanAnimation();
    seen.clear();
    for (int i = 0; i < 3; ++i) {
        director()->runFrames(1);
        seen.push_back(face());
        director()->runFrames(framesPerPicture - 1);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"jz_nan" + n + "_1.png", "jz_nan" + n + "_2.png",
                                              "jz_nan" + n + "_1.png"}));
    director()->runSeconds(1.0);
    EXPECT_EQ(face(), "jz_nan" + n + "_1.png");
    // Crying repeats endlessly, so the blink has to stop it by its tag; otherwise the two would
    // keep changing the same sprite's picture.
    EXPECT_EQ(room->getBoyFace()->getActionByTag(KR_ButtNeedleScene::kBoyCryTag), nullptr);

    // The mouth opens again, with no animation left running.
    room->boyOpenMouth();
    director()->runSeconds(0.5);
    EXPECT_EQ(face(), "boy_face4_1.png");
    EXPECT_EQ(room->getBoyFace()->numberOfRunningActions(), 0u);
}

TEST_F(Room1Test, TheBoyLooksAboutWithABlinkEveryTwoToFourSeconds) {
    KR_ButtNeedleScene* room = runRoom();
    ASSERT_NE(room, nullptr);
    const std::string shut = "jz_nan" + std::to_string(room->getPatientIndex()) + "_2.png";
    room->boyupdateLook();
    std::vector<int> blinkStarts;  // frames at which the eyes close
    bool wasShut = false;
    // Twenty seconds at 60 frames each is 1200 frames. With at most four seconds between blinks,
    // that leaves room for five.
    for (int frame = 0; frame < 60 * 20; ++frame) {
        director()->runFrames(1);
        const bool isShut = pictureOf(room->getBoyFace()) == shut;
        // Counts the change from open to shut. The eyes stay closed for several frames, and
        // without wasShut each of those frames would count as a blink.
        if (isShut && !wasShut) blinkStarts.push_back(frame);
        wasShut = isShut;
    }
    ASSERT_GE(blinkStarts.size(), 5u) << "twenty seconds hold at least five blinks";
    for (size_t i = 1; i < blinkStarts.size(); ++i) {
        const int gap = blinkStarts[i] - blinkStarts[i - 1];
        // One frame of slack on both sides allows for rounding to whole frames, so gaps from 119
        // to 241 frames pass.
        EXPECT_GE(gap, 2 * 60 - 1) << i;
        EXPECT_LE(gap, 4 * 60 + 1) << i;
    }
}

TEST_F(Room1Test, TakingTheSwabAwayFinishesItsStepAndTheVisit) {
    KR_ButtNeedleScene* room = runRoom();
    ASSERT_NE(room, nullptr);
    // The steps are played in order, as each needs the state the one before it leaves. After the
    // injection, step 5 is the one still pending and the swab is on the tray.
    barrelOntoTray(room);
    needleToBarrel(room);
    vialToSyringe(room);
    drawUp(room);
    disinfect(room);
    injectionDone(room);
    ASSERT_TRUE(room->isStepPending(5));
    ASSERT_NE(room->getSwab(), nullptr);
    // Fetched now, because the swab can no longer be asked for its parent once it is gone.
    eng::Node* toolLayer = room->getSwab()->getParent();
    // Switched off beforehand, so that finding touch enabled later proves that removeSp() turned
    // it on.
    room->setTouchEnabled(false);

    room->removeSp(room->getSwab());
    EXPECT_EQ(room->getSwab(), nullptr);
    EXPECT_EQ(find<TZTouchableSprite>(toolLayer), nullptr) << "no tool is left on the tray";
    EXPECT_EQ(room->getHelpPicture(), nullptr);
    EXPECT_FALSE(room->isStepPending(5));
    EXPECT_TRUE(room->isTouchEnabled());
    EXPECT_TRUE(room->hasEndStarted()) << "the last step was done: the visit ends";
    EXPECT_NE(find<UI_CheerfulBalloon>(room->getEffectLayer()), nullptr);
}

TEST_F(Room1Test, TakingAnotherSpriteAwayForgetsItAndWhatItHolds) {
    KR_ButtNeedleScene* room = runRoom();
    ASSERT_NE(room, nullptr);
    eng::Sprite* tray = room->getTray();
    ASSERT_NE(tray, nullptr);
    eng::Node* toolLayer = tray->getParent();
    room->removeSp(tray);
    EXPECT_EQ(room->getTray(), nullptr);
    // The tray may already be destroyed, so its pointer is compared and not followed.
    for (eng::Node* child : toolLayer->getChildren()) EXPECT_NE(child, tray);

    // The barrel goes with its plunger, rod and liquid bar.
    room->removeSp(room->getBarrel());
    EXPECT_EQ(room->getBarrel(), nullptr);
    EXPECT_EQ(room->getPlunger(), nullptr);
    EXPECT_EQ(room->getPlungerRod(), nullptr);
    EXPECT_EQ(room->getLiquidBar(), nullptr);
    // Unlike the swab, the barrel does not complete a step when it is removed.
    EXPECT_TRUE(room->isStepPending(0)) << "no step is done by taking a tool away";
    // Runs the room's updates for a second, which would expose code still reaching for the removed
    // sprites.
    director()->runSeconds(1.0);  // the scene goes on without them
    room->removeSp(nullptr);
}

}  // namespace
