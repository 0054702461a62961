#pragma once
// The microscope view that room 3 opens once the glass slide is in the
// microscope: a field of 15 to 19 blood cells and as many bubbles that
// drift and breathe (KR_SpriteClass), under an eyepiece with a lens. A
// joystick at the top right steers the lens and the eyepiece across the
// field (6 points a frame on each axis where the knob is held more than
// 7.75 points off centre; the knob never leaves a ring of 20.5 points) with
// a humming machine while the knob is held. The back button at the top left
// pops the scene (usable after 0.1 s); the blood draw underneath then ends
// the visit. The device's back key asks to leave the app, as everywhere.
//
// Layers in the scene: background "xibaobeij.png" 0, fieldLayer 1 (cells,
// eyepiece, lens), the viewer layer 3 (no children), controlLayer 4
// (joystick, back button, top strip).
#include "eng/MenuItem.h"
#include "eng/Node.h"
#include "eng/Sound.h"
#include "eng/Sprite.h"
#include "eng/Types.h"
#include "kit/base/VXIAPScene.h"
#include "widgets/TZTouchableSprite.h"

class KR_BloodTestScene : public VXIAPScene, public TZTouchableSpriteDelegate {
public:
    static constexpr int kFieldZ = 2;
    static constexpr int kEyepieceZ = 5;
    static constexpr int kJoystickZ = 6;
    static constexpr int kKnobZ = 5;
    static constexpr int kStripZ = 30;
    static constexpr float kLensStep = 6.0f;  // times unitScale, per frame

    static eng::Scene* scene();
    static KR_BloodTestScene* create() { return eng::createAutoreleased<KR_BloodTestScene>(); }
    ~KR_BloodTestScene() override;
    bool init() override;

    // The joystick knob's drag reports (others are ignored).
    void didStartMovingSprite(TZTouchableSprite* sprite) override;
    void didMoveSprite(TZTouchableSprite* sprite) override;
    void didEndMovingSprite(TZTouchableSprite* sprite) override;

    void updateJingZiPosition(float elapsed = 0);
    void soundYaoganSchedule(float elapsed = 0);
    void setButtonEnable();
    void onClickBack(eng::Ref* sender);

    // How far the knob may leave the base's centre, and the dead zone of
    // the steering.
    float knobReach() const { return (89.0f - 48.0f) / 2 * unitScale; }
    float deadZone() const { return (knobReach() - 5 * unitScale) / 2; }

    eng::Layer* getFieldLayer() const { return fieldLayer; }
    eng::Layer* getControlLayer() const { return controlLayer; }
    eng::Sprite* getCellField() const { return cellField; }
    eng::Sprite* getEyepiece() const { return eyepiece; }
    eng::Sprite* getLens() const { return lens; }
    eng::Sprite* getJoystickBase() const { return joystickBase; }
    TZTouchableSprite* getJoystickKnob() const { return joystickKnob; }
    eng::MenuItem* getBackItem() const { return backItem; }
    int getBloodCellCount() const { return bloodCellCount; }
    eng::SoundId getMachineEffectId() const { return machineEffectId; }

private:
    void initThroatInfo();
    void initXueXiBao();
    void dropLayers();
    eng::Vec2 knobInWorld() const;
    eng::Vec2 baseInWorld() const;

    eng::Layer* fieldLayer = nullptr;    // held until scene() has added it
    eng::Layer* controlLayer = nullptr;  // held likewise
    bool layersHeld_ = false;
    eng::Size designSize{320, 480};
    bool magnifierMode = false;
    int bloodCellCount = 0;
    float unitScale = 1;
    eng::Node* fieldNode = nullptr;
    eng::Sprite* cellField = nullptr;
    eng::Sprite* eyepiece = nullptr;
    eng::Sprite* lens = nullptr;
    eng::Sprite* joystickBase = nullptr;
    TZTouchableSprite* joystickKnob = nullptr;
    eng::Vec2 lastKnobPoint;
    eng::MenuItem* backItem = nullptr;
    eng::SoundId machineEffectId = 0;
};
