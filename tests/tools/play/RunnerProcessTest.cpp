// The two runner programs, run as a user would: the headless runner with a
// script and screenshot options, and the window build under Xvfb (the smoke
// test: a few hundred frames, then a screenshot that must not be blank).
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "eng/FileUtils.h"
#include "eng/Image.h"
#include "eng/testing/Harness.h"
#include "host/DesktopHost.h"

#ifdef HOSPITAL_HAVE_RUNNER_COMMON
#include "runner/Capture.h"

namespace {

// The status stays -1 when the command could not be started or did not exit normally. Exit codes
// run from 0 to 255, so -1 cannot be mistaken for one, and the tests' comparisons with 0 or 2 fail
// in both cases.
struct ProcessRun {
    int status = -1;
    std::string output;
};

// The text goes through the shell, which is why a variable assignment can stand in front of the
// program and why callers must quote paths. The error stream is merged into the output, so a test
// can search both at once. The redirection is added at the very end, so it covers a single
// command; in a list it would cover only the last one.
ProcessRun runCommand(const std::string& command) {
    ProcessRun r;
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (!p) return r;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.output.append(buf, n);
    // The pipe has been read to its end before this call, so the child cannot be stuck on a full
    // pipe while pclose waits for it. What comes back is a wait status, not an exit code: it has
    // to be unpacked before it can be compared with 0 or 2.
    const int raw = pclose(p);
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return r;
}

// Single quotes keep spaces and dollar signs away from the shell. The text itself must hold no
// single quote, since that would end the quoting early.
std::string quote(const std::string& s) { return "'" + s + "'"; }

// Relies on popen starting a shell, as "command -v" is a shell builtin. It exits with 0 when the
// name can be found. The name goes in unquoted, so it has to be one plain word.
bool haveProgram(const char* name) { return runCommand(std::string("command -v ") + name).status == 0; }

class RunnerProcessTest : public ::testing::Test {
protected:
    // The folder name ends in a slash because the other helpers append file names to it directly.
    // A failed assertion here keeps the test body from running, so no runner is started without
    // its folder.
    void SetUp() override { dir = harness.writablePath() + "run/"; ASSERT_TRUE(eng::FileUtils::createDirectories(dir)); }

    // The programs' writable folder (analytics, album) stays inside the test's.
    std::string env() const { return "HOSPITAL_WRITABLE_PATH=" + quote(dir + "writable/") + " "; }
    // The stream is a temporary and closes at the end of the statement, so the text is on disk
    // before a runner is started to read it.
    void write(const std::string& name, const std::string& text) { std::ofstream(dir + name) << text; }
    bool exists(const std::string& name) { return eng::FileUtils::getInstance().isFileExist(dir + name); }

    // Not blank: several colours and mostly not black.
    void expectNotBlank(const std::string& path, int width, int height) {
        eng::Image* img = eng::Image::createWithFile(path);
        // A fatal assertion in a helper leaves only the helper. A test that loops over many shots
        // therefore still checks the rest after one that cannot be loaded.
        ASSERT_NE(img, nullptr) << path;
        EXPECT_EQ(img->getWidth(), width);
        EXPECT_EQ(img->getHeight(), height);
        // Both limits are shares of the picture. At 320x480 there are 153600 pixels, so more than
        // 7680 must differ and more than 76800 must not be black; at 640x960 the limits are 30720
        // and 307200.
        runner::PixelStats s = runner::pixelStats(img->getData(), img->getWidth(), img->getHeight());
        EXPECT_GT(s.differing, s.total / 20) << "the picture is one flat colour";
        EXPECT_GT(s.nonBlack, s.total / 2) << "the picture is mostly black";
    }

