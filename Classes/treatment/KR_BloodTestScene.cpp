/*
 * Shows a field of randomly scattered sprites and lets a joystick steer a lens and its eyepiece
 * over it. scene() creates the viewer, whose init() fills two separate layers, and then puts those
 * layers into the engine scene beside the viewer. The drag handlers keep the knob within reach of
 * its base and run the machine sound. A tick 60 times a second reads the knob's offset and moves
 * the lens, so steering goes on while the knob is held still. Knob and base have different
 * parents, so their positions are compared in world coordinates.
 */
#include "treatment/KR_BloodTestScene.h"

#include <cmath>
#include <cstdio>

#include "eng/Actions.h"
#include "eng/Director.h"
#include "eng/Log.h"
#include "eng/Menu.h"
#include "eng/Random.h"
#include "eng/Scheduler.h"
#include "kit/base/VXBgLayer.h"
#include "kit/base/VXUtilities.h"
#include "shell/Globals.h"
#include "shell/QNServices.h"
#include "treatment/KR_SpriteClass.h"

namespace {
eng::Sprite* pictureSprite(const char* file) {
    eng::Sprite* sprite = eng::Sprite::create(file);
    if (!sprite) ENG_WARN("blood-cell viewer: no picture '%s'", file);
    return sprite;
}
}  // namespace

// If the viewer cannot be made, the caller still gets a scene, holding at most the background.
eng::Scene* KR_BloodTestScene::scene() {
    eng::Scene* built = eng::Scene::create();
    if (VXBgLayer* background = VXBgLayer::layerWithFile("xibaobeij.png"))
        built->addChild(background, 0);
    else
        ENG_WARN("blood-cell viewer: no background");
    KR_BloodTestScene* viewer = create();
    if (!viewer) {
        ENG_WARN("blood-cell viewer: the viewer could not be made");
        return built;
    }
    built->addChild(viewer, 3);
    if (viewer->fieldLayer) built->addChild(viewer->fieldLayer, 1);
    if (viewer->controlLayer) built->addChild(viewer->controlLayer, 4);
    // The scene holds the layers from here on, so the viewer gives up its own references. The
    // pointers stay set for the getters and the tick.
    viewer->dropLayers();
    return built;
}

// Releases the layers when scene() never took them over, as after a bare create(). After a
// hand-over layersHeld_ is false and nothing is released twice.
KR_BloodTestScene::~KR_BloodTestScene() { dropLayers(); }

void KR_BloodTestScene::dropLayers() {
    if (!layersHeld_) return;
    layersHeld_ = false;
    if (fieldLayer) fieldLayer->release();
    if (controlLayer) controlLayer->release();
}

