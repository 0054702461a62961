// Renderer benchmark at 640 x 960 (the design size is then 320 x 480
// points, two pixels a point):
//  - EngineSprites: one frame (actions stepped, drawn, finished) of 1,000
//    moving, rotating, semi-transparent sprites from 20 textures;
//  - SdlSprites/<backend>: the same sprites through SDL_Renderer (its GLES 2
//    backend on the offscreen video driver when it works, and its software
//    backend), finished each frame;
//  - FillRate: full-screen blended quads, the machine's limit.
// At the end the engine-to-SDL ratios are printed.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "eng/Actions.h"
#include "eng/Director.h"
#include "eng/GLRenderer.h"
#include "eng/Image.h"
#include "eng/Log.h"
#include "eng/Menu.h"
#include "eng/MenuItem.h"
#include "eng/Node.h"
#include "eng/ParticleSystem.h"
#include "eng/ScrollView.h"
#include "eng/Sprite.h"
#include "eng/TextLabel.h"
#include "eng/Texture2D.h"

namespace {

// motionFor() and SdlSprites1000::frame() hard-code the 320 x 480 point screen, and frame() scales
// both axes by kWidth / 320. A new size must keep the 2:3 shape, or the SDL picture stops matching
// the point layout.
constexpr int kWidth = 640, kHeight = 960;
// Both sides pick a texture with i * kTextures / kSprites, which gives runs of 50 sprites here.
// discPixels() keeps its red within a byte only up to index 21 (40 + 210 = 250); index 22 would
// wrap.
constexpr int kSprites = 1000, kTextures = 20;
constexpr int kSpritePoints = 32;  // 64 x 64 pixels on screen
constexpr uint8_t kOpacity = 160;

// Filled by report() and read by main() once the benchmarks are over. The library may call a
// benchmark several times while it settles the iteration count; each call overwrites its key, so
// the last run is the one kept.
std::map<std::string, double> g_msPerFrame;

// A soft disc, straight alpha; each texture its own colour.
std::vector<uint8_t> discPixels(int index) {
    std::vector<uint8_t> rgba(kSpritePoints * kSpritePoints * 4);
    const float r = kSpritePoints * 0.5f;
    for (int y = 0; y < kSpritePoints; ++y)
        for (int x = 0; x < kSpritePoints; ++x) {
            // Distance of the pixel's centre from the disc's centre, in radii; the 0.5 makes the
            // disc symmetric. Pixel (0, 0) gives hypot(15.5, 15.5) / 16 = 1.37, outside the disc,
            // so its alpha is 0.
            const float d = std::hypot(x + 0.5f - r, y + 0.5f - r) / r;
            uint8_t* p = &rgba[(y * kSpritePoints + x) * 4];
            p[0] = uint8_t(40 + index * 10);
            p[1] = uint8_t(250 - index * 9);
            p[2] = uint8_t((index * 67) % 256);
            // Alpha falls with the square of the distance: about 191 at half the radius, 0 from
            // the rim outwards. The test for d >= 1 also keeps a negative value out of the cast to
            // uint8_t.
            p[3] = d >= 1 ? 0 : uint8_t(255 * (1 - d * d));
        }
    return rgba;
}

// Deterministic placement and motion for sprite i (both benchmarks).
struct Motion {
    // Positions and offsets are in points: dx and dy are covered in one second and undone in the
    // next, while spin is the degrees turned over the whole two seconds.
    float x, y, dx, dy, spin;
};
Motion motionFor(int i) {
    // i + 1 keeps sprite 0 from a zero seed: the xorshift steps below would then answer 0 for
    // ever. The multiplier is odd, so no other index in use gives zero either.
    uint32_t s = 2654435761u * uint32_t(i + 1);
    auto next = [&s] {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return (s % 10000) / 10000.f;
    };
    // Values in braces are evaluated left to right, so the six next() calls have a fixed order and
    // a sprite gets the same motion in each benchmark. The ranges are x below 320, y below 480, dx
    // and dy from -60 to just under 60, and spin from 90 to just under 360.
    return {next() * 320, next() * 480, (next() - 0.5f) * 120, (next() - 0.5f) * 120, 90 + next() * 270};
}

// seconds is the time of the whole measured loop, so 2.4 s over 1,200 iterations is stored as 2
// ms. The name is the key main() looks up, and renaming one side alone makes the result read as
// not run.
void report(benchmark::State& state, const std::string& name, double seconds) {
    const double ms = seconds * 1000.0 / std::max<int64_t>(1, state.iterations());
    g_msPerFrame[name] = ms;
    state.counters["ms_per_frame"] = ms;
}

// --- the engine -----------------------------------------------------------------------

bool startEngine() {
    // Each run starts from a new director, with no scene or renderer left from the run before. The
    // EGL renderer is made before getInstance() is called, so a failure here returns before a new
    // director is asked for.
    eng::Director::destroyInstance();
    auto renderer = eng::createEGLRenderer(kWidth, kHeight);
    if (!renderer) return false;
    eng::Director* d = eng::Director::getInstance();
    d->setRenderer(std::move(renderer));
    d->setFrameSize(kWidth, kHeight);
    return true;
}

// The sprites' scene on the director's renderer; false when the textures
// can't be made.
bool buildSpriteScene() {
    // Needs the director to have its renderer and frame size already, as startEngine() or the CPU
    // branch of EngineSprites() leaves it.
    eng::Director* d = eng::Director::getInstance();
    eng::Scene* scene = eng::Scene::create();
    std::vector<eng::Texture2D*> textures;
    for (int t = 0; t < kTextures; ++t) {
        eng::Image* image = eng::Image::createWithRGBA(kSpritePoints, kSpritePoints, discPixels(t));
        eng::Texture2D* texture = eng::Texture2D::createWithImage(image);
        if (!texture) return false;
        textures.push_back(texture);
    }
    // Sprites of one texture are siblings in a row, as a game adds them.
    for (int i = 0; i < kSprites; ++i) {
        const Motion m = motionFor(i);
        // Multiplying before the integer division gives runs: sprites 0 to 49 take texture 0, 50
        // to 99 texture 1, and 950 to 999 texture 19. SdlSprites1000::frame() uses the same
        // expression, so both sides change texture at the same places.
        eng::Sprite* sprite = eng::Sprite::createWithTexture(textures[i * kTextures / kSprites]);
        sprite->setPosition(eng::Vec2(m.x, m.y));
        sprite->setOpacity(kOpacity);
        // Out for one second and back for one, which lasts as long as the 2 s turn beside it. Each
        // repeat therefore ends where it began and the sprites don't drift off their places in a
        // long run.
        auto* move = eng::Sequence::create(eng::MoveBy::create(1.f, eng::Vec2(m.dx, m.dy)),
                                           eng::MoveBy::create(1.f, eng::Vec2(-m.dx, -m.dy)));
        sprite->runAction(
            eng::RepeatForever::create(eng::Spawn::create(move, eng::RotateBy::create(2.f, m.spin))));
        scene->addChild(sprite);
    }
    d->runWithScene(scene);
    // Ten untimed frames, so the cost of the first ones stays out of the measurement.
    // SdlSprites1000::start() draws ten as well.
    for (int i = 0; i < 10; ++i) d->stepFrame();
    return true;
}

// gpu = false runs the same frame on the null renderer: the CPU share
// (actions, transforms, quads and batching) without any GL.
void EngineSprites(benchmark::State& state, bool gpu) {
    if (gpu && !startEngine()) {
        state.SkipWithError("no EGL display here");
        return;
    }
    if (!gpu) {
        // No renderer is set on this new director, which is what makes it the CPU-only run. The
        // frame size still has to be given, since startEngine() was not called to do it.
        eng::Director::destroyInstance();
        eng::Director::getInstance()->setFrameSize(kWidth, kHeight);
    }
    eng::Director* d = eng::Director::getInstance();
    if (!buildSpriteScene()) {
        state.SkipWithError("could not make the textures");
        return;
    }

    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) d->stepFrame();
    report(state, gpu ? "engine" : "engine_cpu", std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    // Counts the last frame only. It has to be read before destroyInstance(), because the renderer
    // was handed over to the director.
    state.counters["draw_calls"] = d->getRenderer().drawCallsLastFrame();
    eng::Director::destroyInstance();
}

// The argument is the number of layers. Their alpha of 128 means each one must be blended with
// what lies under it, so the lower layers still count towards the picture.
void FillRate(benchmark::State& state) {
    const int layers = static_cast<int>(state.range(0));
    if (!startEngine()) {
        state.SkipWithError("no EGL display here");
        return;
    }
    eng::Director* d = eng::Director::getInstance();
    eng::Scene* scene = eng::Scene::create();
    for (int i = 0; i < layers; ++i)
        scene->addChild(eng::ColorLayer::create(eng::Color4B(uint8_t(i * 12), 80, 200, 128)));
    d->runWithScene(scene);
    for (int i = 0; i < 5; ++i) d->stepFrame();
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) d->stepFrame();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    report(state, "fill" + std::to_string(layers), seconds);
    // With 10 layers a frame is 6,144,000 pixels; at 3 ms a frame that makes 2,048 Mpixels/s and
    // 3.33 quads per ms. Starting the product as a double keeps long runs from overflowing an
    // integer.
    const double pixels = double(state.iterations()) * layers * kWidth * kHeight;
    state.counters["Mpixels_per_s"] = pixels / seconds / 1e6;
    state.counters["fullscreen_quads_per_ms"] = double(state.iterations()) * layers / (seconds * 1000);
    eng::Director::destroyInstance();
}

