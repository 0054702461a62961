/*
 * Runs a mouth treatment whose five tools work in a fixed order: the spray on three germs, one
 * syringe on two swellings, the other on three blisters, the ointment on the popped blisters, the
 * suction pipe on the water. A drag reaches moveTool, whose handlers test the tool's position
 * against the ailments and start timed actions. Their callbacks lead, partly through afterMoveTool
 * and afterMoveToolCallBack, to afterToolMoveToTarget, which switches the next tool on. toolDone,
 * toolBusy, the counters and plungerStage carry the state between these calls, and the syringes
 * also wait for a tap on the plunger.
 */
#include "treatment/RVM_MicroscopeScene.h"

#include <cstdio>

#include "eng/Actions.h"
#include "eng/Animation.h"
#include "eng/Director.h"
#include "eng/Log.h"
#include "eng/Random.h"
#include "kit/base/VXUtilities.h"
#include "shell/Globals.h"

namespace {
KR_TreatmentFrameValues mouthValues() {
    KR_TreatmentFrameValues values;
    values.analyticsEvent = "";  // this scene logs nothing
    // The frame gets a single step because the progress of the five tools is kept in this class,
    // in toolDone. The frame's part is the end sequence, which the suction pipe starts.
    values.stepCount = 1;
    values.passedCode = 4;
    values.passedKey = "LEVEL_2_PASSED";
    values.heldScale = 1.0f;
    values.restingScale = 1.0f;  // a released tool keeps the scale of its pick-up
    values.backgroundPicture = "bj 2.png";
    values.backgroundZ = 0;
    values.sceneLayerZ = 0;
    return values;
}
eng::Vec2 centreOf(const eng::Node* node) {
    const eng::Size size = node->getContentSize();
    return eng::Vec2(size.width * 0.5f, size.height * 0.5f);
}
// Goes through world space because the tool layer is pinned to the screen and the mouth's layer is
// not, so equal coordinates in the two need not be the same place. With a null node the point
// comes back unconverted.
eng::Vec2 carry(eng::Node* from, const eng::Vec2& point, eng::Node* to) {
    if (!from || !to) return point;
    return to->convertToNodeSpace(from->convertToWorldSpace(point));
}
eng::Animate* animateFiles(const std::vector<std::string>& files, float delay) {
    eng::Animation* animation = eng::Animation::fromFiles(files, delay);
    return animation ? eng::Animate::create(animation) : nullptr;
}
// An action, or a wait of the same length when it could not be made.
eng::FiniteTimeAction* orWait(eng::FiniteTimeAction* action, float seconds) {
    return action ? action : eng::DelayTime::create(seconds);
}
}  // namespace

RVM_MicroscopeScene::RVM_MicroscopeScene() : KR_TreatmentSceneFrame(mouthValues()) {}

RVM_MicroscopeScene* RVM_MicroscopeScene::create() { return eng::createAutoreleased<RVM_MicroscopeScene>(); }

eng::Scene* RVM_MicroscopeScene::scene() { return assembleScene(create()); }

void RVM_MicroscopeScene::anchorLayers() {
    VXUtilities::scaleLayerToLeftTop(stripLayer, designSize);
    VXUtilities::scaleLayerToRightbottom(toolLayer, designSize);
    VXUtilities::scaleLayerToLeftTop(panelLayer, designSize);
    VXUtilities::scaleLayerToLeftTop(spareLayer, designSize);
    VXUtilities::scaleLayerToRightbottom(effectLayer, designSize);  // the toolbar's layer
    // The mouth's layer is not pinned.
}

void RVM_MicroscopeScene::addLayersTo(eng::Scene* scene) {
    // These five share depth 0, so their order in the list is their drawing order: the tools over
    // the mouth, the strip over both. The toolbar is not added here, since init puts it into
    // effectLayer.
    for (eng::Layer* layer : {patientLayer, toolLayer, panelLayer, effectLayer, stripLayer})
        if (layer) scene->addChild(layer, 0);
    if (spareLayer) scene->addChild(spareLayer, kSpareZ);
}

bool RVM_MicroscopeScene::init() {
    // The frame's init calls initTool, so the state is set up before it. The three vectors need
    // their kToolCount entries before a handler indexes them.
    toolDone.assign(kToolCount, false);
    toolBusy.assign(kToolCount, false);
    toolStarted.assign(kToolCount, false);
    sprayCount = injectionCount = ointmentCount = 0;
    plungerStage = kNoSyringeWaits;
    if (!KR_TreatmentSceneFrame::init()) return false;
    const float W = designSize.width, H = designSize.height;
    if (giftButton && giftButton->getParent()) {
        const eng::Size gift = giftButton->getContentSize();
        // Moves the button's parent, not the button. For a button of 40 x 40 in a design of 320 x
        // 480 the parent goes to (300, 400).
        giftButton->getParent()->setPosition(eng::Vec2(W - gift.width * 0.5f, H - 2 * gift.height));
    }
    if (KR_CommonTopToolBarLayer* bar = KR_CommonTopToolBarLayer::create(this, true)) {
        effectLayer->addChild(bar, kToolBarZ);
        setToolBar(bar);
    }
    setTouchEnabled(true);  // the plunger taps
    return true;
}

// --- set-up ------------------------------------------------------------------------

void RVM_MicroscopeScene::initTool() {
    // The mouth has to exist before the ailments, which become its children; initIll does nothing
    // without it.
    initTools();
    initMouth();
    initIll();
}

