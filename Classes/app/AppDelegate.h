#pragma once
// The library's entry point: the engine calls it when launching has
// finished and when the app goes to the background and comes back.
#include "eng/Director.h"

class AppDelegate : public eng::Application {
public:
    AppDelegate() = default;
    ~AppDelegate() override = default;

    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;

    // The sounds preloaded at start-up, in order.
    static const char* const kMusic[2];
    static const char* const kEffects[10];
};

#include <memory>

// The application object the runners start.
std::unique_ptr<eng::Application> createHospitalApplication();
