// The window build: the game (or the demo) in a portrait, phone-shaped SDL2
// window with an OpenGL ES 2 context.
//   mouse            touch (pointer 0); touch-screen fingers get ids from 1
//   Escape/Backspace the back key; F1 the menu key
//   arrow keys       tilt: +-0.5 g on x (left/right) and y (up/down)
//   focus lost/back  the application goes to the background / foreground
// The back key's exit question is a message box (Leave / Stay).
// The design resolution follows the window's aspect at launch (320 points
// wide); a later resize keeps it and fits it into the window with bars.
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "SdlPlatform.h"
#include "eng/Director.h"
#include "eng/FileUtils.h"
#include "eng/Log.h"
#include "eng/Sound.h"
#include "host/HostBackend.h"
#include "runner/App.h"
#include "runner/Capture.h"
#include "runner/Script.h"

namespace {

// The command line's settings, filled by parse(). The exit question's callback in main() refers to
// this object, so it has to live as long as that callback can be called.
struct Options {
    // In window units, not pixels: on a high-DPI display the drawable can be larger.
    int width = 360;
    int height = 640;
    int frames = 0;  // 0: until the window closes or the game ends
    std::string screenshot;
    std::string script;
    bool fast = false;  // no frame pacing (tests)
    bool demo = false;
    bool mute = false;
    int exitAnswer = -1;  // -1: ask the person in a message box; 0 no, 1 yes
};

void usage() {
    fprintf(stderr,
            "usage: hospital_play [--width W] [--height H] [--frames N] [--screenshot FILE] [--script FILE]\n"
            "                     [--fast] [--mute] [--demo] [--exit-answer yes|no]\n"
            "  --frames N         quit after N frames (default: run until closed)\n"
            "  --screenshot FILE  write the last frame drawn to FILE (PNG)\n"
            "  --script FILE      scripted input, as for hospital_runner\n"
            "  --fast             do not wait for the frame interval\n"
            "  --exit-answer A    answer the exit question with A instead of asking\n");
}

// Accepts a whole number from 0 to 100000000 and leaves out untouched otherwise. The end check
// refuses "12px", the first-character check refuses an empty string, and the upper limit keeps the
// cast to int from overflowing.
bool parseInt(const char* s, int& out) {
    char* end = nullptr;
    long v = std::strtol(s, &end, 10);
    if (!s[0] || *end || v < 0 || v > 100000000L) return false;
    out = static_cast<int>(v);
    return true;
}

// False makes main() print the usage and exit with 2; --help takes the same path, only without the
// "unknown argument" message.
bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Takes the following argument as a value and moves i past it, so the loop does not read
        // it again as an option. At the end of the line it gives nullptr.
        auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        const char* v = nullptr;
        if (a == "--width" || a == "--height" || a == "--frames") {
            int n = 0;
            if (!(v = next()) || !parseInt(v, n)) {
                fprintf(stderr, "%s needs a whole number\n", a.c_str());
                return false;
            }
            (a == "--width" ? o.width : a == "--height" ? o.height : o.frames) = n;
        } else if (a == "--screenshot") {
            if (!(v = next())) return false;
            o.screenshot = v;
        } else if (a == "--script") {
            if (!(v = next())) return false;
            o.script = v;
        } else if (a == "--fast") {
            o.fast = true;
        } else if (a == "--mute") {
            o.mute = true;
        } else if (a == "--demo") {
            o.demo = true;
        } else if (a == "--exit-answer") {
            // A missing value becomes an empty string, which the check below refuses like any
            // other wrong answer.
            const std::string answer = (v = next()) ? v : "";
            if (answer != "yes" && answer != "no") {
                fprintf(stderr, "--exit-answer is yes or no\n");
                return false;
            }
            o.exitAnswer = answer == "yes" ? 1 : 0;
        } else {
            if (a != "--help" && a != "-h") fprintf(stderr, "unknown argument %s\n", a.c_str());
            return false;
        }
    }
    // Checked after the loop, so it covers the values whatever order the options came in. parseInt
    // lets 0 through, which is fine for --frames but is caught here for a width or height.
    if (o.width < 64 || o.height < 64 || o.width > 8192 || o.height > 8192) {
        fprintf(stderr, "window size out of range\n");
        return false;
    }
    return true;
}

// Window events to director input. Points: window coordinates -> drawable
// pixels -> view points (top-left origin) -> GL points.
class InputMapper {
public:
    // Neither pointer is owned; both must stay valid for as long as events are handled.
    InputMapper(SDL_Window* window, eng::Director* director) : window_(window), director_(director) {}

