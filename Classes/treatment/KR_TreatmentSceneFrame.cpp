/*
 * Carries a treatment visit from building its layers to opening the result scene, leaving the
 * tools and the body to the subclass hooks. init makes and fills the layers, and assembleScene
 * then puts them into a scene and gives up the frame's own references. Drags pass through the
 * start, move and end handlers, and a finished step is reported to afterMovetooTarget, which
 * activates the next pending step or starts the ending. The style panel is a side path with its
 * own open flag, and a purchase made there returns through the dialog's tag.
 */
#include "treatment/KR_TreatmentSceneFrame.h"

#include <algorithm>
#include <cstdio>

#include "eng/Actions.h"
#include "eng/Director.h"
#include "eng/Log.h"
#include "eng/NotificationCenter.h"
#include "eng/ParticleSystem.h"
#include "eng/Settings.h"
#include "eng/Texture2D.h"
#include "eng/TextureCache.h"
#include "state/EconomyKeys.h"
#include "state/GameSharedService.h"
#include "hospital/KR_DisplayScene.h"
#include "kit/base/VXBgLayer.h"
#include "kit/base/VXUtilities.h"
#include "shell/Globals.h"
#include "shell/QNServices.h"

namespace {
// A null pattern yields the bare number, and text beyond 127 characters is cut off by snprintf.
// The pattern must hold one integer placeholder, as it receives exactly one int.
std::string formatNumbered(const char* pattern, int number) {
    char text[128];
    std::snprintf(text, sizeof text, pattern ? pattern : "%d", number);
    return text;
}
// The result is in the node's own space and ignores its scale, so it suits children of the node or
// a conversion to world space.
eng::Vec2 centreOf(const eng::Node* node) {
    const eng::Size size = node->getContentSize();
    return eng::Vec2(size.width * 0.5f, size.height * 0.5f);
}
}  // namespace

KR_TreatmentSceneFrame::KR_TreatmentSceneFrame(const KR_TreatmentFrameValues& values) : values_(values) {}

// The style items were retained one by one in buildStylePanel and are released here. dropLayers
// covers a frame that was initialised but never put into a scene.
KR_TreatmentSceneFrame::~KR_TreatmentSceneFrame() {
    for (VXMenuLockItemImage* item : styleItems) item->release();
    styleItems.clear();
    dropLayers();
}

// The flag makes the release happen once, although both assembleScene and the destructor call
// this. The pointers are left set on purpose: later code such as showPrompt still uses toolLayer,
// which by then lives through the scene.
void KR_TreatmentSceneFrame::dropLayers() {
    if (!layersHeld_) return;
    layersHeld_ = false;
    for (eng::Layer* layer : {patientLayer, toolLayer, panelLayer, stripLayer, spareLayer, effectLayer})
        if (layer) layer->release();
}

// The order matters here: the layers must exist before anchorLayers places them, and the strip,
// body, tools and panel are built afterwards because they are put into those layers or measured
// against them.
bool KR_TreatmentSceneFrame::init() {
    if (!VXIAPScene::init()) return false;
    if (values_.analyticsEvent && *values_.analyticsEvent) QNAD::logFlurryEvent(values_.analyticsEvent);

    guideFinger = nullptr;
    helpPicture = nullptr;
    stylePanelOpen = false;
    designSize = kSizeDevice;
    // At least one step is always pending, even if the values give zero or less, so the first
    // report of step 0 can bring the visit to its end.
    pendingSteps.assign(static_cast<size_t>(std::max(1, values_.stepCount)), true);

    eng::Layer** layers[] = {&patientLayer, &toolLayer, &panelLayer, &stripLayer, &spareLayer, &effectLayer};
    for (eng::Layer** slot : layers) {
        // Without a spare layer the pointer stays null, and anchorLayers and addLayersTo both test
        // for that.
        if (slot == &spareLayer && !values_.hasSpareLayer) continue;
        *slot = eng::Layer::create();
        if (!*slot) {
            ENG_WARN("treatment frame: a content layer could not be made");
            return false;
        }
        (*slot)->retain();
    }
    layersHeld_ = true;
    anchorLayers();

    // The anchor is the top left corner, so the strip hangs from the upper edge and stretches only
    // sideways. A 640 wide picture on a 768 wide design gets a horizontal scale of 1.2; the width
    // test avoids dividing by zero.
    if ((topStrip = makeSprite("ui_ad.png"))) {
        topStrip->setAnchorPoint(eng::Vec2(0, 1));
        topStrip->setPosition(eng::Vec2(0, designSize.height));
        const float width = topStrip->getContentSize().width;
        if (width > 0) topStrip->setScaleX(designSize.width / width);
        stripLayer->addChild(topStrip);
    }

    initBody();
    initTool();
    if (values_.hasStylePanel) buildStylePanel();

    giftButton = addMiniGameButton(panelLayer);
    setTouchEnabled(true);
    return true;
}

