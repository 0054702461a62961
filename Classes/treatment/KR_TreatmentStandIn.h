#pragma once
// A placeholder for a room's treatment scene, which the tool preparation's
// ready tip leads to. It names the room and offers a way back to the hall,
// and a "treatment done" button that runs the treatment scenes' end of a
// visit: balloons, the congratulations (which pay the reward and use up the
// tools), then the result scene. The room's real treatment scene replaces it.
#include "dialogs/UI_CheerfulBalloon.h"
#include "dialogs/UI_Congratulations.h"
#include "eng/MenuItem.h"
#include "eng/Node.h"
#include "kit/base/VXIAPScene.h"

class KR_TreatmentStandIn : public VXIAPScene, public UI_CheerfulBalloonDelegate, public UI_CongratulationsDelegate {
public:
    // A scene holding the stand-in for `door` (1..4; other values are
    // clamped).
    static eng::Scene* scene(int door);
    static KR_TreatmentStandIn* create(int door);
    virtual bool init(int door);

    int getDoor() const { return door_; }
    eng::MenuItem* getBackItem() const { return backItem_; }
    eng::MenuItem* getDoneItem() const { return doneItem_; }

    // Sound, then a new hall.
    void backCallback(eng::Ref* sender);
    // The treatment is done: the room is marked treated for this visit and
    // the balloons rise.
    void doneCallback(eng::Ref* sender);

    // The end of a visit, as every treatment scene runs it.
    void CheerfulBalloonActionEnd() override;
    void okCongratulationsAlert() override;
    void closeCongratulationsAlert() override {}

private:
    eng::MenuItem* addTextButton(const char* text, float y, eng::SEL_MenuHandler handler);

    int door_ = 1;
    eng::MenuItem* backItem_ = nullptr;  // owned by its menu
    eng::MenuItem* doneItem_ = nullptr;  // owned by its menu
};
