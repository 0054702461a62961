// The runners' input scripts: parsing (with the line of the first error)
// and playing them as a frame timeline against the real director; the
// frame-driven game clock.
#include <gtest/gtest.h>

#include <cmath>

#ifdef HOSPITAL_HAVE_RUNNER_COMMON

#include "eng/Clock.h"
#include "eng/Director.h"
#include "eng/testing/Harness.h"
#include "runner/App.h"
#include "runner/Capture.h"
#include "runner/FrameClock.h"
#include "runner/Script.h"

namespace {

using Kind = runner::ScriptCommand::Kind;

TEST(ScriptParse, ReadsEveryCommandWithCommentsAndBlankLines) {
    std::vector<runner::ScriptCommand> cmds;
    std::string error;
    // The text mixes in what a hand-written script may hold: a comment on its own line and one
    // after a command, an empty line, a Windows line ending, a decimal and a file name with a
    // space.
    ASSERT_TRUE(runner::parseScript("# start\n"
                                    "tap 160 240\n"
                                    "\n"
                                    "down 1.5 2   # finger\r\n"
                                    "move 3 4\n"
                                    "up 3 4\n"
                                    "key back\n"
                                    "key menu\n"
                                    "tilt 0.5 0 -1\n"
                                    "wait 30\n"
                                    "shot hall scene.png\n",
                                    cmds, error))
        << error;
    // Fatal, because the checks below index up to cmds[8]. Eleven lines less one comment and one
    // blank leave nine commands.
    ASSERT_EQ(cmds.size(), 9u);
    EXPECT_EQ(cmds[0].kind, Kind::Tap);
    EXPECT_EQ(cmds[0].x, 160);
    EXPECT_EQ(cmds[0].y, 240);
    EXPECT_EQ(cmds[0].line, 2);
    EXPECT_EQ(cmds[1].kind, Kind::Down);
    EXPECT_FLOAT_EQ(cmds[1].x, 1.5f);
    EXPECT_EQ(cmds[4].kind, Kind::KeyBack);
    EXPECT_EQ(cmds[5].kind, Kind::KeyMenu);
    EXPECT_EQ(cmds[6].kind, Kind::Tilt);
    EXPECT_EQ(cmds[6].z, -1);
    EXPECT_EQ(cmds[7].frames, 30);
    // The name is the rest of the line, not one word, so it may hold spaces.
    EXPECT_EQ(cmds[8].file, "hall scene.png");
    // tap 2 + down/move/up/key/key/tilt 6 + wait 30 + shot 1
    EXPECT_EQ(runner::scriptFrames(cmds), 39);
}

// The name becomes part of the test's name, so it must be unique and made of letters and digits
// only. The error is a piece to be found in the message, not the whole message.
struct BadScript {
    const char* name;
    const char* text;
    const char* error;  // fragment
};

class ScriptErrors : public ::testing::TestWithParam<BadScript> {};

TEST_P(ScriptErrors, NameTheLine) {
    std::vector<runner::ScriptCommand> cmds;
    std::string error;
    EXPECT_FALSE(runner::parseScript(GetParam().text, cmds, error));
    EXPECT_NE(error.find(GetParam().error), std::string::npos) << error;
    EXPECT_TRUE(cmds.empty());
}

const BadScript kBad[] = {
    {"UnknownCommand", "wait 1\njump 3\n", "line 2: unknown command \"jump\""},
    {"TapWithoutY", "tap 10\n", "line 1: tap needs two numbers"},
    {"TapNotANumber", "tap a b\n", "line 1: tap needs two numbers"},
    {"TapInfinite", "tap inf 3\n", "line 1: tap needs two numbers"},
    {"ExtraWord", "tap 1 2 3\n", "line 1: unexpected \"3\""},
    {"KeyUnknown", "key home\n", "line 1: key needs"},
    {"WaitZero", "wait 0\n", "line 1: wait needs"},
    {"WaitNegative", "\n\nwait -5\n", "line 3: wait needs"},
    {"WaitHuge", "wait 99999999999\n", "line 1: wait needs"},
    {"ShotWithoutName", "shot\n", "line 1: shot needs a file name"},
    {"ShotEscapes", "shot ../x.png\n", "line 1: shot names a file inside"},
    {"ShotAbsolute", "shot /tmp/x.png\n", "line 1: shot names a file inside"},
    {"TiltTwoNumbers", "tilt 1 2\n", "line 1: tilt needs three numbers"},
};

// Names the cases after their table entry; without this they would be numbered, and a new row in
// the middle would rename those after it.
INSTANTIATE_TEST_SUITE_P(Runner, ScriptErrors, ::testing::ValuesIn(kBad),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ScriptParse, MissingFileIsAnError) {
    std::vector<runner::ScriptCommand> cmds;
    std::string error;
    EXPECT_FALSE(runner::loadScript("/nonexistent/script.txt", cmds, error));
    EXPECT_NE(error.find("cannot read"), std::string::npos);
}

// Records what reaches a layer, with the frame it arrived in.
class ProbeLayer : public eng::Layer {
public:
    static ProbeLayer* create() { return eng::createAutoreleased<ProbeLayer>(); }
    bool init() override {
        if (!Layer::init()) return false;
        // Touch, keys and tilt are switched on one by one, since the test's timeline expects
        // events of all three kinds.
        setTouchMode(eng::TouchMode::Targeted);
        setTouchEnabled(true);
        setKeypadEnabled(true);
        setAccelerometerEnabled(true);
        return true;
    }
    // The frame is read while the event is being handled, so the text tells when the input arrived
    // and not when the test looked at it.
    std::string at() const { return "@" + std::to_string(eng::Director::getInstance()->getFrameCount()); }
    static std::string pt(eng::Touch* t) {
        return std::to_string(static_cast<int>(t->getLocation().x)) + "," +
               std::to_string(static_cast<int>(t->getLocation().y));
    }
    bool onTouchBegan(eng::Touch* t) override {
        events.push_back("down " + pt(t) + at());
        return true;
    }
    void onTouchMoved(eng::Touch* t) override { events.push_back("move " + pt(t) + at()); }
    void onTouchEnded(eng::Touch* t) override { events.push_back("up " + pt(t) + at()); }
    void keyBackClicked() override { events.push_back("back" + at()); }
    void keyMenuClicked() override { events.push_back("menu" + at()); }
    void didAccelerate(const eng::Acceleration& a) override {
        // Scaled by ten before the cut to a whole number, so a tilt of 0.5 is recorded as 5 and
        // not lost as 0.
        events.push_back("tilt " + std::to_string(static_cast<int>(a.x * 10)) + at());
    }
    std::vector<std::string> events;
};

TEST(ScriptPlayer, PlaysTheScriptAsAFrameTimeline) {
    eng::testing::Harness harness;
    eng::Scene* scene = eng::Scene::create();
    ProbeLayer* probe = ProbeLayer::create();
    scene->addChild(probe);
    harness.run(scene);  // frame 1
    std::vector<runner::ScriptCommand> cmds;
    std::string error;
    ASSERT_TRUE(runner::parseScript("tap 10 20\nwait 2\ndown 5 5\nmove 6 7\nup 6 7\nkey back\ntilt 0.5 0 -1\n"
                                    "shot a.png\nkey menu\n",
                                    cmds, error));
    runner::ScriptPlayer player(cmds);
    std::vector<std::string> shots;
    int frames = 0;
    // The limit turns a player that never finishes into a wrong frame count instead of a test that
    // hangs.
    while (!player.done() && frames < 100) {
        std::string shot;
        // The order matters: the player hands in the input first, and the step then runs the frame
        // it belongs to. A shot's name is filled in before the frame, but the picture is due after
        // it, so its number is read after the step.
        player.beforeFrame(*harness.director(), shot);
        harness.director()->stepFrame();
        ++frames;
        if (!shot.empty()) shots.push_back(shot + "@" + std::to_string(harness.director()->getFrameCount()));
    }
    EXPECT_EQ(frames, runner::scriptFrames(cmds));
    // Frame 1 went to starting the scene, so the tap takes 2 and 3, the wait 4 and 5, then down,
    // move, up, back and tilt take 6 to 10. The shot uses up frame 11, which is why the menu key
    // arrives in 12.
    EXPECT_EQ(probe->events, (std::vector<std::string>{"down 10,20@2", "up 10,20@3", "down 5,5@6", "move 6,7@7",
                                                        "up 6,7@8", "back@9", "tilt 5@10", "menu@12"}));
    EXPECT_EQ(shots, std::vector<std::string>{"a.png@11"});
}

// The game's clock moves by the frames the runner steps, from a whole
// second, and is the system clock again once the runner's clock is gone.
TEST(FrameClock, TheGameClockFollowsTheFramesFromAWholeSecond) {
    eng::testing::Harness harness;
    {
        // The clock lives in its own block because its end is part of the test: the check after
        // the block needs it destroyed. The start of 1000.75 is cut down to 1000.
        runner::FrameClock clock(1000.75);
        EXPECT_DOUBLE_EQ(eng::Clock::now(), 1000.0);
        for (int i = 0; i < 59; ++i) clock.advance(1.0 / 60);
        EXPECT_EQ(eng::Clock::time(), 1000) << "59 frames stay inside the first second";
        // The sixtieth frame must reach the full second; rounding in the sum of sixtieths must not
        // leave the whole-second time at 1000.
        clock.advance(1.0 / 60);
        EXPECT_EQ(eng::Clock::time(), 1001);
        for (int i = 0; i < 90; ++i) clock.advance(1.0 / 60);
        // 60 + 90 = 150 frames make 2.5 seconds after 1000.
        EXPECT_NEAR(eng::Clock::now(), 1002.5, 1e-9);
        EXPECT_EQ(clock.frames(), 150);
        // Negative and NaN steps are ignored: they neither turn the clock back nor count as
        // frames.
        clock.advance(-1);  // not a frame
        clock.advance(std::nan(""));
        EXPECT_EQ(clock.frames(), 150);
    }
    // The runner's clock stood near 1002, while system time in seconds is well above a billion, so
    // the two cannot be confused.
    EXPECT_GT(eng::Clock::now(), 1.0e9) << "the system clock again";
}

TEST(SceneTracker, NamesEachNewSceneOnceAndTheDemoByItsLayer) {
    eng::testing::Harness harness;
    runner::SceneTracker tracker;
    // With no scene running there is nothing to report, and the tracker has to cope with that.
    EXPECT_FALSE(tracker.afterFrame(*harness.director()));
    harness.director()->runWithScene(runner::createDemoScene());
    harness.director()->stepFrame();
    EXPECT_TRUE(tracker.afterFrame(*harness.director()));
    harness.director()->stepFrame();
    EXPECT_FALSE(tracker.afterFrame(*harness.director()));
    harness.director()->replaceScene(eng::Scene::create());
    harness.director()->stepFrame();
    EXPECT_TRUE(tracker.afterFrame(*harness.director()));
    // A bare scene is listed under its type's name, the demo under that of its layer. The second
    // frame of the demo, which returned false, has added nothing.
    EXPECT_EQ(tracker.path(), "DemoLayer -> Scene");
    tracker.reset();
}

TEST(Capture, SafeFileNamesAndBlankFrames) {
    // Each colon, space and angle bracket becomes one underscore, so the length stays the same. An
    // empty name falls back to "scene", which leaves a usable file name.
    EXPECT_EQ(runner::safeFileName("game::Hall Scene<1>"), "game__Hall_Scene_1_");
    EXPECT_EQ(runner::safeFileName(""), "scene");
    std::vector<uint8_t> flat(4 * 4 * 4, 0);
    // Every fourth byte is alpha. The picture is opaque black, so the zero counts below also show
    // that alpha does not make a pixel count as not black.
    for (size_t i = 3; i < flat.size(); i += 4) flat[i] = 255;
    runner::PixelStats s = runner::pixelStats(flat, 4, 4);
    EXPECT_EQ(s.total, 16);
    EXPECT_EQ(s.differing, 0);
    EXPECT_EQ(s.nonBlack, 0);
    // Byte 20 is the red of pixel 5, the second in the second row. That one pixel must raise both
    // counts by one.
    flat[5 * 4] = 200;
    s = runner::pixelStats(flat, 4, 4);
    EXPECT_EQ(s.differing, 1);
    EXPECT_EQ(s.nonBlack, 1);
    // A 5x5 picture needs 100 bytes and the buffer holds 64; a total of 0 reports that without
    // reading past its end.
    EXPECT_EQ(runner::pixelStats(flat, 5, 5).total, 0) << "short buffers are refused";
}

}  // namespace

#endif
