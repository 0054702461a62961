// Scene benchmark: plays a walk script through the headless game (as the
// runner does, one 1/60 s game frame a frame, so the walk plays the same).
// At each "shot NAME.png" of the walk it reports the screen as it stands:
//   frame ms  the median ms of the frames just before the shot: a wait's
//             (animations running) or a stroke's moves (drawing into a
//             canvas as the finger goes); "-" when the shot follows neither,
//   draw ms   the median ms of drawing the screen again as it stands,
//   draws, quads, screens of fill (pixels covered / frame pixels),
//   floor ms  a raw GLES 2 loop filling as many pixels (clear, full-screen
//             blended textured quads, finish): what this machine cannot go
//             below,
//   ratio     draw ms / floor ms, the median of rounds that alternate the
//             two in this process, so load on the machine moves both alike.
// --trace lists each shot's draw calls (texture or atlas page, quads, blend,
// the median time of each draw waited for alone).
//
//   scene_bench --script scripts/walkthrough.txt [--width 640 --height 960] [--trace]
//   scripts/bench-scenes      # every walk in scripts/walks/ and the walkthrough
//
// New screens are measured by adding a walk (or a shot to one).
#include <EGL/egl.h>
#include <GLES2/gl2.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "eng/Clock.h"
#include "eng/Director.h"
#include "eng/GLRenderer.h"
#include "eng/Log.h"
#include "host/HostBackend.h"
#include "runner/App.h"
#include "runner/FrameClock.h"
#include "runner/Script.h"

namespace {

using Clock = std::chrono::steady_clock;

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

// --- the fill floor -------------------------------------------------------------------

// Raw GLES 2 on its own headless context: an offscreen colour target of the
// frame size (as the engine's headless screen), one shader sampling a
// texture times a vertex colour, premultiplied blending, all quads in one
// draw from a static buffer. It lives beside the game's context for the
// whole run: each measurement makes it current and gives the game's
// context back, so the floor is measured at the moment the screen is.
class FloorLoop {
public:
    FloorLoop(int width, int height) : width_(width), height_(height) {}
    ~FloorLoop() {
        if (!ready_) return;
        Switch s(*this);
        glDeleteBuffers(1, &vbo_);
        glDeleteBuffers(1, &ibo_);
        glDeleteTextures(1, &picture_);
        glDeleteFramebuffers(1, &fbo_);
        glDeleteTextures(1, &target_);
        glDeleteProgram(program_);
        glFinish();
    }

    bool init() {
        context_ = eng::createHeadlessEGLContext(width_, height_);
        if (!context_) return false;
        Switch s(*this);
        if (!s.ok) return false;
        const char* vs =
            "attribute vec2 p; attribute vec4 c; attribute vec2 t; varying lowp vec4 vc; varying mediump vec2 vt;"
            "void main() { gl_Position = vec4(p, 0.0, 1.0); vc = c; vt = t; }";
        const char* fs =
            "precision mediump float; varying lowp vec4 vc; varying mediump vec2 vt; uniform sampler2D s;"
            "void main() { gl_FragColor = texture2D(s, vt) * vc; }";
        auto compile = [](GLenum type, const char* src) {
            GLuint sh = glCreateShader(type);
            glShaderSource(sh, 1, &src, nullptr);
            glCompileShader(sh);
            return sh;
        };
        program_ = glCreateProgram();
        glAttachShader(program_, compile(GL_VERTEX_SHADER, vs));
        glAttachShader(program_, compile(GL_FRAGMENT_SHADER, fs));
        glBindAttribLocation(program_, 0, "p");
        glBindAttribLocation(program_, 1, "c");
        glBindAttribLocation(program_, 2, "t");
        glLinkProgram(program_);
        glUseProgram(program_);

        glGenTextures(1, &target_);
        glBindTexture(GL_TEXTURE_2D, target_);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glGenFramebuffers(1, &fbo_);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target_, 0);

