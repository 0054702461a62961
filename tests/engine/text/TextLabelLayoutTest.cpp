// Layout of TTF labels: wrapping, "\n", clipping to the box, alignment and
// the content size, all through the null renderer (layout does not need GL).
#include <gtest/gtest.h>

#include <vector>

#include "TextSupport.h"
#include "eng/Director.h"
#include "eng/Node.h"
#include "eng/TextLabel.h"
#include "eng/Texture2D.h"

using namespace eng;
using texttest::kMono;
using texttest::LabelTest;

namespace {

float monoAdvance(float size) {
    TextLabel* one = TextLabel::create("x", kMono, size);
    return one->getContentSize().width;
}

// --- wrapping ----------------------------------------------------------------------

struct WrapCase {
    const char* what;
    const char* text;
    int boxChars;  // box width in monospace characters; 0 = no box
    std::vector<std::string> lines;
};

const WrapCase kWrapCases[] = {
    {"fits on one line", "one two", 20, {"one two"}},
    {"wraps at the last space that fits", "one two three four", 10, {"one two", "three four"}},
    {"a word that does not fit moves down", "one two three four", 9, {"one two", "three", "four"}},
    {"newline breaks without a box", "a\nbb", 0, {"a", "bb"}},
    {"newline breaks inside a box", "a\nb", 10, {"a", "b"}},
    {"empty line between newlines is kept", "line one\n\nline three", 20, {"line one", "", "line three"}},
    {"trailing newline adds an empty line", "end\n", 10, {"end", ""}},
    {"word wider than the box breaks between letters", "abcdefghijkl", 5, {"abcde", "fghij", "kl"}},
    {"spaces at a wrap are dropped", "word    word", 6, {"word", "word"}},
    {"paragraph indent is kept", "  indented", 20, {"  indented"}},
    {"utf8 letters count once each", "h\xC3\xA9llo w\xC3\xB6rld", 5, {"h\xC3\xA9llo", "w\xC3\xB6rld"}},
    {"no box never wraps", "one two three four", 0, {"one two three four"}},
    {"carriage return is dropped", "a\r\nb", 10, {"a", "b"}},
    {"empty text has no lines", "", 10, {}},
};

class WrapTable : public LabelTest, public ::testing::WithParamInterface<WrapCase> {};

TEST_P(WrapTable, LinesAreAsExpected) {
    const WrapCase& c = GetParam();
    const float adv = monoAdvance(20);
    ASSERT_GT(adv, 0);
    const Size box(c.boxChars ? adv * c.boxChars : 0, 0);
    TextLabel* label = TextLabel::create(c.text, kMono, 20, box, TextHAlign::Left);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getLines(), c.lines);
    ASSERT_EQ(label->getLineRects().size(), c.lines.size());
    for (size_t i = 0; i < c.lines.size(); ++i)
        EXPECT_LE(label->getLineRects()[i].size.width, box.width > 0 ? box.width : 1e9f) << "line " << i;
}

INSTANTIATE_TEST_SUITE_P(Table, WrapTable, ::testing::ValuesIn(kWrapCases), texttest::ByWhat());

// --- content size ----------------------------------------------------------------------

TEST_F(LabelTest, ContentSizeIsTheBoxWhenGivenElseTheText) {
    const float adv = monoAdvance(20);
    TextLabel* free = TextLabel::create("abc\nabcdef", kMono, 20);
    const float lineH = free->getLineHeight();
    ASSERT_GT(lineH, 0);
    EXPECT_FLOAT_EQ(free->getContentSize().width, 6 * adv);
    EXPECT_FLOAT_EQ(free->getContentSize().height, 2 * lineH);

    TextLabel* boxed = TextLabel::create("abc", kMono, 20, Size(150, 60));
    EXPECT_EQ(boxed->getContentSize(), Size(150, 60));

    // Only the width given: the height comes from the wrapped text.
    TextLabel* widthOnly = TextLabel::create("aaa bbb ccc", kMono, 20, Size(4 * adv, 0));
    EXPECT_FLOAT_EQ(widthOnly->getContentSize().width, 4 * adv);
    EXPECT_FLOAT_EQ(widthOnly->getContentSize().height, 3 * lineH);

    // Only the height given: the width comes from the text.
    TextLabel* heightOnly = TextLabel::create("abcd", kMono, 20, Size(0, 50));
    EXPECT_FLOAT_EQ(heightOnly->getContentSize().width, 4 * adv);
    EXPECT_FLOAT_EQ(heightOnly->getContentSize().height, 50);

    // The texture matches the content, so the sprite draws one texel per point.
    ASSERT_NE(boxed->getTexture(), nullptr);
    EXPECT_EQ(boxed->getTexture()->getPixelsWide(), 150);
    EXPECT_EQ(boxed->getTexture()->getPixelsHigh(), 60);
}

