// The walk scripts in scripts/walks, each played by the headless runner as
// a user would run it: every walk must pass through the screens it is there
// to reach (the random-input soak starts at its shots) and write each shot.
// A walk carries its own runner options on its first line, so the runs
// here give none but the output folders.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "eng/FileUtils.h"
#include "eng/Image.h"
#include "eng/testing/Harness.h"

#ifdef WALKS_RUNNER

namespace {

struct ProcessRun {
    int status = -1;
    std::string output;
};

ProcessRun runCommand(const std::string& command) {
    ProcessRun r;
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (!p) return r;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.output.append(buf, n);
    const int raw = pclose(p);
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return r;
}

std::string quote(const std::string& s) { return "'" + s + "'"; }

// The names of the script's "shot NAME.png" lines.
std::vector<std::string> shotsOf(const std::string& path) {
    std::vector<std::string> shots;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        std::stringstream ss(line);
        std::string word, name;
        if (ss >> word >> name && word == "shot") shots.push_back(name);
    }
    return shots;
}

// The scenes of the runner's "scenes passed: A -> B -> ..." line.
std::vector<std::string> scenesPassed(const std::string& output) {
    const std::string tag = "runner: scenes passed: ";
    std::vector<std::string> scenes;
    const size_t at = output.find(tag);
    if (at == std::string::npos) return scenes;
    const size_t end = output.find('\n', at);
    const std::string line = output.substr(at + tag.size(), end == std::string::npos ? end : end - at - tag.size());
    for (size_t from = 0;;) {
        const size_t arrow = line.find(" -> ", from);
        scenes.push_back(line.substr(from, arrow == std::string::npos ? arrow : arrow - from));
        if (arrow == std::string::npos) break;
        from = arrow + 4;
    }
    return scenes;
}

// "A -> * -> C": the whole path, a "*" standing for any one scene (a hub
// cell's game, whichever game that is).
bool pathMatches(const std::vector<std::string>& scenes, const std::string& pattern) {
    const std::vector<std::string> want = scenesPassed("runner: scenes passed: " + pattern + "\n");
    if (want.size() != scenes.size()) return false;
    for (size_t i = 0; i < want.size(); ++i)
        if (want[i] != "*" && want[i] != scenes[i]) return false;
    return true;
}

struct Walk {
    const char* file;
    const char* scenes;  // the whole path the runner passes, see pathMatches
};

#define HUB_CELL " -> MiniGameReminder -> * -> MiniGamePause -> MiniGameMainPage"

const Walk kWalks[] = {
    {"hub.txt", "KR_StartScene -> KR_HallScene -> MiniGameMainPage" HUB_CELL HUB_CELL HUB_CELL HUB_CELL
                " -> KR_HallScene"},
    // The level-up at its end builds a new hall.
    {"dialogs.txt", "KR_StartScene -> KR_HallScene -> KR_HallScene"},
    {"colouring.txt",
     "KR_StartScene -> KR_HallScene -> KR_SelectLevelTipLayer -> KR_PrepareToolsScene -> KR_ButtNeedleScene -> "
     "KR_DisplayScene -> BriselDraw::DrawScene -> KR_DisplayScene -> KR_HallScene"},
    {"short-of-money.txt", "KR_StartScene -> KR_HallScene -> KR_SelectLevelTipLayer -> KR_PrepareToolsScene"},
    {"room2.txt",
     "KR_StartScene -> KR_HallScene -> KR_SelectLevelTipLayer -> KR_PrepareToolsScene -> KR_IntravenousScene -> "
     "KR_DisplayScene"},
    // The blood-cell viewer is a scene of its own, pushed over the treatment.
    {"room3.txt",
     "KR_StartScene -> KR_HallScene -> KR_SelectLevelTipLayer -> KR_PrepareToolsScene -> KR_InjectionScene -> "
     "KR_BloodTestScene -> KR_InjectionScene -> KR_DisplayScene"},
    {"room4.txt",
     "KR_StartScene -> KR_HallScene -> KR_SelectLevelTipLayer -> KR_PrepareToolsScene -> KR_OralinjectionScene -> "
     "RVM_MicroscopeScene -> KR_DisplayScene"},
};

class WalksProcessTest : public ::testing::TestWithParam<Walk> {
protected:
    // At a quarter of the default window (the walks tap in design points, the same
    // at any size), which keeps the drawing and so the runs short.
    void SetUp() override {
        dir = harness.writablePath() + "walk/";
        ASSERT_TRUE(eng::FileUtils::createDirectories(dir));
    }
    ProcessRun play(const std::string& script, const std::string& extra = "") {
        return runCommand("HOSPITAL_WRITABLE_PATH=" + quote(dir + "store/") + " " + quote(WALKS_RUNNER) +
                          " --script " + quote(script) + " --shots-dir " + quote(dir + "shots/") +
                          " --no-scene-shots --width 160 --height 240 --out " + quote(dir + "final.png") + extra);
    }
    eng::testing::Harness harness;
    std::string dir;
};