void RVM_MicroscopeScene::initTools() {
    const float W = designSize.width, H = designSize.height;
    struct Rest {
        TZTouchableSprite** slot;
        const char* picture;
        eng::Vec2 anchor;
        eng::Vec2 home;
    };
    // The rows have to stand in the order of the tool indices, because homePositions is filled
    // from them and later read by index. Homes are fractions of the design size: with 320 x 480
    // the spray rests at (41.6, 96) and the pipe at (272, 0).
    const Rest rests[kToolCount] = {
        {&spray, "pengwu3.png", {0.6335878f, 0.84375f}, {0.13f * W, 0.2f * H}},
        {&syringeA, "xizg2.png", {0.5f, 0.9453125f}, {0.28f * W, 0.2f * H}},
        {&syringeB, "xizg2.png", {0.5f, 0.9453125f}, {0.45f * W, 0.2f * H}},
        {&ointment, "yaogao.png", {0.5f, 0.9609375f}, {0.65f * W, 0.22f * H}},
        {&suctionPipe, "xiguan2.png", {0.27433628f, 0.031914894f}, {0.85f * W, 0}},
    };
    homePositions.clear();
    for (const Rest& rest : rests) {
        // Stored before the picture is tried, so a tool that can't be made still has its entry and
        // the homes after it don't shift.
        homePositions.push_back(rest.home);
        TZTouchableSprite* tool = TZTouchableSprite::spriteWithFileName(rest.picture);
        *rest.slot = tool;
        if (!tool) continue;
        tool->setAnchorPoint(rest.anchor);
        tool->setPosition(rest.home);
        tool->setDelegate(this);
        toolLayer->addChild(tool, 0);
        // Only the spray is touchable at first; it does not pulse.
        const bool first = rest.slot == &spray;
        // The other tools wait dimmed and untouchable until afterToolMoveToTarget switches them
        // on, one after the other.
        tool->setTouchEnabled(first);
        if (!first) tool->setColor(kDimmed);
    }

    // The plunger's two parts and the liquid are children of the syringe, placed in its own space,
    // so they travel and turn with it; the part at depth -1 is drawn behind it. They are dimmed
    // one by one because each is coloured for itself, as in colourTool.
    if (syringeA) {
        const eng::Size size = syringeA->getContentSize();
        const eng::Vec2 rest(size.width / 2, 0.21f * size.height);
        if (!plungerBackA && (plungerBackA = makeSprite("xizg3.png"))) {
            plungerBackA->setPosition(rest);
            plungerBackA->setColor(kDimmed);
            syringeA->addChild(plungerBackA, -1);
        }
        if (!plungerA && (plungerA = makeSprite("xizg1.png"))) {
            plungerA->setPosition(rest);
            plungerA->setColor(kDimmed);
            syringeA->addChild(plungerA, 1);
        }
        if (!liquidA) {
            if (eng::Sprite* liquid = makeSprite("xizg4.png")) {
                if ((liquidA = eng::ProgressBar::create(liquid))) {
                    // With the midpoint at the top edge and change along y only, a falling
                    // percentage takes the liquid away from below while its upper edge stays in
                    // place.
                    liquidA->setMidpoint(eng::Vec2(0.5f, 1));
                    liquidA->setBarChangeRate(eng::Vec2(0, 1));  // shows the top part
                    liquidA->setAnchorPoint(eng::Vec2(0.5f, 0));
                    liquidA->setPosition(eng::Vec2(size.width / 2, 0.375f * size.height));
                    liquidA->setTag(kLiquidTag);
                    liquidA->setPercentage(100);
                    liquidA->setColor(kDimmed);
                    syringeA->addChild(liquidA, 1);
                }
            }
        }
    }
    if (syringeB) {
        const eng::Vec2 rest = centreOf(syringeB);
        if (!plungerBackB && (plungerBackB = makeSprite("xizg3.png"))) {
            plungerBackB->setPosition(rest);
            plungerBackB->setColor(kDimmed);
            syringeB->addChild(plungerBackB, -1);
        }
        if (!plungerB && (plungerB = makeSprite("xizg1.png"))) {
            plungerB->setPosition(rest);
            plungerB->setColor(kDimmed);
            syringeB->addChild(plungerB, 1);
        }
    }
}

void RVM_MicroscopeScene::initMouth() {
    if (!(mouth = makeSprite("zuiba.png"))) return;
    mouth->setPosition(eng::Vec2(designSize.width * 0.5f, designSize.height * 0.5f));
    patientLayer->addChild(mouth, 1);
}

void RVM_MicroscopeScene::initIll() {
    if (!mouth) return;
    const float s = sizeScale, M = mouth->getContentSize().height;
    eng::Size swelling(0, 0), blister(0, 0);
    if (eng::Sprite* probe = makeSprite("zhong1.png")) swelling = probe->getContentSize();
    if (eng::Sprite* probe = makeSprite("pao1 2.png")) blister = probe->getContentSize();
    struct Ailment {
        const char* picture;
        int tag;
        eng::Vec2 anchor;
        eng::Vec2 position;
    };
    const eng::Vec2 centre(0.5f, 0.5f), topLeft(0, 1);
    // The two probes only measure the first swelling and the first blister, whose sizes place the
    // other pictures of their kind as well. Swellings are given by their lower right corner,
    // counted down from the mouth's top; blisters by their upper left corner, counted up from its
    // bottom. With s = 1 and a blister of 40 x 30, the corner (219, 507) gives the centre (239,
    // 492). Germs need no size because they are anchored at that corner.
    const Ailment ailments[] = {
        {"zhong1.png", 7010, centre, {345 * s - swelling.width / 2, M - 433 * s + swelling.height / 2}},
        {"zhong2.png", 7011, centre, {533 * s - swelling.width / 2, M - 431 * s + swelling.height / 2}},
        {"pao1 2.png", 7020, centre, {219 * s + blister.width / 2, 507 * s - blister.height / 2}},
        {"pao2 2.png", 7021, centre, {515 * s + blister.width / 2, 448 * s - blister.height / 2}},
        {"pao3 2.png", 7022, centre, {156 * s + blister.width / 2, 434 * s - blister.height / 2}},
        {"xijun1.png", 7030, topLeft, {441 * s, 338 * s}},
        {"xijun2.png", 7031, topLeft, {354 * s, 307 * s}},
        {"xijun3.png", 7032, topLeft, {186 * s, 384 * s}},
    };
    for (const Ailment& ailment : ailments) {
        YKE_Element* element = YKE_Element::spriteWithFileName(ailment.picture);
        if (!element) continue;
        element->setAnchorPoint(ailment.anchor);
        element->setPosition(ailment.position);
        mouth->addChild(element, 1, ailment.tag);
    }
}

