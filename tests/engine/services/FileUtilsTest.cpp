// File lookup under the resource root and search paths (names byte-exact,
// spaces and folders included), reading, the writable folder and the
// crash-safe write.
#include <sys/stat.h>

#include <cstdlib>
#include <optional>
#include <ostream>
#include <string>

#include "ServicesFixture.h"
#include "eng/FileUtils.h"
#include "eng/MessageBox.h"

using eng::FileUtils;
using namespace services_test;

namespace {

// There is one shared instance, so the root, search paths and popup setting made by one call stay
// in force for the calls after it.
FileUtils& files() { return FileUtils::getInstance(); }

// Builds a small resource tree in which each file's text is its own relative name, so reading a
// file also proves which one was found.
class FileUtilsTest : public ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        // Ends in a slash because the tests append names to it directly.
        root = dir() + "Resources/";
        files().setResourceRoot(root);
        // Near-duplicate names must each find their own file.
        for (const char* name : {"bj2.png", "bj 2.png", "pao1.png", "pao1_1.png", "pao1 2.png", "ui_gb.png",
                                 "shortcut/ui_gb.png", "0.png", "bonus/0.png", "WhackBoo/0.png",
                                 "rw3_ yamaidai1.png", "MiniGames/Jump/bj1.png", "hd/bj2.png"})
            writeFile(root + name, std::string("contents of ") + name);
        // Lies outside the resource root under a name that also exists inside it, so it is reached
        // only by an absolute path or a search path.
        writeFile(dir() + "elsewhere/bj2.png", "contents of elsewhere/bj2.png");
    }
    std::string root;
};

struct LookupCase {
    // Becomes part of the test's name, where GoogleTest accepts no spaces or dots, so it is kept
    // apart from the file name.
    const char* name;
    std::string file;
    std::string expected;  // relative to the resource root; "=" for "unchanged"
};
void PrintTo(const LookupCase& c, std::ostream* os) { *os << c.name; }

class FileLookupTest : public FileUtilsTest, public ::testing::WithParamInterface<LookupCase> {};

// Asks for the path, the existence and the content of one name; the three answers must agree.
TEST_P(FileLookupTest, FindsExactlyTheNamedFile) {
    const LookupCase& c = GetParam();
    std::string full = files().fullPathForFilename(c.file);
    // A missing file is not reported by an empty path: the caller gets its own text back and must
    // use isFileExist() to learn that nothing is there.
    if (c.expected == "=") {
        EXPECT_EQ(full, c.file);
        EXPECT_FALSE(files().isFileExist(c.file));
        EXPECT_TRUE(files().getFileData(c.file).empty());
    } else {
        EXPECT_EQ(full, root + c.expected);
        EXPECT_TRUE(files().isFileExist(c.file));
        // Comparing the text tells near-duplicates apart: "pao1 2.png" opened as "pao1_1.png"
        // would have the wrong content.
        EXPECT_EQ(files().getStringFromFile(c.file), "contents of " + c.expected);
    }
}

// The refused names differ from real ones by one space or by case, so trimming or folding them
// would make a case fail. The empty name must come back empty and not turn into the root folder,
// which does exist.
INSTANTIATE_TEST_SUITE_P(
    Names, FileLookupTest,
    ::testing::Values(LookupCase{"Plain", "bj2.png", "bj2.png"}, LookupCase{"WithSpace", "bj 2.png", "bj 2.png"},
                      LookupCase{"SpaceBeforeDigit", "pao1 2.png", "pao1 2.png"},
                      LookupCase{"Underscore", "pao1_1.png", "pao1_1.png"},
                      LookupCase{"SpaceAfterUnderscore", "rw3_ yamaidai1.png", "rw3_ yamaidai1.png"},
                      LookupCase{"RootBeforeFolder", "ui_gb.png", "ui_gb.png"},
                      LookupCase{"Folder", "shortcut/ui_gb.png", "shortcut/ui_gb.png"},
                      LookupCase{"DigitAtRoot", "0.png", "0.png"}, LookupCase{"DigitInFolder", "bonus/0.png", "bonus/0.png"},
                      LookupCase{"DigitInOtherFolder", "WhackBoo/0.png", "WhackBoo/0.png"},
                      LookupCase{"DeepFolder", "MiniGames/Jump/bj1.png", "MiniGames/Jump/bj1.png"},
                      LookupCase{"TwoSpacesIsAnotherName", "bj  2.png", "="},
                      LookupCase{"TrailingSpaceIsAnotherName", "bj2.png ", "="},
                      LookupCase{"CaseMatters", "BJ2.png", "="}, LookupCase{"Missing", "nothing.png", "="},
                      LookupCase{"MissingInFolder", "bonus/1.png", "="}, LookupCase{"Empty", "", "="}),
    [](const auto& info) { return std::string(info.param.name); });

