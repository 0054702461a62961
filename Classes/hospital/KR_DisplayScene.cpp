/*
 * Shows the patient behind a table as a finished picture that can be captured, shared or coloured
 * in. scene() creates the layer, whose init() prepares the sub-layers, buttons and figure, and
 * then hangs those sub-layers beside it in the scene and takes in the nodes it was given. The
 * picture and its background stay apart from the buttons, so capture() can draw them alone. For
 * colouring, the book borrows the picture through backgroundNode() and hands it back through
 * didDoodleFinish(), which rebuilds the arrangement. Nodes that change parents are retained by
 * this object and released in the destructor.
 */
#include "hospital/KR_DisplayScene.h"

#include <algorithm>
#include <cstdlib>

#include "drawing/DrawScene.h"
#include "eng/Actions.h"
#include "eng/Director.h"
#include "eng/Log.h"
#include "eng/Menu.h"
#include "eng/MessageBox.h"
#include "eng/NineSliceSprite.h"
#include "eng/NotificationCenter.h"
#include "eng/Settings.h"
#include "eng/Sound.h"
#include "eng/TextureCache.h"
#include "eng/Transition.h"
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

// Sharing and e-mail both write to this name, so a new capture takes the place of the one before.
constexpr const char* kScreenFile = "screen.png";
// Negative, so the background stays behind the picture's other children.
constexpr int kBackgroundInPictureZ = -500;
// Within pictureNode_ the patient is at 1, a drawing or overlay at 5 and the table at 11: a
// drawing covers the patient but passes behind the table.
constexpr int kPatientZ = 1;
constexpr int kTableZ = 11;
constexpr int kPictureZ = 1;
constexpr int kDrawingZ = 5;
// Within contentLayer_ the burst at 10 lies over the picture, and the cover at 100 lies over both.
constexpr int kParticlesZ = 10;
constexpr int kCoverZ = 100;

// The position goes to the menu while the item keeps its own, and the two add up. Callers that
// have placed the item itself therefore pass (0, 0). A null item gives no menu.
eng::Menu* menuAt(eng::Node* parent, eng::MenuItem* item, const eng::Vec2& position) {
    if (!parent || !item) return nullptr;
    eng::Menu* menu = eng::Menu::createWithItem(item);
    if (!menu) return nullptr;
    menu->setPosition(position);
    parent->addChild(menu);
    return menu;
}

// One pulse lasts 0.4 s and ends at scale 1.0, so repeats join without a jump. The scales are
// absolute and override whatever scale the node had.
eng::FiniteTimeAction* pulse() {
    return eng::Sequence::create({eng::ScaleTo::create(0.1f, 1.2f), eng::ScaleTo::create(0.1f, 1.0f),
                                  eng::ScaleTo::create(0.1f, 0.8f), eng::ScaleTo::create(0.1f, 1.0f)});
}

// Moves `node` under `parent` at `z`, keeping it alive on the way.
void moveUnder(eng::Node* node, eng::Node* parent, int z) {
    if (!node || !parent) return;
    node->retain();
    // The node keeps its position, which from now on counts in the new parent's coordinates.
    // Callers that need another place set it themselves.
    node->removeFromParentAndCleanup(true);
    parent->addChild(node, z);
    node->release();
}

}  // namespace

// ---------------------------------------------------------------- building

