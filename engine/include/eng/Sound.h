#pragma once
// Music and sound effects. SoundEngine owns the rules (what resume means,
// effect ids, volumes) and hands the actual playing to a SoundBackend: the
// null backend (the default: silence), the recording backend for tests, or a
// real one from a window build (SDL_mixer), which lives outside this library.
//
// Missing sound files are not an error: they play as silence.
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace eng {

using SoundId = unsigned;

// What a backend must do. `name` is the file as the game asked for it,
// `path` the same resolved through FileUtils (equal to `name` when no
// such file exists). A backend that cannot load a file stays silent.
class SoundBackend {
public:
    virtual ~SoundBackend() = default;

    virtual void preloadMusic(const std::string& name, const std::string& path) {}
    // Replaces whatever music plays and starts `path` from the beginning.
    virtual void playMusic(const std::string& name, const std::string& path, bool loop) {}
    virtual void stopMusic() {}
    virtual void pauseMusic() {}
    virtual void resumeMusic() {}
    virtual void setMusicVolume(float volume) {}
    // False once a non-looping track ended by itself (backends that cannot
    // tell keep answering true).
    virtual bool isMusicActive() const { return true; }

    virtual void preloadEffect(const std::string& name, const std::string& path) {}
    virtual void unloadEffect(const std::string& name, const std::string& path) {}
    virtual void playEffect(SoundId id, const std::string& name, const std::string& path, bool loop, float volume) {}
    virtual void stopEffect(SoundId id) {}
    virtual void pauseAllEffects() {}
    virtual void resumeAllEffects() {}
    virtual void stopAllEffects() {}
    virtual void setEffectsVolume(float volume) {}
    // False once the effect finished by itself.
    virtual bool isEffectActive(SoundId id) const { return true; }
};

// Silence. Effects count as finished at once, so the engine keeps no ids
// for them; music keeps the engine's playing/paused/stopped state.
class NullSoundBackend : public SoundBackend {
public:
    bool isEffectActive(SoundId) const override { return false; }
};

// One recorded backend call. Fields that do not apply to an operation stay
// at their defaults (empty file, id 0, loop false, volume 0).
struct SoundCall {
    std::string op;  // "preloadMusic", "playMusic", "stopMusic", "pauseMusic", "resumeMusic",
                     // "setMusicVolume", "preloadEffect", "unloadEffect", "playEffect", "stopEffect",
                     // "pauseAllEffects", "resumeAllEffects", "stopAllEffects", "setEffectsVolume"
    std::string file;  // the name the game asked for
    SoundId id = 0;
    bool loop = false;
    float volume = 0;
};

class RecordingSoundBackend : public SoundBackend {
public:
    void preloadMusic(const std::string& name, const std::string& path) override;
    void playMusic(const std::string& name, const std::string& path, bool loop) override;
    void stopMusic() override;
    void pauseMusic() override;
    void resumeMusic() override;
    void setMusicVolume(float volume) override;
    void preloadEffect(const std::string& name, const std::string& path) override;
    void unloadEffect(const std::string& name, const std::string& path) override;
    void playEffect(SoundId id, const std::string& name, const std::string& path, bool loop, float volume) override;
    void stopEffect(SoundId id) override;
    void pauseAllEffects() override;
    void resumeAllEffects() override;
    void stopAllEffects() override;
    void setEffectsVolume(float volume) override;

    const std::vector<SoundCall>& calls() const { return calls_; }
    // The calls of one operation, in order.
    std::vector<SoundCall> callsOf(const std::string& op) const;
    // Files passed to playEffect, in order.
    std::vector<std::string> effectsPlayed() const;
    void clear() { calls_.clear(); }

private:
    void record(const char* op, const std::string& file = "", SoundId id = 0, bool loop = false, float volume = 0);
    std::vector<SoundCall> calls_;
};

class SoundEngine {
public:
    static SoundEngine& getInstance();

    // Takes ownership; nullptr installs the null backend. Nothing is carried
    // over: the new backend starts silent.
    void setBackend(std::unique_ptr<SoundBackend> backend);
    SoundBackend& getBackend() { return *backend_; }
    // Installs a fresh recording backend and answers it (owned by the engine).
    RecordingSoundBackend& installRecordingBackend();

    // --- music -----------------------------------------------------------------
    void preloadBackgroundMusic(const std::string& file);
    // Stops the current track and starts `file` from the beginning.
    void playBackgroundMusic(const std::string& file, bool loop = true);
    void stopBackgroundMusic();
    void pauseBackgroundMusic();  // only playing music pauses
    // Only paused music resumes: stopped music stays stopped, so coming back
    // to the foreground never restarts music the player switched off.
    void resumeBackgroundMusic();
    bool isBackgroundMusicPlaying() const;
    bool isBackgroundMusicPaused() const { return music_ == MusicState::Paused; }
    void setBackgroundMusicVolume(float volume);  // clamped to 0..1; 0.5 at start
    float getBackgroundMusicVolume() const { return musicVolume_; }

    // --- effects ------------------------------------------------------------------
    void preloadEffect(const std::string& file);
    void unloadEffect(const std::string& file);
    // Answers an id that is unique, larger than every earlier one and never
    // 0. Several instances of one file may play at once.
    SoundId playEffect(const std::string& file, bool loop = false);
    void stopEffect(SoundId id);  // unknown, stopped or finished ids: nothing
    void pauseAllEffects();
    void resumeAllEffects();
    void stopAllEffects();
    void setEffectsVolume(float volume);  // clamped to 0..1; 1 at start
    float getEffectsVolume() const { return effectsVolume_; }

    // Null backend, music stopped, volumes 0.5 / 1, ids from 1 again.
    void resetForTests();

    static constexpr float kDefaultMusicVolume = 0.5f;
    static constexpr float kDefaultEffectsVolume = 1.0f;

private:
    enum class MusicState { Stopped, Playing, Paused };

    SoundEngine();
    void pruneFinishedEffects();

    std::unique_ptr<SoundBackend> backend_;
    MusicState music_ = MusicState::Stopped;
    float musicVolume_ = kDefaultMusicVolume;
    float effectsVolume_ = kDefaultEffectsVolume;
    SoundId nextId_ = 1;
    std::set<SoundId> liveEffects_;
};

}  // namespace eng