// Looking a name up is a quiet question, even when the answer is no. Only the failed read in the
// popup test further down is expected to show a message.
TEST_F(FileUtilsTest, MissingNameComesBackUnchangedWithoutAMessage) {
    files().setPopupNotify(false);
    EXPECT_EQ(files().fullPathForFilename("no file.png"), "no file.png");
    EXPECT_FALSE(files().isFileExist("no file.png"));
    EXPECT_TRUE(log().lines().empty());
    EXPECT_EQ(eng::MessageBoxRecorder::count(), 0u);
}

TEST_F(FileUtilsTest, AbsolutePathIsUsedAsItIs) {
    const std::string abs = dir() + "elsewhere/bj2.png";
    EXPECT_EQ(files().fullPathForFilename(abs), abs);
    EXPECT_EQ(files().getStringFromFile(abs), "contents of elsewhere/bj2.png");
    // An absolute path comes back unchanged even when nothing is there, so the result alone does
    // not prove that the file exists.
    EXPECT_EQ(files().fullPathForFilename("/no/such/file.png"), "/no/such/file.png");
}

// Changes the list three times and looks up the same name each time, so a result remembered from
// an earlier list would be noticed.
TEST_F(FileUtilsTest, SearchPathsComeBeforeTheRootInOrder) {
    // A relative entry is taken under the resource root and an absolute one as it stands. Both
    // folders contain bj2.png, so the winner shows the order.
    files().setSearchPaths({"hd", dir() + "elsewhere/"});
    EXPECT_EQ(files().fullPathForFilename("bj2.png"), root + "hd/bj2.png");
    EXPECT_EQ(files().fullPathForFilename("bj 2.png"), root + "bj 2.png") << "falls back to the root";

    // Once the slash is added, "hd/" and "hd" are the same folder, so three entries become two.
    // With the order turned round, the file in elsewhere now wins.
    files().setSearchPaths({dir() + "elsewhere", "hd/", "hd"});
    EXPECT_EQ(files().getSearchPaths().size(), 2u) << "duplicates are dropped, '/' is added";
    EXPECT_EQ(files().fullPathForFilename("bj2.png"), dir() + "elsewhere/bj2.png");

    files().setSearchPaths({});
    EXPECT_EQ(files().fullPathForFilename("bj2.png"), root + "bj2.png");
}

TEST_F(FileUtilsTest, FoldersAreNotFiles) {
    EXPECT_FALSE(files().isFileExist("shortcut"));
    EXPECT_TRUE(files().isDirectoryExist("shortcut"));
    std::vector<uint8_t> bytes;
    // On Linux a folder can be opened for reading like a file, so a successful open is not enough
    // to call this a success.
    EXPECT_FALSE(files().getFileData("shortcut", bytes));
}

TEST_F(FileUtilsTest, FileDataIsByteExactAndEmptyFilesAreNotMissing) {
    // The length is given because the text starts with a zero byte, which would otherwise end it
    // at once. The bytes include a line ending that text mode could alter. The space before "end"
    // also stops the hex escape, as "e" is a hex digit.
    const std::string binary("\0\x01\xff\r\n\x1a end", 10);
    writeFile(root + "blob.bin", binary);
    writeFile(root + "empty.txt", "");
    EXPECT_EQ(files().getStringFromFile("blob.bin"), binary);

    // Filled beforehand to show that the call clears old content. An empty file and a missing one
    // both leave the vector empty, so only the returned bool tells them apart.
    std::vector<uint8_t> bytes{1, 2, 3};
    EXPECT_TRUE(files().getFileData("empty.txt", bytes));
    EXPECT_TRUE(bytes.empty());
    bytes = {1, 2, 3};
    EXPECT_FALSE(files().getFileData("missing.txt", bytes));
    EXPECT_TRUE(bytes.empty());
}

