#pragma once
// Shared pieces of the timing tests: a fixture with a running scene, frame
// numbering relative to a start point, and nodes that record when their
// timers and updates fire.
#include <functional>
#include <string>
#include <vector>

#include "eng/ActionManager.h"
#include "eng/Actions.h"
#include "eng/Director.h"
#include "eng/Node.h"
#include "eng/Scheduler.h"
#include "support/EngineFixture.h"

namespace timingtest {

constexpr double kFrame = 1.0 / 60;

class TimingTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        scene = runEmptyScene();
        markStart();
    }

    // Frames are counted from here: the first frame stepped after this call
    // is frame 1.
    void markStart() { base = director->getFrameCount(); }
    int frameNow() const { return static_cast<int>(director->getFrameCount() - base); }
    void step(int frames = 1, double dt = kFrame) { director->runFrames(frames, dt); }

    eng::Scene* scene = nullptr;
    uint64_t base = 0;
};

// A node that records the frames (and the dt) at which its timers fire.
// Every instance writes into its own log; `journal`, when set, gets a line
// per call so tests can check the order between nodes.
struct Recorder : eng::Node {
    struct Firing {
        int frame;
        float dt;
    };
    std::function<int()> frameNow;
    std::vector<Firing> ticks;    // tick()
    std::vector<Firing> others;   // other()
    std::vector<Firing> updates;  // update()
    std::vector<std::string>* journal = nullptr;
    std::string name;
    std::function<void(Recorder*)> onTick;
    std::function<void(Recorder*)> onUpdate;
    bool* destroyed = nullptr;

    static Recorder* make(std::function<int()> frameNow, const std::string& name = "") {
        auto* r = new Recorder();
        r->frameNow = std::move(frameNow);
        r->name = name;
        r->autorelease();
        return r;
    }
    ~Recorder() override {
        if (destroyed) *destroyed = true;
    }
    void tick(float dt) {
        ticks.push_back({frameNow(), dt});
        if (journal) journal->push_back(name + ".tick");
        if (onTick) onTick(this);
    }
    void other(float dt) {
        others.push_back({frameNow(), dt});
        if (journal) journal->push_back(name + ".other");
    }
    void update(float dt) override {
        updates.push_back({frameNow(), dt});
        if (journal) journal->push_back(name + ".update");
        if (onUpdate) onUpdate(this);
    }

    std::vector<int> tickFrames() const {
        std::vector<int> out;
        for (const auto& f : ticks) out.push_back(f.frame);
        return out;
    }
};

}  // namespace timingtest