// addLayersTo has to come before dropLayers: until the scene holds the layers, the frame's
// reference is what keeps them alive. A missing background is only logged, since the visit can be
// played without it.
eng::Scene* KR_TreatmentSceneFrame::assembleScene(KR_TreatmentSceneFrame* sceneLayer) {
    if (!sceneLayer) {
        // A background alone would leave the child with no way out.
        ENG_WARN("treatment frame: the scene layer could not be made");
        return nullptr;
    }
    eng::Scene* scene = eng::Scene::create();
    const KR_TreatmentFrameValues& values = sceneLayer->values_;
    if (VXBgLayer* background = VXBgLayer::layerWithFile(values.backgroundPicture))
        scene->addChild(background, values.backgroundZ);
    else
        ENG_WARN("treatment frame: no background '%s'", values.backgroundPicture);
    scene->addChild(sceneLayer, values.sceneLayerZ);
    sceneLayer->addLayersTo(scene);
    sceneLayer->dropLayers();
    return scene;
}

void KR_TreatmentSceneFrame::anchorLayers() {
    VXUtilities::scaleLayerToLeftbottom(patientLayer, designSize);
    VXUtilities::scaleLayerToLeftbottom(panelLayer, designSize);
    VXUtilities::scaleLayerToLeftbottom(toolLayer, designSize);
    VXUtilities::scaleLayerToLeftbottom(effectLayer, designSize);
    VXUtilities::scaleLayerToLeftTop(stripLayer, designSize);
    if (spareLayer) VXUtilities::scaleLayerToLeftTop(spareLayer, designSize);
}

// Equal depths are allowed, in which case the order of this table is the order of adding. A
// subclass that overrides this to place its layers differently also takes over the making of the
// toolbar.
void KR_TreatmentSceneFrame::addLayersTo(eng::Scene* scene) {
    const KR_TreatmentFrameValues& values = values_;
    const std::pair<eng::Layer*, int> placed[] = {
        {patientLayer, values.patientZ}, {toolLayer, values.toolZ},
        {panelLayer, values.panelZ},     {stripLayer, values.stripZ},
        {spareLayer, values.spareZ},     {effectLayer, values.effectZ}};
    for (const auto& [layer, depth] : placed)
        if (layer) scene->addChild(layer, depth);
    // toolBar stays null until this point and also when creation fails, so its users check it
    // first.
    if (KR_CommonTopToolBarLayer* bar = KR_CommonTopToolBarLayer::create(this, true)) {
        scene->addChild(bar, values.toolBarZ);
        toolBar = bar;
    }
}

// --- helpers ---------------------------------------------------------------------

eng::Sprite* KR_TreatmentSceneFrame::makeSprite(const std::string& file) {
    eng::Sprite* sprite = eng::Sprite::create(file);
    if (!sprite) ENG_WARN("treatment frame: no picture '%s'", file.c_str());
    return sprite;
}

// The new texture is loaded before the sprite is touched, so a failed load leaves the old picture
// in place. The rectangle is reset as well, because the new picture may differ in size and would
// otherwise be cropped or overrun by the old one.
bool KR_TreatmentSceneFrame::setPicture(eng::Sprite* sprite, const std::string& file) {
    if (!sprite) return false;
    eng::Texture2D* texture = eng::TextureCache::getInstance()->addImage(file);
    if (!texture) {
        ENG_WARN("treatment frame: no picture '%s'", file.c_str());
        return false;
    }
    sprite->setTexture(texture);
    const eng::Size size = texture->getContentSize();
    sprite->setTextureRect(eng::Rect(0, 0, size.width, size.height));
    return true;
}