eng::Scene* KR_DisplayScene::scene(eng::Node* picture, eng::RenderTarget* drawing, eng::Node* overlay) {
    // init() has run by the time this returns, so the sub-layers used below exist. Callers have to
    // be ready for a null scene.
    KR_DisplayScene* layer = create();
    if (!layer) {
        ENG_WARN("result scene: set-up failed");
        return nullptr;
    }
    eng::Scene* s = eng::Scene::create();
    s->addChild(layer);

    if (VXBgLayer* background = VXBgLayer::layerWithFile("bj.png")) {
        // The background later moves between the scene and the picture, hence the reference of its
        // own. Without the file the member stays null, and its users test for that.
        layer->backgroundLayer_ = background;
        background->retain();
        s->addChild(background);
    } else {
        ENG_WARN("result scene: background 'bj.png' is missing");
    }
    // This has the same default z as the background and is drawn over it because it is added
    // later.
    s->addChild(layer->contentLayer_);
    layer->contentLayer_->addChild(layer->pictureNode_, kPictureZ);

    if (picture) moveUnder(picture, layer->pictureNode_, kPictureZ);
    // When the GL check fails, the drawing is neither kept nor moved and stays wherever it was.
    if (drawing && VXUtilities::isGlVersionCorrect()) {
        hold(layer->drawing_, drawing);
        drawing->setPosition(eng::Vec2(0.5f * layer->designSize_.width, 0.5f * layer->designSize_.height));
        // A drawing still shown elsewhere is taken from there first.
        moveUnder(drawing, layer->pictureNode_, kDrawingZ);
    }
    if (overlay) moveUnder(overlay, layer->pictureNode_, kDrawingZ);

    // These layers are siblings of contentLayer_, not children, which is what keeps the buttons
    // and sparkles out of a captured picture.
    s->addChild(layer->doneLayer_, 3);
    s->addChild(layer->promoLayer_, 3);
    s->addChild(layer->buttonLayer_, 4);
    s->addChild(layer->spareLayer_, 10);
    s->addChild(layer->starLayer_, 11);
    return s;
}

KR_DisplayScene* KR_DisplayScene::create() { return eng::createAutoreleased<KR_DisplayScene>(); }

KR_DisplayScene::~KR_DisplayScene() {
    // init() can fail before the observer is added, so the flag decides. Leaving it registered
    // would let a later notification reach a destroyed object.
    if (observing_) eng::NotificationCenter::getInstance().removeObserver(this, notes::kShareButtonEnable);
    // This list has to match the members that are retained. Buttons, patient and table are missing
    // from it because they are plain pointers to nodes owned by their parents.
    eng::Node* held[] = {backgroundLayer_, contentLayer_, doneLayer_, buttonLayer_, starLayer_,
                         spareLayer_,      promoLayer_,   pictureNode_, coverNode_, drawing_, particles_};
    for (eng::Node* node : held)
        if (node) node->release();
}

