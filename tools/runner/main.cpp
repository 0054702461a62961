// Headless runner: the director on an offscreen GLES 2 context at the given
// window size runs the game (or the demo) for a number of frames or a
// scripted input file, writes screenshots (at the end, at chosen frames, at
// every scene change, and where the script asks) and prints the scenes it
// passed through. Frames are 1/60 s long and the game's clock moves with
// them (not with the wall clock), so a run plays the same way everywhere.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "eng/Clock.h"
#include "eng/Director.h"
#include "eng/FileUtils.h"
#include "eng/GLRenderer.h"
#include "eng/Log.h"
#include "eng/Random.h"
#include "eng/Settings.h"
#include "host/HostBackend.h"
#include "runner/App.h"
#include "runner/Capture.h"
#include "runner/FrameClock.h"
#include "runner/Script.h"
#include "runner/Soak.h"

namespace {

// What one run is asked to do. The defaults describe a run with no arguments, and parseAll returns
// to them by assigning a fresh Options() before its second pass.
struct Options {
    int width = 640;
    int height = 960;
    int frames = 120;
    std::string out = "screenshot.png";
    std::string script;
    std::string shotsDir;
    std::set<int> shotFrames;
    bool everyScene = true;  // with a shots folder
    bool demo = false;
    // Kept apart from the number because 0 and negative values are seeds like others, so no value
    // of seed could mean "none given".
    bool seeded = false;
    int seed = 0;
    std::string scene;
    bool exitAnswer = true;  // the answer to the game's exit question
    bool nullRenderer = false;
    bool listTargets = false;  // print what answers touch at each script shot
    double startTime = -1;  // the game clock's start; below 0: the wall clock's
    std::vector<std::pair<std::string, std::string>> settings;  // written before launch
    runner::SoakOptions soak;
};

void usage() {
    fprintf(stderr,
            "usage: hospital_runner [--width W] [--height H] [--frames N] [--out file.png]\n"
            "                       [--script FILE] [--shots-dir DIR] [--shot-at F[,F...]] [--no-scene-shots]\n"
            "                       [--demo] [--seed N] [--scene NAME] [--exit-answer yes|no] [--null-renderer]\n"
            "                       [--start-time SECONDS] [--set KEY=VALUE]... [--list-targets]\n"
            "                       [--soak-seeds N|A-B] [--soak-events N] [--soak-dir DIR] [--soak-parallel P]\n"
            "  --frames N       frames to run (at least the script's length)\n"
            "  --out FILE       screenshot of the last frame\n"
            "  --script FILE    input script: tap/down/move/up X Y, key back|menu, tilt X Y Z, wait N, shot NAME.png\n"
            "  --shots-dir DIR  folder for screenshots at scene changes, --shot-at frames and script shots\n"
            "  --demo           run the demo scene even when the game is built\n"
            "  --seed N         both random sources seeded with N after start-up (a repeatable run)\n"
            "  --scene NAME     after start-up, push the game's scene NAME (card-memory)\n"
            "  --exit-answer A  how the person answers the exit question (default yes)\n"
            "  --null-renderer  draw nothing (no EGL; screenshots are skipped)\n"
            "  --start-time S   the game clock starts at S seconds (whole; it also seeds the game's random\n"
            "                   numbers), so a run picks the same rooms and patients every time\n"
            "  --set KEY=VALUE  writes a setting into the store before the game starts (repeatable)\n"
            "  --list-targets   at each script shot, prints the centre and size of everything that\n"
            "                   answers touch (design points, for aiming a walk's taps)\n"
            "  A script whose first line is \"#! OPTIONS\" carries its own options (read before\n"
            "  the command line's, which win)\n"
            "  --soak-seeds N   at every shot of the script, fork a child per seed (1..N, or A-B) that sends\n"
            "                   random input and checks the stored game (implies --null-renderer)\n"
            "  --soak-events N  events per child (default 200); --soak-dir DIR keeps failing runs' replays\n");
}

// The whole text has to be a number: "12x" stops at the x and is refused, as is an empty string.
// The limits of one thousand million keep the cast to int in range and also catch strtol's clamped
// result on overflow. On failure out keeps its old value.
bool parseInt(const char* s, int& out) {
    char* end = nullptr;
    long v = std::strtol(s, &end, 10);
    if (!s[0] || *end || v < -1000000000L || v > 1000000000L) return false;
    out = static_cast<int>(v);
    return true;
}

// Stops at the first bad argument and may leave o half filled, so the caller must drop it on
// false; --help takes the same way out. Single values overwrite earlier ones, while --shot-at,
// --set and --soak-seeds add to what is there.
bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Moves i onto the value, so the loop's own step then passes it and does not read it as an
        // option. The value is taken as it stands, even when it starts with dashes.
        auto next = [&]() -> const char* {
            if (i + 1 >= argc) {
                fprintf(stderr, "missing value for %s\n", a.c_str());
                return nullptr;
            }
            return argv[++i];
        };
        const char* v = nullptr;
        if (a == "--width" || a == "--height" || a == "--frames") {
            int n = 0;
            if (!(v = next()) || !parseInt(v, n)) {
                fprintf(stderr, "%s needs a whole number\n", a.c_str());
                return false;
            }
            (a == "--width" ? o.width : a == "--height" ? o.height : o.frames) = n;
        } else if (a == "--out") {
            if (!(v = next())) return false;
            o.out = v;
        } else if (a == "--script") {
            if (!(v = next())) return false;
            o.script = v;
        } else if (a == "--shots-dir") {
            if (!(v = next())) return false;
            o.shotsDir = v;
        } else if (a == "--shot-at") {
            if (!(v = next())) return false;
            std::stringstream ss(v);
            // An empty part inside the list, as in "10,,20", reaches parseInt and is refused; a
            // comma at the very end yields no further part, so "10," means frame 10 alone.
            for (std::string part; std::getline(ss, part, ',');) {
                int f = 0;
                if (!parseInt(part.c_str(), f) || f < 1) {
                    fprintf(stderr, "--shot-at needs frame numbers from 1\n");
                    return false;
                }
                o.shotFrames.insert(f);
            }
        } else if (a == "--no-scene-shots") {
            o.everyScene = false;
        } else if (a == "--seed") {
            if (!(v = next()) || !parseInt(v, o.seed)) {
                fprintf(stderr, "--seed needs a whole number\n");
                return false;
            }
            o.seeded = true;
        } else if (a == "--scene") {
            if (!(v = next())) return false;
            o.scene = v;
        } else if (a == "--demo") {
            o.demo = true;
        } else if (a == "--exit-answer") {
            if (!(v = next())) return false;
            const std::string answer = v;
            if (answer != "yes" && answer != "no") {
                fprintf(stderr, "--exit-answer is yes or no\n");
                return false;
            }
            o.exitAnswer = answer == "yes";
        } else if (a == "--null-renderer") {
            o.nullRenderer = true;
        } else if (a == "--list-targets") {
            o.listTargets = true;
        } else if (a == "--start-time") {
            if (!(v = next())) return false;
            char* end = nullptr;
            const double t = std::strtod(v, &end);
            // The range test is written as a negation so that "nan", which strtod accepts, fails
            // it too: each comparison with NaN is false.
            if (!v[0] || *end || !(t >= 0 && t <= 4e9)) {
                fprintf(stderr, "--start-time needs seconds from 0\n");
                return false;
            }
            o.startTime = t;
        } else if (a == "--set") {
            if (!(v = next())) return false;
            const std::string pair = v;
            // Splits at the first '=', so "a=b=c" stores "b=c" under "a". "a=" stores an empty
            // value, and "=b" is refused for want of a key.
            const size_t eq = pair.find('=');
            if (eq == std::string::npos || eq == 0) {
                fprintf(stderr, "--set needs KEY=VALUE\n");
                return false;
            }
            o.settings.emplace_back(pair.substr(0, eq), pair.substr(eq + 1));
        } else if (a == "--soak-seeds") {
            if (!(v = next())) return false;
            const std::string range = v;
            // lo starts at 1 for the short form: "5" gives 1..5, "3-7" gives 3..7. A leading minus
            // counts as the dash, so "-5" leaves an empty left side, which parseInt refuses.
            int lo = 1, hi = 0;
            const size_t dash = range.find('-');
            if (dash == std::string::npos ? !parseInt(range.c_str(), hi)
                                          : !parseInt(range.substr(0, dash).c_str(), lo) ||
                                                !parseInt(range.substr(dash + 1).c_str(), hi)) {
                fprintf(stderr, "--soak-seeds needs N or A-B\n");
                return false;
            }
            // Checked before the loop below fills the list. With lo at least 1 and both ends
            // bounded by parseInt, hi - lo cannot overflow.
            if (lo < 1 || hi < lo || hi - lo > 100000) {
                fprintf(stderr, "--soak-seeds out of range\n");
                return false;
            }
            for (int seed = lo; seed <= hi; ++seed) o.soak.seeds.push_back(static_cast<uint64_t>(seed));
            o.nullRenderer = true;
        } else if (a == "--soak-events" || a == "--soak-parallel") {
            int n = 0;
            if (!(v = next()) || !parseInt(v, n) || n < 1) {
                fprintf(stderr, "%s needs a whole number from 1\n", a.c_str());
                return false;
            }
            (a == "--soak-events" ? o.soak.events : o.soak.parallel) = n;
        } else if (a == "--soak-dir") {
            if (!(v = next())) return false;
            o.soak.folder = v;
        } else if (a == "--help" || a == "-h") {
            return false;
        } else {
            fprintf(stderr, "unknown argument %s\n", a.c_str());
            return false;
        }
    }
    if (o.width <= 0 || o.height <= 0 || o.width > 8192 || o.height > 8192) {
        fprintf(stderr, "window size out of range\n");
        return false;
    }
    // A frame count out of range is pulled to the nearest limit, not refused: --frames 0 runs one
    // frame. The script's length can still raise the total in main.
    if (o.frames < 1) o.frames = 1;
    if (o.frames > 10000000) o.frames = 10000000;
    return true;
}

