/*
 * Passes the game's music and effect requests to a replaceable backend and keeps the state the
 * backend is not asked to remember: the music state, both volumes and the ids of started effects.
 * File names are resolved to full paths on the way, and the backend gets both forms. Requests that
 * make no sense in the current state stop here. A recording backend can be installed instead,
 * which stores each call for later inspection.
 */
#include "eng/Sound.h"

#include <algorithm>
#include <cmath>

#include "eng/FileUtils.h"
#include "eng/Log.h"

namespace eng {

namespace {
// Any non-finite input becomes silence, so positive infinity gives 0, not 1. Finite values are
// clamped: 1.5 gives 1 and -0.2 gives 0.
float clampVolume(float v) {
    if (!std::isfinite(v)) return 0.0f;
    return std::clamp(v, 0.0f, 1.0f);
}
std::string resolve(const std::string& file) { return FileUtils::getInstance().fullPathForFilename(file); }
}  // namespace

// --- recording backend ---------------------------------------------------------

void RecordingSoundBackend::record(const char* op, const std::string& file, SoundId id, bool loop, float volume) {
    calls_.push_back({op, file, id, loop, volume});
}

// The resolved path is left out of the record, as in the other recorded calls with a file, so
// results do not depend on where the files are stored.
void RecordingSoundBackend::preloadMusic(const std::string& name, const std::string&) {
    record("preloadMusic", name);
}
void RecordingSoundBackend::playMusic(const std::string& name, const std::string&, bool loop) {
    record("playMusic", name, 0, loop);
}
void RecordingSoundBackend::stopMusic() { record("stopMusic"); }
void RecordingSoundBackend::pauseMusic() { record("pauseMusic"); }
void RecordingSoundBackend::resumeMusic() { record("resumeMusic"); }
void RecordingSoundBackend::setMusicVolume(float volume) { record("setMusicVolume", "", 0, false, volume); }
void RecordingSoundBackend::preloadEffect(const std::string& name, const std::string&) {
    record("preloadEffect", name);
}
void RecordingSoundBackend::unloadEffect(const std::string& name, const std::string&) {
    record("unloadEffect", name);
}
void RecordingSoundBackend::playEffect(SoundId id, const std::string& name, const std::string&, bool loop,
                                       float volume) {
    record("playEffect", name, id, loop, volume);
}
void RecordingSoundBackend::stopEffect(SoundId id) { record("stopEffect", "", id); }
void RecordingSoundBackend::pauseAllEffects() { record("pauseAllEffects"); }
void RecordingSoundBackend::resumeAllEffects() { record("resumeAllEffects"); }
void RecordingSoundBackend::stopAllEffects() { record("stopAllEffects"); }
void RecordingSoundBackend::setEffectsVolume(float volume) {
    record("setEffectsVolume", "", 0, false, volume);
}

std::vector<SoundCall> RecordingSoundBackend::callsOf(const std::string& op) const {
    std::vector<SoundCall> out;
    for (const auto& c : calls_)
        if (c.op == op) out.push_back(c);
    return out;
}

// Names come out in the order of the calls, with one entry per call, so an effect started twice
// appears twice.
std::vector<std::string> RecordingSoundBackend::effectsPlayed() const {
    std::vector<std::string> out;
    for (const auto& c : calls_)
        if (c.op == "playEffect") out.push_back(c.file);
    return out;
}

// --- engine ------------------------------------------------------------------------

SoundEngine& SoundEngine::getInstance() {
    static SoundEngine instance;
    return instance;
}

// backend_ is never left null: it starts as a null backend, and setBackend replaces a null
// argument with one. The methods therefore call it without a check.
SoundEngine::SoundEngine() : backend_(std::make_unique<NullSoundBackend>()) {}

void SoundEngine::resetForTests() {
    backend_ = std::make_unique<NullSoundBackend>();
    music_ = MusicState::Stopped;
    musicVolume_ = kDefaultMusicVolume;
    effectsVolume_ = kDefaultEffectsVolume;
    nextId_ = 1;
    liveEffects_.clear();
}

void SoundEngine::setBackend(std::unique_ptr<SoundBackend> backend) {
    backend_ = backend ? std::move(backend) : std::make_unique<NullSoundBackend>();
    // The new backend plays nothing yet; its volumes must match ours.
    music_ = MusicState::Stopped;
    // nextId_ is not reset here. Ids handed out under the former backend are no longer in the set,
    // so stopping one does nothing.
    liveEffects_.clear();
    backend_->setMusicVolume(musicVolume_);
    backend_->setEffectsVolume(effectsVolume_);
}

RecordingSoundBackend& SoundEngine::installRecordingBackend() {
    auto recorder = std::make_unique<RecordingSoundBackend>();
    // Taken before the pointer is moved away. The engine owns the recorder, so the reference is
    // valid only until the backend is replaced again.
    RecordingSoundBackend& ref = *recorder;
    setBackend(std::move(recorder));
    ref.clear();  // the volume set-up above is not the game's doing
    return ref;
}

void SoundEngine::preloadBackgroundMusic(const std::string& file) { backend_->preloadMusic(file, resolve(file)); }

void SoundEngine::playBackgroundMusic(const std::string& file, bool loop) {
    if (file.empty()) {
        ENG_WARN("playBackgroundMusic without a file name ignored");
        return;
    }
    backend_->playMusic(file, resolve(file), loop);
    music_ = MusicState::Playing;
}

void SoundEngine::stopBackgroundMusic() {
    if (music_ == MusicState::Stopped) return;
    backend_->stopMusic();
    music_ = MusicState::Stopped;
}

void SoundEngine::pauseBackgroundMusic() {
    // Only playing music can be paused and only paused music resumed, so a resume after a stop
    // does not restart anything.
    if (music_ != MusicState::Playing) return;
    backend_->pauseMusic();
    music_ = MusicState::Paused;
}

void SoundEngine::resumeBackgroundMusic() {
    if (music_ != MusicState::Paused) return;
    backend_->resumeMusic();
    music_ = MusicState::Playing;
}

bool SoundEngine::isBackgroundMusicPlaying() const {
    // music_ does not change when a track ends by itself, so the backend is asked as well.
    return music_ == MusicState::Playing && backend_->isMusicActive();
}

void SoundEngine::setBackgroundMusicVolume(float volume) {
    musicVolume_ = clampVolume(volume);
    backend_->setMusicVolume(musicVolume_);
}

void SoundEngine::preloadEffect(const std::string& file) { backend_->preloadEffect(file, resolve(file)); }

void SoundEngine::unloadEffect(const std::string& file) { backend_->unloadEffect(file, resolve(file)); }

SoundId SoundEngine::playEffect(const std::string& file, bool loop) {
    SoundId id = nextId_++;
    if (nextId_ == 0) nextId_ = 1;  // after four billion effects; 0 stays "no effect"
    // Runs before the new id is inserted; the backend does not know that id yet, and a prune could
    // drop it at once.
    pruneFinishedEffects();
    liveEffects_.insert(id);
    backend_->playEffect(id, file, resolve(file), loop, effectsVolume_);
    return id;
}

void SoundEngine::pruneFinishedEffects() {
    // Backends that can tell let us forget finished effects; the set stays
    // small either way (one id per effect started).
    if (liveEffects_.size() < 64) return;
    // erase returns the iterator after the removed id, which keeps the loop valid while the set
    // shrinks.
    for (auto it = liveEffects_.begin(); it != liveEffects_.end();)
        it = backend_->isEffectActive(*it) ? std::next(it) : liveEffects_.erase(it);
}

void SoundEngine::stopEffect(SoundId id) {
    auto it = liveEffects_.find(id);
    // Covers ids that were already stopped, were pruned or never existed, and also 0.
    if (it == liveEffects_.end()) return;
    liveEffects_.erase(it);
    // An effect that has already finished is only forgotten; the backend gets no stop call for it.
    if (!backend_->isEffectActive(id)) return;
    backend_->stopEffect(id);
}

void SoundEngine::pauseAllEffects() { backend_->pauseAllEffects(); }
void SoundEngine::resumeAllEffects() { backend_->resumeAllEffects(); }

void SoundEngine::stopAllEffects() {
    liveEffects_.clear();
    backend_->stopAllEffects();
}

void SoundEngine::setEffectsVolume(float volume) {
    // Kept as well as sent, because playEffect passes it along with each new effect and setBackend
    // hands it to a new backend.
    effectsVolume_ = clampVolume(volume);
    backend_->setEffectsVolume(effectsVolume_);
}

}  // namespace eng
