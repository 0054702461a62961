// The window build's SDL_mixer sound backend on SDL's dummy audio driver:
// effects play, stop and finish by themselves; music is told by its content
// (WAV under an ".mp3" name plays); files that do not load stay silent.
#include <gtest/gtest.h>

#ifdef HOSPITAL_HAVE_PLAY

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "SdlPlatform.h"
#include "eng/testing/Harness.h"

namespace {

// A mono 16-bit PCM WAV of a short tone.
void writeTone(const std::string& path, double seconds) {
    // Two seconds make 44100 samples of two bytes each, so 88200 bytes of data.
    const uint32_t rate = 22050;
    const uint32_t samples = static_cast<uint32_t>(rate * seconds);
    const uint32_t dataBytes = samples * 2;
    std::ofstream f(path, std::ios::binary);
    // Writes the bytes as they lie in memory. WAV numbers are little-endian, so the header comes
    // out right on a little-endian machine.
    auto u32 = [&](uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
    f.write("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: the 44-byte header less 8 is 36, plus the
    // data.
    u32(36 + dataBytes);
    f.write("WAVEfmt ", 8);
    // The format block is 16 bytes long: PCM, one channel, the rate, bytes per second, bytes per
    // sample frame and bits per sample. Order and widths are fixed by the format.
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    f.write("data", 4);
    u32(dataBytes);
    // A square wave that changes sign every 25 samples, so 50 make one period and the tone is 441
    // Hz. The cast keeps the 16-bit pattern of -3000.
    for (uint32_t i = 0; i < samples; ++i) u16(static_cast<uint16_t>((i / 25) % 2 ? 3000 : -3000));
}

class MixerBackendTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Has to come before open(), since SDL reads the variable when it starts audio. The last
        // argument replaces a driver already set in the environment.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        mixer = play::SdlMixerBackend::open();
        // A skip in SetUp also keeps the test body from running, so the tests can use mixer
        // without checking it for null.
        if (!mixer) GTEST_SKIP() << "SDL's dummy audio driver does not open here";
        shortTone = harness.writablePath() + "short.wav";
        longTone = harness.writablePath() + "long.wav";
        // The short tone can end while a test waits; the long one outlasts the checks that need a
        // sound still playing.
        writeTone(shortTone, 0.1);
        writeTone(longTone, 5.0);
    }
    void TearDown() override { mixer.reset(); }

    // Asks every 20 ms and returns as soon as the effect has ended, so the time given is only an
    // upper limit. False means it was still active when the time ran out.
    bool waitUntilInactive(eng::SoundId id, double seconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end) {
            if (!mixer->isEffectActive(id)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    eng::testing::Harness harness;
    std::unique_ptr<play::SdlMixerBackend> mixer;
    std::string shortTone, longTone;
};

TEST_F(MixerBackendTest, EffectsPlayStopAndFinish) {
    mixer->playEffect(1, "long.wav", longTone, false, 1.f);
    // The caller's id, not the file, tells the instances apart: stopping 1 below has to leave 2
    // playing.
    mixer->playEffect(2, "long.wav", longTone, false, 1.f);  // two instances at once
    EXPECT_TRUE(mixer->isEffectActive(1));
    EXPECT_TRUE(mixer->isEffectActive(2));
    mixer->stopEffect(1);
    EXPECT_FALSE(mixer->isEffectActive(1));
    EXPECT_TRUE(mixer->isEffectActive(2));
    mixer->stopAllEffects();
    EXPECT_FALSE(mixer->isEffectActive(2));

    mixer->playEffect(3, "short.wav", shortTone, false, 0.5f);
    EXPECT_TRUE(waitUntilInactive(3, 3.0)) << "a short effect finishes by itself";
    mixer->stopEffect(3);   // finished: nothing
    mixer->stopEffect(99);  // unknown: nothing
}

TEST_F(MixerBackendTest, LoopingEffectKeepsPlaying) {
    mixer->playEffect(1, "short.wav", shortTone, true, 1.f);
    // Three times the length of the tone, so an effect that did not loop would be over by now.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(mixer->isEffectActive(1));
    mixer->stopEffect(1);
    EXPECT_FALSE(mixer->isEffectActive(1));
}

TEST_F(MixerBackendTest, UnloadingStopsTheEffectsOfThatFile) {
    mixer->preloadEffect("long.wav", longTone);
    mixer->playEffect(1, "long.wav", longTone, false, 1.f);
    // The effect is still playing when its file is unloaded; its id has to be inactive straight
    // afterwards.
    mixer->unloadEffect("long.wav", longTone);
    EXPECT_FALSE(mixer->isEffectActive(1));
    mixer->playEffect(2, "long.wav", longTone, false, 1.f);  // loads again
    EXPECT_TRUE(mixer->isEffectActive(2));
}

TEST_F(MixerBackendTest, FilesThatDoNotLoadPlayAsSilence) {
    const std::string junk = harness.writablePath() + "junk.wav";
    // The temporary stream closes at the end of this statement, so the bytes are in the file
    // before the mixer reads it.
    std::ofstream(junk) << "not a sound";
    mixer->playEffect(1, "missing.wav", "missing.wav", false, 1.f);
    mixer->playEffect(2, "junk.wav", junk, false, 1.f);
    EXPECT_FALSE(mixer->isEffectActive(1));
    EXPECT_FALSE(mixer->isEffectActive(2));
    mixer->playMusic("missing.mp3", "missing.mp3", true);
    EXPECT_FALSE(mixer->isMusicActive());
    // No track is loaded here; these calls only have to return.
    mixer->pauseMusic();
    mixer->resumeMusic();
    mixer->stopMusic();
}

TEST_F(MixerBackendTest, MusicPlaysPausesAndStops) {
    mixer->playMusic("long.wav", longTone, false);
    EXPECT_TRUE(mixer->isMusicActive());
    mixer->pauseMusic();
    EXPECT_TRUE(mixer->isMusicActive()) << "paused music is still the current track";
    mixer->resumeMusic();
    mixer->stopMusic();
    EXPECT_FALSE(mixer->isMusicActive());
}

// The game's music files are WAV data under ".mp3" names.
struct MusicFileCase {
    const char* name;
    const char* file;
    bool wav;  // a real tone; else a few bytes that are no sound at all
    bool plays;
};
// gtest finds this by name and prints the case through it. The attribute silences the
// unused-function warning that a function local to this file could raise.
[[maybe_unused]] void PrintTo(const MusicFileCase& c, std::ostream* os) { *os << c.name; }

// The fixture already derives from Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class MusicByContent : public MixerBackendTest, public ::testing::WithParamInterface<MusicFileCase> {};

TEST_P(MusicByContent, LoadsByWhatTheFileHolds) {
    const MusicFileCase& c = GetParam();
    const std::string path = harness.writablePath() + c.file;
    if (c.wav) {
        writeTone(path, 2.0);
    } else {
        std::ofstream(path, std::ios::binary) << "not a sound at all, only words";
    }
    // Preloading comes first for the broken file as well, so a failed preload must not upset the
    // play call after it.
    mixer->preloadMusic(c.file, path);
    mixer->playMusic(c.file, path, true);
    EXPECT_EQ(mixer->isMusicActive(), c.plays);
    mixer->stopMusic();
    EXPECT_FALSE(mixer->isMusicActive());
}

// The same kind of tone plays under .mp3, .wav and no ending at all, while words under .mp3 do
// not: the ending neither helps nor hinders.
INSTANTIATE_TEST_SUITE_P(Files, MusicByContent,
                         ::testing::Values(MusicFileCase{"WavUnderAnMp3Name", "game.mp3", true, true},
                                           MusicFileCase{"WavUnderItsOwnName", "game.wav", true, true},
                                           MusicFileCase{"WavWithoutAnExtension", "game", true, true},
                                           MusicFileCase{"NoSoundUnderAnMp3Name", "broken.mp3", false, false}),
                         [](const ::testing::TestParamInfo<MusicFileCase>& info) { return info.param.name; });

}  // namespace

#endif
