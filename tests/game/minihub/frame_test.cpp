// The frame's helpers and widgets: random numbers, layout anchors, the pop
// layer's touch shield and the picture-digit label.
#include <set>
#include <vector>

#include "MiniHubFixture.h"
#include "eng/Random.h"
#include "minigames/MiniGamePopLayer.h"

namespace {

using minihub::MiniHubTest;
using Frame = MiniHubTest;

// Each case queues raw 32-bit draws and checks two things: the answer and that the queue is empty
// afterwards. The second check pins the number of draws taken, so a range that needs no randomness
// has to leave the generator alone.
TEST_F(Frame, RandomIntKeepsItsDrawsAndNeverLoopsForever) {
    eng::Random& random = eng::Random::getInstance();
    struct Case {
        int lo, hi;
        std::vector<uint32_t> draws;
        int expected;
    };
    const Case cases[] = {
        {10, 99, {7, 105, 42}, 42},   // 7 and 5 are below 10: drawn again
        {3, 3, {0, 1, 2, 3}, 3},      // modulo 4 until it is 3
        {0, 99, {12345}, 45},
        {5, 2, {}, 5},                // an empty range answers its low end, drawing nothing
        {0, -1, {}, 0},
        {-3, 3, {9}, -1},             // below 0: -3 + 9 mod 7
        {-1, -1, {77}, -1},
    };
    for (const Case& c : cases) {
        random.resetForTests();
        random.scriptU32(c.draws);
        EXPECT_EQ(createRandomInt(c.lo, c.hi), c.expected) << c.lo << ".." << c.hi;
        EXPECT_EQ(random.scriptedU32Left(), 0u) << c.lo << ".." << c.hi << " took every scripted draw";
    }

    // A narrow range far from 0 ends after a bounded number of misses.
    random.resetForTests();
    // The raw 5 stays below 1000000 after the modulo, so every draw is a miss until the limit is
    // reached and the fallback answers low end plus draw modulo range size. That is 1000000 + 5 %
    // 3 = 1000002. All queued values are equal, so the result does not depend on which draw the
    // fallback uses.
    random.scriptU32(std::vector<uint32_t>(kMaxRandomDraws + 1, 5));
    EXPECT_EQ(createRandomInt(1000000, 1000002), 1000000 + 5 % 3);

    random.resetForTests();
    std::set<int> seen;
    // With even draws, a given value stays unseen in 5000 tries with a chance of 0.99^5000, about
    // 1.5e-22, so asking for all 100 values does not make the test flaky.
    for (int i = 0; i < 5000; ++i) {
        const int r = createRandomInt(0, 99);
        ASSERT_GE(r, 0);
        ASSERT_LE(r, 99);
        seen.insert(r);
    }
    EXPECT_EQ(seen.size(), 100u);
}

TEST_F(Frame, GlobalsStartEmptyAndNumbersReadAsText) {
    EXPECT_EQ(globle_GameId, -1);
    EXPECT_EQ(getCoin, 0);
    EXPECT_EQ(MiniGameUtil::convertIntToString(0), "0");
    EXPECT_EQ(MiniGameUtil::convertIntToString(-5), "-5");
    EXPECT_FLOAT_EQ(dynamicValue(3.5f), 3.5f);  // not a high-resolution device
    EXPECT_EQ(MiniGameUtil::getUICommonPath("bg.png"), "MiniGames/UICommon/bg.png");
    EXPECT_EQ(MiniGameUtil::getBirdFlyPath("a.png"), "MiniGames/BirdFly/a.png");
}

TEST_F(Frame, LayersAnchorToTheWindowEdges) {
    struct Case {
        int w, h;
        float fit, fill;
        eng::Vec2 top;
    };
    // Both windows are 320 points wide. 1080 x 1920 is 568.889 points high, so the width limits
    // the fit to 1 and 568.889 - 480 = 88.889 points are left below the layer. 768 x 1024 is
    // 426.667 high, which gives a fit of 426.667 / 480 = 0.8889 and side margins of (320 - 284.44)
    // / 2 = 17.78.
    const Case cases[] = {
        {1080, 1920, 1.f, 568.889f / 480, {0, 88.889f}},
        {768, 1024, 0.8889f, 1.f, {17.78f, 0}},
    };
    for (const Case& c : cases) {
        restart(windowOf(c.w, c.h));
        EXPECT_NEAR(MiniGameUtil::calculateFitScaleTimes(kMiniGameSizeDevice), c.fit, 1e-3) << c.w;
        EXPECT_NEAR(MiniGameUtil::calculateFillScaleTimes(kMiniGameSizeDevice), c.fill, 1e-3) << c.w;
        eng::Node* top = eng::Node::create();
        MiniGameUtil::scaleLayerToMiddleTop(top, kMiniGameSizeDevice);
        EXPECT_NEAR(top->getPosition().x, c.top.x, 0.05) << c.w;
        EXPECT_NEAR(top->getPosition().y, c.top.y, 0.05) << c.w;
        EXPECT_NEAR(top->getScale(), c.fit, 1e-3);
        eng::Node* bottom = eng::Node::create();
        MiniGameUtil::scaleLayerToLeftbottom(bottom, kMiniGameSizeDevice);
        EXPECT_EQ(bottom->getPosition(), eng::Vec2(0, 0));
    }
}

TEST_F(Frame, PopLayerSwallowsTouchesOnlyWhileItsTreeIsVisible) {
    eng::Layer* layer = runSceneWithLayer();
    gametest::Beneath* beneath = gametest::Beneath::create();
    layer->addChild(beneath);
    eng::Node* holder = eng::Node::create();
    layer->addChild(holder, 5);
    MINIGAMEUI::MiniGamePopLayer* pop = MINIGAMEUI::MiniGamePopLayer::create();
    ASSERT_NE(pop, nullptr);
    // The layer has to survive the first tap, because the second half of the test taps it again.
    pop->setIsSelfDismiss(false);
    holder->addChild(pop);
    director()->stepFrame();

    director()->tap(eng::Vec2(100, 100));
    EXPECT_TRUE(pop->isTouched());
    EXPECT_EQ(beneath->began, 0) << "swallowed";
    EXPECT_EQ(pop->getParent(), holder) << "self-dismiss off: it stays";

    // The parent is hidden, not the layer, whose own visible flag stays set. The shield therefore
    // has to look at its ancestors too.
    holder->setVisible(false);
    director()->tap(eng::Vec2(100, 100));
    EXPECT_EQ(beneath->began, 1) << "a hidden parent lets the touch through";
}

TEST_F(Frame, ImageLabelLaysItsPicturesOutByAlignment) {
    for (char c = '0'; c <= '9'; ++c) writePicture(std::string("d") + c + ".png", 20, 30);
    useGeneratedArt();
    MiniGameImageLabelSprite* label = MiniGameImageLabelSprite::node();
    label->mapDigits("d");
    // The last argument picks the alignment. Here 1 centres the row: three pictures of 20 make 60,
    // so the left edges start at -30 and step by 20.
    label->setTextWithSpace("120", 0, 0, 1);
    ASSERT_EQ(label->getSprites().size(), 3u);
    EXPECT_FLOAT_EQ(label->getSprites()[0]->getPosition().x, -30);
    EXPECT_FLOAT_EQ(label->getSprites()[1]->getPosition().x, -10);
    EXPECT_FLOAT_EQ(label->getSprites()[2]->getPosition().x, 10);
    EXPECT_EQ(label->getContentSize().width, 0);

    // Alignment 2 ends the row at the origin, so a single picture of 20 starts at -20. Reusing the
    // label also checks that shorter text drops the old pictures.
    label->setTextWithSpace("7", 0, 0, 2);
    ASSERT_EQ(label->getChildrenCount(), 1u) << "the surplus pictures go";
    EXPECT_FLOAT_EQ(label->getSprites()[0]->getPosition().x, -20);

    label->setTextWithSpace("4-2", 0, 0, 0);  // no picture for '-': left out
    EXPECT_EQ(label->getChildrenCount(), 2u);

    label->setTextWithSpace("", 0, 0, 0);
    EXPECT_EQ(label->getChildrenCount(), 0u);
}

}  // namespace
