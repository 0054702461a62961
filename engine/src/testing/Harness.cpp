/*
 * Gives each test a freshly reset engine with its own temporary writable folder, captured log and
 * recording sound backend. The constructor resets the shared singletons before configuring them,
 * and the destructor resets them again so nothing leaks into the next test. run then puts a scene
 * on the director and advances one frame.
 */
#include "eng/testing/Harness.h"

#include <cstdlib>
#include <filesystem>

#include "eng/Clock.h"
#include "eng/FileUtils.h"
#include "eng/FontRegistry.h"
#include "eng/GLRenderer.h"
#include "eng/MessageBox.h"
#include "eng/NotificationCenter.h"
#include "eng/Platform.h"
#include "eng/Random.h"
#include "eng/Settings.h"
#include "eng/Sound.h"

namespace eng::testing {

void Harness::resetEngineState() {
    Director::destroyInstance();
    NotificationCenter::getInstance().resetForTests();
    Settings::getInstance().resetForTests();
    SoundEngine::getInstance().resetForTests();
    FileUtils::getInstance().resetForTests();
    FontRegistry::destroyInstance();  // fonts per test: "logged once" starts afresh
    MessageBoxRecorder::resetForTests();
    Random::getInstance().resetForTests();
    Clock::resetForTests();
    // A fixed language keeps results independent of the machine's own setting.
    setLanguageOverride("en");
    setStrictResources(false);
    setMissingResourceHandler(nullptr);
    resetMissingResourceCount();
}

Harness::Harness(const HarnessOptions& options) : options_(options) {
    // Must come before the setup below, since it would wipe the paths, sound backend and
    // strictness set there.
    resetEngineState();
    log_ = std::make_unique<LogCapture>();
    setLogEcho(!options.quietLog);

    // mkdtemp writes the chosen name over the X's, so this has to be a modifiable array. On
    // failure writable_ is left unset and the destructor deletes nothing.
    char pattern[] = "/tmp/hospital-test-XXXXXX";
    if (char* dir = mkdtemp(pattern)) writable_ = std::string(dir) + "/";
    FileUtils& files = FileUtils::getInstance();
    files.setWritablePath(writable_);
    if (!options.resourceRoot.empty()) files.setResourceRoot(options.resourceRoot);
    Settings::getInstance().setPath(writable_ + Settings::kFileName);
    sound_ = &SoundEngine::getInstance().installRecordingBackend();
    MessageBoxRecorder::setEcho(false);
    setStrictResources(options.strictResources);

    Director* d = Director::getInstance();
    if (options.egl) {
        // A null renderer is tolerated: hasGL_ is then not set and the test carries on without GL.
        if (auto r = createEGLRenderer(options.frameWidth, options.frameHeight)) {
            d->setRenderer(std::move(r));
            hasGL_ = true;
        }
    }
    d->setFrameSize(static_cast<float>(options.frameWidth), static_cast<float>(options.frameHeight));
}

Harness::~Harness() {
    // The engine is reset while the log capture still exists; echo returns only after the capture
    // is gone.
    resetEngineState();
    log_.reset();
    setLogEcho(true);
    if (!writable_.empty()) {
        std::error_code ec;
        // The error_code overload reports failure without throwing a filesystem error out of the
        // destructor.
        std::filesystem::remove_all(writable_, ec);
    }
}

void Harness::run(Scene* scene) {
    Director* d = Director::getInstance();
    // A scene that is stacked but not yet running also counts, so a second run before any frame
    // replaces it instead of starting the director twice.
    if (d->getRunningScene() || d->getSceneCount() > 0)
        d->replaceScene(scene);
    else
        d->runWithScene(scene);
    d->stepFrame();
}

}  // namespace eng::testing