    // Each test gets a new fixture, and with it its own harness. The folder below is derived from
    // the harness in SetUp and is empty until then.
    eng::testing::Harness harness;
    std::string dir;
};

TEST_F(RunnerProcessTest, HeadlessRunnerPlaysAScriptAndWritesItsScreenshots) {
    // The script takes 5 + 1 + 2 + 3 = 11 frames, a tap counting as two, so it is over well before
    // the 20 frames asked for.
    write("script.txt", "wait 5\nshot scripted.png\ntap 160 240\nwait 3\n");
    ProcessRun r = runCommand(env() + quote(HOSPITAL_RUNNER_EXE) + " --demo --width 320 --height 480 --frames 20" +
                       " --script " + quote(dir + "script.txt") + " --shots-dir " + quote(dir + "shots") +
                       " --shot-at 4 --out " + quote(dir + "final.png"));
    // This has to come before the status check: a machine without EGL should skip the test, not
    // fail it. The skip also returns from the test, so nothing below looks for pictures that were
    // not drawn. The other headless tests that draw follow the same order.
    if (r.output.find("no EGL context") != std::string::npos) GTEST_SKIP() << "no EGL here: " << r.output;
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("runner: frame 1: scene DemoLayer"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("runner: 20 frames at 320x480"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("scenes passed: DemoLayer"), std::string::npos) << r.output;
    // Three ways to get a shot, three ways to name it: a scene's own shot has a running number and
    // the scene's name, --shot-at gives the frame padded to five digits, and the script's shot
    // keeps the name it was given. The test does not create the shots folder, so the runner must.
    EXPECT_TRUE(exists("shots/001-DemoLayer.png"));
    EXPECT_TRUE(exists("shots/frame-00004.png"));
    EXPECT_TRUE(exists("shots/scripted.png"));
    expectNotBlank(dir + "final.png", 320, 480);
}

TEST_F(RunnerProcessTest, WalkthroughPlaysRoomOneToTheResultAndBackToTheHall) {
    // Twice on one store (it keeps the launch count, the coins and the tools
    // between the runs): each visit buys the room's tools (the second finds
    // them owned), plays room 1's whole treatment by drags, the timed push
    // included (the runner's clock follows its frames), then the
    // congratulations, the result scene and back to the hall.
    for (int launch = 1; launch <= 2; ++launch) {
        // Each launch has its own shots folder, so a picture left by the first cannot pass for one
        // of the second. The writable folder from env() is the same for both, which is what
        // carries the store over.
        const std::string shots = dir + "walk" + std::to_string(launch) + "/";
        ProcessRun r = runCommand(env() + quote(HOSPITAL_RUNNER_EXE) + " --script " + quote(HOSPITAL_WALKTHROUGH) +
                                  " --shots-dir " + quote(shots) + " --out " + quote(dir + "final.png"));
        if (r.output.find("no EGL context") != std::string::npos) GTEST_SKIP() << "no EGL here: " << r.output;
        ASSERT_EQ(r.status, 0) << r.output;
        // The match starts at the list's heading and ends with its newline, so it covers the whole
        // path: an extra scene at either end fails as much as a missing one.
        EXPECT_NE(r.output.find("scenes passed: KR_StartScene -> KR_HallScene -> KR_SelectLevelTipLayer -> "
                                "KR_PrepareToolsScene -> KR_ButtNeedleScene -> KR_DisplayScene -> KR_HallScene\n"),
                  std::string::npos)
            << "launch " << launch << ": " << r.output;
        // The command names no size, so 640x960 is what the runner uses without one. The names
        // must agree with the shot lines of the walkthrough script.
        for (const char* shot : {"start.png", "hall.png", "room.png", "prepare.png", "ready.png", "treatment.png",
                                 "drawn-up.png", "injection.png", "pushed.png", "styles.png", "congratulations.png",
                                 "result.png", "hall-again.png"})
            expectNotBlank(shots + shot, 640, 960);
    }
}

TEST_F(RunnerProcessTest, MiniGameWalkGoesFromTheHallThroughOneGameAndBack) {
    const std::string shots = dir + "minigames/";
    ProcessRun r = runCommand(env() + quote(HOSPITAL_RUNNER_EXE) + " --script " + quote(HOSPITAL_MINIGAME_WALK) +
                              " --shots-dir " + quote(shots) + " --out " + quote(dir + "final.png"));
    if (r.output.find("no EGL context") != std::string::npos) GTEST_SKIP() << "no EGL here: " << r.output;
    ASSERT_EQ(r.status, 0) << r.output;
    // The game scene is listed twice because the pause scene comes between: returning to a scene
    // adds it to the path again. The newline at the end ties the match to the last scene.
    EXPECT_NE(r.output.find("scenes passed: KR_StartScene -> KR_HallScene -> MiniGameMainPage -> MiniGameReminder -> "
                            "MiniGameJumpLadderScene -> MiniGamePause -> MiniGameJumpLadderScene -> MiniGameMainPage -> "
                            "KR_HallScene\n"),
              std::string::npos)
        << r.output;
    for (const char* shot : {"hub.png", "card.png", "heads-up-bar.png", "game-over.png", "result.png",
                             "gem-fly-in.png", "hall-again.png"})
        expectNotBlank(shots + shot, 640, 960);
}

TEST_F(RunnerProcessTest, JumpLadderWalkClimbsOntoTheBombAndBackToTheHub) {
    const std::string shots = dir + "jumpladder/";
    ProcessRun r = runCommand(env() + quote(HOSPITAL_RUNNER_EXE) + " --script " + quote(HOSPITAL_JUMPLADDER_WALK) +
                              " --shots-dir " + quote(shots) + " --out " + quote(dir + "final.png"));
    if (r.output.find("no EGL context") != std::string::npos) GTEST_SKIP() << "no EGL here: " << r.output;
    ASSERT_EQ(r.status, 0) << r.output;
    // Only this stretch of the path is matched, so the way to the reminder and whatever follows
    // the hub are left open. There is no pause scene in it: the game has to lead straight back to
    // the hub.
    EXPECT_NE(r.output.find("MiniGameReminder -> MiniGameJumpLadderScene -> MiniGameMainPage"), std::string::npos)
        << r.output;
    for (const char* shot : {"ladder.png", "one-step.png", "two-steps.png", "explosion.png", "game-over.png",
                             "result.png", "gem-fly-in.png"})
        expectNotBlank(shots + shot, 640, 960);
}

TEST_F(RunnerProcessTest, BirdFlightWalkPlaysARoundToItsEndAndBackToTheHub) {
    const std::string shots = dir + "birdfly/";
    ProcessRun r = runCommand(env() + quote(HOSPITAL_RUNNER_EXE) + " --script " + quote(HOSPITAL_BIRDFLY_WALK) +
                              " --shots-dir " + quote(shots) + " --out " + quote(dir + "final.png"));
    if (r.output.find("no EGL context") != std::string::npos) GTEST_SKIP() << "no EGL here: " << r.output;
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("MiniGameReminder -> MiniGameBirdFlyScene -> MiniGameMainPage"), std::string::npos)
        << r.output;
    for (const char* shot : {"tap-hint.png", "climbing.png", "flying.png", "game-over.png", "result.png",
                             "gem-fly-in.png"})
        expectNotBlank(shots + shot, 640, 960);
}

// The jump ends when the jumper misses the items, which the random layout
// decides: the walk is checked to reach and play the game.
TEST_F(RunnerProcessTest, JumpWalkPlaysTheGameByTilt) {
    const std::string shots = dir + "jump/";
    ProcessRun r = runCommand(env() + quote(HOSPITAL_RUNNER_EXE) + " --script " + quote(HOSPITAL_JUMP_WALK) +
                              " --shots-dir " + quote(shots) + " --out " + quote(dir + "final.png"));
    if (r.output.find("no EGL context") != std::string::npos) GTEST_SKIP() << "no EGL here: " << r.output;
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("MiniGameReminder -> MiniGameJumpScene"), std::string::npos) << r.output;
    // The last shot is checked only for not being blank, so it passes whether or not the round had
    // ended when it was taken.
    for (const char* shot : {"tap-hint.png", "launched.png", "steered.png", "game-over.png"})
        expectNotBlank(shots + shot, 640, 960);
}