// --- lookups and geometry -------------------------------------------------------------

TZTouchableSprite* RVM_MicroscopeScene::getTool(int index) const {
    switch (index) {
        case kSpray: return spray;
        case kSyringeA: return syringeA;
        case kSyringeB: return syringeB;
        case kOintment: return ointment;
        case kSuctionPipe: return suctionPipe;
        default: return nullptr;
    }
}

// Gives -1 for null and for a node that isn't one of the five tools; the switches on this index
// then take their default branch.
int RVM_MicroscopeScene::toolIndex(const eng::Node* tool) const {
    for (int index = 0; index < kToolCount; ++index)
        if (tool && tool == getTool(index)) return index;
    return -1;
}

eng::Sprite* RVM_MicroscopeScene::getWaterLevel(int level) const {
    return level == 1 ? waterLevel1 : level == 2 ? waterLevel2 : level == 3 ? waterLevel3 : nullptr;
}

YKE_Element* RVM_MicroscopeScene::getAilment(int tag) const {
    return mouth ? dynamic_cast<YKE_Element*>(mouth->getChildByTag(tag)) : nullptr;
}

bool RVM_MicroscopeScene::isToolDone(int index) const {
    return index >= 0 && index < static_cast<int>(toolDone.size()) && toolDone[static_cast<size_t>(index)];
}
bool RVM_MicroscopeScene::isToolBusy(int index) const {
    return index >= 0 && index < static_cast<int>(toolBusy.size()) && toolBusy[static_cast<size_t>(index)];
}

eng::Vec2 RVM_MicroscopeScene::homeAt(int index) const {
    if (index < 0 || index >= static_cast<int>(homePositions.size())) return eng::Vec2(0, 0);
    return homePositions[static_cast<size_t>(index)];
}

eng::Vec2 RVM_MicroscopeScene::homeOf(TZTouchableSprite* tool) const {
    const int index = toolIndex(tool);
    // A tool that isn't one of the five gets its own position, so a move home leaves it where it
    // is.
    return index >= 0 ? homeAt(index) : tool->getPosition();
}

// A tool's working point (its position) in the mouth's space.
eng::Vec2 RVM_MicroscopeScene::inMouth(eng::Node* tool) const {
    // A point far outside the mouth, so the bounding box tests fail and no tool takes effect while
    // the mouth or the tool's parent is absent.
    if (!tool || !mouth || !tool->getParent()) return eng::Vec2(-1e6f, -1e6f);
    return carry(tool->getParent(), tool->getPosition(), mouth);
}

eng::Vec2 RVM_MicroscopeScene::mouthToToolLayer(const eng::Vec2& point) const {
    return mouth ? carry(mouth, point, toolLayer) : point;
}

// Whether an ailment of the tags [firstTag, firstTag + count) is still there:
// by scale above 0, or by opacity other than 0.
bool RVM_MicroscopeScene::anyLeft(int firstTag, int count, bool byScale) const {
    // A tag without a node counts as gone. Blisters are tested by scale because they shrink to 0,
    // germs and popped blisters by opacity because they fade; the nodes themselves stay in the
    // mouth. With one popped blister faded to 0 and another still at 255 the answer is true.
    if (!mouth) return false;
    for (int tag = firstTag; tag < firstTag + count; ++tag) {
        eng::Node* node = mouth->getChildByTag(tag);
        if (!node) continue;
        if (byScale ? node->getScale() > 0 : node->getOpacity() != 0) return true;
    }
    return false;
}

eng::Node* RVM_MicroscopeScene::balloonParent() const { return eng::Director::getInstance()->getRunningScene(); }

// --- help pictures, highlight, arrow ----------------------------------------------------

std::string RVM_MicroscopeScene::helpPictureFor(eng::Sprite* tool) const {
    switch (toolIndex(tool)) {
        case kSpray: return "bangzhu7.png";
        case kSyringeA: return "bangzhu8.png";
        case kSyringeB: return "bangzhu10.png";
        case kOintment: return "bangzhu11.png";
        case kSuctionPipe: return "bangzhu9.png";
        default: return "";
    }
}

// With a centred anchor the picture touches the left edge and leaves one picture height free above
// it: 100 x 60 in a design height of 480 gives (50, 390), so it spans 360 to 420.
eng::Vec2 RVM_MicroscopeScene::helpPicturePlace(const eng::Size& pictureSize) const {
    return eng::Vec2(pictureSize.width * 0.5f, designSize.height - 1.5f * pictureSize.height);
}

void RVM_MicroscopeScene::colourTool(eng::Sprite* tool, const eng::Color3B& colour) {
    if (!tool) return;
    if (tool == syringeA) {
        for (eng::Node* part : {static_cast<eng::Node*>(plungerA), static_cast<eng::Node*>(plungerBackA),
                                static_cast<eng::Node*>(liquidA)})
            if (part) part->setColor(colour);
    } else if (tool == syringeB) {
        if (plungerB) plungerB->setColor(colour);
        if (plungerBackB) plungerBackB->setColor(colour);
    }
    tool->setColor(colour);
}

