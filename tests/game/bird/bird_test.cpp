// The bird flight through the real scene: the glide behind the tap hint,
// holding to climb, the ceiling, contacts with hearts, balloons and thunder
// clouds, losing control, the ground that ends it, the result and the
// camera on a scaled window.
#include <cmath>
#include <vector>

#include "support/MiniGamePlay.h"
#include "minigames/birdfly/MiniGameBirdFlyScene.h"

namespace {

// Flies the bird through the real scene frame by frame and checks what a step leaves in the public
// fields of the scene, its world and the bird. open() fills the three pointers, and startFlight()
// calls it, taps the hint away and expects state 0, so a test needs one of them before it uses the
// other helpers. Tests then write positions, speeds, the next spawn point or the clock, step
// frames and read the result. The state is -1 behind the hint, 0 in flight and 2 once the bird is
// down.
class BirdFlight : public gametest::MiniGamePlay {
protected:
    MiniGameBirdFlyScene* open() {
        game = openGame<MiniGameBirdFlyScene>(3);
        if (game) {
            world = game->getWorld();
            bird = world->getBird();
        }
        return game;
    }
    void startFlight() {
        ASSERT_NE(open(), nullptr);
        director()->runFrames(10);
        director()->tap(eng::Vec2(160, 240));
        director()->stepFrame();
        ASSERT_EQ(game->state, 0);
        ASSERT_EQ(bird->state, Bird::kFlying);
    }
    // An element of `kind` placed at the bird plus `offset`, updating.
    BirdFlyElement* place(int kind, const char* picture, eng::Vec2 offset) {
        BirdFlyElement* e = BirdFlyElement::create(kind, MiniGameUtil::getBirdFlyPath(picture), game);
        EXPECT_NE(e, nullptr);
        if (!e) return nullptr;
        // With no vertical speed of its own the element stays at the offset the test chose.
        e->ySpeed = 0;
        e->setPosition(bird->getPosition() + offset);
        world->addChild(e, 1);
        // Contacts are looked for in the element's own update, so without this the bird would pass
        // through it.
        e->scheduleUpdate();
        return e;
    }
    // Keeps the bird in the middle of the sky, away from the ground and ceiling.
    void keepAloft() {
        bird->setPositionY(240);
        bird->ySpeed = 0;
    }