        // A soft picture, premultiplied.
        const int side = 256;
        std::vector<uint8_t> texels(side * side * 4);
        for (int i = 0; i < side * side; ++i) {
            const uint8_t a = uint8_t(128 + (i % 97));
            texels[i * 4 + 0] = uint8_t((i % side) * a / 255);
            texels[i * 4 + 1] = uint8_t((i / side) * a / 255);
            texels[i * 4 + 2] = uint8_t(a / 2);
            texels[i * 4 + 3] = a;
        }
        glGenTextures(1, &picture_);
        glBindTexture(GL_TEXTURE_2D, picture_);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, side, side, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        glUniform1i(glGetUniformLocation(program_, "s"), 0);

        // Quads covering the whole screen; a fraction of a screen is a strip
        // of full width.
        struct V {
            float x, y;
            uint8_t c[4];
            float u, v;
        };
        std::vector<V> vertices;
        std::vector<uint16_t> indices;
        for (int q = 0; q < kMostScreens + 1; ++q) {
            const uint8_t k = uint8_t(200 - q * 7);
            const V corners[4] = {{-1, -1, {k, k, k, k}, 0, 1}, {1, -1, {k, k, k, k}, 1, 1},
                                  {-1, 1, {k, k, k, k}, 0, 0}, {1, 1, {k, k, k, k}, 1, 0}};
            const uint16_t b = uint16_t(vertices.size());
            vertices.insert(vertices.end(), corners, corners + 4);
            for (uint16_t i : {0, 1, 2, 2, 1, 3}) indices.push_back(uint16_t(b + i));
        }
        glGenBuffers(1, &vbo_);
        glBindBuffer(GL_ARRAY_BUFFER, vbo_);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(V)), vertices.data(), GL_STATIC_DRAW);
        glGenBuffers(1, &ibo_);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * 2), indices.data(), GL_STATIC_DRAW);
        for (GLuint a : {0u, 1u, 2u}) glEnableVertexAttribArray(a);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(V), reinterpret_cast<void*>(offsetof(V, x)));
        glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(V), reinterpret_cast<void*>(offsetof(V, c)));
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(V), reinterpret_cast<void*>(offsetof(V, u)));
        glViewport(0, 0, width_, height_);
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDisable(GL_DITHER);
        ready_ = true;
        return true;
    }

    // The ms of each of `frames` frames filling `screens` screens (clear,
    // the quads, finish).
    std::vector<double> frames(double screens, int frames) {
        std::vector<double> ms;
        if (!ready_) return ms;
        Switch s(*this);
        if (!s.ok) return ms;
        screens = std::clamp(screens, 0.0, double(kMostScreens));
        const int whole = int(screens);
        const double part = screens - whole;
        for (int f = 0; f < frames + 1; ++f) {
            const auto t0 = Clock::now();
            glClearColor(0, 0, 0, 1);
            glDisable(GL_SCISSOR_TEST);
            glClear(GL_COLOR_BUFFER_BIT);
            if (whole > 0) glDrawElements(GL_TRIANGLES, whole * 6, GL_UNSIGNED_SHORT, nullptr);
            if (part > 0.001) {
                glEnable(GL_SCISSOR_TEST);
                glScissor(0, 0, width_, std::max(1, int(height_ * part + 0.5)));
                glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, reinterpret_cast<void*>(whole * 6 * 2));
            }
            glFinish();
            if (f >= 1) ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        }
        return ms;
    }

    static constexpr int kMostScreens = 16;

private:
    // Makes the loop's context current and gives back whatever was current
    // (the game's) when it goes, so the game's renderer finds its own.
    struct Switch {
        explicit Switch(FloorLoop& loop)
            : display(eglGetCurrentDisplay()), draw(eglGetCurrentSurface(EGL_DRAW)),
              read(eglGetCurrentSurface(EGL_READ)), context(eglGetCurrentContext()) {
            ok = loop.context_ && loop.context_->makeCurrent();
        }
        ~Switch() {
            if (display != EGL_NO_DISPLAY && context != EGL_NO_CONTEXT) eglMakeCurrent(display, draw, read, context);
        }
        EGLDisplay display;
        EGLSurface draw, read;
        EGLContext context;
        bool ok = false;
    };

    int width_, height_;
    std::unique_ptr<eng::GLContext> context_;
    bool ready_ = false;
    GLuint program_ = 0, target_ = 0, fbo_ = 0, picture_ = 0, vbo_ = 0, ibo_ = 0;
};

