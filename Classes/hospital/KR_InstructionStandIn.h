#pragma once
// A placeholder for the room's instruction page, which the hall's go button
// opens once the patient has gone through the door. It names the room and
// offers a way back to the hall; the real instruction page replaces it.
#include "eng/Node.h"

class KR_InstructionStandIn : public eng::Layer {
public:
    // A scene holding the page for `door` (1..4; other values are clamped).
    static eng::Scene* scene(int door);
    static KR_InstructionStandIn* create(int door);
    bool init(int door);

    int getDoor() const { return door_; }

private:
    void backCallback(eng::Ref* sender);
    int door_ = 1;
};
