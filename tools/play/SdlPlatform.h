#pragma once
// The window build's platform pieces: the GL context of an SDL window for
// the engine's GLES 2 renderer, and an SDL_mixer backend for the sound
// engine.
#include <SDL.h>
#include <SDL_mixer.h>

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "eng/GLRenderer.h"
#include "eng/Sound.h"

namespace play {

// An OpenGL ES 2 context on an SDL window. The window and context belong to
// the caller and must outlive the renderer.
class SdlGLContext : public eng::GLContext {
public:
    SdlGLContext(SDL_Window* window, SDL_GLContext context) : window_(window), context_(context) {}
    bool makeCurrent() override { return SDL_GL_MakeCurrent(window_, context_) == 0; }
    void present() override;
    void framebufferSize(int& width, int& height) const override { SDL_GL_GetDrawableSize(window_, &width, &height); }
    bool hasDefaultFramebuffer() const override { return true; }
    eng::RendererKind kind() const override { return eng::RendererKind::Window; }

    // Runs once, after the next frame is drawn and before it is shown (the
    // only moment the window's back buffer holds it).
    void beforeNextSwap(std::function<void()> hook) { beforeSwap_ = std::move(hook); }

private:
    SDL_Window* window_;
    SDL_GLContext context_;
    std::function<void()> beforeSwap_;
};

// A modal Leave / Stay question over the window; true for Leave. A box that
// can't be shown answers Stay.
bool askYesNo(SDL_Window* window, const std::string& title, const std::string& text);

// Music and effects through SDL_mixer (wav, mp3, ogg as SDL_mixer decodes
// them), the format told by the file's content whatever its name says.
// Files that cannot be loaded play as silence, logged once each.
class SdlMixerBackend : public eng::SoundBackend {
public:
    // Opens the audio device; nullptr (logged) when there is none.
    static std::unique_ptr<SdlMixerBackend> open();
    ~SdlMixerBackend() override;

    void preloadMusic(const std::string& name, const std::string& path) override;
    void playMusic(const std::string& name, const std::string& path, bool loop) override;
    void stopMusic() override;
    void pauseMusic() override;
    void resumeMusic() override;
    void setMusicVolume(float volume) override;
    bool isMusicActive() const override;

    void preloadEffect(const std::string& name, const std::string& path) override;
    void unloadEffect(const std::string& name, const std::string& path) override;
    void playEffect(eng::SoundId id, const std::string& name, const std::string& path, bool loop, float volume) override;
    void stopEffect(eng::SoundId id) override;
    void pauseAllEffects() override;
    void resumeAllEffects() override;
    void stopAllEffects() override;
    void setEffectsVolume(float volume) override;
    bool isEffectActive(eng::SoundId id) const override;

    static constexpr int kChannels = 16;

private:
    SdlMixerBackend() = default;
    Mix_Music* music(const std::string& path);
    Mix_Chunk* chunk(const std::string& path);
    void releaseChannel(int channel);

    std::map<std::string, Mix_Music*> musics_;
    std::map<std::string, Mix_Chunk*> chunks_;
    std::map<std::string, bool> failed_;  // paths that did not load (logged once)
    Mix_Music* current_ = nullptr;
    eng::SoundId channelOwner_[kChannels] = {};
    Mix_Chunk* channelChunk_[kChannels] = {};
    std::map<eng::SoundId, int> effectChannel_;
    float effectsVolume_ = 1.f;
};

}  // namespace play
