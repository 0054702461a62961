/*
 * Plays music and effects through SDL_mixer, asks the exit question and swaps the window's frames,
 * with an optional one-time hook before a swap. Sounds are loaded on first use and cached by path;
 * a path that failed is remembered and stays silent. Effects run on a fixed set of mixer channels,
 * tracked both ways: channelOwner_ and channelChunk_ by channel, effectChannel_ by sound id.
 */
#include "SdlPlatform.h"

#include <algorithm>

#include "eng/Log.h"

namespace play {

void SdlGLContext::present() {
    if (beforeSwap_) {
        // The hook leaves the member before it runs, so it fires once and may itself register one
        // for a later frame. A moved-from std::function has an unspecified state, hence the
        // explicit nullptr.
        auto hook = std::move(beforeSwap_);
        beforeSwap_ = nullptr;
        hook();
    }
    SDL_GL_SwapWindow(window_);
}

namespace {
// Scales 0..1 to SDL_mixer's 0..128, rounded to the nearest step: 0.7 gives 89.6 + 0.5, cut to 90.
// Values outside the range are clamped first.
int mixVolume(float v) { return static_cast<int>(std::clamp(v, 0.f, 1.f) * MIX_MAX_VOLUME + 0.5f); }
}  // namespace

bool askYesNo(SDL_Window* window, const std::string& title, const std::string& text) {
    const SDL_MessageBoxButtonData buttons[] = {
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "Stay"},
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Leave"},
    };
    const SDL_MessageBoxData box = {SDL_MESSAGEBOX_INFORMATION, window, title.c_str(), text.c_str(),
                                    SDL_arraysize(buttons), buttons, nullptr};
    int pressed = 0;
    if (SDL_ShowMessageBox(&box, &pressed) != 0) {
        ENG_WARN("play: the exit question can't be shown (%s); staying", SDL_GetError());
        return false;
    }
    // A box closed without a button reports -1, which counts as Stay, like id 0.
    return pressed == 1;
}

