/*
 * Plays a six-step injection game: barrel onto the tray, needle onto the barrel, filling from the
 * vial, cotton, injection, swab. moveTool() sends a drag to the handler for that tool, which tests
 * a point of the tool against targetMarker; on a hit it disables the tool and starts an action
 * sequence whose callbacks carry the step to its end. After step 1 the barrel, with plunger, rod
 * and liquid bar, is a child of needle, which then acts as the whole syringe. plungerMode decides
 * which way the plunger may slide, and injectionEnded lets an attempt end just once.
 */
#include "treatment/KR_ButtNeedleScene.h"

#include <algorithm>
#include <cstdio>

#include "eng/Actions.h"
#include "eng/Animation.h"
#include "eng/Clock.h"
#include "eng/Director.h"
#include "eng/Log.h"
#include "eng/Menu.h"
#include "eng/ParticleSystem.h"
#include "eng/Random.h"
#include "eng/Settings.h"
#include "eng/Sound.h"
#include "state/GameSharedService.h"
#include "kit/base/VXUtilities.h"
#include "shell/Globals.h"

namespace {
// A free function builds these values because the base constructor needs them before any member of
// the derived class exists.
KR_TreatmentFrameValues buttNeedleValues() {
    KR_TreatmentFrameValues values;
    values.analyticsEvent = "KR_ButtNeedleScene";
    values.stepCount = 6;
    values.passedCode = 1;
    // onToolBarClickSkipCoins() writes the same key as a literal, so the two must be changed
    // together.
    values.passedKey = "LEVEL_1_PASSED";
    values.hasStylePanel = true;
    values.stylePicture = "mq%d.png";
    values.stylePressedPicture = "mq%d_1.png";
    values.unlockKey = "mq%d_UNLOCK_KEY";
    values.firstStyleNumber = 0;
    values.toolbarButtonsAfterClose = false;
    values.giftEnabledAfterClose = false;
    values.backgroundPicture = "bj2.png";
    return values;
}
// Turns a point measured on the artwork into points at the current scale: at sizeScale 0.5, (444,
// 774) becomes (222, 387).
eng::Vec2 scaled(float x, float y) { return eng::Vec2(x * sizeScale, y * sizeScale); }
eng::Vec2 centreOf(const eng::Node* node) {
    const eng::Size size = node->getContentSize();
    return eng::Vec2(size.width * 0.5f, size.height * 0.5f);
}
// The anchor as a point in the node's own coordinates. The drag handlers use it as the working end
// of a tool: a needle 60 by 200 with anchor (0.5, 1) gives (30, 200), the middle of its top edge.
eng::Vec2 anchorPointOf(const eng::Node* node) {
    const eng::Size size = node->getContentSize();
    return eng::Vec2(size.width * node->getAnchorPoint().x, size.height * node->getAnchorPoint().y);
}
}  // namespace

KR_ButtNeedleScene::KR_ButtNeedleScene() : KR_TreatmentSceneFrame(buttNeedleValues()) {}

KR_ButtNeedleScene* KR_ButtNeedleScene::create() { return eng::createAutoreleased<KR_ButtNeedleScene>(); }

eng::Scene* KR_ButtNeedleScene::scene() {
    KR_ButtNeedleScene* layer = create();
    eng::Scene* built = assembleScene(layer);
    if (layer) layer->scheduleOnce(ENG_SCHEDULE(KR_ButtNeedleScene::bookInit), 0.01f);
    return built;
}

// opened_ keeps the opening slide from starting again when the scene is entered a second time.
void KR_ButtNeedleScene::onEnter() {
    KR_TreatmentSceneFrame::onEnter();
    if (opened_ || !tray) return;
    opened_ = true;
    // The tray slides in from the right; then the barrel is up.
    tray->runAction(
        eng::Sequence::create(eng::MoveTo::create(0.3f, eng::Vec2(designSize.width * 0.5f, designSize.height * 0.45f)),
                              eng::CallFuncN::create(this, ENG_CALLFUNCN(KR_ButtNeedleScene::plateMoveInCallBack))));
}

// --- geometry ----------------------------------------------------------------------

eng::Vec2 KR_ButtNeedleScene::homeAt(int index) const {
    // homePositions is empty until initTool() fills it, so a lookup before that, or with a bad
    // index, gives the origin instead of reading past the end.
    if (index < 0 || index >= static_cast<int>(homePositions.size())) return eng::Vec2(0, 0);
    return homePositions[static_cast<size_t>(index)];
}

// Going through world coordinates takes in the rotation, scale and parent of the node, so a point
// on a tilted tool comes out where it is seen. With a node or the layer missing, the point comes
// back unconverted.
eng::Vec2 KR_ButtNeedleScene::toToolLayer(eng::Node* node, const eng::Vec2& pointInNode) const {
    if (!node || !toolLayer) return pointInNode;
    return toolLayer->convertToNodeSpace(node->convertToWorldSpace(pointInNode));
}

// A node's position is given in its parent's coordinates, so the parent, not the node, is the
// start of the conversion.
eng::Vec2 KR_ButtNeedleScene::positionInToolLayer(eng::Node* node) const {
    if (!node || !node->getParent()) return node ? node->getPosition() : eng::Vec2(0, 0);
    return toToolLayer(node->getParent(), node->getPosition());
}

// MoveTo works in the coordinates of the moving node's parent. The handlers pass that parent here
// to get a destination that lies on the marker.
eng::Vec2 KR_ButtNeedleScene::markerPositionIn(eng::Node* parent) const {
    if (!targetMarker || !parent || !targetMarker->getParent()) return eng::Vec2(0, 0);
    return parent->convertToNodeSpace(targetMarker->getParent()->convertToWorldSpace(targetMarker->getPosition()));
}

// A fixed point on the patient picture. At sizeScale 0.5 it is (222, 387) in the picture, and
// since initBody() sets the picture 90 lower, (222, 297) in bodyNode. Without a picture a place on
// the screen stands in, so the later steps still have a target.
eng::Vec2 KR_ButtNeedleScene::injectionSite() const {
    if (!patientPicture) return eng::Vec2(designSize.width * 0.5f, designSize.height * 0.6f);
    return toToolLayer(patientPicture, scaled(444, 774));
}

// The plunger's two end positions, in barrel coordinates. In a barrel 256 high at sizeScale 1,
// pushed in is 128 and drawn out is 56; drawing therefore lowers y.
float KR_ButtNeedleScene::plungerInY() const { return barrel ? barrel->getContentSize().height * 0.5f : 0.0f; }
float KR_ButtNeedleScene::plungerOutY() const { return plungerInY() - 72 * sizeScale; }

float KR_ButtNeedleScene::syringeHeldRotation() const { return VXUtilities::isIpadShow() ? -135.0f : -150.0f; }

// A zigzag of 0.2 + 3 * 0.4 = 1.4 s, the same length as the fades that run beside it. At sizeScale
// 1 across is 42.5, so x swings between 42.5 left and 42.5 right of the start. The tool ends one
// across to the right and one along below where it began, not at its starting point.
eng::FiniteTimeAction* KR_ButtNeedleScene::wipingMove() const {
    const float across = 85 * sizeScale * 0.5f, along = 69 * sizeScale * 0.707f;
    return eng::Sequence::create(eng::MoveBy::create(0.2f, eng::Vec2(-across, along)),
                                 eng::MoveBy::create(0.4f, eng::Vec2(2 * across, -2 * along)),
                                 eng::MoveBy::create(0.4f, eng::Vec2(-2 * across, 2 * along)),
                                 eng::MoveBy::create(0.4f, eng::Vec2(2 * across, -2 * along)));
}

