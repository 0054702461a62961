#pragma once
// A small test screen beside the real scenes: two buttons on the base
// scene, the first of which asks the host for a full-screen ad. Nothing in
// the game opens it.
//
// It also opens, by name, the games and prize screens no other screen
// leads to (for play and tests): sceneNamed builds one, openScene replaces
// the running scene with it.
#include <string>

#include "eng/MenuItem.h"
#include "eng/Node.h"
#include "kit/base/VXIAPScene.h"

class HelloWorld : public VXIAPScene {
public:
    static HelloWorld* create();
    // Drops textures no node holds, then a scene with one HelloWorld at z 0.
    static eng::Scene* scene();

    bool init() override;

    // "whack", "fishing", "sorting", "findodd", "pickbox"; null (logged) for
    // any other name.
    static eng::Scene* sceneNamed(const std::string& name);
    // Replaces the running scene (or starts with it); false for an unknown name.
    static bool openScene(const std::string& name);
    // Runs only the plain layer's enter step.
    void onEnter() override;

    // Button one: asks the host for an interstitial ad.
    void playParticleEffect(eng::Ref* sender = nullptr);
    // Placeholders: do nothing.
    void changeParent(eng::Ref* sender = nullptr);
    void playMiniGamesCallback(eng::Ref* sender = nullptr);
    void clickDrawButton(eng::Ref* sender = nullptr);

    const eng::Size& getWindowSize() const { return windowSize; }
    eng::MenuItem* getAdItem() const { return adItem_; }
    eng::MenuItem* getHiddenItem() const { return hiddenItem_; }

protected:
    eng::Size windowSize;

private:
    // Children of the layer's menu (not retained here).
    eng::MenuItem* adItem_ = nullptr;
    eng::MenuItem* hiddenItem_ = nullptr;
};
