#pragma once
// The test harness: one object that puts the engine into a known state for a
// test and takes it down afterwards. It gives a fresh director (null
// renderer unless asked otherwise), a temporary writable folder with its own
// settings file, recording audio and message boxes, an optional resource
// root, fixed clocks and seeded random sources, and log capture.
#include <memory>
#include <string>

#include "eng/Director.h"
#include "eng/Log.h"

namespace eng {
class RecordingSoundBackend;
}

namespace eng::testing {

struct HarnessOptions {
    int frameWidth = 320;
    int frameHeight = 480;
    bool egl = false;              // draw for real through EGL (pixel tests)
    std::string resourceRoot;      // "" keeps the default lookup
    bool strictResources = false;  // a missing resource fails the test
    bool quietLog = true;          // keep the log off stderr (it is still captured)
};

class Harness {
public:
    explicit Harness(const HarnessOptions& options = {});
    ~Harness();
    Harness(const Harness&) = delete;
    Harness& operator=(const Harness&) = delete;

    Director* director() const { return Director::getInstance(); }
    // False when EGL was asked for but is not available here.
    bool hasGL() const { return hasGL_; }
    const std::string& writablePath() const { return writable_; }
    RecordingSoundBackend& sound() const { return *sound_; }
    LogCapture& log() { return *log_; }

    // Runs `scene` and steps one frame so it is entered.
    void run(Scene* scene);

    // Puts every engine singleton back to its start state (used by the
    // constructor and destructor; exposed for tests that restart the engine).
    static void resetEngineState();

private:
    HarnessOptions options_;
    std::string writable_;
    bool hasGL_ = false;
    RecordingSoundBackend* sound_ = nullptr;
    std::unique_ptr<LogCapture> log_;
};

}  // namespace eng::testing
