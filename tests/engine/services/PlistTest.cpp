// Property lists: every scalar comes back as the text the file holds, lookups
// of what is not there read as "" and 0, and a missing or broken file gives
// an empty dictionary (broken ones with a log line).
#include <ostream>
#include <string>

#include "ServicesFixture.h"
#include "eng/FileUtils.h"
#include "eng/MessageBox.h"
#include "eng/Plist.h"

using eng::Value;
using namespace services_test;

namespace {

// Feeds property lists to the eng readers and checks the Value trees that come back. This helper
// puts the XML header and the plist element around a body, so a case states only what matters to
// it. Good cases are parsed from a string and compared through describe(); broken ones are written
// to the harness's folder and read as files. The other tests cover lookups that miss, a write
// followed by a read, and how a path is resolved. The harness captures the log, which lets the
// tests check for silence or count the lines.
std::string plist(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">\n" +
           body + "\n</plist>\n";
}

// Opens all the arrays and then closes them all, so the text is well formed at any depth and can
// be refused only for its depth. A depth of 0 gives an empty string.
std::string nestedArrays(int depth) {
    std::string s;
    for (int i = 0; i < depth; ++i) s += "<array>";
    for (int i = 0; i < depth; ++i) s += "</array>";
    return s;
}

class PlistTest : public ServicesTest {};

// --- reading good files ----------------------------------------------------------------

struct ReadCase {
    const char* name;
    std::string body;      // inside <plist>
    // Scalars appear in quotes, so "007" and "0.50" show that the spelling was kept. Dictionary
    // keys come out sorted, not in file order: a file with d before b is expected as b, then d.
    std::string expected;  // Value::describe() of the root
};
// Makes a failure report show the case name instead of the bytes of the struct.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class PlistReadTest : public PlistTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(PlistReadTest, ScalarsArriveAsText) {
    Value root = eng::readPlistString(plist(GetParam().body));
    EXPECT_EQ(root.describe(), GetParam().expected);
    // The broken-file cases expect this same word in their log line, so its absence means the
    // reader had no complaint.
    EXPECT_FALSE(log().contains("plist")) << "a good file logs nothing";
}

