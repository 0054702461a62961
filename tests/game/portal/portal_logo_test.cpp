// The portal logo through the real engine: where its nine letters stand in a
// row and along an arch, the wave of pops that runs across them, missing
// letter pictures, and the logo on the portal button with the generated art.
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "PortalFixture.h"
#include "eng/ControlButton.h"
#include "eng/NineSliceSprite.h"
#include "eng/Texture2D.h"
#include "kit/offers/VXzintuSprite.h"

namespace {

using portaltest::PortalTest;

// Checks where a logo's nine letter sprites stand, when each one pops and what reaches the screen.
// Layout tests create the logo, read its letters at once and compare them with places worked out
// by hand, in a row for radius 0 and on a circle otherwise. Timing tests put it on a running
// scene, since its actions start there, and sample every letter's scale frame by frame. The last
// tests draw the wave to pixels, leave letter pictures out, and fit the arch into a button.
struct Place {
    float x, y, rotation;
};

class PortalLogo : public PortalTest {
protected:
    // A logo on a running scene (its actions start when it enters the stage).
    VXzintuSprite* showLogo(float radius, float delay) {
        eng::Scene* scene = eng::Scene::create();
        // The arguments are the alpha offset, the radius (0 for a row) and the delay before the
        // wave in seconds.
        VXzintuSprite* logo = VXzintuSprite::create(0, radius, delay);
        if (!logo) return nullptr;
        logo->setPosition(eng::Vec2(160, 240));
        scene->addChild(logo);
        harness_->run(scene);
        return logo;
    }
    static void expectPlaces(const VXzintuSprite* logo, const std::vector<Place>& places) {
        // Guards the indexing below. A fatal failure returns from this helper only; the calling
        // test goes on.
        ASSERT_EQ(logo->getLetters().size(), places.size());
        for (size_t i = 0; i < places.size(); ++i) {
            const eng::Sprite* letter = logo->getLetters()[i];
            // The expected numbers are rounded to three decimals at most, hence the tolerance.
            EXPECT_NEAR(letter->getPositionX(), places[i].x, 0.01) << "letter " << i;
            EXPECT_NEAR(letter->getPositionY(), places[i].y, 0.01) << "letter " << i;
            EXPECT_NEAR(letter->getRotation(), places[i].rotation, 0.01) << "letter " << i;
        }
    }
};

TEST_F(PortalLogo, CreateKeepsItsArgumentsAndBuildsNineHiddenLettersInOrder) {
    writeLetters(20);
    VXzintuSprite* logo = VXzintuSprite::create(0.25f, 0, 1.4f);
    ASSERT_NE(logo, nullptr);
    EXPECT_FLOAT_EQ(logo->getOffsetAlpha(), 0.25f);
    EXPECT_FLOAT_EQ(logo->getRadius(), 0);
    EXPECT_FLOAT_EQ(logo->getAnimStartDelay(), 1.4f);
    EXPECT_EQ(logo->getAnchorPoint(), eng::Vec2(0.5f, 0.5f));
    ASSERT_EQ(logo->getLetters().size(), 9u);
    EXPECT_EQ(logo->getChildrenCount(), 9u);
    for (int i = 0; i < 9; ++i) {
        const eng::Sprite* letter = logo->getLetters()[i];
        EXPECT_EQ(letter->getParent(), logo);
        EXPECT_EQ(letter->getScale(), 0) << "invisible until its first pop";
        EXPECT_EQ(letter->getAnchorPoint(), eng::Vec2(0.5f, 0.5f));
        // The texture's name may carry a folder in front, so the picture is looked for within it.
        const std::string& picture = letter->getTexture()->getDebugName();
        EXPECT_NE(picture.find("zintu/" + std::to_string(i + 1) + ".png"), std::string::npos) << picture;
    }
    // A second call must not add another nine letters.
    logo->initSprite();  // built once
    EXPECT_EQ(logo->getChildrenCount(), 9u);
}

TEST_F(PortalLogo, InARowTheLettersOverlapByAFifthAndAreCentred) {
    writeLetters(20);
    VXzintuSprite* logo = VXzintuSprite::create(0, 0, 1.4f);
    ASSERT_NE(logo, nullptr);
    std::vector<Place> places;
    // Each 20-wide letter takes up 0.8 * 20 = 16, so the row is 144 long and begins at -72. The
    // first centre lies half a full letter further on, at -72 + 10 = -62, and the last at 66.
    for (int i = 0; i < 9; ++i) places.push_back({-62.f + 16.f * static_cast<float>(i), 0, 0});
    expectPlaces(logo, places);
}

// Each left edge lies 0.8 of the previous width after the one before, and the centre half of the
// letter's own full width beyond it. The second edge is at -93.6 + 8 = -85.6, so its centre is at
// -85.6 + 7 = -78.6.
TEST_F(PortalLogo, InARowLettersOfDifferentWidthsFollowEachOther) {
    const int widths[9] = {10, 14, 18, 22, 26, 30, 34, 38, 42};
    for (int n = 1; n <= 9; ++n) writePicture("zintu/" + std::to_string(n) + ".png", widths[n - 1], 28);
    VXzintuSprite* logo = VXzintuSprite::create(0, 0, 0);
    ASSERT_NE(logo, nullptr);
    // Total 0.8 x 234 = 187.2: the row starts at -93.6.
    expectPlaces(logo, {{-88.6f, 0, 0}, {-78.6f, 0, 0}, {-65.4f, 0, 0}, {-49.0f, 0, 0}, {-29.4f, 0, 0},
                        {-6.6f, 0, 0}, {19.4f, 0, 0}, {48.6f, 0, 0}, {81.0f, 0, 0}});
}

// The same lengths as in the row, divided by the radius: 144 / 100 = 1.44 rad in all, half of it
// less 10 / 100 for the first letter, then 16 / 100 = 0.16 rad, or 9.167 degrees, a step. Letters
// left of the top have negative rotation and those right of it positive, so the fifth, just past
// the top, has 1.146.
TEST_F(PortalLogo, AlongAnArchTheWordReadsOverTheTopAndLeansOutwards) {
    writeLetters(20);
    VXzintuSprite* logo = VXzintuSprite::create(0, 100, 1.4f);
    ASSERT_NE(logo, nullptr);
    // The arch spans 1.44 rad; the first letter stands at pi/2 + 0.62 rad.
    expectPlaces(logo, {{-58.104f, 81.388f, -35.523f},
                        {-44.395f, 89.605f, -26.356f},
                        {-29.552f, 95.534f, -17.189f},
                        {-13.954f, 99.022f, -8.021f},
                        {2.000f, 99.980f, 1.146f},
                        {17.903f, 98.384f, 10.313f},
                        {33.349f, 94.275f, 19.481f},
                        {47.943f, 87.758f, 28.648f},
                        {61.312f, 78.999f, 37.815f}});
    for (const eng::Sprite* letter : logo->getLetters()) {
        const float distance = std::hypot(letter->getPositionX(), letter->getPositionY());
        EXPECT_NEAR(distance, 100, 0.01) << "every letter stands on the circle";
    }
}

// A step is 0.4 times the sum of both neighbours' widths, over the radius. The first letter is
// 187.2 / 60 / 2 - 5 / 60 = 1.477 rad from the top, or 84.607 degrees; the next is 0.4 * (10 + 14)
// / 60 = 0.16 rad further on, at 75.439. This is not the rule of the row, where the same pair
// stands 10 apart and not 9.6.
TEST_F(PortalLogo, AlongAnArchEachStepUsesThePreviousAndTheCurrentWidth) {
    const int widths[9] = {10, 14, 18, 22, 26, 30, 34, 38, 42};
    for (int n = 1; n <= 9; ++n) writePicture("zintu/" + std::to_string(n) + ".png", widths[n - 1], 28);
    VXzintuSprite* logo = VXzintuSprite::create(0, 60, 0);
    ASSERT_NE(logo, nullptr);
    expectPlaces(logo, {{-59.734f, 5.639f, -84.607f},
                        {-58.073f, 15.084f, -75.439f},
                        {-53.563f, 27.037f, -63.216f},
                        {-44.545f, 40.196f, -47.937f},
                        {-29.639f, 52.168f, -29.603f},
                        {-8.571f, 59.385f, -8.212f},
                        {16.773f, 57.608f, 16.234f},
                        {41.480f, 43.352f, 43.736f},
                        {57.760f, 16.243f, 74.294f}});
}

// --- the wave of pops -----------------------------------------------------------------------

// What one letter did while the logo ran: when it first grew, when it first
// reached its peak of 2, and when it grew beyond 1 again in the next wave.
struct LetterTimes {
    // -1 means that the moment has not been seen yet.
    double firstGrow = -1, firstPeak = -1, secondGrow = -1;
    // Starts above the peak scale of 2, so the first sample replaces it.
    float minAfterFirstPop = 10, maxScale = 0;
};

std::vector<LetterTimes> recordWave(eng::Director* director, const VXzintuSprite* logo, double seconds) {
    std::vector<LetterTimes> times(logo->getLetters().size());
    const double dt = 1.0 / 60;
    // The small allowance keeps the last frame from being lost to rounding in the summed time.
    for (double t = dt; t <= seconds + 1e-9; t += dt) {
        director->stepFrame(dt);
        for (size_t i = 0; i < times.size(); ++i) {
            const float scale = logo->getLetters()[i]->getScale();
            LetterTimes& letter = times[i];
            letter.maxScale = std::max(letter.maxScale, scale);
            if (letter.firstGrow < 0 && scale > 0) letter.firstGrow = t;
            // Slightly under 2, so that a frame with a rounded peak value still counts.
            if (letter.firstPeak < 0 && scale >= 1.999f) letter.firstPeak = t;
            if (letter.firstPeak >= 0 && letter.secondGrow < 0) {
                // Covers the time from the first peak until the next wave, to show that a letter
                // rests at 1 and does not vanish again.
                letter.minAfterFirstPop = std::min(letter.minAfterFirstPop, scale);
                // Just after its peak a letter is still larger than 1 while it shrinks; the wait
                // of 0.15 s keeps that from being taken for the second pop.
                if (scale > 1.001f && t > letter.firstPeak + 0.15) letter.secondGrow = t;
            }
        }
    }
    return times;
}

TEST_F(PortalLogo, TheWaveRunsAcrossTheLettersAndRepeatsEveryDelayPlusATenthOfTheWordTimesEleven) {
    writeLetters(20);
    VXzintuSprite* logo = showLogo(36, 1.4f);
    ASSERT_NE(logo, nullptr);
    // Long enough for the last letter's second pop, which starts at 1.4 + 0.8 + 2.5 = 4.7 s.
    const std::vector<LetterTimes> times = recordWave(director(), logo, 5.2);
    const double frame = 1.0 / 60;
    for (int i = 0; i < 9; ++i) {
        const double pop = 1.4 + 0.1 * i;  // letter i pops 0.1 s after the one before it
        // Moments are seen only at whole frames, so they may be off by up to two of them.
        EXPECT_NEAR(times[i].firstGrow, pop, 2 * frame) << "letter " << i;
        EXPECT_NEAR(times[i].firstPeak, pop + 0.1, 2 * frame) << "letter " << i;
        EXPECT_NEAR(times[i].minAfterFirstPop, 1.0f, 1e-3) << "back to full size between the pops";
        EXPECT_NEAR(times[i].secondGrow, pop + 2.5, 2 * frame) << "the wave repeats every 2.5 s";
        EXPECT_LE(times[i].maxScale, 2.0f + 1e-3f);
    }
}

// With a delay of 0 the 2.5 s period shrinks to 1.1 s. The last letter first pops at 0.8 s and
// again at 0.8 + 1.1 = 1.9 s, within the 2.5 s recorded.
TEST_F(PortalLogo, WithoutAStartDelayTheWaveRepeatsEveryOnePointOneSeconds) {
    writeLetters(20);
    VXzintuSprite* logo = showLogo(0, 0);
    ASSERT_NE(logo, nullptr);
    const std::vector<LetterTimes> times = recordWave(director(), logo, 2.5);
    const double frame = 1.0 / 60;
    // The first letter has no wait at all and grows in the very first frame.
    EXPECT_NEAR(times[0].firstGrow, frame, 2 * frame);
    EXPECT_NEAR(times[8].firstGrow, 0.8, 2 * frame);
    EXPECT_NEAR(times[0].secondGrow, 1.1, 2 * frame);
    EXPECT_NEAR(times[8].secondGrow, 1.9, 2 * frame);
}

// --- what the screen shows -----------------------------------------------------------------------

// The window as drawn, rows bottom-up through lit(x, y).
struct Frame {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;  // rows top-down
    // The pixels are stored from the top, so y is turned over: in a picture 480 high, y = 240 is
    // row 239. All three colours must exceed 100. The point has to lie inside the picture, as
    // nothing checks it.
    bool lit(int x, int yUp) const {
        const uint8_t* p = &rgba[(static_cast<size_t>(height - 1 - yUp) * width + x) * 4];
        return p[0] > 100 && p[1] > 100 && p[2] > 100;
    }
};

TEST_F(PortalLogo, OnScreenTheLettersAppearOnlyAsTheWaveReachesThem) {
    eng::testing::HarnessOptions options;
    options.egl = true;
    // Starts the harness with a real drawing surface, which has to happen before the scene is
    // built; where none can be had the test is skipped.
    start(options);
    if (!harness_->hasGL()) GTEST_SKIP() << "no EGL display could be created here: pixel test skipped";
    writeLetters(20);  // plain light pictures on the black window
    VXzintuSprite* logo = showLogo(0, 1.4f);
    ASSERT_NE(logo, nullptr);
    // Every picture steps one more frame before it is read, so the clock is slightly ahead of the
    // runSeconds totals.
    auto draw = [&] {
        director()->stepFrame();
        Frame frame;
        director()->getRenderer().readPixels(frame.rgba, frame.width, frame.height);
        return frame;
    };
    // Centres in the row as screen columns: 98 for letter 0, then every 16 up to 226 for letter 8.
    auto letterX = [](int i) { return 160 - 62 + 16 * i; };

    Frame start = draw();
    ASSERT_EQ(start.width, 320);
    for (int i = 0; i < 9; ++i) EXPECT_FALSE(start.lit(letterX(i), 240)) << "letter " << i << " before the wave";

    director()->runSeconds(1.48);  // letter 0 near its peak of twice its size, the last not popped yet
    Frame popping = draw();
    EXPECT_TRUE(popping.lit(letterX(0), 240));
    // At about twice its size the 28-high letter reaches nearly 28 from its centre, so a point 20
    // above is covered; at its own size it would not be.
    EXPECT_TRUE(popping.lit(letterX(0), 240 + 20)) << "beyond its own half height of 14: it is grown";
    // The last letter's pop starts only at 1.4 + 0.8 = 2.2 s.
    EXPECT_FALSE(popping.lit(letterX(8), 240));

    // The last pop is over by now, and the next wave starts only at 1.4 + 2.5 = 3.9 s, so this
    // moment lies in the rest between them.
    director()->runSeconds(0.95);  // 2.45 s: every letter has popped and stands at its own size
    Frame settled = draw();
    for (int i = 0; i < 9; ++i) EXPECT_TRUE(settled.lit(letterX(i), 240)) << "letter " << i;
    EXPECT_FALSE(settled.lit(letterX(4), 240 + 20)) << "back to its own size";
    // The word runs from column 98 - 10 = 88 to 226 + 10 = 236; both points lie 5 beyond those
    // edges.
    EXPECT_FALSE(settled.lit(160 - 62 - 15, 240)) << "nothing left of the word";
    EXPECT_FALSE(settled.lit(160 + 66 + 15, 240)) << "nothing right of the word";
}

// --- missing letters --------------------------------------------------------------------------

TEST_F(PortalLogo, AMissingLetterIsLeftOutAndTheOthersCloseUp) {
    writeLetters(20);
    // Removed before the logo is created, because the pictures are looked up at that time.
    std::filesystem::remove(resources_ + "zintu/5.png");
    VXzintuSprite* logo = showLogo(0, 0.2f);
    ASSERT_NE(logo, nullptr);
    ASSERT_EQ(logo->getLetters().size(), 8u);
    EXPECT_TRUE(harness_->log().contains("zintu/5.png"));
    // Eight letters: total 128, the row from -64 in steps of 16.
    std::vector<Place> places;
    // The first centre is -64 + 10 = -54; no gap is left where the fifth letter would have stood.
    for (int i = 0; i < 8; ++i) places.push_back({-54.f + 16.f * static_cast<float>(i), 0, 0});
    expectPlaces(logo, places);
    director()->runSeconds(2);  // the wave runs over the eight
    EXPECT_FLOAT_EQ(logo->getLetters()[7]->getScale(), 1.0f);
}

// No pictures are written here, so all nine letters are left out. The logo is still created, and
// the clock runs past its 1.4 s delay to show that a wave over no letters does nothing.
TEST_F(PortalLogo, WithNoLetterPicturesTheLogoIsEmptyButHarmless) {
    VXzintuSprite* logo = showLogo(36, 1.4f);
    ASSERT_NE(logo, nullptr);
    EXPECT_TRUE(logo->getLetters().empty());
    EXPECT_EQ(logo->getChildrenCount(), 0u);
    director()->runSeconds(3);
}

// --- on the portal button, with the generated art -----------------------------------------------

TEST_F(PortalLogo, OnThePortalButtonTheArchFitsInsideTheSquarePicture) {
    useGeneratedArt();
    eng::NineSliceSprite* background = eng::NineSliceSprite::create("ui_start.png");
    eng::NineSliceSprite* highlighted = eng::NineSliceSprite::create("ui_start1.png");
    ASSERT_TRUE(background && highlighted);
    const eng::Size picture = background->getContentSize();
    // The start scene sizes the arch by the button's height, the result
    // scene by the picture's width: the same radius only for a square picture.
    ASSERT_GT(picture.width, 0);
    EXPECT_EQ(picture.width, picture.height);
    // Both button states must have one size, or the arch would fit one of them and not the other.
    EXPECT_EQ(highlighted->getContentSize(), picture);

    eng::ControlButton* button = eng::ControlButton::create(background);
    ASSERT_NE(button, nullptr);
    button->setBackgroundSpriteForState(highlighted, eng::ControlState::Highlighted);
    // Makes the button as large as its picture, so that the radius taken from the button's height
    // can be compared with one taken from the picture's width.
    button->setPreferredSize(picture);
    button->setZoomOnTouchDown(false);
    const eng::Size size = button->getContentSize();
    VXzintuSprite* logo = VXzintuSprite::create(0, 0.4f * size.height, 1.4f);
    ASSERT_NE(logo, nullptr);
    EXPECT_FLOAT_EQ(logo->getRadius(), 0.4f * picture.width);
    ASSERT_EQ(logo->getLetters().size(), 9u);
    // A child's position counts from the button's lower left corner, so half the size puts the
    // circle's centre in the middle of the button.
    logo->setPosition(eng::Vec2(size.width / 2, size.height / 2));
    button->addChild(logo);

    eng::Scene* scene = eng::Scene::create();
    button->setPosition(eng::Vec2(160, 240));
    scene->addChild(button);
    harness_->run(scene);
    // Between two waves: during a pop a letter's box would be up to twice as large, and the fit is
    // meant for letters at rest.
    director()->runSeconds(2.45);  // every letter has popped once and stands at full size
    for (const eng::Sprite* letter : logo->getLetters()) {
        ASSERT_FLOAT_EQ(letter->getScale(), 1.0f);
        const eng::Rect box = letter->getBoundingBox();  // in the logo's space, rotation included
        // The box is measured from the circle's centre; adding half the button's size turns it
        // into button coordinates, where the picture runs from 0 to its full size.
        EXPECT_GE(box.getMinX() + size.width / 2, 0);
        EXPECT_LE(box.getMaxX() + size.width / 2, size.width);
        EXPECT_GE(box.getMinY() + size.height / 2, 0);
        EXPECT_LE(box.getMaxY() + size.height / 2, size.height);
        EXPECT_GT(letter->getPositionY(), 0) << "the word reads over the top of the circle";
    }
}

}  // namespace
