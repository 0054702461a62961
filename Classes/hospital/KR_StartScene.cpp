/*
 * Builds the title screen and answers its buttons. scene() makes the layer, and init() creates
 * seven sub-layers, each scaled towards its own edge or corner of the screen, and fills them with
 * pictures, menus and entry animations. scene() then adds those sub-layers beside the main layer,
 * so init() has to succeed first. The button actions replace or push scenes, switch the music or
 * hand over to the sharing services. The music flag and the first-title flag live in the shared
 * game service and so outlast this screen, while the launch count is kept in the settings and goes
 * back to 0 whenever the shortcut dialog is asked for.
 */
#include "hospital/KR_StartScene.h"

#include <algorithm>

#include "eng/Actions.h"
#include "eng/Director.h"
#include "eng/Log.h"
#include "eng/NineSliceSprite.h"
#include "eng/Settings.h"
#include "eng/Sound.h"
#include "state/EconomyKeys.h"
#include "state/GameSharedService.h"
#include "hospital/KR_HallScene.h"
#include "kit/offers/VXAddShortcutLayer.h"
#include "kit/base/VXBgLayer.h"
#include "kit/base/VXUtilities.h"
#include "kit/offers/VXzintuSprite.h"
#include "shell/Globals.h"
#include "shell/QNServices.h"

namespace {

// Puts the item into a menu of its own at the parent's origin, so the item's position can be given
// directly in the parent's coordinates. A missing parent or item gives null, which lets callers
// pass on a failed creation.
eng::Menu* addMenu(eng::Node* parent, eng::MenuItem* item, int z = 0) {
    if (!parent || !item) return nullptr;
    eng::Menu* menu = eng::Menu::createWithItem(item);
    if (!menu) return nullptr;
    menu->setPosition(eng::Vec2(0, 0));
    parent->addChild(menu, z);
    return menu;
}

// One beat of 0.4 s: up to 1.2, back, down to 0.8 and back. It ends at scale 1.0, where the next
// beat starts, so it can be repeated without drifting. Each call makes new actions, as two buttons
// run a beat at the same time.
eng::FiniteTimeAction* pulse() {
    return eng::Sequence::create({eng::ScaleTo::create(0.1f, 1.2f), eng::ScaleTo::create(0.1f, 1.0f),
                                  eng::ScaleTo::create(0.1f, 0.8f), eng::ScaleTo::create(0.1f, 1.0f)});
}

}  // namespace

// The sub-layers become siblings of the main layer, not its children, because init() scales the
// main layer too and children would take on that transform as well. Returns null if the layer
// can't be set up; a missing background only costs the picture.
eng::Scene* KR_StartScene::scene() {
    KR_StartScene* layer = create();
    if (!layer) {
        ENG_WARN("start scene: set-up failed");
        return nullptr;
    }
    eng::Scene* s = eng::Scene::create();
    if (VXBgLayer* bg = VXBgLayer::layerWithFile("bj.png"))
        s->addChild(bg, 0);
    else
        ENG_WARN("start scene: background 'bj.png' is missing");
    s->addChild(layer, 1);
    // The z values put the patients and the mini-game button lowest, music and more apps above
    // them, and the portal, title and start button on top, so the wide patients' picture can't
    // cover the start button.
    s->addChild(layer->patientsLayer_, 1);
    s->addChild(layer->miniLayer_, 1);
    s->addChild(layer->musicLayer_, 2);
    s->addChild(layer->moreLayer_, 2);
    s->addChild(layer->portalLayer_, 3);
    s->addChild(layer->titleLayer_, 3);
    s->addChild(layer->startButtonLayer_, 3);
    return s;
}

KR_StartScene* KR_StartScene::create() { return eng::createAutoreleased<KR_StartScene>(); }

// Gives back the references taken in init(). If init() stopped partway, the slots it didn't reach
// are still null, hence the check.
KR_StartScene::~KR_StartScene() {
    for (eng::Node* layer :
         {titleLayer_, musicLayer_, moreLayer_, miniLayer_, portalLayer_, patientsLayer_, startButtonLayer_})
        if (layer) layer->release();
}

