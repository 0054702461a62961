/*
 * Simulates a particle effect on the CPU and draws it as one batch of quads. Settings come from a
 * plist or from the caller, are clamped into working ranges, and then steer emission, motion and
 * fading. Each update ages and moves the living particles first and emits new ones afterwards, so
 * a new particle is first drawn at its starting point. Positions are kept in world space: moving
 * the node shifts where later particles appear but leaves those already in flight alone.
 * Initialisation has to succeed before updating or drawing, since it clamps the settings and sets
 * up the texture and blend mode.
 */
#include "eng/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "eng/FileUtils.h"
#include "eng/Log.h"
#include "eng/Plist.h"
#include "eng/Texture2D.h"
#include "eng/TextureCache.h"
#include "eng/Value.h"

namespace eng {

namespace {
constexpr float kPi = 3.14159265358979f;

float finiteOr(float v, float fallback) { return std::isfinite(v) ? v : fallback; }
// The fallback replaces NaN and infinities before the clamp, because std::clamp would pass a NaN
// through. Infinity therefore gives the fallback and not the upper bound: clampf(inf, 0, 600, 1)
// is 1.
float clampf(float v, float lo, float hi, float fallback) { return std::clamp(finiteOr(v, fallback), lo, hi); }

// A missing key and a non-finite number both give the fallback. Ranges are not checked here;
// ParticleSettings::clamp() does that once all fields are read.
float readFloat(const Value& dict, const char* key, float fallback) {
    return dict.hasKey(key) ? finiteOr(dict[key].asFloat(), fallback) : fallback;
}

// An absent key falls back silently, while a key of the wrong shape falls back with a warning.
// Elements after the fourth are ignored, and the channels may still lie outside 0..1 until
// clampColor runs.
Color4F readColor(const Value& dict, const char* key, const Color4F& fallback) {
    const Value& v = dict[key];
    if (!v.isArray() || v.size() < 4) {
        if (dict.hasKey(key)) ENG_WARN("ParticleSystem: '%s' is not an array of four numbers", key);
        return fallback;
    }
    return Color4F(v[0].asFloat(), v[1].asFloat(), v[2].asFloat(), v[3].asFloat());
}

Color4F clampColor(const Color4F& c, const Color4F& fallback) {
    return Color4F(clampf(c.r, 0, 1, fallback.r), clampf(c.g, 0, 1, fallback.g), clampf(c.b, 0, 1, fallback.b),
                   clampf(c.a, 0, 1, fallback.a));
}
}  // namespace

// --- settings ------------------------------------------------------------------

ParticleSettings ParticleSettings::fromValue(const Value& d) {
    // The default-constructed values double as fallbacks: each read passes the field's current
    // value, so an absent key leaves the default in place. Gravity and position variance fall back
    // to zero instead.
    ParticleSettings s;
    s.duration = readFloat(d, "duration", s.duration);
    s.maxParticles = d.hasKey("maxParticles") ? d["maxParticles"].asInt() : s.maxParticles;
    s.emissionRate = readFloat(d, "emissionRate", s.emissionRate);
    s.life = readFloat(d, "life", s.life);
    s.lifeVariance = readFloat(d, "lifeVariance", s.lifeVariance);
    s.angle = readFloat(d, "angle", s.angle);
    s.angleVariance = readFloat(d, "angleVariance", s.angleVariance);
    s.speed = readFloat(d, "speed", s.speed);
    s.speedVariance = readFloat(d, "speedVariance", s.speedVariance);
    s.gravity = Vec2(readFloat(d, "gravityX", 0), readFloat(d, "gravityY", 0));
    s.positionVariance = Vec2(readFloat(d, "positionVarianceX", 0), readFloat(d, "positionVarianceY", 0));
    s.startSize = readFloat(d, "startSize", s.startSize);
    s.startSizeVariance = readFloat(d, "startSizeVariance", s.startSizeVariance);
    s.endSize = readFloat(d, "endSize", s.endSize);
    s.endSizeVariance = readFloat(d, "endSizeVariance", s.endSizeVariance);
    s.startColor = readColor(d, "startColor", s.startColor);
    s.startColorVariance = readColor(d, "startColorVariance", s.startColorVariance);
    s.endColor = readColor(d, "endColor", s.endColor);
    s.endColorVariance = readColor(d, "endColorVariance", s.endColorVariance);
    s.textureFileName = d["textureFileName"].asString();
    s.blendAdditive = d["blendAdditive"].asBool();
    s.clamp();
    return s;
}

// The order matters: maxParticles and life must be in range before emissionRate, and startSize
// before endSize, because the later fields may be derived from the earlier ones. Running it again
// on clamped settings is expected, as initWithSettings does so after fromValue.
void ParticleSettings::clamp() {
    duration = clampf(duration, 0, 600, 1);
    maxParticles = std::clamp(maxParticles, 1, 2000);
    life = clampf(life, 0.01f, 60, 1);
    lifeVariance = clampf(lifeVariance, 0, 60, 0);
    // A negative or non-finite rate asks for a derived one that roughly keeps the system full: 100
    // particles living 2 seconds give 50 per second. The division relies on life being at least
    // 0.01 by now. A rate of exactly 0 is kept and emits nothing.
    emissionRate = std::isfinite(emissionRate) && emissionRate >= 0 ? std::min(emissionRate, 10000.f)
                                                                   : float(maxParticles) / life;
    angle = clampf(angle, -36000, 36000, 90);
    angleVariance = clampf(angleVariance, 0, 360, 0);
    speed = clampf(speed, -100000, 100000, 100);
    speedVariance = clampf(speedVariance, 0, 100000, 0);
    gravity = Vec2(clampf(gravity.x, -100000, 100000, 0), clampf(gravity.y, -100000, 100000, 0));
    positionVariance = Vec2(clampf(positionVariance.x, 0, 10000, 0), clampf(positionVariance.y, 0, 10000, 0));
    startSize = clampf(startSize, 0, 1024, 16);
    startSizeVariance = clampf(startSizeVariance, 0, 1024, 0);
    // A negative end size means the particle keeps its start size, so -1 with a startSize of 32
    // becomes 32.
    endSize = std::isfinite(endSize) && endSize >= 0 ? std::min(endSize, 1024.f) : startSize;
    endSizeVariance = clampf(endSizeVariance, 0, 1024, 0);
    startColor = clampColor(startColor, Color4F(1, 1, 1, 1));
    endColor = clampColor(endColor, Color4F(1, 1, 1, 1));
    startColorVariance = clampColor(startColorVariance, Color4F(0, 0, 0, 0));
    endColorVariance = clampColor(endColorVariance, Color4F(0, 0, 0, 0));
}

// --- system ------------------------------------------------------------------------

ParticleSystem* ParticleSystem::create(const std::string& plistFile) {
    auto* system = new ParticleSystem();
    // On success the pool takes over the creator's reference, so a caller that wants to keep the
    // system must retain it or add it to a parent. A failed one was never handed to the pool and
    // is deleted directly.
    if (system->initWithFile(plistFile)) return static_cast<ParticleSystem*>(system->autorelease());
    delete system;
    return nullptr;
}

ParticleSystem* ParticleSystem::createWithSettings(const ParticleSettings& settings, Texture2D* texture) {
    auto* system = new ParticleSystem();
    if (system->initWithSettings(settings, texture)) return static_cast<ParticleSystem*>(system->autorelease());
    delete system;
    return nullptr;
}

ParticleSystem::ParticleSystem() { anchor_ = Vec2(0.5f, 0.5f); }

ParticleSystem::~ParticleSystem() {
    // Gives back the reference taken in setTexture.
    if (texture_) texture_->release();
}

bool ParticleSystem::initWithFile(const std::string& plistFile) {
    FileUtils& files = FileUtils::getInstance();
    if (plistFile.empty() || !files.isFileExist(plistFile)) {
        reportMissingResource("particle file " + plistFile);
        return false;
    }
    const Value root = readPlistFile(plistFile);
    // readPlistFile returns an empty dictionary for a file it can't read or parse, so this check
    // covers corrupt files as well as empty ones.
    if (!root.isDict() || root.size() == 0) {
        ENG_WARN("ParticleSystem: '%s' holds no particle settings", plistFile.c_str());
        return false;
    }
    ParticleSettings settings = ParticleSettings::fromValue(root);
    // The picture next to the plist first, then by its own name.
    if (!settings.textureFileName.empty() && settings.textureFileName[0] != '/') {
        // For "fx/fire.plist" naming "spark.png", "fx/spark.png" is tried first; if it doesn't
        // exist the name stays "spark.png". Names starting with '/' and plists without a directory
        // skip this step.
        const size_t slash = plistFile.find_last_of('/');
        if (slash != std::string::npos) {
            const std::string sibling = plistFile.substr(0, slash + 1) + settings.textureFileName;
            if (files.isFileExist(sibling)) settings.textureFileName = sibling;
        }
    }
    return initWithSettings(settings, nullptr);
}

bool ParticleSystem::initWithSettings(const ParticleSettings& settings, Texture2D* texture) {
    if (!Node::init()) return false;
    settings_ = settings;
    // Settings passed in by a caller may never have gone through fromValue, and update() and
    // draw() rely on the ranges.
    settings_.clamp();
    blend_ = settings_.blendAdditive ? BlendFunc::ADDITIVE : BlendFunc::PREMULTIPLIED;
    // A texture given by the caller wins; the file name is used only when there is none.
    if (!texture && !settings_.textureFileName.empty())
        texture = TextureCache::getInstance()->addImage(settings_.textureFileName);  // reports a missing one
    setTexture(texture);
    // Emission stops at maxParticles, so pushes stay within this capacity and don't reallocate in
    // the middle of a frame.
    particles_.reserve(size_t(settings_.maxParticles));
    resetSystem();
    return true;
}

// Null is accepted and drops the current texture, after which draw() does nothing. The new texture
// is retained before the old one is released, so it can't die if the old one held its last
// reference.
void ParticleSystem::setTexture(Texture2D* texture) {
    if (texture == texture_) return;
    if (texture) texture->retain();
    if (texture_) texture_->release();
    texture_ = texture;
}

void ParticleSystem::setDuration(float seconds) {
    // A non-finite value keeps the current duration. Shortening it below the time already elapsed
    // ends emission at the next update.
    settings_.duration = clampf(seconds, 0, 600, settings_.duration);
}

// Restarts emission from time zero and discards the living particles at once, unlike stopSystem,
// which lets them live out their time.
void ParticleSystem::resetSystem() {
    active_ = true;
    elapsed_ = 0;
    emitCounter_ = 0;
    particles_.clear();
}

void ParticleSystem::stopSystem() {
    active_ = false;
    elapsed_ = settings_.duration;
    emitCounter_ = 0;
}

void ParticleSystem::onEnter() {
    Node::onEnter();
    scheduleUpdate();  // a no-op when still scheduled
}

// Returns a value in the range -1 to 1 and advances rng_. The state must not be zero: xorshift
// maps zero to itself, and every draw would then be -1.
float ParticleSystem::random11() {
    // xorshift32: cheap, deterministic per seed, independent of the game's streams.
    rng_ ^= rng_ << 13;
    rng_ ^= rng_ >> 17;
    rng_ ^= rng_ << 5;
    return float(rng_) / float(UINT32_MAX) * 2.f - 1.f;
}

// Builds one particle at a world-space origin. Most properties are a base plus its variance times
// a draw from -1..1, so a life of 1 with variance 0.5 spans 0.5 to 1.5 seconds. The caller checks
// the particle limit.
void ParticleSystem::emitOne(const Vec2& origin) {
    const ParticleSettings& s = settings_;
    Particle p;
    p.position = origin + Vec2(s.positionVariance.x * random11(), s.positionVariance.y * random11());
    // The floor matters when the variance exceeds the life; draw() divides by this value.
    p.life = std::max(0.01f, s.life + s.lifeVariance * random11());
    // Degrees become radians here, measured from the +x axis: 90 gives a direction of (0, 1). A
    // negative speed simply reverses the direction.
    const float angle = (s.angle + s.angleVariance * random11()) * kPi / 180.f;
    const float speed = s.speed + s.speedVariance * random11();
    p.velocity = Vec2(std::cos(angle), std::sin(angle)) * speed;
    p.startSize = std::max(0.f, s.startSize + s.startSizeVariance * random11());
    p.endSize = std::max(0.f, s.endSize + s.endSizeVariance * random11());
    // Every channel gets its own random draw, so a variance shifts the hue as well as the
    // brightness.
    auto vary = [&](const Color4F& c, const Color4F& v) {
        return Color4F(std::clamp(c.r + v.r * random11(), 0.f, 1.f), std::clamp(c.g + v.g * random11(), 0.f, 1.f),
                       std::clamp(c.b + v.b * random11(), 0.f, 1.f), std::clamp(c.a + v.a * random11(), 0.f, 1.f));
    };
    p.startColor = vary(s.startColor, s.startColorVariance);
    p.endColor = vary(s.endColor, s.endColorVariance);
    particles_.push_back(p);
}

void ParticleSystem::update(float dt) {
    // A bad time step counts as zero, which keeps NaN out of positions and ages while the rest of
    // the update still runs.
    if (!std::isfinite(dt) || dt < 0) dt = 0;

    // Age and move the living particles (world space), dropping the dead.
    size_t alive = 0;
    // Compacts in place: alive never passes i, so a survivor only overwrites a slot that was
    // already read. Order is preserved, and with it the drawing order.
    for (size_t i = 0; i < particles_.size(); ++i) {
        Particle p = particles_[i];
        p.age += dt;
        if (p.age >= p.life) continue;
        // Velocity changes before position, so gravity acts within the same step: from rest with
        // gravity -100 and dt 0.1 the velocity becomes -10 and the particle moves by -1.
        p.velocity += settings_.gravity * dt;
        p.position += p.velocity * dt;
        particles_[alive++] = p;
    }
    particles_.resize(alive);

    if (active_) {
        // Only the time left in the duration emits. With duration 1, elapsed 0.95 and dt 0.1, just
        // 0.05 seconds count.
        const float emitTime = std::min(dt, std::max(0.f, settings_.duration - elapsed_));
        elapsed_ += dt;
        if (settings_.emissionRate > 0) {
            // The fraction carries over between frames: a rate of 50 with dt 0.01 adds 0.5, which
            // makes one particle every second frame.
            emitCounter_ += emitTime * settings_.emissionRate;
            const Vec2 origin = convertToWorldSpace(getAnchorPointInPoints());
            while (emitCounter_ >= 1.f) {
                // The counter is paid down even when the system is full. Otherwise the skipped
                // particles would pile up and burst out as soon as slots became free.
                emitCounter_ -= 1.f;
                if (int(particles_.size()) < settings_.maxParticles) emitOne(origin);
            }
        }
        // A duration of 0 ends here on the first update without having emitted anything.
        if (elapsed_ >= settings_.duration) {
            active_ = false;
            emitCounter_ = 0;
        }
    }

    // The scheduler holds this system while its update runs, so removing it
    // here is safe.
    if (autoRemove_ && !active_ && particles_.empty() && getParent()) removeFromParentAndCleanup(true);
}

void ParticleSystem::draw(Renderer& renderer, const AffineTransform& world) {
    if (!texture_ || particles_.empty()) return;
    // Particles are already in world points; the node's transform only
    // placed the emitter.
    quads_.resize(particles_.size());
    const float tint[3] = {color_.r / 255.f, color_.g / 255.f, color_.b / 255.f};
    const float nodeAlpha = opacity_ / 255.f;
    // Counts the quads really filled; particles of zero size are skipped, so it can be smaller
    // than quads_.size().
    size_t n = 0;
    for (const Particle& p : particles_) {
        // Runs from 0 at birth to 1 at death and blends size and colour linearly. At age 0.5 of
        // life 2 it is 0.25, so a size going from 10 to 30 is 15.
        const float t = std::clamp(p.age / p.life, 0.f, 1.f);
        const float size = p.startSize + (p.endSize - p.startSize) * t;
        if (size <= 0) continue;
        const float a = (p.startColor.a + (p.endColor.a - p.startColor.a) * t) * nodeAlpha;
        const float r = (p.startColor.r + (p.endColor.r - p.startColor.r) * t) * tint[0];
        const float g = (p.startColor.g + (p.endColor.g - p.startColor.g) * t) * tint[1];
        const float b = (p.startColor.b + (p.endColor.b - p.startColor.b) * t) * tint[2];
        auto byte = [](float v) { return uint8_t(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); };
        // The colour channels are multiplied by alpha to suit premultiplied blending: full red at
        // alpha 0.5 is stored as 128, 0, 0, 128.
        const Color4B color(byte(r * a), byte(g * a), byte(b * a), byte(a));
        const float h = size * 0.5f;
        Quad& q = quads_[n++];
        q.bl.position = p.position + Vec2(-h, -h);
        q.br.position = p.position + Vec2(h, -h);
        q.tl.position = p.position + Vec2(-h, h);
        q.tr.position = p.position + Vec2(h, h);
        q.bl.color = q.br.color = q.tl.color = q.tr.color = color;
        q.bl.u = 0; q.bl.v = 1;
        q.br.u = 1; q.br.v = 1;
        q.tl.u = 0; q.tl.v = 0;
        q.tr.u = 1; q.tr.v = 0;
    }
    if (n) renderer.drawQuads(texture_, quads_.data(), n, blend_);
}

}  // namespace eng
