#pragma once
// Wall-clock time for seeding, daily rewards and bonus timers. Tests replace
// the source to make "now" whatever they need. The frame clock is separate
// (the director measures frames on a monotonic clock).
#include <cstdint>
#include <functional>

namespace eng {

class Clock {
public:
    // Whole seconds since the epoch (rounded down).
    static int64_t time();
    // Seconds since the epoch, with the fraction.
    static double now();

    // Answers seconds since the epoch; replaces the system clock.
    static void setTimeSource(std::function<double()> source);
    // A clock that stands still at `seconds` (tests move it by calling again).
    static void setFixedTime(double seconds);
    static void resetTimeSource();  // back to the system clock
    static void resetForTests() { resetTimeSource(); }
};

}  // namespace eng
