// The settings store: values survive a reopen exactly, bad values and
// damaged files read as defaults without losing what can be kept, and a
// process killed at any moment never loses a flushed write.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cfloat>
#include <chrono>
#include <climits>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <random>
#include <thread>

#include "ServicesFixture.h"
#include "eng/Settings.h"

using eng::Settings;
using namespace services_test;

namespace {

// Drives the one shared settings store against real files in the fixture's folder and checks what
// a fresh launch would read back. The usual path is to set values, flush them to disk, let
// reopen() drop memory and parse the file again, and then read. Whatever was not flushed before
// reopen() is gone, so the order of those steps is what each test relies on. The damaged-file
// tests start from the other end: they write raw bytes to the path first and then open it. The
// last test runs a writer in a forked process, kills it, and compares the rounds it reported with
// what the file holds.
Settings& settings() { return Settings::getInstance(); }

class SettingsTest : public ServicesTest {
protected:
    // The file name is appended directly, so dir() has to end with a slash for the file to lie
    // inside the folder.
    std::string path() const { return dir() + Settings::kFileName; }
    // Forgets memory and reads the file again, as a new launch would.
    void reopen() { settings().setPath(path()); }
};

TEST_F(SettingsTest, StoreLivesInTheWritableFolder) {
    EXPECT_EQ(settings().getPath(), path());
    settings().setInteger("My_Coins", 5);
    ASSERT_TRUE(settings().flush());
    EXPECT_TRUE(exists(path()));
    // A flush writes to this temporary name first, and nothing of it may remain once the flush has
    // succeeded.
    EXPECT_FALSE(exists(path() + ".tmp"));
}

// Each getter is called without a default, which must give the type's zero value, and then with
// one, which must come back unchanged. The key is never set, so any other answer would be
// invented.
TEST_F(SettingsTest, MissingKeysAnswerThePerCallDefault) {
    EXPECT_EQ(settings().getInteger("nothing"), 0);
    EXPECT_EQ(settings().getInteger("nothing", 7), 7);
    EXPECT_FALSE(settings().getBool("nothing"));
    EXPECT_TRUE(settings().getBool("nothing", true));
    EXPECT_EQ(settings().getDouble("nothing"), 0.0);
    EXPECT_EQ(settings().getDouble("nothing", 2.5), 2.5);
    EXPECT_EQ(settings().getFloat("nothing"), 0.0f);
    EXPECT_EQ(settings().getFloat("nothing", 1.5f), 1.5f);
    EXPECT_EQ(settings().getString("nothing"), "");
    EXPECT_EQ(settings().getString("nothing", "x"), "x");
    // The ten reads above must not have created the key as a side effect.
    EXPECT_FALSE(settings().hasKey("nothing"));
}

TEST_F(SettingsTest, SetChangesMemoryAndOnlyFlushWrites) {
    settings().setInteger("My_Coins", 120);
    EXPECT_EQ(settings().getInteger("My_Coins"), 120);
    reopen();
    // The default is -1 because 0 could also be a stored value. Reading 120 here would mean that
    // setInteger wrote to disk by itself or that reopen() kept the old memory.
    EXPECT_EQ(settings().getInteger("My_Coins", -1), -1) << "nothing was flushed";

    settings().setInteger("My_Coins", 130);
    ASSERT_TRUE(settings().flush());
    reopen();
    EXPECT_EQ(settings().getInteger("My_Coins"), 130);
}

TEST_F(SettingsTest, EveryTypeSurvivesAReopenExactly) {
    const double third = 1.0 / 3.0;
    // The literal has more digits than a double can hold. Near this size neighbouring doubles are
    // about 2.4e-7 apart, so the test compares with the rounded constant. Printing only six
    // significant digits would bring back 1718000000 and lose the fraction.
    const double seconds = 1718000000.123456789;
    settings().setInteger("int max", INT_MAX);
    settings().setInteger("int min", INT_MIN);
    settings().setInteger("zero", 0);
    settings().setBool("yes", true);
    settings().setBool("no", false);
    settings().setDouble("third", third);
    settings().setDouble("SANDBOX_BONUS_PRE_SAVE_TIME", seconds);
    settings().setDouble("tiny", DBL_MIN);
    settings().setDouble("negative zero", -0.0);
    settings().setFloat("float", 0.1f);
    settings().setString("empty", "");
    settings().setString("text", "  hello, world  ");
    ASSERT_TRUE(settings().flush());
    reopen();

    EXPECT_EQ(settings().getInteger("int max"), INT_MAX);
    EXPECT_EQ(settings().getInteger("int min"), INT_MIN);
    // The defaults for "zero" and "no" are the opposite of what was stored; with the plain
    // defaults a lost key would look just like a correct answer.
    EXPECT_EQ(settings().getInteger("zero", 9), 0);
    EXPECT_TRUE(settings().getBool("yes"));
    EXPECT_FALSE(settings().getBool("no", true));
    // Bit-exact: doubles are written with all 17 digits.
    EXPECT_EQ(settings().getDouble("third"), third);
    EXPECT_EQ(settings().getDouble("SANDBOX_BONUS_PRE_SAVE_TIME"), seconds);
    EXPECT_EQ(settings().getDouble("tiny"), DBL_MIN);
    // -0.0 == 0.0 is true, so only signbit can tell whether the sign survived. The default of 1
    // has a clear sign bit, which makes a missing key fail as well.
    EXPECT_TRUE(std::signbit(settings().getDouble("negative zero", 1)));
    EXPECT_EQ(settings().getFloat("float"), 0.1f);
    // An empty string is a stored value, not an absent one: the key exists, and the caller's
    // default must not replace it.
    EXPECT_TRUE(settings().hasKey("empty"));
    EXPECT_EQ(settings().getString("empty", "default"), "");
    EXPECT_EQ(settings().getString("text"), "  hello, world  ");
}

// Keys and values are stored byte for byte, whatever they contain.
struct TextCase {
    // Becomes part of the test's name, so it may hold only letters and digits and must be unique
    // within the suite.
    const char* name;
    std::string key;
    std::string value;
};
// GoogleTest finds this overload by argument type and prints the short name for a failing case
// instead of the raw bytes of the struct.
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

class SettingsTextTest : public SettingsTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(SettingsTextTest, KeyAndValueComeBackByteExact) {
    const TextCase& c = GetParam();
    settings().setString(c.key, c.value);
    // The second key begins with the first one and carries its own value. If a quote or bracket in
    // the tested text broke out of its attribute, or the key were matched by prefix, the neighbour
    // would be lost or mixed up.
    settings().setString(c.key + "_neighbour", "n");
    ASSERT_TRUE(settings().flush());
    reopen();
    EXPECT_TRUE(settings().hasKey(c.key));
    EXPECT_EQ(settings().getString(c.key), c.value);
    EXPECT_EQ(settings().getString(c.key + "_neighbour"), "n");
}

// Entries are stored as XML attributes, where a parser may turn a raw tab or newline into a space.
// The value "\n" would then come back as " " unless it is escaped on writing. The long value is
// there to outgrow any small fixed buffer.
INSTANTIATE_TEST_SUITE_P(
    Texts, SettingsTextTest,
    ::testing::Values(TextCase{"Spaces", "jiaobu 2 UNLOCK KEY", " two  spaces "},
                      TextCase{"XmlMarkup", "a<b>&\"c'", "<entry key=\"x\"/>&amp;"},
                      TextCase{"ControlCharacters", "tab\tkey", "line\nbreak\r\nand\ttab"},
                      TextCase{"Utf8", "名前", "ぷれぜんと 🎁"},
                      TextCase{"LeadingTrailingBlanks", " key ", "\n"},
                      TextCase{"LongValue", "long", std::string(10000, 'z')}),
    [](const auto& info) { return std::string(info.param.name); });

// Stored text that does not fit the type asked for reads as the default.
struct ParseCase {
    const char* name;
    std::string stored;
    int asInt;      // default 42
    int asBool;     // -1: default (answers the given default)
    double asDouble;  // default 4.5
};
void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.name; }

