#pragma once
// The game's clock (eng::Clock) driven by the runner's frames instead of the
// wall clock. The headless runner steps frames of a fixed length as fast as
// it can, so "now" must move by exactly one frame per frame: a push judged
// in clock seconds then takes as long as its frames say, on every machine.
//
// It starts at a whole second (the wall clock's, rounded down), so a given
// script crosses the same second boundaries on every run.
#include <cstdint>

namespace runner {

class FrameClock {
public:
    // Installs itself as eng::Clock's source, starting at `startSeconds`
    // (rounded down to a whole second).
    explicit FrameClock(double startSeconds);
    // Puts the system clock back.
    ~FrameClock();
    FrameClock(const FrameClock&) = delete;
    FrameClock& operator=(const FrameClock&) = delete;

    // One frame of `seconds` has passed.
    void advance(double seconds);
    double now() const;
    int64_t frames() const { return frames_; }

private:
    double start_ = 0;
    double elapsed_ = 0;
    int64_t frames_ = 0;
};

}  // namespace runner