// --- SDL_Renderer ------------------------------------------------------------------------

struct SdlSetup {
    // Holds one of two sets: window, renderer, target and finish for GLES 2, or surface and
    // renderer for software. frame() tells them apart by target and finish being null.
    SDL_Window* window = nullptr;
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* target = nullptr;  // GL: the frame drawn into RGBA8, as the engine's headless screen
    void (*finish)() = nullptr;  // glFinish for the GL backend
    // Also runs after a startSdl() that stopped half way, hence the null tests. The order matters:
    // the target belongs to the renderer, and the renderer draws into the window or surface, so
    // each goes before what it depends on.
    ~SdlSetup() {
        if (target) SDL_DestroyTexture(target);
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
        if (surface) SDL_FreeSurface(surface);
        SDL_Quit();
    }
};

// On false, whatever was already made stays in s for its destructor to free.
bool startSdl(SdlSetup& s, bool gles) {
    // SDL's own batching of its draws (off by default when a backend is
    // named by hint): the fair comparison is with it on.
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    if (gles) {
        // SDL chooses its video driver inside SDL_Init(), so the hint must come first. In the same
        // way the render driver hint must precede SDL_CreateRenderer(), and the GL attributes the
        // window.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        if (SDL_Init(SDL_INIT_VIDEO) != 0) return false;
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengles2");
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        s.window = SDL_CreateWindow("bench", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!s.window) return false;
        s.renderer = SDL_CreateRenderer(s.window, -1, SDL_RENDERER_ACCELERATED);
        if (!s.renderer) return false;
        SDL_RendererInfo info;
        SDL_GetRendererInfo(s.renderer, &info);
        // The driver hint is only a wish and SDL may settle on another backend. Without this test
        // its times would be reported under the GLES 2 name.
        if (std::string(info.name) != "opengles2") return false;
        // The lookup comes after the renderer is made, when there is a GL context. A null answer
        // is allowed for: frame() then leaves the call out.
        s.finish = reinterpret_cast<void (*)()>(SDL_GL_GetProcAddress("glFinish"));
        // The same surface as the engine's: a framebuffer on an RGBA8 texture.
        s.target = SDL_CreateTexture(s.renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_TARGET, kWidth, kHeight);
        // The target is set once and stays set; frame() relies on that and never selects it again.
        if (!s.target || SDL_SetRenderTarget(s.renderer, s.target) != 0) return false;
        return true;
    }
    // The software path draws into a surface in memory and needs no window. target and finish stay
    // null, so frame() ends with SDL_RenderPresent().
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return false;
    s.surface = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s.surface) return false;
    s.renderer = SDL_CreateSoftwareRenderer(s.surface);
    return s.renderer != nullptr;
}

