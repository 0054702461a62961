#pragma once
// The game's opening screen.
#include "kit/VXIAPScene.h"

class KR_StartScene : public VXIAPScene {
public:
    static eng::Scene* scene();
    static KR_StartScene* create();
    bool init() override;
};