bool KR_DisplayScene::init() {
    if (!VXIAPScene::init()) return false;
    QNAD::showStickee(true, 2);
    VXUtilities::addAdvert(this);

    // This has to be set before the rest of init(), which derives its sizes and positions from it.
    designSize_ = kSizeDevice;
    const float w = designSize_.width, h = designSize_.height;
    const float s = sizeScale;
    const float m = 80 * s;
    const eng::Size win = eng::Director::getInstance()->getWinSize();

    // The layers have no parent until scene() adds them, so a retain keeps them alive until then.
    // If one cannot be created, init() fails and the destructor releases those already made.
    eng::Node** layers[] = {&contentLayer_, &doneLayer_, &buttonLayer_, &starLayer_, &promoLayer_, &spareLayer_};
    for (eng::Node** slot : layers) {
        *slot = eng::Layer::create();
        if (!*slot) return false;
        (*slot)->retain();
    }
    eng::Node* picture = eng::Node::create();
    if (!picture) return false;
    hold(pictureNode_, picture);
    // With a centred anchor, the full design size and a position in the middle, the node's own
    // origin falls on its parent's origin. Children can therefore be placed in design coordinates.
    pictureNode_->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    pictureNode_->setContentSize(designSize_);
    pictureNode_->setPosition(eng::Vec2(0.5f * w, 0.5f * h));

    VXUtilities::scaleLayerToRightbottom(contentLayer_, designSize_);
    VXUtilities::scaleLayerToLeftTop(starLayer_, designSize_);
    VXUtilities::scaleLayerToRightbottom(this, designSize_);
    VXUtilities::scaleLayerToRightbottom(doneLayer_, designSize_);
    VXUtilities::scaleLayerToLeftTop(buttonLayer_, designSize_);
    VXUtilities::scaleLayerToLeftTop(promoLayer_, designSize_);

    // Share, top right.
    shareItem_ = eng::ImageMenuItem::create("ui_share_1.png", "ui_share_2.png", this,
                                            ENG_MENU(KR_DisplayScene::facebookClickCallBack));
    // A missing picture costs just this button; the callbacks test shareItem_ before using it.
    if (shareItem_)
        menuAt(buttonLayer_, shareItem_, eng::Vec2(w - m, h - m));
    else
        ENG_WARN("result scene: share button pictures are missing");

    // Done, bottom centre.
    doneItem_ = eng::ImageMenuItem::create("ui_done_1.png", "ui_done_2.png", this,
                                           ENG_MENU(KR_DisplayScene::doneMenuCallBack));
    if (doneItem_) {
        // Half its own height puts the button on the bottom edge: a picture 120 high is centred at
        // y 60.
        doneItem_->setPosition(eng::Vec2(0.5f * w, 0.5f * doneItem_->getContentSize().height));
        menuAt(doneLayer_, doneItem_, eng::Vec2(0, 0));
    } else {
        ENG_WARN("result scene: done button pictures are missing");
    }

    // Colour, top left, over a turning ring.
    drawButtonBg_ = eng::Sprite::create("ui_draw_button_bg.png");
    if (drawButtonBg_) {
        drawButtonBg_->setPosition(eng::Vec2(m, h - m));
        // One full turn takes 4 s. The ring is a sprite of its own, added before the button's
        // menu, so it turns beneath the button while the button stays still.
        drawButtonBg_->runAction(eng::RepeatForever::create(eng::RotateBy::create(4.0f, 360)));
        buttonLayer_->addChild(drawButtonBg_);
    }
    drawItem_ = eng::ImageMenuItem::create("ui_draw_button1.png", "ui_draw_button2.png", this,
                                           ENG_MENU(KR_DisplayScene::clickDrawButton));
    if (drawItem_)
        menuAt(buttonLayer_, drawItem_, eng::Vec2(m, h - m));
    else
        ENG_WARN("result scene: colour button pictures are missing");

    eng::Node* cover = eng::Node::create();
    if (!cover) return false;
    // This empty node makes sure coverDoodleNode() has something to hand out before any doodle
    // exists.
    hold(coverNode_, cover);
    contentLayer_->addChild(coverNode_, kCoverZ);

    runAction(eng::Sequence::create(eng::DelayTime::create(1.0f),
                                    eng::CallFunc::create(this, ENG_CALLFUNC(KR_DisplayScene::particleEffect))));

    // The portal logo and, below it, the shortcut offer.
    const eng::Vec2 portalPos(w - m, h - 240 * s);
    addPortalButton(portalPos.x, portalPos.y);
    shortcutItem_ = eng::ImageMenuItem::create("shortcut/add_2_screen.png", "shortcut/add_2_screen.png", this,
                                               ENG_MENU(KR_DisplayScene::shortcutClicked));
    if (shortcutItem_) {
        shortcutItem_->setPosition(portalPos - eng::Vec2(0, 140 * s));
        menuAt(promoLayer_, shortcutItem_, eng::Vec2(0, 0));
        // Two actions share this item's scale without clashing: the pop-in is over after 0.5 + 0.2
        // + 0.2 = 0.9 s, and the first pulse starts at 2.0 s. After that a pulse comes every 2.4
        // s.
        shortcutItem_->setScale(0);
        shortcutItem_->runAction(eng::Sequence::create(
            {eng::DelayTime::create(0.5f), eng::ScaleTo::create(0.2f, 1.1f), eng::ScaleTo::create(0.2f, 1.0f)}));
        shortcutItem_->runAction(
            eng::RepeatForever::create(eng::Sequence::create(eng::DelayTime::create(2.0f), pulse())));
    }

    // The share button is switched off when tapped; this notification is what switches it on again
    // after a successful capture.
    eng::NotificationCenter::getInstance().addObserver(this, ENG_CALLFUNCO(KR_DisplayScene::enableShareButton),
                                                       notes::kShareButtonEnable);
    observing_ = true;

    initPeople_1();

    table_ = eng::Sprite::create("zhuozi2.png");
    if (table_) {
        table_->setAnchorPoint(eng::Vec2(0.5f, 0));
        table_->setPosition(eng::Vec2(0.5f * w, 0));
        const float tableWidth = table_->getContentSize().width;
        // Only the width is stretched to the window: a table 640 wide in a window of 960 gets a
        // scale of 1.5 and keeps its height. The test avoids a division by zero.
        table_->setScaleX(tableWidth > 0 ? win.width / tableWidth : 1.0f);
        pictureNode_->addChild(table_, kTableZ);
    } else {
        ENG_WARN("result scene: table picture 'zhuozi2.png' is missing");
    }
    return true;
}