bool KR_BloodTestScene::init() {
    if (!VXIAPScene::init()) return false;
    QNAD::logFlurryEvent("KR_BloodTestScene");
    setTouchEnabled(true);
    designSize = kSizeDevice;
    magnifierMode = false;
    // The remainder is 0 to 4. The count must be set before initThroatInfo() runs further down,
    // because initXueXiBao() loops on it.
    bloodCellCount = static_cast<int>(eng::Random::getInstance().lrand48() % 5) + 15;

    fieldLayer = eng::Layer::create();
    controlLayer = eng::Layer::create();
    if (!fieldLayer || !controlLayer) {
        ENG_WARN("blood-cell viewer: a layer could not be made");
        return false;
    }
    // The layers have no parent until scene() adds them, so the viewer keeps them alive with its
    // own references. A failure above returns before this point with layersHeld_ still false, and
    // the destructor then releases nothing.
    fieldLayer->retain();
    controlLayer->retain();
    layersHeld_ = true;
    VXUtilities::scaleLayerToMiddleBottom(this, designSize);
    VXUtilities::scaleLayerToMiddleTop(controlLayer, designSize);
    VXUtilities::scaleLayerToMiddleBottom(fieldLayer, designSize);
    unitScale = VXUtilities::shouldShowHighRetinaImages() ? 2.0f : 1.0f;
    const float a = unitScale, W = designSize.width, H = designSize.height;

    if ((fieldNode = eng::Node::create())) {
        fieldNode->setAnchorPoint(eng::Vec2(0, 0));
        fieldNode->setPosition(eng::Vec2(0, 0));
        fieldLayer->addChild(fieldNode, kFieldZ);
        initThroatInfo();
    }

    const eng::Vec2 middle(W * 0.5f, H * 0.5f);
    if ((eyepiece = pictureSprite(magnifierMode ? "fangdajing2.png" : "kuijing2.png"))) {
        eyepiece->setAnchorPoint(eng::Vec2(0.517f, 0.53f));
        eyepiece->setPosition(middle);
        fieldLayer->addChild(eyepiece, kEyepieceZ);
    }
    if ((lens = pictureSprite(magnifierMode ? "zl_tool_bd_xwj.png" : "jingtou.png"))) {
        lens->setPosition(middle);
        lens->setVisible(true);
        fieldLayer->addChild(lens, kEyepieceZ);
    }

    if ((joystickBase = pictureSprite("yaogan1.png"))) {
        const eng::Size base = joystickBase->getContentSize();
        joystickBase->setPosition(eng::Vec2(W - base.width / 2, H - 50 * a - base.height / 2));
        joystickBase->setVisible(!magnifierMode);
        controlLayer->addChild(joystickBase, kJoystickZ);
        if ((joystickKnob = TZTouchableSprite::spriteWithFileName("yaogan2.png"))) {
            // The knob is a child of the base, so this is the middle of the base in the base's own
            // coordinates. didEndMovingSprite() glides it back to the same point.
            joystickKnob->setPosition(eng::Vec2(base.width / 2, base.height / 2));
            joystickKnob->setDelegate(this);
            joystickBase->addChild(joystickKnob, kKnobZ);
            // Gives didMoveSprite() a valid point to fall back to if the very first drag already
            // leaves the ring.
            lastKnobPoint = knobInWorld();
        }
    }
    if (!magnifierMode) schedule(ENG_SCHEDULE(KR_BloodTestScene::updateJingZiPosition), 1.0f / 60);

    if ((backItem = eng::ImageMenuItem::create("lift1.png", "lift2.png", this,
                                               ENG_MENU(KR_BloodTestScene::onClickBack)))) {
        const eng::Size size = backItem->getContentSize();
        backItem->setPosition(eng::Vec2(size.width / 2, H - 70 * a - size.height / 2));
        // A tap in the first tenth of a second cannot pop the scene; setButtonEnable() ends the
        // wait.
        backItem->setEnabled(false);
        runAction(eng::Sequence::create(eng::DelayTime::create(0.1f),
                                        eng::CallFunc::create(this, ENG_CALLFUNC(KR_BloodTestScene::setButtonEnable))));
        if (eng::Menu* menu = eng::Menu::create(backItem)) {
            menu->setPosition(eng::Vec2(0, 0));
            controlLayer->addChild(menu, kJoystickZ);
        }
    } else {
        ENG_WARN("blood-cell viewer: no back button pictures");
    }

    if (eng::Sprite* strip = pictureSprite("ui_ad.png")) {
        strip->setAnchorPoint(eng::Vec2(0, 1));
        strip->setPosition(eng::Vec2(0, H));
        const float width = strip->getContentSize().width;
        if (width > 0) strip->setScaleX(W / width);
        controlLayer->addChild(strip, kStripZ);
    }
    return true;
}

void KR_BloodTestScene::initThroatInfo() {
    if ((cellField = pictureSprite("xibaobeij.png"))) {
        cellField->setPosition(eng::Vec2(kSizeDevice.width * 0.5f, kSizeDevice.height * 0.5f));
        // The picture itself is fully transparent. It serves as parent and coordinate frame for
        // the sprites that initXueXiBao() scatters.
        cellField->setOpacity(0);
        fieldNode->addChild(cellField);
    }
    initXueXiBao();
}

void KR_BloodTestScene::initXueXiBao() {
    if (!cellField) return;
    eng::Random& random = eng::Random::getInstance();
    const eng::Size field = cellField->getContentSize();
    // Each call draws three random numbers: the picture, then x, then y. Places lie on a grid of
    // tenths from 0 to 0.9 of the field, so with a width of 400 a draw of 7 gives x = 280. Two
    // sprites may share a place.
    auto place = [&](const char* pattern, long kinds) {
        char file[32];
        std::snprintf(file, sizeof file, pattern, static_cast<int>(random.lrand48() % kinds) + 1);
        KR_SpriteClass* sprite = KR_SpriteClass::initSprite(file);
        // The grid place is drawn even without a picture, so the stream
        // stays the same.
        const float x = field.width * static_cast<float>(random.lrand48() % 10) * 0.1f;
        const float y = field.height * static_cast<float>(random.lrand48() % 10) * 0.1f;
        if (!sprite) return;
        sprite->setPosition(eng::Vec2(x, y));
        cellField->addChild(sprite);
    };
    for (int i = 0; i < bloodCellCount; ++i) {
        place("xibao%d.png", 8);
        place("pao%d.png", 7);
    }
}