// The pointer is taken by reference and cleared before the node goes, so the member never points
// at a removed tool, even for code that runs during the removal.
void KR_ButtNeedleScene::removeTool(TZTouchableSprite*& tool) {
    if (!tool) return;
    TZTouchableSprite* gone = tool;
    tool = nullptr;
    gone->removeFromParentAndCleanup(true);
}

// --- set-up ------------------------------------------------------------------------

void KR_ButtNeedleScene::initBody() {
    plungerMode = kPlungerIdle;
    injectTimerStarted = false;
    injectionEnded = false;
    bodyNode = eng::Node::create();
    if (!bodyNode) return;
    bodyNode->setAnchorPoint(eng::Vec2(0, 0));
    bodyNode->setPosition(eng::Vec2(0, 0));
    patientLayer->addChild(bodyNode, 1);
    // The index goes into picture names, so a stored value outside 1 to 4 is pulled to the nearest
    // end: 0 loads rw1_pigu.png and 9 loads rw4_pigu.png.
    patientIndex = std::clamp(GameSharedService::getGameInstance()->patientIndex, 1, 4);
    char file[32];
    std::snprintf(file, sizeof file, "rw%d_pigu.png", patientIndex);
    patientPicture = makeSprite(file);
    if (!patientPicture) return;
    patientPicture->setAnchorPoint(eng::Vec2(0, 0));
    patientPicture->setPosition(eng::Vec2(0, -180 * sizeScale));
    bodyNode->addChild(patientPicture);
}

void KR_ButtNeedleScene::initTool() {
    const float W = designSize.width, H = designSize.height;
    // The places are looked up by kBarrel, kNeedle and the other slot constants, so their order
    // here must match those values.
    homePositions = {eng::Vec2(W * 0.25f, H * 0.17f), eng::Vec2(W * 0.55f, H * 0.14f), eng::Vec2(W * 0.8f, H * 0.17f),
                     eng::Vec2(W * 0.25f, H * 0.15f), eng::Vec2(W * 0.55f, H * 0.15f), eng::Vec2(W * 0.85f, H * 0.15f)};

    if (eng::Sprite* bench = makeSprite("p2.png")) {
        bench->setAnchorPoint(eng::Vec2(0.5f, 0));
        bench->setPosition(eng::Vec2(W * 0.5f, 0));
        const float fit = VXUtilities::calculateFitScaleTimes(designSize);
        const float width = bench->getContentSize().width;
        // Dividing by fit cancels an enlargement of the layer by the same factor. With a window
        // 1024 wide, a picture 640 wide and fit 2 the scale is 0.8, which a layer drawn at double
        // size shows 1024 wide. A zero width or fit skips the division.
        if (width > 0 && fit > 0) bench->setScaleX(eng::Director::getInstance()->getWinSize().width / width / fit);
        bench->setScaleY(0.7f);
        toolLayer->addChild(bench, 0);
    }
    if ((tray = makeSprite("p2_1.png"))) {
        // Parked beyond the right edge: the centre lies 0.6 of the tray's width outside the design
        // area. onEnter() brings it in, and toolMoveToDeskCallback() sends it back to this spot.
        tray->setPosition(eng::Vec2(W + tray->getContentSize().width * 0.6f, H * 0.45f));
        toolLayer->addChild(tray, 0);
    }

    // Tools start with touches off and are switched on when their step comes, which keeps the
    // player to the order of the steps. A picture that fails to load leaves the member null, hence
    // the null tests throughout.
    auto makeTool = [this](const char* file, int depth) -> TZTouchableSprite* {
        TZTouchableSprite* tool = TZTouchableSprite::spriteWithFileName(file);
        if (!tool) return nullptr;
        tool->setDelegate(this);
        tool->setTouchEnabled(false);
        toolLayer->addChild(tool, depth);
        return tool;
    };

    if ((barrel = makeTool("Ctui2.png", 2))) {
        barrel->setAnchorPoint(eng::Vec2(0.5925926f, 0.7421875f));
        barrel->setPosition(homePositions[kBarrel]);
        barrel->setScale(getFrameValues().restingScale);
        barrel->setRotation(kRestRotation);
        const eng::Vec2 centre = centreOf(barrel);
        // The plunger takes the touches but lies behind the barrel, while the rod is a plain
        // picture in front, with the liquid bar between barrel and rod. placePlunger() must move
        // plunger and rod together or they come apart.
        if ((plunger = TZTouchableSprite::spriteWithFileName("Ctui3.png"))) {
            plunger->setDelegate(this);
            plunger->setTouchEnabled(false);
            plunger->setPosition(centre);
            plunger->setTag(kPlungerTag);
            barrel->addChild(plunger, -1);
        }
        if ((plungerRod = makeSprite("Ctui1.png"))) {
            plungerRod->setPosition(centre);
            plungerRod->setTag(kPlungerRodTag);
            barrel->addChild(plungerRod, 2);
        }
        if (eng::Sprite* liquid = makeSprite("Ctui5.png")) {
            if ((liquidBar = eng::ProgressBar::create(liquid))) {
                liquidBar->setAnchorPoint(eng::Vec2(0.5f, 1));
                // The rate (0, 1) lets the bar change in height alone. moveZhenTui() drives its
                // percentage from the plunger's position.
                liquidBar->setBarChangeRate(eng::Vec2(0, 1));
                liquidBar->setMidpoint(eng::Vec2(0.5f, 1));
                liquidBar->setPosition(eng::Vec2(barrel->getContentSize().width * 0.5f, 156 * sizeScale));
                liquidBar->setPercentage(0);
                barrel->addChild(liquidBar, 1);
            }
        }
    }
    if ((needle = makeTool("Ctui4.png", 2))) {
        // The anchor is the middle of the top edge, which is the needle's point. Hit tests, turns
        // and moves all work on this spot, so a MoveTo puts the point, not the middle, on its
        // destination.
        needle->setAnchorPoint(eng::Vec2(0.5f, 1));
        needle->setScale(getFrameValues().restingScale);
        needle->setRotation(kRestRotation);
        needle->setColor(kDimmed);
        needle->setPosition(homePositions[kNeedle]);
    }
    if ((vial = makeTool("poshangfengD.png", 2))) {
        vial->setAnchorPoint(eng::Vec2(0.5f, 1));
        vial->setScale(getFrameValues().restingScale);
        vial->setColor(kDimmed);
        vial->setPosition(homePositions[kVial]);
    }
    if ((alcoholCotton = makeTool("yaomian.png", 2))) {
        alcoholCotton->setAnchorPoint(eng::Vec2(0.4074074f, 0.8888889f));
        alcoholCotton->setScale(getFrameValues().restingScale);
        alcoholCotton->setColor(kDimmed);
        alcoholCotton->setRotation(kRestRotation);
        // The cotton waits off the left edge, and the swab below waits off the right edge.
        // zhenGuanMoveOutYaoPingEndCallBack() brings both in once the syringe is filled.
        alcoholCotton->setPosition(eng::Vec2(-2 * alcoholCotton->getContentSize().width, H * 0.15f));
    }
    if ((swab = makeTool("mq.png", 2))) {
        swab->setColor(kDimmed);
        swab->setScale(getFrameValues().restingScale);
        swab->setAnchorPoint(eng::Vec2(0.7368421f, 0.9f));
        swab->setRotation(kRestRotation);
        swab->setPosition(eng::Vec2(W * 1.2f, H * 0.15f));
    }
    // One flag for each step; the count must agree with stepCount in buttNeedleValues().
    pendingSteps.assign(6, true);

    // Besides being a hint, the marker is the target that the drag handlers test against, so its
    // position matters even while it is hidden.
    if ((targetMarker = makeSprite("yl_tool_tips.png"))) {
        targetMarker->setPosition(eng::Vec2(0, 0));
        targetMarker->runAction(eng::RepeatForever::create(eng::Sequence::create(
            eng::Spawn::create(eng::ScaleTo::create(0.3f, 0.7f), eng::FadeIn::create(0.3f)),
            eng::Spawn::create(eng::ScaleTo::create(0.3f, 0.5f), eng::FadeTo::create(0.3f, 100)))));
        targetMarker->setVisible(false);
        toolLayer->addChild(targetMarker, 5);
    }
    if ((plungerArrow = makeSprite("jiantou_1.png"))) {
        plungerArrow->setAnchorPoint(eng::Vec2(0.5f, 1));
        plungerArrow->setVisible(false);
        toolLayer->addChild(plungerArrow, 5);
    }
}

