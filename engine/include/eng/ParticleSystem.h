#pragma once
// A point-sprite particle emitter (gravity mode) read from our own plist
// format. Particles live in world space: once emitted they no longer follow
// the emitter, so a moving or removed parent leaves them where they are. All
// particles of a system are drawn as one run of quads with one texture and
// one blend function, which the renderer batches into a single draw call.
//
// File format: an XML plist whose root dictionary holds these keys (every
// key is optional; values outside the range given are clamped):
//
//   duration           real, seconds the emitter emits (0 .. 600, default 1)
//   maxParticles       integer, particles alive at once (1 .. 2000, default 100)
//   emissionRate       real, particles per second (0 .. 10000; default
//                      maxParticles / life)
//   life, lifeVariance real, seconds each particle lives (life 0.01 .. 60,
//                      default 1; variance 0 .. 60)
//   angle, angleVariance   real, degrees of the launch direction, measured
//                      counter-clockwise from +x (90 = straight up; default 90, 0)
//   speed, speedVariance   real, points per second (default 100, 0)
//   gravityX, gravityY real, points per second squared (default 0, 0)
//   positionVarianceX, positionVarianceY
//                      real, points around the emitter (default 0, 0)
//   startSize, startSizeVariance, endSize, endSizeVariance
//                      real, points (0 .. 1024; endSize defaults to startSize)
//   startColor, startColorVariance, endColor, endColorVariance
//                      array of four reals r, g, b, a in 0 .. 1 (not
//                      premultiplied); defaults white, 0, white, 0
//   textureFileName    string, a picture found through the resource root,
//                      relative to the plist's folder first
//   blendAdditive      true/false: additive blending instead of normal
//
// A missing or unreadable file gives nullptr and a log line. A missing
// texture is reported; the system then still runs (and removes itself when
// asked) but draws nothing.
#include <cstdint>
#include <string>
#include <vector>

#include "eng/Node.h"

namespace eng {

class Texture2D;
class Value;

struct ParticleSettings {
    float duration = 1;
    int maxParticles = 100;
    float emissionRate = -1;  // < 0: maxParticles / life
    float life = 1, lifeVariance = 0;
    float angle = 90, angleVariance = 0;
    float speed = 100, speedVariance = 0;
    Vec2 gravity;
    Vec2 positionVariance;
    float startSize = 16, startSizeVariance = 0;
    float endSize = -1, endSizeVariance = 0;  // endSize < 0: same as start
    Color4F startColor{1, 1, 1, 1}, startColorVariance{0, 0, 0, 0};
    Color4F endColor{1, 1, 1, 1}, endColorVariance{0, 0, 0, 0};
    std::string textureFileName;
    bool blendAdditive = false;

    // Reads the keys above from a dictionary, clamping every value.
    static ParticleSettings fromValue(const Value& dict);
    // Brings every field into its range.
    void clamp();
};

class ParticleSystem : public Node {
public:
    // nullptr and a log line when the file is missing or not a dictionary.
    static ParticleSystem* create(const std::string& plistFile);
    // From settings (the texture is loaded from settings.textureFileName
    // when `texture` is null).
    static ParticleSystem* createWithSettings(const ParticleSettings& settings, Texture2D* texture = nullptr);

    ParticleSystem();
    ~ParticleSystem() override;
    bool initWithFile(const std::string& plistFile);
    bool initWithSettings(const ParticleSettings& settings, Texture2D* texture);

    // Once the duration has passed and no particle is alive, the system
    // removes itself from its parent with clean-up (from its own update).
    void setAutoRemoveOnFinish(bool autoRemove) { autoRemove_ = autoRemove; }
    bool isAutoRemoveOnFinish() const { return autoRemove_; }

    // Starts emitting again from the beginning of the duration.
    void resetSystem();
    // Stops emitting; particles alive finish their lives.
    void stopSystem();
    // Emitting, or particles still alive.
    bool isActive() const { return active_ || !particles_.empty(); }
    bool isEmitting() const { return active_; }
    float getElapsed() const { return elapsed_; }
    size_t getParticleCount() const { return particles_.size(); }

    const ParticleSettings& getSettings() const { return settings_; }
    void setDuration(float seconds);
    void setTexture(Texture2D* texture);
    Texture2D* getTexture() const { return texture_; }
    const BlendFunc& getBlendFunc() const { return blend_; }
    void setBlendFunc(const BlendFunc& blend) { blend_ = blend; }
    // The random source of this system (its own, so particles never disturb
    // the game's sequences).
    void setRandomSeed(uint32_t seed) { rng_ = seed ? seed : 1; }

    // Opacity scales every particle; colour tints them.
    void setOpacity(uint8_t opacity) override { opacity_ = opacity; }
    uint8_t getOpacity() const override { return opacity_; }
    void setColor(const Color3B& color) override { color_ = color; }
    Color3B getColor() const override { return color_; }

    void onEnter() override;
    void update(float dt) override;
    void draw(Renderer& renderer, const AffineTransform& world) override;

    struct Particle {
        Vec2 position;  // world points
        Vec2 velocity;
        float life = 0, age = 0;
        float startSize = 0, endSize = 0;
        Color4F startColor, endColor;
    };
    const std::vector<Particle>& getParticles() const { return particles_; }

private:
    float random11();  // uniform in [-1, 1]
    void emitOne(const Vec2& origin);

    ParticleSettings settings_;
    Texture2D* texture_ = nullptr;  // retained
    BlendFunc blend_;
    Color3B color_;
    uint8_t opacity_ = 255;
    std::vector<Particle> particles_;
    std::vector<Quad> quads_;  // reused for drawing
    float elapsed_ = 0;
    float emitCounter_ = 0;
    bool active_ = true;
    bool autoRemove_ = false;
    uint32_t rng_ = 0x2545F491u;
};

}  // namespace eng