bool KR_StartScene::init() {
    if (!VXIAPScene::init()) return false;
    const float w = kSizeDevice.width, h = kSizeDevice.height;
    const eng::Size win = eng::Director::getInstance()->getWinSize();

    // Addresses of the members, so that one loop can fill them all. Each layer is retained because
    // it has no parent until scene() adds it, and the members have to stay valid for as long as
    // this object lives.
    eng::Node** layers[] = {&titleLayer_,  &musicLayer_,    &moreLayer_,      &miniLayer_,
                            &portalLayer_, &patientsLayer_, &startButtonLayer_};
    for (eng::Node** slot : layers) {
        *slot = eng::Layer::create();
        if (!*slot) return false;
        (*slot)->retain();
    }
    VXUtilities::scaleLayerToRightTop(musicLayer_, kSizeDevice);
    VXUtilities::scaleLayerToMiddleTop(this, kSizeDevice);
    VXUtilities::scaleLayerToMiddleTop(titleLayer_, kSizeDevice);
    VXUtilities::scaleLayerToLeftbottom(miniLayer_, kSizeDevice);
    VXUtilities::scaleLayerToLeftTop(moreLayer_, kSizeDevice);
    VXUtilities::scaleLayerToRightbottom(portalLayer_, kSizeDevice);
    VXUtilities::scaleLayerToMiddleBottom(patientsLayer_, kSizeDevice);
    VXUtilities::scaleLayerToMiddleBottom(startButtonLayer_, kSizeDevice);

    // The patients, stretched sideways so they always span the screen.
    patients_ = eng::Sprite::create("rwu.png");
    if (patients_) {
        patients_->setAnchorPoint(eng::Vec2(0.5f, 0));
        patients_->setPosition(eng::Vec2(0.5f * w, 0));
        const float pw = patients_->getContentSize().width;
        // Widens the picture when the window is wider, but never narrows it: a 640 wide picture
        // gets 1.5 in a 960 wide window and stays at 1 in a 480 wide one. A width of 0 also gives
        // 1, which avoids the division.
        patients_->setScaleX(pw > 0 ? std::max(1.0f, win.width / pw) : 1.0f);
        patientsLayer_->addChild(patients_);
    }

    title_ = eng::Sprite::create("zi.png");
    if (title_) {
        title_->setAnchorPoint(eng::Vec2(0.5f, 1));
        title_->setPosition(eng::Vec2(0.5f * w, 0.9f * h));
        // Starts tiny and transparent; the fade and the growth run together and both finish after
        // 1 s.
        title_->setScale(0.01f);
        title_->setOpacity(0);
        title_->runAction(eng::Spawn::create(eng::FadeIn::create(1.0f), eng::ScaleTo::create(1.0f, 1.0f)));
        titleLayer_->addChild(title_);
    }

    miniItem_ = eng::ImageMenuItem::create("pt_play4.png", "pt_play5.png", this, ENG_MENU(KR_StartScene::toMini));
    // Kept outside the check because the portal button further down takes its height from it.
    // Without the item the size is zero and the portal's centre drops to the bottom edge.
    const eng::Size miniSize = miniItem_ ? miniItem_->getContentSize() : eng::Size();
    if (miniItem_) {
        miniItem_->setPosition(eng::Vec2(miniSize.width / 2, miniSize.height / 2));
        addMenu(miniLayer_, miniItem_, 3);
    }

    // The start button slides in from beyond the right edge.
    startItem_ = eng::ImageMenuItem::create("kais1.png", "kais2.png", this, ENG_MENU(KR_StartScene::toStart));
    if (startItem_) {
        startItem_->setPosition(eng::Vec2(1.2f * w, 0.25f * h));
        // Waits 0.3 s and then moves for 0.5 s, so the button reaches the middle 0.8 s after it
        // starts.
        startItem_->runAction(
            eng::Sequence::create(eng::DelayTime::create(0.3f), eng::MoveTo::create(0.5f, eng::Vec2(0.5f * w, 0.25f * h))));
        startMenu_ = addMenu(startButtonLayer_, startItem_, 2);
    }

    // The pictures follow the shared flag, so a title screen opened later in the run shows the
    // state that toMusic() left behind. Nothing is started or stopped here.
    const bool musicOn = GameSharedService::getGameInstance()->musicOn;
    musicItem_ = musicOn ? eng::ImageMenuItem::create("pt_sy1.png", "pt_sy2.png", this, ENG_MENU(KR_StartScene::toMusic))
                         : eng::ImageMenuItem::create("pt_sy3.png", "pt_sy4.png", this, ENG_MENU(KR_StartScene::toMusic));
    if (musicItem_) {
        const eng::Size m = musicItem_->getContentSize();
        musicItem_->setPosition(eng::Vec2(w - 0.7f * m.width, h - 0.7f * m.height));
        addMenu(musicLayer_, musicItem_, 3);
    }

    moreItem_ = eng::ImageMenuItem::create("ui_btnn_1.png", "ui_btnn_2.png", this, ENG_MENU(KR_StartScene::toMore));
    if (moreItem_) {
        const eng::Size m = moreItem_->getContentSize();
        moreItem_->setPosition(eng::Vec2(m.width / 2, h - m.height / 2));
        addMenu(moreLayer_, moreItem_);
        // A beat of 0.4 s and a rest of 2 s, so the button pulses every 2.4 s.
        moreItem_->runAction(
            eng::RepeatForever::create(eng::Sequence::create(pulse(), eng::DelayTime::create(2.0f))));
    }

    // The maker's portal: a control button with the portal logo on it.
    eng::NineSliceSprite* portalNormal = eng::NineSliceSprite::create("ui_start.png");
    // The shortcut button is placed relative to this point, so it needs a value even when there is
    // no portal button; the right edge serves then.
    eng::Vec2 portalPos(w, miniSize.height / 2);
    if (portalNormal) {
        portalButton_ = eng::ControlButton::create(portalNormal);
    } else {
        ENG_WARN("start scene: portal picture 'ui_start.png' is missing; no portal button");
    }
    if (portalButton_) {
        const eng::Size preferred = portalNormal->getContentSize();
        if (eng::NineSliceSprite* highlighted = eng::NineSliceSprite::create("ui_start1.png"))
            portalButton_->setBackgroundSpriteForState(highlighted, eng::ControlState::Highlighted);
        portalButton_->setPreferredSize(preferred);
        portalButton_->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
        portalButton_->setZoomOnTouchDown(false);
        portalButton_->addTargetWithActionForControlEvents(this, ENG_CONTROL(KR_StartScene::openzintuClick),
                                                           eng::ControlEvent::TouchUpInside);
        const eng::Size b = portalButton_->getContentSize();
        portalPos = eng::Vec2(w - b.width / 2, miniSize.height / 2);
        portalButton_->setPosition(portalPos);
        // Hidden at scale 0 for 1 s, then up to full size and down to 0.8, where it stays. The
        // logo is a child of the button and grows along with it.
        portalButton_->setScale(0);
        portalLayer_->addChild(portalButton_, 1);
        addPortalLogo();
        portalButton_->runAction(eng::Sequence::create({eng::DelayTime::create(1.0f), eng::ScaleTo::create(0.2f, 1.0f),
                                                        eng::ScaleTo::create(0.2f, 0.8f), eng::DelayTime::create(0.5f)}));
    }

    // The shortcut button, 140 s above the portal.
    shortcutItem_ = eng::ImageMenuItem::create("shortcut/add_2_screen.png", "shortcut/add_2_screen.png", this,
                                               ENG_MENU(KR_StartScene::shortcutClicked));
    if (shortcutItem_) {
        shortcutItem_->setPosition(portalPos + eng::Vec2(0, 140 * sizeScale));
        addMenu(portalLayer_, shortcutItem_);
        shortcutItem_->setScale(0);
        // Both actions change the scale and run side by side. The entry is over after 0.9 s and
        // the first beat begins at 2 s, so they don't overlap; keep that gap when changing the
        // times.
        shortcutItem_->runAction(eng::Sequence::create(
            {eng::DelayTime::create(0.5f), eng::ScaleTo::create(0.2f, 1.1f), eng::ScaleTo::create(0.2f, 1.0f)}));
        shortcutItem_->runAction(
            eng::RepeatForever::create(eng::Sequence::create(eng::DelayTime::create(2.0f), pulse())));
    }

    // The shortcut offer of the fifth launch, on the run's first title only.
    GameSharedService* shared = GameSharedService::getGameInstance();
    // Both conditions must hold: the count stands at 5 and no title screen has been set up yet in
    // this run. The offer is scheduled instead of opened here, because this layer isn't in the
    // running scene yet and the dialog would land on the wrong one.
    if (eng::Settings::getInstance().getInteger(keys::kLaunchCount, 0) == kShortcutOfferLaunch &&
        shared->firstStartScene) {
        QNAD::logFlurryEvent("AutoDisplayzintuInterstitial");
        scheduleOnce(ENG_SCHEDULE(KR_StartScene::autoShortcutOffer), 0.01f);
    }
    // Cleared whether or not the offer was made, so coming back from the hall doesn't bring it up.
    shared->firstStartScene = false;
    return true;
}

