// A window resized after launch: the design size chosen at launch stays,
// fitted whole into the new frame with bars (letterbox), and frame pixels
// map to design points through the same fit, so a touch lands on what is
// drawn under it.
#include <gtest/gtest.h>

#include "RenderSupport.h"
#include "eng/Director.h"
#include "eng/Node.h"

using namespace eng;
using rendertest::GLTest;
using rendertest::HarnessTest;

namespace {

struct FitCase {
    const char* what;
    Size frame;     // the resized frame (launched at 640 x 960: design 320 x 480)
    Rect viewport;  // pixels, origin bottom-left
};
[[maybe_unused]] void PrintTo(const FitCase& c, std::ostream* os) { *os << c.what; }

const FitCase kFitCases[] = {
    {"wider frame gets bars left and right", {1000, 960}, {180, 0, 640, 960}},
    {"taller frame gets bars above and below", {640, 1400}, {0, 220, 640, 960}},
    {"smaller frame of the same shape has no bars", {320, 480}, {0, 0, 320, 480}},
    {"square frame scales down to its height", {333, 333}, {55, 0, 222, 333}},
    {"the launch size again is the whole frame", {640, 960}, {0, 0, 640, 960}},
};

class Letterbox : public HarnessTest, public ::testing::WithParamInterface<FitCase> {};

TEST_P(Letterbox, KeepsTheDesignSizeAndMapsFramePixelsThroughTheFit) {
    const FitCase& c = GetParam();
    Director* d = director();
    d->setFrameSize(640, 960);
    EXPECT_EQ(d->getWinSize(), Size(320, 480));
    EXPECT_EQ(d->getViewportInPixels(), Rect(0, 0, 640, 960));

    d->resizeFrame(c.frame.width, c.frame.height);
    EXPECT_EQ(d->getWinSize(), Size(320, 480)) << "the layout's size never changes";
    EXPECT_EQ(d->getFrameSize(), c.frame);
    const Rect v = d->getViewportInPixels();
    EXPECT_EQ(v, c.viewport);
    const float scale = c.viewport.size.width / 320;
    EXPECT_FLOAT_EQ(d->getFrameScale(), scale);

    // Frame pixels are counted from the top, as the window gives them.
    const float top = c.frame.height - v.getMaxY();
    const Vec2 topLeft = d->convertFrameToView(Vec2(v.getMinX(), top));
    EXPECT_NEAR(topLeft.x, 0, 1e-3);
    EXPECT_NEAR(topLeft.y, 0, 1e-3);
    const Vec2 bottomRight = d->convertFrameToView(Vec2(v.getMaxX(), top + v.size.height));
    EXPECT_NEAR(bottomRight.x, 320, 1e-3);
    EXPECT_NEAR(bottomRight.y, 480, 1e-3);
    const Vec2 middle = d->convertToGL(d->convertFrameToView(Vec2(v.getMidX(), top + v.size.height / 2)));
    EXPECT_NEAR(middle.x, 160, 1e-3);
    EXPECT_NEAR(middle.y, 240, 1e-3);
    // A point on a bar lies outside the design.
    if (v.getMinX() > 0) EXPECT_LT(d->convertFrameToView(Vec2(v.getMinX() / 2, top)).x, 0);
    if (top > 0) EXPECT_LT(d->convertFrameToView(Vec2(v.getMinX(), top / 2)).y, 0);
}

INSTANTIATE_TEST_SUITE_P(Frames, Letterbox, ::testing::ValuesIn(kFitCases), rendertest::ByWhat());

TEST_F(HarnessTest, ANewLaunchSizeChoosesTheDesignAgainAndBadSizesAreIgnored) {
    Director* d = director();
    d->setFrameSize(640, 960);
    d->resizeFrame(1000, 960);
    d->resizeFrame(0, 500);
    d->resizeFrame(-3, -3);
    EXPECT_EQ(d->getFrameSize(), Size(1000, 960));
    EXPECT_TRUE(harness->log().contains("resizeFrame"));
    d->setFrameSize(480, 480);  // a launch: the frame chooses the design size
    EXPECT_EQ(d->getWinSize(), Size(320, 320));
    EXPECT_EQ(d->getViewportInPixels(), Rect(0, 0, 480, 480));
}

// Drawn for real: after the resize the design fills only the fitted part,
// the bars show the clear colour, and a touch at a frame pixel reaches the
// node drawn there.
class TouchProbe : public Layer {
public:
    static TouchProbe* create() { return createAutoreleased<TouchProbe>(); }
    bool init() override {
        if (!Layer::init()) return false;
        setTouchMode(TouchMode::Targeted);
        setTouchEnabled(true);
        return true;
    }
    bool onTouchBegan(Touch* touch) override {
        at = touch->getLocation();
        ++began;
        return true;
    }
    Vec2 at;
    int began = 0;
};

TEST_F(GLTest, ResizedFrameDrawsTheDesignInsideBars) {
    Director* d = director();
    d->setFrameSize(320, 480);
    d->setClearColor(Color4F(0, 0, 0, 1));
    Scene* scene = Scene::create();
    scene->addChild(ColorLayer::create(Color4B(250, 30, 30, 255)));
    // A marker in the design's top-left corner.
    auto* corner = ColorLayer::create(Color4B(30, 30, 250, 255), 20, 20);
    corner->setPosition(Vec2(0, 460));
    scene->addChild(corner);
    TouchProbe* probe = TouchProbe::create();
    scene->addChild(probe);
    harness->run(scene);

    d->resizeFrame(480, 480);  // design 320 x 480 at scale 1, bars of 80 px left and right
    ASSERT_EQ(d->getViewportInPixels(), Rect(80, 0, 320, 480));
    d->stepFrame();
    const rendertest::Pixels screen = rendertest::readScreen();
    ASSERT_EQ(screen.width, 480);
    ASSERT_EQ(screen.height, 480);
    EXPECT_TRUE(rendertest::near(screen.at(40, 240), Color4B(0, 0, 0, 255), 2)) << "left bar";
    EXPECT_TRUE(rendertest::near(screen.at(440, 240), Color4B(0, 0, 0, 255), 2)) << "right bar";
    EXPECT_TRUE(rendertest::near(screen.at(240, 240), Color4B(250, 30, 30, 255), 2)) << "the design";
    EXPECT_TRUE(rendertest::near(screen.at(90, 470), Color4B(30, 30, 250, 255), 2)) << "its top-left corner";
    EXPECT_TRUE(rendertest::near(screen.at(110, 470), Color4B(250, 30, 30, 255), 2));

    // The frame pixel of the corner marker (from the top) is the design's
    // point under it.
    d->tap(d->convertToGL(d->convertFrameToView(Vec2(90, 10))));
    EXPECT_EQ(probe->began, 1);
    EXPECT_NEAR(probe->at.x, 10, 1e-3);
    EXPECT_NEAR(probe->at.y, 470, 1e-3);
}

}  // namespace
