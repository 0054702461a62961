// Scene benchmark: plays a walk script through the headless game (as the
// runner does, one 1/60 s game frame a frame, so the walk plays the same) and
// times every frame. At each "shot NAME.png" of the walk it reports the screen
// before the shot: the median milliseconds a frame over the frames of the wait
// just before it (the screen as the child sees it, animations running), the
// draw calls, the quads and the screens of fill (pixels covered / frame
// pixels). Beside each it prints the fill floor for the same pixel count,
// measured in the same process by a raw GLES 2 loop (clear, full-screen
// blended textured quads, finish): what this machine cannot go below.
//
//   scene_bench --script scripts/walkthrough.txt [--width 640 --height 960]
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
// draw from a static buffer. Answers the median ms a frame for each count of
// full screens; made and gone before the game starts.
std::vector<double> measureFloor(int width, int height, const std::vector<double>& screens, int frames) {
    std::vector<double> out(screens.size(), 0);
    auto context = eng::createHeadlessEGLContext(width, height);
    if (!context || !context->makeCurrent()) return out;

    const char* vs =
        "attribute vec2 p; attribute vec4 c; attribute vec2 t; varying lowp vec4 vc; varying mediump vec2 vt;"
        "void main() { gl_Position = vec4(p, 0.0, 1.0); vc = c; vt = t; }";
    const char* fs =
        "precision mediump float; varying lowp vec4 vc; varying mediump vec2 vt; uniform sampler2D s;"
        "void main() { gl_FragColor = texture2D(s, vt) * vc; }";
    auto compile = [](GLenum type, const char* src) {
        GLuint s = glCreateShader(type);
        glShaderSource(s, 1, &src, nullptr);
        glCompileShader(s);
        return s;
    };
    GLuint program = glCreateProgram();
    glAttachShader(program, compile(GL_VERTEX_SHADER, vs));
    glAttachShader(program, compile(GL_FRAGMENT_SHADER, fs));
    glBindAttribLocation(program, 0, "p");
    glBindAttribLocation(program, 1, "c");
    glBindAttribLocation(program, 2, "t");
    glLinkProgram(program);
    glUseProgram(program);

    GLuint target = 0, fbo = 0, picture = 0;
    glGenTextures(1, &target);
    glBindTexture(GL_TEXTURE_2D, target);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);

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
    glGenTextures(1, &picture);
    glBindTexture(GL_TEXTURE_2D, picture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, side, side, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    glUniform1i(glGetUniformLocation(program, "s"), 0);

    // Quads covering the whole screen; a fraction of a screen is a strip of
    // full width.
    struct V {
        float x, y;
        uint8_t c[4];
        float u, v;
    };
    const double most = screens.empty() ? 0 : *std::max_element(screens.begin(), screens.end());
    const int quads = int(most) + 1;
    std::vector<V> vertices;
    std::vector<uint16_t> indices;
    for (int q = 0; q < quads; ++q) {
        const uint8_t k = uint8_t(200 - q * 7);
        const V corners[4] = {{-1, -1, {k, k, k, k}, 0, 1}, {1, -1, {k, k, k, k}, 1, 1}, {-1, 1, {k, k, k, k}, 0, 0},
                              {1, 1, {k, k, k, k}, 1, 0}};
        const uint16_t b = uint16_t(vertices.size());
        vertices.insert(vertices.end(), corners, corners + 4);
        for (uint16_t i : {0, 1, 2, 2, 1, 3}) indices.push_back(uint16_t(b + i));
    }
    GLuint vbo = 0, ibo = 0;
    glGenBuffers(1, &vbo);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(V)), vertices.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &ibo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * 2), indices.data(), GL_STATIC_DRAW);
    for (GLuint a : {0u, 1u, 2u}) glEnableVertexAttribArray(a);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(V), reinterpret_cast<void*>(offsetof(V, x)));
    glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(V), reinterpret_cast<void*>(offsetof(V, c)));
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(V), reinterpret_cast<void*>(offsetof(V, u)));
    glViewport(0, 0, width, height);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_DITHER);

    for (size_t s = 0; s < screens.size(); ++s) {
        const int whole = int(screens[s]);
        const double part = screens[s] - whole;
        std::vector<double> ms;
        for (int f = 0; f < frames + 3; ++f) {
            const auto t0 = Clock::now();
            glClearColor(0, 0, 0, 1);
            glDisable(GL_SCISSOR_TEST);
            glClear(GL_COLOR_BUFFER_BIT);
            if (whole > 0) glDrawElements(GL_TRIANGLES, whole * 6, GL_UNSIGNED_SHORT, nullptr);
            if (part > 0.001) {
                glEnable(GL_SCISSOR_TEST);
                glScissor(0, 0, width, std::max(1, int(height * part + 0.5)));
                glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, reinterpret_cast<void*>(whole * 6 * 2));
            }
            glFinish();
            if (f >= 3) ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        }
        out[s] = median(ms);
    }
    glDeleteBuffers(1, &vbo);
    glDeleteBuffers(1, &ibo);
    glDeleteTextures(1, &picture);
    glDeleteFramebuffers(1, &fbo);
    glDeleteTextures(1, &target);
    glDeleteProgram(program);
    glFinish();
    return out;
}