// The arrow that points at a snapped syringe's plunger.
void RVM_MicroscopeScene::showPrompt(TZTouchableSprite* tool) {
    if (!tool) return;
    const float r = tool->getRotation();
    if (!plungerArrow) {
        if (!(plungerArrow = makeSprite("jiantou_1.png"))) return;
        plungerArrow->setPosition(eng::Vec2(-0.35f * plungerArrow->getContentSize().width, 0));
        tool->addChild(plungerArrow, kArrowZ);
        if (r != 0 && (tool == syringeA || tool == syringeB)) {
            // setSyringeOn leaves the syringe at 20 or -20 degrees. For syringe A the arrow then
            // gets 5 or -5; for syringe B the half turn makes it 20 - 180 - 15 = -175, or -20 -
            // 180 + 15 = -185. The half turn fits the plungers, since A's is pushed up and B's is
            // pulled down. As a child of the syringe the arrow also takes on the syringe's own
            // rotation.
            const float base = tool == syringeA ? r : r - 180;
            plungerArrow->setRotation(r > 0 ? base - 15 : base + 15);
        }
    }
    if (r == 0) return;
    const float s = sizeScale;
    // One round takes 1 s and its two moves cancel out, so the arrow doesn't drift however long
    // the tap is awaited.
    plungerArrow->runAction(eng::RepeatForever::create(
        eng::Sequence::create(eng::MoveBy::create(0.3f, eng::Vec2(0, 40 * s)), eng::DelayTime::create(0.2f),
                              eng::MoveBy::create(0.3f, eng::Vec2(0, -40 * s)), eng::DelayTime::create(0.2f))));
}

void RVM_MicroscopeScene::changePrompt() {
    KR_TreatmentSceneFrame::changePrompt();  // no finger here; kept for the frame's end
    if (!plungerArrow) return;
    // The member is cleared so that the next showPrompt builds a new arrow. The angle is set only
    // when the arrow is made, and a kept arrow would hold the slant of the previous place.
    eng::Sprite* gone = plungerArrow;
    plungerArrow = nullptr;
    gone->removeFromParentAndCleanup(true);
}

// --- drags -----------------------------------------------------------------------------

void RVM_MicroscopeScene::applyPickUpPose(TZTouchableSprite* tool) {
    if (tool == syringeB) {
        // Depth 2 lifts the held syringe over the other tools, which were added at depth 0.
        if (toolLayer && tool->getParent() == toolLayer) toolLayer->reorderChild(tool, 2);
    } else if (tool == suctionPipe) {
        setPicture(tool, "xiguan1.png");
    } else if (tool == spray) {
        setPicture(tool, "pengwu2.png");
    } else if (tool == ointment) {
        setPicture(tool, "yaogao1.png");
    }
}

void RVM_MicroscopeScene::returnHome(TZTouchableSprite* tool) {
    switch (toolIndex(tool)) {
        case kSyringeA:
        case kSyringeB: tool->runAction(eng::MoveTo::create(0.3f, homeOf(tool))); break;
        case kOintment:
            setPicture(tool, "yaogao.png");
            tool->runAction(eng::MoveTo::create(0.3f, homeOf(tool)));
            break;
        case kSuctionPipe:
            // Its rest picture comes back only after it has worked.
            setPicture(tool, "xiguan.png");
            // The callback changes nothing for the pipe, because setSpriteTouchEnable acts on the
            // spray alone.
            tool->runAction(eng::Sequence::create(eng::MoveTo::create(0.5f, homeOf(tool)),
                                                  eng::CallFuncN::create([this](eng::Node* node) {
                                                      setSpriteTouchEnable(dynamic_cast<TZTouchableSprite*>(node));
                                                  })));
            break;
        case kSpray:
            // Ends whatever a spraying run has going: the mist, the last hiss and the timer that
            // would start new ones.
            removeMist();
            eng::SoundEngine::getInstance().stopEffect(sprayEffectId);
            unschedule(ENG_SCHEDULE(RVM_MicroscopeScene::schedulePeiWuSound));
            setPicture(tool, "pengwu3.png");
            tool->runAction(eng::MoveTo::create(0.3f, homeOf(tool)));
            break;
        default: break;
    }
}

void RVM_MicroscopeScene::moveTool(TZTouchableSprite* tool) {
    switch (toolIndex(tool)) {
        case kSpray: moveSpray(tool); break;
        case kSyringeA: moveZhenGuan(tool); break;
        case kSyringeB: moveZhenGuan2(tool); break;
        case kOintment: moveYaoGao(tool); break;
        case kSuctionPipe: movePipe(tool); break;
        default: break;
    }
}

// --- the completion check ------------------------------------------------------------------

void RVM_MicroscopeScene::afterToolMoveToTarget(eng::Node*, TZTouchableSprite* tool) {
    switch (toolIndex(tool)) {
        case kSpray:
            removeIconPicture();
            if (sprayCount == 3) spray->setTouchEnabled(false);
            // The germ's fade ends 0.3 s after the spraying starts and the spray's callback comes
            // after 0.45 s, so the last germ is at opacity 0 by now. A fade longer than that would
            // fail this check, with no germ left to bring about another one.
            if (anyLeft(kGermTag, 3, false) || toolDone[kSpray]) return;
            toolDone[kSpray] = true;
            setToolStatus(true, syringeA);
            break;
        case kSyringeA:
            // Counted instead of read off the scene: the second swelling only starts to shrink 1.5
            // s after the tap, while the syringe is home after 0.8 + 0.3 = 1.1 s. The counter goes
            // back to 0 because syringe B counts its blisters with it too.
            if (injectionCount != 2 || toolDone[kSyringeA]) return;
            injectionCount = 0;
            toolDone[kSyringeA] = true;
            setToolStatus(true, syringeB);
            break;
        case kSyringeB:
            // The blister reaches scale 0 after 0.8 s, before the syringe's return at 1.1 s leads
            // here.
            if (anyLeft(kBlisterTag, 3, true) || toolDone[kSyringeB]) return;
            toolDone[kSyringeB] = true;
            setToolStatus(true, ointment);
            break;
        case kOintment:
            // Reached when a popped blister's fade of 2 s has ended. The ointment may already be
            // at another one by then, so only the call of the last one to fade gets through.
            if (anyLeft(kPoppedTag, 3, false) || toolDone[kOintment]) return;
            toolDone[kOintment] = true;
            setToolStatus(true, suctionPipe);
            break;
        case kSuctionPipe:
            if (toolDone[kSuctionPipe]) return;
            toolDone[kSuctionPipe] = true;
            removeIconPicture();
            onToolBarClickNextCoins();
            break;
        default: break;
    }
}