// The SDL side of the sprite frame: textures made, frame() draws and
// finishes one frame.
struct SdlSprites1000 {
    SdlSetup s;
    std::vector<SDL_Texture*> textures;
    std::vector<Motion> motions;
    double t = 0;
    bool start(bool gles);
    void frame();
    // The body runs before the member s is destroyed, so the textures go while their renderer
    // still exists.
    ~SdlSprites1000() {
        for (SDL_Texture* tex : textures) SDL_DestroyTexture(tex);
    }
};

bool SdlSprites1000::start(bool gles) {
    if (!startSdl(s, gles)) return false;
    // This t hides the member of the same name. The motion clock is moved only by frame(), and
    // stands at 10/60 s when start() returns.
    for (int t = 0; t < kTextures; ++t) {
        std::vector<uint8_t> rgba = discPixels(t);
        SDL_Texture* tex = SDL_CreateTexture(s.renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC,
                                             kSpritePoints, kSpritePoints);
        SDL_UpdateTexture(tex, nullptr, rgba.data(), kSpritePoints * 4);
        SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
        // The counterpart of setOpacity(kOpacity) on the engine's sprites: the disc's own alpha is
        // multiplied by 160/255, about 0.63.
        SDL_SetTextureAlphaMod(tex, kOpacity);
        SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);
        textures.push_back(tex);
    }
    for (int i = 0; i < kSprites; ++i) motions.push_back(motionFor(i));
    for (int i = 0; i < 10; ++i) frame();
    return true;
}