INSTANTIATE_TEST_SUITE_P(
    Types, PlistReadTest,
    ::testing::Values(
        ReadCase{"String", "<dict><key>name</key><string>Pencil</string></dict>", R"({"name": "Pencil"})"},
        ReadCase{"IntegerAsWritten", "<dict><key>n</key><integer>007</integer></dict>", R"({"n": "007"})"},
        ReadCase{"NegativeInteger", "<dict><key>n</key><integer>-12</integer></dict>", R"({"n": "-12"})"},
        ReadCase{"RealAsWritten", "<dict><key>r</key><real>0.50</real></dict>", R"({"r": "0.50"})"},
        ReadCase{"RealExponent", "<dict><key>r</key><real>1e3</real></dict>", R"({"r": "1e3"})"},
        ReadCase{"TrueIsOne", "<dict><key>t</key><true/></dict>", R"({"t": "1"})"},
        ReadCase{"FalseIsZero", "<dict><key>f</key><false/></dict>", R"({"f": "0"})"},
        ReadCase{"EmptyString", "<dict><key>s</key><string/><key>t</key><string></string></dict>",
                 R"({"s": "", "t": ""})"},
        ReadCase{"BlanksKeptInStrings", "<dict><key>s</key><string>  two  </string></dict>", R"({"s": "  two  "})"},
        ReadCase{"EntitiesAndCdata",
                 "<dict><key>a &amp; b</key><string>&lt;x&gt;<![CDATA[<raw>]]></string></dict>",
                 R"({"a & b": "<x><raw>"})"},
        ReadCase{"KeysWithSpaces", "<dict><key>free gems</key><string>ui_un_3 2.png</string></dict>",
                 R"({"free gems": "ui_un_3 2.png"})"},
        ReadCase{"Utf8", "<dict><key>名</key><string>ぷれぜんと</string></dict>", R"({"名": "ぷれぜんと"})"},
        ReadCase{"Nesting",
                 "<dict><key>rooms</key><array>"
                 "<dict><key>cost</key><integer>200</integer><key>tools</key><array><string>a</string>"
                 "<integer>2</integer></array></dict>"
                 "<array/></array><key>empty</key><dict/></dict>",
                 R"({"empty": {}, "rooms": [{"cost": "200", "tools": ["a", "2"]}, []]})"},
        ReadCase{"RootArray", "<array><true/><false/><real>2.5</real></array>", R"(["1", "0", "2.5"])"},
        ReadCase{"CommentsIgnored", "<dict><!-- note --><key>k</key><!-- x --><string>v</string></dict>",
                 R"({"k": "v"})"},
        ReadCase{"DuplicateKeyLastWins",
                 "<dict><key>k</key><string>first</string><key>k</key><string>second</string></dict>",
                 R"({"k": "second"})"},
        ReadCase{"DateAndDataKeptAsText", "<dict><key>d</key><date>2013-05-01T00:00:00Z</date>"
                                          "<key>b</key><data>AAEC</data></dict>",
                 R"({"b": "AAEC", "d": "2013-05-01T00:00:00Z"})"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlistTest, LookupsOfWhatIsNotThereReadAsEmptyAndZero) {
    Value root = eng::readPlistString(
        plist("<dict><key>tools</key><array><dict><key>price</key><integer>35</integer>"
              "<key>ratio</key><real>0.5</real><key>locked</key><true/></dict></array></dict>"));
    // Refers into root, which must stay alive and unchanged while tool is used.
    const Value& tool = root["tools"][0];
    EXPECT_EQ(tool["price"].asInt(), 35);
    EXPECT_FLOAT_EQ(tool["ratio"].asFloat(), 0.5f);
    EXPECT_TRUE(tool["locked"].asBool());

    // Missing key, index past the end, negative index, a scalar used as a
    // container and a container used as a scalar.
    for (const Value* v : {&tool["missing"], &root["tools"][1], &root["tools"][-1], &tool["price"]["x"],
                           &root["nothing"]["deeper"][3]["still"]}) {
        // A miss has to be a null Value and also read as a neutral value through each accessor, so
        // callers need no check first. The chain through "nothing" works only because looking
        // something up in a null Value gives null again. The loop takes addresses, so a miss must
        // refer to a Value that outlives the expression.
        EXPECT_TRUE(v->isNull());
        EXPECT_EQ(v->asString(), "");
        EXPECT_EQ(v->asInt(), 0);
        EXPECT_EQ(v->asDouble(), 0.0);
        EXPECT_FALSE(v->asBool());
        EXPECT_EQ(v->size(), 0u);
    }
    // Checked apart from the loop because this array exists and has one element, so it is neither
    // null nor of size 0; only its scalar readings are empty.
    EXPECT_EQ(root["tools"].asString(), "");
    EXPECT_EQ(root["tools"].asInt(), 0);
}

TEST_F(PlistTest, WrittenPlistReadsBackTheSame) {
    Value root = Value::dict();
    root.set("name", "free gems.png");
    root.set("count", 12);
    root.set("ratio", 0.25);
    root.set("on", true);
    root.set("off", false);
    // Blanks alone are the hard case for a reader that trims: it would give back an empty string.
    root.set("blank", "  ");
    Value list = Value::array();
    // Both < and & have to be escaped on writing, or the file would not parse.
    list.push("a < b & c");
    list.push(Value::dict());
    root.set("list", list);

    // Nothing in this test creates the out folder, so the writer has to manage that itself. The
    // name also contains a space.
    const std::string file = dir() + "out/data plist.plist";
    ASSERT_TRUE(eng::writePlistFile(root, file));
    Value back = eng::readPlistFile(file);
    EXPECT_EQ(back, root) << back.describe();
    // As text the values are just "12" and "1", so the kind is checked separately to show that the
    // element types survived the file.
    EXPECT_EQ(back["count"].scalarKind(), Value::Scalar::Integer);
    EXPECT_EQ(back["on"].scalarKind(), Value::Scalar::Bool);
    // 0.25 has an exact binary form, so comparing for equality is sound here.
    EXPECT_EQ(back["ratio"].asDouble(), 0.25);
}

// --- missing and broken files ------------------------------------------------------------

TEST_F(PlistTest, MissingFileIsAnEmptyDictionaryWithoutAnyMessage) {
    eng::FileUtils::getInstance().setPopupNotify(true);  // even then: the loaders report it
    Value root = eng::readPlistFile("no such file.plist");
    // A dictionary rather than null, so a caller can treat a missing file like an empty one.
    EXPECT_TRUE(root.isDict());
    EXPECT_EQ(root.size(), 0u);
    // The streamed part is evaluated only when the check fails, that is, when there is a first
    // line to show.
    EXPECT_TRUE(log().lines().empty()) << log().lines().front();
    EXPECT_EQ(eng::MessageBoxRecorder::count(), 0u);
}

struct BrokenCase {
    const char* name;
    // The whole file, byte for byte, unlike ReadCase::body, which gets wrapped. Cases that want
    // the wrapper call plist() themselves.
    std::string contents;
};
void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.name; }

class PlistBrokenTest : public PlistTest, public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(PlistBrokenTest, BrokenFileIsAnEmptyDictionaryAndOneLogLine) {
    const std::string file = dir() + "broken.plist";
    writeFile(file, GetParam().contents);
    Value root = eng::readPlistFile(file);
    EXPECT_TRUE(root.isDict());
    // Values read before the fault must be dropped too: in BrokenDeepInside the key "ok" is
    // complete before the error, yet the root has to be empty.
    EXPECT_EQ(root.size(), 0u) << root.describe();
    EXPECT_EQ(log().lines().size(), 1u);
    // The message picks a fallback text because this check also fails when there are no lines at
    // all, and front() needs at least one.
    EXPECT_TRUE(log().contains("plist")) << (log().lines().empty() ? "" : log().lines().front());
}

// Binary passes its length of 10 because the two zero bytes at the end would otherwise cut the
// string short. Truncated keeps 150 characters, which end inside the opening plist tag, before the
// dictionary starts. NestedTooDeeply is well formed, so only a depth limit below 300 can refuse
// it.
INSTANTIATE_TEST_SUITE_P(
    Files, PlistBrokenTest,
    ::testing::Values(BrokenCase{"EmptyFile", ""}, BrokenCase{"NotXml", "just some text"},
                      BrokenCase{"Binary", std::string("\x89PNG\r\n\x1a\n\0\0", 10)},
                      BrokenCase{"Truncated", plist("<dict><key>a</key><string>1</string>").substr(0, 150)},
                      BrokenCase{"UnclosedDict", plist("<dict><key>a</key><string>1</string>")},
                      BrokenCase{"KeyWithoutValue", plist("<dict><key>a</key></dict>")},
                      BrokenCase{"TwoKeysInARow", plist("<dict><key>a</key><key>b</key><string>1</string></dict>")},
                      BrokenCase{"ValueWithoutKey", plist("<dict><string>1</string></dict>")},
                      BrokenCase{"UnknownElement", plist("<dict><key>a</key><color>red</color></dict>")},
                      BrokenCase{"NoValueInPlist", plist("")},
                      BrokenCase{"BrokenDeepInside",
                                 plist("<dict><key>ok</key><string>1</string><key>list</key><array><dict>"
                                       "<key>x</key></dict></array></dict>")},
                      BrokenCase{"NestedTooDeeply", plist(nestedArrays(300))}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlistTest, FilesAreFoundUnderTheResourceRootByteExact) {
    const std::string root = dir() + "res/";
    eng::FileUtils::getInstance().setResourceRoot(root);
    // The two names differ only by a space and hold different values, so a lookup that dropped
    // blanks would return "joined" here.
    writeFile(root + "Data/level tools.plist", plist("<dict><key>k</key><string>spaced</string></dict>"));
    writeFile(root + "Data/leveltools.plist", plist("<dict><key>k</key><string>joined</string></dict>"));
    EXPECT_EQ(eng::readPlistFile("Data/level tools.plist")["k"].asString(), "spaced");
    EXPECT_EQ(eng::readPlistFile("Data/leveltools.plist")["k"].asString(), "joined");
    // A path that already starts with the root must not get the root put in front a second time.
    EXPECT_EQ(eng::readPlistFile(root + "Data/level tools.plist")["k"].asString(), "spaced");
    // Two spaces name no file. Merging or removing blanks would find one of the two files above
    // and give size 1.
    EXPECT_EQ(eng::readPlistFile("Data/level  tools.plist").size(), 0u);
}

}  // namespace
