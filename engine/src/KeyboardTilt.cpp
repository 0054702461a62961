#include "eng/KeyboardTilt.h"

#include <cmath>

#include "eng/Director.h"

namespace eng {

bool KeyboardTilt::update(double dt) {
    if (!(dt > 0) || !std::isfinite(dt)) return false;
    time_ += dt;
    sinceSample_ += dt;
    Director* director = Director::getInstance();
    double interval = director->getAccelerometer()->getInterval();
    // A small tolerance so that an interval equal to the frame time gives a
    // sample every frame despite rounding.
    if (sinceSample_ + 1e-9 < interval) return false;
    // One sample per frame, no catch-up after a long frame.
    sinceSample_ = std::fmod(sinceSample_, interval);
    if (sinceSample_ + 1e-9 >= interval) sinceSample_ = 0;
    director->queueAcceleration({currentX(), 0, -1, time_});
    return true;
}

}  // namespace eng
