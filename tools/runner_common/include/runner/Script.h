#pragma once
// Scripted input for the runners. One command a line; '#' starts a comment.
//   tap X Y          touch down this frame, up the next (2 frames)
//   down X Y [P]     touch down (1 frame); move X Y [P] and up X Y [P]
//                    likewise; P is the finger (pointer id 0..9, default 0)
//   key back         the back key (1 frame); key menu likewise
//   tilt X Y Z       one accelerometer sample in g (1 frame)
//   wait N           N frames without input
//   shot NAME.png    a screenshot of the next frame (1 frame)
// X and Y are design points, origin bottom left (as the layouts use them).
// Every command takes at least one frame, so a script is a frame timeline.
#include <string>
#include <vector>

#include "eng/Director.h"

namespace runner {

struct ScriptCommand {
    enum class Kind { Tap, Down, Move, Up, KeyBack, KeyMenu, Tilt, Wait, Shot };
    Kind kind = Kind::Wait;
    float x = 0, y = 0, z = 0;
    int frames = 1;  // wait only
    int pointer = 0;   // down, move and up
    std::string file;  // shot only
    int line = 0;
};

// False with "line N: message" on the first bad line; `out` is then empty.
bool parseScript(const std::string& text, std::vector<ScriptCommand>& out, std::string& error);
bool loadScript(const std::string& path, std::vector<ScriptCommand>& out, std::string& error);

// Frames the script takes from start to end.
int scriptFrames(const std::vector<ScriptCommand>& commands);

// Plays a script one frame at a time.
class ScriptPlayer {
public:
    explicit ScriptPlayer(std::vector<ScriptCommand> commands = {}) : commands_(std::move(commands)) {}
    // Call before each frame: queues the input due in it. A shot due in it
    // is answered in `shot` (empty when none): take it after the frame.
    void beforeFrame(eng::Director& director, std::string& shot);
    bool done() const { return next_ >= commands_.size() && !tapUpPending_ && waitLeft_ == 0; }

private:
    std::vector<ScriptCommand> commands_;
    size_t next_ = 0;
    bool tapUpPending_ = false;
    eng::Vec2 tapPoint_;
    int waitLeft_ = 0;
    double clock_ = 0;
};

}  // namespace runner