std::string KR_TreatmentSceneFrame::stylePictureOf(int index) const {
    return formatNumbered(values_.stylePicture, styleNumberOf(index));
}
std::string KR_TreatmentSceneFrame::unlockKeyOf(int index) const {
    return formatNumbered(values_.unlockKey, styleNumberOf(index));
}

VXMenuLockItemImage* KR_TreatmentSceneFrame::getStyleItem(int index) const {
    if (index < 0 || index >= static_cast<int>(styleItems.size())) return nullptr;
    return styleItems[static_cast<size_t>(index)];
}

// An index outside the list counts as not pending, so afterMovetooTarget can pass on whatever
// stepOfTool returns without checking it first.
bool KR_TreatmentSceneFrame::isStepPending(int step) const {
    return step >= 0 && step < static_cast<int>(pendingSteps.size()) && pendingSteps[static_cast<size_t>(step)];
}

// Tool and target may sit in layers with different scales and origins, so the point travels
// through world space into the space of the target's parent. That is the space in which
// getBoundingBox is expressed; the target's own space would give wrong hits.
bool KR_TreatmentSceneFrame::isPointOnTarget(eng::Node* tool, const eng::Vec2& pointInTool,
                                             eng::Node* target) const {
    if (!tool || !target || !target->getParent()) return false;
    const eng::Vec2 world = tool->convertToWorldSpace(pointInTool);
    const eng::Vec2 inTargetParent = target->getParent()->convertToNodeSpace(world);
    return target->getBoundingBox().containsPoint(inTargetParent);
}

void KR_TreatmentSceneFrame::colourTool(eng::Sprite* tool, const eng::Color3B& colour) {
    if (tool) tool->setColor(colour);
}

// --- drags -----------------------------------------------------------------------

void KR_TreatmentSceneFrame::didStartMovingSprite(TZTouchableSprite* tool) {
    if (!tool) return;
    replaceIconPicture(tool);
    tool->stopAllActions();
    tool->setScale(values_.heldScale);
    applyPickUpPose(tool);
}

void KR_TreatmentSceneFrame::didMoveSprite(TZTouchableSprite* tool) {
    if (tool) moveTool(tool);
}

// Scale is restored first and the move home starts last, so the tool flies back at its resting
// size. A tool that was already null on release leaves the help picture alone.
void KR_TreatmentSceneFrame::didEndMovingSprite(TZTouchableSprite* tool) {
    if (!tool) return;
    removeIconPicture();
    tool->setScale(values_.restingScale);
    returnHome(tool);
}

// By default home is wherever the tool is at the moment of asking, so returnHome moves it nowhere.
// A subclass that wants tools to fly back has to supply a fixed place. The tool must not be null,
// which didEndMovingSprite has already checked.
eng::Vec2 KR_TreatmentSceneFrame::homeOf(TZTouchableSprite* tool) const { return tool->getPosition(); }

void KR_TreatmentSceneFrame::returnHome(TZTouchableSprite* tool) {
    tool->runAction(eng::MoveTo::create(0.3f, homeOf(tool)));
}

// --- steps -------------------------------------------------------------------------

void KR_TreatmentSceneFrame::afterMovetooTarget(TZTouchableSprite* tool) {
    const int step = stepOfTool(tool);
    if (!isStepPending(step)) return;  // a second report of a done step
    pendingSteps[static_cast<size_t>(step)] = false;
    const auto next = std::find(pendingSteps.begin(), pendingSteps.end(), true);
    if (next == pendingSteps.end())
        onToolBarClickNextCoins();
    else
        activateStep(static_cast<int>(next - pendingSteps.begin()));
}

