#pragma once
// A horizontal slider: a background, a progress bar growing from the left
// and a thumb. The value lies in [minimum, maximum].
//
// Every setValue -- from code or from a touch, and also with the value it
// already has -- clamps the value to the range and then sends ValueChanged.
// A touch that begins inside the slider's bounding box sets the value from
// its x in the slider's node space (0 at the left edge, the width at the
// right edge); each move sets it again. The slider registers like every
// control: targeted, swallowing, at the default control priority.
#include <string>

#include "eng/ControlButton.h"

namespace eng {

class Sprite;

class Slider : public Control {
public:
    // The background and progress sprites may have no texture; their content
    // size is then what counts. Null sprites are logged and give nullptr.
    static Slider* create(Sprite* background, Sprite* progress, Sprite* thumb);
    static Slider* create(const std::string& backgroundFile, const std::string& progressFile,
                          const std::string& thumbFile);

    Slider();
    ~Slider() override;
    bool init() override { return false; }  // a slider needs its sprites
    virtual bool initWithSprites(Sprite* background, Sprite* progress, Sprite* thumb);

    // Clamps, then sends ValueChanged, every time.
    virtual void setValue(float value);
    float getValue() const { return value_; }
    // Changing the range keeps the value inside it; a value moved by that is
    // reported. A minimum above the maximum lifts the maximum (and the
    // other way round).
    void setMinimum(float minimum);
    float getMinimum() const { return minimum_; }
    void setMaximum(float maximum);
    float getMaximum() const { return maximum_; }

    // The value a touch at `x` (slider node space) stands for.
    float valueForLocationX(float x) const;

    Sprite* getBackgroundSprite() const { return background_; }
    Sprite* getProgressSprite() const { return progress_; }
    Sprite* getThumbSprite() const { return thumb_; }
    // The touch that moves the thumb is down.
    bool isTracking() const { return tracking_; }

    void setEnabled(bool enabled) override;
    void needsLayout() override;

    bool onTouchBegan(Touch* touch) override;
    void onTouchMoved(Touch* touch) override;
    void onTouchEnded(Touch* touch) override;
    void onTouchCancelled(Touch* touch) override;
    void onExit() override;
    void removeChild(Node* child, bool cleanup = true) override;

    void setOpacity(uint8_t opacity) override;
    void setColor(const Color3B& color) override;

protected:
    void setValueFromTouch(const Touch* touch);

    Sprite* background_ = nullptr;  // children of the slider
    Sprite* progress_ = nullptr;
    Sprite* thumb_ = nullptr;
    Rect progressRect_;  // the progress sprite's full texture rectangle
    bool progressTextured_ = false;
    float value_ = 0;
    float minimum_ = 0;
    float maximum_ = 1;
    bool tracking_ = false;
};

}  // namespace eng