void KR_DisplayScene::addPortalButton(float x, float y) {
    eng::NineSliceSprite* normal = eng::NineSliceSprite::create("ui_start.png");
    if (!normal) {
        ENG_WARN("result scene: portal picture 'ui_start.png' is missing; no portal button");
        return;
    }
    portalButton_ = eng::ControlButton::create(normal);
    if (!portalButton_) return;
    // The picture's size is used twice: as the button's fixed size, shared by the highlighted
    // picture, and to scale and centre the logo.
    const eng::Size preferred = normal->getContentSize();
    if (eng::NineSliceSprite* highlighted = eng::NineSliceSprite::create("ui_start1.png"))
        portalButton_->setBackgroundSpriteForState(highlighted, eng::ControlState::Highlighted);
    portalButton_->setPreferredSize(preferred);
    portalButton_->setZoomOnTouchDown(false);
    portalButton_->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    portalButton_->setPosition(eng::Vec2(x, y));
    portalButton_->addTargetWithActionForControlEvents(this, ENG_CONTROL(KR_DisplayScene::openzintuClick),
                                                       eng::ControlEvent::TouchUpInside);
    if (VXzintuSprite* logo = VXzintuSprite::create(0, 0.4f * preferred.width, 1.4f)) {
        logo->setPosition(eng::Vec2(0.5f * preferred.width, 0.5f * preferred.height));
        portalButton_->addChild(logo);
    }
    portalButton_->setScale(0);
    // The button appears after 1 s, reaches full size at 1.2 s and settles at 1.4 s on 0.8, its
    // resting scale. The closing delay changes nothing on screen.
    portalButton_->runAction(eng::Sequence::create({eng::DelayTime::create(1.0f), eng::ScaleTo::create(0.2f, 1.0f),
                                                    eng::ScaleTo::create(0.2f, 0.8f), eng::DelayTime::create(0.5f)}));
    // At z 1 it lies over the shortcut's menu, which joins the same layer at the default z.
    promoLayer_->addChild(portalButton_, 1);
}