TEST_P(WalksProcessTest, WalkReachesItsScreensAndWritesEachShot) {
    const Walk& walk = GetParam();
    const std::string script = std::string(WALKS_DIR) + "/" + walk.file;
#ifdef WALKS_NULL_RENDERER
    const bool pictures = false;
    ProcessRun r = play(script, " --null-renderer");
#else
    const bool pictures = true;
    ProcessRun r = play(script);
#endif
    if (r.output.find("no EGL context") != std::string::npos) GTEST_SKIP() << "no EGL here: " << r.output;
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(pathMatches(scenesPassed(r.output), walk.scenes))
        << walk.file << " should pass " << walk.scenes << ": " << r.output;
    const std::vector<std::string> shots = shotsOf(script);
    EXPECT_FALSE(shots.empty()) << walk.file << " marks no screen for the soak";
    for (const std::string& shot : shots) {
        if (!pictures) break;
        eng::Image* img = eng::Image::createWithFile(dir + "shots/" + shot);
        EXPECT_NE(img, nullptr) << walk.file << ": " << shot << " was not written";
        if (img) EXPECT_EQ(img->getWidth(), 160) << shot;
    }
}

INSTANTIATE_TEST_SUITE_P(Walks, WalksProcessTest, ::testing::ValuesIn(kWalks),
                         [](const ::testing::TestParamInfo<Walk>& info) {
                             std::string name = info.param.file;
                             name = name.substr(0, name.find('.'));
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

// Every walk in the folder is checked: in the table above, or named by another
// area's tests.cmake (the games' walks are played by their own tests).
TEST(WalksFolder, EveryWalkIsChecked) {
    ProcessRun r = runCommand("ls " + quote(WALKS_DIR));
    std::stringstream ss(r.output);
    for (std::string f; std::getline(ss, f);) {
        if (f.size() < 4 || f.substr(f.size() - 4) != ".txt") continue;
        bool listed = false;
        for (const Walk& w : kWalks) listed = listed || f == w.file;
        if (!listed)
            listed = runCommand("grep -rqF --include=tests.cmake " + quote("/" + f) + " " + quote(WALKS_TESTS_DIR))
                         .status == 0;
        EXPECT_TRUE(listed) << f << " is not played by any test";
    }
}

class RunnerOptionsTest : public WalksProcessTest {};

TEST_F(RunnerOptionsTest, ScriptFirstLineCarriesStartTimeAndSettings) {
    // The first line's options: the settings are in the store the game
    // starts from; a bad option there fails the run before it starts.
    std::ofstream(dir + "own.txt") << "#! --start-time 1800000000 --set My_Coins=4321 --set Some_Key=a b\n"
                                      "wait 3\n";
    ProcessRun bad = play(dir + "own.txt", " --null-renderer");
    EXPECT_EQ(bad.status, 2) << "a stray word in the options is refused: " << bad.output;
    std::ofstream(dir + "own.txt") << "#! --start-time 1800000000 --set App_first_launch=1 --set My_Coins=4321 --set Some_Key=ab\nwait 3\n";
    ProcessRun r = play(dir + "own.txt", " --null-renderer");
    ASSERT_EQ(r.status, 0) << r.output;
    std::ifstream in(dir + "store/settings.xml");
    const std::string stored((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(stored.find("My_Coins"), std::string::npos) << stored;
    EXPECT_NE(stored.find("4321"), std::string::npos) << stored;
    EXPECT_NE(stored.find("Some_Key"), std::string::npos) << stored;
    std::ofstream(dir + "own.txt") << "#! --script other.txt\nwait 3\n";
    EXPECT_EQ(play(dir + "own.txt", " --null-renderer").status, 2);
    std::ofstream(dir + "own.txt") << "#! --start-time -5\nwait 3\n";
    EXPECT_EQ(play(dir + "own.txt", " --null-renderer").status, 2);
}

TEST_F(RunnerOptionsTest, SoakReplayStartsWithTheWalksOptions) {
    // A store the options break (a negative gem count) fails the soak run
    // at the first screen; its replay must start the game the same way, so
    // the options stay its first line.
    const std::string options = "#! --start-time 1800000000 --set App_first_launch=1 --set My_Gems=-3";
    std::ofstream(dir + "broken.txt") << options << "\nwait 120\nshot start.png\n";
    ProcessRun r = runCommand("HOSPITAL_WRITABLE_PATH=" + quote(dir + "store/") + " " + quote(WALKS_RUNNER) +
                              " --script " + quote(dir + "broken.txt") + " --soak-seeds 1 --soak-events 5 --soak-dir " +
                              quote(dir + "soak") + " --out " + quote(dir + "last.png"));
    EXPECT_NE(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("My_Gems is -3"), std::string::npos) << r.output;
    std::ifstream replay(dir + "soak/start-seed1.txt");
    std::string first;
    ASSERT_TRUE(std::getline(replay, first)) << r.output;
    EXPECT_EQ(first, options);
}

TEST_F(RunnerOptionsTest, SameStartTimePicksTheSameRoomEveryRun) {
    // The hall picks its room and patient from the clock; with the clock's
    // start fixed two fresh runs treat the same room.
    const std::string walk = std::string(WALKS_DIR) + "/room3.txt";
    for (int run = 0; run < 2; ++run) {
        std::error_code ec;
        std::filesystem::remove_all(dir + "store/", ec);
        ProcessRun r = play(walk, " --null-renderer");
        ASSERT_EQ(r.status, 0) << r.output;
        EXPECT_NE(r.output.find("scene KR_InjectionScene"), std::string::npos) << "run " << run << ": " << r.output;
    }
}

}  // namespace

#else
TEST(WalksProcessTest, Skipped) { GTEST_SKIP() << WALKS_SKIP; }
#endif
