#pragma once
// What both runners (the window build and the headless one) start: the
// game's application object when the game library is built, else the demo
// scene. The game library plugs in by providing
//
//     std::unique_ptr<eng::Application> createHospitalApplication();
//     eng::Scene* createHospitalSceneByName(const std::string& name);
//
// (declared below); the application's applicationDidFinishLaunching runs
// the first scene.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "eng/Director.h"
#include "eng/Node.h"

std::unique_ptr<eng::Application> createHospitalApplication();
// Scenes nothing in the game opens, built by name for the runners (null for
// a name the game does not know).
eng::Scene* createHospitalSceneByName(const std::string& name);
// The game's check of its stored settings (one line per broken rule); the
// soak runs ask it after their random input.
std::vector<std::string> checkStoredGame();

namespace runner {

// The demo: coloured boxes that turn and pulse over a blue background. The
// back key asks the host for the exit confirmation.
eng::Scene* createDemoScene();

class DemoApplication : public eng::Application {
public:
    bool applicationDidFinishLaunching() override;
};

// True when the game library is linked in.
bool hasGame();
// The game's scene of that name (see createHospitalSceneByName); null
// without the game or for an unknown name.
eng::Scene* sceneByName(const std::string& name);
// The game's application, or the demo when `demo` is set or there is no game.
std::unique_ptr<eng::Application> createApplication(bool demo);

// Installs the desktop host. Its exit question goes to `asker`; a "yes" ends
// the director (the runners stop once it has ended). Without an asker the
// question is only recorded and the game stays.
void installDesktopHost(std::function<bool(const std::string& title, const std::string& text)> asker = nullptr);

// "HallScene" for a scene class of its own; for a plain eng::Scene the class
// of its first child layer that takes the back key (the screen's own layer,
// not the background beneath it), else of its first child ("DemoLayer"); a
// cross-fade names its incoming scene.
std::string describeScene(eng::Scene* scene);

}  // namespace runner
