// The kit's general helpers: colour packing, fit scale, version comparison,
// the localised string, stacked sprites and file extensions.
#include <ostream>
#include <string>

#include "PeriphFixture.h"
#include "kit/base/VXLanguages.h"
#include "kit/base/VXUtility.h"

namespace {

using VXSupports::VXUtility;

TEST(Utility, ColoursPackAndUnpackByteForByte) {
    // Red is the high byte, then green, then blue: 16 * 65536 + 32 * 256 + 48 = 1056816 unpacks to
    // (16, 32, 48), and packing gives the same number back.
    const eng::Color3B colour = VXUtility::intToccc3(16 * 65536 + 32 * 256 + 48);
    EXPECT_EQ(colour, eng::Color3B(16, 32, 48));
    EXPECT_EQ(VXUtility::ccc3ToInt(colour), 16u * 65536 + 32 * 256 + 48);
    EXPECT_EQ(VXUtility::intToccc3(0xFFABCDEF), eng::Color3B(0xAB, 0xCD, 0xEF));  // bits above 23 are ignored
    EXPECT_EQ(VXUtility::ccc3ToInt(eng::Color3B(255, 255, 255)), 0xFFFFFFu);
}

struct FitCase {
    float sourceWidth, sourceHeight, targetWidth, targetHeight, scale;
};
void PrintTo(const FitCase& c, std::ostream* os) {
    *os << c.sourceWidth << "x" << c.sourceHeight << " into " << c.targetWidth << "x" << c.targetHeight;
}
class FitScale : public ::testing::TestWithParam<FitCase> {};
// With both ratios below 1 the larger wins: 200 x 100 into 50 x 80 has ratios 0.25 and 0.8 and
// gives 0.8, so the result is 160 wide and overlaps the target. If either side need not shrink,
// the smaller wins: into 400 x 50 the ratios 2 and 0.5 give 0.5.
TEST_P(FitScale, LargerRatioWhenBothShrinkElseTheSmaller) {
    const FitCase& c = GetParam();
    EXPECT_FLOAT_EQ(VXUtility::scaleFit(eng::Size(c.sourceWidth, c.sourceHeight), eng::Size(c.targetWidth, c.targetHeight)),
                    c.scale);
}
// When one source side is 0 the other alone sets the scale, 50 / 100 = 0.5 here. When both are 0
// the scale is 1.
INSTANTIATE_TEST_SUITE_P(Cases, FitScale,
                         ::testing::Values(FitCase{200, 100, 100, 100, 0.5f}, FitCase{200, 100, 50, 80, 0.8f},
                                           FitCase{200, 100, 400, 50, 0.5f}, FitCase{100, 100, 300, 200, 2.0f},
                                           FitCase{100, 100, 100, 100, 1.0f},
                                           // a side of nothing must not divide by zero
                                           FitCase{0, 100, 50, 50, 0.5f}, FitCase{100, 0, 50, 50, 0.5f},
                                           FitCase{0, 0, 50, 50, 1.0f}));

struct VersionCase {
    const char *older, *newer;
    int sign;  // of compare(older, newer)
};
void PrintTo(const VersionCase& c, std::ostream* os) { *os << c.older << " vs " << c.newer; }
class Versions : public ::testing::TestWithParam<VersionCase> {};
TEST_P(Versions, CompareMajorThenMinorThenPatch) {
    const VersionCase& c = GetParam();
    // Each pair is compared both ways round, since swapping the arguments must give exactly the
    // negated result.
    const int forward = VXUtility::compareVerstionString(c.older, c.newer);
    const int backward = VXUtility::compareVerstionString(c.newer, c.older);
    // Only the sign is checked here, folded to -1, 0 or 1; the size of the difference has its own
    // test below.
    EXPECT_EQ((forward > 0) - (forward < 0), c.sign);
    EXPECT_EQ(backward, -forward);
}
// Parts compare as numbers, so 1.2.10 is older than 1.10 because 2 < 10. Missing parts count as 0
// and a fourth part is ignored. Empty parts are skipped, so "1..5" reads as 1.5. A part without
// leading digits is 0, and "3b" is 3. A number too big for 32 bits must still compare as larger
// and not turn negative.
INSTANTIATE_TEST_SUITE_P(Cases, Versions,
                         ::testing::Values(VersionCase{"1.2.10", "1.10", -1}, VersionCase{"2.0", "2", 0},
                                           VersionCase{"1.2.3", "1.2.3.9", 0}, VersionCase{"1.2.3", "1.2.4", -1},
                                           VersionCase{"1..5", "1.5", 0}, VersionCase{"1.x.2", "1.0.2", 0},
                                           VersionCase{"3b.1", "3.1", 0}, VersionCase{"", "0.0.0", 0},
                                           VersionCase{"0.9.9", "1", -1}, VersionCase{"99999999999.1", "1.1", 1}));

TEST(Utility, VersionDifferenceIsTheFirstDifferingPart) {
    // The majors are equal, so the minors decide: 2 - 10 = -8. In the next line the majors already
    // differ by 4 - 1 = 3 and the later parts don't matter.
    EXPECT_EQ(VXUtility::compareVerstionString("1.2.10", "1.10"), -8);
    EXPECT_EQ(VXUtility::compareVerstionString("4.0.0", "1.9.9"), 3);
    EXPECT_EQ(VXUtility::compareVerstionString(nullptr, "0"), 0);
    // Only the first 99 characters count.
    const std::string padded = "1.0" + std::string(96, 'x') + ".5";
    // "1.0" and 96 letters fill the 99 characters exactly, so the ".5" falls outside and the rest
    // reads as 1.0.
    EXPECT_EQ(VXUtility::compareVerstionString(padded.c_str(), "1.0.0"), 0);
    // Cut to 97 characters, the text leaves room for the ".5" as characters 98 and 99. The patch
    // number is now 5 and the version is newer.
    EXPECT_GT(VXUtility::compareVerstionString((padded.substr(0, 97) + ".5").c_str(), "1.0.0"), 0);
}

struct ExtensionCase {
    const char *path, *extension;
};
void PrintTo(const ExtensionCase& c, std::ostream* os) { *os << c.path; }
class Extensions : public ::testing::TestWithParam<ExtensionCase> {};
TEST_P(Extensions, FromTheFileNamesLastDotInLowerCase) {
    EXPECT_EQ(VXUtility::fileExtention(GetParam().path), GetParam().extension);
}
// Only dots after the last slash count, so "dir.d/readme" has no extension. The dot is part of the
// result: "name." gives "." alone, and a name that starts with its only dot is all extension.
INSTANTIATE_TEST_SUITE_P(Cases, Extensions,
                         ::testing::Values(ExtensionCase{"images/Photo.JPG", ".jpg"}, ExtensionCase{"dir.d/readme", ""},
                                           ExtensionCase{"a.tar.gz", ".gz"}, ExtensionCase{"", ""},
                                           ExtensionCase{"folder/", ""}, ExtensionCase{".Hidden", ".hidden"},
                                           ExtensionCase{"name.", "."}, ExtensionCase{"x/y.PnG", ".png"}));

// Sprites and resource files need the running harness, so these tests use the fixture, while the
// purely computing ones above do without it.
class UtilityScene : public periphtest::PeriphTest {};

TEST_F(UtilityScene, MergedSpritesStackCentredOnTheBaseInOrder) {
    eng::Sprite* alone = VXUtility::mergeSprites("banzi4.png");
    ASSERT_NE(alone, nullptr);
    EXPECT_EQ(alone->getChildrenCount(), 0u);

    eng::Sprite* merged = VXUtility::mergeSprites("banzi4.png", "anniu5.png", "missing-picture.png", "ui_x1.png");
    ASSERT_NE(merged, nullptr);
    EXPECT_EQ(pictureOf(merged), "banzi4.png");
    ASSERT_EQ(merged->getChildrenCount(), 2u);  // the missing picture is skipped
    const eng::Size size = merged->getContentSize();
    EXPECT_EQ(pictureOf(merged->getChildren()[0]), "anniu5.png");
    EXPECT_EQ(pictureOf(merged->getChildren()[1]), "ui_x1.png");
    // Children are placed in the base sprite's own coordinates, so half its size is its middle:
    // (100, 50) on a base of 200 x 100.
    for (eng::Node* child : merged->getChildren())
        EXPECT_EQ(child->getPosition(), eng::Vec2(size.width / 2, size.height / 2));

    // A null name ends the list, so the third picture is never added. That differs from a picture
    // that can't be found, which is passed over while the rest still follow.
    eng::Sprite* stopsAtNull = VXUtility::mergeSprites("banzi4.png", {"anniu5.png", nullptr, "ui_x1.png"});
    ASSERT_NE(stopsAtNull, nullptr);
    EXPECT_EQ(stopsAtNull->getChildrenCount(), 1u);

    // Everything hangs on the base sprite, so without it there is no result, even if the later
    // pictures exist.
    EXPECT_EQ(VXUtility::mergeSprites("missing-picture.png", "anniu5.png"), nullptr);
    EXPECT_EQ(VXUtility::mergeSprites(nullptr), nullptr);
}

TEST_F(UtilityScene, LocalizedStringReadsTheLanguageTableAndFallsBackToTheKey) {
    writeResource("en.txt", "\"periph_hello\" = \"Hello there\";\n");
    EXPECT_EQ(VXUtility::localizedString("periph_hello"), "Hello there");
    EXPECT_EQ(VXUtility::localizedString("periph_untranslated"), "periph_untranslated");
    EXPECT_EQ(VXUtility::localizedString(nullptr), "");
}

TEST(Utility, TimeUnitNamesInOrder) {
    // The array is compared as a whole, so a swapped, missing or additional name fails.
    const std::vector<std::string> names(std::begin(VXSupports::kTimeUnitNames), std::end(VXSupports::kTimeUnitNames));
    EXPECT_EQ(names, (std::vector<std::string>{"Years", "Months", "Weeks", "Days", "Hours", "Mins"}));
}

struct Sha1Case {
    const char* what;
    const char* text;
    const char* prefix;
    const char* encoded;
};

class Sha1Text : public ::testing::TestWithParam<Sha1Case> {};

// The prefix comes first; each part ends at its first zero byte.
TEST_P(Sha1Text, DigestsThePrefixThenTheTextInWebSafeBase64) {
    // The text is the first argument and the prefix the second, the reverse of the order in which
    // they are digested.
    EXPECT_EQ(VXSupports::VXUtility::sha1StringBase64Encoded(GetParam().text, GetParam().prefix), GetParam().encoded);
}

// "a" before "bc" gives the same digest as "abc" alone, so nothing is put between the parts. A
// null counts like an empty text. With "pa\0ss" only "user:pa" is digested. The web-safe alphabet
// has "-" and "_" for "+" and "/" but keeps the padding: 20 digest bytes make 28 characters, the
// last a "=".
INSTANTIATE_TEST_SUITE_P(Known, Sha1Text,
                         ::testing::Values(Sha1Case{"prefix_then_text", "bc", "a", "qZk-NkcGgWq6PiVxeFDCbJzQ2J0="},
                                           Sha1Case{"no_prefix", "abc", nullptr, "qZk-NkcGgWq6PiVxeFDCbJzQ2J0="},
                                           Sha1Case{"nothing", "", "", "2jmj7l5rSw0yVb_vlWAYkK_YBwk="},
                                           Sha1Case{"null_text", nullptr, nullptr, "2jmj7l5rSw0yVb_vlWAYkK_YBwk="},
                                           Sha1Case{"stops_at_zero", "pa\0ss", "user:", "f5JOUKCpUyzFqccxB2-v-zSrsPg="}),
                         [](const ::testing::TestParamInfo<Sha1Case>& info) { return std::string(info.param.what); });

}  // namespace
