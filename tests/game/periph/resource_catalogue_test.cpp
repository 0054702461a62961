// The numbered picture families and the process-wide catalogue of them.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "kit/base/VXResources.h"

namespace {

TEST(NumberedFamily, RangesAndNamesWithoutInfixes) {
    VXItems family(1, 16, "sl_tp_dmz1_%d.png");
    EXPECT_EQ(family.getIndexFirst(), 1);
    // The second constructor argument is a count, not the last index: 1 + 16 - 1 = 16.
    EXPECT_EQ(family.getIndexLast(), 16);
    EXPECT_EQ(family.getFileName(3, false), "sl_tp_dmz1_3.png");
    // Without a "%s" in the pattern the flag makes no difference to the name.
    EXPECT_EQ(family.getFileName(3, true), "sl_tp_dmz1_3.png");
    EXPECT_FALSE(family.isMiddleIndexable());
    // A family built without a second range reports -1 for both of its ends.
    EXPECT_EQ(family.getMiddleIndexFirst(), -1);
    EXPECT_EQ(family.getMiddleIndexLast(), -1);

    // A start other than 1 tells count and last index apart: three pictures from 5 on end at 5 + 3
    // - 1 = 7.
    VXItems offset(5, 3, "a%d.png");
    EXPECT_EQ(offset.getIndexLast(), 7);
}

TEST(NumberedFamily, InfixesFollowTheFlagAndCopiesKeepEverything) {
    VXItems stickers(1, 8, "st_%s%d.png", "z", "y");
    // A true flag picks the first infix given, a false flag the second.
    EXPECT_EQ(stickers.getFileName(2, true), "st_z2.png");
    EXPECT_EQ(stickers.getFileName(2, false), "st_y2.png");

    // The last two arguments are the bounds of the second range, both taken as they are, unlike
    // the start and count at the front. In the two-number getFileName() the number from this range
    // comes first: 2 is the middle number and 7 the picture's own.
    VXItems twoNumbers(1, 16, "%stp_dmz%d_%d.png", "z", "y", 1, 5);
    EXPECT_EQ(twoNumbers.getFileName(2, 7, true), "ztp_dmz2_7.png");
    EXPECT_EQ(twoNumbers.getFileName(2, 7, false), "ytp_dmz2_7.png");
    EXPECT_TRUE(twoNumbers.isMiddleIndexable());

    const VXItems copy(twoNumbers);
    EXPECT_EQ(copy.getFileName(3, 4, true), "ztp_dmz3_4.png");
    EXPECT_EQ(copy.getIndexLast(), 16);
    EXPECT_EQ(copy.getMiddleIndexFirst(), 1);
    EXPECT_EQ(copy.getMiddleIndexLast(), 5);
}

struct RangeCase {
    int middleFirst, middleLast;
    bool indexable;
};
// The test framework finds this by argument lookup, so it must stay in the same namespace as
// RangeCase. Failures then show a range such as "3..3" instead of raw bytes.
void PrintTo(const RangeCase& c, std::ostream* os) { *os << c.middleFirst << ".." << c.middleLast; }
class SecondRange : public ::testing::TestWithParam<RangeCase> {};

// The start may be 0 but must be strictly below the end, so 0..1 counts and 3..3, a range of a
// single number, does not. A start of -1 rules the range out whatever the end is.
TEST_P(SecondRange, NeedsANonNegativeStartBelowAPositiveEnd) {
    VXItems family(1, 4, "%sx%d_%d.png", "a", "b", GetParam().middleFirst, GetParam().middleLast);
    EXPECT_EQ(family.isMiddleIndexable(), GetParam().indexable);
}
INSTANTIATE_TEST_SUITE_P(Cases, SecondRange,
                         ::testing::Values(RangeCase{1, 5, true}, RangeCase{0, 1, true}, RangeCase{-1, 5, false},
                                           RangeCase{0, 0, false}, RangeCase{3, 3, false}, RangeCase{5, 1, false},
                                           RangeCase{-1, -1, false}));

// Names a pattern can't take are refused rather than read from arguments
// that are not there.
TEST(NumberedFamily, PatternsThatDontFitTheArgumentsGiveNoName) {
    VXItems noInfixGiven(1, 2, "x_%s%d.png");
    EXPECT_EQ(noInfixGiven.getFileName(1, true), "x_1.png");  // the empty infix fills "%s"
    // A spare infix is simply left out. The number 3 lies past this family's last index of 2 and
    // still gives a name, so getFileName() does not check the range.
    VXItems infixWithoutSlot(1, 2, "a%d.png", "z", "y");
    EXPECT_EQ(infixWithoutSlot.getFileName(3, true), "a3.png");
    // One call supplies one infix, so a second "%s" has nothing to fill it and the whole name
    // comes back empty.
    VXItems twoStrings(1, 2, "%s%s.png", "z", "y");
    EXPECT_EQ(twoStrings.getFileName(1, true), "");
    // A spare number is not forgiven as a spare infix is: two numbers for a single "%d" give no
    // name.
    VXItems oneNumber(1, 2, "b%d.png");
    EXPECT_EQ(oneNumber.getFileName(1, 2, false), "");
    VXItems otherConversion(1, 2, "c%f.png");
    EXPECT_EQ(otherConversion.getFileName(1, false), "");
    // "%%" stands for one percent sign and uses up no argument, so the 4 goes to the "%d" after
    // it.
    VXItems percent(1, 2, "d%%%d.png");
    EXPECT_EQ(percent.getFileName(4, false), "d%4.png");
}

TEST(NumberedFamily, NamesAreCutAtNinetyNineCharacters) {
    // The 120 letters pass the limit before the number is reached, so the cut name has neither
    // number nor ending, and both indices of this family would share it.
    VXItems family(1, 2, std::string(120, 'n') + "%d.png");
    EXPECT_EQ(family.getFileName(1, false), std::string(99, 'n'));
}

// A second of 0 means that the family takes one number. Otherwise number is the middle index and
// second the picture's own, in the order getFileName() takes them.
struct CatalogueEntry {
    int first, count;
    const char* pattern;
    int number, second;
    bool flag;
    const char* name;
    bool indexable;
};

void expectEntries(const std::vector<VXItems>& items, const std::vector<CatalogueEntry>& expected) {
    // The loop below indexes both lists together, so the sizes must agree first. A failure here
    // leaves only this helper; the calling test carries on.
    ASSERT_EQ(items.size(), expected.size());
    for (size_t i = 0; i < items.size(); ++i) {
        // All entries fail on the same source lines, so the pattern is added to the message to
        // tell which family is meant.
        SCOPED_TRACE(expected[i].pattern);
        EXPECT_EQ(items[i].getPattern(), expected[i].pattern);
        EXPECT_EQ(items[i].getIndexFirst(), expected[i].first);
        EXPECT_EQ(items[i].getCount(), expected[i].count);
        EXPECT_EQ(items[i].isMiddleIndexable(), expected[i].indexable);
        const std::string name = expected[i].second ? items[i].getFileName(expected[i].number, expected[i].second,
                                                                           expected[i].flag)
                                                    : items[i].getFileName(expected[i].number, expected[i].flag);
        EXPECT_EQ(name, expected[i].name);
    }
}

TEST(ResourceCatalogue, HoldsTheThumbnailAndPictureFamiliesInOrder) {
    // The catalogue is shared by the whole process, so the test clears it first, in case an
    // earlier one left it filled or changed, and clears it again at the end.
    VXResources::clearResources();
    VXResources* catalogue = VXResources::shareResouces();
    ASSERT_NE(catalogue, nullptr);
    EXPECT_EQ(VXResources::shareResouces(), catalogue);
    expectEntries(catalogue->thumbnailItems, {
                                                 {1, 16, "sl_tp_dmz1_%d.png", 4, 0, true, "sl_tp_dmz1_4.png", false},
                                                 {1, 6, "sl_szsp_d%d.png", 6, 0, false, "sl_szsp_d6.png", false},
                                                 {1, 8, "sl_fst%d.png", 2, 0, true, "sl_fst2.png", false},
                                                 {1, 16, "sl_yzjy_dmz1_%d.png", 9, 0, false, "sl_yzjy_dmz1_9.png", false},
                                                 {1, 8, "sl_st_%s%d.png", 3, 0, true, "sl_st_z3.png", false},
                                                 {1, 6, "sl_sw_jz_%d.png", 1, 0, false, "sl_sw_jz_1.png", false},
                                                 {1, 4, "sl_sm_sbg%d.png", 4, 0, true, "sl_sm_sbg4.png", false},
                                             });
    expectEntries(catalogue->pictureItems, {
                                               {1, 16, "%stp_dmz%d_%d.png", 2, 7, true, "ztp_dmz2_7.png", true},
                                               {1, 6, "szsp_d%d.png", 5, 0, true, "szsp_d5.png", false},
                                               {1, 8, "%sfst%d.png", 8, 0, false, "yfst8.png", false},
                                               {1, 16, "%szjy_dmz%d_%d.png", 5, 16, false, "yzjy_dmz5_16.png", true},
                                               {1, 8, "st_%s%d.png", 2, 0, false, "st_y2.png", false},
                                               {1, 6, "sw_jz_%d.png", 6, 0, true, "sw_jz_6.png", false},
                                               {1, 4, "sm_%sbg%d.png", 1, 0, true, "sm_hbg1.png", false},
                                           });
    // The last family has its own pair of infixes, "h" for true and "s" for false, where the
    // others use "z" and "y".
    EXPECT_EQ(catalogue->pictureItems.back().getFileName(1, false), "sm_sbg1.png");
    VXResources::clearResources();
}

TEST(ResourceCatalogue, ClearingGivesAFreshlyFilledCatalogueNextTime) {
    VXResources::clearResources();
    VXResources::clearResources();  // nothing to clear: harmless
    VXResources* catalogue = VXResources::shareResouces();
    // Both lists are damaged in different ways, so a catalogue that was merely kept would fail the
    // size checks below.
    catalogue->thumbnailItems.clear();
    catalogue->pictureItems.pop_back();
    VXResources::clearResources();
    // The check goes by contents and not by address, since a new catalogue may well be placed
    // where the old one was.
    VXResources* fresh = VXResources::shareResouces();
    EXPECT_EQ(fresh->thumbnailItems.size(), 7u);
    EXPECT_EQ(fresh->pictureItems.size(), 7u);
    EXPECT_EQ(fresh->pictureItems.back().getPattern(), "sm_%sbg%d.png");
    VXResources::clearResources();
}

}  // namespace