eng::Vec2 KR_BloodTestScene::baseInWorld() const {
    if (!joystickBase || !controlLayer) return eng::Vec2(0, 0);
    return controlLayer->convertToWorldSpace(joystickBase->getPosition());
}

eng::Vec2 KR_BloodTestScene::knobInWorld() const {
    if (!joystickKnob || !joystickBase) return eng::Vec2(0, 0);
    return joystickBase->convertToWorldSpace(joystickKnob->getPosition());
}

void KR_BloodTestScene::didStartMovingSprite(TZTouchableSprite* sprite) {
    if (!sprite || sprite != joystickKnob) return;
    machineEffectId = eng::SoundEngine::getInstance().playEffect("machine1.mp3");
    schedule(ENG_SCHEDULE(KR_BloodTestScene::soundYaoganSchedule), 1.5f);
}

// A drag beyond the reach is refused, not shortened: the knob goes back to its last accepted
// point. With unitScale 1 the reach is 20.5, so an offset of (14, 14), about 19.8 long, is
// accepted and (15, 15), about 21.2 long, is not.
void KR_BloodTestScene::didMoveSprite(TZTouchableSprite* sprite) {
    if (!sprite || sprite != joystickKnob || !joystickBase) return;
    const eng::Vec2 base = baseInWorld();
    eng::Vec2 knob = knobInWorld();
    const eng::Vec2 off = knob - base;
    if (std::sqrt(off.x * off.x + off.y * off.y) > knobReach()) knob = lastKnobPoint;
    lastKnobPoint = knob;
    joystickKnob->setPosition(joystickBase->convertToNodeSpace(knob));
}

// Until the 0.3 s glide brings the knob into the dead zone, the tick still sees an offset and the
// lens keeps moving.
void KR_BloodTestScene::didEndMovingSprite(TZTouchableSprite* sprite) {
    if (!sprite || sprite != joystickKnob || !joystickBase) return;
    eng::SoundEngine::getInstance().stopEffect(machineEffectId);
    unschedule(ENG_SCHEDULE(KR_BloodTestScene::soundYaoganSchedule));
    const eng::Size base = joystickBase->getContentSize();
    joystickKnob->runAction(eng::MoveTo::create(0.3f, eng::Vec2(base.width / 2, base.height / 2)));
}

void KR_BloodTestScene::soundYaoganSchedule(float) {
    machineEffectId = eng::SoundEngine::getInstance().playEffect("machine1.mp3");
}

// Each axis moves by a full step or not at all, whatever the size of the offset or the elapsed
// time. With unitScale 1, an offset of (10, -3) moves the lens 6 to the right and leaves its
// height alone.
void KR_BloodTestScene::updateJingZiPosition(float) {
    if (!lens || !joystickKnob) return;
    const float a = unitScale, W = designSize.width, H = designSize.height;
    const eng::Vec2 off = knobInWorld() - baseInWorld();
    const float dead = deadZone(), step = kLensStep * a;
    const float stepX = off.x > dead ? step : off.x < -dead ? -step : 0.0f;
    const float stepY = off.y > dead ? step : off.y < -dead ? -step : 0.0f;
    float x = lens->getPosition().x + stepX, y = lens->getPosition().y + stepY;
    const float half = lens->getContentSize().width / 2;
    // Half the lens width serves for both axes. With unitScale 1, a design size of 320 by 480 and
    // a lens 100 wide, x stays within 55 to 265 and y within 55 to 380; the top keeps the larger
    // gap.
    const float margin = 5 * a + half;
    if (x < margin)
        x = margin;
    else if (x > W - margin)
        x = W - margin;
    if (y < margin)
        y = margin;
    else if (y > H - (half + 50 * a))
        y = H - (half + 50 * a);
    lens->setPosition(eng::Vec2(x, y));
    if (eyepiece) eyepiece->setPosition(eng::Vec2(x, y));
}

void KR_BloodTestScene::setButtonEnable() {
    if (backItem) backItem->setEnabled(true);
}

void KR_BloodTestScene::onClickBack(eng::Ref*) {
    eng::SoundEngine::getInstance().playEffect("main_button.wav");
    eng::Director::getInstance()->popScene();
}