void SdlSprites1000::frame() {
    const float scale = float(kWidth) / 320.f;
    {
        // The same motion the engine's actions make (move out and back over
        // 2 s while turning), then drawn and finished.
        t += 1.0 / 60;
        // phase runs from 0 to 2 s and starts again. out rises to 1 and falls back: phase 0.25
        // gives 0.25 and phase 1.5 gives 0.5, matching the two MoveBy halves.
        const double phase = std::fmod(t, 2.0);
        const float out = float(phase < 1 ? phase : 2 - phase);
        SDL_SetRenderDrawColor(s.renderer, 0, 0, 0, 255);
        SDL_RenderClear(s.renderer);
        for (int i = 0; i < kSprites; ++i) {
            const Motion& m = motions[i];
            // SDL's y grows downwards while the motion's is measured up from the bottom, hence 480
            // minus y. With y = 100, dy = 20 and out = 0.5 the point is 110 up, which lands on
            // pixel row (480 - 110) * 2 = 740.
            const float x = (m.x + m.dx * out) * scale, y = (480 - (m.y + m.dy * out)) * scale;
            const float size = kSpritePoints * scale;
            // The position is the sprite's centre but SDL wants the top left corner, so half of
            // the 64 pixels is taken off each way. The null centre passed below makes the sprite
            // turn about the middle of this rectangle.
            SDL_FRect dst{x - size / 2, y - size / 2, size, size};
            SDL_RenderCopyExF(s.renderer, textures[i * kTextures / kSprites], nullptr, &dst,
                              std::fmod(m.spin * phase / 2, 360.0), nullptr, SDL_FLIP_NONE);
        }
        // With an offscreen target there is nothing to present, but the batched draws must still
        // be sent to GL. Without the flush, finish() could wait for a frame whose draws had not
        // been issued yet.
        if (!s.target) SDL_RenderPresent(s.renderer);
        else SDL_RenderFlush(s.renderer);
        // Waits until GL has completed the drawing, so the timed frame includes it and not just
        // the queueing of commands.
        if (s.finish) s.finish();
    }
}