bool KR_ButtNeedleScene::init() {
    if (!KR_TreatmentSceneFrame::init()) return false;
    // The gift button sits at the left edge, 200 points (design) above the
    // bottom of the panel layer.
    if (giftButton && giftButton->getParent()) {
        const eng::Size gift = giftButton->getContentSize();
        giftButton->getParent()->setPosition(eng::Vec2(gift.width * 0.5f, gift.height * 0.5f + 200 * sizeScale));
    }
    return true;
}

// Starts step 0, which activateStep() has no case for. The barrel is the first tool that can be
// touched, and not before the tray has arrived.
void KR_ButtNeedleScene::plateMoveInCallBack(eng::Node*) {
    if (!barrel) return;
    barrel->setTouchEnabled(true);
    playToolAnimation(barrel);
    showPrompt(barrel);
}

// --- steps and tools ----------------------------------------------------------------

int KR_ButtNeedleScene::stepOfTool(TZTouchableSprite* tool) const {
    // needle belongs to steps 1 and 4, and the earlier one wins: at first the answer is 1, after
    // step 1 it is 4, and after step 4 it is -1. The 4 already appears while steps 2 and 3 are
    // still open, so code that needs a filled syringe must test step 3 as well.
    if (!tool) return -1;
    auto pendingOrNone = [this](int step) { return isStepPending(step) ? step : -1; };
    if (tool == barrel) return pendingOrNone(0);
    if (tool == needle) return isStepPending(1) ? 1 : pendingOrNone(4);
    if (tool == vial) return pendingOrNone(2);
    if (tool == alcoholCotton) return pendingOrNone(3);
    if (tool == swab) return pendingOrNone(5);
    return -1;
}

// Steps 4 and 5 just show the marker again and do not place it: it is expected on the injection
// site, where showPrompt() put it for the cotton.
void KR_ButtNeedleScene::activateStep(int step) {
    switch (step) {
        case 1:
            showPrompt(needle);
            setToolStatus(true, needle);
            break;
        case 2:
            setToolStatus(true, vial);
            showPrompt(vial);
            break;
        case 3:
            setToolStatus(true, alcoholCotton);
            showPrompt(alcoholCotton);
            break;
        case 4:
            setToolStatus(true, needle);
            if (targetMarker) targetMarker->setVisible(true);
            break;
        case 5:
            setToolStatus(true, swab);
            if (targetMarker) targetMarker->setVisible(true);
            break;
        default:
            break;
    }
}

void KR_ButtNeedleScene::showPrompt(TZTouchableSprite* tool) {
    if (!tool || tool != alcoholCotton) {
        KR_TreatmentSceneFrame::showPrompt(tool);
        return;
    }
    // The cotton gets no finger: the site itself pulses.
    if (!isStepPending(3) || !targetMarker) return;
    setPicture(targetMarker, "zhengyan1.png");
    targetMarker->setVisible(true);
    // Removes the pulse begun in initTool(). Two endless scale actions on one node would fight
    // over its size.
    targetMarker->stopAllActions();
    targetMarker->runAction(eng::RepeatForever::create(
        eng::Sequence::create(eng::Spawn::create(eng::ScaleTo::create(0.3f, 1.0f), eng::FadeIn::create(0.3f)),
                              eng::Spawn::create(eng::ScaleTo::create(0.3f, 0.7f), eng::FadeTo::create(0.3f, 100)))));
    targetMarker->setPosition(injectionSite());
}

// Gives both ends of the drag hint in toolLayer coordinates, the target being a fixed spot on the
// artwork of the receiving tool. The cotton, the swab and the filled syringe give false, and start
// and drop then keep their old values.
bool KR_ButtNeedleScene::promptPoints(TZTouchableSprite* tool, eng::Vec2& start, eng::Vec2& drop) const {
    if (!toolLayer || !targetMarker) return false;
    if (tool == barrel && tray) {
        start = toToolLayer(barrel, centreOf(barrel));
        drop = toToolLayer(tray, centreOf(tray));
        return true;
    }
    if (tool == needle && barrel && isStepPending(1)) {
        start = toToolLayer(needle, scaled(33, 204));
        drop = toToolLayer(barrel, scaled(33, 300));
        return true;
    }
    if (tool == vial && needle) {
        start = toToolLayer(vial, centreOf(vial));
        drop = toToolLayer(needle, scaled(31, 252));
        return true;
    }
    return false;
}

// The needle's help depends on which of its two steps is open. An empty name is the answer for the
// barrel and for a needle with neither step pending.
std::string KR_ButtNeedleScene::helpPictureFor(eng::Sprite* tool) const {
    if (!tool) return "";
    if (tool == needle) {
        if (isStepPending(1)) return "bangzhu19.png";
        if (isStepPending(4)) return "bangzhu13.png";
        return "";
    }
    if (tool == vial) return "bangzhu20.png";
    if (tool == alcoholCotton) return "bangzhu12.png";
    if (tool == swab) return "bangzhu14.png";
    return "";
}

// The needle turns just when it is the filled syringe, that is with step 3 done and step 4 open;
// as a bare needle in step 1 it keeps its angle. The vial's changed picture is put back by
// toolMoveToDeskCallback().
void KR_ButtNeedleScene::applyPickUpPose(TZTouchableSprite* tool) {
    if (tool == needle && !isStepPending(3) && isStepPending(4))
        tool->setRotation(syringeHeldRotation());
    else if (tool == vial)
        setPicture(tool, "poshangfeng.png");
    else if (tool == alcoholCotton)
        tool->setRotation(0);
    else if (tool == swab)
        tool->setRotation(-30);
}

// The needle has two homes: its own slot at first, and the syringe slot once the cotton is done
// and the injection is open. An unknown tool gets its present position, so sending it home leaves
// it in place.
eng::Vec2 KR_ButtNeedleScene::homeOf(TZTouchableSprite* tool) const {
    if (tool == barrel) return homeAt(kBarrel);
    if (tool == needle) return !isStepPending(3) && isStepPending(4) ? homeAt(kSyringe) : homeAt(kNeedle);
    if (tool == vial) return homeAt(kVial);
    if (tool == alcoholCotton) return homeAt(kAlcoholCotton);
    if (tool == swab) return homeAt(kSwab);
    return tool->getPosition();
}