// A failed read shows one message box naming the file while the setting is on, and returns empty
// data either way.
TEST_F(FileUtilsTest, PopupNotifyShowsAMessageForAFailedRead) {
    files().setPopupNotify(true);
    EXPECT_TRUE(files().getFileData("missing.png").empty());
    // Guards calls()[0] below.
    ASSERT_EQ(eng::MessageBoxRecorder::count(), 1u);
    EXPECT_NE(eng::MessageBoxRecorder::calls()[0].text.find("missing.png"), std::string::npos);

    files().setPopupNotify(false);
    EXPECT_TRUE(files().getFileData("missing.png").empty());
    // The recorder keeps its earlier entry, so an unchanged count of 1 means that the second
    // failure showed nothing.
    EXPECT_EQ(eng::MessageBoxRecorder::count(), 1u);
    EXPECT_FALSE(files().getFileData("bj 2.png").empty());
}

struct BundleCase {
    const char* name;
    std::string in;
    std::string out;  // relative to the root; "" when refused
};
void PrintTo(const BundleCase& c, std::ostream* os) { *os << c.name; }

class BundlePathTest : public FileUtilsTest, public ::testing::WithParamInterface<BundleCase> {};

// A refusal is an empty string plus a log line, never a path. Accepted names need not exist: the
// fixture creates no icons folder, yet its path is returned.
TEST_P(BundlePathTest, ServesOnlyNamesInsideTheResources) {
    const BundleCase& c = GetParam();
    std::string got = files().resolveBundlePath(c.in);
    if (c.out.empty()) {
        EXPECT_EQ(got, "");
        EXPECT_TRUE(log().contains("refused"));
    } else {
        EXPECT_EQ(got, root + c.out);
    }
}

