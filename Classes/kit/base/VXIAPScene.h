#pragma once
// The base of every full-screen hospital layer: the back key asks the host to
// confirm leaving, set-up drops textures nothing holds any more, and a screen
// may add the pulsing gift button that opens the mini-game hub.
#include "eng/MenuItem.h"
#include "eng/Node.h"

class VXKeyPadScence : public eng::Layer {
public:
    bool init() override;
    // Asks the host for its exit confirmation; nothing else.
    void keyBackClicked() override;
    void keyMenuClicked() override {}
};

class VXIAPScene : public VXKeyPadScence {
public:
    bool init() override;
    void onEnter() override;
    void onExit() override;

    // Adds the gift button to `layer` (z 10) and answers its menu item.
    virtual eng::MenuItem* addMiniGameButton(eng::Node* layer);
    // The gift button's action: opens the mini-game hub over this screen.
    // Once per visit: further taps before the hub is shown (several in one
    // frame) push nothing more.
    virtual void showMiniGames();

private:
    void giftButtonCallback(eng::Ref* sender);

    // A hub was pushed and this screen has not been covered yet.
    bool hubPushed_ = false;
};

// The scene the gift button (and every other way into the mini-games)
// pushes. The hub sits above the kit, so the application registers its
// builder at start-up; with none registered nothing is pushed.
using MiniGameHubFactory = eng::Scene* (*)(int unused, bool keepProp);
void setMiniGameHubFactory(MiniGameHubFactory factory);
eng::Scene* makeMiniGameHubScene(int unused, bool keepProp);