// Sends a tool back after a drag that missed. The vial alone may end with
// toolMoveToDeskCallback(), which restores its picture and scale; for the needle, swab or cotton
// that callback would complete a step, so a missed drag would count as a success.
void KR_ButtNeedleScene::returnHome(TZTouchableSprite* tool) {
    const eng::Vec2 home = homeOf(tool);
    if (tool == barrel) {
        tool->runAction(
            eng::Sequence::create(eng::RotateTo::create(0.2f, kRestRotation), eng::MoveTo::create(0.3f, home)));
    } else if (tool == needle && !isStepPending(3) && isStepPending(4)) {
        tool->runAction(
            eng::Sequence::create(eng::MoveTo::create(0.3f, home), eng::RotateTo::create(0.3f, kRestRotation)));
    } else if (tool == vial) {
        tool->runAction(eng::Sequence::create(
            eng::MoveTo::create(0.3f, home),
            eng::CallFuncN::create(this, ENG_CALLFUNCN(KR_ButtNeedleScene::toolMoveToDeskCallback))));
    } else if (tool == alcoholCotton) {
        tool->setRotation(kRestRotation);
        tool->runAction(eng::MoveTo::create(0.3f, home));
    } else if (tool == swab) {
        tool->runAction(eng::Sequence::create(eng::MoveTo::create(0.3f, home), eng::RotateTo::create(0.3f, 0)));
    } else {
        tool->runAction(eng::MoveTo::create(0.3f, home));
    }
}

void KR_ButtNeedleScene::playToolAnimation(eng::Sprite* sprite) {
    KR_TreatmentSceneFrame::playToolAnimation(sprite);
    // The filled syringe sparkles at its needle's point, not at its middle.
    if (!sprite || sprite != needle || isStepPending(3)) return;
    // By now the barrel is a child of the needle too. The cast picks out the particle systems, so
    // the barrel keeps its fitted place.
    for (eng::Node* child : sprite->getChildren())
        if (dynamic_cast<eng::ParticleSystem*>(child)) child->setPosition(scaled(30, 203));
}

// The colour is set on each part by hand once the barrel hangs on the needle, so that the syringe
// dims and brightens as a whole. Before step 1 is done the needle is coloured alone.
void KR_ButtNeedleScene::colourTool(eng::Sprite* tool, const eng::Color3B& colour) {
    if (!tool) return;
    tool->setColor(colour);
    if (tool != needle || !barrel || barrel->getParent() != needle) return;
    barrel->setColor(colour);
    if (plunger) plunger->setColor(colour);
    if (plungerRod) plungerRod->setColor(colour);
    if (liquidBar) liquidBar->setColor(colour);
}

// --- drags -----------------------------------------------------------------------

void KR_ButtNeedleScene::didStartMovingSprite(TZTouchableSprite* tool) {
    // The first touch of the plunger in push mode starts the clock and the time limit. Letting go
    // and pressing again does not restart them, because injectTimerStarted stays true until
    // zhuSheReset().
    if (tool && tool == plunger) {
        plungerLastY = plunger->getPosition().y;
        if (plungerMode == kPlungerPush && !injectTimerStarted) {
            injectTimerStarted = true;
            injectStartTime = static_cast<int>(eng::Clock::time());
            if (toolBar) toolBar->setAllButtonTouchEnable(false);
            scheduleOnce(ENG_SCHEDULE(KR_ButtNeedleScene::delateTimeCallBack), kInjectionTimeLimit);
        }
        return;
    }
    KR_TreatmentSceneFrame::didStartMovingSprite(tool);
}

void KR_ButtNeedleScene::didEndMovingSprite(TZTouchableSprite* tool) {
    if (tool && tool == plunger) return;  // the plunger stays where it was left
    KR_TreatmentSceneFrame::didEndMovingSprite(tool);
}

// The needle goes to a different handler in each of its two steps, with step 1 tested first.
// Between them moveZhuShe() turns the drag down itself until the cotton is done.
void KR_ButtNeedleScene::moveTool(TZTouchableSprite* tool) {
    if (!tool) return;
    if (tool == barrel)
        moveCuZhenGuan(tool);
    else if (tool == needle) {
        if (isStepPending(1))
            moveZhenTou(tool);
        else if (isStepPending(4))
            moveZhuShe(tool);
    } else if (tool == vial)
        moveYaoPing(tool);
    else if (tool == alcoholCotton)
        moveYaoMian(tool);
    else if (tool == swab)
        moveMianQian(tool);
    else if (tool == plunger)
        moveZhenTui(tool);
}

// Step 0: the barrel's middle onto the tray.
void KR_ButtNeedleScene::moveCuZhenGuan(TZTouchableSprite* tool) {
    if (!isStepPending(0) || !isPointOnTarget(tool, centreOf(tool), targetMarker)) return;
    // This handler runs during the drag, so touches go off at once; otherwise further movement
    // over the target would start the sequence again.
    tool->setTouchEnabled(false);
    changePrompt();
    const eng::Vec2 marker = targetMarker->getPosition();
    // MoveTo places the anchor, which lies above the barrel's middle, so the destination is
    // shifted to bring the middle onto the marker. The factors are the sine and cosine of 30
    // degrees, for a barrel tilted by that much. A barrel 256 high has an offset of 62, which
    // shifts the target by 31 across and about 53.7 up.
    const float offset = tool->getContentSize().height * (tool->getAnchorPoint().y - 0.5f);
    tool->runAction(eng::Sequence::create(
        eng::MoveTo::create(0.3f, eng::Vec2(marker.x + offset * 0.5f, marker.y + offset * 0.8660254f)),
        eng::CallFuncN::create(this, ENG_CALLFUNCN(KR_ButtNeedleScene::cuZhenGuanMoveEndCallback))));
}

// The step counts as done when the barrel has come to rest, not when the drag first hits.
void KR_ButtNeedleScene::cuZhenGuanMoveEndCallback(eng::Node*) { afterMovetooTarget(barrel); }

// Step 1: the needle's point to the barrel's end; the barrel then fits
// itself onto the needle.
void KR_ButtNeedleScene::moveZhenTou(TZTouchableSprite* tool) {
    if (!isStepPending(1) || !isPointOnTarget(tool, anchorPointOf(tool), targetMarker)) return;
    tool->setTouchEnabled(false);
    changePrompt();
    removeIconPicture();
    tool->runAction(
        eng::Sequence::create(eng::MoveTo::create(0.3f, markerPositionIn(tool->getParent())),
                              eng::CallFuncN::create(this, ENG_CALLFUNCN(KR_ButtNeedleScene::zhenTouMoveEndCallBack))));
}

void KR_ButtNeedleScene::zhenTouMoveEndCallBack(eng::Node*) {
    if (!barrel || !needle || !barrel->getParent()) return;
    // The place on the needle where the barrel fits, converted for the barrel's parent.
    // zhenGuanAutoMoveEndCallBack() uses the same pair (32, 194), and if the two differed the
    // barrel would jump when it changes parent.
    const eng::Vec2 onNeedle = barrel->getParent()->convertToNodeSpace(needle->convertToWorldSpace(scaled(32, 194)));
    barrel->runAction(eng::Sequence::create(
        eng::DelayTime::create(0.3f), eng::MoveTo::create(0.5f, onNeedle),
        eng::CallFuncN::create(this, ENG_CALLFUNCN(KR_ButtNeedleScene::zhenGuanAutoMoveEndCallBack))));
}

void KR_ButtNeedleScene::zhenGuanAutoMoveEndCallBack(eng::Node*) {
    if (!barrel || !needle) return;
    // Taking the barrel out of its parent drops the parent's reference, which may be the last one;
    // the extra reference keeps it alive until the needle holds it. Removal without cleanup leaves
    // its actions alone, which matters since this runs from one of them.
    barrel->retain();
    barrel->removeFromParentAndCleanup(false);
    needle->addChild(barrel, -1);
    barrel->release();
    // Position and rotation now count from the needle. The angle becomes 0 because the barrel
    // turns with its new parent, and adding its old tilt would bend the syringe.
    barrel->setPosition(scaled(32, 194));
    barrel->setRotation(0);
    afterMovetooTarget(needle);
    // Comes after afterMovetooTarget() so that the needle ends up untouchable. activateStep()
    // turns it on again for step 4.
    needle->setTouchEnabled(false);
}

