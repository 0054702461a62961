// Bitmap-font labels from a text .fnt file and its page picture.
#include <gtest/gtest.h>

#include <fstream>

#include "TextSupport.h"
#include "eng/BitmapFontLabel.h"
#include "eng/FileUtils.h"
#include "eng/Image.h"

using namespace eng;

namespace {

// Builds a tiny bitmap font on disk for each test and checks what BitmapFontLabel makes of it. The
// set-up writes a page picture and a .fnt text under a writable resource root, then the tests
// create labels from it and compare content size and placed glyphs with numbers worked out from
// that text. Quads are read through glyph(), so the set-up must have finished before a label is
// created. The last test adds broken font files of its own under the same root.
class BitmapFontTest : public texttest::LabelTest {
protected:
    void SetUp() override {
        LabelTest::SetUp();
        // Purged before the files are written, so a font cached under the same relative name by an
        // earlier test cannot answer for the new one.
        BitmapFontLabel::purgeCache();
        root = harness->writablePath() + "res/";
        // The directory must exist first, since an ofstream does not create missing directories.
        FileUtils::createDirectories(root + "fnt");
        FileUtils::getInstance().setResourceRoot(root);
        Image* page = Image::createWithRGBA(64, 32, std::vector<uint8_t>(64 * 32 * 4, 255));
        // A fatal failure here makes gtest skip the test body, so no test runs without its page.
        ASSERT_TRUE(page->saveToFile(root + "fnt/title_0.png"));
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before a label reads it.
        std::ofstream(root + "fnt/title.fnt")
            << "info face=\"Title\" size=20 bold=0 italic=0\n"
               "common lineHeight=24 base=20 scaleW=64 scaleH=32 pages=1 packed=0\n"
               "page id=0 file=\"title_0.png\"\n"
               "chars count=4\n"
               "char id=65 x=0 y=0 width=10 height=16 xoffset=1 yoffset=4 xadvance=12 page=0 chnl=15\n"
               "char id=66 x=10 y=0 width=8 height=16 xoffset=0 yoffset=4 xadvance=10 page=0 chnl=15\n"
               "char id=32 x=0 y=0 width=0 height=0 xoffset=0 yoffset=0 xadvance=6 page=0 chnl=15\n"
               "char id=63 x=20 y=0 width=6 height=16 xoffset=0 yoffset=4 xadvance=7 page=0 chnl=15\n"
               "kernings count=1\n"
               "kerning first=65 second=66 amount=-2\n";
    }
    // Uses at(), so an index past the last quad throws instead of reading stray memory.
    BitmapFontLabel::PlacedGlyph glyph(BitmapFontLabel* label, size_t i) { return label->getPlacedGlyphs().at(i); }
    std::string root;
};

TEST_F(BitmapFontTest, LaysOutGlyphsWithAdvanceKerningAndLines) {
    BitmapFontLabel* label = BitmapFontLabel::create("AB A", "fnt/title.fnt");
    ASSERT_NE(label, nullptr);
    // A(12) + kerning(-2) + B(10) + space(6) + A(12)
    EXPECT_EQ(label->getContentSize(), Size(38, 24));
    ASSERT_EQ(label->getPlacedGlyphs().size(), 3u);  // the space has no quad
    // A at pen 0 + xoffset 1; 4 below the line top -> node y = 24 - 4 - 16.
    EXPECT_EQ(glyph(label, 0).rect, Rect(1, 4, 10, 16));
    EXPECT_EQ(glyph(label, 0).texRect, Rect(0, 0, 10, 16));
    // The pen stands at 12 after A, kerning pulls it back to 10, and B has xoffset 0.
    EXPECT_EQ(glyph(label, 1).rect.getMinX(), 10);  // kerned
    EXPECT_EQ(glyph(label, 2).rect.getMinX(), 27);  // 12 - 2 + 10 + 6, plus xoffset 1

    label->setString("A\nBB");
    // The wider line sets the width: BB is 10 + 10 = 20 against 12 for A, and the A-B kerning pair
    // does not occur. Two lines of 24 give 48.
    EXPECT_EQ(label->getContentSize(), Size(20, 48));
    // 48 - 4 - 16 = 28 for the upper line, and 24 - 4 - 16 = 4 for the lower.
    EXPECT_EQ(glyph(label, 0).rect.getMinY(), 28);  // first line on top
    EXPECT_EQ(glyph(label, 1).rect.getMinY(), 4);
}

TEST_F(BitmapFontTest, UnknownCharactersUseTheQuestionMark) {
    // The two bytes after A are one UTF-8 character that the font lacks, so two quads are
    // expected, not three.
    BitmapFontLabel* label = BitmapFontLabel::create("A\xC3\xA9", "fnt/title.fnt");
    ASSERT_EQ(label->getPlacedGlyphs().size(), 2u);
    // x=20 in the page belongs to char 63, the question mark.
    EXPECT_EQ(glyph(label, 1).texRect.getMinX(), 20);
    // 12 for A plus 7 for the question mark.
    EXPECT_EQ(label->getContentSize().width, 19);
}

TEST_F(BitmapFontTest, MissingOrBrokenFilesGiveNullAndALogLine) {
    // Cleared so that the count below sees only what this create logs.
    harness->log().clear();
    EXPECT_EQ(BitmapFontLabel::create("x", "fnt/none.fnt"), nullptr);
    EXPECT_EQ(harness->log().count("fnt/none.fnt"), 1);
    std::ofstream(root + "fnt/junk.fnt") << "garbage\n";
    EXPECT_EQ(BitmapFontLabel::create("x", "fnt/junk.fnt"), nullptr);
    // A missing page is reported; the label keeps its layout and draws nothing.
    std::ofstream(root + "fnt/nopage.fnt") << "common lineHeight=10 base=8\npage id=0 file=\"gone.png\"\n"
                                               "char id=65 x=0 y=0 width=4 height=4 xoffset=0 yoffset=0 xadvance=5 page=0\n";
    harness->log().clear();
    BitmapFontLabel* label = BitmapFontLabel::create("AA", "fnt/nopage.fnt");
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(harness->log().contains("gone.png"));
    // Two advances of 5 and one line of 10, taken from the .fnt alone.
    EXPECT_EQ(label->getContentSize(), Size(10, 10));
    Scene* scene = Scene::create();
    scene->addChild(label);
    harness->run(scene);
    // Nothing is asserted after this frame; the test passes if drawing a label without a page gets
    // through.
    harness->director()->stepFrame();
}

}  // namespace
