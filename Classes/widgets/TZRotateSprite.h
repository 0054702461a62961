#pragma once
// A knob that turns about its centre as the finger circles around it, and
// a one-shot timer switch built on it.
//
// TZRotateSprite claims every touch that begins anywhere on the screen
// (targeted handler at priority 1, not swallowing, while touchEnabled and on
// the stage). Each move measures the finger's angle about the knob's centre
// in the parent's space and turns the knob by the change. A step in which
// the finger crosses, or lies on, the vertical line through the centre
// turns nothing (the angle there is undefined), so a drag straight through
// the centre never divides by zero and never jumps.
//
// MicroWaveSwitchSptrite: a base picture, the knob on it and a blinking
// hint at the "on" angle. The knob turns between 0 and maxAngle; turning it
// past maxAngle switches on, letting go then starts the working phase
// (didStartMicroWave, the knob becomes untouchable) and 2 s later
// didStopMicroWave follows. A new switch is built for a new use.
#include <string>

#include "eng/Sprite.h"
#include "eng/Touch.h"
#include "eng/Types.h"

class TZRotateSprite;

// Receiver of a knob's notices; held as a plain pointer, skipped while unset.
class TZRotateSpriteDelegate {
public:
    virtual ~TZRotateSpriteDelegate() {}
    virtual void didStartRotateSprite(TZRotateSprite* sprite) = 0;
    virtual void didRotateSprite(TZRotateSprite* sprite) = 0;
    virtual void didEndRotateSprite(TZRotateSprite* sprite) = 0;
};

class TZRotateSprite : public eng::Sprite, public eng::TouchDelegate {
public:
    // Autoreleased knob of the picture; null (logged) when it can't be loaded.
    static TZRotateSprite* spriteWithFileName(const char* file);
    static TZRotateSprite* spriteWithFileName(const std::string& file) { return spriteWithFileName(file.c_str()); }

    // lastPoint (0, 0), touch on.
    virtual bool initSprite();
    // On a change: on registers the handler at once (when on the stage),
    // off removes it. Safe from inside the knob's own notices.
    virtual void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return touchEnabled; }
    virtual TZRotateSpriteDelegate* getDelegate() const { return delegate; }
    virtual void setDelegate(TZRotateSpriteDelegate* newDelegate) { delegate = newDelegate; }

    bool onTouchBegan(eng::Touch* touch) override;
    void onTouchMoved(eng::Touch* touch) override;
    void onTouchEnded(eng::Touch* touch) override;
    void onTouchCancelled(eng::Touch* touch) override;

    void onEnter() override;
    void onExit() override;

    // The touch in `node`'s space (view -> GL -> node); GL space without a node.
    eng::Vec2 getPointInParentNode(eng::Touch* touch, eng::Node* node) const;
    const eng::Vec2& getLastPoint() const { return lastPoint; }

    // The finger's angle about `centre` in the knob's degrees (clockwise
    // positive, measured against the horizontal), for a point off the
    // vertical line through the centre.
    static float fingerAngle(const eng::Vec2& point, const eng::Vec2& centre);

    static constexpr int kTouchPriority = 1;

protected:
    TZRotateSpriteDelegate* delegate = nullptr;  // not retained
    eng::Vec2 lastPoint;                         // parent's space
    bool touchEnabled = true;
};

class MicroWaveSwitchSptrite;

class MicroWaveSwitchSptriteDelegate {
public:
    virtual ~MicroWaveSwitchSptriteDelegate() {}
    virtual void didStartMicroWave(MicroWaveSwitchSptrite* microWaveSwitch) = 0;
    virtual void didStopMicroWave(MicroWaveSwitchSptrite* microWaveSwitch) = 0;
};

class MicroWaveSwitchSptrite : public eng::Sprite, public TZRotateSpriteDelegate {
public:
    // Autoreleased switch; null (logged) when the base picture or the knob
    // picture can't be loaded. A missing hint picture is logged and the
    // switch works without a hint.
    static MicroWaveSwitchSptrite* spriteWithBomttomImageAndSwitchImage(const char* baseImage, const char* knobImage,
                                                                        const char* tipImage, float maxAngle);

    virtual bool initSprite(const char* knobImage, const char* tipImage);
    virtual MicroWaveSwitchSptriteDelegate* getDelegate() const { return delegate; }
    virtual void setDelegate(MicroWaveSwitchSptriteDelegate* newDelegate) { delegate = newDelegate; }

    void didStartRotateSprite(TZRotateSprite* sprite) override;
    void didRotateSprite(TZRotateSprite* sprite) override;
    void didEndRotateSprite(TZRotateSprite* sprite) override;

    void startMicroWave();
    void stopMicroWave();

    TZRotateSprite* getKnob() const { return knob; }
    eng::Sprite* getTipSprite() const { return tipSprite; }
    bool isSwitchedOn() const { return switchedOn; }
    bool isWorking() const { return working; }
    float getMaxAngle() const { return maxAngle; }

    static constexpr float kWorkingSeconds = 2.0f;

protected:
    eng::Sprite* tipSprite = nullptr;                      // child of the switch, or null
    MicroWaveSwitchSptriteDelegate* delegate = nullptr;    // not retained
    TZRotateSprite* knob = nullptr;                        // child of the switch
    bool switchedOn = false;
    float maxAngle = 0;
    bool working = false;  // the working phase has started (it starts once)
};
