#pragma once
// One blood cell or bubble of the blood-cell viewer. Once on the stage it
// turns to a random angle, drifts in small random steps that never end
// outside its parent's area (a step that would is spent standing still),
// and breathes: its scale sinks by 1 % every 0.1 s to just under 0.8, then
// grows back to just over 1.0, and so on.
//
// Every random number comes from the game's lrand48 stream (eng::Random):
// the angle when it enters the stage, then per drift step the time, dx, dy
// in that order.
#include "eng/Sprite.h"

class KR_SpriteClass : public eng::Sprite {
public:
    static constexpr float kBreathInterval = 0.1f;
    static constexpr float kLargest = 1.0f;
    static constexpr float kSmallest = 0.8f;

    // A sprite of the picture, not yet moving; null (logged) when the
    // picture can't be loaded.
    static KR_SpriteClass* initSprite(const char* file);

    void onEnter() override;

    // Kept for callers that pace their sprites; the drift draws its own
    // step times.
    void setDuration(float seconds) { duration = seconds; }
    float getDuration() const { return duration; }
    bool isGrowing() const { return growing; }

    // One drift step; it starts the next when it ends.
    void setSpriteAnimation();
    // One breathing step.
    void scaleSprite(float elapsed = 0);

private:
    float duration = 0;
    bool growing = false;
};
