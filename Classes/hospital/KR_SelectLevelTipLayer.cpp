/*
 * Builds the page shown for one room between the hall and the tool preparation, and handles the
 * two ways off it. The static scene function creates the page, whose set-up fills the page itself
 * and three corner layers, then stacks them all over a background in a new scene. Missing pictures
 * are left out and set-up still succeeds; only a failed base set-up or layer makes it fail. Start
 * leads on after a short pause and back returns to a new hall, both sharing one leaving flag so
 * that the scene is replaced once.
 */
#include "hospital/KR_SelectLevelTipLayer.h"

#include <cstdio>
#include <string>

#include "eng/Director.h"
#include "eng/Log.h"
#include "eng/Menu.h"
#include "eng/Sound.h"
#include "hospital/KR_HallScene.h"
#include "hospital/KR_PrepareToolsScene.h"
#include "kit/base/VXBgLayer.h"
#include "kit/base/VXUtilities.h"
#include "shell/Globals.h"
#include "shell/QNServices.h"

namespace {

// The pattern must hold exactly one %d: "shuom%d_2.png" with door 3 gives "shuom3_2.png". Results
// longer than 63 characters are cut off.
std::string roomPicture(const char* pattern, int door) {
    char name[64];
    std::snprintf(name, sizeof name, pattern, door);
    return name;
}

// Returns null when the parent or the picture is missing, so callers test the result before
// placing it.
eng::Sprite* addPicture(eng::Node* parent, const std::string& file, int z = 0) {
    if (!parent) return nullptr;
    eng::Sprite* sprite = eng::Sprite::create(file);
    if (!sprite) {
        ENG_WARN("instruction page: picture '%s' is missing; left out", file.c_str());
        return nullptr;
    }
    parent->addChild(sprite, z);
    return sprite;
}

// A plain menu at the origin of `parent` holding `item` alone.
void addMenu(eng::Node* parent, eng::MenuItem* item) {
    if (!parent || !item) return;
    eng::Menu* menu = eng::Menu::createWithItem(item);
    if (!menu) return;
    menu->setPosition(eng::Vec2(0, 0));
    menu->setAnchorPoint(eng::Vec2(0, 0));
    parent->addChild(menu);
}

}  // namespace

eng::Scene* KR_SelectLevelTipLayer::scene(int door) {
    KR_SelectLevelTipLayer* page = create(door);
    if (!page) {
        ENG_WARN("instruction page: set-up failed for room %d", door);
        return nullptr;
    }
    eng::Scene* s = eng::Scene::create();
    if (VXBgLayer* background = VXBgLayer::layerWithFile("ts_bg.png"))
        s->addChild(background, 0);
    else
        ENG_WARN("instruction page: background ts_bg.png could not be made");
    s->addChild(page, 1);
    // These layers are siblings of the page, not its children, so each keeps the scaling and
    // screen edge set for it in init.
    s->addChild(page->leftTopLayer, 2);
    s->addChild(page->rightTopLayer, 2);
    s->addChild(page->middleBottomLayer, 2);
    return s;
}

KR_SelectLevelTipLayer* KR_SelectLevelTipLayer::create(int door) {
    return eng::createAutoreleased<KR_SelectLevelTipLayer>(door);
}

KR_SelectLevelTipLayer::~KR_SelectLevelTipLayer() {
    // Balances the retain in init. The null test covers a set-up that stopped before all three
    // layers were made.
    for (eng::Node* layer : {leftTopLayer, rightTopLayer, middleBottomLayer})
        if (layer) layer->release();
}