    MiniGameBirdFlyScene* game = nullptr;
    BirdFlyGameLayer* world = nullptr;
    Bird* bird = nullptr;
};

TEST_F(BirdFlight, BehindTheTapHintTheBirdGlidesAtHalfHeightAndNothingRuns) {
    ASSERT_NE(open(), nullptr);
    EXPECT_EQ(game->state, -1);
    const eng::Vec2 start = bird->getPosition();
    director()->runFrames(100);
    // The glide covers 2 points a frame, 200 in 100 frames; the tolerance allows one frame more or
    // less.
    EXPECT_NEAR(bird->getPositionX() - start.x, 200, 2.01f);
    EXPECT_FLOAT_EQ(bird->getPositionY(), 240);
    EXPECT_EQ(game->framesPlayed, 0);
    EXPECT_TRUE(findAll<BirdFlyElement>(world).empty()) << "nothing spawns";
    bird->setPositionY(5);
    director()->stepFrame();
    EXPECT_EQ(game->state, -1) << "the ground cannot end the glide";
}

TEST_F(BirdFlight, TheScoreCountsFromTheStartXSixteenAtTheTap) {
    startFlight();
    // The scroll at the tap: the camera kept the bird 80 points in, so the
    // flight starts at 80 / 10, doubled (a frame or two of flight on top).
    EXPECT_NEAR(bird->getPositionX() - game->startX, 80, 10);
    EXPECT_EQ(game->score, 16);
}

TEST_F(BirdFlight, HoldingClimbsTwoAndAHalfAFrameLettingGoSlowsByAHalf) {
    startFlight();
    keepAloft();
    down(eng::Vec2(160, 240));
    EXPECT_TRUE(world->holding);
    float y = bird->getPositionY();
    for (int i = 0; i < 5; ++i) {
        // Each frame is measured against the one before, so a climb that gathers speed would fail
        // even if its average were 2.5.
        director()->stepFrame();
        EXPECT_NEAR(bird->getPositionY() - y, 2.5f, 0.001f);
        y = bird->getPositionY();
    }
    up(eng::Vec2(160, 240));
    EXPECT_FALSE(world->holding);
    // Read after the release, so the half point is counted from whatever speed letting go has
    // left.
    const float speed = bird->ySpeed;
    director()->stepFrame();
    EXPECT_FLOAT_EQ(bird->ySpeed, speed - 0.5f);
}

TEST_F(BirdFlight, TheCeilingLetsGoOfTheFingerStillDown) {
    startFlight();
    down(eng::Vec2(160, 240));
    // On a window 480 high this is y 361. The test sends no release, so `holding` can turn false
    // only through the world's own check of the height.
    bird->setPositionY(director()->getWinSize().height - 100 - 19);
    director()->runFrames(2);
    EXPECT_FALSE(world->holding);
}

struct ContactCase {
    const char* name;
    int kind;
    const char* picture;
    // At 1.0 the two pictures would just meet edge to edge; with half summed widths of 50, a reach
    // of 0.8 puts the centres 40 apart.
    float reach;  // offset as a share of the half summed widths
    bool touches;
    // In frames, added to framesOfPlay, the length of the game; framesPlayed is the count that
    // runs up towards it.
    int clockChange;
    const char* sound;
};

class Contact : public BirdFlight, public ::testing::WithParamInterface<ContactCase> {};

TEST_P(Contact, ChangesTheClockAndTheBirdAsItsKindSays) {
    const ContactCase& c = GetParam();
    startFlight();
    for (BirdFlyElement* e : findAll<BirdFlyElement>(world)) e->removeFromParent();
    // A spawn point this far ahead keeps new groups out, so the placed element is the one thing
    // the bird can meet.
    world->nextSpawn = 1e9f;
    keepAloft();
    // Made just to measure its picture; it is not added to the world and takes no part in the
    // contact.
    BirdFlyElement* probe = BirdFlyElement::create(c.kind, MiniGameUtil::getBirdFlyPath(c.picture), game);
    ASSERT_NE(probe, nullptr);
    const float halfWidths = (probe->getPicture()->getContentSize().width + bird->getPicture()->getContentSize().width) / 2;
    // One frame of flight moves the bird 3.5 to the right before the element looks.
    BirdFlyElement* e = place(c.kind, c.picture, eng::Vec2(halfWidths * c.reach + 3.5f, 0));
    ASSERT_NE(e, nullptr);
    // A touched element leaves its parent, which could free it while the checks below still ask
    // for its parent. The release at the end balances this.
    e->retain();
    const int clock = game->framesOfPlay;
    director()->stepFrame();
    EXPECT_EQ(game->framesOfPlay - clock, c.touches ? c.clockChange : 0);
    EXPECT_EQ(effectCount(c.sound), c.touches ? 1 : 0);
    // Either balloon throws the bird up at speed 9. The range 7.99 to 9.01 accepts the throw
    // whether or not the slowing by a half has already been applied in the same frame.
    if (c.touches && (c.kind == BirdFlyElement::kWhiteBalloon || c.kind == BirdFlyElement::kBlackBalloon))
        EXPECT_NEAR(bird->ySpeed, 9 - 0.5f, 0.51f);
    if (c.kind == BirdFlyElement::kThunderCloud && c.touches) {
        EXPECT_NE(e->getParent(), nullptr) << "a hit thunder cloud stays";
        EXPECT_FALSE(world->touchAllowed);
        EXPECT_FLOAT_EQ(bird->xSpeed, 0);
        EXPECT_EQ(pictureOf(bird->getPicture()), "n4.png");
    } else {
        // One comparison serves both outcomes: a touched element must be gone and a missed one
        // must still be there.
        EXPECT_EQ(e->getParent() == nullptr, c.touches);
    }
    e->release();
}

// At eight tenths of the half widths a heart is still caught while a white balloon and a thunder
// cloud are missed, so hearts have the longer reach. The missed rows name the sound that must stay
// silent.
INSTANTIATE_TEST_SUITE_P(
    Kinds, Contact,
    ::testing::Values(ContactCase{"heartNear", 0, "xin.png", 0.8f, true, 180, "WhackBoo_time.mp3"},
                      ContactCase{"whiteNear", 1, "qiqiu1.png", 0.5f, true, 60, "WhackBoo_normal.mp3"},
                      ContactCase{"whiteAtEightTenths", 1, "qiqiu1.png", 0.8f, false, 0, "WhackBoo_normal.mp3"},
                      ContactCase{"blackNear", 2, "qiqiu2.png", 0.5f, true, -180, "WhackBoo_baohu.mp3"},
                      ContactCase{"thunderNear", 3, "wuyun.png", 0.5f, true, 0, "WhackBoo_boom.mp3"},
                      ContactCase{"thunderAtEightTenths", 3, "wuyun.png", 0.8f, false, 0, "WhackBoo_boom.mp3"}),
    [](const ::testing::TestParamInfo<ContactCase>& info) { return std::string(info.param.name); });

TEST_F(BirdFlight, ABlackBalloonThatPutsTheClockBelowTheFramesPlayedTakesControlAtOnce) {
    startFlight();
    keepAloft();
    world->nextSpawn = 1e9f;
    // The balloon takes 180 frames from the 100 left, so the limit jumps about 80 frames behind
    // the count without the two ever being equal. A check for equality alone would miss the end.
    game->framesOfPlay = game->framesPlayed + 100;
    place(BirdFlyElement::kBlackBalloon, "qiqiu2.png", eng::Vec2(3.5f, 0));
    director()->stepFrame();
    ASSERT_LT(game->framesOfPlay, game->framesPlayed);
    director()->stepFrame();
    EXPECT_FALSE(world->touchAllowed) << "control lost";
    down(eng::Vec2(160, 240));
    EXPECT_FALSE(world->holding);
}

TEST_F(BirdFlight, WhenTheClockRunsOutTheBirdSinksAndTheGroundEndsTheGame) {
    startFlight();
    world->nextSpawn = 1e9f;
    down(eng::Vec2(160, 240));
    // Three frames are left while the finger is down, so the end of the clock has to let go of it
    // as well as block new touches.
    game->framesOfPlay = game->framesPlayed + 3;
    director()->runFrames(3);
    EXPECT_FALSE(world->touchAllowed);
    EXPECT_FALSE(world->holding);
    int frames = 0;
    // The limit of 300 frames turns a bird that does not land into a failed check instead of an
    // endless loop.
    while (game->state == 0 && frames < 300) {
        director()->stepFrame();
        ++frames;
    }
    EXPECT_EQ(game->state, 2) << "the bird is down and the panel up";
    EXPECT_EQ(bird->state, Bird::kDown);
    const int score = game->score;
    EXPECT_GT(score, 16);
    MiniGameResult* board = pressGameOverOk();
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->getScore(), score);
    // The prize is cut down to a whole number: a score of 200 gives 200 * 20 / 2500 = 1.6, so 1.
    EXPECT_EQ(board->getPrize(), static_cast<int>(score * (20.f / 2500)));
    EXPECT_EQ(stored("GAME_SIX_HIGHSCORE"), score);
}