void KR_DisplayScene::initPeople_1() {
    const float s = sizeScale;
    const int patient = GameSharedService::getGameInstance()->patientIndex;
    // The patient's number picks the file, so patient 3 is "rw3.png". Without it the picture is
    // shown with no figure, and patientSprite_ stays null.
    patientSprite_ = eng::Sprite::create("rw" + std::to_string(patient) + ".png");
    if (!patientSprite_) {
        ENG_WARN("result scene: no picture for patient %d", patient);
        return;
    }
    // The anchor is at the middle of the lower edge, so the position gives where the figure
    // stands. Its scale of 0.8 applies to the arm and face as well, since they are its children.
    patientSprite_->setAnchorPoint(eng::Vec2(0.5f, 0));
    patientSprite_->setPosition(eng::Vec2(0.5f * designSize_.width, 225 * s));
    patientSprite_->setScale(0.8f);
    pictureNode_->addChild(patientSprite_, kPatientZ);

    struct Placement {
        // An anchor says which corner of the part the offset refers to: (1, 1) is the upper right,
        // (0, 1) the upper left and (1, 0) the lower right.
        eng::Vec2 armAnchor, arm, faceAnchor, face;  // offsets: y is measured down from the top
    };
    static const Placement kPlacements[4] = {
        {{1, 1}, {120, 420}, {1, 0}, {342, 382}},
        {{0, 1}, {39, 418}, {0, 1}, {114, 144}},
        {{1, 1}, {131, 365}, {0, 1}, {126, 85}},
        {{0, 1}, {47, 421}, {0, 1}, {122, 152}},
    };
    // This is the unscaled height, as children are placed in the body's own units. With s = 1 and
    // a body 600 high, patient 2 has the arm at (39, 182) and the face at (114, 456).
    const float ph = patientSprite_->getContentSize().height;
    // These values stand for a patient number outside 1 to 4; the range test keeps the table index
    // valid.
    eng::Vec2 armAnchor(1, 1), armPos(0, 0), faceAnchor(1, 0), facePos(0, 0);
    if (patient >= 1 && patient <= 4) {
        const Placement& p = kPlacements[patient - 1];
        armAnchor = p.armAnchor;
        armPos = eng::Vec2(p.arm.x * s, ph - p.arm.y * s);
        faceAnchor = p.faceAnchor;
        facePos = eng::Vec2(p.face.x * s, ph - p.face.y * s);
    }
    const std::string prefix = "rw" + std::to_string(patient);
    if (eng::Sprite* arm = eng::Sprite::create(prefix + "_gb1.png")) {
        arm->setAnchorPoint(armAnchor);
        arm->setPosition(armPos);
        patientSprite_->addChild(arm);
    }
    if (eng::Sprite* face = eng::Sprite::create(prefix + "_gx.png")) {
        face->setAnchorPoint(faceAnchor);
        face->setPosition(facePos);
        patientSprite_->addChild(face);
    }
}

// Other figures, each built from one family of layered pictures: the body
// "<family>.png", the hair "<family>-toufa1.png" over its top edge and the
// eyes "<family>_yan.png" in the upper part of the face. The figure takes
// the patient's place (the one shown before is removed).
void KR_DisplayScene::initLayeredFigure(const char* family) {
    if (!pictureNode_) return;
    const std::string name(family);
    // The new body is loaded before the old figure is touched, so a missing file leaves the figure
    // on show.
    eng::Sprite* body = eng::Sprite::create(name + ".png");
    if (!body) {
        ENG_WARN("result scene: no picture '%s.png'; the figure is left out", family);
        return;
    }
    if (patientSprite_) {
        eng::Sprite* previous = patientSprite_;
        // Cleared before the removal, so the member does not point to a node that may be destroyed
        // by it.
        patientSprite_ = nullptr;
        previous->removeFromParentAndCleanup(true);
    }
    const float s = sizeScale;
    body->setAnchorPoint(eng::Vec2(0.5f, 0));
    body->setPosition(eng::Vec2(0.5f * designSize_.width, 225 * s));
    body->setScale(0.8f);
    pictureNode_->addChild(body, kPatientZ);
    patientSprite_ = body;

    const eng::Size size = body->getContentSize();
    if (eng::Sprite* eyes = eng::Sprite::create(name + "_yan.png")) {
        // For a body of 300 by 600 the eyes sit at (150, 450), and the hair is centred on the top
        // edge at (150, 600), half of it above the body.
        eyes->setPosition(eng::Vec2(0.5f * size.width, 0.75f * size.height));
        body->addChild(eyes, 1);
    } else {
        ENG_WARN("result scene: no picture '%s_yan.png'; left out", family);
    }
    if (eng::Sprite* hair = eng::Sprite::create(name + "-toufa1.png")) {
        hair->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
        hair->setPosition(eng::Vec2(0.5f * size.width, size.height));
        body->addChild(hair, 2);
    } else {
        ENG_WARN("result scene: no picture '%s-toufa1.png'; left out", family);
    }
}

