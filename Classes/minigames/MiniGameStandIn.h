#pragma once
// A placeholder mini-game hub: a plain page with a close button that pops
// back, ending the "MiniGames" timed event as the real hub does.
#include "eng/Node.h"

class MiniGameStandIn : public eng::Layer {
public:
    static eng::Scene* scene();
    bool init() override;

private:
    void closeCallback(eng::Ref* sender);
    void popBack(float dt);
};