    eng::Vec2 toGL(float windowX, float windowY) const {
        int ww = 1, wh = 1, pw = 1, ph = 1;
        SDL_GetWindowSize(window_, &ww, &wh);
        SDL_GL_GetDrawableSize(window_, &pw, &ph);
        // Mouse positions come in window units, the frame is in pixels. With a 360-unit window and
        // a 720-pixel drawable, x = 90 becomes 180. The max keeps a zero window size from dividing
        // by zero.
        const float px = windowX * static_cast<float>(pw) / std::max(1, ww);
        const float py = windowY * static_cast<float>(ph) / std::max(1, wh);
        // Through the letterbox fit once the window was resized.
        return director_->convertToGL(director_->convertFrameToView(eng::Vec2(px, py)));
    }

    // SDL gives finger positions as fractions of the window, so they are scaled to window units
    // first: 0.5 across a 360-unit window is 180. From there they take the same path as the mouse.
    eng::Vec2 fingerToGL(float nx, float ny) const {
        int ww = 1, wh = 1;
        SDL_GetWindowSize(window_, &ww, &wh);
        return toGL(nx * ww, ny * wh);
    }

    // At launch the frame chooses the design size; later sizes keep it
    // (a phone's screen never changes) and fit it in with bars.
    void resize() {
        int pw = 0, ph = 0;
        SDL_GL_GetDrawableSize(window_, &pw, &ph);
        // An empty drawable is ignored; otherwise it could become the design size, or squeeze the
        // view to nothing.
        if (pw <= 0 || ph <= 0) return;
        if (!launched_) {
            director_->setFrameSize(static_cast<float>(pw), static_cast<float>(ph));
            launched_ = true;
        } else {
            director_->resizeFrame(static_cast<float>(pw), static_cast<float>(ph));
        }
    }

