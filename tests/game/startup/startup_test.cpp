// The start-up sequence, the lifecycle calls and the design resolution.
#include <cmath>
#include <string>

#include "support/GameFixture.h"
#include "eng/Clock.h"
#include "eng/MessageBox.h"
#include "eng/NotificationCenter.h"
#include "eng/Settings.h"
#include "eng/Sound.h"
#include "state/GameSharedService.h"
#include "hospital/KR_StartScene.h"
#include "kit/base/VXUtilities.h"
#include "app/AppDelegate.h"

namespace {

// Starts the real application delegate on a recording host and checks what the launch leaves
// behind: stored values, reminders, sounds, loaded tables and the running scene. The Startup
// fixture pins the clock and copies the shipped data before launch(), and relaunch() drops the
// process state but keeps the settings path, so a second launch reads what the first one stored.
// Further tests cover pausing and resuming, the design size on several screens, and a reward that
// is paid once.
constexpr double kNow = 1800000000.0;

class Startup : public gametest::GameTest {
protected:
    void SetUp() override {
        gametest::GameTest::SetUp();
        // The clock is fixed before any launch, so a stored bonus time can be compared with kNow
        // exactly.
        eng::Clock::setFixedTime(kNow);
        std::filesystem::copy_file(std::string(GAME_DATA_DIR) + "/tool.plist", resources_ + "tool.plist");
        std::filesystem::copy_file(std::string(GAME_DATA_DIR) + "/levelTools.plist",
                                   resources_ + "levelTools.plist");
    }
    // The delegate must be set before didFinishLaunching() is called. The extra frame lets the
    // checks see the state after the first frame has run. A failed assertion here leaves this
    // helper but not the calling test.
    void launch() {
        director()->setApplication(&app_);
        ASSERT_TRUE(director()->didFinishLaunching());
        director()->stepFrame();
    }
    // Forgets the in-memory settings and the process-wide state, as a new
    // process on the same store would.
    void relaunch() {
        // The path is copied first because the reset below forgets the settings. Setting it again
        // before launch() is what makes the new run a second launch and not a first.
        const std::string path = eng::Settings::getInstance().getPath();
        eng::Director::destroyInstance();
        resetGame();
        // A fresh recorder starts with no calls, so counts after a relaunch cover the new launch
        // alone.
        host_ = &host::installRecordingHost();
        eng::Settings::getInstance().setPath(path);
        // The director was destroyed above, so the new one needs its frame size again.
        director()->setFrameSize(320, 480);
        launch();
    }
    // Kept in the fixture because the director is handed its address, and the same object serves
    // both launches.
    AppDelegate app_;
};

TEST_F(Startup, FirstLaunchGrantsCoinsAndStartsTheBonusClock) {
    launch();
    eng::Settings& s = eng::Settings::getInstance();
    EXPECT_EQ(s.getInteger("App_first_launch"), 1);
    EXPECT_EQ(s.getInteger("My_Coins"), 200);
    EXPECT_EQ(s.getInteger("My_Gems"), 10);
    EXPECT_EQ(s.getInteger("APP_LAUNCH_COUNT"), 1);
    EXPECT_DOUBLE_EQ(s.getDouble("SANDBOX_BONUS_PRE_SAVE_TIME"), kNow);

    // The reminders: ids 1..3 cancelled, then set 3600 s, one and two days on.
    auto cancels = hostCalls().callsTo("cancelLocalNotification");
    auto sets = hostCalls().callsTo("setLocalNotification");
    ASSERT_EQ(cancels.size(), 3u);
    ASSERT_EQ(sets.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(cancels[i].args[0].i(), i + 1);
        // The JNI signature reads int, string, string, int, returning void, which matches the four
        // arguments checked below.
        EXPECT_EQ(sets[i].signature, "(ILjava/lang/String;Ljava/lang/String;I)V");
        EXPECT_EQ(sets[i].args[0].i(), i + 1);
        EXPECT_EQ(sets[i].args[1].str(), "");
        EXPECT_EQ(sets[i].args[2].str(), "Your Daily Bonus is ready! Get it Now!");
        // The delays come to 3600, 90000 and 176400 seconds for ids 1, 2 and 3.
        EXPECT_EQ(sets[i].args[3].i(), 3600 + i * 86400);
    }

    // The rest of the sequence.
    EXPECT_FLOAT_EQ(sizeScale, 0.5f);
    EXPECT_EQ(kSizeDevice, eng::Size(320, 480));
    EXPECT_EQ(kMiniGameSizeDevice, kSizeDevice);
    EXPECT_NEAR(director()->getAnimationInterval(), 1.0 / 60, 1e-9);
    EXPECT_FALSE(eng::FileUtils::getInstance().isPopupNotify());
    auto* shared = GameSharedService::getGameInstance();
    ASSERT_NE(shared->toolCatalogue, nullptr);
    ASSERT_NE(shared->levelToolTable, nullptr);
    EXPECT_EQ(shared->levelToolTable->count(), 4u);
    EXPECT_FALSE(shared->firstStartScene) << "the start scene clears it on its first set-up";
    EXPECT_NE(dynamic_cast<eng::Scene*>(director()->getRunningScene()), nullptr);

    auto& sound = harness_->sound();
    auto preloads = sound.callsOf("preloadMusic");
    ASSERT_EQ(preloads.size(), 2u);
    EXPECT_EQ(preloads[0].file, "game.mp3");
    EXPECT_EQ(preloads[1].file, "baby_sleep.mp3");
    auto effects = sound.callsOf("preloadEffect");
    // The count and the two ends of the list are fixed here, while the names between them are not
    // checked.
    ASSERT_EQ(effects.size(), 10u);
    EXPECT_EQ(effects.front().file, "sub_button.wav");
    EXPECT_EQ(effects.back().file, "cheer.mp3");
    auto plays = sound.callsOf("playMusic");
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays[0].file, "game.mp3");
    EXPECT_TRUE(plays[0].loop);
    EXPECT_FLOAT_EQ(eng::SoundEngine::getInstance().getBackgroundMusicVolume(), 0.5f);
}