// This can only switch a tool on; a call with false changes nothing, so it cannot be used to lock
// a tool again.
void KR_TreatmentSceneFrame::setToolStatus(bool on, TZTouchableSprite* tool) {
    if (!on || !tool) return;
    tool->setTouchEnabled(true);
    colourTool(tool, kLit);
    playToolAnimation(tool);
}

// The pulse swings between full size and 0.7 without end, and something must stop the tool's
// actions to end it. The sparkle is a child of the sprite, so it moves and scales along with it,
// and it removes itself when finished.
void KR_TreatmentSceneFrame::playToolAnimation(eng::Sprite* sprite) {
    if (!sprite) return;
    sprite->runAction(eng::RepeatForever::create(eng::Sequence::create(
        eng::ScaleTo::create(0.3f, 1.0f), eng::DelayTime::create(0.1f), eng::ScaleTo::create(0.3f, 0.7f))));
    if (eng::ParticleSystem* sparkle = eng::ParticleSystem::create("jilu_ok.plist")) {
        sparkle->setAutoRemoveOnFinish(true);
        sparkle->setPosition(centreOf(sprite));
        sprite->addChild(sparkle, kSparkleZ);
    } else {
        ENG_WARN("treatment frame: no sparkle 'jilu_ok.plist'");
    }
}

// Both points come back in toolLayer space, whatever layer the tool or marker is in. A marker
// without a parent has nothing to convert from, so its position is taken as already being in that
// space. The tool must not be null.
bool KR_TreatmentSceneFrame::promptPoints(TZTouchableSprite* tool, eng::Vec2& start, eng::Vec2& drop) const {
    if (!toolLayer || !targetMarker) return false;
    start = toolLayer->convertToNodeSpace(tool->convertToWorldSpace(centreOf(tool)));
    drop = targetMarker->getParent()
               ? toolLayer->convertToNodeSpace(targetMarker->getParent()->convertToWorldSpace(targetMarker->getPosition()))
               : targetMarker->getPosition();
    return true;
}

// All the reasons to refuse are checked before changePrompt, so a refused call leaves a running
// guide finger as it was.
void KR_TreatmentSceneFrame::showPrompt(TZTouchableSprite* tool) {
    if (!tool || !toolLayer || !promptWanted(tool)) return;
    eng::Vec2 start, drop;
    if (!promptPoints(tool, start, drop)) return;
    changePrompt();  // one loop at a time
    guideFinger = makeSprite("ui_shouzhi.png");
    if (!guideFinger) return;
    toolLayer->addChild(guideFinger, kFingerZ);
    guideFinger->setRotation(0);
    const eng::Size finger = guideFinger->getContentSize();
    // The same offset is added to start and end, which keeps the finger's path parallel to the
    // tool's. For a 100 by 100 picture, it sits 50 to the right of and 35 below each point.
    const eng::Vec2 offset(finger.width * 0.5f, -finger.height * 0.35f);
    start = start + offset;
    guideFinger->setPosition(start);
    // Here drop is turned back from toolLayer space into the marker's own parent space, the
    // reverse of what promptPoints did. When the marker has no parent, or toolLayer is its parent,
    // the value fits as it is.
    if (targetMarker) {
        eng::Node* markerParent = targetMarker->getParent();
        targetMarker->setPosition(markerParent && markerParent != toolLayer
                                      ? markerParent->convertToNodeSpace(toolLayer->convertToWorldSpace(drop))
                                      : drop);
        targetMarker->setOpacity(kFadedOpacity);
    }
    const eng::Vec2 end = drop + offset;
    // One round lasts 1.45 seconds: tilt, pause, glide to the target, pause, jump back, pause. The
    // jump also turns the finger back to 0 degrees; as RotateBy is relative, each round would
    // otherwise add another 15 degrees of tilt.
    guideFinger->runAction(eng::RepeatForever::create(eng::Sequence::create(
        eng::RotateBy::create(0.2f, -15.0f), eng::DelayTime::create(0.1f), eng::MoveTo::create(0.6f, end),
        eng::DelayTime::create(0.3f),
        eng::Spawn::create(eng::RotateTo::create(0.05f, 0.0f), eng::MoveTo::create(0.05f, start)),
        eng::DelayTime::create(0.2f))));
}