void KR_StartScene::addPortalLogo() {
    if (!portalButton_) return;
    // Measured in the button's own coordinates, so the button's current scale of 0 doesn't matter.
    // A button 100 high passes 40 to the logo.
    const eng::Size b = portalButton_->getContentSize();
    // The portal picture is square, so its height and width give one radius.
    if (VXzintuSprite* logo = VXzintuSprite::create(0, 0.4f * b.height, 1.4f)) {
        logo->setPosition(eng::Vec2(b.width / 2, b.height / 2));
        portalButton_->addChild(logo);
    }
}

void KR_StartScene::toStart(eng::Ref*) {
    eng::SoundEngine::getInstance().playEffect("sub_button.wav");
    if (eng::Scene* hall = KR_HallScene::scene()) eng::Director::getInstance()->replaceScene(hall);
}

void KR_StartScene::toMini(eng::Ref*) {
    eng::SoundEngine::getInstance().playEffect("sub_button.wav");
    // Pushed, not replaced: the title screen stays underneath and is there again when the hub is
    // popped.
    if (eng::Scene* hub = makeMiniGameHubScene(4, true)) eng::Director::getInstance()->pushScene(hub);
    QNAD::logFlurryEvent("MiniGamesFromStart");
    QNAD::logFlurryTimedEvent("MiniGames");
}