// Step 2: the vial's mouth to the needle's tip.
void KR_ButtNeedleScene::moveYaoPing(TZTouchableSprite* tool) {
    // The vial's anchor is the middle of its top edge, so the test and the move below both work on
    // its mouth. It is turned over first and then moved onto the marker.
    if (!isStepPending(2) || !isPointOnTarget(tool, anchorPointOf(tool), targetMarker)) return;
    tool->setTouchEnabled(false);
    changePrompt();
    removeIconPicture();
    tool->runAction(eng::Sequence::create(
        eng::RotateTo::create(0.3f, -150.0f), eng::MoveTo::create(0.3f, markerPositionIn(tool->getParent())),
        eng::CallFuncN::create(this, ENG_CALLFUNCN(KR_ButtNeedleScene::yaoPingEndCallBack))));
}

void KR_ButtNeedleScene::yaoPingEndCallBack(eng::Node*) {
    if (!vial || !needle || !needle->getParent()) return;
    const eng::Size size = vial->getContentSize();
    // A point 0.68 of the way up the vial: in a vial 100 high it is 32 inside the mouth. The
    // needle's anchor is its point, so the move pushes the point that far in.
    const eng::Vec2 inVial = needle->getParent()->convertToNodeSpace(
        vial->convertToWorldSpace(eng::Vec2(size.width * 0.5f, size.height * 0.68f)));
    needle->runAction(eng::Sequence::create(
        eng::DelayTime::create(0.3f), eng::MoveTo::create(0.5f, inVial),
        eng::CallFuncN::create(this, ENG_CALLFUNCN(KR_ButtNeedleScene::zhenGuanAutoMoveToYaoPingEndCallBack))));
}

// Both moves cancel out, so the arrow swings once a second without drifting. Old actions are
// stopped first, as a leftover swing would pull it off its new place.
void KR_ButtNeedleScene::placePlungerArrow(const eng::Vec2& pointInPlunger) {
    if (!plungerArrow || !plunger || !plungerArrow->getParent()) return;
    plungerArrow->setPosition(
        plungerArrow->getParent()->convertToNodeSpace(plunger->convertToWorldSpace(pointInPlunger)));
    plungerArrow->setRotation(-150.0f);
    plungerArrow->stopAllActions();
    plungerArrow->runAction(eng::RepeatForever::create(
        eng::Sequence::create(eng::MoveBy::create(0.3f, scaled(-25, -25)), eng::DelayTime::create(0.2f),
                              eng::MoveBy::create(0.3f, scaled(25, 25)), eng::DelayTime::create(0.2f))));
    plungerArrow->setVisible(true);
}

void KR_ButtNeedleScene::zhenGuanAutoMoveToYaoPingEndCallBack(eng::Node*) {
    if (plunger && plungerArrow) {
        const eng::Size size = plunger->getContentSize();
        placePlungerArrow(eng::Vec2(size.width + plungerArrow->getContentSize().width * 0.5f, size.height * 0.1f));
    }
    // The plunger becomes live here, once the needle is inside the vial. From now on moveZhenTui()
    // accepts downward movement.
    plungerMode = kPlungerPull;
    if (plunger) plunger->setTouchEnabled(true);
}

// The sideways part of a drag is thrown away by always using the middle of the barrel for x.
void KR_ButtNeedleScene::placePlunger(float y) {
    if (!plunger || !barrel) return;
    const eng::Vec2 place(barrel->getContentSize().width * 0.5f, y);
    plunger->setPosition(place);
    if (plungerRod) plungerRod->setPosition(place);
}

// The plunger only slides along the barrel, and only one way at a time.
void KR_ButtNeedleScene::moveZhenTui(TZTouchableSprite* tool) {
    // The drag has already moved the plunger, and this puts it where it is allowed to be. Pulling
    // takes the lower of the new and last y, pushing the higher, so movement the wrong way is held
    // at the last place. Reaching an end snaps to it and hands over to plungerDrawnOut() or
    // plungerPushedIn(). In other modes the plunger returns to its last place.
    if (!barrel || tool != plunger) return;
    float y = tool->getPosition().y;
    const float travel = 72 * sizeScale;
    if (plungerMode == kPlungerPull) {
        y = std::min(y, plungerLastY);
        if (y <= plungerOutY()) {
            placePlunger(plungerOutY());
            plungerLastY = plungerOutY();
            plungerDrawnOut();
            return;
        }
    } else if (plungerMode == kPlungerPush) {
        y = std::max(y, plungerLastY);
        if (y >= plungerInY()) {
            placePlunger(plungerInY());
            plungerLastY = plungerInY();
            plungerPushedIn();
            return;
        }
    } else {
        placePlunger(plungerLastY);
        return;
    }
    placePlunger(y);
    // The share of the travel that is drawn out. With ends at 128 and 56 and a travel of 72, y =
    // 92 gives 36 * 100 / 72 = 50 percent, whichever way the plunger is going.
    if (liquidBar) liquidBar->setPercentage((plungerInY() - y) * 100 / travel);
    plungerLastY = y;
}

// Turning touches off and leaving pull mode make this happen once for a filling. The needle then
// backs out to the vial's mouth, at full height, before the vial is taken away.
void KR_ButtNeedleScene::plungerDrawnOut() {
    if (liquidBar) liquidBar->setPercentage(100);
    if (plunger) plunger->setTouchEnabled(false);
    plungerMode = kSyringeWaiting;
    if (plungerArrow) {
        plungerArrow->stopAllActions();
        plungerArrow->setVisible(false);
    }
    if (!needle || !vial || !needle->getParent()) return;
    const eng::Size size = vial->getContentSize();
    const eng::Vec2 mouth =
        needle->getParent()->convertToNodeSpace(vial->convertToWorldSpace(eng::Vec2(size.width * 0.5f, size.height)));
    needle->runAction(eng::Sequence::create(
        eng::DelayTime::create(0.3f), eng::MoveTo::create(0.5f, mouth),
        eng::CallFuncN::create(this, ENG_CALLFUNCN(KR_ButtNeedleScene::zhenGuanMoveOutYaoPingEndCallBack))));
}

void KR_ButtNeedleScene::zhenGuanMoveOutYaoPingEndCallBack(eng::Node*) {
    const float W = designSize.width;
    // The vial has left after 1.0 + 0.3 + 0.3 = 1.6 s. The others start at 2.0 s, so the needle's
    // callback, which deletes the vial, comes when it is already off the screen.
    if (vial)
        vial->runAction(
            eng::Sequence::create(eng::DelayTime::create(1.0f), eng::RotateTo::create(0.3f, 0),
                                  eng::MoveTo::create(0.3f, eng::Vec2(W * 1.2f, -vial->getContentSize().height))));
    if (needle)
        needle->runAction(eng::Sequence::create(
            eng::DelayTime::create(2.0f), eng::MoveTo::create(0.3f, homeAt(kSyringe)),
            eng::CallFuncN::create(this, ENG_CALLFUNCN(KR_ButtNeedleScene::toolMoveToDeskCallback))));
    // The cotton and swab are moved in without a callback: toolMoveToDeskCallback() would mark
    // their steps as done before the player has used them.
    if (alcoholCotton)
        alcoholCotton->runAction(
            eng::Sequence::create(eng::DelayTime::create(2.0f), eng::MoveTo::create(0.3f, homeAt(kAlcoholCotton))));
    if (swab)
        swab->runAction(eng::Sequence::create(eng::DelayTime::create(2.0f), eng::MoveTo::create(0.3f, homeAt(kSwab))));
}