void KR_DisplayScene::initPeople_2() { initLayeredFigure("nan2"); }
void KR_DisplayScene::initPeople_3() { initLayeredFigure("nan3"); }
void KR_DisplayScene::initPeople_4() { initLayeredFigure("nan5"); }

// ---------------------------------------------------------------- stage

void KR_DisplayScene::onEnter() { VXIAPScene::onEnter(); }

void KR_DisplayScene::onExit() { eng::Layer::onExit(); }

void KR_DisplayScene::particleEffect() {
    eng::ParticleSystem* burst = eng::ParticleSystem::create("pop.plist");
    if (!burst) {
        ENG_WARN("result scene: particles 'pop.plist' are missing");
        return;
    }
    burst->setPosition(eng::Vec2(0.5f * designSize_.width, 0.4f * designSize_.height));
    // The burst leaves its parent by itself when it ends. The reference kept in particles_ keeps
    // that pointer valid afterwards.
    burst->setAutoRemoveOnFinish(true);
    if (contentLayer_) contentLayer_->addChild(burst, kParticlesZ);
    hold(particles_, burst);
}

// ---------------------------------------------------------------- pictures

std::string KR_DisplayScene::capture(const char* fileName) {
    // The nodes are listed from back to front, the background first. Failure is reported as an
    // empty string, which the callers test for.
    std::vector<eng::Node*> nodes;
    if (backgroundLayer_) nodes.push_back(backgroundLayer_);
    if (contentLayer_) nodes.push_back(contentLayer_);
    if (!VXUtilities::saveScreenToFile(fileName, nodes)) {
        ENG_WARN("result scene: the picture '%s' could not be written", fileName);
        return "";
    }
    // The same path the capture wrote to.
    return QNSpread::getAlbumPath() + fileName;
}

void KR_DisplayScene::facebookClickCallBack(eng::Ref*) {
    eng::SoundEngine::getInstance().playEffect("sub_button.wav");
    // Switched off before the capture so that a second tap cannot start another one. After success
    // it stays off until enableShareButton() is called.
    if (shareItem_) shareItem_->setEnabled(false);
    const std::string path = capture(kScreenFile);
    if (path.empty()) {
        // Nothing to share: no sheet, and the button may be tried again.
        if (shareItem_) shareItem_->setEnabled(true);
        return;
    }
    QNSharers::showNativeShareUI("", path.c_str());
}

void KR_DisplayScene::enableShareButton(eng::Ref*) {
    if (shareItem_) shareItem_->setEnabled(true);
}

std::string KR_DisplayScene::getPicturePath() {
    // A negative stored number counts as 0 and gives "0.png". The number is read here and not
    // advanced, so two saves under the same setting use the same name.
    const int number = std::max(0, eng::Settings::getInstance().getInteger(keys::kPicture, 0));
    return VXUtilities::convertIntToString(number) + ".png";
}

void KR_DisplayScene::screenshotsClickCallBack(eng::Ref*) {
    const std::string name = getPicturePath();
    const std::string path = capture(name.c_str());
    if (!path.empty()) QNSharers::saveToAlbumWithFile(path.c_str());
}

void KR_DisplayScene::emailClickCallBack(eng::Ref*) {
    eng::SoundEngine::getInstance().playEffect("sub_button.wav");
    const std::string path = capture(kScreenFile);
    // Nothing is sent when no file was written.
    if (path.empty()) return;
    eng::TextureCache::getInstance()->removeUnusedTextures();
    QNSharers::shareByEmailWithFile(path.c_str());
}

void KR_DisplayScene::fbSharePictureDidFinish() {
    // The three endings of a share, namely success, failure and failed login, call hideActivity()
    // first and then show their message.
    QNSharers::hideActivity();
    eng::messageBox("Share pictures via Facebook Success!", "Success!");
}

void KR_DisplayScene::fbSharePictureDidFailed() {
    QNSharers::hideActivity();
    eng::messageBox("Share pictures via Facebook Failed!", "Failed!");
}