// --- the spray --------------------------------------------------------------------------------

void RVM_MicroscopeScene::moveSpray(TZTouchableSprite* tool) {
    const eng::Vec2 nozzle = inMouth(tool);
    for (int tag = kGermTag; tag < kGermTag + 3; ++tag) {
        YKE_Element* germ = getAilment(tag);
        // Clearing the show flag below makes a germ count once. The loop has no return after a
        // hit; toolBusy makes the remaining germs fail this test, even when their boxes overlap at
        // the nozzle.
        if (!germ || !germ->getShow() || !germ->getBoundingBox().containsPoint(nozzle) || toolBusy[kSpray]) continue;
        toolBusy[kSpray] = true;
        tool->setTouchEnabled(false);
        ++sprayCount;
        germ->setShow(false);
        germ->stopAllActions();
        // The germ's place in the mouth serves as the place in the tool layer.
        const eng::Size size = germ->getContentSize();
        const eng::Vec2 place(germ->getPositionX() - size.width / 2, germ->getPositionY() + size.height / 2);
        tool->runAction(eng::Sequence::create(eng::MoveTo::create(0.3f, place),
                                              eng::CallFuncN::create([this, germ](eng::Node* node) {
                                                  afterToolComplete(dynamic_cast<TZTouchableSprite*>(node), germ);
                                              })));
    }
}

void RVM_MicroscopeScene::afterToolComplete(TZTouchableSprite* tool, eng::Node* germ) {
    if (!tool || tool != spray) return;
    peiWuEffect();
    sprayEffectId = eng::SoundEngine::getInstance().playEffect("penwu.mp3");
    schedule(ENG_SCHEDULE(RVM_MicroscopeScene::schedulePeiWuSound), 0.1f);
    spray->runAction(eng::Sequence::create(
        orWait(animateFiles({"pengwu1.png", "pengwu2.png"}, 0.15f), 0.3f), eng::DelayTime::create(0.15f),
        eng::CallFuncN::create(
            [this](eng::Node* node) { afterMoveToolCallBack(dynamic_cast<TZTouchableSprite*>(node), nullptr); })));
    if (germ) germ->runAction(eng::Sequence::create(eng::DelayTime::create(0.15f), eng::FadeOut::create(0.15f)));
}

void RVM_MicroscopeScene::peiWuEffect() {
    if (!spray) return;
    removeMist();
    if (!(mist = makeSprite("spa_tool_xs_2.png"))) return;
    const eng::Size size = spray->getContentSize();
    mist->setAnchorPoint(eng::Vec2(0.40707964f, 0.5769231f));
    mist->setPosition(eng::Vec2(size.width * 43 / 131, size.height * 135 / 256));
    spray->addChild(mist, -1);
}

void RVM_MicroscopeScene::removeMist() {
    if (!mist) return;
    eng::Sprite* gone = mist;
    mist = nullptr;
    gone->removeFromParentAndCleanup(true);
}

// A new hiss every 0.1 s while spraying; only the last one started is
// stopped when the spraying ends.
void RVM_MicroscopeScene::schedulePeiWuSound(float) {
    sprayEffectId = eng::SoundEngine::getInstance().playEffect("penwu.mp3");
}

void RVM_MicroscopeScene::scheduleShowerSound(float) {
    showerEffectId = eng::SoundEngine::getInstance().playEffect("shower.mp3");
}

void RVM_MicroscopeScene::raiseWater() {
    if (!mouth) return;
    const float s = sizeScale, M = mouth->getContentSize().height;
    // sprayCount picks the level: after the first germ level 3 grows from scale 0, after the
    // second it fades while level 2 grows from 0.5, after the third level 2 fades while level 1
    // grows from 0.8. A slot that is already filled is not made again.
    auto makeLevel = [&](eng::Sprite*& slot, const char* picture, float startScale) {
        if (slot || !(slot = makeSprite(picture))) return;
        // The anchor on the bottom edge lets the water grow upwards from a fixed line. At full
        // scale its right edge lies at 578 * s.
        slot->setAnchorPoint(eng::Vec2(0.5f, 0));
        slot->setPosition(eng::Vec2(578 * s - slot->getContentSize().width / 2, M - 612 * s));
        slot->setScale(startScale);
        mouth->addChild(slot, 0);
        slot->runAction(eng::ScaleTo::create(0.3f, 1.0f));
    };
    // A level that gives way fades out and stays in place, invisible.
    switch (sprayCount) {
        case 1: makeLevel(waterLevel3, "shui3.png", 0.0f); break;
        case 2:
            if (waterLevel3) waterLevel3->runAction(eng::FadeOut::create(0.3f));
            makeLevel(waterLevel2, "shui2.png", 0.5f);
            break;
        case 3:
            if (waterLevel2) waterLevel2->runAction(eng::FadeOut::create(0.3f));
            makeLevel(waterLevel1, "shui1.png", 0.8f);
            break;
        default: break;
    }
}

// --- the tools' end callbacks ---------------------------------------------------------------------