void SdlSprites(benchmark::State& state, bool gles) {
    SdlSprites1000 sdl;
    if (!sdl.start(gles)) {
        // The error text is read while sdl still exists; its destructor calls SDL_Quit() on the
        // way out.
        state.SkipWithError((std::string("SDL renderer unavailable: ") + SDL_GetError()).c_str());
        return;
    }
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) sdl.frame();
    report(state, gles ? "sdl_gles2" : "sdl_software",
           std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
}

// Engine and SDL (GLES 2, batched) in alternating blocks in this one
// process, each block set up afresh (the two GL contexts never live at
// once); answers the median over the alternations of engine ms / SDL ms.
double interleavedRatio(int alternations, int frames, double& engineMs, double& sdlMs) {
    // Alternating the two sides lets a slow change in the machine's speed touch both alike. With
    // no alternations median() answers -1, the same mark as for a failed run.
    std::vector<double> ratios, engines, sdls;
    // Takes a copy, since sorting would disturb the caller's list. The middle is v[3] of 7 values;
    // for an even count it is the upper of the two middle ones.
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? -1.0 : v[v.size() / 2];
    };
    for (int a = 0; a < alternations; ++a) {
        double e = -1, q = -1;
        // The scene is built only if the renderer came up. e keeps its -1 when either step fails,
        // and so does q below when SDL can't start.
        if (startEngine() && buildSpriteScene()) {
            eng::Director* d = eng::Director::getInstance();
            const auto t0 = std::chrono::steady_clock::now();
            for (int f = 0; f < frames; ++f) d->stepFrame();
            e = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() / frames;
        }
        // The engine's context has to be gone before SDL makes its own; the braces that follow
        // destroy sdl before the next round's startEngine().
        eng::Director::destroyInstance();
        {
            SdlSprites1000 sdl;
            if (sdl.start(true)) {
                const auto t0 = std::chrono::steady_clock::now();
                for (int f = 0; f < frames; ++f) sdl.frame();
                q = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() / frames;
            }
        }
        // One missing side gives up the whole comparison. engineMs and sdlMs are then left as the
        // caller set them, so they mean something only when the answer is positive.
        if (e <= 0 || q <= 0) return -1;
        engines.push_back(e);
        sdls.push_back(q);
        ratios.push_back(e / q);
    }
    engineMs = median(engines);
    sdlMs = median(sdls);
    // The median of the paired ratios, not the ratio of the medians. Pairs (1, 2), (2, 2) and (3,
    // 6) have medians 2 and 2, but their ratios 0.5, 1 and 0.5 give 0.5.
    return median(ratios);
}

// --- widgets ---------------------------------------------------------------------------

// A frame with a 200-particle system over 100 sprites of one texture: the
// particles should add about one draw call, not 200.
void Particles200(benchmark::State& state) {
    if (!startEngine()) {
        state.SkipWithError("no EGL display here");
        return;
    }
    eng::Director* d = eng::Director::getInstance();
    eng::Scene* scene = eng::Scene::create();
    eng::Texture2D* disc =
        eng::Texture2D::createWithImage(eng::Image::createWithRGBA(kSpritePoints, kSpritePoints, discPixels(0)));
    for (int i = 0; i < 100; ++i) {
        const Motion m = motionFor(i);
        eng::Sprite* sprite = eng::Sprite::createWithTexture(disc);
        sprite->setPosition(eng::Vec2(m.x, m.y));
        scene->addChild(sprite);
    }
    d->runWithScene(scene);
    for (int i = 0; i < 3; ++i) d->stepFrame();
    // The baseline must be taken before the particles join the scene; draw_calls_added is the
    // difference from it.
    const int without = d->getRenderer().drawCallsLastFrame();

    // 400 particles a second living half a second settle at 200, just the maximum. The 600 s
    // duration is far longer than the benchmark's minimum time, so emission should not run out
    // while frames are timed.
    eng::ParticleSettings settings;
    settings.duration = 600;
    settings.maxParticles = 200;
    settings.emissionRate = 400;
    settings.life = 0.5f;
    settings.speed = 120;
    settings.angleVariance = 180;
    settings.startSize = 12;
    settings.endSize = 2;
    settings.blendAdditive = true;
    eng::ParticleSystem* particles = eng::ParticleSystem::createWithSettings(settings, disc);
    particles->setPosition(160, 240);
    scene->addChild(particles);
    // Gives the system time to fill up before the clock starts. The "particles" counter shows how
    // many were really alive at the end.
    for (int i = 0; i < 60; ++i) d->stepFrame();

    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) d->stepFrame();
    report(state, "particles200", std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    state.counters["particles"] = double(particles->getParticleCount());
    state.counters["draw_calls_added"] = d->getRenderer().drawCallsLastFrame() - without;
    eng::Director::destroyInstance();
}

