/*
 * Builds the intro card from pictures chosen by game id and swaps it for the game after the start
 * button is pressed. The card makes its top layer in init, but fills it later in
 * initReminderLayer, once scene() has stored the id. The layer is then handed to the scene as a
 * sibling above the card, and holdsTopLayer_ tells who must release it. A press goes through
 * closeReminder, which locks the button, to the delayed closeScene.
 */
#include "minigames/MiniGameReminder.h"

#include <cstdio>

#include "eng/Director.h"
#include "eng/Log.h"
#include "eng/Menu.h"
#include "eng/Sound.h"
#include "eng/Sprite.h"
#include "minigames/MiniGameGames.h"

namespace {
std::string ui(const std::string& name) { return MiniGameUtil::getUICommonPath(name); }

// The pattern must hold one int conversion: "name%d.png" with id 3 gives "name3.png". A result
// over 63 characters is cut, not overrun.
std::string numbered(const char* pattern, int id) {
    char name[64];
    std::snprintf(name, sizeof name, pattern, id);
    return name;
}
}  // namespace

eng::Scene* MiniGameReminder::scene(int) {
    eng::Scene* scene = eng::Scene::create();
    if (MiniGameBgLayer* bg = MiniGameBgLayer::layerWithFile(ui("tsbg.png"))) scene->addChild(bg, 0);
    MiniGameReminder* card = create();
    if (!card) return scene;
    scene->addChild(card, 1);
    // The id must be set before initReminderLayer, which builds the name and hint picture names
    // from it; until then it is -1.
    card->gameId_ = globle_GameId;
    card->initReminderLayer();
    if (card->topLayer_ && card->holdsTopLayer_) {
        // The scene takes its reference before the card gives up its own, so the layer stays alive
        // through the handover. Clearing the flag keeps the destructor from releasing it a second
        // time.
        scene->addChild(card->topLayer_, 4);
        card->topLayer_->release();
        card->holdsTopLayer_ = false;
    }
    return scene;
}

MiniGameReminder* MiniGameReminder::create() { return eng::createAutoreleased<MiniGameReminder>(); }

MiniGameReminder::~MiniGameReminder() {
    // Reached with the flag still set when the card was made through create() without scene(), so
    // the layer was not handed over.
    if (topLayer_ && holdsTopLayer_) topLayer_->release();
}

bool MiniGameReminder::init() {
    if (!MiniGameBaseLayer::init()) return false;
    design_ = kMiniGameSizeDevice;
    topLayer_ = eng::Layer::create();
    // Nothing owns the new layer yet, so without this reference it would be gone before scene()
    // adds it.
    topLayer_->retain();
    holdsTopLayer_ = true;
    MiniGameUtil::scaleLayerToMiddleTop(topLayer_, design_);
    scheduleUpdate();
    return true;
}

void MiniGameReminder::initReminderLayer() {
    if (!topLayer_) return;
    const float w = design_.width, h = design_.height;
    eng::Sprite* bar = eng::Sprite::create(ui("bar1.png"));
    if (!bar) {
        ENG_WARN("intro card: bar1.png is missing");
        // An empty sprite stands in for the bar, so the name plate and start button still have a
        // parent.
        bar = eng::Sprite::create();
    }
    const eng::Size bs = bar->getContentSize();
    bar->setPosition(eng::Vec2(w / 2, h - bs.height / 2));
    // The bar is stretched to the design width: a 200-wide bar on a 400-wide design gets scale 2.
    // Its children are stretched with it and are placed in the bar's unscaled coordinates. The
    // test avoids dividing by the zero width of an empty sprite.
    if (bs.width > 0) bar->setScaleX(w / bs.width);

    if (eng::Sprite* plate = eng::Sprite::create(ui("gamenamebar.png"))) {
        const eng::Size ps = plate->getContentSize();
        plate->setPosition(eng::Vec2(ps.width / 2, bs.height / 2));
        bar->addChild(plate);
        if (eng::Sprite* name = eng::Sprite::create(ui(numbered("name%d.png", gameId_)))) {
            name->setPosition(eng::Vec2(ps.width / 2, ps.height / 2));
            plate->addChild(name);
        }
    }
    if ((startItem_ = eng::ImageMenuItem::create(ui("start.png"), ui("start1.png"), this,
                                                 ENG_MENU(MiniGameReminder::closeReminder)))) {
        const eng::Size is = startItem_->getContentSize();
        // Puts the button's right edge on the bar's right edge: an 80-wide button on a 300-wide
        // bar is centred at 260.
        startItem_->setPosition(eng::Vec2(bs.width - is.width / 2, bs.height / 2));
        eng::Menu* menu = eng::Menu::createWithItem(startItem_);
        menu->setPosition(eng::Vec2(0, 0));
        bar->addChild(menu);
    }
    topLayer_->addChild(bar, 5);

    if (eng::Sprite* board = eng::Sprite::create(ui("tsbar.png"))) {
        const eng::Size ts = board->getContentSize();
        board->setPosition(eng::Vec2(w / 2, 0.45f * h));
        topLayer_->addChild(board, 0);
        if (eng::Sprite* hint = eng::Sprite::create(ui(numbered("remind%d.png", gameId_)))) {
            hint->setPosition(eng::Vec2(ts.width / 2, ts.height / 2));
            hint->setScale(0.9f);
            board->addChild(hint);
        }
    }
}

void MiniGameReminder::closeReminder(eng::Ref*) {
    // Covers the half second before closeScene runs, when a second call would play the sound and
    // schedule the change again.
    if (started_) return;
    started_ = true;
    if (startItem_) startItem_->setEnabled(false);
    eng::SoundEngine::getInstance().playEffect("button.wav");
    scheduleOnce(ENG_SCHEDULE(MiniGameReminder::closeScene), 0.5f);
}

void MiniGameReminder::closeScene(float) {
    eng::Scene* game = MiniGameGames::makeScene(gameId_);
    if (!game) {
        // Nothing to open: the card stays and start works again.
        started_ = false;
        if (startItem_) startItem_->setEnabled(true);
        return;
    }
    eng::Director::getInstance()->replaceScene(game);
}