// Clearing the pointer makes repeated calls harmless and tells showPrompt's callers nothing is
// left to remove.
void KR_TreatmentSceneFrame::changePrompt() {
    if (!guideFinger) return;
    guideFinger->removeFromParentAndCleanup(true);
    guideFinger = nullptr;
}

// The picture's right side touches the design's right edge if it is anchored at its centre. With a
// strip 90 high, sizeScale 1 and a picture 200 by 300, the place is 100 left of the right edge and
// 90 + 100 + 210 = 400 below the top.
eng::Vec2 KR_TreatmentSceneFrame::helpPicturePlace(const eng::Size& pictureSize) const {
    const float stripHeight = topStrip ? topStrip->getContentSize().height * topStrip->getScaleY() : 0.0f;
    return eng::Vec2(designSize.width - pictureSize.width / 2,
                     designSize.height - stripHeight - 100 * sizeScale - 0.7f * pictureSize.height);
}

// The old picture goes first, even when no new one follows, so at most one is shown. An empty name
// from helpPictureFor means the tool has no help picture and is not logged as an error.
void KR_TreatmentSceneFrame::replaceIconPicture(eng::Sprite* tool) {
    removeIconPicture();
    eng::Node* parent = helpPictureParent();
    if (!tool || !parent) return;
    const std::string file = helpPictureFor(tool);
    if (file.empty()) return;
    helpPicture = makeSprite(file);
    if (!helpPicture) return;
    helpPicture->setScale(0);
    helpPicture->setOpacity(0);
    helpPicture->setPosition(helpPicturePlace(helpPicture->getContentSize()));
    parent->addChild(helpPicture, kHelpPictureZ);
    helpPicture->runAction(eng::Spawn::create(eng::ScaleTo::create(0.3f, 1.0f), eng::FadeIn::create(0.3f)));
}

void KR_TreatmentSceneFrame::removeIconPicture() {
    if (!helpPicture) return;
    helpPicture->removeFromParentAndCleanup(true);
    helpPicture = nullptr;
}

// --- style panel ------------------------------------------------------------------

void KR_TreatmentSceneFrame::buildStylePanel() {
    // The panel is the parent of the menu, so item positions below are measured in the panel's
    // space and shrink and grow with it.
    stylePanel = makeSprite("banzi6.png");
    if (!stylePanel || !panelLayer) {
        stylePanel = nullptr;
        return;
    }
    stylePanel->setPosition(eng::Vec2(designSize.width * 0.5f, designSize.height * 0.4f));
    panelLayer->addChild(stylePanel, kStylePanelZ);
    const eng::Settings& settings = eng::Settings::getInstance();
    std::vector<eng::MenuItem*> items;
    for (int index = 0; index < kStyleCount; ++index) {
        const std::string picture = stylePictureOf(index);
        const std::string pressed = formatNumbered(values_.stylePressedPicture, styleNumberOf(index));
        VXMenuLockItemImage* item =
            VXMenuLockItemImage::createLockItem(picture.c_str(), pressed.c_str(), picture.c_str(), this,
                                                ENG_MENU(KR_TreatmentSceneFrame::selectCellInScrollItemMenuCallFunc));
        if (!item) {
            ENG_WARN("treatment frame: style item '%s' could not be made", picture.c_str());
            continue;
        }
        // The size is the unscaled one, so itemScaleX narrows an item without changing the
        // distance to its neighbours; itemSpacing and itemRowStep control that. With 4 columns,
        // index 5 lands in column 1 of row 1, and rows run downwards.
        const eng::Size size = item->getContentSize();
        item->setScaleX(values_.itemScaleX);
        const int columns = std::max(1, values_.itemColumns);
        const int column = index % columns, row = index / columns;
        item->setPosition(eng::Vec2(values_.itemStartX * sizeScale + column * size.width * values_.itemSpacing,
                                    stylePanel->getContentSize().height * values_.itemRowY -
                                        row * size.height * values_.itemRowStep));
        // The tag carries the style index through the menu callback, the unlock dialog and the
        // purchase callbacks, which all subtract kStyleTagBase to get it back.
        item->setTag(kStyleTagBase + index);
        // This extra reference lets styleItems outlive the menu; the destructor gives it back.
        item->retain();
        styleItems.push_back(item);
        items.push_back(item);
        // The first style is free whatever the settings say. The others read the key that
        // onToolPurchaseSucceeded writes, so a bought style stays open on later visits.
        if (index > 0 && !settings.getBool(unlockKeyOf(index), false)) {
            item->isLocked = true;
            if (eng::Sprite* padlock = makeSprite("suozi.png")) {
                padlock->setPosition(
                    eng::Vec2(size.width * values_.padlockPlace.x, size.height * values_.padlockPlace.y));
                padlock->setTag(values_.padlockTag);
                item->addChild(padlock, 1);
            }
        }
    }
    if (VXMenu* menu = VXMenu::createWithArray(items)) {
        menu->setPosition(eng::Vec2(0, 0));
        menu->setAnchorPoint(eng::Vec2(0, 0));
        stylePanel->addChild(menu);
    }
    // Hidden at a tenth of its size is also the state in which closing leaves the panel, so each
    // opening grows from the same start.
    stylePanel->setScale(0.1f);
    stylePanel->setVisible(false);
}

