// Layout pins, reminders, the coin writer and the localised strings.
#include <string>

#include "support/GameFixture.h"
#include "eng/NotificationCenter.h"
#include "eng/Platform.h"
#include "eng/Settings.h"
#include "kit/base/VXLanguages.h"
#include "kit/base/VXUtilities.h"

namespace {

using Utilities = gametest::GameTest;

// Checks the shared helpers against small tables and single cases, each with a fresh input: a
// window size, a stored setting or a language file written for the test. The layout table sets the
// window first, lets a helper place an empty node and reads back its scale and position. The
// language tables write their file before the first lookup, because the parsed table is kept until
// it is reset. Host calls and the settings file on disk serve as evidence where a helper returns
// nothing.
struct Pin {
    const char* name;
    // The window is 320 wide in each row, so the height alone makes it tall or wide.
    float winHeight;
    // The helper under test, called with the node and the design size.
    void (*pin)(eng::Node*, const eng::Size&);
    float x, y, scale;
};

class LayoutPins : public gametest::GameTest, public ::testing::WithParamInterface<Pin> {};

TEST_P(LayoutPins, PutTheScaledDesignOnItsCorner) {
    const Pin& p = GetParam();
    // The window is set before the helper runs, since the expected scale and position follow from
    // it.
    director()->setDesignResolutionSize(320, p.winHeight);
    eng::Node* layer = eng::Node::create();
    p.pin(layer, kSizeDevice);
    // With the anchor at 0, 0 the position is the lower left corner of the scaled design, which
    // the x and y of the rows rely on.
    EXPECT_EQ(layer->getAnchorPoint(), eng::Vec2(0, 0));
    EXPECT_NEAR(layer->getScale(), p.scale, 1e-4);
    EXPECT_NEAR(layer->getPosition().x, p.x, 1e-3);
    EXPECT_NEAR(layer->getPosition().y, p.y, 1e-3);
}

constexpr float kTall = 320.f * 1280 / 720;  // 568.889
constexpr float kWide = 320.f * 1024 / 768;  // 426.667

INSTANTIATE_TEST_SUITE_P(
    Screens, LayoutPins,
    ::testing::Values(Pin{"tall_left_top", kTall, &VXUtilities::scaleLayerToLeftTop, 0, 88.889f, 1},
                      Pin{"tall_middle_top", kTall, &VXUtilities::scaleLayerToMiddleTop, 0, 88.889f, 1},
                      Pin{"tall_right_bottom", kTall, &VXUtilities::scaleLayerToRightbottom, 0, 0, 1},
                      Pin{"tall_left_bottom", kTall, &VXUtilities::scaleLayerToLeftbottom, 0, 0, 1},
                      Pin{"wide_middle_bottom", kWide, &VXUtilities::scaleLayerToMiddleBottom, 17.778f, 0, 0.88889f},
                      Pin{"wide_right_top", kWide, &VXUtilities::scaleLayerToRightTop, 35.556f, 0, 0.88889f}),
    [](const ::testing::TestParamInfo<Pin>& i) { return std::string(i.param.name); });

TEST_F(Utilities, FitAndFillScales) {
    director()->setDesignResolutionSize(320, kTall);
    EXPECT_NEAR(VXUtilities::calculateFitScaleTimes(kSizeDevice), 1.0f, 1e-5);
    // Fit takes the smaller ratio of window to design and fill the larger: 320 / 320 = 1 against
    // 568.889 / 480 = 1.1852.
    EXPECT_NEAR(VXUtilities::calculateFillScaleTimes(kSizeDevice), 1.1852f, 1e-4);
    EXPECT_FALSE(VXUtilities::isIpadShow());
    EXPECT_FALSE(VXUtilities::shouldShowHighRetinaImages());
    EXPECT_TRUE(VXUtilities::isGlVersionCorrect());
    EXPECT_EQ(VXUtilities::convertIntToString(-7), "-7");
    EXPECT_EQ(VXUtilities::getBonusPath("3.png"), "bonus/3.png");
    EXPECT_EQ(VXUtilities::getLevelUpNeedCoins(3), 300);
    EXPECT_EQ(VXUtilities::getLevelUpNeedGems(4), 200);
    // Level 9 has no price and answers 0.
    EXPECT_EQ(VXUtilities::getLevelUpNeedCoins(9), 0);
}

TEST_F(Utilities, RemindersFollowTheBonusCount) {
    // 9 is the last count that still gets reminders; at 10 they stop.
    eng::Settings::getInstance().setInteger("SANDBOX_CURRENT_BONUS_TIMES", 9);
    VXUtilities::sendLifeFullNotification(3600);
    EXPECT_EQ(hostCalls().countOf("setLocalNotification"), 3);
    hostCalls().clear();
    eng::Settings::getInstance().setInteger("SANDBOX_CURRENT_BONUS_TIMES", 10);
    VXUtilities::sendLifeFullNotification(3600);
    EXPECT_EQ(hostCalls().countOf("setLocalNotification"), 0);
    // The old reminders are still cancelled at 10, so none set earlier remains.
    EXPECT_EQ(hostCalls().countOf("cancelLocalNotification"), 3);
}

TEST_F(Utilities, SetMyCoinsIsOnDiskBeforeObserversRun) {
    const std::string path = eng::Settings::getInstance().getPath();
    std::string seenOnDisk;
    // The observer reads the file during the notification itself. If the coins were announced
    // before being written, it would find the old contents.
    eng::NotificationCenter::getInstance().addObserver(
        GameSharedService::getGameInstance(), "NOTIFICATION_COINS_NUM_CHANGE", [&](eng::Ref*) {
            std::ifstream in(path);
            seenOnDisk.assign(std::istreambuf_iterator<char>(in), {});
        });
    VXUtilities::setMyCoins(250);
    EXPECT_NE(seenOnDisk.find("250"), std::string::npos) << seenOnDisk;
    EXPECT_EQ(VXUtilities::getMyCoins(), 250);
    // The observer holds references to locals of this test, so it must be gone before they are.
    // Only EXPECT checks stand above, so a failure does not skip this line.
    eng::NotificationCenter::getInstance().removeAllObservers(GameSharedService::getGameInstance());
}

TEST_F(Utilities, ScreenCaptureReportsAFailedWrite) {
    // The album folder does not exist, so the write must fail and the helper has to report it.
    hostCalls().setStringResult("getAlbumPath", "/nonexistent-folder/for/sure/");
    EXPECT_FALSE(VXUtilities::saveScreenToFile("screen.png", {}));
}

// --- localised strings ---------------------------------------------------------------

struct LangCase {
    const char* name;
    const char* file;
    const char* key;
    const char* expected;  // nullptr: the key comes back unchanged
};

class Languages : public gametest::GameTest, public ::testing::WithParamInterface<LangCase> {};

TEST_P(Languages, ParseTheEntryFormat) {
    const LangCase& c = GetParam();
    // Written before curLanguages is called, which reads the file.
    writeResource("en.txt", c.file);
    const char* answer = VXSupports::VXLanguages::curLanguages()->valueForString(c.key);
    if (c.expected)
        EXPECT_STREQ(answer, c.expected);
    else
        EXPECT_EQ(answer, c.key) << "the same pointer comes back";
}

// A text ends at the first semicolon even inside the quotes, so "x;y" gives x, and the rest of
// that line must not spoil the next entry. An empty text counts as no translation, an empty key is
// passed over, and anything before the first quote, a byte order mark included, is ignored.
INSTANTIATE_TEST_SUITE_P(
    Files, Languages,
    ::testing::Values(
        LangCase{"plain", "\"Stamp\" = \"Stempel\";\n", "Stamp", "Stempel"},
        LangCase{"missing_key", "\"Stamp\" = \"Stempel\";\n", "Pencil", nullptr},
        LangCase{"empty_text", "\"Stamp\" = \"\";\n", "Stamp", nullptr},
        LangCase{"semicolon_in_text", "\"A\" = \"x;y\";\n\"B\" = \"b\";\n", "A", "x"},
        LangCase{"semicolon_then_next_line", "\"A\" = \"x;y\";\n\"B\" = \"b\";\n", "B", "b"},
        LangCase{"no_separator", "\"A\"\"text\";\n", "A", nullptr},
        LangCase{"empty_key", "\"\" = \"text\";\n\"B\" = \"b\";", "B", "b"},
        LangCase{"later_wins", "\"A\" = \"1\";\n\"A\" = \"2\";\n", "A", "2"},
        LangCase{"no_final_semicolon", "\"A\" = \"last\"", "A", "last"},
        LangCase{"bom_and_notes", "\xEF\xBB\xBFnotes here\n\"A\" = \"a\";\n", "A", "a"},
        LangCase{"empty_file", "", "A", nullptr}),
    [](const ::testing::TestParamInfo<LangCase>& i) { return std::string(i.param.name); });

TEST_F(Utilities, LanguageFileFollowsTheDevice) {
    writeResource("en.txt", "\"Stamp\" = \"Stamp (en)\";");
    writeResource("jp.txt", "\"Stamp\" = \"JP\";");
    eng::setLanguageOverride("ja");
    EXPECT_STREQ(VXSupports::VXLanguages::curLanguages()->valueForString("Stamp"), "JP");
    // Drops the table loaded for ja; otherwise the lookup after the switch to de could still
    // answer JP. There is no file for de, so English is used.
    VXSupports::VXLanguages::resetForTests();
    eng::setLanguageOverride("de");
    EXPECT_STREQ(VXSupports::VXLanguages::curLanguages()->valueForString("Stamp"), "Stamp (en)");
}

TEST_F(Utilities, AnOverlongEntryIsCutAndParsingGoesOn) {
    std::string longText(20000, 'x');
    writeResource("en.txt", "\"A\" = \"" + longText + "\";\n\"B\" = \"b\";\n");
    auto* lang = VXSupports::VXLanguages::curLanguages();
    const std::string a = lang->valueForString("A");
    EXPECT_LT(a.size(), VXSupports::VXLanguages::kEntryBufferSize);
    // With the limit above, this shows that the long text is cut and kept, not dropped.
    EXPECT_GT(a.size(), 10000u);
    // The uncopied rest of A has to be skipped up to its end for B to be found.
    EXPECT_STREQ(lang->valueForString("B"), "b");
}

TEST_F(Utilities, ShippedLanguageFilesTranslateThePickerTitles) {
    for (const char* file : {"en.txt", "jp.txt"}) {
        // Each round needs a fresh parse, or the second file would be judged by the first one's
        // table.
        VXSupports::VXLanguages::resetForTests();
        // Both files are copied under the name en.txt, so the device language need not change, and
        // the second round overwrites the first copy.
        std::filesystem::copy_file(std::string(GAME_DATA_DIR) + "/" + file, resources_ + "en.txt",
                                   std::filesystem::copy_options::overwrite_existing);
        auto* lang = VXSupports::VXLanguages::curLanguages();
        // The table is asked directly because valueForString returns the key when an entry is
        // missing, which looks the same as an English text equal to its key.
        for (const char* key : {"Pencil", "Highlighter", "Two-color pen", "Chalk", "Color Pen", "Stamp"})
            EXPECT_EQ(lang->table().count(key), 1u) << file << " " << key;
    }
}

}  // namespace