// The options a script carries on its first line ("#! --start-time 5 ..."),
// split at blanks; none when the line is not such a comment.
std::vector<std::string> scriptOptions(const std::string& path) {
    // A file that cannot be opened yields no options here; main reports it when loadScript fails
    // on the same path.
    std::ifstream in(path);
    std::string first;
    std::vector<std::string> words;
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    if (!std::getline(in, first) || first.rfind("#!", 0) != 0) return words;
    std::stringstream ss(first.substr(2));
    // Quotes have no meaning here, so a carried value cannot contain a blank: --set "a=b c" would
    // fall into three words.
    for (std::string w; ss >> w;) words.push_back(w);
    return words;
}

// Parses the command line, with the script's own options in front of it.
bool parseAll(int argc, char** argv, Options& o) {
    // The first pass checks the command line and finds the script's path; only then can the
    // script's own options be read and everything be parsed again.
    if (!parse(argc, argv, o)) return false;
    if (o.script.empty()) return true;
    const std::vector<std::string> carried = scriptOptions(o.script);
    if (carried.empty()) return true;
    // Every word is tested, values included. The script is already chosen by now, so a carried
    // --script could not change which file was read, and the "--soak" prefix covers all the soak
    // options.
    for (const std::string& w : carried)
        if (w == "--script" || w.rfind("--soak", 0) == 0) {
            fprintf(stderr, "runner: %s cannot be given in a script\n", w.c_str());
            return false;
        }
    // Carried words come first so that later ones overwrite them: --frames 100 in the script and
    // --frames 300 on the command line give 300. A switch such as --demo has no opposite, so once
    // carried it stays on.
    std::vector<std::string> words(carried);
    for (int i = 1; i < argc; ++i) words.push_back(argv[i]);
    // parse starts at index 1, so the program name fills index 0. The other pointers lead into the
    // strings of words, which must stay unchanged until parse returns.
    std::vector<char*> args{argv[0]};
    for (std::string& w : words) args.push_back(w.data());
    // Without this reset the options that add up would count twice: --soak-seeds 1-3 on the
    // command line would give six seeds.
    o = Options();
    return parse(static_cast<int>(args.size()), args.data(), o);
}