// Means something different for each tool. For the vial it is a plain return to the bench, for the
// needle it completes step 2, and for the swab or cotton it completes that tool's own step. Attach
// it to a new move with care.
void KR_ButtNeedleScene::toolMoveToDeskCallback(eng::Node* node) {
    if (!node) return;
    node->setScale(getFrameValues().restingScale);
    if (node == vial) {
        setPicture(vial, "poshangfengD.png");
    } else if (node == needle) {
        if (tray)
            tray->runAction(eng::MoveTo::create(
                0.3f, eng::Vec2(designSize.width + tray->getContentSize().width * 0.6f, designSize.height * 0.45f)));
        // The vial must still exist for this call, since stepOfTool() finds step 2 through the
        // pointer that removeTool() clears.
        afterMovetooTarget(vial);  // step 2 done; the cotton is next
        removeTool(vial);
        colourTool(needle, kDimmed);
    } else if (node == swab) {
        afterMovetooTarget(swab);
    } else if (node == alcoholCotton) {
        afterMovetooTarget(alcoholCotton);
        removeTool(alcoholCotton);
    }
}

// Ends a step whose tool has left for good. In each case afterMovetooTarget() comes first, because
// stepOfTool() cannot match a tool once its pointer is null.
void KR_ButtNeedleScene::toolMoveOutScreenCallBack(eng::Node* node) {
    if (!node || node == vial) return;
    if (node == alcoholCotton) {
        afterMovetooTarget(alcoholCotton);
        removeTool(alcoholCotton);
    } else if (node == needle) {
        afterMovetooTarget(needle);
        // The barrel, plunger, rod and bar go with the syringe.
        barrel = nullptr;
        plunger = nullptr;
        plungerRod = nullptr;
        liquidBar = nullptr;
        removeTool(needle);
    } else if (node == swab) {
        afterMovetooTarget(swab);
        removeTool(swab);
    }
}

// --- step 3: alcohol cotton ----------------------------------------------------------

void KR_ButtNeedleScene::moveYaoMian(TZTouchableSprite* tool) {
    if (!isStepPending(3) || !isPointOnTarget(tool, anchorPointOf(tool), targetMarker)) return;
    targetMarker->setVisible(false);
    tool->setTouchEnabled(false);
    tool->runAction(eng::Sequence::create(
        eng::MoveTo::create(0.2f, markerPositionIn(tool->getParent())),
        eng::CallFuncN::create(this, ENG_CALLFUNCN(KR_ButtNeedleScene::toolMoveToTargetCallback))));
}

// Continues the step after a tool has reached the injection site. The cotton wipes, the syringe
// becomes ready for its plunger, and the swab opens its panel.
void KR_ButtNeedleScene::toolMoveToTargetCallback(eng::Node* node) {
    if (!node) return;
    if (node == alcoholCotton) {
        changePrompt();
        removeIconPicture();
        eng::Sprite* mark = patientPicture ? makeSprite("yaomian3.png") : nullptr;
        if (mark) {
            mark->setTag(kDisinfectionMarkTag);
            mark->setOpacity(0);
            // injectionSite() answers in toolLayer coordinates, while the mark becomes a child of
            // the patient picture, so the point is converted through world coordinates.
            mark->setPosition(patientPicture->convertToNodeSpace(toolLayer->convertToWorldSpace(injectionSite())));
            patientPicture->addChild(mark);
        }
        alcoholCotton->runAction(eng::Sequence::create(eng::RotateTo::create(0.3f, -135.0f), wipingMove()));
        // The turn and the wipe take 1.7 s; the mark's fade ends with them.
        eng::FiniteTimeAction* fade =
            mark ? static_cast<eng::FiniteTimeAction*>(eng::FadeIn::create(1.4f)) : eng::DelayTime::create(1.4f);
        (mark ? static_cast<eng::Node*>(mark) : this)
            ->runAction(eng::Sequence::create(
                eng::DelayTime::create(0.3f), fade,
                eng::CallFuncN::create(this, ENG_CALLFUNCN(KR_ButtNeedleScene::yaoShuiYinFadeInCallBack))));
    } else if (node == needle) {
        if (isStepPending(3) || !isStepPending(4)) return;
        changePrompt();
        removeIconPicture();
        setPicture(needle, "Ctui4_1.png");
        // The position stays the same while the anchor moves down the picture, so the picture
        // shifts along its own axis towards its tip. In a picture 256 high the anchor drops from
        // 256 to 235, a shift of 21. zhenSheOkCallBack() undoes the picture and the anchor
        // together.
        needle->setAnchorPoint(eng::Vec2(0.5f, 0.91796875f));
        plungerMode = kPlungerPush;
        if (plunger) {
            plunger->setTouchEnabled(true);
            if (plungerArrow)
                placePlungerArrow(
                    eng::Vec2(-plungerArrow->getContentSize().width * 0.5f, plunger->getContentSize().height * 0.2f));
            // Must follow placePlungerArrow(), which sets the arrow to -150 degrees itself.
            if (plungerArrow) plungerArrow->setRotation(syringeHeldRotation());
        }
    } else if (node == swab) {
        changePrompt();
        removeIconPicture();
        mianQianPlateOpen();
    }
}

// Sends the cotton off to the left. toolMoveToDeskCallback() then completes step 3 and deletes it.
void KR_ButtNeedleScene::yaoShuiYinFadeInCallBack(eng::Node*) {
    if (!alcoholCotton) return;
    alcoholCotton->runAction(eng::Sequence::create(
        eng::MoveTo::create(0.3f, eng::Vec2(-2 * alcoholCotton->getContentSize().width, designSize.height * 0.15f)),
        eng::CallFuncN::create(this, ENG_CALLFUNCN(KR_ButtNeedleScene::toolMoveToDeskCallback))));
}

// --- step 4: the injection --------------------------------------------------------------

void KR_ButtNeedleScene::moveZhuShe(TZTouchableSprite* tool) {
    // Step 4 is pending from the beginning, so the test of step 3 is what keeps an undisinfected
    // site from being injected.
    if (isStepPending(3) || !isStepPending(4) || !isPointOnTarget(tool, anchorPointOf(tool), targetMarker)) return;
    tool->setTouchEnabled(false);
    targetMarker->setVisible(false);
    tool->runAction(eng::Sequence::create(
        eng::MoveTo::create(0.2f, markerPositionIn(tool->getParent())), eng::DelayTime::create(0.5f),
        eng::CallFuncN::create(this, ENG_CALLFUNCN(KR_ButtNeedleScene::toolMoveToTargetCallback))));
}

// Judges a finished push. One that was too quick goes to the retry tips, one whose attempt has
// already ended is dropped, and otherwise the syringe leaves and step 4 completes.
void KR_ButtNeedleScene::plungerPushedIn() {
    if (plunger) plunger->setTouchEnabled(false);
    if (liquidBar) liquidBar->setPercentage(0);
    const int now = static_cast<int>(eng::Clock::time());
    // Both times are whole seconds, so the limit is coarse. A push from 10.1 to 10.9 gives 0 and
    // is too fast, while one from 10.9 to 11.0 gives 1 and passes.
    const int elapsed = now - injectStartTime;
    ENG_DEBUG("curT=%d,startTime=%d,durTime = %d", now, injectStartTime, elapsed);
    if (elapsed < 1) {
        fastCallBack();
        return;
    }
    if (injectionEnded) return;  // the too-slow tips are already up
    injectionEnded = true;
    if (patientPicture) {
        if (eng::Sprite* mark = makeSprite("zhengyan.png")) {
            mark->setTag(kPunctureMarkTag);
            mark->setOpacity(0);
            mark->setPosition(patientPicture->convertToNodeSpace(toolLayer->convertToWorldSpace(injectionSite())));
            patientPicture->addChild(mark);
            mark->runAction(eng::FadeIn::create(0.3f));
        }
    }
    if (needle)
        needle->runAction(eng::Sequence::create(
            eng::DelayTime::create(0.3f),
            eng::CallFuncN::create(this, ENG_CALLFUNCN(KR_ButtNeedleScene::zhenSheOkCallBack)),
            eng::MoveTo::create(0.5f, eng::Vec2(designSize.width * 1.2f, -needle->getContentSize().height * 0.5f)),
            eng::CallFuncN::create(this, ENG_CALLFUNCN(KR_ButtNeedleScene::toolMoveOutScreenCallBack))));
    // The time limit set at the first press may still fire later. Leaving push mode, along with
    // injectionEnded, makes delateTimeCallBack() ignore it.
    plungerMode = kInjected;
    if (plungerArrow) {
        plungerArrow->setVisible(false);
        plungerArrow->stopAllActions();
    }
}