TEST_F(LabelTest, BiggerFontGivesTallerLines) {
    TextLabel* small = TextLabel::create("Hello", "Arial", 12);
    TextLabel* big = TextLabel::create("Hello", "Arial", 36);
    EXPECT_GT(big->getLineHeight(), 2.5f * small->getLineHeight());
    EXPECT_GT(big->getContentSize().width, 2.5f * small->getContentSize().width);
}

TEST_F(LabelTest, EmptyTextKeepsTheBoxAndDrawsNothing) {
    TextLabel* label = TextLabel::create("", "Arial", 20, Size(80, 30));
    EXPECT_EQ(label->getContentSize(), Size(80, 30));
    EXPECT_TRUE(label->getLines().empty());
    EXPECT_EQ(label->getTexture(), nullptr);
    TextLabel* bare = TextLabel::create("", "Arial", 20);
    EXPECT_EQ(bare->getContentSize(), Size(0, 0));
    // And text can come later.
    bare->setString("now");
    EXPECT_GT(bare->getContentSize().width, 0);
}

// --- clipping -----------------------------------------------------------------------------

TEST_F(LabelTest, LinesBeyondTheBoxHeightAreClippedFromTheFirstLine) {
    const float lineH = TextLabel::create("x", kMono, 20)->getLineHeight();
    for (TextVAlign v : {TextVAlign::Top, TextVAlign::Center, TextVAlign::Bottom}) {
        // Room for two and a half lines: two whole lines show.
        TextLabel* label = TextLabel::create("one\ntwo\nthree\nfour", kMono, 20, Size(100, lineH * 2.5f),
                                             TextHAlign::Left, v);
        EXPECT_EQ(label->getLines(), (std::vector<std::string>{"one", "two"})) << int(v);
        EXPECT_EQ(label->getContentSize(), Size(100, lineH * 2.5f));
        // Overflowing text starts at the top whatever the vertical alignment.
        ASSERT_EQ(label->getLineRects().size(), 2u);
        EXPECT_NEAR(label->getLineRects()[0].getMaxY(), lineH * 2.5f, 1.0f) << int(v);
    }
    // A box lower than one line still shows the first line (cut by the box).
    TextLabel* low = TextLabel::create("one\ntwo", kMono, 20, Size(100, lineH / 2));
    EXPECT_EQ(low->getLines(), (std::vector<std::string>{"one"}));
    EXPECT_EQ(low->getTexture()->getPixelsHigh(), int(std::ceil(lineH / 2)));
}

// --- alignment ------------------------------------------------------------------------------

struct AlignCase {
    const char* what;
    TextHAlign h;
    TextVAlign v;
    float fx, fy;  // the line's x and y as a fraction of the free space in the box
};

const AlignCase kAlignCases[] = {
    {"left top", TextHAlign::Left, TextVAlign::Top, 0, 1},
    {"left center", TextHAlign::Left, TextVAlign::Center, 0, 0.5f},
    {"left bottom", TextHAlign::Left, TextVAlign::Bottom, 0, 0},
    {"center top", TextHAlign::Center, TextVAlign::Top, 0.5f, 1},
    {"center center", TextHAlign::Center, TextVAlign::Center, 0.5f, 0.5f},
    {"center bottom", TextHAlign::Center, TextVAlign::Bottom, 0.5f, 0},
    {"right top", TextHAlign::Right, TextVAlign::Top, 1, 1},
    {"right center", TextHAlign::Right, TextVAlign::Center, 1, 0.5f},
    {"right bottom", TextHAlign::Right, TextVAlign::Bottom, 1, 0},
};

class AlignTable : public LabelTest, public ::testing::WithParamInterface<AlignCase> {};