TEST_F(BirdFlight, GroupsComeAheadOfTheBirdOnceItPassesTheNextSpawn) {
    startFlight();
    keepAloft();
    // One point behind the bird, so the next frame already finds the spawn point passed.
    world->nextSpawn = bird->getPositionX() - 1;
    director()->stepFrame();
    const auto elements = findAll<BirdFlyElement>(world);
    ASSERT_GE(elements.size(), 1u);
    ASSERT_LE(elements.size(), 2u) << "hearts before the second stage";
    for (BirdFlyElement* e : elements) {
        EXPECT_EQ(e->getKind(), BirdFlyElement::kHeart);
        // A group starts at least 0.8 of the 320 width, 256 points, ahead; the 4 allows for the
        // 3.5 the bird flies on in the same frame.
        EXPECT_GE(e->getPositionX(), bird->getPositionX() + 0.8f * 320 - 4);
    }
    // The next spawn point lies about 150 points or more beyond the last element, which keeps
    // groups apart.
    EXPECT_GT(world->nextSpawn, elements.back()->getPositionX() + 149);
}

// The group that comes by how far the bird has flown (the stage) and the
// draw r in 1..99.
struct GroupCase {
    int stage;  // 2, 3 or 4 (1 draws nothing)
    uint32_t r;
    int kind;
};

class Groups : public BirdFlight, public ::testing::WithParamInterface<GroupCase> {};

TEST_P(Groups, TheStageAndTheDrawChooseTheKind) {
    const GroupCase& c = GetParam();
    startFlight();
    keepAloft();
    for (BirdFlyElement* e : findAll<BirdFlyElement>(world)) e->removeFromParent();
    const float x = bird->getPositionX();  // the world looks before the bird moves
    // Stage starts up to the wanted one are put behind the bird and the rest 1000 points ahead.
    // Stage 3, for example, gives x - 30, x - 20 and x + 1000.
    world->stage2Start = c.stage >= 2 ? x - 30 : x + 1000;
    world->stage3Start = c.stage >= 3 ? x - 20 : x + 1000;
    world->stage4Start = c.stage >= 4 ? x - 10 : x + 1000;
    world->nextSpawn = x - 1;
    // The scripted value is the first draw of the frame, so it is the one that has to settle the
    // kind of the whole group.
    eng::Random::getInstance().scriptU32({c.r});
    director()->stepFrame();
    const auto elements = findAll<BirdFlyElement>(world);
    ASSERT_FALSE(elements.empty());
    for (BirdFlyElement* e : elements) EXPECT_EQ(e->getKind(), c.kind) << "r " << c.r;
}