// Puts back the plain needle picture and the anchor at its point. It runs before the syringe
// leaves the site, after a success as well as before a retry.
void KR_ButtNeedleScene::zhenSheOkCallBack(eng::Node*) {
    if (!needle) return;
    setPicture(needle, "Ctui4.png");
    needle->setAnchorPoint(eng::Vec2(0.5f, 1));
}

// Shows the reason, then the try-again picture, which starts the reset once it has fully appeared.
// That is tryAgainDelay + 0.3 s: 1.6 s for the fast tip and 1.1 s for the slow one. The first tip
// starts fading at 1.3 s, so the slow case shows both for a while.
void KR_ButtNeedleScene::showTip(const char* picture, float tryAgainDelay) {
    const eng::Vec2 middle(designSize.width * 0.5f, designSize.height * 0.5f);
    if (eng::Sprite* tip = makeSprite(picture)) {
        tip->setPosition(middle);
        tip->setOpacity(0);
        tip->setScale(0.2f);
        toolLayer->addChild(tip, kTipZ);
        tip->runAction(eng::Sequence::create(
            eng::Spawn::create(eng::ScaleTo::create(0.3f, 1.0f), eng::FadeIn::create(0.1f)),
            eng::DelayTime::create(1.0f), eng::FadeOut::create(0.3f),
            eng::CallFuncN::create(this, ENG_CALLFUNCN(KR_TreatmentSceneFrame::spriteFadeOutEndCallBack))));
    }
    eng::Sprite* again = makeSprite("tishi1.png");
    if (!again) {
        zhuSheReset();  // no tip to wait for
        return;
    }
    again->setPosition(middle);
    again->setOpacity(0);
    again->setScale(0.2f);
    toolLayer->addChild(again, kTipZ);
    again->runAction(eng::Sequence::create(
        eng::DelayTime::create(tryAgainDelay),
        eng::Spawn::create(eng::ScaleTo::create(0.3f, 1.0f), eng::FadeIn::create(0.1f)),
        eng::CallFuncN::create(this, ENG_CALLFUNCN(KR_ButtNeedleScene::tryAgainDisplayOkEndCallBack)),
        eng::DelayTime::create(1.0f), eng::FadeOut::create(0.3f),
        eng::CallFuncN::create(this, ENG_CALLFUNCN(KR_TreatmentSceneFrame::spriteFadeOutEndCallBack))));
}

// The flag ends the attempt before the tips start, so the time limit running out meanwhile does
// not bring up a second pair.
void KR_ButtNeedleScene::fastCallBack() {
    if (injectionEnded) return;
    injectionEnded = true;
    if (plunger) plunger->setTouchEnabled(false);
    showTip("tishi3.png", 1.3f);
}

void KR_ButtNeedleScene::delateTimeCallBack(float) {
    if (injectionEnded || plungerMode != kPlungerPush) return;
    // The attempt has failed: nothing may finish it any more, so a push
    // completed under the tips can neither pass nor show a second tip.
    injectionEnded = true;
    if (plunger) plunger->setTouchEnabled(false);
    showTip("tishi2.png", 0.8f);
}

void KR_ButtNeedleScene::tryAgainDisplayOkEndCallBack(eng::Node*) { zhuSheReset(); }

void KR_ButtNeedleScene::zhuSheReset() {
    // A limit left over from the failed attempt would otherwise cut the next one short.
    unschedule(ENG_SCHEDULE(KR_ButtNeedleScene::delateTimeCallBack));
    if (targetMarker) targetMarker->setVisible(false);
    if (plungerArrow) {
        plungerArrow->setVisible(false);
        plungerArrow->stopAllActions();
    }
    injectTimerStarted = false;
    // The plunger, its last place and the bar are set together, so the syringe is full again and
    // the next push starts from the drawn-out end. Without the new plungerLastY a drag would be
    // held at the old, higher place.
    placePlunger(plungerOutY());
    plungerLastY = plungerOutY();
    if (liquidBar) liquidBar->setPercentage(100);
    if (!needle) return;
    needle->runAction(eng::Sequence::create(
        eng::DelayTime::create(1.0f),
        eng::CallFuncN::create(this, ENG_CALLFUNCN(KR_ButtNeedleScene::zhenSheOkCallBack)),
        eng::MoveTo::create(0.3f, homeAt(kSyringe)), eng::RotateTo::create(0.3f, kRestRotation),
        eng::CallFuncN::create(this, ENG_CALLFUNCN(KR_ButtNeedleScene::tryAgainZhenGuanOkEndCallBack))));
}

// A new attempt opens here, after the syringe is back on the bench. The plunger stays in waiting
// mode until the syringe reaches the site again and toolMoveToTargetCallback() sets push mode.
void KR_ButtNeedleScene::tryAgainZhenGuanOkEndCallBack(eng::Node*) {
    injectionEnded = false;
    plungerMode = kSyringeWaiting;
    if (needle) needle->setScale(getFrameValues().restingScale);
    setToolStatus(true, needle);
    if (targetMarker) targetMarker->setVisible(true);
}

// --- step 5: swab ---------------------------------------------------------------------

void KR_ButtNeedleScene::moveMianQian(TZTouchableSprite* tool) {
    // The swab turns after it has reached the site, and its callback opens the panel. The wipe
    // itself waits for finishStyledTool().
    if (!isStepPending(5) || !isPointOnTarget(tool, anchorPointOf(tool), targetMarker)) return;
    tool->setTouchEnabled(false);
    targetMarker->setVisible(false);
    tool->runAction(eng::Sequence::create(
        eng::MoveTo::create(0.2f, markerPositionIn(tool->getParent())), eng::RotateTo::create(0.3f, -135.0f),
        eng::CallFuncN::create(this, ENG_CALLFUNCN(KR_ButtNeedleScene::toolMoveToTargetCallback))));
}

// The chosen number is not used here. Both skin marks fade over 1.4 s, the length of wipingMove(),
// so they disappear as the swab rubs. Marks that were never made are passed over.
void KR_ButtNeedleScene::finishStyledTool(TZTouchableSprite* tool, int) {
    if (patientPicture)
        for (int tag : {kDisinfectionMarkTag, kPunctureMarkTag})
            if (eng::Node* mark = patientPicture->getChildByTag(tag))
                mark->runAction(eng::Sequence::create(
                    eng::FadeOut::create(1.4f),
                    eng::CallFuncN::create(this, ENG_CALLFUNCN(KR_TreatmentSceneFrame::spriteFadeOutEndCallBack))));
    if (!tool) return;
    tool->runAction(eng::Sequence::create(
        wipingMove(), eng::MoveTo::create(0.3f, eng::Vec2(designSize.width * 1.2f, -tool->getContentSize().height)),
        eng::CallFuncN::create(this, ENG_CALLFUNCN(KR_ButtNeedleScene::toolMoveOutScreenCallBack))));
}