// Keeps the slash, so a file name can be appended directly: "a/b.png" gives "a/", and "b.png"
// gives an empty string for the current folder.
std::string folderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

// Exits with 2 when the options, the script or the scene name are wrong, with 1 when the set-up, a
// screenshot or a soak run fails, and with 0 otherwise.
int main(int argc, char** argv) {
    Options o;
    if (!parseAll(argc, argv, o)) {
        usage();
        return 2;
    }
    std::vector<runner::ScriptCommand> script;
    if (!o.script.empty()) {
        std::string error;
        if (!runner::loadScript(o.script, script, error)) {
            fprintf(stderr, "runner: %s\n", error.c_str());
            return 2;
        }
    }
    // Shots go to the shots folder, else beside the final screenshot.
    std::string shots = o.shotsDir.empty() ? folderOf(o.out) : o.shotsDir;
    // File names are appended straight to this, so it needs its slash; left empty it means the
    // current folder.
    if (!shots.empty() && shots.back() != '/') shots += '/';
    if (!shots.empty() && !eng::FileUtils::createDirectories(shots)) {
        fprintf(stderr, "runner: cannot create %s\n", shots.c_str());
        return 1;
    }
    if (!folderOf(o.out).empty()) eng::FileUtils::createDirectories(folderOf(o.out));
    // Asks for o.shotsDir and not shots, because shots also falls back to the folder of --out,
    // which alone should not bring a picture per scene.
    const bool sceneShots = !o.shotsDir.empty() && o.everyScene && !o.nullRenderer;

    // With --out out/end.png and no shots folder, shots is "out/" and the replays go to
    // "out/soak".
    if (o.soak.folder.empty()) o.soak.folder = shots.empty() ? "soak" : shots + "soak";
    // The parsed commands keep only their line numbers; a replay needs the script's text, so the
    // raw lines are read as well.
    std::vector<std::string> scriptLines;
    if (!o.script.empty()) {
        std::ifstream in(o.script);
        for (std::string line; std::getline(in, line);) scriptLines.push_back(line);
    }
    // The script up to and including the line of its n-th shot.
    auto walkedTo = [&](int shotIndex) {
        int seen = 0, line = 0;
        for (const runner::ScriptCommand& c : script)
            if (c.kind == runner::ScriptCommand::Kind::Shot && seen++ == shotIndex) line = c.line;
        std::string text;
        for (int i = 0; i < line && i < static_cast<int>(scriptLines.size()); ++i) text += scriptLines[i] + "\n";
        return text;
    };
    // Takes a copy of o.soak, so the folder has to be settled before this, and the frame hook is
    // handed over later through setAfterFrame.
    runner::SoakRunner soak(o.soak);
    int shotsSeen = 0;

    eng::Director* director = eng::Director::getInstance();
    auto renderer = o.nullRenderer ? eng::createNullRenderer() : eng::createEGLRenderer(o.width, o.height);
    if (!renderer) {
        fprintf(stderr, "runner: no EGL context; cannot draw\n");
        return 1;
    }
    director->setRenderer(std::move(renderer));
    director->setFrameSize(static_cast<float>(o.width), static_cast<float>(o.height));
    director->setAnimationInterval(1.0 / 60);
    // Nobody sits at a headless run: the question is printed and answered
    // as the options say.
    runner::installDesktopHost([&o](const std::string&, const std::string& text) {
        // A "yes" makes the host end the director, which the frame loop notices after the step.
        printf("runner: the game asks \"%s\": %s\n", text.c_str(), o.exitAnswer ? "yes" : "no");
        return o.exitAnswer;
    });
    // From here the game's "now" is the frames' time.
    constexpr double kFrameSeconds = 1.0 / 60;
    // Must exist before the application starts, since the start-up reads the clock for its random
    // seed. It starts on a whole second: --start-time 12.7 begins at 12.
    runner::FrameClock clock(o.startTime >= 0 ? o.startTime : eng::Clock::now());
    if (!o.settings.empty()) {
        eng::Settings& store = eng::Settings::getInstance();
        for (const auto& [key, value] : o.settings) store.setString(key, value);
        // A failed write is only reported; the run goes on with the values set in the store.
        if (!store.flush()) fprintf(stderr, "runner: the settings could not be written\n");
    }
    // Holds clock by reference, so the hook must not be called once clock is gone. A forked child
    // moves its own copy, and the parent's time stands still meanwhile.
    soak.setAfterFrame([&clock](double seconds) { clock.advance(seconds); });

    // Owned here while the director gets a bare pointer, so that pointer is cleared before app is
    // freed.
    std::unique_ptr<eng::Application> app = runner::createApplication(o.demo);
    director->setApplication(app.get());
    if (!director->didFinishLaunching()) {
        fprintf(stderr, "runner: the application did not start\n");
        director->setApplication(nullptr);
        eng::Director::destroyInstance();
        host::setBackend(nullptr);
        return 1;
    }

    // The application seeds from the clock at start-up; a given seed
    // replaces that, so a script meets the same draws on every run.
    if (o.seeded) {
        eng::Random::getInstance().srand48(o.seed);
        // Going through uint32_t keeps a negative seed from being sign-extended: -1 becomes
        // 4294967295, not the largest 64-bit value.
        eng::Random::getInstance().seedU32(static_cast<uint64_t>(static_cast<uint32_t>(o.seed)));
    }

    // A scene nothing in the game opens, pushed over the start scene.
    if (!o.scene.empty()) {
        eng::Scene* scene = runner::sceneByName(o.scene);
        // Null stands for an unknown name and also for a build without the game.
        if (!scene) {
            fprintf(stderr, "runner: no scene named %s\n", o.scene.c_str());
            director->setApplication(nullptr);
            eng::Director::destroyInstance();
            app.reset();
            host::setBackend(nullptr);
            return 2;
        }
        director->pushScene(scene);
    }

    // The player works on its own copy, as walkedTo goes on reading script.
    runner::ScriptPlayer player(script);
    runner::SceneTracker tracker;
    // The longer one wins: a 300-frame script runs whole under --frames 120, and after a 50-frame
    // script 70 more frames pass without input.
    const int total = std::max(o.frames, runner::scriptFrames(script));
    int written = 0, failed = 0;
    // A failed picture does not stop the run, but it is counted and turns the exit code to 1.
    auto shoot = [&](const std::string& path) {
        if (runner::writeScreenshot(director->getRenderer(), path)) ++written;
        else ++failed;
    };

    int frame = 0;
    bool ended = false;
    // Counts from 1, as --shot-at does. Input is queued before the step and pictures are taken
    // after it, so a shot shows the frame its script line stands for.
    for (frame = 1; frame <= total; ++frame) {
        std::string scriptShot;
        player.beforeFrame(*director, scriptShot);
        director->stepFrame(kFrameSeconds);
        // Moved after the step, so frame 1 sees the start time itself and frame 61 sees one second
        // later.
        clock.advance(kFrameSeconds);
        // Leaves before the pictures, so shots due in the ending frame are not taken.
        if (director->isEnded()) {
            ended = true;
            printf("runner: the game ended at frame %d\n", frame);
            break;
        }
        if (tracker.afterFrame(*director)) {
            printf("runner: frame %d: scene %s\n", frame, tracker.current().c_str());
            if (sceneShots) {
                char name[64];
                // The number is the count of scenes so far, padded so that names sort in running
                // order: the third scene's file starts with "003-".
                snprintf(name, sizeof name, "%03zu-", tracker.scenes().size());
                shoot(shots + name + runner::safeFileName(tracker.current()) + ".png");
            }
        }
        if (o.shotFrames.count(frame)) {
            char name[64];
            snprintf(name, sizeof name, "frame-%05d.png", frame);
            shoot(shots + name);
        }
        if (!scriptShot.empty()) {
            if (!o.nullRenderer) shoot(shots + scriptShot);
            if (o.listTargets)
                for (const runner::TouchTarget& t : runner::findTouchTargets(*director))
                    printf("runner: at %s: %s at %.0f %.0f, %.0f x %.0f\n", scriptShot.c_str(),
                           t.draggable ? "draggable" : "button", t.rect.getMidX(), t.rect.getMidY(),
                           t.rect.size.width, t.rect.size.height);
            soak.atScreen(*director, scriptShot, walkedTo(shotsSeen));
            // Has to rise for every script shot, also when no picture is drawn, or walkedTo would
            // hand the next screen the wrong part of the script.
            ++shotsSeen;
        }
    }
    // A loop that ran out leaves frame at total + 1; an ended game keeps the frame it ended at.
    if (!ended) frame = total;

    const bool soakOk = soak.finish();
    // Needs the director's renderer, so it comes before the teardown. A null renderer has no
    // picture to write and counts as success.
    const bool finalOk = o.nullRenderer || runner::writeScreenshot(director->getRenderer(), o.out);
    printf("runner: %d frames at %dx%d, screenshot %s: %s\n", frame, o.width, o.height, o.out.c_str(),
           finalOk ? "written" : "FAILED");
    printf("runner: scenes passed: %s\n", tracker.scenes().empty() ? "(none)" : tracker.path().c_str());
    if (written + failed > 0)
        printf("runner: %d more screenshot(s) in %s%s\n", written, shots.empty() ? "./" : shots.c_str(),
               failed ? " (some FAILED)" : "");

    // The order matters: the tracker's retained scene goes before the director, the director drops
    // its pointer to the application before app is freed, and the host's backend is removed last.
    tracker.reset();
    director->setApplication(nullptr);
    eng::Director::destroyInstance();
    app.reset();
    host::setBackend(nullptr);
    return finalOk && failed == 0 && soakOk ? 0 : 1;
}