void RVM_MicroscopeScene::afterMoveToolCallBack(TZTouchableSprite* tool, eng::Node* data) {
    if (!tool) return;
    if (tool == spray) {
        removeIconPicture();
        eng::SoundEngine::getInstance().stopEffect(sprayEffectId);
        unschedule(ENG_SCHEDULE(RVM_MicroscopeScene::schedulePeiWuSound));
        spray->runAction(eng::Sequence::create(eng::MoveTo::create(0.3f, homeAt(kSpray)),
                                               eng::CallFuncN::create([this](eng::Node* node) {
                                                   setSpriteTouchEnable(dynamic_cast<TZTouchableSprite*>(node));
                                               })));
        removeMist();
        raiseWater();
        afterToolMoveToTarget(nullptr, spray);
    } else if (tool == syringeA) {
        removeIconPicture();
        toolBusy[kSyringeA] = false;
        if (injectionCount <= 1) syringeA->setTouchEnabled(true);
        if (plungerStage == kPlungerMoving) plungerStage = kNoSyringeWaits;
        const eng::Size size = syringeA->getContentSize();
        // The second bar starts at 70, where the first one stopped. It is added while the first
        // still hangs on the syringe, and both carry the same tag, so the lookup below finds the
        // older one. On the second return the bar exists already and is the one removed.
        if (!liquidA2) {
            if (eng::Sprite* liquid = makeSprite("xizg4.png")) {
                if ((liquidA2 = eng::ProgressBar::create(liquid))) {
                    liquidA2->setMidpoint(eng::Vec2(0.5f, 1));
                    liquidA2->setBarChangeRate(eng::Vec2(0, 1));
                    liquidA2->setAnchorPoint(eng::Vec2(0.5f, 0));
                    liquidA2->setPosition(eng::Vec2(size.width / 2, size.height * 100 / 256));
                    liquidA2->setTag(kLiquidTag);
                    liquidA2->setPercentage(70);
                    syringeA->addChild(liquidA2, 1);
                }
            }
        }
        syringeA->setRotation(0);
        // The first liquid bar goes: after the first swelling the full one,
        // after the second the one that was left. Its member goes with it.
        if (eng::Node* bar = syringeA->getChildByTag(kLiquidTag)) {
            if (bar == liquidA) liquidA = nullptr;
            if (bar == liquidA2) liquidA2 = nullptr;
            bar->removeFromParentAndCleanup(true);
        }
        afterToolMoveToTarget(nullptr, syringeA);
    } else if (tool == syringeB) {
        removeIconPicture();
        const eng::Vec2 rest = centreOf(syringeB);
        if (plungerBackB) plungerBackB->setPosition(rest);
        if (plungerB) plungerB->setPosition(rest);
        toolBusy[kSyringeB] = false;
        // syringeB's third blister brings the count to 3 and leaves touches off; after the first
        // and second they come back on.
        if (injectionCount <= 2) syringeB->setTouchEnabled(true);
        if (plungerStage == kPlungerMoving) plungerStage = kNoSyringeWaits;
        syringeB->setRotation(0);
        if (eng::Node* bar = syringeB->getChildByTag(kLiquidTag)) bar->removeFromParentAndCleanup(true);
        afterToolMoveToTarget(nullptr, syringeB);
    } else if (tool == ointment) {
        // The type of data tells the ointment's two calls apart: a popped blister is a
        // YKE_Element, while the dab made by makeSprite is a plain sprite and fails the cast, as
        // null does.
        if (auto* popped = dynamic_cast<YKE_Element*>(data)) {
            dabOn(popped);
            return;
        }
        // The ointment's return, called by the dab.
        removeIconPicture();
        if (ointmentCount < 3) ointment->setTouchEnabled(true);
        ointment->setRotation(0);
        setPicture(ointment, "yaogao.png");
        ointment->runAction(eng::MoveTo::create(0.3f, homeAt(kOintment)));
    }
}

// The ointment on a popped blister: a dab of ointment, and the popped
// blister fades away.
void RVM_MicroscopeScene::dabOn(YKE_Element* popped) {
    removeIconPicture();
    if (eng::Animate* dabbing = animateFiles({"yaogao1.png", "yaogao2.png"}, 0.3f)) ointment->runAction(dabbing);
    if (eng::Sprite* dab = makeSprite("yaogao2_1.png")) {
        dab->setPosition(popped->getAnchorPointInPoints());
        dab->setRotation(popped->getRotation());
        dab->setOpacity(0);
        dab->setScale(0);
        popped->addChild(dab, 1, popped->getTag() + kDabOffset);
        // The dab waits 0.3 s and grows for 0.5 s, then sends the ointment home; the branch
        // without a dab waits the same 0.8 s. The last two steps concern the dab alone and run on
        // after the tool has left.
        dab->runAction(eng::Sequence::create(
            eng::DelayTime::create(0.3f),
            eng::Spawn::create(eng::FadeIn::create(0.5f), eng::ScaleTo::create(0.5f, 1.0f)),
            eng::CallFuncN::create([this](eng::Node* node) { afterMoveToolCallBack(ointment, node); }),
            eng::DelayTime::create(1.0f), eng::FadeOut::create(2.0f)));
    } else {
        ointment->runAction(eng::Sequence::create(
            eng::DelayTime::create(0.8f),
            eng::CallFuncN::create([this](eng::Node*) { afterMoveToolCallBack(ointment, nullptr); })));
    }
    popped->runAction(eng::Sequence::create(
        eng::FadeOut::create(2.0f),
        eng::CallFuncN::create([this](eng::Node* node) { afterToolMoveToTarget(node, ointment); })));
}

// The spray is home: touchable again while germs remain. Nothing for the
// other tools.
void RVM_MicroscopeScene::setSpriteTouchEnable(TZTouchableSprite* tool) {
    if (!tool || tool != spray) return;
    toolBusy[kSpray] = false;
    setPicture(spray, "pengwu3.png");
    if (sprayCount <= 2) spray->setTouchEnabled(true);
}

// --- the syringes ---------------------------------------------------------------------------------

void RVM_MicroscopeScene::setSyringeOn(TZTouchableSprite* tool, int busyIndex, const std::vector<int>& tags) {
    // Both syringes share this search. The first ailment that still shows and contains the tip is
    // taken and the method returns, so one drag treats one place. Clearing its show flag keeps a
    // later drag from counting it again.
    const eng::Vec2 tip = inMouth(tool);
    for (int tag : tags) {
        YKE_Element* ailment = getAilment(tag);
        if (!ailment || !ailment->getBoundingBox().containsPoint(tip) || !ailment->getShow() ||
            toolBusy[static_cast<size_t>(busyIndex)])
            continue;
        ++injectionCount;
        toolBusy[static_cast<size_t>(busyIndex)] = true;
        // From here the syringe waits for a tap. toolBusy stays true during the 0.3 s move, so
        // onTouchesBegan ignores taps until afterMoveTool clears it on landing.
        plungerStage = kWaitingForTap;
        ailment->setShow(false);
        tool->setTouchEnabled(false);
        // The tap handlers and afterMoveTool use this pointer later. It relies on treated ailments
        // staying in the mouth: they are shrunk, not removed.
        currentTarget = ailment;
        const float slant = (tag == 7011 || tag == 7021) ? 20.0f : -20.0f;
        tool->runAction(eng::Sequence::create(
            eng::Spawn::create(eng::MoveTo::create(0.3f, mouthToToolLayer(ailment->getPosition())),
                               eng::RotateTo::create(0.3f, slant)),
            eng::CallFuncN::create([this](eng::Node* node) {
                afterMoveTool(node, dynamic_cast<TZTouchableSprite*>(node));
            })));
        return;
    }
}

