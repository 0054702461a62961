// The blood-cell viewer and its drifting cells: the field's cells and
// bubbles, their drift that never leaves the field, their breathing, the
// joystick that steers the lens, the machine sound and the back button.
#include <cmath>

#include "Room3Fixture.h"
#include "eng/Random.h"
#include "treatment/KR_SpriteClass.h"

namespace {

using room3test::Room3Test;

// Runs the viewer with a fixed random seed and reads its sprites. The drift and breathing tests
// use the class too, but put a single sprite on a plain layer and leave viewer_ null, so they must
// not call sprites().
class ViewerTest : public Room3Test {
protected:
    // The seed is set before the scene is created, so the cells laid out during creation are the
    // same on every run. A missing viewer is only recorded as a failure here; callers assert on
    // the result before they use it.
    KR_BloodTestScene* runViewer(long seed = 7) {
        eng::Random::getInstance().srand48(seed);
        eng::Scene* scene = KR_BloodTestScene::scene();
        viewer_ = find<KR_BloodTestScene>(scene);
        EXPECT_NE(viewer_, nullptr);
        harness_->run(scene);
        director()->stepFrame();
        return viewer_;
    }
    // Collected afresh on each call, in the order in which the search finds them. viewer_ must be
    // set first.
    std::vector<KR_SpriteClass*> sprites() { return findAll<KR_SpriteClass>(viewer_->getCellField()); }
    // A plain pointer that keeps nothing alive: use it only while the viewer's scene exists.
    KR_BloodTestScene* viewer_ = nullptr;
};

TEST_F(ViewerTest, TheFieldHoldsAsManyBubblesAsCellsOnAGridOfTenths) {
    // Several seeds, because the count is random: the range of 15 to 19 has to hold for each, and
    // the sprites have to number exactly twice the count.
    for (long seed : {1L, 7L, 12345L}) {
        KR_BloodTestScene* viewer = runViewer(seed);
        ASSERT_NE(viewer, nullptr);
        EXPECT_TRUE(loggedEvent("KR_BloodTestScene"));
        const int count = viewer->getBloodCellCount();
        EXPECT_GE(count, 15);
        EXPECT_LE(count, 19);
        const std::vector<KR_SpriteClass*> all = sprites();
        ASSERT_EQ(all.size(), static_cast<size_t>(2 * count));
        for (size_t i = 0; i < all.size(); ++i) {
            const std::string picture = pictureOf(all[i]);
            // Cells stand at even places and bubbles at odd ones. rfind with position 0 tests only
            // the start of the name, so any numbered picture of the right kind passes.
            EXPECT_EQ(picture.rfind(i % 2 == 0 ? "xibao" : "pao", 0), 0u) << picture;
        }
        EXPECT_EQ(viewer->getCellField()->getOpacity(), 0) << "the field's frame is not drawn";
    }
}

TEST_F(ViewerTest, TheCellsAndBubblesDriftButStayInsideTheField) {
    KR_BloodTestScene* viewer = runViewer();
    ASSERT_NE(viewer, nullptr);
    const eng::Size field = viewer->getCellField()->getContentSize();
    std::vector<eng::Vec2> start;
    for (KR_SpriteClass* sprite : sprites()) start.push_back(sprite->getPosition());
    // Both start beyond the expected range of about 0.8 to 1, so the first sprite read replaces
    // them.
    float minScale = 2, maxScale = 0;
    for (int tick = 0; tick < 200; ++tick) {  // 20 s
        director()->runSeconds(0.1);
        for (KR_SpriteClass* sprite : sprites()) {
            const eng::Vec2 p = sprite->getPosition();
            // The hundredth of a point allows for float rounding at the edges; positions on the
            // edge itself are allowed.
            ASSERT_GE(p.x, -0.01f);
            ASSERT_GE(p.y, -0.01f);
            ASSERT_LE(p.x, field.width + 0.01f);
            ASSERT_LE(p.y, field.height + 0.01f);
            minScale = std::min(minScale, sprite->getScale());
            maxScale = std::max(maxScale, sprite->getScale());
        }
    }
    int moved = 0;
    const std::vector<KR_SpriteClass*> now = sprites();
    for (size_t i = 0; i < now.size(); ++i)
        if (now[i]->getPosition() != start[i]) ++moved;
    // Only more than half must have moved, since a step that would leave the field is spent
    // standing still and a sprite may be back at its start.
    EXPECT_GT(moved, static_cast<int>(now.size()) / 2);
    EXPECT_GT(minScale, 0.78f);
    EXPECT_LT(maxScale, 1.02f);
    EXPECT_LT(minScale, 0.81f) << "they breathe";
}

// One drift step of a cell at `from` in a 100 x 100 parent with the draws
// scripted: the angle, then the time, dx and dy.
struct DriftCase {
    // The draws are raw random numbers: 35 gives 35 % 50 - 25 = 10 and 15 gives -10, so a cell at
    // (50, 50) ends at (60, 40).
    const char* name;
    eng::Vec2 from;
    long dxDraw, dyDraw;  // dx = draw % 50 - 25
    eng::Vec2 after;      // where the step has taken it
};

class Drift : public ViewerTest, public ::testing::WithParamInterface<DriftCase> {};

TEST_P(Drift, AStepThatWouldLeaveTheParentIsSpentStandingStill) {
    const DriftCase& c = GetParam();
    eng::Layer* layer = runSceneWithLayer();
    eng::Node* parent = eng::Node::create();
    parent->setContentSize(eng::Size(100, 100));
    layer->addChild(parent);
    KR_SpriteClass* cell = KR_SpriteClass::initSprite("xibao1.png");
    ASSERT_NE(cell, nullptr);
    EXPECT_FALSE(cell->isGrowing());
    cell->setPosition(c.from);
    // The first four numbers are the angle, the time, dx and dy of the step under test. The last
    // three script the following step: its draws of 25 give a move of 0, so the cell is still at
    // the first step's end when it is read after 1 s.
    eng::Random::getInstance().scriptLrand48({90, 0, c.dxDraw, c.dyDraw, 4, 25, 25});
    // Position and script must be ready by now: the cell takes its first draws as it is added, and
    // the angle of 90 can be read without a single frame run.
    parent->addChild(cell);
    EXPECT_FLOAT_EQ(cell->getRotation(), 90);
    director()->runSeconds(1.0);  // t = 1.0 s
    EXPECT_NEAR(cell->getPosition().x, c.after.x, 0.01f);
    EXPECT_NEAR(cell->getPosition().y, c.after.y, 0.01f);
}

// A step is taken whole or not at all. From (0, 0) the draws 0 and 30 mean (-25, +5), and y stays
// at 0 although it alone would fit. Reaching 100 exactly is allowed, while 95 + 10 = 105 is
// refused.
INSTANTIATE_TEST_SUITE_P(
    Room3, Drift,
    ::testing::Values(DriftCase{"inside", {50, 50}, 35, 15, {60, 40}},
                      DriftCase{"outOfTheCorner", {0, 0}, 0, 30, {0, 0}},
                      DriftCase{"inwardsFromTheCorner", {0, 0}, 45, 40, {20, 15}},
                      DriftCase{"ontoTheEdgeCounts", {90, 90}, 35, 35, {100, 100}},
                      DriftCase{"pastTheTopEdge", {50, 95}, 25, 35, {50, 95}}),
    [](const ::testing::TestParamInfo<DriftCase>& info) { return std::string(info.param.name); });

TEST_F(ViewerTest, BreathingSinksToJustUnderPointEightAndGrowsBackToJustOverOne) {
    eng::Layer* layer = runSceneWithLayer();
    KR_SpriteClass* cell = KR_SpriteClass::initSprite("pao1.png");
    ASSERT_NE(cell, nullptr);
    cell->setDuration(2);  // changes nothing
    layer->addChild(cell);
    float low = 1, high = 0;
    bool turnedUp = false;
    // scaleSprite is called by hand with no frames between, so the hundred steps do not depend on
    // the clock. They suffice for one way down and back up.
    for (int i = 0; i < 100; ++i) {
        const float before = cell->getScale();
        cell->scaleSprite();
        if (cell->getScale() > before) turnedUp = true;
        // The high mark counts only after the first growth, so it measures the way back up and not
        // the start.
        if (turnedUp) high = std::max(high, cell->getScale());
        low = std::min(low, cell->getScale());
    }
    // The turn comes after the limit is crossed, not on it: the low lies between 0.79 and 0.8, the
    // high between 1.0 and 1.011.
    EXPECT_LT(low, 0.8f);
    EXPECT_GT(low, 0.79f);
    EXPECT_GT(high, 1.0f);
    EXPECT_LT(high, 1.011f);
    EXPECT_EQ(KR_SpriteClass::initSprite("no-such-cell.png"), nullptr);
}

// --- joystick, lens, sound, back ----------------------------------------------------------------

TEST_F(ViewerTest, TheKnobStaysInItsRingAndSteersTheLensWithTheEyepiece) {
    KR_BloodTestScene* viewer = runViewer();
    ASSERT_NE(viewer, nullptr);
    TZTouchableSprite* knob = viewer->getJoystickKnob();
    ASSERT_NE(knob, nullptr);
    eng::Sprite* lens = viewer->getLens();
    const eng::Vec2 base = viewer->getControlLayer()->convertToWorldSpace(viewer->getJoystickBase()->getPosition());
    // The knob's position is in the base's space, so both points are turned into window points
    // before they are subtracted; 0 means the knob is centred.
    auto knobOff = [&] { return viewer->getJoystickBase()->convertToWorldSpace(knob->getPosition()) - base; };
    // These two limits explain the moves below: 5 points is under the dead zone of 7.75, 15 lies
    // between the two, and 40 is beyond the reach of 20.5.
    EXPECT_FLOAT_EQ(viewer->knobReach(), 20.5f);
    EXPECT_FLOAT_EQ(viewer->deadZone(), 7.75f);

    const eng::Vec2 from = worldCentre(knob);
    down(from);
    EXPECT_EQ(effectsPlayed().back(), "machine1.mp3");
    // 5 points left: inside the dead zone, the lens stays.
    move(from + eng::Vec2(-5, 0));
    // Read after the move but before the frames, since the lens is steered frame by frame while
    // the knob is held.
    const eng::Vec2 lensAt = lens->getPosition();
    director()->runFrames(3);
    EXPECT_EQ(lens->getPosition(), lensAt);
    // 15 points left: 6 points a frame to the left.
    move(from + eng::Vec2(-15, 0));
    const float x0 = lens->getPosition().x;
    // Two frames at 6 points each make the 12 points expected.
    director()->runFrames(2);
    EXPECT_NEAR(lens->getPosition().x, x0 - 12, 0.01f);
    EXPECT_EQ(viewer->getEyepiece()->getPosition(), lens->getPosition());
    // Out of the ring: the knob stays at its last place inside.
    move(from + eng::Vec2(-40, 0));
    // The move is refused, not shortened to the ring's edge: the knob stays at -15 and does not go
    // to -20.5.
    EXPECT_NEAR(knobOff().x, -15, 0.01f);
    // Back by 10: the knob follows by the same amount at once.
    move(from + eng::Vec2(-30, 0));
    // The knob adds the finger's last movement to its own place: -15 + 10 = -5, though the finger
    // itself is 30 points out. The next move, from -30 to -45, takes it to -20, just inside the
    // ring.
    EXPECT_NEAR(knobOff().x, -5, 0.01f);
    // Held far left for long: the lens stops at its bound.
    move(from + eng::Vec2(-45, 0));
    EXPECT_NEAR(knobOff().x, -20, 0.01f);
    director()->runSeconds(2);
    const float half = lens->getContentSize().width / 2;
    EXPECT_FLOAT_EQ(lens->getPosition().x, 5 + half);
    // Read before the release, so that it names the hum sounding at that moment; the stop calls
    // are then searched for this very id.
    const eng::SoundId last = viewer->getMachineEffectId();
    up(from + eng::Vec2(-45, 0));
    bool stopped = false;
    for (const eng::SoundCall& call : harness_->sound().callsOf("stopEffect"))
        if (call.id == last) stopped = true;
    EXPECT_TRUE(stopped) << "the last hum stops on release";
    // The released knob needs a moment to return to the middle of its ring.
    director()->runSeconds(0.4);
    EXPECT_NEAR(knobOff().x, 0, 0.01f);
    EXPECT_NEAR(knobOff().y, 0, 0.01f);
}

TEST_F(ViewerTest, TheHumRestartsWhileTheKnobIsHeld) {
    KR_BloodTestScene* viewer = runViewer();
    ASSERT_NE(viewer, nullptr);
    down(worldCentre(viewer->getJoystickKnob()));
    director()->runSeconds(3.2);
    int hums = 0;
    // Adds 1 for each match. The three hums are the one at the touch and two restarts within 3.2
    // s.
    for (const std::string& effect : effectsPlayed()) hums += effect == "machine1.mp3";
    EXPECT_EQ(hums, 3);
}

TEST_F(ViewerTest, TheBackButtonWaitsATenthOfASecondThenPopsTheViewer) {
    // An empty scene lies underneath, so that popping the viewer leaves one scene and does not
    // empty the stack.
    harness_->run(eng::Scene::create());
    director()->stepFrame();
    eng::Random::getInstance().srand48(3);
    director()->pushScene(KR_BloodTestScene::scene());
    director()->stepFrame();
    KR_BloodTestScene* viewer = running<KR_BloodTestScene>();
    ASSERT_NE(viewer, nullptr);
    EXPECT_FALSE(viewer->getBackItem()->isEnabled());
    // Together with the frame already run, this takes the clock past the tenth of a second for
    // which the button is disabled.
    director()->runSeconds(0.15);
    EXPECT_TRUE(viewer->getBackItem()->isEnabled());
    tapOn(viewer->getBackItem());
    director()->stepFrame();
    EXPECT_EQ(running<KR_BloodTestScene>(), nullptr);
    EXPECT_EQ(director()->getSceneCount(), 1u);
    EXPECT_EQ(effectsPlayed().back(), "main_button.wav");
}

TEST_F(ViewerTest, WithoutPicturesTheViewerStillStandsAndCanBeLeft) {
    // Must come before the scene is created, as the pictures are asked for while it is built.
    useNoArt();
    harness_->run(eng::Scene::create());
    director()->stepFrame();
    director()->pushScene(KR_BloodTestScene::scene());
    director()->runSeconds(0.5);
    EXPECT_EQ(director()->getSceneCount(), 2u);
    director()->popScene();
    director()->stepFrame();
    EXPECT_EQ(director()->getSceneCount(), 1u);
}

}  // namespace