// Frames over 20 TTF labels whose text stays the same: no label may render
// its texture again (the counter must stay at one per label).
void StaticLabels(benchmark::State& state) {
    if (!startEngine()) {
        state.SkipWithError("no EGL display here");
        return;
    }
    eng::Director* d = eng::Director::getInstance();
    eng::Scene* scene = eng::Scene::create();
    std::vector<eng::TextLabel*> labels;
    for (int i = 0; i < 20; ++i) {
        eng::TextLabel* label = eng::TextLabel::create("Score " + std::to_string(i * 37), "Helvetica-Bold", 20);
        // Four columns and five rows: label 7 is in column 3, row 1, at (260, 120).
        label->setPosition(eng::Vec2(80.f + (i % 4) * 60.f, 40.f + (i / 4) * 80.f));
        scene->addChild(label);
        labels.push_back(label);
    }
    d->runWithScene(scene);
    for (int i = 0; i < 3; ++i) d->stepFrame();
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) d->stepFrame();
    report(state, "labels20", std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    // Covers the labels' whole life, the three warm-up frames included, so 20 means one render
    // each. The labels are plain pointers into the scene and must be read before the director is
    // destroyed.
    int renders = 0;
    for (eng::TextLabel* label : labels) renders += label->getRenderCount();
    state.counters["texture_renders"] = renders;
    state.counters["draw_calls"] = d->getRenderer().drawCallsLastFrame();
    eng::Director::destroyInstance();
}

// A clipped scroll view of 40 menu items (pictures of one texture) over 100
// sprites of the same texture, scrolled every frame: the view should add a
// few draw calls (its clipping), not 40.
void ScrollView40(benchmark::State& state) {
    if (!startEngine()) {
        state.SkipWithError("no EGL display here");
        return;
    }
    eng::Director* d = eng::Director::getInstance();
    eng::Scene* scene = eng::Scene::create();
    eng::Texture2D* disc =
        eng::Texture2D::createWithImage(eng::Image::createWithRGBA(kSpritePoints, kSpritePoints, discPixels(0)));
    for (int i = 0; i < 100; ++i) {
        const Motion m = motionFor(i);
        eng::Sprite* sprite = eng::Sprite::createWithTexture(disc);
        sprite->setPosition(eng::Vec2(m.x, m.y));
        scene->addChild(sprite);
    }
    d->runWithScene(scene);
    for (int i = 0; i < 3; ++i) d->stepFrame();
    // Draw calls of the sprites alone, read before the view is added.
    const int without = d->getRenderer().drawCallsLastFrame();

    eng::ScrollView* view = eng::ScrollView::create(eng::Size(320, 300));
    view->setDirection(eng::ScrollViewDirection::Vertical);
    view->setContentSize(eng::Size(320, 800));
    view->setPosition(eng::Vec2(0, 90));
    std::vector<eng::MenuItem*> items;
    for (int i = 0; i < 40; ++i) {
        eng::ImageMenuItem* item =
            eng::ImageMenuItem::create(eng::Sprite::createWithTexture(disc), eng::Sprite::createWithTexture(disc));
        item->setPosition(eng::Vec2(40.f + (i % 4) * 80.f, 40.f + (i / 4) * 80.f));
        items.push_back(item);
    }
    eng::Menu* menu = eng::Menu::createWithArray(items);
    menu->setPosition(eng::Vec2(0, 0));
    view->addChild(menu);
    // The content is 800 points high in a 300 point view, so the offset runs from 0 down to 300 -
    // 800 = -500. This is one end of that range.
    view->setContentOffset(eng::Vec2(0, -500));
    scene->addChild(view);
    for (int i = 0; i < 3; ++i) d->stepFrame();

    int frame = 0;
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        // Swings between -500 and 0, both ends of the content, in about 126 frames a cycle. The
        // step depends on the frame count and not on time, so a faster machine scrolls through the
        // same positions.
        view->setContentOffset(eng::Vec2(0, -250 + 250 * std::sin(++frame * 0.05f)));
        d->stepFrame();
    }
    report(state, "scrollview40", std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    state.counters["draw_calls_added"] = d->getRenderer().drawCallsLastFrame() - without;
    eng::Director::destroyInstance();
}

}  // namespace