void RVM_MicroscopeScene::moveZhenGuan(TZTouchableSprite* tool) { setSyringeOn(tool, kSyringeA, {7010, 7011}); }

void RVM_MicroscopeScene::moveZhenGuan2(TZTouchableSprite* tool) { setSyringeOn(tool, kSyringeB, {7020, 7021, 7022}); }

// Serves two moments of a syringe, told apart by plungerStage. After landing, the stage is
// kWaitingForTap: the arrow appears and taps are let in. After the plunger has run, it is
// kPlungerMoving: the syringe goes home. For the pipe this is the end of the suction.
void RVM_MicroscopeScene::afterMoveTool(eng::Node* node, TZTouchableSprite* tool) {
    if (!tool) return;
    if (tool == suctionPipe) {
        eng::SoundEngine::getInstance().stopEffect(showerEffectId);
        unschedule(ENG_SCHEDULE(RVM_MicroscopeScene::scheduleShowerSound));
        setPicture(suctionPipe, "xiguan2.png");
        suctionPipe->runAction(eng::Sequence::create(
            eng::MoveTo::create(0.5f, homeAt(kSuctionPipe)), eng::CallFuncN::create([this](eng::Node* moved) {
                setSpriteTouchEnable(dynamic_cast<TZTouchableSprite*>(moved));  // the pipe stays off
            })));
        return;
    }
    if (tool != syringeA && tool != syringeB) return;
    const int index = tool == syringeA ? kSyringeA : kSyringeB;
    if (plungerStage == kWaitingForTap) {
        showPrompt(tool);
        toolBusy[static_cast<size_t>(index)] = false;
    } else if (plungerStage == kPlungerMoving) {
        tool->runAction(eng::Sequence::create(
            eng::MoveTo::create(0.3f, homeAt(index)),
            eng::CallFuncN::create([this, tool](eng::Node*) { afterMoveToolCallBack(tool, nullptr); })));
    }
    // Syringe B's blister has shrunk: a popped blister (any of the three
    // pictures) takes its place.
    if (tool == syringeB && node && node == currentTarget && mouth) {
        char file[32];
        // A random value of 7 gives 7 % 3 + 1 = 2 and so pao2_1.png.
        std::snprintf(file, sizeof file, "pao%ld_1.png", eng::Random::getInstance().lrand48() % 3 + 1);
        if (YKE_Element* popped = YKE_Element::spriteWithFileName(file)) {
            popped->setPosition(currentTarget->getPosition());
            popped->setRotation(currentTarget->getRotation());
            popped->setScale(0);
            // The new tag has to fall into the range from kPoppedTag on, where moveYaoGao and the
            // completion check look for popped blisters.
            mouth->addChild(popped, 1, currentTarget->getTag() + kPoppedOffset);
            popped->runAction(eng::ScaleTo::create(0.3f, 1.0f));
        }
    }
}

void RVM_MicroscopeScene::onTouchesBegan(const eng::TouchSet& touches) {
    if (syringeA && plungerA) {
        const eng::Vec2 inA = VXUtilities::getLocationByTouchesInNode(touches, syringeA);
        // The touch is taken into the syringe's own space, in which the plunger's box is given.
        // Both syringes share plungerStage, so the stage alone doesn't say which one waits: the
        // toolDone tests keep A from answering once it is finished and B from answering before
        // that.
        if (plungerA->getBoundingBox().containsPoint(inA) && plungerStage == kWaitingForTap &&
            !toolBusy[kSyringeA] && !toolDone[kSyringeA] && toolDone[kSpray])
            tapPlungerA();
    }
    if (syringeB && plungerB) {
        const eng::Vec2 inB = VXUtilities::getLocationByTouchesInNode(touches, syringeB);
        if (plungerB->getBoundingBox().containsPoint(inB) && plungerStage == kWaitingForTap &&
            !toolBusy[kSyringeB] && !toolDone[kSyringeB] && toolDone[kSyringeA])
            tapPlungerB();
    }
}

// Pushes syringe A's plunger in: the liquid drops and the swelling shrinks.
void RVM_MicroscopeScene::tapPlungerA() {
    toolBusy[kSyringeA] = true;
    plungerStage = kPlungerMoving;
    changePrompt();
    const eng::Size size = syringeA->getContentSize();
    // The first push takes the plunger from 0.21 to 0.3 of the height and the liquid from 100 to
    // 70, the second goes to 0.5 and from 70 to 0. The plunger is not set back in between, so the
    // second push carries on from the first.
    const bool first = injectionCount <= 1;
    const eng::Vec2 in(size.width / 2, (first ? 0.3f : 0.5f) * size.height);
    plungerA->runAction(eng::Sequence::create(
        eng::MoveTo::create(0.8f, in),
        eng::CallFuncN::create([this](eng::Node* node) { afterMoveTool(node, syringeA); })));
    if (plungerBackA) plungerBackA->runAction(eng::MoveTo::create(0.8f, in));
    if (eng::ProgressBar* liquid = first ? liquidA : liquidA2)
        liquid->runAction(eng::ProgressFromTo::create(0.8f, first ? 100.0f : 70.0f, first ? 70.0f : 0.0f));
    // The swelling starts to shrink 1.5 s after the tap, 0.4 s after the syringe has come home,
    // and is gone at 2.5 s.
    if (currentTarget)
        currentTarget->runAction(eng::Sequence::create(eng::DelayTime::create(1.5f), eng::ScaleTo::create(1.0f, 0)));
}

