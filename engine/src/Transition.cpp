/*
 * Runs a cross-fade as a scene of its own that holds the outgoing and incoming scenes. Frame time
 * collects in elapsed_, from which getProgress derives the opacity used by visit. Once time is up,
 * finished_ is set and the transition hands itself to the director, which completes the switch.
 * That flag also decides whether onExit and cleanup still take the two scenes down with the
 * transition.
 */
#include "eng/Transition.h"

#include <algorithm>

#include "eng/Director.h"
#include "eng/Log.h"

namespace eng {

TransitionCrossFade* TransitionCrossFade::create(float duration, Scene* incoming) {
    return createAutoreleased<TransitionCrossFade>(duration, incoming);
}

bool TransitionCrossFade::init(float duration, Scene* incoming) {
    if (!incoming) {
        ENG_ERROR("TransitionCrossFade: null incoming scene");
        return false;
    }
    duration_ = std::max(0.f, duration);
    in_ = incoming;
    in_->retain();
    return true;
}

TransitionCrossFade::~TransitionCrossFade() {
    if (out_) out_->release();
    if (in_) in_->release();
}

float TransitionCrossFade::getProgress() const {
    // A zero duration counts as complete, which also avoids dividing by zero; otherwise 0.25 s of
    // 0.5 s gives 0.5.
    if (duration_ <= 0) return 1.f;
    return static_cast<float>(std::min(1.0, elapsed_ / duration_));
}

void TransitionCrossFade::setOutScene(Scene* out) {
    if (out == out_) return;
    if (out) out->retain();
    if (out_) out_->release();
    out_ = out;
}

void TransitionCrossFade::onEnter() {
    Scene::onEnter();
    // Only the incoming scene is entered here; the outgoing one gets no onEnter from the
    // transition.
    in_->onEnter();
    scheduleUpdate();
}

void TransitionCrossFade::onExit() {
    unscheduleUpdate();
    Scene::onExit();
    if (!finished_) {
        // Taken down before it ended: both scenes leave with it.
        if (in_->isRunning()) in_->onExit();
        if (out_ && out_->isRunning()) out_->onExit();
    }
}

void TransitionCrossFade::cleanup() {
    Scene::cleanup();
    if (!finished_) {
        in_->cleanup();
        if (out_) out_->cleanup();
    }
}

void TransitionCrossFade::update(float dt) {
    if (finished_) return;
    elapsed_ += dt;
    // The small tolerance keeps rounding in the summed frame times from costing an extra frame.
    if (elapsed_ >= duration_ - 1e-6) {
        finished_ = true;
        Director* d = Director::getInstance();
        d->finishingTransition_ = this;  // done at the scene-switch step
    }
}

void TransitionCrossFade::visit(Renderer& renderer, const AffineTransform& parentWorld) {
    if (out_) out_->visit(renderer, parentWorld);
    // The outgoing scene is already drawn, so the incoming one fades in over it. The opacity is
    // renderer-wide and must return to 1 afterwards, or later drawing would be faded too.
    renderer.setGlobalOpacity(getProgress());
    in_->visit(renderer, parentWorld);
    renderer.setGlobalOpacity(1.f);
}

}  // namespace eng
