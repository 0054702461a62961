// Nine-slice geometry without GL: which insets are used, where the slice
// edges land for a size, and the builders' answers for missing pictures.
// (The pixels are checked on EGL in ControlsPixelTest.)
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "ControlsSupport.h"
#include "eng/NineSliceSprite.h"
#include "eng/SpriteFrame.h"

using namespace eng;
using namespace controlstest;

namespace {

// `given` is the middle slice in picture pixels with y counted from the top, and the four caps are
// what it leaves over. On the 30 x 60 picture Rect(5, 8, 15, 40) leaves 5 left, 8 top, 30 - 5 - 15
// = 10 right and 60 - 8 - 40 = 12 bottom.
struct InsetCase {
    const char* what;
    Rect given;
    float left, top, right, bottom;  // expected, on a 30 x 60 picture
};
CONTROLSTEST_PRINT_BY_WHAT(InsetCase)

class NineSliceInsetTest : public ControlsTest, public ::testing::WithParamInterface<InsetCase> {};

TEST_P(NineSliceInsetTest, UsesTheGivenMiddleElseTheMiddleThird) {
    const InsetCase& c = GetParam();
    NineSliceSprite* sprite = NineSliceSprite::createWithTexture(blankTexture(30, 60), Rect(), c.given);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getOriginalSize(), Size(30, 60));
    EXPECT_EQ(sprite->getContentSize(), Size(30, 60)) << "the natural size until stretched";
    EXPECT_FLOAT_EQ(sprite->getInsetLeft(), c.left);
    EXPECT_FLOAT_EQ(sprite->getInsetTop(), c.top);
    EXPECT_FLOAT_EQ(sprite->getInsetRight(), c.right);
    EXPECT_FLOAT_EQ(sprite->getInsetBottom(), c.bottom);
}

// With no usable middle the caps fall back to a third of each side, 10 and 20, and a zero width
// discards the given height too. A middle that overhangs is cut to the picture: x from -4 to 96
// covers the whole width, so left and right are 0, while y from 50 to 80 leaves 50 on top and
// nothing below.
INSTANTIATE_TEST_SUITE_P(Insets, NineSliceInsetTest,
                         ::testing::Values(InsetCase{"none given", Rect(), 10, 20, 10, 20},
                                           InsetCase{"given", Rect(5, 8, 15, 40), 5, 8, 10, 12},
                                           InsetCase{"zero width means none", Rect(5, 8, 0, 40), 10, 20, 10, 20},
                                           InsetCase{"reaching beyond the picture", Rect(-4, 50, 100, 30), 0, 50, 0, 0}),
                         ByWhat());

// The x and y edges of the slices drawn (identity transform).
void sliceEdges(const NineSliceSprite* sprite, std::set<float>& xs, std::set<float>& ys, int& count) {
    // A full grid is three by three, so nine quads is the most that can be filled; only the first
    // `count` of them are read.
    Quad quads[9];
    count = sprite->buildQuads(AffineTransform::identity(), quads);
    for (int i = 0; i < count; ++i)
        for (const QuadVertex* v : {&quads[i].bl, &quads[i].br, &quads[i].tl, &quads[i].tr}) {
            // Neighbouring slices share their edges, and the set folds these into one sorted
            // entry. That works only if both slices give exactly the same float, so a gap or
            // overlap shows up as an extra edge.
            xs.insert(v->position.x);
            ys.insert(v->position.y);
        }
}

// `slices` is the number of columns times rows that have any extent, and `xs` and `ys` are the
// edges between them, so a grid of n columns lists n + 1 values of x.
struct SizeCase {
    const char* what;
    Size size;
    int slices;
    std::vector<float> xs, ys;
};
CONTROLSTEST_PRINT_BY_WHAT(SizeCase)

class NineSliceSizeTest : public ControlsTest, public ::testing::WithParamInterface<SizeCase> {};

