#pragma once
// Two sprites driven by the device's accelerometer, each with a tap as an
// alternative.
//
// TZPourOutAccelerateSprite: a container that tilts with the device, 2
// degrees per sample towards the wanted angle within [minAngle, maxAngle],
// and starts pouring when it steps down to within one step of minAngle. A
// tap on it turns it to minAngle at 100 degrees per second and then pours.
// Pouring ends tilting and touch for good.
//
// TZShakeAccelerateSprite: reports a shake of the device (1.5 g or more on
// any axis) once per shake; the next shake is reported after a sample below
// the limits has arrived. Gravity alone (1 g) never reaches the limit. A tap
// on it (once touch is switched on) bobs the sprite, reports at once and
// makes it ignore the accelerometer from then on.
//
// While on the stage and wanted, each sprite is the accelerometer's one
// listener (the accelerometer retains it); leaving the stage always clears
// it. Hint sprites are added to the sprite's parent and kept retained here,
// so the parent dropping them never leaves a dangling pointer.
#include <string>

#include "eng/Ref.h"
#include "eng/Sprite.h"
#include "eng/Touch.h"
#include "eng/Types.h"

class TZPourOutAccelerateSprite;
class TZShakeAccelerateSprite;

class TZPourOutAccelerateSpriteDelegate {
public:
    virtual ~TZPourOutAccelerateSpriteDelegate() {}
    virtual void didChangePourOutRotation(float rotation) = 0;
    virtual void didStartPourOut(TZPourOutAccelerateSprite* sprite) = 0;
};

enum PourOutOrientationEnum { kPourOutOrientationDefault = 0 };
enum PourOutModeEnum { kPourOutModeTilting = 0, kPourOutModePouring = 1 };

class TZPourOutAccelerateSprite : public eng::Sprite,
                                  public eng::AccelerometerDelegate,
                                  public eng::TouchDelegate {
public:
    static TZPourOutAccelerateSprite* spriteWithFileName(const char* file);
    static TZPourOutAccelerateSprite* spriteWithFileName(const std::string& file) {
        return spriteWithFileName(file.c_str());
    }
    ~TZPourOutAccelerateSprite() override;

    virtual bool initSprite();
    virtual TZPourOutAccelerateSpriteDelegate* getDelegate() const { return delegate; }
    virtual void setDelegate(TZPourOutAccelerateSpriteDelegate* newDelegate) { delegate = newDelegate; }
    bool onTouchBegan(eng::Touch* touch) override;
    void didAccelerate(const eng::Acceleration& acceleration) override;
    void onEnter() override;
    void onExit() override;

    bool getAccelerometerStatu() const { return accelerometerStatu; }
    bool isTouchEnabled() const { return touchEnabled; }
    void setTouchEnabled(bool enabled);
    void setAccelerometerEnabled(bool enabled);
    eng::Rect getRect() const;
    eng::Vec2 getPointInParentNode(eng::Touch* touch, eng::Node* node) const;

    void setPourOutOrientationEnum(PourOutOrientationEnum newOrientation) { orientation = newOrientation; }
    void setPourOutAngleRange(float startAngle, float lowestAngle, float highestAngle);
    void setSpritePourOutMode(PourOutModeEnum newMode);
    PourOutModeEnum getSpritePourOutMode() const { return mode; }
    void startSpritePourOutInTouchCallFunc();
    void tipSpriteRemoveCallFunc(eng::Node* node);

    void startAccelerateTipAction();
    void stopAccelerateTipAction();
    void tipSwingStep(float dt);

    float getMinAngle() const { return minAngle; }
    float getMaxAngle() const { return maxAngle; }
    float getTargetAngle() const { return targetAngle; }
    float getStep() const { return step; }
    eng::Sprite* getTipSprite() const { return tipSprite.get(); }
    int getSwingCounter() const { return swingCounter; }

    static constexpr int kTouchPriority = 1;
    static constexpr double kTiltDegreesPerG = 300.0;
    static constexpr float kTapDegreesPerSecond = 100.0f;

protected:
    TZPourOutAccelerateSpriteDelegate* delegate = nullptr;  // not retained
    eng::RefPtr<eng::Sprite> tipSprite;                     // the swinging hint while shown
    bool touchEnabled = true;
    bool accelerometerStatu = true;
    PourOutOrientationEnum orientation = kPourOutOrientationDefault;
    PourOutModeEnum mode = kPourOutModeTilting;
    float minAngle = 0;
    float maxAngle = 0;
    float targetAngle = 0;
    float step = 2.0f;
    float threshold = 20.0f;
    int swingLimit = 40;
    int swingCounter = 0;
    bool swingRising = true;
    bool pouring = false;  // pouring has been reported by tilting
};

class TZShakeAccelerateSpriteDelegate {
public:
    virtual ~TZShakeAccelerateSpriteDelegate() {}
    virtual void didShakeSprite(TZShakeAccelerateSprite* sprite) = 0;
};

class TZShakeAccelerateSprite : public eng::Sprite, public eng::AccelerometerDelegate, public eng::TouchDelegate {
public:
    static TZShakeAccelerateSprite* spriteWithFileName(const char* file);
    static TZShakeAccelerateSprite* spriteWithFileName(const std::string& file) { return spriteWithFileName(file.c_str()); }
    ~TZShakeAccelerateSprite() override;

    virtual bool initSprite();
    virtual TZShakeAccelerateSpriteDelegate* getDelegate() const { return delegate; }
    virtual void setDelegate(TZShakeAccelerateSpriteDelegate* newDelegate) { delegate = newDelegate; }
    bool onTouchBegan(eng::Touch* touch) override;
    void didAccelerate(const eng::Acceleration& acceleration) override;
    void onEnter() override;
    void onExit() override;
    void update(float dt) override;

    bool getAccelerometerStatu() const { return accelerometerStatu; }
    bool isTouchEnabled() const { return touchEnabled; }
    void setTouchEnabled(bool enabled);
    void setAccelerometerEnabled(bool enabled);
    eng::Rect getRect() const;
    eng::Vec2 getPointInParentNode(eng::Touch* touch, eng::Node* node) const;

    void startAccelerateTipAction();
    void stopAccelerateTipAction();
    void tipSwingStep(float dt);

    eng::Sprite* getLeftTipSprite() const { return leftTipSprite.get(); }
    eng::Sprite* getRightTipSprite() const { return rightTipSprite.get(); }
    const eng::Vec2& getLeftTipPoint() const { return leftTipPoint; }
    const eng::Vec2& getRightTipPoint() const { return rightTipPoint; }

    static constexpr int kTouchPriority = 1;
    static constexpr float kBobPoints = 15.0f;
    static constexpr float kBobSeconds = 0.2f;

protected:
    TZShakeAccelerateSpriteDelegate* delegate = nullptr;  // not retained
    bool touchEnabled = false;
    bool accelerometerStatu = true;
    float accelerationX = 0, thresholdX = 150;
    float accelerationY = 0, thresholdY = 150;
    float accelerationZ = 0, thresholdZ = 150;
    eng::RefPtr<eng::Sprite> leftTipSprite, rightTipSprite;
    eng::Vec2 leftTipPoint, rightTipPoint;
    int swingLimit = 30;
    int swingCounter = 0;
    bool swingRising = true;
};
