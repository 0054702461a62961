/*
 * Exercises the game with random input in forked copies of the process, started from each screen
 * that a walk reports. Visible touch targets are read from the node tree, a seeded generator turns
 * them into short command batches, and the child logs each batch to a replay script before playing
 * it. The parent limits how many children run at once and judges each by its exit status and a
 * small result file. After the last screen, finish must be called to wait for the remaining
 * children and give the verdict.
 */
#include "runner/Soak.h"

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "eng/ControlButton.h"
#include "eng/FileUtils.h"
#include "eng/Log.h"
#include "eng/Menu.h"
#include "eng/MenuItem.h"
#include "eng/Node.h"
#include "eng/Settings.h"
#include "eng/Touch.h"
#include "host/DesktopHost.h"
#include "host/HostBackend.h"
#include "runner/App.h"
#include "runner/Capture.h"

namespace fs = std::filesystem;

namespace runner {

namespace {

// The node's content rectangle in window points.
eng::Rect worldRect(const eng::Node* node) {
    const eng::Size cs = node->getContentSize();
    // All four corners are mapped because rotation or mirroring can make any of them the extreme.
    // An 80 by 80 node turned by 45 degrees gives a box about 113 on each side.
    const eng::Vec2 corners[] = {node->convertToWorldSpace(eng::Vec2(0, 0)),
                                 node->convertToWorldSpace(eng::Vec2(cs.width, 0)),
                                 node->convertToWorldSpace(eng::Vec2(0, cs.height)),
                                 node->convertToWorldSpace(eng::Vec2(cs.width, cs.height))};
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const eng::Vec2& c : corners) {
        minX = std::min(minX, c.x);
        maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y);
        maxY = std::max(maxY, c.y);
    }
    return eng::Rect(minX, minY, maxX - minX, maxY - minY);
}

// Walks the tree depth first and appends what would answer a touch. menuEnabled carries the state
// of the nearest enclosing menu downwards, as an item is a target only when both it and its menu
// are enabled.
void collect(eng::Node* node, eng::TouchDispatcher* dispatcher, const eng::Size& win, bool menuEnabled,
             std::vector<TouchTarget>& out) {
    // Returning here drops the whole subtree, so children of a hidden node are not offered either.
    if (!node || !node->isVisible()) return;
    bool childrenEnabled = menuEnabled;
    if (auto* menu = dynamic_cast<eng::Menu*>(node)) childrenEnabled = menu->isEnabled();
    const eng::Rect r = worldRect(node);
    // An off-screen or tiny node is no target itself, but its children are still visited, since
    // they may lie outside its rectangle.
    const bool onScreen = r.size.width > 1 && r.size.height > 1 && r.getMaxX() > 0 && r.getMinX() < win.width &&
                          r.getMaxY() > 0 && r.getMinY() < win.height;
    // Leaves out nodes that cover at least nine tenths of the window both ways, such as a
    // full-screen touch layer. A full-width bar still counts if it is low enough.
    const bool small = r.size.width < win.width * 0.9f || r.size.height < win.height * 0.9f;
    if (onScreen && small) {
        // The order of the casts matters: a disabled item or button ends in its own branch and is
        // not tried again as a plain touch delegate.
        if (auto* item = dynamic_cast<eng::MenuItem*>(node)) {
            if (item->isEnabled() && menuEnabled) out.push_back({r, false});
        } else if (auto* button = dynamic_cast<eng::ControlButton*>(node)) {
            if (button->isEnabled()) out.push_back({r, false});
        } else if (auto* delegate = dynamic_cast<eng::TouchDelegate*>(node)) {
            // Having the delegate interface is not enough; only one registered with the dispatcher
            // now counts. These are the targets marked draggable.
            if (dispatcher && dispatcher->isRegistered(delegate)) out.push_back({r, true});
        }
    }
    for (eng::Node* child : node->getChildren()) collect(child, dispatcher, win, childrenEnabled, out);
}

std::string formatFloat(float v) {
    char buffer[32];
    // One decimal matches the rounding in SoakGenerator::next, so a replay reads back the
    // coordinates that were played.
    snprintf(buffer, sizeof buffer, "%.1f", v);
    return buffer;
}

}  // namespace