void KR_DisplayScene::fbLoginDidFailed(const std::string&) {
    QNSharers::hideActivity();
    eng::messageBox("Login Failed!", "Notification");
}

void KR_DisplayScene::addToScreen() { QNSpread::addToScreen(); }

void KR_DisplayScene::showStarAnimation() {
    for (int i = 0; i < kStarCount; ++i)
        if (!addStar()) return;
}

// One sparkle at a random place of the star layer: it grows and fades in,
// rests 0.1 s, shrinks and fades out (random durations below 1 s), then
// removeStarCallFunc puts a new one in its place.
bool KR_DisplayScene::addStar() {
    if (!starLayer_) return false;
    eng::Sprite* star = eng::Sprite::create("ui_gy.png");
    if (!star) {
        ENG_WARN("result scene: sparkle picture 'ui_gy.png' is missing");
        return false;
    }
    // At least 1, because the remainder below would otherwise divide by zero. A width of 1024
    // gives positions from 0 to 1023.
    const long w = std::max(1L, static_cast<long>(designSize_.width));
    const long h = std::max(1L, static_cast<long>(designSize_.height));
    star->setPosition(eng::Vec2(static_cast<float>(lrand48() % w), static_cast<float>(lrand48() % h)));
    star->setScale(0.1f);
    star->setOpacity(0);
    // The remainder is 0 to 69, so the time lies between 0.20 and 0.89 s; 35 gives 0.55 s. Growing
    // and shrinking draw separately, which keeps the stars out of step.
    const float grow = 0.2f + static_cast<float>(lrand48() % 70) / 100.0f;
    const float shrink = 0.2f + static_cast<float>(lrand48() % 70) / 100.0f;
    star->runAction(eng::Sequence::create(
        {eng::Spawn::create(eng::ScaleTo::create(grow, 1.0f), eng::FadeIn::create(grow)), eng::DelayTime::create(0.1f),
         eng::Spawn::create(eng::ScaleTo::create(shrink, 0.1f), eng::FadeOut::create(shrink)),
         eng::CallFuncN::create(this, ENG_CALLFUNCN(KR_DisplayScene::removeStarCallFunc))}));
    starLayer_->addChild(star);
    return true;
}

void KR_DisplayScene::removeStarCallFunc(eng::Node* node) {
    if (node) node->removeFromParentAndCleanup(true);
    // One star goes and one comes, so their number holds steady. If the new one cannot be made,
    // this chain ends.
    addStar();
}

// ---------------------------------------------------------------- buttons

void KR_DisplayScene::doneMenuCallBack(eng::Ref*) {
    // Switched off at once, so a second tap cannot ask for another hall while the scene changes.
    if (doneItem_) doneItem_->setEnabled(false);
    eng::SoundEngine::getInstance().playEffect("main_button.wav");
    // The reset comes before the hall is built, so the hall is set up from the new state.
    GameSharedService::getGameInstance()->resetPart();
    if (eng::Scene* hall = KR_HallScene::scene())
        eng::Director::getInstance()->replaceScene(hall);
    else
        ENG_WARN("result scene: the hall could not be built");
}

void KR_DisplayScene::replayClickCallBack(eng::Ref*) {
    eng::SoundEngine::getInstance().playEffect("sub_button.wav");
    // Unlike the done button, which calls resetPart(), replay calls resetAll().
    GameSharedService::getGameInstance()->resetAll();
    if (eng::Scene* hall = KR_HallScene::scene()) {
        // The hall fades in over 0.3 s; if the transition cannot be made, it is shown directly.
        if (eng::Scene* fade = eng::TransitionCrossFade::create(0.3f, hall))
            eng::Director::getInstance()->replaceScene(fade);
        else
            eng::Director::getInstance()->replaceScene(hall);
    }
    QNAD::showStickee(false, 2);
}

