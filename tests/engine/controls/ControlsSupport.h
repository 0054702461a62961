#pragma once
// Shared pieces of the control tests: readable case names, an event journal
// target, a "floor" layer that records the touches nothing above it claimed,
// textures of a given size, and touch scripts stepped through the director.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "eng/ControlButton.h"
#include "eng/Director.h"
#include "eng/Node.h"
#include "eng/Texture2D.h"
#include "support/EngineFixture.h"

namespace controlstest {

using Journal = std::vector<std::string>;

inline std::string caseName(const char* what) {
    std::string out;
    bool upper = true;
    for (const char* p = what; p && *p; ++p) {
        unsigned char c = static_cast<unsigned char>(*p);
        if (std::isalnum(c)) {
            out += static_cast<char>(upper ? std::toupper(c) : c);
            upper = false;
        } else if (c != '\'') {
            upper = true;
        }
    }
    return out.empty() ? "Unnamed" : out;
}

// INSTANTIATE_TEST_SUITE_P(..., controlstest::ByWhat());
struct ByWhat {
    template <class Param>
    std::string operator()(const ::testing::TestParamInfo<Param>& info) const {
        return caseName(info.param.what);
    }
};

#define CONTROLSTEST_PRINT_BY_WHAT(Case) \
    [[maybe_unused]] inline void PrintTo(const Case& c, std::ostream* os) { *os << '"' << c.what << '"'; }

inline std::string eventName(unsigned event) {
    using E = eng::ControlEvent;
    switch (event) {
        case E::TouchDown: return "down";
        case E::DragInside: return "drag-inside";
        case E::DragOutside: return "drag-outside";
        case E::DragEnter: return "drag-enter";
        case E::DragExit: return "drag-exit";
        case E::TouchUpInside: return "up-inside";
        case E::TouchUpOutside: return "up-outside";
        case E::TouchCancel: return "cancel";
        case E::ValueChanged: return "value-changed";
        default: return "event?" + std::to_string(event);
    }
}

// A target object (not a node) for the member-function form of the handlers.
class EventTarget : public eng::Ref {
public:
    static EventTarget* create(Journal& journal) {
        auto* t = new EventTarget(journal);
        t->autorelease();
        return t;
    }
    explicit EventTarget(Journal& journal) : journal(journal) {}
    void onEvent(eng::Ref* sender, unsigned event) {
        journal.push_back(eventName(event));
        lastSender = sender;
        if (then) then(sender, event);
    }
    Journal& journal;
    eng::Ref* lastSender = nullptr;
    std::function<void(eng::Ref*, unsigned)> then;  // runs inside the call
};

// A swallowing targeted layer below every control (priority 0): it records
// the touches that reach it, i.e. that no control claimed.
class FloorLayer : public eng::Layer {
public:
    static FloorLayer* create(Journal& journal, int priority = 0) {
        auto* layer = new FloorLayer(journal);
        layer->init();
        layer->setTouchMode(eng::TouchMode::Targeted);
        layer->setTouchPriority(priority);
        layer->setTouchEnabled(true);
        layer->autorelease();
        return layer;
    }
    explicit FloorLayer(Journal& journal) : journal(journal) {}
    bool onTouchBegan(eng::Touch*) override {
        journal.push_back(name + " began");
        return true;
    }
    void onTouchEnded(eng::Touch*) override { journal.push_back(name + " ended"); }
    Journal& journal;
    std::string name = "floor";
};

// A texture of a size (no pixels needed under the null renderer).
inline eng::Texture2D* blankTexture(int w, int h) { return eng::Texture2D::createWithPixels(nullptr, w, h); }

// One step of a touch script: the phase and where (GL points). Each step is
// injected and followed by one frame.
struct TouchStep {
    eng::TouchPhase phase;
    eng::Vec2 at;
};

inline void play(eng::Director* director, const std::vector<TouchStep>& steps, int pointer = 0) {
    for (const TouchStep& s : steps) {
        director->queueTouches(s.phase, {{pointer, s.at}});
        director->stepFrame();
    }
}

inline TouchStep down(float x, float y) { return {eng::TouchPhase::Began, {x, y}}; }
inline TouchStep move(float x, float y) { return {eng::TouchPhase::Moved, {x, y}}; }
inline TouchStep up(float x, float y) { return {eng::TouchPhase::Ended, {x, y}}; }
inline TouchStep cancel(float x, float y) { return {eng::TouchPhase::Cancelled, {x, y}}; }

inline std::string join(const Journal& j) {
    std::string out;
    for (const auto& s : j) out += (out.empty() ? "" : ", ") + s;
    return out;
}

// A fresh engine (null renderer) with a running scene.
class ControlsTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        scene = runEmptyScene();
    }
    eng::Scene* scene = nullptr;
    Journal journal;
};

}  // namespace controlstest
