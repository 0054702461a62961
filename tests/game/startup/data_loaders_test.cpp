// The tool catalogue and treatment tool-list loaders on small fixtures.
#include <set>
#include <string>

#include "support/GameFixture.h"
#include "eng/MessageBox.h"
#include "state/GameSharedService.h"
#include "state/KR_LevelNeedToolsClass.h"
#include "state/KR_ToolInfoClass.h"
#include "kit/base/VXUtilities.h"

namespace {

// Feeds small plist fixtures to the catalogue and room loaders and checks the lists they return.
// The string builders make the XML, a test writes it as a resource, and loadBoth() stores the
// catalogue in the shared service before it loads the rooms. That order matters because a room
// names its tools by number and receives copies of catalogue entries. Later tests feed both
// loaders unreadable files, look rooms up through VXUtilities, and hold the shipped data to its
// rules.
const char* kHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n";

// A null coins leaves the whole key out, and coinsAsString changes the element type but not the
// digits: tool(2, "15", "swab", true) writes the price as a string element holding 15. The name
// also forms the image file and the owned key, as in swab.png and swab_OWNED. Nothing is escaped,
// so a name must be plain XML text.
std::string tool(int index, const char* coins, const char* name, bool coinsAsString = false) {
    std::string c = coins ? (coinsAsString ? std::string("<string>") + coins + "</string>"
                                           : std::string("<integer>") + coins + "</integer>")
                          : "";
    return "<dict><key>index</key><integer>" + std::to_string(index) + "</integer>" +
           (coins ? "<key>coins</key>" + c : "") + "<key>name</key><string>" + name +
           "</string><key>image</key><string>" + name + ".png</string><key>buy_number_key</key><string>" + name +
           "_OWNED</string></dict>";
}

// Indexes run from 1 to n and a price is ten times the index, so entry 3 costs 30. Tests below
// rely on these prices.
std::string catalogue(int n) {
    std::string s = std::string(kHead) + "<dict><key>material</key><array>";
    for (int i = 1; i <= n; ++i) s += tool(i, std::to_string(i * 10).c_str(), ("t" + std::to_string(i)).c_str());
    return s + "</array></dict></plist>";
}

// The argument goes into the array as it stands, so callers pass whole elements and can mix
// integers with strings. Room 1 has its index as a string and room 2 as an integer. Room 2 has no
// materials key at all, which is different from an empty array.
std::string rooms(const std::string& materialsRoom1) {
    return std::string(kHead) +
           "<dict><key>tools</key><array>"
           "<dict><key>index</key><string>1</string><key>unlock_level</key><integer>1</integer>"
           "<key>name</key><string>one</string><key>make_key</key><string>R1_DONE</string>"
           "<key>materials</key><array>" + materialsRoom1 + "</array></dict>"
           "<dict><key>index</key><integer>2</integer><key>name</key><string>two</string></dict>"
           "</array></dict></plist>";
}

class Loaders : public gametest::GameTest {
protected:
    // The catalogue must be in the shared service before the room loader runs, since the room
    // loader takes no argument through which it could receive one. The table is read back from the
    // service, so a test sees what the game would see.
    eng::RefArray* loadBoth() {
        auto* shared = GameSharedService::getGameInstance();
        shared->setToolCatalogue(KR_ToolInfoClass::getMaterialsArry());
        shared->setLevelToolTable(KR_LevelNeedToolsClass::getLevelToolsArry());
        return shared->levelToolTable;
    }
};

TEST_F(Loaders, CatalogueKeepsFileOrderAndReadsStringNumbers) {
    writeResource("tool.plist", std::string(kHead) + "<dict><key>material</key><array>" + tool(1, "30", "syringe") +
                                    tool(2, "15", "swab", true) + tool(3, nullptr, "tape") + "</array></dict></plist>");
    eng::RefArray* list = KR_ToolInfoClass::getMaterialsArry();
    ASSERT_EQ(list->count(), 3u);
    auto* a = list->objectAtAs<KR_ToolInfoClass>(0);
    auto* b = list->objectAtAs<KR_ToolInfoClass>(1);
    auto* c = list->objectAtAs<KR_ToolInfoClass>(2);
    EXPECT_EQ(a->getName(), "syringe");
    EXPECT_EQ(a->getImageName(), "syringe.png");
    EXPECT_EQ(a->getKeyName(), "syringe_OWNED");
    EXPECT_EQ(a->getCoinsNum(), 30);
    EXPECT_EQ(b->getCoinsNum(), 15) << "a number written as a string still counts";
    EXPECT_EQ(c->getCoinsNum(), 0) << "a missing price costs nothing";
    EXPECT_EQ(eng::MessageBoxRecorder::count(), 0u);
}

// Number 3 is listed twice and 5 is written as a string, so one fixture covers both duplicates and
// string numbers.
TEST_F(Loaders, RepeatedMaterialsAreSeparateCopies) {
    writeResource("tool.plist", catalogue(5));
    writeResource("levelTools.plist", rooms("<integer>3</integer><integer>3</integer><string>5</string>"));
    eng::RefArray* table = loadBoth();
    ASSERT_EQ(table->count(), 2u);
    auto* room1 = table->objectAtAs<KR_LevelNeedToolsClass>(0);
    ASSERT_NE(room1->materials, nullptr);
    ASSERT_EQ(room1->materials->count(), 3u);
    auto* first = room1->materials->objectAtAs<KR_ToolInfoClass>(0);
    auto* second = room1->materials->objectAtAs<KR_ToolInfoClass>(1);
    auto* third = room1->materials->objectAtAs<KR_ToolInfoClass>(2);
    EXPECT_EQ(first->getIndex(), 3);
    EXPECT_EQ(second->getIndex(), 3);
    EXPECT_EQ(third->getIndex(), 5);
    EXPECT_NE(first, second) << "each needed piece is its own copy";
    auto* entry3 = GameSharedService::getGameInstance()->toolCatalogue->objectAtAs<KR_ToolInfoClass>(2);
    EXPECT_NE(first, entry3);
    // The catalogue price is 3 * 10 = 30. If the room held the catalogue object itself, the check
    // below would read 999.
    first->setCoinsNum(999);
    EXPECT_EQ(entry3->getCoinsNum(), 30) << "changing a copy leaves the catalogue alone";
    EXPECT_EQ(room1->getIndex(), 1);
    EXPECT_EQ(room1->getMakeKeyName(), "R1_DONE");

    // The list is null here, not empty, so code that walks a room's materials has to test the
    // pointer first.
    auto* room2 = table->objectAtAs<KR_LevelNeedToolsClass>(1);
    EXPECT_EQ(room2->materials, nullptr) << "a room without materials needs no tools";
}

// With three tools the valid numbers are 1 to 3. Zero and -1 fall below, 4 lies above and abc is
// no number, so 2 alone survives and the room still loads.
TEST_F(Loaders, OutOfRangeMaterialsAreSkipped) {
    writeResource("tool.plist", catalogue(3));
    writeResource("levelTools.plist",
                  rooms("<integer>0</integer><integer>4</integer><integer>-1</integer><integer>2</integer>"
                        "<string>abc</string>"));
    eng::RefArray* table = loadBoth();
    auto* room1 = table->objectAtAs<KR_LevelNeedToolsClass>(0);
    ASSERT_NE(room1->materials, nullptr);
    ASSERT_EQ(room1->materials->count(), 1u);
    EXPECT_EQ(room1->materials->objectAtAs<KR_ToolInfoClass>(0)->getIndex(), 2);
    EXPECT_TRUE(harness_->log().contains("not in the catalogue"));
}

struct BadFile {
    const char* name;
    const char* contents;  // nullptr: the file is missing
    // True when the file cannot be read as a plist. A readable plist that lacks the list key also
    // gives empty lists, but silently.
    bool message;
};

// WithParamInterface is used instead of TestWithParam because GameTest already brings in the test
// base class, and a second copy of it would be ambiguous.
class BadCatalogue : public gametest::GameTest, public ::testing::WithParamInterface<BadFile> {};

// Both files get the same contents, so the two loaders meet the same failure and can be checked
// side by side.
TEST_P(BadCatalogue, GivesAnEmptyListAndAMessageWhenUnreadable) {
    const BadFile& c = GetParam();
    eng::FileUtils::getInstance().setPopupNotify(false);  // as start-up leaves it
    if (c.contents) writeResource("tool.plist", c.contents);
    if (c.contents) writeResource("levelTools.plist", c.contents);
    eng::RefArray* tools = KR_ToolInfoClass::getMaterialsArry();
    ASSERT_NE(tools, nullptr);
    EXPECT_EQ(tools->count(), 0u);
    GameSharedService::getGameInstance()->setToolCatalogue(tools);
    eng::RefArray* rooms = KR_LevelNeedToolsClass::getLevelToolsArry();
    ASSERT_NE(rooms, nullptr);
    EXPECT_EQ(rooms->count(), 0u);
    if (c.message) {
        // One message comes from each loader, in the order they were called. The assertion stops
        // the test before the indexing below could run past the end.
        ASSERT_EQ(eng::MessageBoxRecorder::count(), 2u);
        EXPECT_EQ(eng::MessageBoxRecorder::calls()[0].title, "Assert error");
        // The whole text is compared, path and line number included, so any change to a loader's
        // wording fails here.
        EXPECT_EQ(eng::MessageBoxRecorder::calls()[0].text,
                  "jni/../Classes/KR_ToolInfoClass function:getMaterialsArry line:67");
        EXPECT_EQ(eng::MessageBoxRecorder::calls()[1].text,
                  "jni/../Classes/KR_LevelNeedToolsClass function:getLevelToolsArry line:88");
    } else {
        EXPECT_EQ(eng::MessageBoxRecorder::count(), 0u);
    }
}

// The names become part of the test names, so they must be unique and hold just letters, digits
// and underscores. The truncated case breaks off inside a key tag, while the last case is well
// formed.
INSTANTIATE_TEST_SUITE_P(Files, BadCatalogue,
                         ::testing::Values(BadFile{"missing", nullptr, true},
                                           BadFile{"empty", "", true},
                                           BadFile{"not_xml", "this is not a plist", true},
                                           BadFile{"truncated", "<?xml version=\"1.0\"?><plist><dict><key>mat", true},
                                           BadFile{"no_list_key",
                                                   "<?xml version=\"1.0\"?><plist><dict><key>other</key>"
                                                   "<string>x</string></dict></plist>",
                                                   false}),
                         [](const ::testing::TestParamInfo<BadFile>& i) { return std::string(i.param.name); });

TEST_F(Loaders, RoomLookupIsBoundsChecked) {
    // This check has to come before loadBoth(), as it covers the state in which the service holds
    // no table.
    EXPECT_EQ(VXUtilities::getLevelInfoBylevelIndex(0), nullptr) << "no table loaded yet";
    writeResource("tool.plist", catalogue(3));
    writeResource("levelTools.plist", rooms("<integer>1</integer>"));
    loadBoth();
    EXPECT_NE(VXUtilities::getLevelInfoBylevelIndex(0), nullptr);
    EXPECT_NE(VXUtilities::getLevelInfoBylevelIndex(1), nullptr);
    // Lookup is zero-based and the fixture has two rooms, so 2 is the first index past the end.
    for (int bad : {-1, 2, 3, 100}) EXPECT_EQ(VXUtilities::getLevelInfoBylevelIndex(bad), nullptr) << bad;
    // Room 0 needs tool 1 alone, priced 1 * 10 = 10. An index without a room costs 0 instead of
    // failing.
    EXPECT_EQ(VXUtilities::getToolsNeedCoinsByLevelIndex(0), 10);
    EXPECT_EQ(VXUtilities::getToolsNeedCoinsByLevelIndex(7), 0);
}

TEST_F(Loaders, ShippedDataKeepsItsRules) {
    // The data files that ship with the game: indexes are positions, every
    // material is in the catalogue, four rooms, keys distinct, and room 1 is
    // affordable with the first-launch coins.
    std::filesystem::copy_file(std::string(GAME_DATA_DIR) + "/tool.plist", resources_ + "tool.plist");
    // By default copy_file reports an error when the target exists, so the resource directory must
    // not already hold these files.
    std::filesystem::copy_file(std::string(GAME_DATA_DIR) + "/levelTools.plist", resources_ + "levelTools.plist");
    eng::RefArray* table = loadBoth();
    eng::RefArray* catalogue = GameSharedService::getGameInstance()->toolCatalogue;
    ASSERT_GE(catalogue->count(), 8u);
    ASSERT_LE(catalogue->count(), 12u);
    ASSERT_EQ(table->count(), 4u);
    // One set collects the tools' owned keys and the rooms' make keys, so a clash between the two
    // kinds is caught as well as one within a kind.
    std::set<std::string> keys;
    for (size_t i = 0; i < catalogue->count(); ++i) {
        auto* t = catalogue->objectAtAs<KR_ToolInfoClass>(i);
        EXPECT_EQ(t->getIndex(), static_cast<int>(i + 1));
        EXPECT_TRUE(keys.insert(t->getKeyName()).second) << t->getKeyName();
    }
    // Integer halves give the limits 90, 150, 210 and 270, and a room's tools must cost strictly
    // less than its limit.
    const int rewards[] = {180, 300, 420, 540};
    for (int room = 0; room < 4; ++room) {
        auto* r = table->objectAtAs<KR_LevelNeedToolsClass>(room);
        ASSERT_NE(r->materials, nullptr);
        EXPECT_TRUE(keys.insert(r->getMakeKeyName()).second) << r->getMakeKeyName();
        const int cost = VXUtilities::getToolsNeedCoinsByLevelIndex(room);
        EXPECT_LT(cost, rewards[room] / 2) << "room " << room + 1;
        if (room == 0) {
            // 200 is the amount the start-up tests expect under My_Coins after a first launch.
            EXPECT_LE(cost, 200);
        }
    }
    // These names must stay out of the set, so that no tool or room shares a key with them.
    for (const char* other : {"My_Coins", "My_Gems", "My_Level", "My_Door", "Tip_Level_1", "KEY_WIN_COINS",
                              "APP_LAUNCH_COUNT", "App_first_launch", "LEVEL_1_PASSED", "LEVEL_2_PASSED",
                              "LEVEL_3_PASSED", "picture"})
        EXPECT_EQ(keys.count(other), 0u) << other;
    EXPECT_EQ(eng::MessageBoxRecorder::count(), 0u);
}

}  // namespace