// --- the walk -----------------------------------------------------------------------------

struct Options {
    int width = 640, height = 960;
    std::string script;
    std::string walkName;
    int window = 30;  // frames measured before each shot
    bool trace = false;
};

// One screen drawn again and again as it stands, in rounds that alternate
// with the floor loop at the same fill: a machine whose load drifts then
// moves both sides of each round's ratio alike.
struct ShotFigures {
    double drawMs = 0, floorMs = 0, ratio = 0;
    int draws = 0, quads = 0;
    double screens = 0;
    std::vector<std::string> trace;
};
constexpr int kRounds = 5, kFramesARound = 6;

// The screen's draw calls, each with the median of its own time over a few
// traced redraws (one traced frame alone is too noisy to compare draws).
std::vector<std::string> tracedDraws(eng::Director& director) {
    eng::Renderer& r = director.getRenderer();
    r.setDrawTrace(true);
    std::vector<std::string> lines;
    std::vector<std::vector<double>> times;
    for (int i = 0; i < 11; ++i) {
        director.redraw();
        const std::vector<std::string> frame = r.drawTraceLastFrame();
        if (i == 0) {
            lines = frame;
            times.resize(frame.size());
        }
        // "N quads, T us: what"
        for (size_t k = 0; k < frame.size() && k < times.size(); ++k) {
            const size_t comma = frame[k].find(", ");
            if (comma != std::string::npos) times[k].push_back(std::atof(frame[k].c_str() + comma + 2));
        }
    }
    r.setDrawTrace(false);
    for (size_t k = 0; k < lines.size(); ++k) {
        const size_t comma = lines[k].find(", "), colon = lines[k].find(": ");
        if (comma == std::string::npos || colon == std::string::npos) continue;
        char us[32];
        snprintf(us, sizeof us, "%.0f us", median(times[k]));
        lines[k] = lines[k].substr(0, comma + 2) + us + lines[k].substr(colon);
    }
    return lines;
}