TEST_F(Startup, SecondLaunchOnlyCounts) {
    launch();
    // 35 differs from the granted 200, so a grant repeated on the second launch would show.
    eng::Settings::getInstance().setInteger("My_Coins", 35);
    // The relaunch forgets values held in memory, so the change must reach the store first.
    eng::Settings::getInstance().flush();
    // With the clock moved on, a rewritten bonus time would read kNow + 5000 instead of kNow.
    eng::Clock::setFixedTime(kNow + 5000);
    relaunch();
    eng::Settings& s = eng::Settings::getInstance();
    EXPECT_EQ(s.getInteger("My_Coins"), 35);
    EXPECT_EQ(s.getInteger("My_Gems"), 10);
    EXPECT_EQ(s.getInteger("APP_LAUNCH_COUNT"), 2);
    EXPECT_DOUBLE_EQ(s.getDouble("SANDBOX_BONUS_PRE_SAVE_TIME"), kNow) << "the bonus time is kept";
    EXPECT_EQ(hostCalls().countOf("setLocalNotification"), 0);
}

// A stored 0.5 is treated as no time at all and replaced by the current one. The first-launch flag
// is already set, so the coin grant is skipped and My_Coins reads 0.
TEST_F(Startup, ABonusTimeBelowOneIsReplaced) {
    eng::Settings::getInstance().setDouble("SANDBOX_BONUS_PRE_SAVE_TIME", 0.5);
    eng::Settings::getInstance().setInteger("App_first_launch", 1);
    eng::Settings::getInstance().flush();
    launch();
    EXPECT_DOUBLE_EQ(eng::Settings::getInstance().getDouble("SANDBOX_BONUS_PRE_SAVE_TIME"), kNow);
    EXPECT_EQ(eng::Settings::getInstance().getInteger("My_Coins"), 0) << "not a first launch: no grant";
}

TEST_F(Startup, MissingToolListsShowOneMessageAndLaterVisitsWork) {
    // SetUp() has already copied both files. Removing one leaves the catalogue loader working, so
    // one message is expected and not two.
    std::filesystem::remove(resources_ + "levelTools.plist");
    launch();
    ASSERT_EQ(eng::MessageBoxRecorder::count(), 1u);
    EXPECT_EQ(eng::MessageBoxRecorder::calls()[0].text,
              "jni/../Classes/KR_LevelNeedToolsClass function:getLevelToolsArry line:88");
    auto* shared = GameSharedService::getGameInstance();
    ASSERT_NE(shared->levelToolTable, nullptr);
    EXPECT_EQ(shared->levelToolTable->count(), 0u);
    for (int door = 1; door <= 4; ++door) EXPECT_EQ(VXUtilities::getLevelInfoBylevelIndex(door - 1), nullptr);
    // More frames must not bring the message back, so the failed load is reported once and not per
    // frame.
    director()->runFrames(5);
    EXPECT_EQ(eng::MessageBoxRecorder::count(), 1u);
}