std::vector<TouchTarget> findTouchTargets(eng::Director& director) {
    std::vector<TouchTarget> targets;
    // Starts with true, so a menu item that has no Menu above it depends on its own flag alone.
    collect(director.getRunningScene(), director.getTouchDispatcher(), director.getWinSize(), true, targets);
    return targets;
}

float SoakGenerator::uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(random_); }
// Gives 0 to n - 1. For n of 1 or less it returns 0 without drawing a random number.
int SoakGenerator::below(int n) { return n <= 1 ? 0 : std::uniform_int_distribution<int>(0, n - 1)(random_); }
eng::Vec2 SoakGenerator::anywhere(const eng::Size& win) {
    return eng::Vec2(uniform(0, win.width), uniform(0, win.height));
}
// The distribution needs its lower bound first, which worldRect ensures by building rectangles
// from sorted minima and maxima.
eng::Vec2 SoakGenerator::inside(const eng::Rect& r) {
    return eng::Vec2(uniform(r.getMinX(), r.getMaxX()), uniform(r.getMinY(), r.getMaxY()));
}

// Returns one complete user action, in which each finger put down is also lifted, so no touch
// carries over into the next batch. The choice depends on the seed and on what is on screen, as
// the targets are looked up afresh on each call.
std::vector<ScriptCommand> SoakGenerator::next(eng::Director& director) {
    using Kind = ScriptCommand::Kind;
    const eng::Size win = director.getWinSize();
    const std::vector<TouchTarget> targets = findTouchTargets(director);
    auto command = [](Kind kind, eng::Vec2 p = {}, int pointer = 0) {
        ScriptCommand c;
        c.kind = kind;
        // Rounded here, before playing, and not just when written out, so the live run and its
        // replay use the same points.
        c.x = std::round(p.x * 10) / 10;
        c.y = std::round(p.y * 10) / 10;
        c.pointer = pointer;
        return c;
    };
    auto pick = [&]() -> eng::Vec2 {
        // With nothing touchable on screen this falls back to a random point in the window.
        return targets.empty() ? anywhere(win) : inside(targets[static_cast<size_t>(below(static_cast<int>(targets.size())))].rect);
    };
    std::vector<ScriptCommand> out;
    // Out of 100 rolls, 45 tap a target, 10 tap anywhere, 17 drag, 6 use two fingers, 5 press
    // back, 2 press menu, 5 tilt and 10 wait. Each limit below is the running total.
    const int roll = below(100);
    if (roll < 45) {
        // A tap on something that answers touch.
        out.push_back(command(Kind::Tap, pick()));
    } else if (roll < 55) {
        out.push_back(command(Kind::Tap, anywhere(win)));
    } else if (roll < 72) {
        // A drag: from something on screen (a draggable one when there is
        // one) to anywhere, or onto another thing, in a few steps.
        std::vector<const TouchTarget*> draggable;
        for (const TouchTarget& t : targets)
            if (t.draggable) draggable.push_back(&t);
        // When something draggable is shown, two drags in three start on one; the rest start
        // wherever pick lands, which may still be a draggable.
        const eng::Vec2 from = !draggable.empty() && below(3) > 0
                                   ? inside(draggable[static_cast<size_t>(below(static_cast<int>(draggable.size())))]->rect)
                                   : pick();
        const eng::Vec2 to = below(2) ? pick() : anywhere(win);
        const int steps = 1 + below(12);
        out.push_back(command(Kind::Down, from));
        // The points are evenly spaced and the last one is the release point: four steps from x 0
        // to x 100 give 25, 50, 75 and 100.
        for (int i = 1; i <= steps; ++i) out.push_back(command(Kind::Move, from + (to - from) * (float(i) / steps)));
        // One drag in ten holds still for 1 to 40 frames before letting go.
        if (below(10) == 0) {
            ScriptCommand wait;
            wait.kind = Kind::Wait;
            wait.frames = 1 + below(40);
            out.push_back(wait);
        }
        out.push_back(command(Kind::Up, to));
    } else if (roll < 78) {
        // Two fingers: one holds, the other taps or drags, released in either order.
        const eng::Vec2 a = pick(), b = pick();
        out.push_back(command(Kind::Down, a, 0));
        out.push_back(command(Kind::Down, b, 1));
        const eng::Vec2 b2 = anywhere(win);
        // Finger 1 goes halfway, finger 0 shifts by up to 20 points each way, then finger 1
        // finishes, so the engine sees moves of two live touches interleaved.
        out.push_back(command(Kind::Move, b + (b2 - b) * 0.5f, 1));
        out.push_back(command(Kind::Move, a + eng::Vec2(uniform(-20, 20), uniform(-20, 20)), 0));
        out.push_back(command(Kind::Move, b2, 1));
        if (below(2)) {
            out.push_back(command(Kind::Up, b2, 1));
            out.push_back(command(Kind::Up, a, 0));
        } else {
            out.push_back(command(Kind::Up, a, 0));
            out.push_back(command(Kind::Up, b2, 1));
        }
    } else if (roll < 83) {
        out.push_back(command(Kind::KeyBack));
    } else if (roll < 85) {
        out.push_back(command(Kind::KeyMenu));
    } else if (roll < 90) {
        ScriptCommand tilt;
        tilt.kind = Kind::Tilt;
        // Two decimals, the precision scriptLine prints for a tilt.
        tilt.x = std::round(uniform(-1.2f, 1.2f) * 100) / 100;
        tilt.y = std::round(uniform(-1.2f, 1.2f) * 100) / 100;
        tilt.z = std::round(uniform(-1.2f, 0.2f) * 100) / 100;
        out.push_back(tilt);
    } else {
        ScriptCommand wait;
        wait.kind = Kind::Wait;
        wait.frames = 1 + below(90);
        out.push_back(wait);
    }
    return out;
}

