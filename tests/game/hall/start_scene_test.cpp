// The title screen: its layout, its six buttons tapped through the real touch
// dispatcher, the music switch and the shortcut offer of the fifth launch.
#include <ostream>
#include <string>

#include "HallFixture.h"
#include "eng/Sound.h"
#include "eng/Transition.h"
#include "state/EconomyKeys.h"
#include "state/GameSharedService.h"
#include "hospital/KR_HallScene.h"
#include "hospital/KR_StartScene.h"
#include "minigames/MiniGameMainPage.h"
#include "kit/offers/VXAddShortcutLayer.h"
#include "kit/base/VXBgLayer.h"
#include "kit/offers/VXzintuSprite.h"

namespace {

// Puts a new title scene on stage with showTitle in every test, taps its items through tapOn, and
// judges the outcome by the running scene, the recorded sound and host calls, and the stored
// values. The stored launch count and the firstStartScene flag of GameSharedService decide whether
// the shortcut dialog comes up by itself, so tests that depend on them set both before showTitle.
// The recorded calls add up over a test, so each expected count covers everything since its start.
// Many checks follow a stepped frame or a short run, because scene changes and entry animations
// need the director to advance.
class StartScene : public halltest::HallTest {
protected:
    // Runs a new title scene and lets its buttons finish moving in.
    KR_StartScene* showTitle(double settle = 1.5) {
        eng::Scene* scene = KR_StartScene::scene();
        // A non-fatal check with an explicit return, because the fatal ASSERT macros only compile
        // in functions returning void.
        EXPECT_NE(scene, nullptr);
        if (!scene) return nullptr;
        harness_->run(scene);
        // Zero keeps the entry animations at their starting values. The default of 1.5 s outlasts
        // both the one-second title and the start button, which arrives after 0.3 + 0.5 = 0.8 s.
        if (settle > 0) director()->runSeconds(settle);
        return running<KR_StartScene>();
    }

    // Null means that no dialog is open, so tests use it to check absence as well as to reach the
    // dialog.
    VXAddShortcutLayer* shortcutDialog() { return running<VXAddShortcutLayer>(); }

