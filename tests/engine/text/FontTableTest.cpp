// The phone-font table, its fallbacks and the CJK fallback face.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "TextSupport.h"
#include "eng/FileUtils.h"
#include "eng/TextLabel.h"

using namespace eng;
using texttest::LabelTest;

namespace {

// Checks how a font name becomes a font file and then a face, and what steps in when a link of
// that chain is missing. The table drives the name lookup directly through FontRegistry, while the
// later tests create labels and compare widths, because equal metrics show which face was used.
// Log counts prove that a bad name is reported once and not per label. The registry is rebuilt
// around each test by LabelTest, so candidates or faces set in one test do not reach the next.
struct FontCase {
    // Also becomes the test name with only letters and digits kept, "arial mt" giving "ArialMt",
    // so two rows must not reduce to the same name.
    const char* what;
    const char* name;
    const char* file;
};

// Covers aliases, a near miss ("Aria"), a name ending in .ttf that is taken as the file itself,
// and unknown and empty names, which both end at DejaVuSans.ttf.
const FontCase kFontCases[] = {
    {"helvetica bold", "Helvetica-Bold", "LiberationSans-Bold.ttf"},
    {"arial", "Arial", "LiberationSans-Regular.ttf"},
    {"arial mt", "ArialMT", "LiberationSans-Regular.ttf"},
    {"aria typo", "Aria", "LiberationSans-Regular.ttf"},
    {"georgia bold", "Georgia-Bold", "DejaVuSerif-Bold.ttf"},
    {"marker felt", "MarkerFelt-Thin", "DejaVuSansCondensed.ttf"},
    {"chalkboard", "ChalkboardSE-Bold", "DejaVuSans-Bold.ttf"},
    {"ttf name is that file", "DejaVuSerif.ttf", "DejaVuSerif.ttf"},
    {"unknown name", "Comic Sans", "DejaVuSans.ttf"},
    {"empty name", "", "DejaVuSans.ttf"},
};

// LabelTest already brings the gtest base class, so only the parameter interface is added;
// TestWithParam would bring that base in twice.
class FontTable : public LabelTest, public ::testing::WithParamInterface<FontCase> {};

TEST_P(FontTable, NameMapsToFileThatIsFound) {
    FontRegistry& fonts = FontRegistry::getInstance();
    EXPECT_EQ(fonts.fileForName(GetParam().name), GetParam().file);
    const std::string path = fonts.pathForFile(GetParam().file);
    EXPECT_FALSE(path.empty()) << "fonts-dejavu and fonts-liberation2 provide every file of the table";
    // Goes one step past the path: the file must also load as a face.
    EXPECT_NE(fonts.faceForName(GetParam().name), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Table, FontTable, ::testing::ValuesIn(kFontCases), texttest::ByWhat());

TEST_F(LabelTest, UnknownFontNameIsLoggedOnceAndFallsBack) {
    harness->log().clear();
    TextLabel* a = TextLabel::create("Hello", "NoSuchFont-Regular", 20);
    TextLabel* b = TextLabel::create("Hello", "NoSuchFont-Regular", 20);
    // Changing the text lays the label out again, which must not log the name a second time.
    b->setString("Hello again");
    TextLabel* other = TextLabel::create("Hello", "AnotherMissing", 20);
    EXPECT_EQ(harness->log().count("NoSuchFont-Regular"), 1);
    EXPECT_EQ(harness->log().count("AnotherMissing"), 1);
    // Same metrics as the default face.
    TextLabel* dejavu = TextLabel::create("Hello", "DejaVuSans.ttf", 20);
    EXPECT_EQ(a->getContentSize(), dejavu->getContentSize());
    EXPECT_EQ(other->getContentSize(), dejavu->getContentSize());
    // Counted after the dejavu label is created, so a log line for that valid name would raise the
    // count to 3.
    EXPECT_EQ(harness->log().count("DejaVuSans"), 2) << "only the two unknown-name lines mention it";
}

TEST_F(LabelTest, MissingFontFileFallsBackToTheDefaultLoggedOnce) {
    harness->log().clear();
    // The .ttf ending makes this a file name, so the failure comes when the file is looked up, not
    // when the name is mapped.
    TextLabel* a = TextLabel::create("Hello", "Missing-Face.ttf", 20);
    TextLabel* b = TextLabel::create("Hello", "Missing-Face.ttf", 20);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(harness->log().count("Missing-Face.ttf"), 1);
    EXPECT_EQ(a->getContentSize(), TextLabel::create("Hello", "DejaVuSans.ttf", 20)->getContentSize());
}

TEST_F(LabelTest, ResourceFontsComeBeforeTheSystemCopy) {
    // A resource root with fonts/DejaVuSans.ttf standing in for a different face.
    const std::string root = harness->writablePath() + "res/";
    ASSERT_TRUE(FileUtils::createDirectories(root + "fonts"));
    {
        // The inner scope closes both streams, so the copy is complete on disk before the registry
        // opens it.
        std::ifstream in(std::string(FontRegistry::kSystemFontDir) + "DejaVuSansMono.ttf", std::ios::binary);
        std::ofstream out(root + "fonts/DejaVuSans.ttf", std::ios::binary);
        out << in.rdbuf();
    }
    // Set before this test asks for its first font, so the lookups below already see the resource
    // copy.
    FileUtils::getInstance().setResourceRoot(root);
    FontRegistry& fonts = FontRegistry::getInstance();
    EXPECT_EQ(fonts.pathForFile("DejaVuSans.ttf"), root + "fonts/DejaVuSans.ttf");
    // A file that is not among the resources still comes from the system.
    EXPECT_EQ(fonts.pathForFile("DejaVuSerif.ttf"), std::string(FontRegistry::kSystemFontDir) + "DejaVuSerif.ttf");
    // The label really uses the resource copy (monospace: "iii" is as wide as "MMM").
    TextLabel* narrow = TextLabel::create("iii", "DejaVuSans.ttf", 20);
    TextLabel* wide = TextLabel::create("MMM", "DejaVuSans.ttf", 20);
    // In the proportional DejaVu Sans "iii" would be much narrower than "MMM", so equality can
    // only come from the copied monospace file.
    EXPECT_EQ(narrow->getContentSize().width, wide->getContentSize().width);
}

// --- characters the face lacks ------------------------------------------------------------

const char* const kJapanese = "\xE6\x97\xA5\xE6\x9C\xAC";  // two kanji

TEST_F(LabelTest, WithoutACjkFaceMissingGlyphsDrawAsBoxes) {
    // With no candidates there is no second face to try, whatever the machine has installed. The
    // list goes away with the registry in TearDown.
    FontRegistry::getInstance().setFallbackCandidates({});
    TextLabel* label = TextLabel::create(kJapanese, "Arial", 20);
    ASSERT_NE(label, nullptr);
    // Two boxes, each 0.6 em wide.
    EXPECT_FLOAT_EQ(label->getContentSize().width, 2 * std::lround(20 * 0.6f));
    EXPECT_EQ(FontRegistry::getInstance().fallbackFacePath(), "");
}

TEST_F(LabelTest, CjkFaceFillsInWhenInstalled) {
    FontRegistry& fonts = FontRegistry::getInstance();
    // The result depends on the machine's fonts, so the test is skipped where none of the
    // candidates is found.
    if (fonts.fallbackFacePath().empty()) GTEST_SKIP() << "no CJK face installed (fonts-noto-cjk)";
    TextLabel* label = TextLabel::create(kJapanese, "Arial", 20);
    // Full-width ideographs: about one em each, clearly wider than boxes.
    EXPECT_NEAR(label->getContentSize().width, 40, 2);
    // Latin text in the same label keeps the DejaVu metrics.
    TextLabel* latin = TextLabel::create("Ab", "Arial", 20);
    TextLabel* mixed = TextLabel::create(std::string("Ab") + kJapanese, "Arial", 20);
    // The fallback works per character: the Latin part keeps its own width and the two kanji add
    // 40.
    EXPECT_NEAR(mixed->getContentSize().width, latin->getContentSize().width + 40, 2);
}

}  // namespace
