/*
 * Brings the game up once the engine has launched, then stops and restarts frames and music as the
 * app leaves and returns to the foreground. Start-up is one fixed sequence: handlers and scene
 * builders are registered, the random generators and stored settings are prepared, the design size
 * and sounds are set, the shared tool data is filled, and the first scene starts last so that it
 * finds all of this in place. The settings store carries state from one launch to the next, while
 * the size globals and GameSharedService carry it between screens.
 */
#include "app/AppDelegate.h"

#include <climits>
#include <memory>

#include "eng/Clock.h"
#include "eng/FileUtils.h"
#include "eng/NotificationCenter.h"
#include "eng/Random.h"
#include "eng/Settings.h"
#include "eng/Sound.h"
#include "state/EconomyKeys.h"
#include "state/GameSharedService.h"
#include "state/KR_LevelNeedToolsClass.h"
#include "hospital/KR_StartScene.h"
#include "state/KR_ToolInfoClass.h"
#include "kit/base/VXUtilities.h"
#include "shell/Globals.h"
#include "app/GameRoutes.h"
#include "app/QNHostCallbacks.h"
#include "shell/QNServices.h"

// The array bounds are repeated in the header, so a new name means changing both. A bound larger
// than the list would leave null pointers at the end, which the preload loops below would pass on.
const char* const AppDelegate::kMusic[2] = {"game.mp3", "baby_sleep.mp3"};
const char* const AppDelegate::kEffects[10] = {"sub_button.wav", "main_button.wav", "babylaugh.mp3", "xindiantu.mp3",
                                               "xintiao.mp3",    "babycry.mp3",     "shower.mp3",    "jianzi.mp3",
                                               "machine1.mp3",   "cheer.mp3"};

bool AppDelegate::applicationDidFinishLaunching() {
    // The host's callbacks reach the game on the frame loop from now on.
    QNHostCallbacks::registerAll();
    registerGameRoutes();
    QNAD::cacheInterstritial();
    QNSpread::saveStartGameFlurryEvent();

    eng::FileUtils::getInstance().setPopupNotify(false);

    eng::Random::getInstance().srand48(static_cast<long>(eng::Clock::time()));
    eng::Random::getInstance().seedU32(static_cast<uint64_t>(eng::Clock::time()));

    eng::Settings& settings = eng::Settings::getInstance();

    // Daily-bonus clock.
    if (settings.getDouble(keys::kBonusPreSaveTime, 0) < 1.0) {
        // An unset key reads as 0, so a value below 1.0 means that no time is stored yet. A launch
        // that finds a time keeps it and asks for no notification here.
        settings.setDouble(keys::kBonusPreSaveTime, static_cast<double>(eng::Clock::time()));
        settings.flush();
        VXUtilities::sendLifeFullNotification(3600);
    }

    // First-launch grant, one flush for all three.
    if (settings.getInteger(keys::kFirstLaunch, 0) == 0) {
        // The flag goes out in the same flush as the grant, so a later launch reads 1 and does not
        // set the player's coins back to 200.
        settings.setInteger(keys::kFirstLaunch, 1);
        settings.setInteger(keys::kCoins, 200);
        settings.setInteger(keys::kGems, 10);
        settings.flush();
    }

    // Display: the design size keeps the screen's shape, 320 points wide.
    eng::Director* director = eng::Director::getInstance();
    const eng::Size frame = director->getFrameSize();
    kSizeDevice = eng::Size(320, 480);
    sizeScale = 0.5f;
    const float designHeight = frame.width > 0 ? kSizeDevice.width * frame.height / frame.width : kSizeDevice.height;
    // A 750 x 1334 frame gives 320 * 1334 / 750, about 569 points of height; a frame width of 0
    // falls back to 480 instead of dividing by zero. kSizeDevice itself stays 320 x 480, so
    // layouts based on it work in the same area on every screen shape.
    director->setDesignResolutionSize(kSizeDevice.width, designHeight);
    kMiniGameSizeDevice = kSizeDevice;

    director->setDisplayStats(false);
    director->setAnimationInterval(1.0 / 60);

    eng::SoundEngine& sound = eng::SoundEngine::getInstance();
    for (const char* m : kMusic) sound.preloadBackgroundMusic(m);
    for (const char* e : kEffects) sound.preloadEffect(e);
    sound.playBackgroundMusic("game.mp3", true);
    sound.setBackgroundMusicVolume(0.5f);

    // The tool lists copy catalogue entries, so the catalogue goes first.
    GameSharedService* shared = GameSharedService::getGameInstance();
    shared->setToolCatalogue(KR_ToolInfoClass::getMaterialsArry());
    shared->setLevelToolTable(KR_LevelNeedToolsClass::getLevelToolsArry());

    // A damaged count restarts from 0 rather than wrapping around.
    int launches = settings.getInteger(keys::kLaunchCount, 0);
    if (launches < 0 || launches == INT_MAX) launches = 0;
    // A stored 7 becomes 8, while -3 or INT_MAX was reset above and becomes 1; without that reset,
    // adding 1 to INT_MAX would overflow a signed int.
    settings.setInteger(keys::kLaunchCount, launches + 1);
    settings.flush();

    shared->firstStartScene = true;

    if (eng::Scene* start = KR_StartScene::scene()) director->runWithScene(start);
    return true;
}

void AppDelegate::applicationDidEnterBackground() {
    eng::Director::getInstance()->stopAnimation();
    eng::SoundEngine::getInstance().pauseBackgroundMusic();
}

void AppDelegate::applicationWillEnterForeground() {
    eng::Director::getInstance()->startAnimation();
    eng::SoundEngine::getInstance().resumeBackgroundMusic();
    // Posted on every return to the foreground, whatever sent the app away, so an observer must
    // cope with it arriving at any time.
    eng::NotificationCenter::getInstance().post(notes::kShareButtonEnable);
}

// The runners (window and headless) start the game through this factory.
std::unique_ptr<eng::Application> createHospitalApplication() { return std::make_unique<AppDelegate>(); }