// Writes a command in the form parseScript accepts, which is what makes the replay file playable.
// Finger 1 moving gives "move 12.5 40.0 1"; finger 0 is written without a number.
std::string scriptLine(const ScriptCommand& c) {
    using Kind = ScriptCommand::Kind;
    const std::string xy = formatFloat(c.x) + " " + formatFloat(c.y);
    const std::string finger = c.pointer ? " " + std::to_string(c.pointer) : "";
    switch (c.kind) {
        case Kind::Tap: return "tap " + xy;
        case Kind::Down: return "down " + xy + finger;
        case Kind::Move: return "move " + xy + finger;
        case Kind::Up: return "up " + xy + finger;
        case Kind::KeyBack: return "key back";
        case Kind::KeyMenu: return "key menu";
        case Kind::Tilt: {
            char buffer[96];
            snprintf(buffer, sizeof buffer, "tilt %.2f %.2f %.2f", c.x, c.y, c.z);
            return buffer;
        }
        case Kind::Wait: return "wait " + std::to_string(c.frames);
        case Kind::Shot: return "shot " + c.file;
    }
    return "";
}

void SoakRunner::atScreen(eng::Director& director, const std::string& screen, const std::string& walked) {
    if (!enabled()) return;
    std::error_code ec;
    fs::create_directories(options_.folder, ec);
    // Everything the game flushed so far is in the store the children copy.
    eng::Settings::getInstance().flush();
    fflush(stdout);
    fflush(stderr);
    // One child is started per seed. When all slots are taken the walk stands still until one is
    // free, and a parallel setting below 1 is treated as 1.
    for (uint64_t seed : options_.seeds) {
        while (static_cast<int>(running_.size()) >= std::max(1, options_.parallel)) reap(true);
        Child child;
        child.screen = screen;
        child.seed = seed;
        std::string stem = screen;
        // The screen may be named after a screenshot: "menu.png" with seed 7 gives
        // "menu-seed7.txt" and "menu-seed7.result".
        if (stem.size() > 4 && stem.compare(stem.size() - 4, 4, ".png") == 0) stem.resize(stem.size() - 4);
        const std::string tag = stem + "-seed" + std::to_string(seed);
        child.replay = options_.folder + "/" + tag + ".txt";
        child.result = options_.folder + "/" + tag + ".result";
        // A result left from an earlier run has to go, or a child that dies before writing its own
        // would be credited with the old one.
        fs::remove(child.result, ec);
        fflush(stdout);  // nothing buffered may be printed twice
        // The child gets a copy of the whole process memory, so it carries on from the very state
        // the walk reached while the walk's own state stays as it was. Only the calling thread
        // exists in the child.
        const pid_t pid = fork();
        if (pid < 0) {
            ENG_ERROR("soak: cannot fork: %s", strerror(errno));
            continue;
        }
        // runChild ends in _exit, so only the parent gets past this line and goes on with the
        // loop.
        if (pid == 0) runChild(director, child, walked);
        child.pid = pid;
        running_.push_back(child);
        ++runs_;
    }
    // A screen reached twice is listed once, though its seeds run again.
    if (std::find(screensReached_.begin(), screensReached_.end(), screen) == screensReached_.end())
        screensReached_.push_back(screen);
}