TEST_F(RunnerProcessTest, HeadlessRunnerStopsWhenTheExitIsConfirmed) {
    // The demo's back key asks the host for the exit confirmation; the
    // desktop host asks the question, which the runner answers as told.
    write("back.txt", "wait 3\nkey back\nwait 100\n");
    for (const char* answer : {"yes", "no"}) {
        SCOPED_TRACE(answer);
        // No --frames here, so the run's length is left to the script, the answer and the runner's
        // own default.
        ProcessRun r = runCommand(env() + quote(HOSPITAL_RUNNER_EXE) + " --demo --width 320 --height 480 --script " +
                                  quote(dir + "back.txt") + " --exit-answer " + answer + " --out " +
                                  quote(dir + "final.png"));
        if (r.output.find("no EGL context") != std::string::npos) GTEST_SKIP() << "no EGL here: " << r.output;
        EXPECT_EQ(r.status, 0) << r.output;
        // The question's text comes from the host's constant, so rewording it does not break the
        // test. The answer follows the closing quote, which shows that the runner gave the one it
        // was told to.
        EXPECT_NE(r.output.find(std::string("runner: the game asks \"") + host::DesktopHost::kExitQuestion +
                                "\": " + answer),
                  std::string::npos)
            << r.output;
        // The wait covers frames 1 to 3 and the key is pressed for frame 4, so a confirmed exit
        // must end the game in that very frame and not run on into the wait of 100.
        const bool ended = r.output.find("the game ended at frame 4") != std::string::npos;
        EXPECT_EQ(ended, std::string(answer) == "yes") << r.output;
        // A refused exit must let the run go on to its full 120 frames, past the 3 + 1 + 100 = 104
        // that the script takes.
        if (std::string(answer) == "no") EXPECT_NE(r.output.find("runner: 120 frames"), std::string::npos) << r.output;
    }
}

TEST_F(RunnerProcessTest, HeadlessRunnerRefusesABadScriptWithItsLine) {
    write("bad.txt", "wait 2\ntap here\n");
    ProcessRun r = runCommand(env() + quote(HOSPITAL_RUNNER_EXE) + " --script " + quote(dir + "bad.txt") + " --out " +
                       quote(dir + "x.png"));
    // Status 2 tells a refused script from a good run and from a runner that crashed, which gives
    // -1. There is no EGL skip in this test, so the refusal has to come before the runner needs a
    // context.
    EXPECT_EQ(r.status, 2) << r.output;
    EXPECT_NE(r.output.find("line 2: tap needs two numbers"), std::string::npos) << r.output;
    EXPECT_FALSE(exists("x.png"));
}

