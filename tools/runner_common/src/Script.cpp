/*
 * Parses line-based input scripts into commands and plays them against the director frame by
 * frame. Parsing is all or nothing, and errors carry the line number, to which loadScript adds the
 * path. The player's beforeFrame runs ahead of each engine step and starts at most one new command
 * per call. A tap takes two frames and a wait as many as it asks for, and scriptFrames relies on
 * that same timing.
 */
#include "runner/Script.h"

#include <cmath>
#include <fstream>
#include <sstream>

namespace runner {

namespace {

// Bounds the size as well, so 1e6 and beyond is refused along with infinities and NaN.
bool finite(float v) { return std::isfinite(v) && std::fabs(v) < 1e6f; }

}  // namespace

bool parseScript(const std::string& text, std::vector<ScriptCommand>& out, std::string& error) {
    // Emptied first and filled only at the very end, so a failed parse leaves no partial script
    // behind.
    out.clear();
    std::vector<ScriptCommand> commands;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    auto fail = [&](const std::string& message) {
        error = "line " + std::to_string(number) + ": " + message;
        return false;
    };
    while (std::getline(in, line)) {
        ++number;
        // A # cuts the line wherever it stands, so a shot name cannot contain one, and a "#! ..."
        // options line is skipped as a comment.
        if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        // getline leaves the carriage return of a Windows line end, which would otherwise become
        // part of a shot name.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream words(line);
        std::string verb;
        if (!(words >> verb)) continue;
        ScriptCommand c;
        c.line = number;
        if (verb == "tap" || verb == "down" || verb == "move" || verb == "up") {
            c.kind = verb == "tap"    ? ScriptCommand::Kind::Tap
                     : verb == "down" ? ScriptCommand::Kind::Down
                     : verb == "move" ? ScriptCommand::Kind::Move
                                      : ScriptCommand::Kind::Up;
            if (!(words >> c.x >> c.y) || !finite(c.x) || !finite(c.y)) return fail(verb + " needs two numbers: X Y");
            // A tap takes no finger, so a third word is left for the check on extra words below.
            if (c.kind != ScriptCommand::Kind::Tap) {
                std::string pointer;
                if (words >> pointer) {
                    // One digit only: "10" is refused rather than read as finger 1.
                    if (pointer.size() != 1 || pointer[0] < '0' || pointer[0] > '9')
                        return fail(verb + ": the finger is a number from 0 to 9");
                    c.pointer = pointer[0] - '0';
                }
            }
        } else if (verb == "key") {
            std::string which;
            words >> which;
            if (which == "back") c.kind = ScriptCommand::Kind::KeyBack;
            else if (which == "menu") c.kind = ScriptCommand::Kind::KeyMenu;
            else return fail("key needs \"back\" or \"menu\"");
        } else if (verb == "tilt") {
            c.kind = ScriptCommand::Kind::Tilt;
            if (!(words >> c.x >> c.y >> c.z) || !finite(c.x) || !finite(c.y) || !finite(c.z))
                return fail("tilt needs three numbers: X Y Z");
        } else if (verb == "wait") {
            c.kind = ScriptCommand::Kind::Wait;
            long frames = 0;
            // Zero is refused because the player spends a frame on the wait command itself. The
            // range check also makes the narrowing to int lossless.
            if (!(words >> frames) || frames < 1 || frames > 1000000) return fail("wait needs a frame count from 1 to 1000000");
            c.frames = static_cast<int>(frames);
        } else if (verb == "shot") {
            c.kind = ScriptCommand::Kind::Shot;
            // The whole rest of the line is the name, so it may contain spaces; leading and
            // trailing blanks are dropped.
            std::getline(words >> std::ws, c.file);
            while (!c.file.empty() && (c.file.back() == ' ' || c.file.back() == '\t')) c.file.pop_back();
            if (c.file.empty()) return fail("shot needs a file name");
            // Two dots are refused anywhere, even inside a name such as "a..b.png".
            if (c.file.find("..") != std::string::npos || c.file[0] == '/')
                return fail("shot names a file inside the shots folder (no \"..\", not absolute)");
        } else {
            return fail("unknown command \"" + verb + "\"");
        }
        std::string extra;
        if (c.kind != ScriptCommand::Kind::Shot && (words >> extra)) return fail("unexpected \"" + extra + "\"");
        commands.push_back(std::move(c));
    }
    out = std::move(commands);
    return true;
}

bool loadScript(const std::string& path, std::vector<ScriptCommand>& out, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path;
        out.clear();
        return false;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    if (!parseScript(ss.str(), out, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

// Must agree with how beforeFrame spends frames: a tap, "wait 10" and a shot come to 2 + 10 + 1 =
// 13. The total is capped at 100000000 before it is narrowed.
int scriptFrames(const std::vector<ScriptCommand>& commands) {
    long frames = 0;
    for (const auto& c : commands) {
        if (c.kind == ScriptCommand::Kind::Tap) frames += 2;
        else if (c.kind == ScriptCommand::Kind::Wait) frames += c.frames;
        else frames += 1;
    }
    return frames > 100000000 ? 100000000 : static_cast<int>(frames);
}

// Call once before each frame. shot is cleared on entry and gets a name only when a shot command
// is taken, so the caller can test it after each call.
void ScriptPlayer::beforeFrame(eng::Director& director, std::string& shot) {
    shot.clear();
    // Advances on waiting frames too, so the timestamps of later tilts include the time spent
    // waiting.
    clock_ += director.getAnimationInterval();
    // The release uses up this frame and goes ahead of waits and new commands, so a tap's down and
    // up reach the engine in different frames.
    if (tapUpPending_) {
        director.touchUp(0, tapPoint_);
        tapUpPending_ = false;
        return;
    }
    if (waitLeft_ > 0) {
        --waitLeft_;
        return;
    }
    if (next_ >= commands_.size()) return;
    const ScriptCommand& c = commands_[next_++];
    const eng::Vec2 p(c.x, c.y);
    switch (c.kind) {
        case ScriptCommand::Kind::Tap:
            director.touchDown(0, p);
            tapPoint_ = p;
            tapUpPending_ = true;
            break;
        case ScriptCommand::Kind::Down: director.touchDown(c.pointer, p); break;
        case ScriptCommand::Kind::Move: director.touchMove(c.pointer, p); break;
        case ScriptCommand::Kind::Up: director.touchUp(c.pointer, p); break;
        case ScriptCommand::Kind::KeyBack: director.queueBackKey(); break;
        case ScriptCommand::Kind::KeyMenu: director.queueMenuKey(); break;
        case ScriptCommand::Kind::Tilt: {
            eng::Acceleration a;
            a.x = c.x;
            a.y = c.y;
            a.z = c.z;
            a.timestamp = clock_;
            director.queueAcceleration(a);
            break;
        }
        // This frame is the first of the wait: "wait 3" leaves 2 more to count down.
        case ScriptCommand::Kind::Wait: waitLeft_ = c.frames - 1; break;
        case ScriptCommand::Kind::Shot: shot = c.file; break;
    }
}

}  // namespace runner