    // Answers false when the run should stop.
    bool handle(const SDL_Event& e) {
        switch (e.type) {
            case SDL_QUIT: return false;
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_SIZE_CHANGED: resize(); break;
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                    case SDL_WINDOWEVENT_MINIMIZED:
                        // Losing focus and being minimized can both be reported for one departure.
                        // The flag makes the director hear of it once, and likewise of the return.
                        if (!background_) {
                            background_ = true;
                            // Forgets the held button, so later motion or release events are not
                            // passed on as pointer 0 until a new press.
                            mouseDown_ = false;
                            director_->didEnterBackground();
                        }
                        break;
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                    case SDL_WINDOWEVENT_RESTORED:
                        if (background_) {
                            background_ = false;
                            director_->willEnterForeground();
                        }
                        break;
                    default: break;
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
                // Mouse events that SDL makes up from touches are skipped, since the finger events
                // below already deliver them. Only the left button acts as a touch.
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
                mouseDown_ = true;
                director_->touchDown(0, toGL(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) break;
                director_->touchMove(0, toGL(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
                break;
            case SDL_MOUSEBUTTONUP:
                // A release is passed on only if its press was, for example not when the button
                // went down before focus was lost.
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !mouseDown_) break;
                mouseDown_ = false;
                director_->touchUp(0, toGL(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
                break;
            case SDL_FINGERDOWN: {
                // Each contact gets a fresh id that is not used again during the run. SDL's own
                // finger ids are mapped to these, and since counting starts at 1 they never meet
                // the mouse's pointer 0.
                const int id = nextFinger_++;
                fingers_[e.tfinger.fingerId] = id;
                director_->touchDown(id, fingerToGL(e.tfinger.x, e.tfinger.y));
                break;
            }
            case SDL_FINGERMOTION: {
                auto it = fingers_.find(e.tfinger.fingerId);
                if (it != fingers_.end()) director_->touchMove(it->second, fingerToGL(e.tfinger.x, e.tfinger.y));
                break;
            }
            case SDL_FINGERUP: {
                auto it = fingers_.find(e.tfinger.fingerId);
                // A finger whose press was not seen here has no id, so its release is dropped.
                if (it == fingers_.end()) break;
                director_->touchUp(it->second, fingerToGL(e.tfinger.x, e.tfinger.y));
                fingers_.erase(it);
                break;
            }
            case SDL_KEYDOWN:
                // Holding a key makes SDL repeat the event; only the first press counts, so one
                // long press is one back or menu key.
                if (e.key.repeat) break;
                switch (e.key.keysym.sym) {
                    case SDLK_ESCAPE:
                    case SDLK_BACKSPACE:
                    case SDLK_AC_BACK: director_->queueBackKey(); break;
                    case SDLK_F1:
                    case SDLK_MENU: director_->queueMenuKey(); break;
                    default: break;
                }
                break;
            default: break;
        }
        return true;
    }

    // One tilt sample per accelerometer interval, from the arrow keys held.
    void tilt(double now) {
        const double interval = director_->getAccelerometer()->getInterval();
        // Called every frame but samples only when the interval has passed. The next interval
        // counts from this sample, so after a slow frame there is one sample, not a burst to catch
        // up.
        if (now - lastSample_ < interval) return;
        lastSample_ = now;
        const Uint8* keys = SDL_GetKeyboardState(nullptr);
        eng::Acceleration a;
        // Opposite keys cancel out: right alone gives 0.5, left alone -0.5, both 0.
        a.x = 0.5 * ((keys[SDL_SCANCODE_RIGHT] ? 1 : 0) - (keys[SDL_SCANCODE_LEFT] ? 1 : 0));
        a.y = 0.5 * ((keys[SDL_SCANCODE_UP] ? 1 : 0) - (keys[SDL_SCANCODE_DOWN] ? 1 : 0));
        a.z = -1.0;
        a.timestamp = now;
        director_->queueAcceleration(a);
    }

private:
    SDL_Window* window_;
    eng::Director* director_;
    bool mouseDown_ = false;
    bool background_ = false;
    bool launched_ = false;
    std::map<SDL_FingerID, int> fingers_;
    int nextFinger_ = 1;
    // Far in the past, so the first call to tilt() samples at once.
    double lastSample_ = -1e9;
};

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!parse(argc, argv, o)) {
        usage();
        return 2;
    }
    std::vector<runner::ScriptCommand> script;
    // The script is read before SDL starts, so a bad one ends the run with nothing to tear down.
    if (!o.script.empty()) {
        std::string error;
        if (!runner::loadScript(o.script, script, error)) {
            fprintf(stderr, "play: %s\n", error.c_str());
            return 2;
        }
    }

    // The engine draws through libGLESv2; an EGL context on X11 is what that
    // library dispatches to everywhere.
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
    SDL_SetHint(SDL_HINT_OPENGL_ES_DRIVER, "1");
    // No mouse events made from touches; handle() also filters them by their device id.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        fprintf(stderr, "play: no display (%s); use hospital_runner to play headless\n", SDL_GetError());
        return 3;
    }
    // These attributes must be set before the window is created, because they decide the pixel
    // format it gets.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_Window* window = SDL_CreateWindow("Pretend Hospital", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width,
                                          o.height, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) {
        fprintf(stderr, "play: cannot open a window (%s)\n", SDL_GetError());
        SDL_Quit();
        return 3;
    }
    SDL_GLContext gl = SDL_GL_CreateContext(window);
    if (!gl) {
        fprintf(stderr, "play: no OpenGL ES 2 context (%s)\n", SDL_GetError());
        SDL_DestroyWindow(window);
        SDL_Quit();
        return 3;
    }
    // With 1 the swap waits for the display's refresh, which would hold back --fast.
    SDL_GL_SetSwapInterval(o.fast ? 0 : 1);

    auto contextOwned = std::make_unique<play::SdlGLContext>(window, gl);
    // Ownership moves into the renderer on the next line, but the loop still needs the context to
    // register screenshot hooks. The pointer is good only while the renderer keeps the context.
    play::SdlGLContext* context = contextOwned.get();
    auto renderer = eng::createGLRenderer(std::move(contextOwned));
    if (!renderer) {
        fprintf(stderr, "play: the renderer does not start on this context\n");
        SDL_GL_DeleteContext(gl);
        SDL_DestroyWindow(window);
        SDL_Quit();
        return 1;
    }

    eng::Director* director = eng::Director::getInstance();
    director->setRenderer(std::move(renderer));
    InputMapper input(window, director);
    // The first call sets the design size from the drawable, so it comes before the application
    // launches and lays out its first scene.
    input.resize();
    director->setAnimationInterval(1.0 / 60);
    if (!o.mute) {
        // When open() returns nullptr no backend is set and the game still runs.
        if (auto mixer = play::SdlMixerBackend::open()) eng::SoundEngine::getInstance().setBackend(std::move(mixer));
    }
    // The back key's question, as the phone's exit dialog asks it.
    runner::installDesktopHost([&o, window](const std::string& title, const std::string& text) {
        // A preset answer is printed and returned at once, so an unattended run is not stopped by
        // a modal box.
        if (o.exitAnswer >= 0) {
            printf("play: the game asks \"%s\": %s\n", text.c_str(), o.exitAnswer ? "yes" : "no");
            return o.exitAnswer == 1;
        }
        return play::askYesNo(window, title, text);
    });