INSTANTIATE_TEST_SUITE_P(Names, BundlePathTest,
                         ::testing::Values(BundleCase{"Scheme", "bundle://icons/a b.png", "icons/a b.png"},
                                           BundleCase{"Plain", "bj 2.png", "bj 2.png"},
                                           BundleCase{"DotsInNameAreFine", "bundle://a..b.png", "a..b.png"},
                                           BundleCase{"ParentFolder", "bundle://../secret", ""},
                                           BundleCase{"ParentInside", "bundle://icons/../../x", ""},
                                           BundleCase{"Absolute", "bundle:///etc/passwd", ""},
                                           BundleCase{"AbsoluteWithoutScheme", "/etc/passwd", ""},
                                           BundleCase{"Empty", "bundle://", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- the writable folder ------------------------------------------------------------

// Sets or clears an environment variable for one scope.
class EnvScope {
public:
    // An absent value removes the variable, which is different from setting it to empty text. The
    // old value is copied before the change, since setenv() and unsetenv() may invalidate the
    // pointer that getenv() returned.
    EnvScope(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
    // Puts back the earlier value, or removes the variable if it had none. Being a destructor, it
    // also runs when an ASSERT leaves the test early.
    ~EnvScope() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

private:
    // Only the pointer is stored, so the name must outlive the scope; the string literals used
    // here do.
    const char* name_;
    std::optional<std::string> old_;
};

struct WritableCase {
    const char* name;
    bool useOverride;
    std::optional<std::string> envOverride;  // relative to the test folder
    std::optional<std::string> xdg;          // "rel:" prefix: a relative value
    std::string expected;                    // relative to the test folder
};
void PrintTo(const WritableCase& c, std::ostream* os) { *os << c.name; }

class WritablePathTest : public FileUtilsTest, public ::testing::WithParamInterface<WritableCase> {};

// Sets up the override and the three variables, asks for the path once, and checks both its text
// and the folder on disk.
TEST_P(WritablePathTest, FollowsTheLookupOrderEndsInSlashAndExists) {
    const WritableCase& c = GetParam();
    const std::string base = dir() + "w/";
    std::optional<std::string> env, xdg;
    if (c.envOverride) env = base + *c.envOverride;
    // rfind() with position 0 tests for the prefix. "rel:relative/xdg" is passed on as
    // "relative/xdg" without the test folder in front, and other values become absolute.
    if (c.xdg) xdg = c.xdg->rfind("rel:", 0) == 0 ? c.xdg->substr(4) : base + *c.xdg;
    // The three scopes last until the end of the test. HOME is replaced in every case, so falling
    // through to it never touches the real home folder.
    EnvScope e1("HOSPITAL_WRITABLE_PATH", env);
    EnvScope e2("XDG_DATA_HOME", xdg);
    EnvScope e3("HOME", base + "home");
    // An empty string stands for no override, so the lookup goes on to the environment.
    files().setWritablePath(c.useOverride ? base + "override" : "");

    std::string path = files().getWritablePath();
    EXPECT_EQ(path, base + c.expected);
    struct stat st;
    // Nothing in this test creates the "w" folder or those below it, so finding the path here
    // means that getWritablePath() made it, several levels deep if needed.
    EXPECT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
}

// Each case leaves the later sources set where it can, so the winner shows the order. The override
// and the first variable are used as they are, while the data and home folders get the
// application's own folder appended.
INSTANTIATE_TEST_SUITE_P(
    Order, WritablePathTest,
    ::testing::Values(WritableCase{"OverrideFirst", true, "env", "xdg", "override/"},
                      WritableCase{"EnvironmentNext", false, "env/deeper", "xdg", "env/deeper/"},
                      WritableCase{"XdgDataHome", false, std::nullopt, "xdg", "xdg/pretend-hospital/"},
                      WritableCase{"RelativeXdgIgnored", false, std::nullopt, "rel:relative/xdg",
                                   "home/.local/share/pretend-hospital/"},
                      WritableCase{"HomeLast", false, std::nullopt, std::nullopt,
                                   "home/.local/share/pretend-hospital/"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FileUtilsTest, AppNameNamesTheFolderAndBadNamesAreRefused) {
    const std::string base = dir() + "w/";
    EnvScope e1("HOSPITAL_WRITABLE_PATH", std::nullopt);
    // This value already ends in a slash, and the expected path below must not contain a second
    // one.
    EnvScope e2("XDG_DATA_HOME", base);
    files().setWritablePath("");
    files().setAppName("my game");
    EXPECT_EQ(files().getWritablePath(), base + "my game/");
    // "../escape" would lead out of the data folder and an empty name would add no folder. Both
    // are refused with one log line each, which gives the count of 2, and the earlier name stays
    // in force.
    files().setAppName("../escape");
    files().setAppName("");
    EXPECT_EQ(files().getAppName(), "my game");
    EXPECT_EQ(log().count("app name refused"), 2);
}

TEST_F(FileUtilsTest, AtomicWriteReplacesTheWholeFileAndLeavesNoTemporary) {
    const std::string file = dir() + "saved pictures/picture 1.bin";
    // The "saved pictures" folder does not exist yet, so the write has to create it.
    ASSERT_TRUE(FileUtils::writeFileAtomically(file, std::string(5000, 'a')));
    // Much shorter than the first 5000 bytes, so writing over the old file without replacing it
    // would leave a tail of "a" behind.
    ASSERT_TRUE(FileUtils::writeFileAtomically(file, "short"));
    EXPECT_EQ(readFile(file), "short");
    EXPECT_FALSE(exists(file + ".tmp"));
    EXPECT_FALSE(FileUtils::writeFileAtomically("", "x"));
    // The target here is the folder made above. The write must report failure and leave the
    // picture inside untouched, as the last check confirms.
    EXPECT_FALSE(FileUtils::writeFileAtomically(dir() + "saved pictures", "x")) << "a folder is not replaced";
    EXPECT_TRUE(exists(dir() + "saved pictures/picture 1.bin"));
}

}  // namespace