void KR_DisplayScene::clickDrawButton(eng::Ref*) {
    // A second tap before the book has taken over opens nothing more: the
    // picture can be lent only once.
    if (colouring_) return;
    eng::SoundEngine::getInstance().playEffect("main_button.wav");
    // The book receives this object to call back for the picture. pushScene() keeps the present
    // scene on the stack beneath it, so the picture has somewhere to return to.
    if (eng::Scene* book = BriselDraw::DrawScene::scene(this)) {
        // Set only once a book exists, so a failed attempt leaves the button usable.
        // didDoodleFinish() clears it.
        colouring_ = true;
        eng::Director::getInstance()->pushScene(book);
    } else {
        ENG_WARN("result scene: the colouring book could not be opened");
    }
    QNSpread::saveDrawEvent();
}

void KR_DisplayScene::openzintuClick(eng::Ref*, unsigned) { QNSpread::openzintuUrl(); }

void KR_DisplayScene::shortcutClicked(eng::Ref*) { openAddShortcutDiglog(); }

void KR_DisplayScene::openAddShortcutDiglog() {
    QNAD::logFlurryEvent("DisplayzintuInterstitial");
    if (eng::Scene* running = eng::Director::getInstance()->getRunningScene()) {
        // The dialog goes on the running scene at z 100, above this scene's own layers, which end
        // at 11.
        if (VXAddShortcutLayer* dialog = VXAddShortcutLayer::create()) running->addChild(dialog, 100);
    }
    eng::Settings& settings = eng::Settings::getInstance();
    // The count goes back to 0 and is flushed at once, whether or not the dialog could be made.
    settings.setInteger(keys::kLaunchCount, 0);
    settings.flush();
}

// ---------------------------------------------------------------- colouring hand-over

eng::Node* KR_DisplayScene::backgroundNode(eng::Layer*) {
    // The hospital background goes inside the picture, behind patient and
    // table, so the book shows the whole scene as one node.
    if (backgroundLayer_ && pictureNode_ && backgroundLayer_->getParent() != pictureNode_)
        moveUnder(backgroundLayer_, pictureNode_, kBackgroundInPictureZ);
    // A repeated call finds the background already inside and moves nothing. The book may take the
    // node under its own parent, as this object keeps a reference.
    return pictureNode_;
}

// This is the empty node from init() until a doodle comes back, and from then on the latest
// doodle.
eng::Node* KR_DisplayScene::coverDoodleNode(eng::Layer*) { return coverNode_; }

void KR_DisplayScene::didDoodleFinish(eng::Node* background, eng::Node* doodle) {
    // Cleared before the null test, so the colour button works again even when no picture comes
    // back.
    colouring_ = false;
    if (!background) return;
    // The returned node becomes the picture from here on, whether or not it is the one lent.
    hold(pictureNode_, background);

    // The hospital background back into the scene, behind everything.
    eng::Node* sceneNode = getParent();
    if (backgroundLayer_ && sceneNode) {
        // The background keeps the -500 it was given inside the picture. At its first z of 0 it
        // would now cover the content layer, because it joins the scene later than that layer.
        const int z = backgroundLayer_->getZOrder();
        moveUnder(backgroundLayer_, sceneNode, z);
    }
    const eng::Vec2 centre(0.5f * designSize_.width, 0.5f * designSize_.height);
    // At 0 the picture is still below the burst and the cover. Moving leaves the position as the
    // book had it, so it is centred again afterwards.
    moveUnder(background, contentLayer_, 0);
    background->setPosition(centre);

    if (doodle) {
        // One drawing over the picture: a cover still shown here goes.
        if (coverNode_ && coverNode_ != doodle && coverNode_->getParent() == contentLayer_)
            coverNode_->removeFromParentAndCleanup(true);
        // With no doodle this block is skipped and the earlier cover stays. Otherwise the new one
        // becomes coverNode_, is centred like the picture and goes on top, ready to be handed out
        // at the next colouring.
        hold(coverNode_, doodle);
        doodle->setPosition(background->getPosition());
        moveUnder(doodle, contentLayer_, kCoverZ);
    }
}