// The rows sit on both sides of each border. Stage 2 gives white balloons above 40, else hearts;
// stage 3 black above 50, white from 26, else hearts; stage 4 thunder above 60, black from 41,
// white from 21, else hearts.
INSTANTIATE_TEST_SUITE_P(
    Table, Groups,
    ::testing::Values(GroupCase{2, 41, BirdFlyElement::kWhiteBalloon}, GroupCase{2, 40, BirdFlyElement::kHeart},
                      GroupCase{3, 51, BirdFlyElement::kBlackBalloon}, GroupCase{3, 50, BirdFlyElement::kWhiteBalloon},
                      GroupCase{3, 26, BirdFlyElement::kWhiteBalloon}, GroupCase{3, 25, BirdFlyElement::kHeart},
                      GroupCase{4, 61, BirdFlyElement::kThunderCloud}, GroupCase{4, 60, BirdFlyElement::kBlackBalloon},
                      GroupCase{4, 41, BirdFlyElement::kBlackBalloon}, GroupCase{4, 40, BirdFlyElement::kWhiteBalloon},
                      GroupCase{4, 21, BirdFlyElement::kWhiteBalloon}, GroupCase{4, 20, BirdFlyElement::kHeart}));

TEST_F(BirdFlight, CloudsAndHillsLeftBehindComeBackBeyondTheLastOne) {
    startFlight();
    keepAloft();
    std::vector<BirdFlyElement*> background = findAll<BirdFlyElement>(game->getMiddleLayer());
    ASSERT_GE(background.size(), 6u) << "three to five clouds and as many hills";
    BirdFlyElement* cloud = nullptr;
    for (BirdFlyElement* e : background)
        if (e->getKind() == BirdFlyElement::kCloud) cloud = e;
    ASSERT_NE(cloud, nullptr);
    // Taken before the frame, because the returning cloud moves cloudEnd to its own place.
    const float end = game->cloudEnd;
    // Far left of the screen.
    cloud->setPositionX(-game->getMiddleLayer()->getPositionX() - 400);
    director()->stepFrame();
    // The gap is half to one whole width of 320 beyond the old end, and the height 0.4 to 0.6 of
    // 480.
    EXPECT_GE(cloud->getPositionX(), end + 160);
    EXPECT_LE(cloud->getPositionX(), end + 320);
    EXPECT_FLOAT_EQ(game->cloudEnd, cloud->getPositionX());
    EXPECT_GE(cloud->getPositionY(), 192);
    EXPECT_LE(cloud->getPositionY(), 288);
}

TEST_F(BirdFlight, OnAFourByThreeWindowTheBirdKeepsItsScreenXOver2000Points) {
    restart(windowOf(768, 1024));
    startFlight();
    // The width stays 320, so the height is 320 * 1024 / 768 = 426.67 and the world is scaled by
    // about 0.889.
    ASSERT_NEAR(director()->getWinSize().height, 426.67f, 0.01f);
    ASSERT_NEAR(world->getScale(), 426.67f / 480, 0.001f);
    const float startX = bird->getPositionX();
    while (bird->getPositionX() - startX < 2000) {
        keepAloft();
        // Pushed ahead on each pass, so the clock cannot run out in the more than 500 frames that
        // 2000 points take.
        game->framesOfPlay = game->framesPlayed + 600;
        for (BirdFlyElement* e : findAll<BirdFlyElement>(world)) e->removeFromParent();
        director()->stepFrame();
        const eng::Vec2 onScreen = world->convertToWorldSpace(bird->getPosition());
        // The camera may lag by one frame of flight, 3.5 points in the world and about 3.1 on this
        // screen.
        ASSERT_NEAR(onScreen.x, 80, 3.5f * world->getScale() + 0.01f) << "at bird x " << bird->getPositionX();
    }
    // The middle layer scrolls at a quarter of the world's pace, which makes it look farther away.
    EXPECT_NEAR(game->getMiddleLayer()->getPositionX(), world->getPositionX() * 0.25f, 0.01f);
}

}  // namespace