bool KR_SelectLevelTipLayer::init(int room) {
    if (!VXIAPScene::init()) return false;
    door = room;
    QNAD::showStickee(false, 2);

    for (eng::Node** slot : {&leftTopLayer, &rightTopLayer, &middleBottomLayer}) {
        *slot = eng::Layer::create();
        // The retain below keeps a layer alive until the scene function adds it, since nothing
        // else owns it during set-up.
        if (!*slot) return false;
        (*slot)->retain();
    }
    VXUtilities::scaleLayerToMiddleTop(this, kSizeDevice);
    VXUtilities::scaleLayerToLeftTop(leftTopLayer, kSizeDevice);
    VXUtilities::scaleLayerToRightTop(rightTopLayer, kSizeDevice);
    VXUtilities::scaleLayerToMiddleBottom(middleBottomLayer, kSizeDevice);

    const float s = sizeScale;
    const float W = kSizeDevice.width, H = kSizeDevice.height;
    const eng::Size win = eng::Director::getInstance()->getWinSize();

    instructionPicture_ = addPicture(middleBottomLayer, roomPicture("shuom%d_2.png", door));
    if (instructionPicture_) {
        // Sits 50 * s below the middle of the window height: with height 768 and s 1, y is (768 -
        // 100) / 2 = 334.
        instructionPicture_->setPosition(eng::Vec2(win.width * 0.5f, (win.height - 100 * s) * 0.5f));
        instructionPicture_->setScale(0.9f);
    }

    topStrip_ = addPicture(this, "dbar.png");
    if (topStrip_) {
        topStrip_->setAnchorPoint(eng::Vec2(0.5f, 1));
        topStrip_->setPosition(eng::Vec2(W * 0.5f, H));
        const float stripWidth = topStrip_->getContentSize().width;
        // Stretches the width only. A 512 wide strip in a 1024 wide window gets 2; the test above
        // avoids dividing by zero.
        if (stripWidth > 0) topStrip_->setScaleX(win.width / stripWidth);
    }

    startItem_ = eng::ImageMenuItem::create("right1.png", "right1.png", this,
                                            ENG_MENU(KR_SelectLevelTipLayer::clickStart));
    if (startItem_) {
        const eng::Size item = startItem_->getContentSize();
        startItem_->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
        // With a centred anchor, half the size inward puts the button flush in the corner: 100
        // wide at W 1024 gives x 974.
        startItem_->setPosition(eng::Vec2(W - item.width * 0.5f, H - item.height * 0.5f));
        addMenu(rightTopLayer, startItem_);
    } else {
        ENG_WARN("instruction page: start button picture right1.png is missing");
    }

    backItem_ = eng::ImageMenuItem::create("lift1.png", "lift2.png", this, ENG_MENU(KR_SelectLevelTipLayer::goBack));
    float backHeight = 0;
    if (backItem_) {
        const eng::Size item = backItem_->getContentSize();
        backHeight = item.height;
        backItem_->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
        backItem_->setPosition(eng::Vec2(item.width * 0.5f, H - item.height * 0.5f));
        addMenu(leftTopLayer, backItem_);
    } else {
        ENG_WARN("instruction page: back button picture lift1.png is missing");
    }

    titlePicture_ = addPicture(this, roomPicture("shuom%d_1.png", door), 2);
    if (titlePicture_) {
        titlePicture_->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
        // Centres the title on the back button's height. Without that button backHeight stays 0
        // and the title's centre lies on the top edge.
        titlePicture_->setPosition(eng::Vec2(W * 0.5f, H - backHeight * 0.5f));
    }
    return true;
}

void KR_SelectLevelTipLayer::clickStart(eng::Ref* sender) {
    // Disabled at once, so further taps can't start the 0.6 s pause again.
    if (auto* item = dynamic_cast<eng::MenuItem*>(sender)) item->setEnabled(false);
    scheduleOnce(ENG_SCHEDULE(KR_SelectLevelTipLayer::goStart), 0.6f);
}

eng::Scene* KR_SelectLevelTipLayer::makePreparationScene() { return KR_PrepareToolsScene::scene(); }

void KR_SelectLevelTipLayer::goStart(float) {
    if (leaving_) return;
    eng::Scene* next = makePreparationScene();
    if (!next) return;
    // Set only once the next scene exists, so a failed build doesn't block a later attempt to
    // leave.
    leaving_ = true;
    eng::Director::getInstance()->replaceScene(next);
}

void KR_SelectLevelTipLayer::goBack(eng::Ref*) {
    eng::SoundEngine::getInstance().playEffect("sub_button.wav");
    // The page stays on stage until the end of this frame: a start pause
    // running out in this same frame must not take the child past the hall.
    unschedule(ENG_SCHEDULE(KR_SelectLevelTipLayer::goStart));
    if (leaving_) return;
    eng::Scene* hall = KR_HallScene::scene();
    // Without a hall the page stays, with the pending start already cancelled.
    if (!hall) return;
    leaving_ = true;
    eng::Director::getInstance()->replaceScene(hall);
}
