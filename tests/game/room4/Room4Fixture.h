#pragma once
// Set-up of room 4's tests: the treatment frame's fixture (generated art,
// shipped tool tables, door 4, a clock that stands still), both stages of
// the room run on their own, and scripted drags through the real touch
// dispatcher that land a tool's working point on a target, with each step
// of both stages played to its end.
#include <gtest/gtest.h>

#include <string>

#include "../frame/FrameFixture.h"
#include "eng/Sound.h"
#include "treatment/KR_OralinjectionScene.h"
#include "treatment/RVM_MicroscopeScene.h"

namespace room4test {

class Room4Test : public frametest::FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        setDoor(4);
        GameSharedService::getGameInstance()->patientIndex = 2;
    }
    void TearDown() override {
        oral_ = eng::RefPtr<KR_OralinjectionScene>();  // before the engine goes
        mouth_ = eng::RefPtr<RVM_MicroscopeScene>();
        FrameTest::TearDown();
    }

    // The oral medicine running, its tray in place and the syringe up.
    KR_OralinjectionScene* runOral() {
        eng::Scene* scene = KR_OralinjectionScene::scene();
        KR_OralinjectionScene* layer = find<KR_OralinjectionScene>(scene);
        EXPECT_NE(layer, nullptr);
        if (!layer) return nullptr;
        oral_ = layer;
        harness_->run(scene);
        wait(0.4);
        return layer;
    }
    // The mouth treatment running on its own.
    RVM_MicroscopeScene* runMouth() {
        eng::Scene* scene = RVM_MicroscopeScene::scene();
        RVM_MicroscopeScene* layer = find<RVM_MicroscopeScene>(scene);
        EXPECT_NE(layer, nullptr);
        if (!layer) return nullptr;
        mouth_ = layer;
        harness_->run(scene);
        director()->runFrames(1);
        return layer;
    }
    // Game time in frames of `frameStep_` seconds (60 a second unless a test
    // draws every frame with GL and asks for fewer).
    void wait(double seconds) {
        if (frameStep_ > 0)
            director()->runSeconds(seconds, frameStep_);
        else
            director()->runSeconds(seconds);
    }

    // The mouth treatment the oral medicine has handed over to.
    RVM_MicroscopeScene* runningMouth() {
        RVM_MicroscopeScene* layer = running<RVM_MicroscopeScene>();
        if (layer) mouth_ = layer;
        return layer;
    }

    static eng::Vec2 anchorOf(const eng::Node* node) { return node->getAnchorPointInPoints(); }
    static eng::Vec2 middleOf(const eng::Node* node) {
        const eng::Size size = node->getContentSize();
        return eng::Vec2(size.width * 0.5f, size.height * 0.5f);
    }

    // Picks the tool up at its centre and moves it in `steps` moves so that
    // the point `reference` (tool space, read after the pick-up) lands on
    // `target` (window points); lets go unless `keepHeld`.
    void dragPoint(eng::Node* tool, eng::Vec2 reference, eng::Vec2 target, bool keepHeld = false, int steps = 4) {
        const eng::Vec2 from = worldCentre(tool);
        down(from);
        const eng::Vec2 by = target - tool->convertToWorldSpace(reference);
        for (int i = 1; i <= steps; ++i) move(from + by * (static_cast<float>(i) / steps));
        if (!keepHeld) up(from + by);
    }
    // Drags the tool's working point (its anchor) onto `target` (window) in
    // one move, so that it crosses no other ailment on the way (the first
    // one a move reaches is taken).
    void dragTip(eng::Node* tool, eng::Vec2 target, int steps = 1) {
        dragPoint(tool, anchorOf(tool), target, false, steps);
    }

    int played(const std::string& file) {
        int n = 0;
        for (const eng::SoundCall& call : harness_->sound().calls())
            if (call.op == "playEffect" && call.file == file) ++n;
        return n;
    }
    std::vector<eng::SoundId> stopped() {
        std::vector<eng::SoundId> ids;
        for (const eng::SoundCall& call : harness_->sound().calls())
            if (call.op == "stopEffect") ids.push_back(call.id);
        return ids;
    }

    // --- the oral medicine, step by step -----------------------------------------
    void syringeOntoTray(KR_OralinjectionScene* room) {
        dragPoint(room->getSyringe(), anchorOf(room->getSyringe()), worldCentre(room->getTray()));
        wait(0.4);
    }
    void bottleOntoSyringe(KR_OralinjectionScene* room) {
        dragPoint(room->getMedicineBottle(), anchorOf(room->getMedicineBottle()),
                  worldPosition(room->getSyringe()));
        wait(1.5);  // tip over, wait, the syringe into the bottle
    }
    // The plunger slid along the syringe to `y` (syringe space).
    void slidePlunger(KR_OralinjectionScene* room, float y, bool release = true, int steps = 6) {
        eng::Node* plunger = room->getPlunger();
        eng::Node* syringe = room->getSyringe();
        const eng::Vec2 from = worldCentre(plunger);
        down(from);
        const eng::Vec2 by = syringe->convertToWorldSpace(eng::Vec2(plunger->getPosition().x, y)) -
                             syringe->convertToWorldSpace(plunger->getPosition());
        for (int i = 1; i <= steps; ++i) move(from + by * (static_cast<float>(i) / steps));
        if (release) up(from + by);
    }
    void drawUp(KR_OralinjectionScene* room) {
        slidePlunger(room, room->plungerOutY() - 10);
        wait(2.7);  // out of the bottle; bottle, syringe and tray leave
    }
    eng::Vec2 faceMiddle(KR_OralinjectionScene* room) const { return worldCentre(room->getFaceSprite()); }
    void endoscopeOntoFace(KR_OralinjectionScene* room) {
        dragTip(room->getEndoscope(), faceMiddle(room), 4);
        wait(0.7);  // onto the mouth, wait, the hand-over
    }
    void playOral(KR_OralinjectionScene* room) {
        syringeOntoTray(room);
        bottleOntoSyringe(room);
        drawUp(room);
        endoscopeOntoFace(room);
    }

    // --- the mouth treatment, step by step -----------------------------------------
    // An ailment's place in window points.
    static eng::Vec2 ailmentAt(RVM_MicroscopeScene* room, int tag) {
        return worldPosition(room->getAilment(tag));
    }
    // Window point inside the germ: its top-left corner is its position.
    static eng::Vec2 insideGerm(RVM_MicroscopeScene* room, int tag) {
        const eng::Node* germ = room->getAilment(tag);
        return germ->convertToWorldSpace(middleOf(germ));
    }
    void sprayGerm(RVM_MicroscopeScene* room, int tag) {
        dragTip(room->getTool(RVM_MicroscopeScene::kSpray), insideGerm(room, tag));
        wait(1.2);  // flight, spraying, home
    }
    void sprayAll(RVM_MicroscopeScene* room) {
        for (int tag : {7030, 7031, 7032}) sprayGerm(room, tag);
    }
    // The syringe onto the ailment (snapped, waiting for the tap).
    void setSyringe(RVM_MicroscopeScene* room, int tool, int tag) {
        dragTip(room->getTool(tool), ailmentAt(room, tag));
        wait(0.4);
    }
    eng::Vec2 plungerInWindow(RVM_MicroscopeScene* room, int tool) {
        eng::Node* plunger = tool == RVM_MicroscopeScene::kSyringeA ? room->getPlungerA() : room->getPlungerB();
        return worldCentre(plunger);
    }
    void tapPlunger(RVM_MicroscopeScene* room, int tool) {
        director()->tap(plungerInWindow(room, tool));
    }
    void inject(RVM_MicroscopeScene* room, int tool, int tag, double after = 1.3) {
        setSyringe(room, tool, tag);
        tapPlunger(room, tool);
        wait(after);
    }
    void injectAll(RVM_MicroscopeScene* room) {
        inject(room, RVM_MicroscopeScene::kSyringeA, 7010);
        inject(room, RVM_MicroscopeScene::kSyringeA, 7011, 2.6);  // the swelling has shrunk too
        for (int tag : {7020, 7021, 7022}) inject(room, RVM_MicroscopeScene::kSyringeB, tag);
    }
    void dab(RVM_MicroscopeScene* room, int poppedTag, double after = 1.3) {
        dragTip(room->getTool(RVM_MicroscopeScene::kOintment), ailmentAt(room, poppedTag));
        wait(after);
    }
    void dabAll(RVM_MicroscopeScene* room) {
        dab(room, 7040);
        dab(room, 7041);
        dab(room, 7042, 2.4);  // the last popped blister fades out
    }
    void suck(RVM_MicroscopeScene* room) {
        dragTip(room->getTool(RVM_MicroscopeScene::kSuctionPipe), worldCentre(room->getMouth()));
    }
    void playMouthToPipe(RVM_MicroscopeScene* room) {
        sprayAll(room);
        injectAll(room);
        dabAll(room);
    }

    double frameStep_ = 0;
    eng::RefPtr<KR_OralinjectionScene> oral_;  // kept after the hand-over
    eng::RefPtr<RVM_MicroscopeScene> mouth_;   // kept after the result scene
};

}  // namespace room4test
