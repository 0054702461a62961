// The card memory walk: the headless runner (a separate process) opens the
// game by name, seeded so the deal is the same every run, and the script
// plays one wrong pair and the eight pairs to the result board.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "eng/Image.h"
#include "eng/testing/Harness.h"

#ifdef HOSPITAL_RUNNER_EXE

namespace {

// The status stays -1 when the command could not be started or was ended by a signal, so a
// comparison with an expected exit code fails then.
struct ProcessRun {
    int status = -1;
    std::string output;
};

// Standard error is folded into standard output, so a message on either stream can be searched
// for. The pipe is read to its end before pclose, so the child is not stuck on a full pipe.
ProcessRun runCommand(const std::string& command) {
    ProcessRun r;
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (!p) return r;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.output.append(buf, n);
    const int raw = pclose(p);
    // pclose gives a wait status, not the exit code: on Linux an exit with 2 arrives as 512 and is
    // unpacked here.
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return r;
}

// Keeps spaces in a path from splitting the shell argument; the text must hold no single quote
// itself.
std::string quote(const std::string& s) { return "'" + s + "'"; }

// An integer entry of a settings file, or -1 when the file cannot be read or has no such entry.
// The key goes into the pattern unescaped, and the value must follow it after one space.
int storedIn(const std::string& file, const std::string& key) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    const std::string content = text.str();
    std::smatch m;
    if (!std::regex_search(content, m, std::regex("key=\"" + key + "\" value=\"(-?[0-9]+)\""))) return -1;
    return std::stoi(m[1]);
}

TEST(CardMemoryWalk, TheScriptFindsEveryPairAfterOneMistake) {
    eng::testing::Harness harness;
    const std::string dir = std::string(CARDMEMORY_TEST_OUTPUT_DIR) + "/walk/";
    // Pictures of an earlier run go first, so each one found below was made by this run.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string writable = harness.writablePath() + "walk-writable/";
    ProcessRun r = runCommand("HOSPITAL_WRITABLE_PATH=" + quote(writable) + " " + quote(HOSPITAL_RUNNER_EXE) +
                              " --seed 5 --scene card-memory --width 320 --height 480 --script " +
                              quote(CARDMEMORY_WALK) + " --shots-dir " + quote(dir) + " --out " +
                              quote(dir + "final.png"));
    // Checked before the exit status, so a machine without EGL skips the test whatever the runner
    // returned.
    if (r.output.find("no EGL context") != std::string::npos) GTEST_SKIP() << "no EGL here: " << r.output;
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("scenes passed: MiniGameCardMemoryLayer -> "), std::string::npos) << r.output;
    for (const char* shot : {"count-down.png", "one-card.png", "wrong-pair.png", "turned-back.png", "half.png",
                             "game-over.png", "result.png"}) {
        eng::Image* img = eng::Image::createWithFile(dir + shot);
        ASSERT_NE(img, nullptr) << shot;
        EXPECT_EQ(img->getWidth(), 320);
    }
    // The score starts at 60, the one wrong pair costs a point and the eight right pairs cost
    // nothing: 60 - 1 = 59.
    EXPECT_EQ(storedIn(writable + "settings.xml", "GAME_TWO_HIGHSCORE"), 59) << r.output;
}

TEST(CardMemoryWalk, AnUnknownSceneNameIsRefused) {
    eng::testing::Harness harness;
    const std::string dir = harness.writablePath() + "unknown/";
    ProcessRun r = runCommand("HOSPITAL_WRITABLE_PATH=" + quote(dir) + " " + quote(HOSPITAL_RUNNER_EXE) +
                              " --scene no-such-game --width 320 --height 480 --out " + quote(dir + "x.png"));
    if (r.output.find("no EGL context") != std::string::npos) GTEST_SKIP() << "no EGL here: " << r.output;
    // An exit code of 2 tells the runner's refusal from a crash (-1) or a program the shell did
    // not find (127).
    EXPECT_EQ(r.status, 2) << r.output;
    EXPECT_NE(r.output.find("no scene named no-such-game"), std::string::npos) << r.output;
}

}  // namespace

#endif