#ifdef HOSPITAL_HAVE_PLAY
TEST_F(RunnerProcessTest, WindowBuildUnderXvfbDrawsAPicture) {
    if (!haveProgram("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed (Debian package xvfb); smoke test skipped";
    // The variable set in front reaches the game because xvfb-run hands its environment on. The -a
    // option picks a free display number, so tests running side by side do not collide. The inner
    // quotes keep the screen description one argument.
    ProcessRun r = runCommand(env() + "xvfb-run -a -s '-screen 0 800x1000x24' " + quote(HOSPITAL_PLAY_EXE) +
                       " --demo --mute --fast --frames 300 --screenshot " + quote(dir + "play.png"));
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("play: 300 frames"), std::string::npos) << r.output;
    expectNotBlank(dir + "play.png", 360, 640);
}

// A whole visit with real mouse input: X pointer events (xdotool) into the
// real window under Xvfb, at the walk's pace, from the title through room 1's
// treatment to the result scene and back to the hall.
TEST_F(RunnerProcessTest, WindowBuildPlaysAVisitWithRealMouseInput) {
#ifdef HOSPITAL_SANITIZED_BUILD
    // The skip returns at once, while the code below still compiles in a sanitized build.
    GTEST_SKIP() << "real-time input needs the window build at full speed (not under the sanitizers)";
#endif
    if (!haveProgram("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed (Debian package xvfb)";
    if (!haveProgram("xdotool")) GTEST_SKIP() << "xdotool is not installed (Debian package xdotool)";
    ProcessRun r = runCommand(env() + "xvfb-run -a -s '-screen 0 800x1000x24' " + quote(HOSPITAL_MOUSE_VISIT) + " " +
                              quote(HOSPITAL_PLAY_EXE) + " " + quote(HOSPITAL_WALKTHROUGH) + " " +
                              quote(dir + "mouse.log"));
    // What the visit did is read from this log, not from the command's output. If the file was
    // never written the text is empty, and the scene checks below fail.
    std::ifstream in(dir + "mouse.log");
    // The extra parentheses around the first iterator are needed: without them the line would
    // declare a function instead of a string.
    const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (log.find("no EGL") != std::string::npos || log.find("no OpenGL ES 2") != std::string::npos)
        GTEST_SKIP() << "no GL here: " << log;
    EXPECT_EQ(r.status, 0) << r.output << log;
    const size_t treatment = log.find("scene KR_ButtNeedleScene");
    const size_t result = log.find("scene KR_DisplayScene");
    // Both positions must be known before they are compared. A scene not found gives npos, the
    // largest value, so a missing result scene would otherwise count as coming after the
    // treatment.
    ASSERT_NE(treatment, std::string::npos) << log;
    ASSERT_NE(result, std::string::npos) << "the visit did not reach the result scene:\n" << log;
    EXPECT_LT(treatment, result);
    // The search starts at the result scene because the hall is also passed on the way in; from
    // the start of the log it would find that first visit.
    EXPECT_NE(log.find("scene KR_HallScene", result), std::string::npos) << "no way back to the hall:\n" << log;
}

TEST_F(RunnerProcessTest, WindowBuildQuitsOnlyWhenTheExitIsConfirmed) {
    if (!haveProgram("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed (Debian package xvfb); smoke test skipped";
    // --exit-answer stands in for the person at the message box.
    write("back.txt", "wait 10\nkey back\nwait 60\n");
    for (const char* answer : {"yes", "no"}) {
        SCOPED_TRACE(answer);
        // The script takes 10 + 1 + 60 = 71 frames, fewer than the 100 allowed, so after "no" the
        // run stops at its frame limit.
        ProcessRun r = runCommand(env() + "xvfb-run -a " + quote(HOSPITAL_PLAY_EXE) +
                                  " --demo --mute --fast --frames 100 --exit-answer " + answer + " --script " +
                                  quote(dir + "back.txt"));
        EXPECT_EQ(r.status, 0) << r.output;
        EXPECT_NE(r.output.find(std::string("play: the game asks \"") + host::DesktopHost::kExitQuestion), std::string::npos)
            << r.output;
        // The message must appear for "yes" and be absent for "no", so reaching the frame limit
        // must not be reported as the game's end.
        const bool ended = r.output.find("play: the game ended") != std::string::npos;
        EXPECT_EQ(ended, std::string(answer) == "yes") << r.output;
    }
}
#endif

}  // namespace

#endif
