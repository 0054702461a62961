#pragma once
// The celebration that opens the end of a visit: four balloons float up
// from below the bottom edge to a cheer while a touch shield blocks the
// screen beneath. When the last one has flown off the listener is told
// (the treatment scene then opens the congratulations) and the shield goes.
#include "eng/Node.h"
#include "eng/Sprite.h"
#include "kit/base/VXPopLayer.h"

// The listener of the balloons: told once, when the fourth balloon has
// flown off.
class UI_CheerfulBalloonDelegate {
public:
    virtual void CheerfulBalloonActionEnd() = 0;
};

class UI_CheerfulBalloon : public eng::Layer {
public:
    // Null when the layer set-up fails. The balloons start rising as soon as
    // the layer is on stage.
    static UI_CheerfulBalloon* create();
    bool init() override;

    void setCheerfulBalloonDelegate(UI_CheerfulBalloonDelegate* listener) { delegate = listener; }
    UI_CheerfulBalloonDelegate* getCheerfulBalloonDelegate() const { return delegate; }

    // End of one balloon's flight: the balloon goes; after the fourth the
    // listener is told and the shield is taken away.
    void cheerfulBalloonActionEndCallback(eng::Node* balloon);

    static constexpr int kBalloonCount = 4;

    // The shield while the balloons rise; null once it has been taken away.
    VXUI::VXPopLayer* getPopLayer() const { return popLayer; }
    int getFinishedCount() const { return finishedCount; }
    // Balloon `index` (0..3) while it flies; null once it has flown off.
    eng::Sprite* getBalloon(int index) const;

protected:
    VXUI::VXPopLayer* popLayer = nullptr;  // a child of this layer
    int finishedCount = 0;
    UI_CheerfulBalloonDelegate* delegate = nullptr;  // not retained

private:
    // Children of the shield; each is cleared when its balloon is removed.
    eng::Sprite* balloons_[kBalloonCount] = {nullptr, nullptr, nullptr, nullptr};
    bool told_ = false;
};
