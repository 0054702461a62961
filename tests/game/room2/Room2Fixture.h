#pragma once
// Set-up of room 2's tests: the treatment frame's fixture (generated art,
// shipped tool tables, a clock that stands still) at door 2, and drags
// through the real touch dispatcher that land a tool's reference point on
// the drop target, step by step to the end of the drip.
#include <gtest/gtest.h>

#include <string>

#include "../frame/FrameFixture.h"
#include "treatment/KR_IntravenousScene.h"

namespace room2test {

class Room2Test : public frametest::FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        setDoor(2);
    }
    void TearDown() override {
        room_ = eng::RefPtr<KR_IntravenousScene>();  // before the engine goes
        FrameTest::TearDown();
    }

    // Room 2's scene running, its tray in place and the syringe up.
    KR_IntravenousScene* runRoom(int patient = 2) {
        GameSharedService::getGameInstance()->patientIndex = patient;
        eng::Scene* scene = KR_IntravenousScene::scene();
        KR_IntravenousScene* layer = find<KR_IntravenousScene>(scene);
        EXPECT_NE(layer, nullptr);
        if (!layer) return nullptr;
        room_ = layer;
        harness_->run(scene);
        director()->runSeconds(0.4);
        return layer;
    }

    // Picks the tool up at its centre, then moves it so that the point
    // `reference` (in the tool's own space, read after the pick-up, which
    // may scale, turn or lift the tool) lands on `target` (window points).
    void dragPoint(eng::Node* tool, eng::Vec2 reference, eng::Vec2 target, bool keepHeld = false) {
        const eng::Vec2 from = worldCentre(tool);
        down(from);
        const eng::Vec2 by = target - tool->convertToWorldSpace(reference);
        for (int i = 1; i <= 4; ++i) move(from + by * (i / 4.0f));
        if (!keepHeld) up(from + by);
    }
    static eng::Vec2 anchorOf(const eng::Node* node) {
        const eng::Size size = node->getContentSize();
        return eng::Vec2(size.width * node->getAnchorPoint().x, size.height * node->getAnchorPoint().y);
    }
    static eng::Vec2 middleOf(const eng::Node* node) {
        const eng::Size size = node->getContentSize();
        return eng::Vec2(size.width * 0.5f, size.height * 0.5f);
    }
    eng::Vec2 targetInWorld(KR_IntravenousScene* room) const { return worldPosition(room->getDropTarget()); }

    // The plunger slid to `y` (syringe space) in a few moves; held on unless
    // `release`.
    void slidePlunger(KR_IntravenousScene* room, float y, bool release = true, int steps = 6) {
        eng::Node* plunger = room->getPlunger();
        eng::Node* syringe = room->getSyringe();
        const eng::Vec2 from = worldCentre(plunger);
        down(from);
        const eng::Vec2 by = syringe->convertToWorldSpace(eng::Vec2(plunger->getPosition().x, y)) -
                             syringe->convertToWorldSpace(plunger->getPosition());
        for (int i = 1; i <= steps; ++i) move(from + by * (static_cast<float>(i) / steps));
        if (release) up(from + by);
    }
    // Direct children of `parent` showing `picture`.
    static int childrenNamed(eng::Node* parent, const std::string& picture) {
        int count = 0;
        if (parent)
            for (eng::Node* child : parent->getChildren())
                if (pictureOf(child) == picture) ++count;
        return count;
    }
    // The node's middle lies inside the window.
    bool onScreen(const eng::Node* node) {
        const eng::Vec2 centre = centreOf(node);
        const eng::Size window = director()->getWinSize();
        return centre.x > 0 && centre.x < window.width && centre.y > 0 && centre.y < window.height;
    }
    void tapVein(KR_IntravenousScene* room) { director()->tap(worldCentre(room->getVeinSprite())); }

    // --- the steps, each played to its end ------------------------------------------
    void syringeOntoTray(KR_IntravenousScene* room) {
        dragPoint(room->getSyringe(), middleOf(room->getSyringe()), targetInWorld(room));
        director()->runSeconds(0.4);
    }
    void bottleOntoSyringe(KR_IntravenousScene* room) {
        dragPoint(room->getMedicineBottle(), anchorOf(room->getMedicineBottle()), targetInWorld(room));
        director()->runSeconds(1.5);  // turn, move, the syringe's wait and its move into the bottle
    }
    void fillSyringe(KR_IntravenousScene* room) {
        slidePlunger(room, room->plungerOutY() - 10);
        director()->runSeconds(3.0);  // out of the bottle, bottle away, syringe home, tray away
    }
    void bagOntoStand(KR_IntravenousScene* room) {
        dragPoint(room->getDripBag(), anchorOf(room->getDripBag()), targetInWorld(room));
        director()->runSeconds(0.8);
    }
    void syringeIntoBag(KR_IntravenousScene* room) {
        dragPoint(room->getSyringe(), anchorOf(room->getSyringe()), targetInWorld(room));
        director()->runSeconds(0.8);
    }
    void emptySyringe(KR_IntravenousScene* room) {
        slidePlunger(room, room->plungerInY() + 10);
        director()->runSeconds(1.5);  // the syringe leaves, the second tools slide in
    }
    void tapUpVein(KR_IntravenousScene* room) {
        for (int i = 0; i < 3; ++i) {
            tapVein(room);
            director()->runSeconds(0.35);
        }
    }
    void wipe(KR_IntravenousScene* room) {
        dragPoint(room->getCotton(), anchorOf(room->getCotton()), targetInWorld(room));
        director()->runSeconds(2.4);  // on, turn, rub with the mark's fade, off the left edge
    }
    void setNeedle(KR_IntravenousScene* room) {
        dragPoint(room->getNeedle(), anchorOf(room->getNeedle()), targetInWorld(room));
        director()->runSeconds(0.9);
    }
    void tapeOntoNeedle(KR_IntravenousScene* room) {
        dragPoint(room->getTape(), anchorOf(room->getTape()), targetInWorld(room));
        director()->runSeconds(0.7);  // on the needle, the plate opening
    }
    void playToTapePlate(KR_IntravenousScene* room) {
        syringeOntoTray(room);
        bottleOntoSyringe(room);
        fillSyringe(room);
        bagOntoStand(room);
        syringeIntoBag(room);
        emptySyringe(room);
        tapUpVein(room);
        wipe(room);
        setNeedle(room);
        tapeOntoNeedle(room);
    }

    eng::RefPtr<KR_IntravenousScene> room_;  // kept after the result scene
};

}  // namespace room2test