// Runs in the forked child and does not return. Private storage and a private host have to be in
// place before the first event, because input can make the game save or ask to quit.
void SoakRunner::runChild(eng::Director& director, const Child& child, const std::string& walked) {
    // A store and writable folder of its own, copied from the walk's, so the
    // children and the walk never write over one another.
    const std::string folder = child.replay.substr(0, child.replay.size() - 4) + "-files/";
    std::error_code ec;
    fs::remove_all(folder, ec);
    fs::create_directories(folder, ec);
    eng::FileUtils& files = eng::FileUtils::getInstance();
    // Taken before setWritablePath below, while the path still points to the walk's folder.
    const std::string store = files.getWritablePath() + "settings.xml";
    // A store that does not exist yet only sets ec, and the child then goes on without a copy.
    fs::copy_file(store, folder + "settings.xml", fs::copy_options::overwrite_existing, ec);
    files.setWritablePath(folder);
    eng::Settings::getInstance().setPath(folder + "settings.xml");
    // The host's exit confirmation is answered "stay": a back key must not
    // end the run early (the phone's dialog keeps the game on a "no").
    auto host = std::make_unique<host::DesktopHost>();
    host->setExitAsker([](const std::string&, const std::string&) { return false; });
    host->setExitHandler([] {});
    host::setBackend(std::move(host));

    std::ofstream replay(child.replay, std::ios::trunc);
    // A walk's own runner options ("#! ..." on its first line) stay the
    // replay's first line, so the replay starts the game the same way.
    std::string options, walk = walked;
    // A walk of "#! x" followed by "tap 1 2" is split into those two parts. If the options line is
    // all there is, the walk part becomes empty.
    if (walk.rfind("#!", 0) == 0) {
        const size_t end = walk.find('\n');
        options = walk.substr(0, end == std::string::npos ? walk.size() : end) + "\n";
        walk = end == std::string::npos ? std::string() : walk.substr(end + 1);
    }
    replay << options << "# Soak run: the walk to " << child.screen << ", then seed " << child.seed
           << "'s events.\n"
           << "# Replay: hospital_runner --script " << child.replay << "\n"
           << walk << "# --- random input from here ---\n";
    replay.flush();

    SoakGenerator generator(child.seed);
    SceneTracker tracker;
    long sent = 0;
    bool ended = false;
    // An event here is one batch from the generator, so a drag of many moves counts once.
    for (int e = 0; e < options_.events && !ended; ++e) {
        std::vector<ScriptCommand> batch = generator.next(director);
        // Logged and flushed before it is played, so after a crash the file already holds the
        // input that led to it.
        for (const ScriptCommand& c : batch) replay << scriptLine(c) << "\n";
        replay.flush();
        ScriptPlayer player(batch);
        std::string shot;
        while (!player.done()) {
            player.beforeFrame(director, shot);
            step(director);
            tracker.afterFrame(director);
            // Checked after each frame, so a batch is abandoned as soon as the director has ended
            // and no further frame is stepped.
            if (director.isEnded()) {
                ended = true;
                break;
            }
        }
        ++sent;
    }
    // Let the last actions and timers run out.
    for (int i = 0; i < 120 && !ended; ++i) {
        step(director);
        tracker.afterFrame(director);
        ended = director.isEnded();
    }
    // Problems found in the stored game make the exit status 3 instead of 0, which reap counts as
    // a failure even though nothing crashed.
    std::vector<std::string> problems;
#ifdef HOSPITAL_HAS_GAME
    problems = checkStoredGame();
#endif
    // Each line starts with a word that reap looks for: events, scenes or problem. The two sides
    // must keep the same prefixes.
    std::ofstream result(child.result, std::ios::trunc);
    result << "events " << sent << "\n";
    result << "scenes " << (tracker.scenes().empty() ? std::string("(none)") : tracker.path()) << "\n";
    for (const std::string& p : problems) result << "problem " << p << "\n";
    // _exit runs no destructors and flushes no stdio buffers, so the file is closed, the scene
    // released and stdout flushed by hand.
    result.close();
    tracker.reset();
    fflush(stdout);
    // Straight out: the walk's process owns the engine and its files.
    _exit(problems.empty() ? 0 : 3);
}