std::unique_ptr<SdlMixerBackend> SdlMixerBackend::open() {
    if (!(SDL_WasInit(SDL_INIT_AUDIO) & SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        ENG_WARN("sound: no audio (%s); playing silence", SDL_GetError());
        return nullptr;
    }
    Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        ENG_WARN("sound: cannot open the audio device (%s); playing silence", Mix_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    Mix_AllocateChannels(kChannels);
    return std::unique_ptr<SdlMixerBackend>(new SdlMixerBackend());
}

SdlMixerBackend::~SdlMixerBackend() {
    // Playback stops first, then the cached data is freed while the device is still open, and only
    // then do the mixer and the audio subsystem close.
    Mix_HaltMusic();
    Mix_HaltChannel(-1);
    for (auto& [path, m] : musics_) Mix_FreeMusic(m);
    for (auto& [path, c] : chunks_) Mix_FreeChunk(c);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Music* SdlMixerBackend::music(const std::string& path) {
    if (auto it = musics_.find(path); it != musics_.end()) return it->second;
    if (failed_.count(path)) return nullptr;
    // By content, not by the name's extension: the shipped music is WAV data
    // under ".mp3" names, which the extension would send to the MP3 decoder.
    SDL_RWops* source = SDL_RWFromFile(path.c_str(), "rb");
    // The 1 makes SDL_mixer close the stream, even when loading fails.
    Mix_Music* m = source ? Mix_LoadMUS_RW(source, 1) : nullptr;
    if (!m) {
        ENG_DEBUG("sound: music %s does not play (%s)", path.c_str(), Mix_GetError());
        failed_[path] = true;
        return nullptr;
    }
    musics_[path] = m;
    return m;
}

Mix_Chunk* SdlMixerBackend::chunk(const std::string& path) {
    if (auto it = chunks_.find(path); it != chunks_.end()) return it->second;
    if (failed_.count(path)) return nullptr;
    Mix_Chunk* c = Mix_LoadWAV(path.c_str());
    if (!c) {
        ENG_DEBUG("sound: effect %s does not play (%s)", path.c_str(), Mix_GetError());
        failed_[path] = true;
        return nullptr;
    }
    chunks_[path] = c;
    return c;
}

void SdlMixerBackend::preloadMusic(const std::string&, const std::string& path) { music(path); }

void SdlMixerBackend::playMusic(const std::string&, const std::string& path, bool loop) {
    Mix_HaltMusic();
    current_ = music(path);
    // For music, 1 means one play; for a channel the count is of extra repeats, so playEffect
    // passes 0.
    if (current_ && Mix_PlayMusic(current_, loop ? -1 : 1) != 0) {
        ENG_DEBUG("sound: music %s does not start (%s)", path.c_str(), Mix_GetError());
        current_ = nullptr;
    }
}

void SdlMixerBackend::stopMusic() {
    Mix_HaltMusic();
    current_ = nullptr;
}
void SdlMixerBackend::pauseMusic() { Mix_PauseMusic(); }
void SdlMixerBackend::resumeMusic() { Mix_ResumeMusic(); }
void SdlMixerBackend::setMusicVolume(float volume) { Mix_VolumeMusic(mixVolume(volume)); }
// Paused music counts as active. current_ is tested too, since the mixer's pause flag alone can
// outlast stopMusic().
bool SdlMixerBackend::isMusicActive() const { return current_ && (Mix_PlayingMusic() || Mix_PausedMusic()); }

void SdlMixerBackend::preloadEffect(const std::string&, const std::string& path) { chunk(path); }

void SdlMixerBackend::unloadEffect(const std::string&, const std::string& path) {
    auto it = chunks_.find(path);
    if (it == chunks_.end()) return;
    // Channels that refer to this chunk, finished ones included, are halted and cleared before the
    // free, so channelChunk_ keeps no pointer to freed memory.
    for (int ch = 0; ch < kChannels; ++ch)
        if (channelChunk_[ch] == it->second) {
            Mix_HaltChannel(ch);
            releaseChannel(ch);
        }
    Mix_FreeChunk(it->second);
    chunks_.erase(it);
}

// Clears both directions of the bookkeeping but does not halt the channel. Owner 0 means none.
void SdlMixerBackend::releaseChannel(int channel) {
    if (channelOwner_[channel]) effectChannel_.erase(channelOwner_[channel]);
    channelOwner_[channel] = 0;
    channelChunk_[channel] = nullptr;
}

void SdlMixerBackend::playEffect(eng::SoundId id, const std::string&, const std::string& path, bool loop,
                                 float volume) {
    Mix_Chunk* c = chunk(path);
    if (!c) return;
    const int ch = Mix_PlayChannel(-1, c, loop ? -1 : 0);
    if (ch < 0 || ch >= kChannels) return;  // every channel busy: this one stays silent
    releaseChannel(ch);  // the channel's earlier effect has finished
    // The effect's own volume is scaled by the overall one: 0.5 * 0.5 = 0.25, which is 32 of 128.
    Mix_Volume(ch, mixVolume(volume * effectsVolume_));
    channelOwner_[ch] = id;
    channelChunk_[ch] = c;
    effectChannel_[id] = ch;
}

void SdlMixerBackend::stopEffect(eng::SoundId id) {
    auto it = effectChannel_.find(id);
    if (it == effectChannel_.end()) return;
    const int ch = it->second;
    if (Mix_Playing(ch)) Mix_HaltChannel(ch);
    releaseChannel(ch);
}

void SdlMixerBackend::pauseAllEffects() { Mix_Pause(-1); }
void SdlMixerBackend::resumeAllEffects() { Mix_Resume(-1); }

void SdlMixerBackend::stopAllEffects() {
    Mix_HaltChannel(-1);
    for (int ch = 0; ch < kChannels; ++ch) releaseChannel(ch);
}

void SdlMixerBackend::setEffectsVolume(float volume) {
    effectsVolume_ = std::clamp(volume, 0.f, 1.f);
    Mix_Volume(-1, mixVolume(effectsVolume_));
}

bool SdlMixerBackend::isEffectActive(eng::SoundId id) const {
    // An entry outlives its sound until the channel is reused or released, so the mixer is asked
    // whether the channel still plays.
    auto it = effectChannel_.find(id);
    if (it == effectChannel_.end()) return false;
    return Mix_Playing(it->second) != 0 || Mix_Paused(it->second) != 0;
}

}  // namespace play
