#pragma once
// Random input for the headless runner: what a child does to a phone.
//
// A soak run starts at a screen the walk script has brought the game to (at
// a "shot" line: each marks a screen), and then sends seeded random events:
//
//   tap on something that answers touch   (most events: menu items, buttons,
//                                          draggable tools on screen)
//   tap anywhere, drag (from something on screen to anywhere or onto another
//   thing), two fingers at once, the back and menu keys, a tilt, a pause.
//
// The runner forks one child per seed at each such screen (the game is
// headless on the null renderer there, so a fork copies it whole); each
// child plays its events, then asks the game to check the stored economy.
// A child that crashes, trips a sanitizer or finds a broken invariant fails
// its run, and the script that replays it (the walk up to that screen plus
// the events it sent) is kept in the soak folder.
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "eng/Director.h"
#include "eng/Types.h"
#include "runner/Script.h"

namespace runner {

// A rectangle in design points of something on screen that answers touch.
struct TouchTarget {
    eng::Rect rect;
    bool draggable = false;  // a touch-claiming node rather than a menu item or button
};

// Every visible, enabled menu item and button of the running scene, and every
// visible node registered for touches that is smaller than the window.
std::vector<TouchTarget> findTouchTargets(eng::Director& director);

// The events of one seed, a batch of script commands at a time.
class SoakGenerator {
public:
    explicit SoakGenerator(uint64_t seed) : random_(seed) {}
    // The next event as commands, chosen against what is on screen now.
    std::vector<ScriptCommand> next(eng::Director& director);

private:
    float uniform(float lo, float hi);
    int below(int n);
    eng::Vec2 anywhere(const eng::Size& win);
    eng::Vec2 inside(const eng::Rect& r);

    std::mt19937_64 random_;
};

// One command as a script line ("down 12.5 40 1").
std::string scriptLine(const ScriptCommand& command);

struct SoakOptions {
    std::vector<uint64_t> seeds;  // empty: no soak
    int events = 200;             // per seed and screen
    std::string folder;           // replay scripts and the children's stores
    int parallel = 4;             // children at once
    // Called after each frame a child steps (the runner moves its game clock).
    std::function<void(double seconds)> afterFrame;
};

// Runs the soak children at one screen. `walked` is the walk so far, as
// script text; `screen` names the screen (the shot's name).
class SoakRunner {
public:
    explicit SoakRunner(SoakOptions options) : options_(std::move(options)) {}
    bool enabled() const { return !options_.seeds.empty(); }
    void setAfterFrame(std::function<void(double)> hook) { options_.afterFrame = std::move(hook); }
    // Forks the children for this screen (waits first while too many run).
    void atScreen(eng::Director& director, const std::string& screen, const std::string& walked);
    // Waits for every child; prints the summary; answers whether all passed.
    bool finish();

private:
    struct Child {
        int pid = 0;
        std::string screen;
        uint64_t seed = 0;
        std::string replay;  // the replay script
        std::string result;  // what the child wrote at its end
    };
    void reap(bool block);
    void step(eng::Director& director);
    [[noreturn]] void runChild(eng::Director& director, const Child& child, const std::string& walked);

    SoakOptions options_;
    std::vector<Child> running_;
    int runs_ = 0, failed_ = 0;
    long events_ = 0;
    std::vector<std::string> screensReached_;
    std::vector<std::string> failures_;
};

}  // namespace runner
