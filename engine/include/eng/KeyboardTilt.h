#pragma once
// Tilt from the keyboard, for the window build where there is no
// accelerometer: while the left or right arrow is held the device reads as
// tipped by 0.5 g on x. Samples go to the director's input queue at the
// accelerometer's interval (at most one per frame), so they reach the
// listener in the next frame like a real sensor's.
namespace eng {

class KeyboardTilt {
public:
    static constexpr double kTilt = 0.5;  // g on x while an arrow is held

    void setLeft(bool down) { left_ = down; }
    void setRight(bool down) { right_ = down; }
    // Both arrows held cancel out.
    double currentX() const { return (right_ ? kTilt : 0) - (left_ ? kTilt : 0); }

    // Call once per frame with the frame's dt. Queues one sample (x, 0, -1 g,
    // the running time) whenever the interval has passed; answers whether it
    // did. A dt that is not a positive number counts as no time.
    bool update(double dt);
    double time() const { return time_; }

private:
    bool left_ = false, right_ = false;
    double time_ = 0;
    double sinceSample_ = 0;
};

}  // namespace eng
