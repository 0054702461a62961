// A walk through the colouring book as a child takes it, drawn for real and
// photographed: the result scene, the book over the patient, pencil
// scribbles, stamps and a rubbed-out patch, back to the result scene with
// the drawing on the picture, and a second visit that carries on from it.
#include "DrawingFixture.h"

namespace {

using namespace BriselDraw;
using drawingtest::Texels;

class Walk : public drawingtest::DrawingTest {};

TEST_F(Walk, ColoursThePatientAndBringsTheDrawingBack) {
    if (!gl()) GTEST_SKIP() << "no EGL here";
    KR_DisplayScene* result = openResult(1);
    ASSERT_NE(result, nullptr);
    wait(2.5);
    checkedScreenshot(output_, "01-result.png", 20, 320, 480);

    press(result->getDrawItem());
    wait(0.2);
    DrawScene* layer = book();
    ASSERT_NE(layer, nullptr);
    checkedScreenshot(output_, "02-book.png", 20, 320, 480);

    // Scribbles across the patient with the pencil.
    for (int row = 0; row < 6; ++row) {
        const float y = 150 + 25 * row;
        drag({70, y}, {250, y + 12}, 8);
    }
    // A highlighter stroke in light blue, picked in the pen picker.
    tapOn(layer->getDrawTopBar()->getPenButton());
    wait(0.6);
    auto* pens = dynamic_cast<DrawPensMenu*>(layer->getOpenPopLayer()->getSubNode());
    ASSERT_NE(pens, nullptr);
    tapOn(pens->getPenTypeSegmentedControl()->getLightPenButton());
    checkedScreenshot(output_, "02a-pen-picker.png", 20, 320, 480);
    tapOn(pens->getDrawPensListLayer()->cellAt(12));
    wait(0.6);
    EXPECT_EQ(layer->getPenType(), 1);
    EXPECT_EQ(layer->getOpenPopLayer(), nullptr);
    drag({60, 120}, {260, 120}, 8);

    // Three stamps of the fifth kind, picked in the stamp picker.
    tapOn(layer->getDrawTopBar()->getStampButton());
    wait(0.6);
    checkedScreenshot(output_, "03a-stamp-picker.png", 20, 320, 480);
    auto* stamps = dynamic_cast<DrawStampsMenu*>(layer->getOpenPopLayer()->getSubNode());
    ASSERT_NE(stamps, nullptr);
    tapOn(stamps->getDrawStampsListLayer()->cellAt(4));
    wait(0.6);
    EXPECT_EQ(layer->getStampIndex(), 4);
    for (float x : {80.f, 160.f, 240.f}) {
        down({x, 340});
        up({x, 340});
    }
    // A rubbed-out patch in the middle of the scribbles.
    tapOn(layer->getDrawTopBar()->getEraserButton());
    director()->stepFrame();
    for (int row = 0; row < 3; ++row) drag({130, 190.f + 8 * row}, {190, 190.f + 8 * row}, 4);
    wait(0.1);
    checkedScreenshot(output_, "03-coloured.png", 20, 320, 480);
    const Texels inBook = screen();
    EXPECT_EQ(inBook.at(100, 150), (eng::Color4B(196, 0, 0, 255))) << "a scribble";

    press(layer->getBackItem());
    wait(0.2);
    ASSERT_EQ(running<KR_DisplayScene>(), result);
    checkedScreenshot(output_, "04-result-with-drawing.png", 20, 320, 480);
    // The book's picture hangs 29 points lower than the result scene's.
    auto* kept = dynamic_cast<eng::RenderTarget*>(result->getCoverNode());
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->getPosition(), result->getPictureNode()->getPosition()) << "lying on the picture";
    EXPECT_EQ(drawingtest::texelsOf(kept).at(100, 150 + 29), (eng::Color4B(196, 0, 0, 255)))
        << "the scribble on the picture";

    press(result->getDrawItem());
    wait(0.2);
    ASSERT_NE(book(), nullptr);
    // The second visit starts from the drawing, in place (the top bar shows
    // the pen again, so only the page is compared).
    const Texels again = screen();
    long differing = 0;
    for (int y = 0; y < 480 - 57; ++y)
        for (int x = 0; x < 320; ++x)
            if (!(again.at(x, y) == inBook.at(x, y))) ++differing;
    EXPECT_EQ(differing, 0);
    checkedScreenshot(output_, "05-second-visit.png", 20, 320, 480);
}

}  // namespace