TEST_P(AlignTable, LinesSitWhereTheAlignmentSays) {
    const AlignCase& c = GetParam();
    const Size box(200, 120);
    TextLabel* label = TextLabel::create("ab\nabcd", kMono, 20, box, c.h, c.v);
    ASSERT_EQ(label->getContentSize(), box);
    const auto& rects = label->getLineRects();
    ASSERT_EQ(rects.size(), 2u);
    const float lineH = label->getLineHeight();
    // The two-line block: its top line's y follows the vertical alignment.
    const float blockFree = box.height - 2 * lineH;
    EXPECT_NEAR(rects[1].getMinY(), c.fy * blockFree, 1.0f);
    EXPECT_NEAR(rects[0].getMinY(), rects[1].getMinY() + lineH, 0.01f);
    // Each line is placed by itself across.
    for (const Rect& r : rects) EXPECT_NEAR(r.getMinX(), c.fx * (box.width - r.size.width), 1.0f);
    // Changing the alignment afterwards gives the same layout as creating with it.
    TextLabel* later = TextLabel::create("ab\nabcd", kMono, 20, box);
    later->setHorizontalAlignment(c.h);
    later->setVerticalAlignment(c.v);
    ASSERT_EQ(later->getLineRects().size(), 2u);
    EXPECT_EQ(later->getLineRects()[0], rects[0]);
    EXPECT_EQ(later->getLineRects()[1], rects[1]);
}

INSTANTIATE_TEST_SUITE_P(Table, AlignTable, ::testing::ValuesIn(kAlignCases), texttest::ByWhat());

// --- rendering only on change ------------------------------------------------------------------

TEST_F(LabelTest, TextureIsRenderedOnlyWhenTheTextChanges) {
    Scene* scene = Scene::create();
    TextLabel* label = TextLabel::create("Score: 0", "Helvetica-Bold", 24);
    label->setPosition(160, 240);
    scene->addChild(label);
    harness->run(scene);
    EXPECT_EQ(label->getRenderCount(), 1);

    harness->director()->runFrames(30);
    EXPECT_EQ(label->getRenderCount(), 1) << "drawing must not re-render";

    label->setString("Score: 0");
    label->setColor(Color3B(255, 0, 0));
    label->setOpacity(100);
    label->setScale(2);
    harness->director()->runFrames(5);
    EXPECT_EQ(label->getRenderCount(), 1) << "same text, tint, opacity and scale must not re-render";

    Texture2D* before = label->getTexture();
    label->setString("Score: 10");
    EXPECT_EQ(label->getRenderCount(), 2);
    EXPECT_NE(label->getTexture(), before);
    EXPECT_EQ(label->getString(), "Score: 10");
    harness->director()->runFrames(5);
    EXPECT_EQ(label->getRenderCount(), 2);

    // Settings that change the picture re-render once each, and only when they change.
    label->setFontSize(24);
    label->setFontName("Helvetica-Bold");
    EXPECT_EQ(label->getRenderCount(), 2);
    label->setFontSize(30);
    label->setDimensions(Size(200, 50));
    EXPECT_EQ(label->getRenderCount(), 4);
    // Tint and opacity stay across re-renders.
    EXPECT_EQ(label->getColor(), Color3B(255, 0, 0));
    EXPECT_EQ(label->getOpacity(), 100);
}

TEST_F(LabelTest, BadValuesAreClampedNotCrashed) {
    TextLabel* huge = TextLabel::create("x", "Arial", 1e9f, Size(1e7f, -5));
    ASSERT_NE(huge, nullptr);
    EXPECT_LE(huge->getContentSize().width, 4096);
    EXPECT_GE(huge->getContentSize().height, 0);
    TextLabel* nan = TextLabel::create("x", "Arial", std::nanf(""));
    ASSERT_NE(nan, nullptr);
    EXPECT_GT(nan->getContentSize().width, 0);
    TextLabel* zero = TextLabel::create("x", "Arial", 0);
    ASSERT_NE(zero, nullptr);
    // Malformed UTF-8 (a lone continuation byte, a cut sequence) draws replacement marks.
    TextLabel* broken = TextLabel::create("a\x80" "b\xE6\x97", "Arial", 20);
    ASSERT_NE(broken, nullptr);
    EXPECT_EQ(broken->getLines().size(), 1u);
    EXPECT_EQ(broken->getLines()[0], "a\xEF\xBF\xBD" "b\xEF\xBF\xBD\xEF\xBF\xBD");
}

}  // namespace