// Swaps the pictures of the existing item, so its position and action stay. If a picture can't be
// loaded, the old one remains for that state.
void KR_StartScene::setMusicPictures(bool on) {
    if (!musicItem_) return;
    if (eng::Sprite* normal = eng::Sprite::create(on ? "pt_sy1.png" : "pt_sy3.png")) musicItem_->setNormalImage(normal);
    if (eng::Sprite* pressed = eng::Sprite::create(on ? "pt_sy2.png" : "pt_sy4.png"))
        musicItem_->setSelectedImage(pressed);
}

// The shared flag decides the direction, not the player. Player, pictures and flag change together
// in each branch, since init() later picks its pictures from the flag alone. The click sound is
// played in both states.
void KR_StartScene::toMusic(eng::Ref*) {
    eng::SoundEngine& sound = eng::SoundEngine::getInstance();
    sound.playEffect("sub_button.wav");
    GameSharedService* shared = GameSharedService::getGameInstance();
    if (!shared->musicOn) {
        sound.playBackgroundMusic("game.mp3", true);
        setMusicPictures(true);
        shared->musicOn = true;
    } else {
        sound.stopBackgroundMusic();
        setMusicPictures(false);
        shared->musicOn = false;
    }
}

void KR_StartScene::toMore(eng::Ref*) {
    eng::SoundEngine::getInstance().playEffect("sub_button.wav");
    QNSpread::showMoreApp();
}

void KR_StartScene::openzintuClick(eng::Ref*, unsigned) {
    eng::SoundEngine::getInstance().playEffect("sub_button.wav");
    QNSpread::openzintuUrl();
}

void KR_StartScene::shortcutClicked(eng::Ref*) { openAddShortcutDiglog(); }

void KR_StartScene::autoShortcutOffer(float) { openAddShortcutDiglog(); }

// Reached from the button as well as from the scheduled offer, so a tap on the button also
// restarts the count towards the automatic offer. The dialog goes in at z 100, above the title's
// layers, which end at 3.
void KR_StartScene::openAddShortcutDiglog() {
    QNAD::logFlurryEvent("DisplayzintuInterstitial");
    if (eng::Scene* running = eng::Director::getInstance()->getRunningScene()) {
        if (VXAddShortcutLayer* dialog = VXAddShortcutLayer::create()) running->addChild(dialog, 100);
    }
    eng::Settings& settings = eng::Settings::getInstance();
    settings.setInteger(keys::kLaunchCount, 0);
    settings.flush();
}
