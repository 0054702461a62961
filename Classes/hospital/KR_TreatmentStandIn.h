#pragma once
// A placeholder for a room's treatment scene, which the tool preparation's
// ready tip leads to. It names the room and offers a way back to the hall;
// the room's real treatment scene replaces it.
#include "eng/MenuItem.h"
#include "eng/Node.h"
#include "kit/VXIAPScene.h"

class KR_TreatmentStandIn : public VXIAPScene {
public:
    // A scene holding the stand-in for `door` (1..4; other values are
    // clamped).
    static eng::Scene* scene(int door);
    static KR_TreatmentStandIn* create(int door);
    virtual bool init(int door);

    int getDoor() const { return door_; }
    eng::MenuItem* getBackItem() const { return backItem_; }

    // Sound, then a new hall.
    void backCallback(eng::Ref* sender);

private:
    int door_ = 1;
    eng::MenuItem* backItem_ = nullptr;  // owned by its menu
};