    std::unique_ptr<eng::Application> app = runner::createApplication(o.demo);
    // The director gets a plain pointer; app keeps ownership and is released only after the
    // director is gone.
    director->setApplication(app.get());
    int rc = 0;
    if (!director->didFinishLaunching()) {
        fprintf(stderr, "play: the application did not start\n");
        // No early return: with rc at 1 the loop is skipped and the common teardown at the end
        // still runs.
        rc = 1;
    }

    runner::ScriptPlayer player(script);
    runner::SceneTracker tracker;
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    auto last = start;
    int frames = 0;
    bool screenshotWritten = false;
    auto seconds = [](Clock::duration d) { return std::chrono::duration<double>(d).count(); };

    bool running = rc == 0;
    while (running) {
        SDL_Event e;
        // The queue is emptied before each frame, even after a quit event, so the frame sees all
        // input that has arrived.
        while (SDL_PollEvent(&e))
            if (!input.handle(e)) running = false;
        if (!running) break;

        const auto now = Clock::now();
        input.tilt(seconds(now - start));
        std::string scriptShot;
        // May fill scriptShot with a path when the script wants a picture of this frame.
        player.beforeFrame(*director, scriptShot);
        // frames is raised only after the main loop call, hence the + 1: with --frames 3 this is
        // true when frames is 2.
        const bool lastFrame = o.frames > 0 && frames + 1 >= o.frames;
        const bool drawing = director->isAnimating();
        if (drawing && (lastFrame || !scriptShot.empty()) && (!o.screenshot.empty() || !scriptShot.empty())) {
            const std::string path = !scriptShot.empty() ? scriptShot : o.screenshot;
            // Registered before mainLoop(), since the picture has to be taken between drawing and
            // swap. path and lastFrame are copied because they end with this pass of the loop,
            // which the hook may outlive; what it holds by reference lives outside the loop.
            context->beforeNextSwap([&, path, lastFrame] {
                const bool ok = runner::writeScreenshot(director->getRenderer(), path);
                if (lastFrame && path == o.screenshot) screenshotWritten = ok;
                printf("play: screenshot %s: %s\n", path.c_str(), ok ? "written" : "FAILED");
            });
        }
        // The step is the time from the start of the previous frame to the start of this one, so
        // it includes drawing and sleeping.
        director->mainLoop(seconds(now - last));
        last = now;
        ++frames;
        if (tracker.afterFrame(*director)) printf("play: frame %d: scene %s\n", frames, tracker.current().c_str());
        if (director->isEnded()) {
            printf("play: the game ended\n");
            break;
        }
        if (o.frames > 0 && frames >= o.frames) break;

        // Frame pacing; while stopped (in the background) events are still
        // pumped, a little more slowly.
        const double interval = drawing ? director->getAnimationInterval() : 0.05;
        // --fast skips the wait only while drawing; in the background it still sleeps, so the loop
        // does not spin.
        if (!o.fast || !drawing) {
            // Only the rest of the interval is slept: at 1/60 s, a frame that took 5 ms leaves
            // about 11.7 ms. A wait for the display inside the swap counts as time spent.
            const double spent = seconds(Clock::now() - now);
            if (spent < interval) std::this_thread::sleep_for(std::chrono::duration<double>(interval - spent));
        }
    }
    printf("play: %d frames; scenes passed: %s\n", frames, tracker.scenes().empty() ? "(none)" : tracker.path().c_str());
    // A requested picture that was not written turns a good run into status 1.
    if (!o.screenshot.empty() && !screenshotWritten && rc == 0) {
        fprintf(stderr, "play: the screenshot %s was not written\n", o.screenshot.c_str());
        rc = 1;
    }

    tracker.reset();
    // The director lets go of the application before either is destroyed, and the renderer goes
    // with its GL context still alive, since that is deleted further down.
    director->setApplication(nullptr);
    eng::Director::destroyInstance();
    app.reset();
    // Dropped before SDL_Quit(), because the mixer backend's destructor still calls SDL_mixer and
    // SDL.
    eng::SoundEngine::getInstance().setBackend(nullptr);
    host::setBackend(nullptr);
    SDL_GL_DeleteContext(gl);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return rc;
}