// Real time is used because waiting for the GPU costs wall time that CPU time would miss. The
// second argument becomes the part of the benchmark's name after the slash.
BENCHMARK_CAPTURE(EngineSprites, egl, true)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK_CAPTURE(EngineSprites, cpu_only, false)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK_CAPTURE(SdlSprites, gles2, true)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK_CAPTURE(SdlSprites, software, false)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
// main() computes its fill rate line from the "fill10" result, so the 10 has to stay among the
// arguments for that line to appear.
BENCHMARK(FillRate)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(Particles200)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(StaticLabels)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(ScrollView40)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

int main(int argc, char** argv) {
    eng::setLogMinimumLevel(eng::LogLevel::Warn);
    benchmark::Initialize(&argc, argv);
    // Initialize() has taken its own flags out of argv by now; whatever is left is unknown and
    // ends the program with 1.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // -1 stands for a benchmark that was filtered out or skipped. The first line below is printed
    // even so and then shows -1.000; the later ones test for it.
    auto get = [](const char* key) {
        auto it = g_msPerFrame.find(key);
        return it == g_msPerFrame.end() ? -1.0 : it->second;
    };
    const double engine = get("engine");
    std::printf("\n1,000 sprites, %dx%d: engine %.3f ms a frame (goal 2 ms); CPU share %.3f ms\n", kWidth, kHeight,
                engine, get("engine_cpu"));
    for (const char* sdl : {"sdl_gles2", "sdl_software"}) {
        const double other = get(sdl);
        if (engine > 0 && other > 0)
            std::printf("  %s %.3f ms a frame: engine / SDL = %.2f (below 1 is faster)\n", sdl, other, engine / other);
    }
    double engineMs = 0, sdlMs = 0;
    // Runs whatever benchmarks were selected on the command line: seven rounds of 120 timed frames
    // a side, plus the set-up and warm-up of each. The 7 is repeated in the printed text and must
    // be changed with it.
    const double ratio = interleavedRatio(7, 120, engineMs, sdlMs);
    if (ratio > 0)
        std::printf("interleaved, SDL GLES 2 batched on an RGBA8 target: engine %.3f ms, SDL %.3f ms; "
                    "engine / SDL median of 7 alternations = %.2f\n",
                    engineMs, sdlMs, ratio);
    // fill is in ms for ten layers: 3 ms would print 6,144,000 / 0.003 / 1e6 = 2048.0 Mpixel/s.
    const double fill = get("fill10");
    if (fill > 0)
        std::printf("fill rate: %.1f Mpixel/s (10 full-screen blended quads in %.3f ms)\n",
                    10.0 * kWidth * kHeight / (fill / 1000) / 1e6, fill);
    return 0;
}