// The toolbar and gift button are put out of reach while the panel is up. Stopping the panel's
// actions also drops a close still in progress, whose callback would otherwise hide the panel
// again. Choices count only after the growth ends and the callback sets stylePanelOpen.
void KR_TreatmentSceneFrame::mianQianPlateOpen() {
    if (!stylePanel) return;
    if (toolBar) toolBar->setAllButtonTouchEnable(false);
    if (giftButton) giftButton->setVisible(false);
    stylePanel->stopAllActions();
    stylePanel->setVisible(true);
    stylePanel->runAction(eng::Sequence::create(
        eng::ScaleTo::create(0.3f, 1.0f),
        eng::CallFuncN::create(this, ENG_CALLFUNCN(KR_TreatmentSceneFrame::mianQianPlateOpenCallback))));
}

void KR_TreatmentSceneFrame::mianQianPlateOpenCallback(eng::Node*) { stylePanelOpen = true; }

// The flag falls before the shrinking begins, so a tap during those 0.3 seconds cannot pick a
// second style. It is cleared even when there is no panel.
void KR_TreatmentSceneFrame::mianQianPlateClose() {
    stylePanelOpen = false;
    if (!stylePanel) return;
    stylePanel->stopAllActions();
    stylePanel->runAction(eng::Sequence::create(
        eng::ScaleTo::create(0.3f, 0.1f),
        eng::CallFuncN::create(this, ENG_CALLFUNCN(KR_TreatmentSceneFrame::mianQianPlateCloseCallback))));
}

// The subclass hook stylePanelClosed runs last, so whatever it changes on the toolbar or gift
// button is not overwritten by the values set here.
void KR_TreatmentSceneFrame::mianQianPlateCloseCallback(eng::Node*) {
    if (stylePanel) stylePanel->setVisible(false);
    if (toolBar) toolBar->setAllButtonTouchEnable(values_.toolbarButtonsAfterClose);
    if (giftButton) {
        giftButton->setVisible(true);
        giftButton->setEnabled(values_.giftEnabledAfterClose);
    }
    stylePanelClosed();
}

