#pragma once
// The cross-fade scene replacement: the incoming scene enters at the start,
// both scenes keep ticking and are drawn blended, input is off, and the
// outgoing scene exits and is cleaned up at the end.
#include "eng/Node.h"

namespace eng {

class TransitionCrossFade : public Scene {
public:
    static TransitionCrossFade* create(float duration, Scene* incoming);
    bool init(float duration, Scene* incoming);
    ~TransitionCrossFade() override;

    Scene* getInScene() const { return in_; }
    Scene* getOutScene() const { return out_; }
    float getDuration() const { return duration_; }
    float getProgress() const;

    void onEnter() override;
    void onExit() override;
    void cleanup() override;
    void visit(Renderer& renderer, const AffineTransform& parentWorld) override;
    void update(float dt) override;

private:
    friend class Director;
    void setOutScene(Scene* out);  // the running scene at the switch
    Scene* in_ = nullptr;
    Scene* out_ = nullptr;
    float duration_ = 0.3f;
    double elapsed_ = 0;
    bool finished_ = false;
};

}  // namespace eng