ShotFigures measureShot(eng::Director& director, FloorLoop& floor, double pixels, bool trace) {
    ShotFigures out;
    eng::Renderer& r = director.getRenderer();
    director.redraw();  // a first draw makes what is made lazily (label text, targets)
    director.redraw();
    const eng::Renderer::FrameWork work = r.workLastFrame();
    out.draws = work.draws;
    out.quads = work.quads;
    out.screens = work.coveredPixels / pixels;
    if (trace) out.trace = tracedDraws(director);
    std::vector<double> drawMs, floorMs, ratios;
    for (int round = 0; round < kRounds; ++round) {
        std::vector<double> d;
        for (int f = 0; f < kFramesARound; ++f) {
            const auto t0 = Clock::now();
            director.redraw();
            d.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        }
        const double dm = median(d), fm = median(floor.frames(out.screens, kFramesARound));
        drawMs.push_back(dm);
        floorMs.push_back(fm);
        if (fm > 0) ratios.push_back(dm / fm);
    }
    out.drawMs = median(drawMs);
    out.floorMs = median(floorMs);
    out.ratio = median(ratios);
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto next = [&]() { return i + 1 < argc ? std::string(argv[++i]) : std::string(); };
        if (a == "--script") o.script = next();
        else if (a == "--width") o.width = std::atoi(next().c_str());
        else if (a == "--height") o.height = std::atoi(next().c_str());
        else if (a == "--frames") o.window = std::max(3, std::atoi(next().c_str()));
        else if (a == "--name") o.walkName = next();
        else if (a == "--trace") o.trace = true;
        else {
            fprintf(stderr,
                    "usage: scene_bench --script WALK.txt [--name NAME] [--width W --height H] [--frames N] [--trace]\n");
            return 2;
        }
    }
    if (o.script.empty() || o.width <= 0 || o.height <= 0 || o.width > 8192 || o.height > 8192) {
        fprintf(stderr, "scene_bench: a walk script is needed (--script), and a sane size\n");
        return 2;
    }
    if (o.walkName.empty()) {
        o.walkName = o.script.substr(o.script.find_last_of('/') + 1);
        if (o.walkName.size() > 4) o.walkName.resize(o.walkName.size() - 4);
    }
    std::vector<runner::ScriptCommand> script;
    std::string error;
    if (!runner::loadScript(o.script, script, error)) {
        fprintf(stderr, "scene_bench: %s\n", error.c_str());
        return 2;
    }
    eng::setLogMinimumLevel(eng::LogLevel::Error);

    FloorLoop floor(o.width, o.height);
    if (!floor.init()) {
        fprintf(stderr, "scene_bench: no EGL context for the fill floor\n");
        return 1;
    }

    const auto start = Clock::now();
    eng::Director* director = eng::Director::getInstance();
    auto renderer = eng::createEGLRenderer(o.width, o.height);
    if (!renderer) {
        fprintf(stderr, "scene_bench: no EGL context\n");
        return 1;
    }
    director->setRenderer(std::move(renderer));
    director->setFrameSize(float(o.width), float(o.height));
    director->setAnimationInterval(1.0 / 60);
    runner::installDesktopHost([](const std::string&, const std::string&) { return true; });
    constexpr double kFrameSeconds = 1.0 / 60;
    runner::FrameClock clock(eng::Clock::now());
    std::unique_ptr<eng::Application> app = runner::createApplication(false);
    director->setApplication(app.get());
    if (!director->didFinishLaunching()) {
        fprintf(stderr, "scene_bench: the application did not start\n");
        return 1;
    }

    std::vector<double> window;  // ms of the frames measured before the next shot
    bool first = true;
    double firstFrameMs = 0;
    const double pixels = double(o.width) * o.height;
    auto frame = [&](runner::ScriptPlayer& player, bool record) {
        std::string shot;
        player.beforeFrame(*director, shot);
        const auto t0 = Clock::now();
        director->stepFrame(kFrameSeconds);
        const auto t1 = Clock::now();
        clock.advance(kFrameSeconds);
        if (first) {
            first = false;
            firstFrameMs = std::chrono::duration<double, std::milli>(t1 - start).count();
        }
        if (record) window.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    };

    printf("scene_bench: %s at %dx%d\n", o.walkName.c_str(), o.width, o.height);
    printf("%-34s %8s %8s %6s %6s %8s %9s %7s\n", "screen", "frame ms", "draw ms", "draws", "quads", "screens",
           "floor ms", "ratio");
    for (const runner::ScriptCommand& c : script) {
        if (director->isEnded()) break;
        if (c.kind == runner::ScriptCommand::Kind::Shot) {
            const size_t n = std::min<size_t>(window.size(), size_t(o.window));
            const std::vector<double> ms(window.end() - long(n), window.end());
            std::string name = o.walkName + "/" + c.file;
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0) name.resize(name.size() - 4);
            const ShotFigures shot = measureShot(*director, floor, pixels, o.trace);
            char frameMs[32] = "-";
            if (!ms.empty()) snprintf(frameMs, sizeof frameMs, "%.2f", median(ms));
            printf("%-34s %8s %8.2f %6d %6d %8.2f %9.2f %7.2f\n", name.c_str(), frameMs, shot.drawMs, shot.draws,
                   shot.quads, shot.screens, shot.floorMs, shot.ratio);
            for (const std::string& line : shot.trace) printf("    %s\n", line.c_str());
            fflush(stdout);
        }
        runner::ScriptPlayer player({c});
        const int frames = runner::scriptFrames({c});
        // A wait's frames and a stroke's moves are measured; a stroke's up
        // ends it without starting another window, anything else does.
        using Kind = runner::ScriptCommand::Kind;
        const bool measured = c.kind == Kind::Wait || c.kind == Kind::Move;
        if (!measured && c.kind != Kind::Shot && c.kind != Kind::Up) window.clear();
        for (int f = 0; f < frames && !director->isEnded(); ++f) frame(player, measured);
    }
    printf("scene_bench: the first frame was drawn %.0f ms after the renderer was made\n", firstFrameMs);

    director->setApplication(nullptr);
    eng::Director::destroyInstance();
    app.reset();
    host::setBackend(nullptr);
    return 0;
}
