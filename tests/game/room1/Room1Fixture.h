#pragma once
// Set-up of room 1's tests: the treatment frame's fixture (generated art,
// shipped tool tables, door 1, a clock that stands still) and drags through
// the real touch dispatcher that land a tool's reference point on a target.
#include <gtest/gtest.h>

#include "../frame/FrameFixture.h"
#include "eng/Clock.h"
#include "treatment/KR_ButtNeedleScene.h"

namespace room1test {

class Room1Test : public frametest::FrameTest {
protected:
    void TearDown() override {
        room_ = eng::RefPtr<KR_ButtNeedleScene>();  // before the engine goes
        FrameTest::TearDown();
    }

    // Room 1's scene running, its tray in place and the barrel up.
    KR_ButtNeedleScene* runRoom() {
        eng::Scene* scene = KR_ButtNeedleScene::scene();
        KR_ButtNeedleScene* layer = find<KR_ButtNeedleScene>(scene);
        EXPECT_NE(layer, nullptr);
        if (!layer) return nullptr;
        room_ = layer;
        harness_->run(scene);
        director()->runSeconds(0.4);
        return layer;
    }

    // Picks the tool up at its centre, then moves it so that the point
    // `reference` (in the tool's own space, read after the pick-up, which
    // may scale or turn the tool) lands on `target` (window points).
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
    eng::Vec2 markerInWorld(KR_ButtNeedleScene* room) const { return worldPosition(room->getTargetMarker()); }

    // The plunger slid to `y` (barrel space) in a few moves; held on unless
    // `release`.
    void slidePlunger(KR_ButtNeedleScene* room, float y, bool release = true, int steps = 6) {
        eng::Node* plunger = room->getPlunger();
        eng::Node* barrel = room->getBarrel();
        const eng::Vec2 from = worldCentre(plunger);
        down(from);
        const eng::Vec2 by = barrel->convertToWorldSpace(eng::Vec2(plunger->getPosition().x, y)) -
                             barrel->convertToWorldSpace(plunger->getPosition());
        for (int i = 1; i <= steps; ++i) move(from + by * (static_cast<float>(i) / steps));
        if (release) up(from + by);
    }

    // --- the steps, each played to its end ----------------------------------------
    void barrelOntoTray(KR_ButtNeedleScene* room) {
        dragPoint(room->getBarrel(), middleOf(room->getBarrel()), worldCentre(room->getTray()));
        director()->runSeconds(0.4);
    }
    void needleToBarrel(KR_ButtNeedleScene* room) {
        dragPoint(room->getNeedle(), anchorOf(room->getNeedle()), markerInWorld(room));
        director()->runSeconds(1.3);  // the needle's move, the barrel's wait and its move
    }
    void vialToSyringe(KR_ButtNeedleScene* room) {
        dragPoint(room->getVial(), anchorOf(room->getVial()), markerInWorld(room));
        director()->runSeconds(1.5);  // turn, move, the syringe's wait and its move into the vial
    }
    void drawUp(KR_ButtNeedleScene* room) {
        slidePlunger(room, room->plungerOutY() - 10);
        director()->runSeconds(3.2);  // out of the vial, back to the tray
    }
    void disinfect(KR_ButtNeedleScene* room) {
        dragPoint(room->getAlcoholCotton(), anchorOf(room->getAlcoholCotton()), markerInWorld(room));
        director()->runSeconds(2.4);  // on, turn, wipe with the mark's fade, off the left edge
    }
    void syringeOnSite(KR_ButtNeedleScene* room) {
        dragPoint(room->getNeedle(), anchorOf(room->getNeedle()), markerInWorld(room));
        director()->runSeconds(0.8);
    }
    // The push, its last move `seconds` of the clock after its first touch.
    void push(KR_ButtNeedleScene* room, double startClock, double seconds) {
        eng::Clock::setFixedTime(startClock);
        eng::Node* plunger = room->getPlunger();
        const eng::Vec2 from = worldCentre(plunger);
        down(from);
        const eng::Vec2 by =
            room->getBarrel()->convertToWorldSpace(eng::Vec2(plunger->getPosition().x, room->plungerInY() + 10)) -
            room->getBarrel()->convertToWorldSpace(plunger->getPosition());
        for (int i = 1; i <= 3; ++i) move(from + by * (i / 4.0f));
        eng::Clock::setFixedTime(startClock + seconds);
        move(from + by);
        up(from + by);
    }
    void injectionDone(KR_ButtNeedleScene* room) {
        syringeOnSite(room);
        push(room, halltest::kNow + 10.2, 1.2);
        director()->runSeconds(1.0);  // mark, wait, off the bottom right
    }
    void swabOnSite(KR_ButtNeedleScene* room) {
        dragPoint(room->getSwab(), anchorOf(room->getSwab()), markerInWorld(room));
        director()->runSeconds(0.9);  // on, turn, the panel opening
    }
    void playToStylePanel(KR_ButtNeedleScene* room) {
        barrelOntoTray(room);
        needleToBarrel(room);
        vialToSyringe(room);
        drawUp(room);
        disinfect(room);
        injectionDone(room);
        swabOnSite(room);
    }

    eng::RefPtr<KR_ButtNeedleScene> room_;  // kept after the result scene
};

}  // namespace room1test
