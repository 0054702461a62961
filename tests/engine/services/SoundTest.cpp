// The sound engine's rules, seen through the recording backend: music state
// (resume only resumes paused music), effect ids, volumes, and quiet handling
// of missing files.
#include <ostream>
#include <string>
#include <vector>

#include "ServicesFixture.h"
#include "eng/Sound.h"

using eng::RecordingSoundBackend;
using eng::SoundEngine;
using eng::SoundId;
using namespace services_test;

namespace {

// Calls the shared sound engine and compares the result with the calls a recording backend
// received, so no audio device is needed. A request goes to the engine, which applies its own
// rules for music state, effect ids and volume range, and only requests that pass them show up in
// the recording, in order. Tests therefore look at two sides: what the engine answers and what it
// passed on. The two tests that swap the backend look only at the engine or at a pointer to the
// new backend, not at rec().
SoundEngine& sound() { return SoundEngine::getInstance(); }

class SoundTest : public ServicesTest {
protected:
    RecordingSoundBackend& rec() { return harness->sound(); }
    // Turns each recorded call into "op file", or just "op" when there is no file. Loop flags,
    // volumes and ids are left out, so tests that need them read the recorded calls directly.
    std::vector<std::string> ops() const {
        std::vector<std::string> out;
        for (const auto& c : harness->sound().calls()) out.push_back(c.op + (c.file.empty() ? "" : " " + c.file));
        return out;
    }
};

// A script of music calls and what the backend receives and reports.
struct MusicCase {
    const char* name;
    std::vector<std::string> script;  // "play X", "stop", "pause", "resume"
    std::vector<std::string> backend;
    bool playingAfter;
};
void PrintTo(const MusicCase& c, std::ostream* os) { *os << c.name; }

// Runs each script from a fresh fixture, so the recording has to be empty at the start; calls made
// during setup would appear ahead of the expected ones.
class MusicTest : public SoundTest, public ::testing::WithParamInterface<MusicCase> {};

TEST_P(MusicTest, StateMachine) {
    for (const std::string& step : GetParam().script) {
        // rfind with position 0 can match only at the very start, which makes it a prefix test.
        // substr(5) then drops the five characters of "play ", so "play game.mp3" gives
        // "game.mp3".
        if (step.rfind("play ", 0) == 0)
            sound().playBackgroundMusic(step.substr(5));
        else if (step == "stop")
            sound().stopBackgroundMusic();
        else if (step == "pause")
            sound().pauseBackgroundMusic();
        else if (step == "resume")
            sound().resumeBackgroundMusic();
    }
    // The whole list is compared, so a call that should have been held back fails the test just as
    // a missing one does.
    EXPECT_EQ(ops(), GetParam().backend);
    EXPECT_EQ(sound().isBackgroundMusicPlaying(), GetParam().playingAfter);
}

// Resume is passed on only from the paused state. After "pause, resume, resume" the backend sees
// one resumeMusic, and after "pause, stop, resume" it sees none, because stop also ends the pause.
// Playing while paused sends a new playMusic even for the same file, and a replaced track is not
// stopped first.
INSTANTIATE_TEST_SUITE_P(
    Scripts, MusicTest,
    ::testing::Values(
        MusicCase{"Play", {"play game.mp3"}, {"playMusic game.mp3"}, true},
        MusicCase{"PauseResume", {"play game.mp3", "pause", "resume"},
                  {"playMusic game.mp3", "pauseMusic", "resumeMusic"}, true},
        MusicCase{"ResumeAfterStopStaysStopped", {"play game.mp3", "stop", "resume"},
                  {"playMusic game.mp3", "stopMusic"}, false},
        MusicCase{"ResumeWithoutMusicDoesNothing", {"resume"}, {}, false},
        MusicCase{"PauseAfterStopDoesNothing", {"play game.mp3", "stop", "pause", "resume"},
                  {"playMusic game.mp3", "stopMusic"}, false},
        MusicCase{"ResumeTwiceResumesOnce", {"play game.mp3", "pause", "resume", "resume"},
                  {"playMusic game.mp3", "pauseMusic", "resumeMusic"}, true},
        MusicCase{"StopWhilePaused", {"play game.mp3", "pause", "stop", "resume"},
                  {"playMusic game.mp3", "pauseMusic", "stopMusic"}, false},
        MusicCase{"PlayReplacesTheTrack", {"play game.mp3", "play baby_sleep.mp3"},
                  {"playMusic game.mp3", "playMusic baby_sleep.mp3"}, true},
        MusicCase{"PlayWhilePausedStartsPlaying", {"play game.mp3", "pause", "play game.mp3"},
                  {"playMusic game.mp3", "pauseMusic", "playMusic game.mp3"}, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SoundTest, MusicLoopsByDefaultAndVolumeStartsAtHalf) {
    EXPECT_FLOAT_EQ(sound().getBackgroundMusicVolume(), 0.5f);
    sound().playBackgroundMusic("game.mp3");
    sound().playBackgroundMusic("baby_sleep.mp3", false);
    auto plays = rec().callsOf("playMusic");
    // This has to be fatal, because the lines below index into the list.
    ASSERT_EQ(plays.size(), 2u);
    EXPECT_TRUE(plays[0].loop);
    EXPECT_FALSE(plays[1].loop);
}

TEST_F(SoundTest, EffectIdsAreUniqueIncreasingAndNeverZero) {
    std::vector<SoundId> ids;
    // Two file names alternate and only call 5 loops. Checking calls 5 and 6 later shows that the
    // id and the loop flag reach the backend with the right call.
    for (int i = 0; i < 200; ++i) ids.push_back(sound().playEffect(i % 2 ? "button.wav" : "cheer.mp3", i == 5));
    for (size_t i = 0; i < ids.size(); ++i) {
        EXPECT_NE(ids[i], 0u);
        // The first id has no predecessor to compare with.
        if (i) {
            EXPECT_GT(ids[i], ids[i - 1]);
        }
    }
    auto plays = rec().callsOf("playEffect");
    ASSERT_EQ(plays.size(), ids.size());
    EXPECT_EQ(plays[5].id, ids[5]);
    EXPECT_TRUE(plays[5].loop);
    EXPECT_FALSE(plays[6].loop);
}

TEST_F(SoundTest, OverlappingInstancesStopOneByOne) {
    SoundId first = sound().playEffect("shower.mp3", true);
    SoundId second = sound().playEffect("shower.mp3", true);
    sound().stopEffect(first);
    sound().stopEffect(first);        // already stopped
    sound().stopEffect(0);            // never an id
    // Ids only grow and second is the newest, so second + 50 has not been handed out yet.
    sound().stopEffect(second + 50);  // unknown
    auto stops = rec().callsOf("stopEffect");
    // Of the four stop requests, only the first named a running effect. The others must be dropped
    // by the engine and never reach the backend.
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_EQ(stops[0].id, first);
    sound().stopAllEffects();
    sound().stopEffect(second);  // stopped by stopAllEffects
    // Still one: stopAllEffects() has to forget the running ids as well, or this late stop would
    // be passed on.
    EXPECT_EQ(rec().callsOf("stopEffect").size(), 1u);
    EXPECT_EQ(rec().callsOf("stopAllEffects").size(), 1u);
}

TEST_F(SoundTest, VolumesAreClampedAndPassedOn) {
    struct Case {
        float in, out;
    } cases[] = {{0.3f, 0.3f}, {-1, 0}, {7, 1}, {std::nanf(""), 0}, {1, 1}};
    for (const Case& c : cases) {
        sound().setBackgroundMusicVolume(c.in);
        sound().setEffectsVolume(c.in);
        EXPECT_FLOAT_EQ(sound().getBackgroundMusicVolume(), c.out);
        EXPECT_FLOAT_EQ(sound().getEffectsVolume(), c.out);
        // The effects volume was set second, so the last recorded call shows that the clamped
        // value was passed on, not the raw one.
        EXPECT_FLOAT_EQ(rec().calls().back().volume, c.out);
    }
    sound().setEffectsVolume(0.25f);
    sound().playEffect("button.wav");
    // The current effects volume also travels with each new effect.
    EXPECT_FLOAT_EQ(rec().callsOf("playEffect").back().volume, 0.25f);
}

TEST_F(SoundTest, MissingFilesAreQuiet) {
    sound().preloadBackgroundMusic("no such music.mp3");
    sound().playBackgroundMusic("no such music.mp3");
    sound().preloadEffect("no such effect.wav");
    SoundId id = sound().playEffect("no such effect.wav");
    // The caller gets a normal id even for a missing file, so it needs no special case when it
    // stops the effect later.
    EXPECT_NE(id, 0u);
    EXPECT_TRUE(log().lines().empty());
    // The request still reaches the backend, and the preload of the same file does not count as
    // played.
    EXPECT_EQ(rec().effectsPlayed(), std::vector<std::string>{"no such effect.wav"});
}

// With no backend to ask, paused and playing have to come from the engine's own state.
TEST_F(SoundTest, NullBackendKeepsTheRules) {
    sound().setBackend(nullptr);
    sound().playBackgroundMusic("game.mp3");
    sound().pauseBackgroundMusic();
    EXPECT_TRUE(sound().isBackgroundMusicPaused());
    sound().stopBackgroundMusic();
    sound().resumeBackgroundMusic();
    EXPECT_FALSE(sound().isBackgroundMusicPlaying());
    SoundId last = 0;
    for (int i = 0; i < 1000; ++i) {
        SoundId id = sound().playEffect("button.wav");
        // Each effect is stopped before the next one starts, and still no id may be used again.
        EXPECT_GT(id, last);
        last = id;
        sound().stopEffect(id);
    }
}

TEST_F(SoundTest, NewBackendStartsSilentWithTheCurrentVolumes) {
    sound().setBackgroundMusicVolume(0.2f);
    sound().playBackgroundMusic("game.mp3");
    auto next = std::make_unique<RecordingSoundBackend>();
    // Taken before the move, since next is empty afterwards. The pointer is usable only as long as
    // the engine keeps this backend.
    RecordingSoundBackend* raw = next.get();
    sound().setBackend(std::move(next));
    EXPECT_FALSE(sound().isBackgroundMusicPlaying());
    // Attaching a backend sends it the current music volume exactly once, so it does not start
    // with a level of its own.
    ASSERT_EQ(raw->callsOf("setMusicVolume").size(), 1u);
    EXPECT_FLOAT_EQ(raw->callsOf("setMusicVolume")[0].volume, 0.2f);
    sound().resumeBackgroundMusic();
    // The music belonged to the old backend. The new one has nothing paused, so the resume must
    // not be passed on.
    EXPECT_TRUE(raw->callsOf("resumeMusic").empty());
}

}  // namespace