TEST_F(Startup, BackgroundAndForeground) {
    launch();
    int posts = 0;
    // The lambda holds a reference to the local counter, so the observer has to be removed before
    // the test returns.
    eng::NotificationCenter::getInstance().addObserver(
        GameSharedService::getGameInstance(), "NOTIFICATION_SHAREBUTTON_ENABLE", [&](eng::Ref*) { ++posts; });
    director()->didEnterBackground();
    EXPECT_FALSE(director()->isAnimating());
    EXPECT_TRUE(eng::SoundEngine::getInstance().isBackgroundMusicPaused());
    EXPECT_EQ(posts, 0);
    director()->willEnterForeground();
    EXPECT_TRUE(director()->isAnimating());
    EXPECT_TRUE(eng::SoundEngine::getInstance().isBackgroundMusicPlaying());
    EXPECT_EQ(posts, 1);
    // A second round trip adds exactly one post, which shows that resuming notifies once per
    // return and that going to the background posts nothing.
    director()->didEnterBackground();
    director()->willEnterForeground();
    EXPECT_EQ(posts, 2);
    eng::NotificationCenter::getInstance().removeAllObservers(GameSharedService::getGameInstance());
}

struct Screen {
    const char* name;
    int w, h;
    // The width is fixed at 320 points and the height follows the frame's shape: 320 * 1280 / 720
    // = 568.889.
    float designHeight;
};

class DesignResolution : public gametest::GameTest, public ::testing::WithParamInterface<Screen> {};

// The frame size goes in through the harness options because the design size is worked out during
// launch. kSizeDevice stays at 320 by 480 whatever the screen.
TEST_P(DesignResolution, KeepsTheScreensShape) {
    eng::testing::HarnessOptions o;
    o.frameWidth = GetParam().w;
    o.frameHeight = GetParam().h;
    start(o);
    AppDelegate app;
    director()->setApplication(&app);
    director()->didFinishLaunching();
    EXPECT_FLOAT_EQ(director()->getWinSize().width, 320);
    EXPECT_NEAR(director()->getWinSize().height, GetParam().designHeight, 0.01);
    EXPECT_EQ(kSizeDevice, eng::Size(320, 480));
}

INSTANTIATE_TEST_SUITE_P(Screens, DesignResolution,
                         ::testing::Values(Screen{"w720x1280", 720, 1280, 568.889f},
                                           Screen{"w480x800", 480, 800, 533.333f},
                                           Screen{"w768x1024", 768, 1024, 426.667f}),
                         [](const ::testing::TestParamInfo<Screen>& i) { return std::string(i.param.name); });

struct RewardCase {
    const char* name;
    // Stored as text, so a case can hold something that is not a number.
    const char* storedCoins;
    int expectedCoins;
};

class OneOffReward : public gametest::GameTest, public ::testing::WithParamInterface<RewardCase> {};

// The first call comes before anything is scheduled and must do nothing. One scheduling then
// covers one payment, so the last call adds neither coins nor a message.
TEST_P(OneOffReward, PaysFiftyOnceWithoutWrappingADamagedCount) {
    eng::Settings::getInstance().setString("My_Coins", GetParam().storedCoins);
    GameSharedService* game = GameSharedService::getGameInstance();
    game->giveOneOffReward();
    EXPECT_EQ(eng::MessageBoxRecorder::count(), 0u) << "nothing was scheduled";
    game->scheduleOneOffReward();
    game->giveOneOffReward();
    game->giveOneOffReward();
    // The default of -1 tells a missing entry from a stored zero.
    EXPECT_EQ(eng::Settings::getInstance().getInteger("My_Coins", -1), GetParam().expectedCoins);
    ASSERT_EQ(eng::MessageBoxRecorder::count(), 1u);
    EXPECT_EQ(eng::MessageBoxRecorder::calls()[0].text, "You've got 50 coins!");
}

// 120 becomes 170. Both -7 and abc count as zero and end at 50. The largest int stays where it is,
// because adding 50 would overflow.
INSTANTIATE_TEST_SUITE_P(Stored, OneOffReward,
                         ::testing::Values(RewardCase{"plain", "120", 170}, RewardCase{"negative", "-7", 50},
                                           RewardCase{"at_the_top", "2147483647", 2147483647},
                                           RewardCase{"damaged", "abc", 50}),
                         [](const ::testing::TestParamInfo<RewardCase>& i) { return std::string(i.param.name); });

}  // namespace