// A locked item leads to the purchase dialog and leaves the panel open, so the style can be chosen
// once it is bought. A free item closes the panel and changes the tool at once, without waiting
// for the shrinking to end.
void KR_TreatmentSceneFrame::selectCellInScrollItemMenuCallFunc(eng::Ref* sender) {
    if (!stylePanelOpen) return;
    auto* item = dynamic_cast<VXMenuLockItemImage*>(sender);
    if (!item) return;
    const int index = item->getTag() - kStyleTagBase;
    if (index < 0 || index >= kStyleCount) return;
    const std::string picture = stylePictureOf(index);
    if (item->isLocked) {
        eng::Scene* running = eng::Director::getInstance()->getRunningScene();
        if (!running) return;
        // One offer at a time: a second tap must not stack a second dialog
        // (and a second payment) over the first.
        if (running->getChildByTag(kUnlockDialogTag)) return;
        UI_UnlockToolDialog* dialog = UI_UnlockToolDialog::create(kStylePrice, picture, item->getTag(), "");
        if (!dialog) {
            ENG_WARN("treatment frame: the unlock dialog could not be made");
            return;
        }
        dialog->setToolPurchaseDelegate(this);
        dialog->setTag(kUnlockDialogTag);
        running->addChild(dialog, kUnlockDialogZ);
        return;
    }
    mianQianPlateClose();
    TZTouchableSprite* tool = styledTool();
    // finishStyledTool is called even when there is no tool or its picture failed to load, so the
    // subclass must cope with a null tool.
    if (tool) setPicture(tool, picture);
    finishStyledTool(tool, index);
}

// Only a style that exists and is still locked is accepted, which refuses a second purchase of the
// same one.
bool KR_TreatmentSceneFrame::acceptsToolPurchase(int tag) {
    VXMenuLockItemImage* item = getStyleItem(tag - kStyleTagBase);
    return item && item->isLocked;
}

// The item is unlocked in memory and in the settings, and the flush comes before the notice, so
// listeners find the unlock already stored. Removing the padlock relies on padlockTag being the
// same value used when the panel was built.
void KR_TreatmentSceneFrame::onToolPurchaseSucceeded(int tag) {
    const int index = tag - kStyleTagBase;
    VXMenuLockItemImage* item = getStyleItem(index);
    if (!item) {
        ENG_WARN("treatment frame: unlock of an unknown style tag %d ignored", tag);
        return;
    }
    item->isLocked = false;
    if (eng::Node* padlock = item->getChildByTag(values_.padlockTag)) padlock->removeFromParentAndCleanup(true);
    eng::Settings& settings = eng::Settings::getInstance();
    settings.setBool(unlockKeyOf(index), true);
    settings.flush();
    eng::NotificationCenter::getInstance().post(notes::kCoinsChanged);
}

// --- end ---------------------------------------------------------------------------

void KR_TreatmentSceneFrame::onToolBarClickNextCoins() {
    if (endStarted_) return;  // one payment per visit
    endStarted_ = true;
    changePrompt();
    removeIconPicture();
    GameSharedService::getGameInstance()->passedTreatment = values_.passedCode;
    eng::Settings& settings = eng::Settings::getInstance();
    settings.setBool(values_.passedKey, true);
    settings.flush();
    showHappyFace();
    eng::Node* parent = balloonParent();
    UI_CheerfulBalloon* balloons = parent ? UI_CheerfulBalloon::create() : nullptr;
    if (!balloons) {
        ENG_WARN("treatment frame: no balloons, straight to the congratulations");
        CheerfulBalloonActionEnd();
        return;
    }
    balloons->setCheerfulBalloonDelegate(this);
    parent->addChild(balloons, kBalloonsZ);
}

void KR_TreatmentSceneFrame::CheerfulBalloonActionEnd() {
    eng::Scene* running = eng::Director::getInstance()->getRunningScene();
    UI_Congratulations* dialog = running ? UI_Congratulations::create(false) : nullptr;
    if (!dialog) {
        ENG_WARN("treatment frame: the congratulations could not be shown");
        okCongratulationsAlert();
        return;
    }
    dialog->setCongratulationsDelegate(this);
    running->addChild(dialog, kCongratulationsZ);
}

// Unlike endStarted_, this flag is set only once the result scene exists. A failed creation
// therefore leaves the way open for another call, while a success blocks a second replacement.
void KR_TreatmentSceneFrame::okCongratulationsAlert() {
    if (resultStarted_) return;
    if (eng::Scene* result = KR_DisplayScene::scene(nullptr, nullptr, nullptr)) {
        resultStarted_ = true;
        eng::Director::getInstance()->replaceScene(result);
    }
}

void KR_TreatmentSceneFrame::spriteFadeOutEndCallBack(eng::Node* node) {
    if (node) node->removeFromParentAndCleanup(true);
}