// The step is fixed and not measured, so a slow machine or many parallel children do not change
// the frame times the game sees. The optional hook gets the same value.
void SoakRunner::step(eng::Director& director) {
    constexpr double kFrameSeconds = 1.0 / 60;
    director.stepFrame(kFrameSeconds);
    if (options_.afterFrame) options_.afterFrame(kFrameSeconds);
}

// Collects finished children and reports on them. With block it waits for the first child in the
// list, even if a later one ends sooner, and returns after that one. Without it, it polls the
// whole list and leaves running children in place.
void SoakRunner::reap(bool block) {
    for (auto it = running_.begin(); it != running_.end();) {
        int status = 0;
        // Zero comes back only under WNOHANG, for a child that is still running. A negative result
        // goes on and is reported as "lost".
        const pid_t done = waitpid(it->pid, &status, block ? 0 : WNOHANG);
        if (done == 0) {
            ++it;
            continue;
        }
        std::ifstream in(it->result);
        std::string line, scenes;
        std::vector<std::string> problems;
        long events = 0;
        // A child that crashed has usually written no result file; nothing is read then, and its
        // events count as 0.
        while (std::getline(in, line)) {
            // The offset skips the prefix: "events 200" yields 200 from position 7.
            if (line.rfind("events ", 0) == 0) events = std::atol(line.c_str() + 7);
            else if (line.rfind("scenes ", 0) == 0) scenes = line.substr(7);
            else if (line.rfind("problem ", 0) == 0) problems.push_back(line.substr(8));
        }
        events_ += events;
        // done is tested first because status says nothing about the child when waitpid fails.
        const bool ok = done > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (ok) {
            printf("soak: %s seed %llu: %ld events, passed %s\n", it->screen.c_str(),
                   static_cast<unsigned long long>(it->seed), events, scenes.c_str());
            std::error_code ec;
            // A passing run removes its files; a failing one keeps them, so its replay can be run
            // and its store inspected.
            fs::remove(it->replay, ec);
            fs::remove(it->result, ec);
            fs::remove_all(it->replay.substr(0, it->replay.size() - 4) + "-files/", ec);
        } else {
            ++failed_;
            std::string why;
            // The cases go from no status at all, to death by a signal, to a plain non-zero exit
            // such as "exit 3" for a bad stored game.
            if (done < 0) why = "lost";
            else if (WIFSIGNALED(status)) why = "crashed (signal " + std::to_string(WTERMSIG(status)) + ")";
            else why = "exit " + std::to_string(WEXITSTATUS(status));
            for (const std::string& p : problems) why += "; " + p;
            const std::string line = it->screen + " seed " + std::to_string(it->seed) + ": " + why +
                                     "; replay with --script " + it->replay;
            printf("soak: FAILED %s\n", line.c_str());
            failures_.push_back(line);
        }
        // erase gives the next valid position, so the loop must not advance the iterator itself.
        it = running_.erase(it);
        if (!block) continue;
        return;
    }
}

// Waits for the children still running, prints the totals and returns true only if no run failed.
// A runner with soaking turned off passes at once and prints nothing.
bool SoakRunner::finish() {
    if (!enabled()) return true;
    while (!running_.empty()) reap(true);
    std::string screens;
    for (const std::string& s : screensReached_) screens += (screens.empty() ? "" : ", ") + s;
    printf("soak: %d runs, %d failed, %ld events, %zu screens: %s\n", runs_, failed_, events_,
           screensReached_.size(), screens.c_str());
    return failed_ == 0;
}

}  // namespace runner