// Pulls syringe B's plunger back: a new bar fills and the blister shrinks.
void RVM_MicroscopeScene::tapPlungerB() {
    toolBusy[kSyringeB] = true;
    plungerStage = kPlungerMoving;
    changePrompt();
    const eng::Size size = syringeB->getContentSize();
    // Each blister gets a full pull, from the middle of the syringe to 0.2 of its height;
    // afterMoveToolCallBack puts the plunger back for the next one.
    const eng::Vec2 out(size.width / 2, 0.2f * size.height);
    plungerB->runAction(eng::MoveTo::create(0.8f, out));
    if (plungerBackB) plungerBackB->runAction(eng::MoveTo::create(0.8f, out));
    eng::Sprite* liquid = makeSprite("xizg4_1.png");
    eng::ProgressBar* bar = liquid ? eng::ProgressBar::create(liquid) : nullptr;
    if (bar) {
        bar->setMidpoint(eng::Vec2(0.5f, 1));
        bar->setBarChangeRate(eng::Vec2(0, 1));
        bar->setPosition(eng::Vec2(0.52f * size.width, 0.52f * size.height));
        bar->setTag(kLiquidTag);
        bar->setPercentage(0);
        syringeB->addChild(bar, 1);
        bar->runAction(eng::Sequence::create(
            eng::ProgressFromTo::create(0.8f, 0, 100),
            eng::CallFuncN::create([this](eng::Node* node) { afterMoveTool(node, syringeB); })));
    }
    // The bar and the blister both finish after 0.8 s and report to afterMoveTool. If the bar
    // could not be made, the blister's report still brings the syringe home.
    if (currentTarget)
        currentTarget->runAction(eng::Sequence::create(
            eng::ScaleTo::create(0.8f, 0),
            eng::CallFuncN::create([this](eng::Node* node) { afterMoveTool(node, syringeB); })));
}

// --- the ointment -------------------------------------------------------------------------------------

void RVM_MicroscopeScene::moveYaoGao(TZTouchableSprite* tool) {
    const eng::Vec2 nozzle = inMouth(tool);
    for (int tag = kPoppedTag; tag < kPoppedTag + 3; ++tag) {
        YKE_Element* popped = getAilment(tag);
        // The ointment has no busy flag: the show flag takes the blister out of later tests, and
        // touches stay off until the ointment is sent home.
        if (!popped || !popped->getBoundingBox().containsPoint(nozzle) || !popped->getShow()) continue;
        ++ointmentCount;
        popped->setShow(false);
        tool->setTouchEnabled(false);
        const eng::Vec2 place = mouthToToolLayer(eng::Vec2(popped->getPositionX(), 0.98f * popped->getPositionY()));
        tool->runAction(eng::Sequence::create(
            eng::Spawn::create(eng::RotateTo::create(0.3f, tag == 7041 ? 20.0f : -20.0f),
                               eng::MoveTo::create(0.3f, place)),
            eng::CallFuncN::create([this, popped](eng::Node*) { afterMoveToolCallBack(ointment, popped); })));
        return;
    }
}

// --- the suction pipe ------------------------------------------------------------------------------------

void RVM_MicroscopeScene::movePipe(TZTouchableSprite* tool) {
    const float top = kPipeTopFactor * designSize.height;
    if (tool->getPositionY() > top) tool->setPositionY(top);
    if (!mouth || !mouth->getParent() || !tool->getParent()) return;
    const eng::Vec2 tip = carry(tool->getParent(), tool->getPosition(), mouth->getParent());
    // A bounding box is given in the parent's space, so the tip is carried into the space of the
    // mouth's parent. The whole mouth picture is the target, and toolStarted lets the suction
    // begin only once after init.
    if (!mouth->getBoundingBox().containsPoint(tip) || toolStarted[kSuctionPipe]) return;
    toolStarted[kSuctionPipe] = true;
    tool->setTouchEnabled(false);
    // The water sets the end of the treatment: 0.3 + 0.4 + 0.3 = 1 s, and the branch without water
    // waits the same second. The pipe's own run takes 0.3 + 0.6 + 0.3 = 1.2 s, so it sets out for
    // home after this callback has already called for the end sequence.
    auto finished = [this](eng::Node* node) { afterToolMoveToTarget(node, suctionPipe); };
    if (waterLevel1) {
        waterLevel1->runAction(eng::Sequence::create(
            eng::DelayTime::create(0.3f),
            orWait(animateFiles({"shui1.png", "shui2.png", "shui3.png", "shui4.png"}, 0.1f), 0.4f),
            eng::FadeOut::create(0.3f), eng::CallFuncN::create(finished)));
    } else {
        // No water picture to watch: the treatment ends when it would have.
        mouth->runAction(eng::Sequence::create(eng::DelayTime::create(1.0f), eng::CallFuncN::create(finished)));
    }
    // The point lies 0.2 of the mouth's height below the mouth's position. It is worked out in the
    // space of the mouth's parent and then carried into the pipe's, where the move takes place.
    const eng::Vec2 below(mouth->getPositionX(), mouth->getPositionY() - 0.2f * mouth->getContentSize().height);
    const eng::Vec2 inside = carry(mouth->getParent(), below, tool->getParent());
    tool->runAction(eng::Sequence::create(
        eng::MoveTo::create(0.3f, inside), orWait(animateFiles({"xiguan1.png", "xiguan.png"}, 0.3f), 0.6f),
        eng::DelayTime::create(0.3f),
        eng::CallFuncN::create([this](eng::Node* node) { afterMoveTool(node, suctionPipe); })));
    showerEffectId = eng::SoundEngine::getInstance().playEffect("shower.mp3");
    schedule(ENG_SCHEDULE(RVM_MicroscopeScene::scheduleShowerSound), 4.0f);
}