class SettingsParseTest : public SettingsTest, public ::testing::WithParamInterface<ParseCase> {};

// The text goes in through setString, so it reaches the file as it stands, and the same key is
// then read by three typed getters. The defaults 42 and 4.5 are not stored by any case, so getting
// one of them means the text was refused.
TEST_P(SettingsParseTest, ValueReadsAsTypeOrDefault) {
    const ParseCase& c = GetParam();
    settings().setString("k", c.stored);
    ASSERT_TRUE(settings().flush());
    reopen();
    EXPECT_EQ(settings().getInteger("k", 42), c.asInt);
    // One call cannot prove that a default was used, because the answer might be the parsed value.
    // Asking with both defaults and getting each back does.
    if (c.asBool < 0) {
        EXPECT_TRUE(settings().getBool("k", true));
        EXPECT_FALSE(settings().getBool("k", false));
    } else {
        // The default passed is the opposite of the expected answer: for asBool 1 it is false and
        // true must come back, for asBool 0 it is true and false must come back.
        EXPECT_EQ(settings().getBool("k", c.asBool == 0), c.asBool == 1);
    }
    EXPECT_EQ(settings().getDouble("k", 4.5), c.asDouble);
}

// Each type judges the text separately. "99999999999" is too big for an int and gives 42, yet it
// is a true bool and an exact double. "2.5" is only a double, and "true" is only a bool. Blanks
// around a number are accepted, trailing letters are not, and "1e999" gives the default rather
// than infinity.
INSTANTIATE_TEST_SUITE_P(Values, SettingsParseTest,
                         ::testing::Values(ParseCase{"Integer", "120", 120, 1, 120},
                                           ParseCase{"Zero", "0", 0, 0, 0},
                                           ParseCase{"Negative", "-3", -3, 1, -3},
                                           ParseCase{"Blanks", " 7 ", 7, 1, 7},
                                           ParseCase{"Real", "2.5", 42, -1, 2.5},
                                           ParseCase{"TrueWord", "true", 42, 1, 4.5},
                                           ParseCase{"FalseWord", "false", 42, 0, 4.5},
                                           ParseCase{"Letters", "abc", 42, -1, 4.5},
                                           ParseCase{"TrailingJunk", "12abc", 42, -1, 4.5},
                                           ParseCase{"Empty", "", 42, -1, 4.5},
                                           ParseCase{"BeyondInt", "99999999999", 42, 1, 99999999999.0},
                                           ParseCase{"Infinity", "1e999", 42, -1, 4.5},
                                           ParseCase{"NotANumber", "nan", 42, -1, 4.5}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsTest, RemovedKeyIsGoneAfterFlush) {
    settings().setInteger("a", 1);
    settings().setInteger("b", 2);
    // This flush puts both keys on disk, so the removal has to take "a" out of a file that already
    // holds it. Without the second flush, reopen() would bring it back.
    ASSERT_TRUE(settings().flush());
    settings().removeKey("a");
    ASSERT_TRUE(settings().flush());
    reopen();
    EXPECT_FALSE(settings().hasKey("a"));
    EXPECT_EQ(settings().getInteger("b"), 2);
}

TEST_F(SettingsTest, NulBytesAreRefusedNotCut) {
    settings().setString("k", "kept");
    // The length is given explicitly because a string built from the bare literal would end at the
    // first NUL. The refused call must leave the earlier "kept" in place, not store "cut".
    settings().setString("k", std::string("cut\0here", 8));
    settings().setString(std::string("a\0b", 3), "x");
    EXPECT_EQ(settings().getString("k"), "kept");
    // "a" is what the key "a\0b" would shrink to if it were handled as a C string.
    EXPECT_FALSE(settings().hasKey("a"));
    EXPECT_TRUE(log().contains("NUL"));
}

TEST_F(SettingsTest, FailedFlushKeepsThePreviousFile) {
    settings().setInteger("My_Coins", 10);
    ASSERT_TRUE(settings().flush());
    // A folder where the temporary file must go makes the write fail.
    std::filesystem::create_directory(path() + ".tmp");
    settings().setInteger("My_Coins", 20);
    EXPECT_FALSE(settings().flush());
    EXPECT_TRUE(log().contains("cannot write"));
    std::filesystem::remove(path() + ".tmp");
    reopen();
    // Memory held 20 when the flush failed, but the file must still hold 10: the failure has to
    // come before the old file is touched.
    EXPECT_EQ(settings().getInteger("My_Coins"), 10);
}

// --- damaged files -------------------------------------------------------------------

struct DamagedCase {
    const char* name;
    std::string contents;
    std::map<std::string, std::string> recovered;  // exactly these keys survive
    bool setAside;                                 // the file is kept as ".corrupt"
};
void PrintTo(const DamagedCase& c, std::ostream* os) { *os << c.name; }

class SettingsDamagedTest : public SettingsTest, public ::testing::WithParamInterface<DamagedCase> {};

// The damaged bytes are put in place first and then opened. The test checks the log, the recovered
// values, the absent ones and the copy set aside, and afterwards goes through a normal set, flush
// and reopen.
TEST_P(SettingsDamagedTest, OpensWithDefaultsKeepsWhatItCanAndLogs) {
    const DamagedCase& c = GetParam();
    writeFile(path(), c.contents);
    reopen();
    EXPECT_TRUE(log().contains(Settings::kFileName)) << "the damage is logged";
    for (const auto& [key, value] : c.recovered) EXPECT_EQ(settings().getString(key, "?"), value) << key;
    // Only these three names are checked for absence, so a case that damages another key needs it
    // added here. A half-read value shows up too: the cut value "1" of My_Gems would give 1
    // instead of -1.
    for (const char* key : {"My_Coins", "My_Gems", "My_Level"})
        if (!c.recovered.count(key)) {
            EXPECT_EQ(settings().getInteger(key, -1), -1) << key;
        }

    EXPECT_EQ(exists(path() + ".corrupt"), c.setAside);
    if (c.setAside) {
        EXPECT_EQ(readFile(path() + ".corrupt"), c.contents) << "kept byte for byte";
    }

    // The store works normally afterwards and the kept copy is not touched.
    settings().setInteger("My_Coins", 3);
    ASSERT_TRUE(settings().flush());
    reopen();
    EXPECT_EQ(settings().getInteger("My_Coins"), 3);
    for (const auto& [key, value] : c.recovered)
        if (key != "My_Coins") {
            EXPECT_EQ(settings().getString(key, "?"), value) << key;
        }
    if (c.setAside) {
        EXPECT_EQ(readFile(path() + ".corrupt"), c.contents);
    }
}

const std::string kHead = "<?xml version=\"1.0\"?>\n<settings version=\"1\">\n";

// An entry counts only when its tag is complete. With value="1 cut off, the 1 could be the start
// of a longer number, so My_Gems is dropped; with a closed quote but no final ">", My_Coins is
// dropped too. A file of zero bytes is logged but not set aside, as there is nothing to keep,
// while one with only blanks is.
INSTANTIATE_TEST_SUITE_P(
    Files, SettingsDamagedTest,
    ::testing::Values(
        DamagedCase{"Empty", "", {}, false},
        DamagedCase{"Binary", std::string("\x89PNG\r\n\x1a\n\0\0\xff", 11), {}, true},
        DamagedCase{"Blanks", "   \n\n", {}, true},
        DamagedCase{"OtherXml", "<plist><dict/></plist>", {}, true},
        DamagedCase{"CutInsideLastValue",
                    kHead + "  <entry key=\"My_Coins\" value=\"120\"/>\n  <entry key=\"My_Gems\" value=\"1",
                    {{"My_Coins", "120"}}, true},
        DamagedCase{"CutInsideLastKey",
                    kHead + "  <entry key=\"My_Coins\" value=\"120\"/>\n  <entry key=\"My_Gems\" value=\"5\"/>\n"
                            "  <entry key=\"My_Le",
                    {{"My_Coins", "120"}, {"My_Gems", "5"}}, true},
        DamagedCase{"GarbageAfterEntries",
                    kHead + "  <entry key=\"My_Coins\" value=\"7\"/>\n  <entry key=\"My_Gems\" value=\"8\"/>\n"
                            "  <<<garbage",
                    {{"My_Coins", "7"}, {"My_Gems", "8"}}, true},
        DamagedCase{"MissingClosingTag", kHead + "  <entry key=\"My_Coins\" value=\"7\" />\n", {{"My_Coins", "7"}},
                    true},
        DamagedCase{"CutBeforeLastTagEnds", kHead + "  <entry key=\"My_Coins\" value=\"7\" /", {}, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsTest, TruncatedAtAnyByteNeverGivesAWrongValue) {
    // The last value contains both "/>" and a quote, so a reader that took the first such
    // characters for the end of the entry would return a shortened value.
    const std::map<std::string, std::string> written = {
        {"My_Coins", "1200"}, {"My_Gems", "35"}, {"LEVEL_2_PASSED", "true"}, {"free gems", "a /> b \" c"}};
    for (const auto& [k, v] : written) settings().setString(k, v);
    ASSERT_TRUE(settings().flush());
    const std::string full = readFile(path());

    for (size_t cut = 0; cut < full.size(); ++cut) {
        SCOPED_TRACE("cut at " + std::to_string(cut) + " of " + std::to_string(full.size()));
        writeFile(path(), full.substr(0, cut));
        reopen();
        for (const auto& [k, v] : written) {
            std::string got = settings().getString(k, "<default>");
            // A missing value is allowed, a wrong one is not. If the cut falls after the 12 of
            // "1200", the answer may be the default but never "12".
            if (got != "<default>") {
                EXPECT_EQ(got, v) << k;
            }
        }
        // Without this, each further cut would find the name taken and the kept copies would pile
        // up under numbered names. remove() simply returns false when no copy was made, as with
        // the empty file at cut 0.
        std::filesystem::remove(path() + ".corrupt");
    }

    // Cut just before the closing tag: every entry is whole and comes back.
    writeFile(path(), full.substr(0, full.find("</settings>")));
    reopen();
    for (const auto& [k, v] : written) EXPECT_EQ(settings().getString(k, "<default>"), v) << k;
    // Nothing was lost, but the missing closing tag alone still counts as damage, so the copy is
    // kept.
    EXPECT_TRUE(exists(path() + ".corrupt"));
}

TEST_F(SettingsTest, EarlierKeptCopiesAreNotOverwritten) {
    writeFile(path(), "first damage");
    reopen();
    writeFile(path(), "second damage");
    reopen();
    EXPECT_EQ(readFile(path() + ".corrupt"), "first damage");
    // When ".corrupt" is already taken, the next copy gets a number, so the first damaged file
    // stays available.
    EXPECT_EQ(readFile(path() + ".corrupt.1"), "second damage");
}

TEST_F(SettingsTest, AFolderInPlaceOfTheFileReadsAsDefaults) {
    std::filesystem::create_directory(path());
    reopen();
    EXPECT_EQ(settings().getInteger("My_Coins", 4), 4);
    EXPECT_TRUE(log().contains("not a regular file"));
    settings().setInteger("My_Coins", 1);
    // The value can be set in memory, but a folder occupies the file's place, so flush() has to
    // report failure rather than claim a save.
    EXPECT_FALSE(settings().flush());
}

// --- kill -9 at random moments ----------------------------------------------------

// The child writes a round of values, flushes, and only then reports the
// round number through the pipe, so every reported round is a promise that
// the store holds it. It runs until killed.
[[noreturn]] void writeForever(const std::string& path, int reportFd) {
    Settings& s = Settings::getInstance();
    // fork() copied the parent's store into this process. Setting the path drops that copy and
    // loads what is really on disk.
    s.setPath(path);
    // Counting continues from the round found on disk, so round numbers grow across all attempts
    // and the parent can compare them.
    int round = s.getInteger("round", 0);
    while (true) {
        ++round;
        s.setInteger("round", round);
        // The round is readable from each value: round 12 puts 123 into slot 3. A file mixing two
        // rounds would therefore be noticed.
        for (int k = 0; k < 8; ++k) s.setInteger("slot " + std::to_string(k), round * 10 + k);
        // The file size changes from round to round, so a torn write would show.
        s.setString("padding", std::string(size_t(round % 97) * 13, 'p'));
        s.setDouble("time", round + 0.25);
        // _exit ends the child without running the test program's exit handlers or flushing output
        // buffers inherited from the parent. The codes 3 and 4 tell the parent whether the flush
        // or the report failed.
        if (!s.flush()) _exit(3);
        // A write this small to a pipe is atomic, so a kill leaves either a whole round number or
        // none.
        if (::write(reportFd, &round, sizeof round) != sizeof round) _exit(4);
    }
}

TEST_F(SettingsTest, KillAtAnyMomentNeverLosesAFlushedWrite) {
    const unsigned seed = std::random_device{}();
    // The seed is shown with any failure, so the same delays can be tried again.
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    // Up to 20 milliseconds, so some kills may come before the child's first flush and others
    // after many rounds.
    std::uniform_int_distribution<int> delayUs(0, 20000);

    int lastPromised = 0;
    int roundsWithWrites = 0;
    for (int attempt = 0; attempt < 30; ++attempt) {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(fds[0]);
            // This call never returns, which keeps the child from running on into the parent's
            // half of the loop.
            writeForever(path(), fds[1]);
        }
        ::close(fds[1]);
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs(rng)));
        ::kill(child, SIGKILL);
        int status = 0;
        // Waiting here makes sure that the writer is gone before the file is opened; otherwise it
        // could still change under the reader.
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself, status " << status;

        // Reports stay in the pipe after the child's death, and the last one read is the newest
        // promise. The loop ends only because the parent has closed its own write end; otherwise
        // read() would wait forever. If nothing was reported, the promise of earlier attempts
        // still stands.
        int reported = 0, promised = lastPromised;
        while (::read(fds[0], &reported, sizeof reported) == sizeof reported) promised = reported;
        ::close(fds[0]);
        if (promised > lastPromised) ++roundsWithWrites;

        SCOPED_TRACE("attempt " + std::to_string(attempt) + ", promised round " + std::to_string(promised));
        // The log is emptied before the reopen so that the check for "corrupt" sees only this
        // opening.
        log().clear();
        reopen();
        EXPECT_FALSE(log().contains("corrupt")) << "the store must open cleanly";
        EXPECT_FALSE(exists(path() + ".corrupt"));
        // The round after the last report may have reached the disk too.
        int round = settings().getInteger("round", 0);
        // If 41 was the last report, the file may hold 41 or 42. Holding 40 would mean a flushed
        // write was lost, and 43 is impossible because the child starts it only after reporting
        // 42.
        EXPECT_GE(round, promised);
        EXPECT_LE(round, promised + 1);
        // Round 0 means no flush has reached the disk yet, so there are no slots to compare.
        if (round > 0) {
            for (int k = 0; k < 8; ++k) EXPECT_EQ(settings().getInteger("slot " + std::to_string(k)), round * 10 + k);
            EXPECT_EQ(settings().getString("padding"), std::string(size_t(round % 97) * 13, 'p'));
            EXPECT_EQ(settings().getDouble("time"), round + 0.25);
        }
        // A round found on disk counts from now on even if its report was never sent. If 42 was
        // found after a report of 41, the next attempt must not fall below 42.
        lastPromised = std::max(promised, round);
        // Later attempts build on this file, so going on after a failure would only repeat it.
        if (HasFailure()) break;
    }
    // If the kills came before the child had flushed anything, the checks above would pass without
    // testing much. At least 6 of the 30 attempts must have reported a new round.
    EXPECT_GT(roundsWithWrites, 5) << "the kills should land while the writer is busy";
}

}  // namespace