    // Goes through the whole recording, which is not cleared between steps. An empty file name
    // matches the operation with any file.
    int soundCalls(const std::string& op, const std::string& file = "") {
        int n = 0;
        for (const eng::SoundCall& call : harness_->sound().calls())
            if (call.op == op && (file.empty() || call.file == file)) ++n;
        return n;
    }
};

TEST_F(StartScene, BuildsItsLayersAndSlidesItsButtonsIn) {
    KR_StartScene* title = showTitle(0);
    ASSERT_NE(title, nullptr);
    eng::Scene* scene = director()->getRunningScene();

    // Background first, then the title layer and its seven sub-layers.
    const auto& children = scene->getChildren();
    ASSERT_EQ(children.size(), 9u);
    // A missing node reads as -99, which no layer uses, so the comparison fails with a message
    // instead of crashing on a null pointer.
    auto zOf = [&](const eng::Node* node) { return node ? node->getZOrder() : -99; };
    EXPECT_NE(find<VXBgLayer>(scene), nullptr);
    EXPECT_EQ(zOf(find<VXBgLayer>(scene)), 0);
    EXPECT_EQ(zOf(title), 1);
    EXPECT_EQ(zOf(title->getPatientsLayer()), 1);
    EXPECT_EQ(zOf(title->getMiniLayer()), 1);
    EXPECT_EQ(zOf(title->getMusicLayer()), 2);
    EXPECT_EQ(zOf(title->getMoreLayer()), 2);
    EXPECT_EQ(zOf(title->getPortalLayer()), 3);
    EXPECT_EQ(zOf(title->getTopMiddleLayer()), 3);
    EXPECT_EQ(zOf(title->getStartButtonLayer()), 3);
    // The sub-layers are siblings of the title layer, not its children. Their z-orders therefore
    // rank directly against the title's own 1 in the scene.
    for (eng::Node* layer : {title->getPatientsLayer(), title->getMiniLayer(), title->getMusicLayer(),
                             title->getMoreLayer(), title->getPortalLayer(), title->getTopMiddleLayer(),
                             title->getStartButtonLayer()})
        EXPECT_EQ(layer->getParent(), scene);

    // The title grows and fades in over a second; the start button waits
    // 0.3 s beyond the right edge, then slides to the middle in 0.5 s.
    ASSERT_NE(title->getTitle(), nullptr);
    EXPECT_EQ(title->getTitle()->getOpacity(), 0);
    // 384 is 64 points past the right edge of the 320-point screen.
    EXPECT_EQ(title->getStartItem()->getPosition(), eng::Vec2(384, 120));
    EXPECT_FLOAT_EQ(title->getPortalButton()->getScale(), 0.0f);
    EXPECT_FLOAT_EQ(title->getShortcutItem()->getScale(), 0.0f);
    // 0.25 s still lies within the 0.3 s wait, so the button must not have moved yet.
    director()->runSeconds(0.25);
    EXPECT_EQ(title->getStartItem()->getPosition(), eng::Vec2(384, 120));
    // The total is now 1.75 s, past the end of both the title's growth and the button's slide.
    director()->runSeconds(1.5);
    EXPECT_EQ(title->getTitle()->getOpacity(), 255);
    EXPECT_FLOAT_EQ(title->getTitle()->getScale(), 1.0f);
    EXPECT_EQ(title->getTitle()->getPosition(), eng::Vec2(160, 432));
    EXPECT_EQ(title->getStartItem()->getPosition(), eng::Vec2(160, 120));

    // Corners: mini-games flush bottom left, more apps flush top left.
    const eng::Size mini = title->getMiniItem()->getContentSize();
    // A position of half the picture's size puts its edges exactly on the screen's edges.
    EXPECT_EQ(title->getMiniItem()->getPosition(), eng::Vec2(mini.width / 2, mini.height / 2));
    const eng::Size more = title->getMoreItem()->getContentSize();
    EXPECT_EQ(title->getMoreItem()->getPosition(), eng::Vec2(more.width / 2, 480 - more.height / 2));
    const eng::Size music = title->getMusicItem()->getContentSize();
    // Here the factor is 0.7 instead of one half, which leaves a margin of a fifth of the
    // picture's size. A picture 40 points wide is centred at 292 and ends at 312, 8 points short
    // of the edge.
    EXPECT_EQ(title->getMusicItem()->getPosition(), eng::Vec2(320 - 0.7f * music.width, 480 - 0.7f * music.height));

    // The portal button settles at 0.8 with the portal logo centred on it,
    // and the shortcut button stands 70 points above it.
    eng::ControlButton* portal = title->getPortalButton();
    EXPECT_FLOAT_EQ(portal->getScale(), 0.8f);
    // The position uses the unscaled width, so at scale 0.8 the button stops a tenth of its width
    // before the edge: 100 points wide, it is centred at 270 and drawn from 230 to 310. Its height
    // is that of the mini-games button's centre.
    EXPECT_EQ(portal->getPosition(), eng::Vec2(320 - portal->getContentSize().width / 2, mini.height / 2));
    VXzintuSprite* logo = nullptr;
    // The logo is picked out by its type among the button's children, which also proves that it
    // moves and scales with the button.
    for (eng::Node* child : portal->getChildren())
        if (auto* l = dynamic_cast<VXzintuSprite*>(child)) logo = l;
    ASSERT_NE(logo, nullptr);
    EXPECT_FLOAT_EQ(logo->getAnimStartDelay(), 1.4f);
    EXPECT_FLOAT_EQ(logo->getRadius(), 0.4f * portal->getContentSize().height);
    EXPECT_EQ(title->getShortcutItem()->getPosition(), portal->getPosition() + eng::Vec2(0, 70));

    // The patients' picture spans the screen.
    eng::Sprite* patients = title->getPatients();
    ASSERT_NE(patients, nullptr);
    // The picture is stretched across only, its height stays unscaled. The small allowance absorbs
    // rounding in width times scale.
    EXPECT_GE(patients->getContentSize().width * patients->getScaleX(), 320 - 1e-3);
    EXPECT_FLOAT_EQ(patients->getScaleY(), 1.0f);
}

TEST_F(StartScene, StartReplacesTheTitleWithTheHall) {
    KR_StartScene* title = showTitle();
    ASSERT_NE(title, nullptr);
    tapOn(title->getStartItem());
    // The scene change takes effect in the director's next frame, not inside the tap.
    director()->stepFrame();
    EXPECT_NE(running<KR_HallScene>(), nullptr);
    // One scene on the stack shows that the title was replaced; a push would leave two.
    EXPECT_EQ(director()->getSceneCount(), 1u);
    EXPECT_EQ(soundCalls("playEffect", "sub_button.wav"), 1);
}

TEST_F(StartScene, MiniGamesPushesTheHubAndClosingItComesBack) {
    KR_StartScene* title = showTitle();
    ASSERT_NE(title, nullptr);
    // Kept so that the return can be checked by identity: a rebuilt title would be a different
    // scene.
    eng::Scene* titleScene = director()->getRunningScene();
    tapOn(title->getMiniItem());
    director()->stepFrame();
    EXPECT_EQ(director()->getSceneCount(), 2u);
    EXPECT_NE(running<MiniGameMainPage>(), nullptr);
    EXPECT_TRUE(loggedEvent("MiniGamesFromStart"));
    // Fatal, because the next line reads the first recorded call.
    ASSERT_EQ(hostCallCount("logFlurryTimedEvent"), 1u);
    EXPECT_EQ(hostCalls().callsTo("logFlurryTimedEvent")[0].args[0].str(), "MiniGames");
    EXPECT_EQ(soundCalls("playEffect", "sub_button.wav"), 1);

    // The hub's close button pops back to the same title, which stays as it was.
    MiniGameMainPage* hub = running<MiniGameMainPage>();
    ASSERT_NE(hub, nullptr);
    ASSERT_TRUE(hub->isReady()) << "opened from the hospital, its buttons work at once";
    tapOn(hub->getCloseItem());
    director()->runSeconds(0.7);
    EXPECT_EQ(director()->getRunningScene(), titleScene);
    EXPECT_EQ(director()->getSceneCount(), 1u);
    // The timed event begun when the hub opened is ended exactly once when it closes.
    EXPECT_EQ(hostCallCount("endFlurryTimedEvent"), 1u);
}

TEST_F(StartScene, MusicSwitchTogglesAndLastsThroughTheRun) {
    // This call is recorded too, so the music counts further down start from one.
    eng::SoundEngine::getInstance().playBackgroundMusic("game.mp3", true);  // as start-up leaves it
    KR_StartScene* title = showTitle();
    ASSERT_NE(title, nullptr);
    GameSharedService* shared = GameSharedService::getGameInstance();
    ASSERT_TRUE(shared->musicOn);
    EXPECT_EQ(normalPictureOf(title->getMusicItem()), "pt_sy1.png");

    tapOn(title->getMusicItem());
    EXPECT_FALSE(shared->musicOn);
    EXPECT_EQ(soundCalls("stopMusic"), 1);
    // The switch changes both of its pictures: pt_sy1 and pt_sy2 while the music is on, pt_sy3 and
    // pt_sy4 while it is off.
    EXPECT_EQ(normalPictureOf(title->getMusicItem()), "pt_sy3.png");
    EXPECT_EQ(pictureOf(title->getMusicItem()->getSelectedImage()), "pt_sy4.png");

    tapOn(title->getMusicItem());
    EXPECT_TRUE(shared->musicOn);
    // One play from the top of this test and one from switching back on.
    ASSERT_EQ(soundCalls("playMusic", "game.mp3"), 2);
    for (const eng::SoundCall& call : harness_->sound().calls()) {
        if (call.op == "playMusic") {
            EXPECT_TRUE(call.loop) << "the music loops";
        }
    }
    EXPECT_EQ(normalPictureOf(title->getMusicItem()), "pt_sy1.png");
    EXPECT_EQ(pictureOf(title->getMusicItem()->getSelectedImage()), "pt_sy2.png");

    // Off again, then to the hall and back: the new title shows the switch
    // off and does not start the music.
    tapOn(title->getMusicItem());
    ASSERT_FALSE(shared->musicOn);
    tapOn(title->getStartItem());
    // The back item has to be visible before it can be tapped, so the hall needs time to finish
    // its entrance.
    director()->runSeconds(2.0);  // the patient hops in and the back button shows
    KR_HallScene* hall = running<KR_HallScene>();
    ASSERT_NE(hall, nullptr);
    ASSERT_TRUE(hall->getBackItem()->isVisible());
    tapOn(hall->getBackItem());
    director()->runSeconds(0.5);  // the 0.3 s cross-fade
    KR_StartScene* again = running<KR_StartScene>();
    ASSERT_NE(again, nullptr);
    // After 0.5 s a new title is still in its one-second fade, while the old one had long reached
    // 255. The opacity thus tells the two apart.
    EXPECT_LT(again->getTitle()->getOpacity(), 255) << "a freshly built title";
    EXPECT_EQ(normalPictureOf(again->getMusicItem()), "pt_sy3.png");
    // Still the two plays from before: building a title with the switch off adds none.
    EXPECT_EQ(soundCalls("playMusic"), 2);
    EXPECT_FALSE(eng::Settings::getInstance().hasKey("musicOn")) << "the switch is not stored";
}

TEST_F(StartScene, MoreAppsAndPortalAskTheHost) {
    KR_StartScene* title = showTitle();
    ASSERT_NE(title, nullptr);
    tapOn(title->getMoreItem());
    EXPECT_EQ(hostCallCount("showMoreApp"), 1u);
    // Each button's call is checked against the other's count as well, so swapped handlers would
    // be noticed.
    EXPECT_EQ(hostCallCount("openzintuUrl"), 0u);
    tapOn(title->getPortalButton());
    EXPECT_EQ(hostCallCount("openzintuUrl"), 1u);
    EXPECT_EQ(hostCallCount("showMoreApp"), 1u);
    EXPECT_EQ(soundCalls("playEffect", "sub_button.wav"), 2);
    EXPECT_EQ(running<KR_StartScene>(), title) << "neither leaves the title";
}

TEST_F(StartScene, BackKeyAsksTheHostToConfirmExit) {
    ASSERT_NE(showTitle(), nullptr);
    // The key is only queued here and gets handled in the following frame.
    director()->queueBackKey();
    director()->stepFrame();
    EXPECT_EQ(hostCallCount("showExitConfirmDlg"), 1u);
    EXPECT_NE(running<KR_StartScene>(), nullptr);
}

// --- the shortcut dialog ----------------------------------------------------------------------

TEST_F(StartScene, ShortcutButtonOpensTheDialogOnAnyLaunchAndResetsTheCount) {
    // With a count of 3 the title makes no offer of its own, even though the flag below is set. A
    // dialog can then only come from the tap, and the change from 3 to 0 shows that opening it by
    // hand resets the count too.
    store(keys::kLaunchCount, 3);
    GameSharedService::getGameInstance()->firstStartScene = true;
    KR_StartScene* title = showTitle();
    ASSERT_NE(title, nullptr);
    ASSERT_EQ(shortcutDialog(), nullptr);
    tapOn(title->getShortcutItem());
    VXAddShortcutLayer* dialog = shortcutDialog();
    // No frame is stepped after the tap: the dialog is added while the touch is handled.
    ASSERT_NE(dialog, nullptr);
    // Far above the title's layers, which go up to 3.
    EXPECT_EQ(dialog->getZOrder(), 100);
    EXPECT_EQ(stored(keys::kLaunchCount), 0);
    EXPECT_TRUE(loggedEvent("DisplayzintuInterstitial"));
    // The automatic offer logs both events, the button only the general one.
    EXPECT_FALSE(loggedEvent("AutoDisplayzintuInterstitial"));

    // While it is open the title's buttons don't react.
    director()->runSeconds(0.3);
    tapOn(title->getStartItem());
    // A start tap that got through would show only after a frame, so one is run before looking.
    director()->stepFrame();
    EXPECT_EQ(running<KR_StartScene>(), title);
    EXPECT_EQ(hostCallCount("showMoreApp"), 0u);
    tapOn(title->getMoreItem());
    EXPECT_EQ(hostCallCount("showMoreApp"), 0u);
}

// One stored launch count and flag, with whether the title must then make the offer.
struct OfferCase {
    const char* name;
    int launchCount;
    bool firstTitleOfRun;
    bool offered;
};
// Lets googletest name the case in its messages instead of dumping the struct's bytes.
void PrintTo(const OfferCase& c, std::ostream* os) { *os << c.name; }

class ShortcutOffer : public StartScene, public ::testing::WithParamInterface<OfferCase> {};

TEST_P(ShortcutOffer, OnlyTheFirstTitleOfTheFifthLaunchOffersIt) {
    const OfferCase& c = GetParam();
    store(keys::kLaunchCount, c.launchCount);
    GameSharedService::getGameInstance()->firstStartScene = c.firstTitleOfRun;
    // No time runs here, so the next checks see the title before its first timed step.
    ASSERT_NE(showTitle(0), nullptr);
    EXPECT_FALSE(GameSharedService::getGameInstance()->firstStartScene) << "the title clears the flag";
    EXPECT_EQ(shortcutDialog(), nullptr) << "the offer waits until the title is on stage";
    director()->runSeconds(0.05);
    EXPECT_EQ(shortcutDialog() != nullptr, c.offered);
    EXPECT_EQ(loggedEvent("AutoDisplayzintuInterstitial"), c.offered);
    EXPECT_EQ(loggedEvent("DisplayzintuInterstitial"), c.offered);
    // An offer sets the count back to 0. Without one it stays as stored, 4 remaining 4, so the
    // title itself does not count launches.
    EXPECT_EQ(stored(keys::kLaunchCount), c.offered ? 0 : c.launchCount);
}

// Counts 4 and 6 fence in the fifth launch, and 10 rules out an offer on every fifth one. The
// second case keeps the 5 but clears the flag, which alone must suppress the offer.
INSTANTIATE_TEST_SUITE_P(Launches, ShortcutOffer,
                         ::testing::Values(OfferCase{"FifthLaunch", 5, true, true},
                                           OfferCase{"FifthLaunchSecondTitle", 5, false, false},
                                           OfferCase{"FourthLaunch", 4, true, false},
                                           OfferCase{"SixthLaunch", 6, true, false},
                                           OfferCase{"FirstLaunch", 1, true, false},
                                           OfferCase{"TenthLaunch", 10, true, false}),
                         [](const ::testing::TestParamInfo<OfferCase>& i) { return std::string(i.param.name); });

TEST_F(StartScene, OfferComesOnceThenNotOnTheWayBackFromTheHall) {
    store(keys::kLaunchCount, 5);
    GameSharedService::getGameInstance()->firstStartScene = true;
    ASSERT_NE(showTitle(), nullptr);
    VXAddShortcutLayer* dialog = shortcutDialog();
    ASSERT_NE(dialog, nullptr);
    tapOn(dialog->getCloseItem());
    EXPECT_EQ(shortcutDialog(), nullptr);

    // Even with the counter at 5 again, a later title of the run stays quiet.
    store(keys::kLaunchCount, 5);
    ASSERT_NE(showTitle(), nullptr);
    EXPECT_EQ(shortcutDialog(), nullptr);
    // No offer, hence no reset.
    EXPECT_EQ(stored(keys::kLaunchCount), 5);
}

}  // namespace