// The floor at any fill, between the measured counts (straight lines; the
// fill cost is linear in pixels).
double floorAt(const std::vector<double>& screens, const std::vector<double>& ms, double fill) {
    if (screens.size() < 2) return ms.empty() ? 0 : ms[0];
    size_t i = 1;
    while (i + 1 < screens.size() && screens[i] < fill) ++i;
    const double t = (fill - screens[i - 1]) / (screens[i] - screens[i - 1]);
    return ms[i - 1] + t * (ms[i] - ms[i - 1]);
}

// --- the walk -----------------------------------------------------------------------------

struct FrameStat {
    double ms;
    int draws, quads;
    double screens;
};

struct Options {
    int width = 640, height = 960;
    std::string script;
    std::string walkName;
    int window = 30;  // frames measured before each shot
};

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
        else {
            fprintf(stderr,
                    "usage: scene_bench --script WALK.txt [--name NAME] [--width W --height H] [--frames N]\n");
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

    const std::vector<double> floorScreens = {0, 1, 2, 3, 4, 6, 8};
    const std::vector<double> floorMs = measureFloor(o.width, o.height, floorScreens, 40);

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

    std::vector<FrameStat> window;  // the frames of the wait before the next command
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
        if (!record) return;
        eng::Renderer& r = director->getRenderer();
        window.push_back(FrameStat{std::chrono::duration<double, std::milli>(t1 - t0).count(), r.drawCallsLastFrame(),
                                   r.quadsLastFrame(), r.coveredPixelsLastFrame() / pixels});
    };

    printf("scene_bench: %s at %dx%d\n", o.walkName.c_str(), o.width, o.height);
    printf("%-34s %8s %6s %6s %8s %9s %7s\n", "screen", "ms", "draws", "quads", "screens", "floor ms", "ratio");
    for (const runner::ScriptCommand& c : script) {
        if (director->isEnded()) break;
        if (c.kind == runner::ScriptCommand::Kind::Shot) {
            const size_t n = std::min<size_t>(window.size(), size_t(o.window));
            std::vector<FrameStat> last(window.end() - long(n), window.end());
            std::vector<double> ms, draws, quads, screens;
            for (const FrameStat& f : last) {
                ms.push_back(f.ms);
                draws.push_back(f.draws);
                quads.push_back(f.quads);
                screens.push_back(f.screens);
            }
            std::string name = o.walkName + "/" + c.file;
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0) name.resize(name.size() - 4);
            const double fill = median(screens), floorMsHere = floorAt(floorScreens, floorMs, fill);
            printf("%-34s %8.2f %6.0f %6.0f %8.2f %9.2f %7.2f\n", name.c_str(), median(ms), median(draws),
                   median(quads), fill, floorMsHere, floorMsHere > 0 ? median(ms) / floorMsHere : 0.0);
            fflush(stdout);
        }
        runner::ScriptPlayer player({c});
        const int frames = runner::scriptFrames({c});
        if (c.kind != runner::ScriptCommand::Kind::Wait && c.kind != runner::ScriptCommand::Kind::Shot) window.clear();
        for (int f = 0; f < frames && !director->isEnded(); ++f)
            frame(player, c.kind == runner::ScriptCommand::Kind::Wait);
    }
    printf("fill floor (raw GLES 2):");
    for (size_t i = 0; i < floorScreens.size(); ++i) printf(" %g screens %.2f ms;", floorScreens[i], floorMs[i]);
    printf("\nscene_bench: the first frame was drawn %.0f ms after the renderer was made\n", firstFrameMs);

    director->setApplication(nullptr);
    eng::Director::destroyInstance();
    app.reset();
    host::setBackend(nullptr);
    return 0;
}