// A 30 x 60 picture with caps 5 left, 10 right, 12 bottom, 8 top.
TEST_P(NineSliceSizeTest, CapsKeepTheirSizeAndShrinkOnlyWhenTheyDoNotFit) {
    NineSliceSprite* sprite = NineSliceSprite::createWithTexture(blankTexture(30, 60), Rect(), Rect(5, 8, 15, 40));
    sprite->setPreferredSize(GetParam().size);
    std::set<float> xs, ys;
    int count = 0;
    sliceEdges(sprite, xs, ys, count);
    EXPECT_EQ(count, GetParam().slices);
    // Vectors of floats compare exactly, without a tolerance, so the cases use sizes whose edges
    // come out as whole numbers.
    EXPECT_EQ(std::vector<float>(xs.begin(), xs.end()), GetParam().xs);
    EXPECT_EQ(std::vector<float>(ys.begin(), ys.end()), GetParam().ys);
}

// At 100 x 200 the right cap starts at 100 - 10 = 90 and the top cap at 200 - 8 = 192. At a width
// of 6 the caps of 5 + 10 = 15 shrink by 6 / 15 = 0.4 to 2 and 4; the middle column disappears,
// leaving 2 x 3 = 6 slices, and the height keeps its caps.
INSTANTIATE_TEST_SUITE_P(
    Sizes, NineSliceSizeTest,
    ::testing::Values(SizeCase{"natural", {30, 60}, 9, {0, 5, 20, 30}, {0, 12, 52, 60}},
                      SizeCase{"stretched", {100, 200}, 9, {0, 5, 90, 100}, {0, 12, 192, 200}},
                      SizeCase{"exactly the caps", {15, 20}, 4, {0, 5, 15}, {0, 12, 20}},
                      SizeCase{"narrower than the caps", {6, 60}, 6, {0, 2, 6}, {0, 12, 52, 60}},
                      SizeCase{"no size", {0, 0}, 0, {}, {}}),
    ByWhat());

// A preferred size outlives a change of picture: the original size follows the new frame while the
// content size stays at 70 x 80. A null frame is refused with false and leaves the current texture
// in place.
TEST_F(ControlsTest, NineSliceKeepsItsSizeWhenThePictureChanges) {
    RefPtr<Texture2D> other(blankTexture(40, 40));
    NineSliceSprite* sprite = NineSliceSprite::createWithTexture(blankTexture(30, 60));
    sprite->setPreferredSize(Size(70, 80));
    ASSERT_TRUE(sprite->setSpriteFrame(SpriteFrame::create(other, Rect(0, 0, 40, 40))));
    EXPECT_EQ(sprite->getTexture(), other.get());
    EXPECT_EQ(sprite->getOriginalSize(), Size(40, 40));
    EXPECT_EQ(sprite->getContentSize(), Size(70, 80));
    EXPECT_FALSE(sprite->setSpriteFrame(nullptr));
    EXPECT_EQ(sprite->getTexture(), other.get());
}

TEST_F(ControlsTest, NineSliceBuildersAnswerNullForMissingPictures) {
    EXPECT_EQ(NineSliceSprite::create("no-such-picture.png"), nullptr);
    EXPECT_EQ(NineSliceSprite::createWithSpriteFrameName("no-such-frame.png"), nullptr);
    EXPECT_EQ(NineSliceSprite::createWithSpriteFrame(nullptr), nullptr);
    EXPECT_EQ(NineSliceSprite::createWithTexture(nullptr), nullptr);
    // Without a picture it draws nothing but still holds children.
    NineSliceSprite* empty = NineSliceSprite::create();
    // Unlike the builders that are given a missing picture, the one without arguments returns a
    // usable sprite, which yields zero quads.
    ASSERT_NE(empty, nullptr);
    Quad quads[9];
    EXPECT_EQ(empty->buildQuads(AffineTransform::identity(), quads), 0);
}

}  // namespace