// Nothing calls it; kept as the room's skip.
void KR_ButtNeedleScene::onToolBarClickSkipCoins() {
    eng::SoundEngine::getInstance().playEffect("sub_button.wav");
    eng::Settings& settings = eng::Settings::getInstance();
    // The pass is stored and flushed before the dialog is made, so it holds even if there is no
    // running scene or the dialog cannot be created.
    settings.setBool("LEVEL_1_PASSED", true);
    settings.flush();
    eng::Scene* running = eng::Director::getInstance()->getRunningScene();
    if (UI_Congratulations* dialog = running ? UI_Congratulations::create(true) : nullptr) {
        dialog->setCongratulationsDelegate(this);
        running->addChild(dialog, kCongratulationsZ);
    }
}

// --- operations the steps never reach ----------------------------------------------------

void KR_ButtNeedleScene::delegentDiAnimation(eng::Node* node) {
    if (node && !node->isVisible()) node->setVisible(true);
}

void KR_ButtNeedleScene::scheduleSmileSound(float) { eng::SoundEngine::getInstance().playEffect("babylaugh.mp3"); }

void KR_ButtNeedleScene::playBoySmile(bool) { eng::SoundEngine::getInstance().playEffect("babylaugh.mp3"); }

void KR_ButtNeedleScene::soundPenShuiSchedule(float) { eng::SoundEngine::getInstance().playEffect("shui.mp3"); }

void KR_ButtNeedleScene::waterEffect() {
    if (!barrel) return;
    eng::ParticleSystem* spray = eng::ParticleSystem::create("penshui.plist");
    if (!spray) {
        ENG_WARN("buttock injection: no spray 'penshui.plist'");
        return;
    }
    spray->setAutoRemoveOnFinish(true);
    // The top left corner of the barrel, in barrel coordinates. As the barrel's child the spray
    // follows it, and it removes itself when finished.
    spray->setPosition(eng::Vec2(0, barrel->getContentSize().height));
    spray->setScale(sizeScale);
    spray->setRotation(45.0f);
    barrel->addChild(spray, kWaterEffectZ);
}

eng::Sprite* KR_ButtNeedleScene::ensureBoyFace() {
    // The face is made at its first use and then shared. After a failed load the pointer stays
    // null, so the next call tries again.
    if (boyFace || !patientPicture) return boyFace;
    boyFace = makeSprite("boy_face4_1.png");
    if (!boyFace) return nullptr;
    // The upper middle of the patient picture.
    const eng::Size size = patientPicture->getContentSize();
    boyFace->setPosition(eng::Vec2(size.width * 0.5f, size.height * 0.75f));
    patientPicture->addChild(boyFace, 1);
    return boyFace;
}

// The cry and the blink both set the face's picture, so they are stopped first; a running one
// would replace the open mouth at its next frame.
void KR_ButtNeedleScene::boyOpenMouth() {
    eng::Sprite* face = ensureBoyFace();
    if (!face) return;
    face->stopActionByTag(kBoyCryTag);
    face->stopActionByTag(kBoyBlinkTag);
    setPicture(face, "boy_face4_1.png");
}

void KR_ButtNeedleScene::playBoyTongKuAnimation() {
    eng::Sprite* face = ensureBoyFace();
    if (!face) return;
    char first[32], second[32];
    std::snprintf(first, sizeof first, "jz_nan%d_3.png", patientIndex);
    std::snprintf(second, sizeof second, "jz_nan%d_4.png", patientIndex);
    eng::Animation* cry = eng::Animation::fromFiles({first, second}, kFaceFrameSeconds);
    // The frames are checked before the running animations are stopped, so missing pictures leave
    // the face as it was.
    if (!cry || cry->getFrames().empty()) {
        ENG_WARN("buttock injection: no crying face for patient %d", patientIndex);
        return;
    }
    face->stopActionByTag(kBoyBlinkTag);
    face->stopActionByTag(kBoyCryTag);
    eng::Action* forever = eng::RepeatForever::create(eng::Animate::create(cry, false));
    forever->setTag(kBoyCryTag);
    face->runAction(forever);
}

// Open, shut, open: the blink plays once and ends on open eyes. It stops a cry, just as the cry
// stops a blink, so the two never run on the face together.
void KR_ButtNeedleScene::playBoyZhaYanAnimation() {
    eng::Sprite* face = ensureBoyFace();
    if (!face) return;
    char open[32], shut[32];
    std::snprintf(open, sizeof open, "jz_nan%d_1.png", patientIndex);
    std::snprintf(shut, sizeof shut, "jz_nan%d_2.png", patientIndex);
    eng::Animation* blink = eng::Animation::fromFiles({open, shut, open}, kFaceFrameSeconds);
    if (!blink || blink->getFrames().empty()) {
        ENG_WARN("buttock injection: no blinking face for patient %d", patientIndex);
        return;
    }
    face->stopActionByTag(kBoyCryTag);
    face->stopActionByTag(kBoyBlinkTag);
    eng::Action* once = eng::Animate::create(blink, false);
    once->setTag(kBoyBlinkTag);
    face->runAction(once);
}

void KR_ButtNeedleScene::boyupdateLook(float) {
    playBoyZhaYanAnimation();
    if (!boyFace) return;  // nothing to blink: no further looks
    // The remainder is 0 to 2, so the next look comes after 2, 3 or 4 seconds. Each look books the
    // next one.
    const float pause = 2.0f + static_cast<float>(eng::Random::getInstance().lrand48() % 3);
    scheduleOnce(ENG_SCHEDULE(KR_ButtNeedleScene::boyupdateLook), pause);
}

// Clears each listed member that is the given node or lies anywhere below it. After step 1,
// passing the needle also clears the barrel, plunger, rod and liquid bar. It follows parent links,
// so it must run before the node is taken out of the tree.
void KR_ButtNeedleScene::forgetNodesIn(eng::Node* node) {
    if (!node) return;
    const auto inside = [node](const eng::Node* member) {
        for (const eng::Node* n = member; n; n = n->getParent())
            if (n == node) return true;
        return false;
    };
    // A new member that points at a node in the scene belongs in one of these lists, or removeSp()
    // can leave it dangling.
    for (eng::Sprite** slot : {&patientPicture, &tray, &plungerRod, &plungerArrow, &boyFace, &targetMarker,
                               &guideFinger, &helpPicture, &stylePanel, &topStrip})
        if (*slot && inside(*slot)) *slot = nullptr;
    for (TZTouchableSprite** slot : {&barrel, &plunger, &needle, &vial, &alcoholCotton, &swab})
        if (*slot && inside(*slot)) *slot = nullptr;
    if (liquidBar && inside(liquidBar)) liquidBar = nullptr;
    if (bodyNode && inside(bodyNode)) bodyNode = nullptr;
}

// Removing the swab counts as finishing step 5, so the step is completed before the pointer is
// cleared. Other sprites are simply taken out of the scene.
void KR_ButtNeedleScene::removeSp(eng::Sprite* sprite) {
    if (!sprite) return;
    if (sprite == swab) {
        removeIconPicture();
        afterMovetooTarget(swab);
        removeTool(swab);
        setTouchEnabled(true);
        return;
    }
    // Holds the sprite until the end of the function, as its parent may own the last reference.
    eng::RefPtr<eng::Sprite> keep(sprite);
    forgetNodesIn(sprite);
    sprite->removeFromParentAndCleanup(true);
}
