/*
 * Runs the infusion treatment as a chain of drags, taps and timed movements, from filling a
 * syringe to taking needle and tape off the arm. A drag reaches moveTool, which picks the mover
 * for that tool; on a hit the mover switches the tool's touch off and starts an action whose end
 * callback begins the next movement or reports the step through afterMovetooTarget. plungerMode
 * decides what the syringe and plunger may do, pendingSteps keeps the steps in order, and one
 * invisible dropTarget serves as hit zone for the tools in turn. Tool pointers are nulled on
 * removal, so callbacks test them first.
 */
#include "treatment/KR_IntravenousScene.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "eng/Actions.h"
#include "eng/Animation.h"
#include "eng/Director.h"
#include "eng/Log.h"
#include "eng/ParticleSystem.h"
#include "eng/Random.h"
#include "eng/Scheduler.h"
#include "kit/base/VXUtilities.h"
#include "shell/Globals.h"
#include "state/GameSharedService.h"

namespace {

// A free function, because its result goes to the base constructor, when no member of this scene
// exists yet. Nothing in it may depend on the patient or on loaded pictures.
KR_TreatmentFrameValues intravenousValues() {
    KR_TreatmentFrameValues values;
    values.analyticsEvent = "KR_IntravenousScene";
    values.stepCount = KR_IntravenousScene::kToolCount;
    values.passedCode = 2;
    values.passedKey = "LEVEL_2_PASSED";
    values.heldScale = 1.0f;
    values.restingScale = 0.8f;
    // The tape-style plate: eight tapes in two rows of four, style 1 free.
    values.hasStylePanel = true;
    values.stylePicture = "jiaobu%d.png";
    values.stylePressedPicture = "jiaobu%d_1.png";
    values.unlockKey = "jiaobu%d_UNLOCK_KEY";
    values.firstStyleNumber = 1;
    values.padlockTag = 10;
    values.padlockPlace = eng::Vec2(0.55f, 0.2f);
    values.itemStartX = 90.0f;
    values.itemSpacing = 1.2f;
    values.itemScaleX = 1.0f;
    values.itemColumns = 4;
    values.itemRowY = 0.74f;
    values.itemRowStep = 1.0f;
    // Nothing is turned back on once the plate has closed: the infusion runs
    // to the end of the scene.
    values.toolbarButtonsAfterClose = false;
    values.giftEnabledAfterClose = false;
    values.backgroundPicture = "bj2.png";
    return values;
}

// Where the patient's pieces go (every number times sizeScale; y of arm and
// face counted down from the top of the patient picture, y of the vein down
// from the top of the arm picture).
struct PatientPlacement {
    // Each anchor names the corner of the picture that its place below refers to, so an anchor and
    // its offset have to be changed together. For patient 1 the arm anchor {1, 1} with arm {258,
    // 427} puts the arm picture's top right corner 258 points from the left and 427 below the top
    // of the patient picture, at sizeScale 1.
    eng::Vec2 armAnchor, faceAnchor, veinAnchor;
    float chairY;
    // Unlike the other three, the cushion is measured up from the lower edge of the arm picture,
    // since initBody passes it on without subtracting it from a height.
    eng::Vec2 cushion, vein, arm, face;
    eng::Vec2 needlePoint;   // in the vein picture
    // Given in the arm picture's axes, because the needle is already a child of the arm when this
    // move runs; {-16, 26} goes 16 to the left and 26 up.
    eng::Vec2 needleOffset;  // the needle's last push once it is in the arm
    float needleAngle;
};
// Row patientIndex - 1 belongs to the patient, so the table needs exactly the range 1 to 4 that
// initBody clamps to. The rows must stay in the order of the rw1 to rw4 pictures.
const PatientPlacement kPlacements[4] = {
    {{1, 1}, {1, 0}, {1, 1}, 230, {124, 166}, {155, 245}, {258, 427}, {342, 382}, {43, 53}, {-16, 26}, -35},
    {{1, 1}, {0, 1}, {0, 1}, 300, {180, 202}, {103, 279}, {300, 381}, {114, 144}, {56, 62}, {-17, 26}, -35},
    {{1, 1}, {0, 1}, {1, 1}, 300, {161, 219}, {200, 293}, {323, 357}, {126, 85}, {61, 73}, {-17, 26}, -35},
    {{1, 1}, {0, 1}, {0, 1}, 300, {182, 210}, {115, 300}, {298, 368}, {122, 152}, {47, 57}, {-17, 28}, -30},
};

eng::Vec2 scaled(float x, float y) { return eng::Vec2(x * sizeScale, y * sizeScale); }
eng::Vec2 scaled(const eng::Vec2& v) { return scaled(v.x, v.y); }
// Works in the node's own unscaled coordinates, which is what convertToWorldSpace and the
// positions of children expect. The node's scale and rotation come in only when the point is
// converted.
eng::Vec2 centreOf(const eng::Node* node) {
    const eng::Size size = node->getContentSize();
    return eng::Vec2(size.width * 0.5f, size.height * 0.5f);
}
// The point of the picture that sits at the node's position. Most movers test this point against
// the hit zone, so moving a tool's anchor also moves the spot with which the player has to hit the
// target.
eng::Vec2 anchorPointOf(const eng::Node* node) {
    const eng::Size size = node->getContentSize();
    return eng::Vec2(size.width * node->getAnchorPoint().x, size.height * node->getAnchorPoint().y);
}
// The length one unit of the node's x axis has on screen.
float worldScaleOf(const eng::Node* node) {
    // Maps two points one unit apart and measures their distance, so the scales of all parents are
    // included and rotation does not matter. A node under a parent scaled to 0.8, with nothing
    // else scaled, gives 0.8.
    const eng::Vec2 a = node->convertToWorldSpace(eng::Vec2(0, 0));
    const eng::Vec2 b = node->convertToWorldSpace(eng::Vec2(1, 0));
    return std::hypot(b.x - a.x, b.y - a.y);
}

}  // namespace

KR_IntravenousScene::KR_IntravenousScene() : KR_TreatmentSceneFrame(intravenousValues()) {}

KR_IntravenousScene* KR_IntravenousScene::create() { return eng::createAutoreleased<KR_IntravenousScene>(); }

eng::Scene* KR_IntravenousScene::scene() { return assembleScene(create()); }

// The step state is set before the frame's init, so that an override called from there already
// finds the plunger before filling, no taps counted and the cotton not placed.
bool KR_IntravenousScene::init() {
    plungerMode = kBeforeFilling;
    tapState = kWaitingForTaps;
    tapCount = 0;
    cottonPlaced = false;
    if (!KR_TreatmentSceneFrame::init()) return false;
    // The pulsing gift button sits at the bottom-left corner, raised by 200
    // design points.
    if (giftButton && giftButton->getParent()) {
        // The button's parent is moved, not the button, which keeps its place inside it. Half the
        // button's size is added so that its centre, not its corner, is placed: a button of 100 by
        // 80 at sizeScale 1 puts the parent at (50, 240).
        const eng::Size gift = giftButton->getContentSize();
        giftButton->getParent()->setPosition(eng::Vec2(gift.width * 0.5f, 200 * sizeScale + gift.height * 0.5f));
    }
    return true;
}

// A scene can enter the stage more than once, for example when a scene pushed over it is popped.
// opened_ keeps the tray from sliding in again and the syringe from being switched on again in the
// middle of the treatment.
void KR_IntravenousScene::onEnter() {
    KR_TreatmentSceneFrame::onEnter();
    if (opened_ || !tray) return;
    opened_ = true;
    // The tray slides in from the right; then the syringe is up.
    tray->runAction(eng::Sequence::create(
        eng::MoveTo::create(0.3f, eng::Vec2(designSize.width * 0.5f, designSize.height * 0.45f)),
        eng::CallFuncN::create(this, ENG_CALLFUNCN(KR_IntravenousScene::plateMoveInCallBack))));
}

// --- geometry ----------------------------------------------------------------------

eng::Vec2 KR_IntravenousScene::homeAt(int index) const {
    // An index outside the list gives the origin; so does every index until initTool has filled
    // homePoints.
    if (index < 0 || index >= static_cast<int>(homePoints.size())) return eng::Vec2(0, 0);
    return homePoints[static_cast<size_t>(index)];
}

// Goes through world space, so it holds however deeply the node is nested, scaled or turned. The
// patient's arm and vein need this, as they sit several levels below a scaled chair.
eng::Vec2 KR_IntravenousScene::toToolLayer(eng::Node* node, const eng::Vec2& pointInNode) const {
    if (!node || !toolLayer) return pointInNode;
    return toolLayer->convertToNodeSpace(node->convertToWorldSpace(pointInNode));
}

// dropTarget lives in the tool layer, while tools and marks may be children of something else. An
// action's target has to be in the coordinates of the moving node's own parent, hence the
// conversion. Without a target or parent the result is the origin.
eng::Vec2 KR_IntravenousScene::dropTargetIn(eng::Node* parent) const {
    if (!dropTarget || !parent || !dropTarget->getParent()) return eng::Vec2(0, 0);
    return parent->convertToNodeSpace(dropTarget->getParent()->convertToWorldSpace(dropTarget->getPosition()));
}

// The tray's parking place beyond the right edge, used both as its start and as its exit. The
// position is that of the tray's middle, so 0.6 of its width leaves a gap: a tray 100 wide has its
// left edge 10 points outside.
eng::Vec2 KR_IntravenousScene::trayOutside() const {
    const float width = tray ? tray->getContentSize().width : 0.0f;
    return eng::Vec2(designSize.width + 0.6f * width, designSize.height * 0.45f);
}

// Plunger heights are in syringe coordinates and fall as the plunger is drawn out. With a syringe
// 300 high and sizeScale 1 the plunger is in at 150 and fully out at 78; moveZhenTui ends the pull
// and the push at these two values.
float KR_IntravenousScene::plungerInY() const { return syringe ? syringe->getContentSize().height * 0.5f : 0.0f; }
float KR_IntravenousScene::plungerOutY() const { return plungerInY() - 72 * sizeScale; }

// The clamp keeps the row inside the table even for a call made before initBody has set
// patientIndex.
eng::Vec2 KR_IntravenousScene::needlePoint() const {
    return scaled(kPlacements[std::clamp(patientIndex, 1, 4) - 1].needlePoint);
}

// The pattern must hold one %d, which takes the patient's number: "rw%d_zc.png" gives "rw2_zc.png"
// for patient 2. The buffer holds 47 characters, and snprintf cuts off a longer name.
std::string KR_IntravenousScene::patientPicture(const char* pattern) const {
    char file[48];
    std::snprintf(file, sizeof file, pattern, patientIndex);
    return file;
}

// Takes the member pointer by reference and clears it before the node is removed, so nothing that
// runs during or after the removal can reach the node through the member.
void KR_IntravenousScene::removeTool(TZTouchableSprite*& tool) {
    if (!tool) return;
    TZTouchableSprite* gone = tool;
    tool = nullptr;
    gone->removeFromParentAndCleanup(true);
}

// The plunger, its cap and the fill bar go with the syringe.
void KR_IntravenousScene::dropSyringe() {
    // These three are children of the syringe and disappear with it. Their pointers are cleared
    // first because colourTool, placePlunger and the plunger callbacks rely on a null test to know
    // whether the parts are there.
    plunger = nullptr;
    plungerCap = nullptr;
    fillBar = nullptr;
    removeTool(syringe);
}

// --- set-up ------------------------------------------------------------------------

void KR_IntravenousScene::initBody() {
    // The number picks both the table row and the picture names, so it is forced into 1 to 4
    // before either is used: a stored 0 becomes 1, a stored 7 becomes 4.
    patientIndex = std::clamp(GameSharedService::getGameInstance()->patientIndex, 1, 4);
    const PatientPlacement& place = kPlacements[patientIndex - 1];
    const float W = designSize.width;

    if (!(bodyNode = eng::Node::create())) return;
    bodyNode->setAnchorPoint(eng::Vec2(0, 0));
    bodyNode->setPosition(eng::Vec2(0, 0));
    // Depth 1 puts the chair and the patient in front of the drip stand, which is added to the
    // same layer at the default depth.
    bodyLayer->addChild(bodyNode, 1);

    eng::Sprite* chair = makeSprite("yizi.png");
    if (chair) {
        chair->setAnchorPoint(eng::Vec2(0.5f, 0));
        chair->setPosition(eng::Vec2(W * 0.6f, place.chairY * sizeScale));
        // Patient, table, face, arm, vein and cushion all hang below the chair, so this scale
        // shrinks them all. That is why points are converted between layers and why the needle's
        // scale is corrected when it moves into the arm.
        chair->setScale(0.8f);
        bodyNode->addChild(chair);
    }
    if (chair && (patientSprite = makeSprite(patientPicture("rw%d.png")))) {
        patientSprite->setAnchorPoint(eng::Vec2(0.5f, 0));
        patientSprite->setPosition(eng::Vec2(chair->getContentSize().width * 0.5f, 0));
        chair->addChild(patientSprite);
    }
    if (patientSprite) {
        const eng::Size patient = patientSprite->getContentSize();
        if (eng::Sprite* table = makeSprite("zhuozi.png")) {
            table->setAnchorPoint(eng::Vec2(0.55f, 1));
            // The table hangs from its top edge, which goes a little above the lower edge of the
            // patient picture: 60 points for patient 1 and 10 for the others, times sizeScale.
            table->setPosition(eng::Vec2(patient.width * 0.5f, (patientIndex == 1 ? 60 : 10) * sizeScale));
            patientSprite->addChild(table, 0);
        }
        if ((armSprite = makeSprite(patientPicture("rw%d_gb2.png")))) {
            armSprite->setAnchorPoint(place.armAnchor);
            // The table counts y down from the top while node coordinates run up from the bottom,
            // hence the subtraction. For patient 1, with a picture 600 high and sizeScale 1, the
            // arm's anchor lands at 600 - 427 = 173.
            armSprite->setPosition(eng::Vec2(place.arm.x * sizeScale, patient.height - place.arm.y * sizeScale));
            patientSprite->addChild(armSprite);
            const float armHeight = armSprite->getContentSize().height;
            if ((veinSprite = makeSprite(patientPicture("rw%d_gb2_1.png")))) {
                // Present but fully transparent from the start: the taps in onTouchesBegan test
                // its box and raise its opacity in three stages.
                veinSprite->setOpacity(0);
                veinSprite->setAnchorPoint(place.veinAnchor);
                veinSprite->setPosition(eng::Vec2(place.vein.x * sizeScale, armHeight - place.vein.y * sizeScale));
                armSprite->addChild(veinSprite);
            }
            if (eng::Sprite* cushion = makeSprite("dianzi.png")) {
                cushion->setScale(1.2f);
                cushion->setPosition(scaled(place.cushion));
                // The negative depth draws the cushion behind the arm although it is the arm's
                // child, so it keeps its place under the arm.
                armSprite->addChild(cushion, -1);
            }
        }
    }
    if ((dripStand = makeSprite("diaozhenjiaizi.png"))) {
        dripStand->setAnchorPoint(eng::Vec2(0.27230048f, 0.47058824f));
        dripStand->setPosition(scaled(50, 376));
        dripStand->setScale(0.9f);
        bodyLayer->addChild(dripStand);
    }
    if (patientSprite && (faceSprite = makeSprite(patientPicture("rw%d_zc.png")))) {
        faceSprite->setAnchorPoint(place.faceAnchor);
        faceSprite->setPosition(eng::Vec2(place.face.x * sizeScale,
                                          patientSprite->getContentSize().height - place.face.y * sizeScale));
        patientSprite->addChild(faceSprite);
    }

    // Blink once now, then every 3 to 5 s (chosen once).
    playBoyZhaYanAnimation();
    scheduleBlink(3 + eng::Random::getInstance().rand31() % 3);
}

void KR_IntravenousScene::initTool() {
    const float W = designSize.width, H = designSize.height;
    // Indexed by the step constants: syringe, bottle and bag, then cotton, needle and tape. Both
    // sets share the columns 0.25, 0.5 and 0.85, which works because the second set slides in only
    // after the first has left the shelf. The order must match the tool arrays in stepOfTool and
    // homeOf.
    homePoints = {eng::Vec2(W * 0.25f, H * 0.17f),  eng::Vec2(W * 0.5f, H * 0.17f), eng::Vec2(W * 0.85f, H * 0.14f),
                  eng::Vec2(W * 0.25f, H * 0.145f), eng::Vec2(W * 0.5f, H * 0.15f), eng::Vec2(W * 0.85f, H * 0.09f)};

    if (eng::Sprite* shelf = makeSprite("p2.png")) {
        shelf->setAnchorPoint(eng::Vec2(0.5f, 0));
        shelf->setPosition(eng::Vec2(W * 0.5f, 0));
        const float fit = VXUtilities::calculateFitScaleTimes(designSize);
        const float width = shelf->getContentSize().width;
        // Chosen so that width times this scale times the fit factor equals the window width. With
        // a window of 960, a picture of 640 and a fit of 1.2 it is 960 / 768 = 1.25. The test
        // before it prevents a division by zero.
        if (width > 0 && fit > 0) shelf->setScaleX(eng::Director::getInstance()->getWinSize().width / (width * fit));
        shelf->setScaleY(0.7f);
        toolLayer->addChild(shelf, 0);
    }
    if ((tray = makeSprite("p2_1.png"))) {
        tray->setPosition(trayOutside());
        toolLayer->addChild(tray, 0);
    }

    // Each tool is created with touch switched off, so it cannot be dragged until its own step
    // turns it on. The result is null when the parent or the picture is missing, and the callers
    // test for that.
    auto makeTool = [this](const char* file, eng::Node* parent, int depth) -> TZTouchableSprite* {
        TZTouchableSprite* tool = parent ? TZTouchableSprite::spriteWithFileName(file) : nullptr;
        if (!tool) return nullptr;
        tool->setDelegate(this);
        tool->setTouchEnabled(false);
        parent->addChild(tool, depth);
        return tool;
    };

    if ((syringe = makeTool("xizg2.png", toolLayer, 2))) {
        // With the anchor at the top centre the syringe turns about its upper end, and its
        // position means that end. The later moves to the bottle's mouth and into the bag count on
        // this.
        syringe->setAnchorPoint(eng::Vec2(0.5f, 1));
        syringe->setPosition(homePoints[kSyringe]);
        syringe->setScale(0.8f);
        syringe->setRotation(kRestRotation);
        const eng::Vec2 centre = centreOf(syringe);
        // As a child the plunger moves and turns with the syringe. Depths run from the plunger
        // behind the barrel at -1 to the fill bar at 1 and the cap in front at 2; placePlunger
        // keeps plunger and cap at the same spot.
        if ((plunger = makeTool("xizg3.png", syringe, -1))) {
            plunger->setTag(kPlungerTag);
            plunger->setPosition(centre);
        }
        if ((plungerCap = makeSprite("xizg1.png"))) {
            plungerCap->setTag(kPlungerCapTag);
            plungerCap->setPosition(centre);
            syringe->addChild(plungerCap, 2);
        }
        eng::Sprite* liquid = makeSprite("xizg4.png");
        if (liquid && (fillBar = eng::ProgressBar::create(liquid))) {
            fillBar->setAnchorPoint(eng::Vec2(0.5f, 1));
            fillBar->setBarChangeRate(eng::Vec2(0, 1));
            fillBar->setMidpoint(eng::Vec2(0.5f, 1));  // fills from the top edge down
            fillBar->setPosition(eng::Vec2(syringe->getContentSize().width * 0.5f, 166 * sizeScale));
            fillBar->setPercentage(0);
            syringe->addChild(fillBar, 1);
        }
        plungerLastY = plungerInY();
    }
    if ((medicineBottle = makeTool("qingmeisuD.png", toolLayer, 2))) {
        medicineBottle->setAnchorPoint(eng::Vec2(0.5f, 1));
        medicineBottle->setScale(0.8f);
        medicineBottle->setColor(kDimmed);
        medicineBottle->setPosition(homePoints[kBottle]);
    }
    if ((dripBag = makeTool("diaozhen.png", toolLayer, 2))) {
        dripBag->setAnchorPoint(eng::Vec2(0.7183099f, 0.92873305f));
        dripBag->setScale(0.7f);
        dripBag->setColor(kDimmed);
        dripBag->setPosition(homePoints[kDripBag]);
    }
    // Cotton and needle wait off the left edge, the tape off the right; they
    // slide in once the syringe has emptied into the bag.
    float cottonWidth = 0;
    if ((cotton = makeTool("yaomian.png", toolLayer, 2))) {
        cotton->setAnchorPoint(eng::Vec2(0.4074074f, 0.8632479f));
        cotton->setScale(0.8f);
        cotton->setColor(kDimmed);
        cotton->setRotation(kRestRotation);
        cottonWidth = cotton->getContentSize().width;
        cotton->setPosition(eng::Vec2(-2 * cottonWidth, H * 0.15f));
    }
    if ((needle = makeTool("zhen.png", toolLayer, 2))) {
        needle->setAnchorPoint(eng::Vec2(0.14379086f, 0.9847328f));
        needle->setScale(0.8f);
        needle->setColor(kDimmed);
        // Starts from the same x as the cotton, two cotton widths left of the edge, so that both
        // come in from the same side in plungerPushedIn.
        needle->setPosition(eng::Vec2(-2 * cottonWidth, H * 0.15f));
    }
    if ((tape = makeTool("jiaobu.png", toolLayer, 2))) {
        tape->setColor(kDimmed);
        tape->setScale(1.0f);
        tape->setPosition(eng::Vec2(W * 1.2f, H * 0.11f));
    }
    // All steps start as pending. The movers and onTouchesBegan read these flags to refuse a tool
    // whose turn has not come or is over.
    pendingSteps.assign(kToolCount, true);
    setTouchEnabled(true);

    // The hit zone of the active tool: never shown, only its box (which
    // follows the pulse between 0.5 and 0.7 of the picture) counts.
    if ((dropTarget = makeSprite("yl_tool_tips.png"))) {
        dropTarget->setPosition(eng::Vec2(0, 0));
        dropTarget->runAction(eng::RepeatForever::create(eng::Sequence::create(
            eng::Spawn::create(eng::ScaleTo::create(0.3f, 0.7f), eng::FadeIn::create(0.3f)),
            eng::Spawn::create(eng::ScaleTo::create(0.3f, 0.5f), eng::FadeTo::create(0.3f, 100)))));
        dropTarget->setVisible(false);
        toolLayer->addChild(dropTarget, 5);
    }
    if ((plungerArrow = makeSprite("jiantou_1.png"))) {
        plungerArrow->setVisible(false);
        toolLayer->addChild(plungerArrow, 5);
    }
}

// Waits for the tray to stop because promptPoints takes the syringe's drop point from the tray's
// current place; a prompt shown during the slide would aim at a spot the tray then leaves.
void KR_IntravenousScene::plateMoveInCallBack(eng::Node*) {
    if (!syringe) return;
    syringe->setTouchEnabled(true);
    playToolAnimation(syringe);
    showPrompt(syringe);
}

// --- faces ----------------------------------------------------------------------------

void KR_IntravenousScene::scheduleBlink(int seconds) {
    // The old timer is removed before the new one is set, so there is a single blink timer,
    // running at the latest interval.
    blinkInterval = seconds;
    unschedule(ENG_SCHEDULE(KR_IntravenousScene::playBoyZhaYanAnimation));
    schedule(ENG_SCHEDULE(KR_IntravenousScene::playBoyZhaYanAnimation), static_cast<float>(seconds));
}

// One blink lasts 0.4 s, with the eyes closed for the middle 0.2 s. It stops whatever the face is
// doing, so the timer has to be off while another expression should stay.
void KR_IntravenousScene::playBoyZhaYanAnimation(float) {
    if (!faceSprite) return;
    faceSprite->stopAllActions();
    const std::string open = patientPicture("rw%d_zc.png"), closed = patientPicture("rw%d_zc1.png");
    eng::Animation* blink = eng::Animation::fromFiles({open, closed, closed, open}, 0.1f);
    if (blink && !blink->getFrames().empty()) faceSprite->runAction(eng::Animate::create(blink, false));
}

// Brings the face back to normal after the pain loop: the loop is stopped, the open-eyed picture
// is set, and blinking restarts with a new interval of 2 to 4 s.
void KR_IntravenousScene::boyupdateLook() {
    if (!faceSprite) return;
    faceSprite->stopAllActions();
    setPicture(faceSprite, patientPicture("rw%d_zc.png"));
    playBoyZhaYanAnimation();
    scheduleBlink(2 + eng::Random::getInstance().rand31() % 3);
}

// The blink timer goes first, because the next blink would stop all face actions and end the pain
// loop. The loop runs until boyupdateLook or showHappyFace stops it.
void KR_IntravenousScene::playBoyTongKuAnimation() {
    unschedule(ENG_SCHEDULE(KR_IntravenousScene::playBoyZhaYanAnimation));
    if (!faceSprite) return;
    faceSprite->stopAllActions();
    eng::Animation* pain =
        eng::Animation::fromFiles({patientPicture("rw%d_teng1.png"), patientPicture("rw%d_teng2.png")}, 0.2f);
    if (pain && !pain->getFrames().empty())
        faceSprite->runAction(eng::RepeatForever::create(eng::Animate::create(pain, false)));
}

// With the blink timer off, nothing puts the ordinary face back over this picture.
void KR_IntravenousScene::showHappyFace() {
    unschedule(ENG_SCHEDULE(KR_IntravenousScene::playBoyZhaYanAnimation));
    if (!faceSprite) return;
    faceSprite->stopAllActions();
    setPicture(faceSprite, patientPicture("rw%d_gx.png"));
}

// --- steps, prompts and help pictures ---------------------------------------------------

int KR_IntravenousScene::stepOfTool(TZTouchableSprite* tool) const {
    // The null test must come before the comparison: removed tools leave null entries in the list,
    // and a null argument would match one of them. A tool whose step is done also gives -1, which
    // callers treat as nothing to do.
    if (!tool) return -1;
    const TZTouchableSprite* tools[kToolCount] = {syringe, medicineBottle, dripBag, cotton, needle, tape};
    for (int index = 0; index < kToolCount; ++index)
        if (tool == tools[index]) return isStepPending(index) ? index : -1;
    return -1;
}

// The syringe has no case here, since plateMoveInCallBack starts its step. The cotton gets only
// its prompt: it stays off until the third tap on the vein switches it on.
void KR_IntravenousScene::activateStep(int step) {
    switch (step) {
        case kBottle:
            showPrompt(medicineBottle);
            setToolStatus(true, medicineBottle);
            break;
        case kDripBag:
            setToolStatus(true, dripBag);
            showPrompt(dripBag);
            break;
        case kCotton:
            showPrompt(cotton);  // the finger taps on the arm first
            break;
        case kNeedle:
            setToolStatus(true, needle);
            showPrompt(needle);
            break;
        case kTape:
            setToolStatus(true, tape);
            showPrompt(tape);
            break;
        default:
            break;
    }
}

// The step number is read before the frame handles the report, because stepOfTool gives -1 once
// the step is no longer pending. For the same reason a second report for a finished tool ends at
// the early return.
void KR_IntravenousScene::afterMovetooTarget(TZTouchableSprite* tool) {
    const int step = stepOfTool(tool);
    if (step < 0) return;
    if (step == kSyringe || step == kDripBag) tool->setTouchEnabled(false);
    KR_TreatmentSceneFrame::afterMovetooTarget(tool);
    if (step == kBottle) removeTool(medicineBottle);
}

// The syringe is prompted twice, for its drag to the tray and, once filled, for its drag to the
// bag; in between, the plunger arrow guides the player. The cotton's prompt is meant for the taps,
// so it ends with the third tap.
bool KR_IntravenousScene::promptWanted(TZTouchableSprite* tool) const {
    if (!tool) return false;
    if (tool == syringe) return plungerMode == kBeforeFilling || plungerMode == kFilled;
    if (tool == medicineBottle || tool == dripBag) return isStepPending(stepOfTool(tool));
    if (tool == cotton) return isStepPending(kCotton) && tapState == kWaitingForTaps;
    return tool == needle || tool == tape;
}

// Gives the two ends of the guiding movement in tool layer coordinates: the middle of the tool and
// the place to drop it. False means that there is nothing to point at. Needle and tape share one
// drop point, the needle's point on the vein.
bool KR_IntravenousScene::promptPoints(TZTouchableSprite* tool, eng::Vec2& start, eng::Vec2& drop) const {
    if (!tool || !toolLayer) return false;
    start = toToolLayer(tool, centreOf(tool));
    if (tool == syringe) {
        if (plungerMode == kBeforeFilling && tray) {
            drop = toToolLayer(tray, centreOf(tray));
            return true;
        }
        if (plungerMode == kFilled && dripBag) {
            drop = toToolLayer(dripBag, scaled(170, 616));
            return true;
        }
        return false;
    }
    if (tool == medicineBottle && syringe) {
        drop = toToolLayer(syringe, scaled(36, 244));
        return true;
    }
    if (tool == dripBag && dripStand) {
        drop = toToolLayer(dripStand, scaled(154, 826));
        return true;
    }
    if ((tool == needle || tool == tape) && veinSprite) {
        drop = toToolLayer(veinSprite, needlePoint());
        return true;
    }
    return false;
}

void KR_IntravenousScene::showPrompt(TZTouchableSprite* tool) {
    if (!tool || tool != cotton) {
        KR_TreatmentSceneFrame::showPrompt(tool);
        return;
    }
    // The cotton's step starts with taps on the vein: the finger taps there.
    if (!promptWanted(cotton) || !veinSprite || !toolLayer) return;
    // Clears the earlier prompt so that a single finger is on screen. The test above returns
    // before this once the tapping is over, which is why onTouchesBegan calls changePrompt itself
    // after the third tap.
    changePrompt();
    if (!(guideFinger = makeSprite("ui_shouzhi.png"))) return;
    toolLayer->addChild(guideFinger, kFingerZ);
    guideFinger->setRotation(0);
    eng::Vec2 spot = toToolLayer(veinSprite, centreOf(veinSprite));
    if (dropTarget) {
        // Besides marking the place to tap, this sets the cotton's drop point: promptPoints has no
        // entry for the cotton, and moveYaoMian later tests against this spot.
        dropTarget->setPosition(spot);
        dropTarget->setOpacity(0);
    }
    const eng::Size finger = guideFinger->getContentSize();
    // Shifts the finger picture from the vein's middle. With a picture of 100 by 100 and sizeScale
    // 1 it goes 50 to the right and 35 down, then 30 up again, ending at (50, -5) from the middle.
    spot = spot + eng::Vec2(finger.width * 0.5f, -finger.height * 0.35f);
    guideFinger->setPosition(spot + eng::Vec2(0, 30 * sizeScale));
    guideFinger->runAction(eng::RepeatForever::create(
        eng::Sequence::create(eng::RotateBy::create(0.2f, -15.0f), eng::DelayTime::create(0.2f),
                              eng::RotateTo::create(0.05f, 0.0f), eng::DelayTime::create(0.2f))));
}

// The syringe has a help picture only for its trip to the bag; its first drag to the tray goes
// without one.
std::string KR_IntravenousScene::helpPictureFor(eng::Sprite* tool) const {
    if (!tool) return "";
    if (tool == syringe) return plungerMode == kFilled ? "bangzhu22.png" : "";
    if (tool == dripBag) return "bangzhu18.png";
    if (tool == medicineBottle) return "bangzhu21.png";
    if (tool == tape) return "bangzhu17.png";
    if (tool == cotton) return "bangzhu15.png";
    if (tool == needle) return "bangzhu16.png";
    return "";
}

// The syringe is made of four pieces, and each is coloured separately, so that plunger, cap and
// liquid dim and brighten together with the barrel.
void KR_IntravenousScene::colourTool(eng::Sprite* tool, const eng::Color3B& colour) {
    if (!tool) return;
    tool->setColor(colour);
    if (tool != syringe) return;
    if (plunger) plunger->setColor(colour);
    if (plungerCap) plungerCap->setColor(colour);
    if (fillBar) fillBar->setColor(colour);
}

void KR_IntravenousScene::playToolAnimation(eng::Sprite* sprite) {
    KR_TreatmentSceneFrame::playToolAnimation(sprite);
    // The needle sparkles at its point, not at its middle.
    if (!sprite || sprite != needle) return;
    for (eng::Node* child : sprite->getChildren())
        if (dynamic_cast<eng::ParticleSystem*>(child)) child->setPosition(scaled(20, 660));
}

// --- drags --------------------------------------------------------------------------------

void KR_IntravenousScene::didStartMovingSprite(TZTouchableSprite* tool) {
    // The plunger is no shelf tool, so it bypasses the frame's drag handling here and in
    // didEndMovingSprite. The current height becomes the limit that moveZhenTui measures the new
    // drag against.
    if (tool && tool == plunger) {
        plungerLastY = plunger->getPosition().y;
        if (plungerMode == kPushing) {
            // A new touch restarts the bursts.
            stopBubbles();
            bubbling = true;
            // Called once directly because the timer fires for the first time only after its 0.8 s
            // interval; otherwise a short push would show no bubbles.
            playZhuSheQiPaoAnimation();
            schedule(ENG_SCHEDULE(KR_IntravenousScene::playZhuSheQiPaoAnimation), 0.8f);
        }
        return;
    }
    KR_TreatmentSceneFrame::didStartMovingSprite(tool);
}

void KR_IntravenousScene::didEndMovingSprite(TZTouchableSprite* tool) {
    if (tool && tool == plunger) {
        if (plungerMode == kPushing) stopBubbles();
        return;  // the plunger stays where it was left
    }
    KR_TreatmentSceneFrame::didEndMovingSprite(tool);
}

// Swaps the shelf picture for the one used in the hand; toolMoveToDeskCallback swaps it back if
// the tool returns. The syringe is set upright only when filled, so its first drag keeps the
// resting tilt. Lifting the needle starts the pain face, which returnHome ends.
void KR_IntravenousScene::applyPickUpPose(TZTouchableSprite* tool) {
    if (tool == syringe) {
        if (plungerMode == kFilled) tool->setRotation(0);
    } else if (tool == medicineBottle) {
        setPicture(tool, "qingmeisu.png");
    } else if (tool == dripBag) {
        setPicture(tool, "diaozhen2.png");
        tool->setPositionY(tool->getPosition().y + 50 * sizeScale);
    } else if (tool == needle) {
        playBoyTongKuAnimation();
    } else if (tool == tape) {
        tool->setPositionY(tool->getPosition().y + 30 * sizeScale);
        setPicture(tool, "jiaobu1.png");
    }
}

// Uses the same order as stepOfTool but without asking whether the step is pending, because the
// syringe still needs its home after its own step is done. A sprite not in the list stays where it
// is.
eng::Vec2 KR_IntravenousScene::homeOf(TZTouchableSprite* tool) const {
    const TZTouchableSprite* tools[kToolCount] = {syringe, medicineBottle, dripBag, cotton, needle, tape};
    for (int index = 0; index < kToolCount; ++index)
        if (tool == tools[index]) return homeAt(index);
    return tool->getPosition();
}

void KR_IntravenousScene::returnHome(TZTouchableSprite* tool) {
    // Syringe and cotton must go home without toolMoveToDeskCallback. For them that callback means
    // a finished job: it would report the bottle's or the cotton's step as done, and it would also
    // remove the cotton, after a mere missed drop.
    const eng::Vec2 home = homeOf(tool);
    auto toDesk = [this]() { return eng::CallFuncN::create(this, ENG_CALLFUNCN(KR_IntravenousScene::toolMoveToDeskCallback)); };
    if (tool == syringe) {
        tool->runAction(
            eng::Sequence::create(eng::RotateTo::create(0.2f, kRestRotation), eng::MoveTo::create(0.3f, home)));
    } else if (tool == medicineBottle || tool == dripBag) {
        tool->runAction(eng::Sequence::create(eng::MoveTo::create(0.3f, home), toDesk()));
    } else if (tool == cotton) {
        tool->setRotation(kRestRotation);
        tool->runAction(eng::MoveTo::create(0.3f, home));
    } else if (tool == needle) {
        boyupdateLook();
        tool->runAction(eng::MoveTo::create(0.3f, home));
    } else if (tool == tape) {
        tool->setScale(1.0f);
        tool->runAction(eng::Sequence::create(eng::MoveTo::create(0.3f, home), toDesk()));
    } else {
        tool->runAction(eng::MoveTo::create(0.3f, home));
    }
}

// The syringe has two movers, chosen by plungerMode. While the plunger is being pulled or pushed,
// and after the syringe is emptied, dragging the syringe itself does nothing.
void KR_IntravenousScene::moveTool(TZTouchableSprite* tool) {
    if (!tool) return;
    if (tool == syringe) {
        if (plungerMode == kBeforeFilling)
            moveCuZhenGuan(tool);
        else if (plungerMode == kFilled)
            moveCuZhenGuanToYanShuiDai(tool);
    } else if (tool == dripBag) {
        moveYanShuiDai(tool);
    } else if (tool == medicineBottle) {
        moveYaoPing(tool);
    } else if (tool == cotton) {
        moveYaoMian(tool);
    } else if (tool == tape) {
        moveJiaoBu(tool);
    } else if (tool == plunger) {
        moveZhenTui(tool);
    } else if (tool == needle) {
        moveZhuShe(tool);
    }
}

// Arrival means something different for each tool. Bottle, bag and tape get their shelf look back
// after a missed drop; the cotton has finished wiping, and the syringe is back with its filling,
// so those two end a step.
void KR_IntravenousScene::toolMoveToDeskCallback(eng::Node* node) {
    if (!node) return;
    node->setScale(0.8f);
    if (node == medicineBottle) {
        setPicture(medicineBottle, "qingmeisuD.png");
    } else if (node == dripBag) {
        setPicture(dripBag, "diaozhen.png");
        dripBag->setScale(0.7f);
    } else if (node == tape) {
        tape->setScale(1.0f);
        setPicture(tape, "jiaobu.png");
    } else if (node == cotton) {
        // Reported before the removal, because removeTool clears the pointer and a null tool would
        // leave the step pending.
        afterMovetooTarget(cotton);
        removeTool(cotton);
    } else if (node == syringe) {
        colourTool(syringe, kDimmed);
        afterMovetooTarget(medicineBottle);  // the bottle's step ends with the syringe back home
    }
}

void KR_IntravenousScene::toolMoveOutScreenCallBack(eng::Node* node) {
    // The bottle must outlive its own exit, because its step is reported only when the syringe
    // gets home, and that report needs the medicineBottle pointer. afterMovetooTarget then removes
    // it.
    if (!node || node == medicineBottle) return;  // the bottle stays where it went
    if (node == syringe) {
        dropSyringe();
    } else if (node == needle) {
        // The needle's step was already reported in zhuSheOkCallBack, so here it is only removed,
        // while the tape's exit still has its step to end.
        removeTool(needle);
    } else if (node == tape) {
        afterMovetooTarget(tape);
        removeTool(tape);
    }
}

// --- steps 1 to 3: the syringe filled from the bottle -------------------------------------

void KR_IntravenousScene::moveCuZhenGuan(TZTouchableSprite* tool) {
    // This first drag tests the middle of the syringe, not its anchor, since it only has to be
    // laid on the tray. The target is read after changePrompt, here and in other movers, so
    // changePrompt must leave dropTarget where it is.
    if (!isStepPending(kSyringe) || !isPointOnTarget(tool, centreOf(tool), dropTarget)) return;
    tool->setTouchEnabled(false);
    changePrompt();
    const eng::Vec2 target = dropTarget->getPosition();
    const eng::Size size = tool->getContentSize();
    tool->runAction(eng::Sequence::create(
        eng::MoveTo::create(0.3f, eng::Vec2(target.x + size.width * 0.5f, target.y + size.height * 0.5f)),
        eng::CallFuncN::create(this, ENG_CALLFUNCN(KR_IntravenousScene::cuZhenGuanMoveEndCallback))));
}

void KR_IntravenousScene::cuZhenGuanMoveEndCallback(eng::Node*) {
    // This callback ends two movements, onto the tray and into the bag, and plungerMode tells them
    // apart: before filling it closes the syringe's step, when filled it hands control to the
    // plunger. In other modes it does nothing.
    if (plungerMode == kBeforeFilling) {
        afterMovetooTarget(syringe);
        return;
    }
    if (plungerMode != kFilled) return;
    // In the bag: the plunger is to be pushed.
    plungerMode = kPushing;
    if (plunger) {
        plunger->setTouchEnabled(true);
        plungerLastY = plunger->getPosition().y;
        if (plungerArrow) {
            const eng::Size size = plunger->getContentSize();
            placePlungerArrow(eng::Vec2(size.width + plungerArrow->getContentSize().width * 0.5f, size.height * 0.2f),
                              0.0f);
            plungerArrow->runAction(eng::RepeatForever::create(eng::Sequence::create(
                eng::MoveBy::create(0.3f, scaled(0, 40)), eng::DelayTime::create(0.2f),
                eng::MoveBy::create(0.3f, scaled(0, -40)), eng::DelayTime::create(0.2f))));
        }
    }
}

void KR_IntravenousScene::moveYaoPing(TZTouchableSprite* tool) {
    if (!isStepPending(kBottle) || !isPointOnTarget(tool, anchorPointOf(tool), dropTarget)) return;
    tool->setTouchEnabled(false);
    changePrompt();
    removeIconPicture();
    // The bottle is tipped before it moves to the syringe. yaoPingEndCallBack counts on the
    // finished pose, since it converts a point of the tipped bottle.
    tool->runAction(eng::Sequence::create(
        eng::RotateTo::create(0.3f, -150.0f), eng::MoveTo::create(0.3f, dropTarget->getPosition()),
        eng::CallFuncN::create(this, ENG_CALLFUNCN(KR_IntravenousScene::yaoPingEndCallBack))));
}

void KR_IntravenousScene::yaoPingEndCallBack(eng::Node*) {
    if (!syringe || !medicineBottle || !syringe->getParent()) return;
    const eng::Size bottle = medicineBottle->getContentSize();
    // Aims at 78 percent of the bottle's height, which puts the top of the syringe inside the neck
    // end; a bottle 100 high gives the point at 78. Converting through world space takes the
    // bottle's tilt into account.
    const eng::Vec2 inBottle = syringe->getParent()->convertToNodeSpace(
        medicineBottle->convertToWorldSpace(eng::Vec2(bottle.width * 0.5f, bottle.height * 0.78f)));
    syringe->runAction(eng::Sequence::create(
        eng::DelayTime::create(0.3f), eng::MoveTo::create(0.5f, inBottle),
        eng::CallFuncN::create(this, ENG_CALLFUNCN(KR_IntravenousScene::zhenGuanAutoMoveToYaoPingEndCallBack))));
}

// The arrow belongs to the tool layer and does not follow the syringe, so it is placed anew each
// time the plunger is to be used. The old movement is stopped first, or it would go on shifting
// the arrow from its new place.
void KR_IntravenousScene::placePlungerArrow(const eng::Vec2& pointInPlunger, float rotation) {
    if (!plungerArrow || !plunger || !plungerArrow->getParent()) return;
    plungerArrow->stopAllActions();
    plungerArrow->setPosition(
        plungerArrow->getParent()->convertToNodeSpace(plunger->convertToWorldSpace(pointInPlunger)));
    plungerArrow->setRotation(rotation);
    plungerArrow->setVisible(true);
}

void KR_IntravenousScene::zhenGuanAutoMoveToYaoPingEndCallBack(eng::Node*) {
    if (plunger && plungerArrow) {
        const eng::Size size = plunger->getContentSize();
        placePlungerArrow(eng::Vec2(size.width + plungerArrow->getContentSize().width * 0.5f, size.height * 0.1f),
                          -150.0f);
        plungerArrow->runAction(eng::RepeatForever::create(eng::Sequence::create(
            eng::MoveBy::create(0.3f, scaled(-25, -25)), eng::DelayTime::create(0.2f),
            eng::MoveBy::create(0.3f, scaled(25, 25)), eng::DelayTime::create(0.2f))));
    }
    // Set only once the syringe is in the bottle. Before this, moveZhenTui puts the plunger back
    // at its last height, so no medicine can be drawn early.
    plungerMode = kPulling;
    if (plunger) {
        plunger->setTouchEnabled(true);
        plungerLastY = plunger->getPosition().y;
    }
}

// Fixing x at the middle of the syringe discards sideways dragging, and moving the cap along keeps
// the two pieces together.
void KR_IntravenousScene::placePlunger(float y) {
    if (!plunger || !syringe) return;
    const eng::Vec2 place(syringe->getContentSize().width * 0.5f, y);
    plunger->setPosition(place);
    if (plungerCap) plungerCap->setPosition(place);
}

// The plunger only slides along the syringe, and only one way at a time.
void KR_IntravenousScene::moveZhenTui(TZTouchableSprite* tool) {
    // The drag has already moved the plunger, and this corrects it. With limits of 150 and 78, a
    // pull to 114 fills (150 - 114) * 100 / 72 = 50 percent; dragging back to 130 then leaves it
    // at 114, because the minimum with the last height is taken. Pushing mirrors this with the
    // maximum.
    if (!syringe || tool != plunger) return;
    const float travel = 72 * sizeScale;
    float y = tool->getPosition().y;
    if (plungerMode == kPulling) {
        y = std::min(y, plungerLastY);
    } else if (plungerMode == kPushing) {
        y = std::max(y, plungerLastY);
    } else {
        // Outside pulling and pushing the plunger is locked, so a leftover drag only puts it back.
        placePlunger(plungerLastY);
        return;
    }
    placePlunger(y);
    if (fillBar) fillBar->setPercentage((plungerInY() - y) * 100 / travel);
    plungerLastY = y;
    // A fast drag can overshoot the limit, so the plunger is set exactly on it before the end is
    // reported. plungerDrawnOut and plungerPushedIn likewise set the bar to exactly 100 or 0.
    if (plungerMode == kPulling && y <= plungerOutY()) {
        placePlunger(plungerOutY());
        plungerLastY = plungerOutY();
        plungerDrawnOut();
    } else if (plungerMode == kPushing && y >= plungerInY()) {
        placePlunger(plungerInY());
        plungerLastY = plungerInY();
        plungerPushedIn();
    }
}

// The mode changes to filled here, but the syringe stays untouchable until
// yanShuiDaiMoveEndCallBack has hung the bag. Until then it moves only by its own actions, first
// back to the bottle's top edge.
void KR_IntravenousScene::plungerDrawnOut() {
    if (plunger) plunger->setTouchEnabled(false);
    if (fillBar) fillBar->setPercentage(100);
    plungerMode = kFilled;
    if (plungerArrow) {
        plungerArrow->setVisible(false);
        plungerArrow->stopAllActions();
    }
    if (!syringe || !medicineBottle || !syringe->getParent()) return;
    const eng::Size bottle = medicineBottle->getContentSize();
    const eng::Vec2 mouth = syringe->getParent()->convertToNodeSpace(
        medicineBottle->convertToWorldSpace(eng::Vec2(bottle.width * 0.5f, bottle.height)));
    syringe->runAction(eng::Sequence::create(
        eng::DelayTime::create(0.3f), eng::MoveTo::create(0.5f, mouth),
        eng::CallFuncN::create(this, ENG_CALLFUNCN(KR_IntravenousScene::zhenGuanMoveOutYaoPingEndCallBack))));
}

void KR_IntravenousScene::zhenGuanMoveOutYaoPingEndCallBack(eng::Node*) {
    // The delays fit together: the bottle waits 1 s and needs 0.6 s, so it is off screen after 1.6
    // s; the syringe leaves at 1.5 s and is home at 1.8 s. Its arrival then ends the bottle's step
    // and removes a bottle that is already out of sight.
    const float W = designSize.width;
    if (medicineBottle)
        medicineBottle->runAction(eng::Sequence::create(
            eng::DelayTime::create(1.0f), eng::RotateTo::create(0.3f, 0),
            eng::MoveTo::create(0.3f, eng::Vec2(W * 1.2f, -medicineBottle->getContentSize().height)),
            eng::CallFuncN::create(this, ENG_CALLFUNCN(KR_IntravenousScene::toolMoveOutScreenCallBack))));
    if (syringe)
        syringe->runAction(eng::Sequence::create(
            eng::DelayTime::create(1.5f), eng::MoveTo::create(0.3f, homeAt(kSyringe)),
            eng::CallFuncN::create(this, ENG_CALLFUNCN(KR_IntravenousScene::toolMoveToDeskCallback))));
    if (tray)
        tray->runAction(eng::Sequence::create(eng::DelayTime::create(1.5f), eng::MoveTo::create(0.3f, trayOutside())));
}

// --- steps 4 to 6: the bag hung and filled ---------------------------------------------------

void KR_IntravenousScene::moveYanShuiDai(TZTouchableSprite* tool) {
    if (!isStepPending(kDripBag)) return;
    // The bag (with its line) keeps its lower end at the floor.
    const float highest = tool->getContentSize().height * tool->getAnchorPoint().y;
    // At scale 1 this height puts the picture's lower edge exactly on the bottom of the layer.
    // With a picture 800 high and an anchor of about 0.929, the limit is about 743.
    if (tool->getPosition().y > highest) tool->setPositionY(highest);
    if (!isPointOnTarget(tool, anchorPointOf(tool), dropTarget)) return;
    tool->setTouchEnabled(false);
    changePrompt();
    removeIconPicture();
    // Goes by way of a point 14 higher and 16 further left on the stand than the drop point, so
    // the bag passes over the hook and settles down onto it.
    const eng::Vec2 hook = dripStand ? toToolLayer(dripStand, scaled(138, 840)) : dropTarget->getPosition();
    tool->runAction(eng::Sequence::create(
        eng::MoveTo::create(0.3f, hook), eng::MoveTo::create(0.3f, dropTarget->getPosition()),
        eng::CallFuncN::create(this, ENG_CALLFUNCN(KR_IntravenousScene::yanShuiDaiMoveEndCallBack))));
}

void KR_IntravenousScene::yanShuiDaiMoveEndCallBack(eng::Node*) {
    if (!dripBag || !dripStand) return;
    // retain keeps the bag alive between leaving one parent and joining the other. Removal without
    // cleanup matters because this runs from the bag's own action sequence.
    dripBag->retain();
    dripBag->removeFromParentAndCleanup(false);
    dripStand->addChild(dripBag, 1);
    dripBag->release();
    dripBag->setPosition(scaled(154, 820));
    setPicture(dripBag, "diaozhen3.png");
    // The syringe's own step is long over, so no step change would wake it; it is switched on here
    // by hand. The bag's step stays open until the bag is filled and the second set of tools has
    // arrived.
    setToolStatus(true, syringe);
    showPrompt(syringe);
}

void KR_IntravenousScene::moveCuZhenGuanToYanShuiDai(TZTouchableSprite* tool) {
    // Tests the top centre of the syringe, the end that goes into the bag; applyPickUpPose has
    // turned it upright by now.
    if (plungerMode != kFilled || !isPointOnTarget(tool, anchorPointOf(tool), dropTarget)) return;
    tool->setTouchEnabled(false);
    changePrompt();
    removeIconPicture();
    tool->runAction(eng::Sequence::create(
        eng::MoveTo::create(0.3f, dropTarget->getPosition()),
        eng::CallFuncN::create(this, ENG_CALLFUNCN(KR_IntravenousScene::cuZhenGuanMoveToYanShuiDaiMidCallback))));
}

void KR_IntravenousScene::cuZhenGuanMoveToYanShuiDaiMidCallback(eng::Node*) {
    if (!syringe || !dripBag) return;
    syringe->retain();
    syringe->removeFromParentAndCleanup(false);
    // Depth -1 draws the syringe behind the bag, so its upper end vanishes into it during the 50
    // point push. As a child of the bag it now uses the bag's coordinates, also on its way out.
    dripBag->addChild(syringe, -1);
    syringe->release();
    syringe->setPosition(scaled(170, 609));
    syringe->runAction(eng::Sequence::create(
        eng::MoveBy::create(0.3f, scaled(0, 50)),
        eng::CallFuncN::create(this, ENG_CALLFUNCN(KR_IntravenousScene::cuZhenGuanMoveEndCallback))));
}

void KR_IntravenousScene::plungerPushedIn() {
    // Stops the bubbles at once, without waiting for the finger to lift, as the plunger is
    // switched off right under it.
    stopBubbles();
    if (plunger) plunger->setTouchEnabled(false);
    if (fillBar) fillBar->setPercentage(0);
    plungerMode = kEmptied;
    if (plungerArrow) {
        plungerArrow->setVisible(false);
        plungerArrow->stopAllActions();
    }
    if (syringe && syringe->getParent() && bodyLayer) {
        const eng::Size size = syringe->getContentSize();
        // The exit lies two syringe widths left of and one height below the body layer's corner,
        // converted to the bag's coordinates because the bag is the syringe's parent now.
        const eng::Vec2 away = syringe->getParent()->convertToNodeSpace(
            bodyLayer->convertToWorldSpace(eng::Vec2(-2 * size.width, -size.height)));
        syringe->runAction(eng::Sequence::create(
            eng::DelayTime::create(0.3f), eng::MoveBy::create(0.3f, scaled(0, -50)), eng::MoveTo::create(0.5f, away),
            eng::CallFuncN::create(this, ENG_CALLFUNCN(KR_IntravenousScene::toolMoveOutScreenCallBack))));
    }
    // The second set of tools slides onto the shelf.
    if (cotton)
        cotton->runAction(eng::Sequence::create(eng::DelayTime::create(1.0f), eng::MoveTo::create(0.3f, homeAt(kCotton))));
    if (needle)
        needle->runAction(eng::Sequence::create(eng::DelayTime::create(1.0f), eng::MoveTo::create(0.3f, homeAt(kNeedle))));
    // The three tools take the same 1.3 s, so the tape's callback alone can speak for all of them.
    // It ends the bag's step, and only then does onTouchesBegan accept taps on the vein.
    if (tape)
        tape->runAction(eng::Sequence::create(
            eng::DelayTime::create(1.0f), eng::MoveTo::create(0.3f, homeAt(kTape)),
            eng::CallFuncN::create(this, ENG_CALLFUNCN(KR_IntravenousScene::secondPageToolsDisplayEndCallBack))));
}

void KR_IntravenousScene::secondPageToolsDisplayEndCallBack(eng::Node*) { afterMovetooTarget(dripBag); }

void KR_IntravenousScene::stopBubbles() {
    bubbling = false;
    unschedule(ENG_SCHEDULE(KR_IntravenousScene::playZhuSheQiPaoAnimation));
}

// A bubble lives 1 s and the timer fires every 0.8 s, so bursts overlap slightly into a steady
// stream while the plunger is held. Each bubble goes through the fade-out callback at its end.
void KR_IntravenousScene::playZhuSheQiPaoAnimation(float) {
    if (!dripBag) return;
    eng::Random& random = eng::Random::getInstance();
    for (int i = 0; i < 4; ++i) {
        eng::Sprite* bubble = makeSprite("qipao.png");
        if (!bubble) return;
        // The remainders give x from 160 to 179, a scale from 0.30 to 0.49, a drift of 30 to 44 to
        // the left and a rise of 60 to 79. For example r1 = 25 leaves 5 and puts the bubble at x
        // 165.
        const int r1 = random.rand31(), r2 = random.rand31(), r3 = random.rand31(), r4 = random.rand31();
        bubble->setPosition(eng::Vec2((170 + (r1 % 20 - 10)) * sizeScale, 680 * sizeScale));
        bubble->setScale((r2 % 20 + 30) * 0.01f);
        dripBag->addChild(bubble);
        bubble->runAction(eng::Sequence::create(
            eng::MoveBy::create(0.8f, eng::Vec2((-(r3 % 15) - 30) * sizeScale, (r4 % 20 + 60) * sizeScale)),
            eng::FadeOut::create(0.2f),
            eng::CallFuncN::create(this, ENG_CALLFUNCN(KR_TreatmentSceneFrame::spriteFadeOutEndCallBack))));
    }
}

// --- step 7: taps on the arm ---------------------------------------------------------------

void KR_IntravenousScene::onTouchesBegan(const eng::TouchSet& touches) {
    // Taps count only between the arrival of the second set of tools and the third hit on the
    // vein; touches at other times fall through here.
    if (!isStepPending(kCotton) || isStepPending(kDripBag) || tapState != kWaitingForTaps) return;
    if (!armSprite || !veinSprite) return;
    // Converted to the arm's coordinates because the vein's box is given in those of its parent.
    // The box counts even while the vein is still transparent, and a tap beside it adds nothing.
    const eng::Vec2 inArm = VXUtilities::getLocationByTouchesInNode(touches, armSprite);
    if (!veinSprite->getBoundingBox().containsPoint(inArm)) return;
    ++tapCount;
    if (tapCount == 1) {
        veinSprite->runAction(eng::FadeTo::create(0.3f, 85));
    } else if (tapCount == 2) {
        veinSprite->runAction(eng::FadeTo::create(0.3f, 170));
    } else {
        // Set at once and not at the end of the fade, so a quick fourth tap cannot start the
        // sequence again. The taps raise the opacity in thirds of 255: 85, 170, 255.
        tapState = kVeinFadingIn;
        veinSprite->runAction(eng::Sequence::create(
            eng::FadeTo::create(0.1f, 255),
            eng::CallFuncN::create(this, ENG_CALLFUNCN(KR_IntravenousScene::xueGuanYinFadeInCallBack))));
        setToolStatus(true, cotton);
        changePrompt();
        showPrompt(cotton);  // no finger while the vein comes up
    }
}

void KR_IntravenousScene::xueGuanYinFadeInCallBack(eng::Node*) {
    tapState = kVeinShown;
    // A cotton already on its way to the vein stays off.
    if (cotton && isStepPending(kCotton) && !cottonPlaced) cotton->setTouchEnabled(true);
    if (!armSprite || !veinSprite || veinMarkSprite) return;
    // Laid exactly over the vein with the same anchor and place. Its depth of 3 is above the 2
    // that the needle gets in the arm, so the needle goes in beneath this picture.
    if ((veinMarkSprite = makeSprite(patientPicture("rw%d_gb2_2.png")))) {
        veinMarkSprite->setAnchorPoint(veinSprite->getAnchorPoint());
        veinMarkSprite->setPosition(veinSprite->getPosition());
        armSprite->addChild(veinMarkSprite, 3);
    }
}

// --- steps 8 to 10: cotton, needle, tape -----------------------------------------------------

void KR_IntravenousScene::moveYaoMian(TZTouchableSprite* tool) {
    // cottonPlaced lets the wipe start only once and tells xueGuanYinFadeInCallBack not to switch
    // the cotton back on. Prompt and help picture are cleared on arrival, in
    // toolMoveToTargetCallback, for cotton, needle and tape alike.
    if (!isStepPending(kCotton) || cottonPlaced || !isPointOnTarget(tool, anchorPointOf(tool), dropTarget)) return;
    cottonPlaced = true;
    tool->setTouchEnabled(false);
    dropTarget->setVisible(false);
    tool->runAction(eng::Sequence::create(
        eng::MoveTo::create(0.2f, dropTargetIn(tool->getParent())),
        eng::CallFuncN::create(this, ENG_CALLFUNCN(KR_IntravenousScene::toolMoveToTargetCallback))));
}

void KR_IntravenousScene::moveZhuShe(TZTouchableSprite* tool) {
    if (!isStepPending(kNeedle) || isStepPending(kCotton)) return;
    const float highest = 0.9f * tool->getContentSize().height;
    // Keeps the needle's long picture low enough that its lower end stays off screen. With the
    // anchor at about 0.985 and scale 1, a picture 1000 high is stopped at 900 and still reaches
    // 85 points below the edge.
    if (tool->getPosition().y > highest) tool->setPositionY(highest);
    if (!isPointOnTarget(tool, anchorPointOf(tool), dropTarget)) return;
    tool->setTouchEnabled(false);
    dropTarget->setVisible(false);
    // Reaches the vein first and then turns to this patient's angle, so the final push in
    // toolMoveToTargetCallback starts from the right pose. The row index relies on the clamp in
    // initBody.
    tool->runAction(eng::Sequence::create(
        eng::MoveTo::create(0.2f, dropTargetIn(tool->getParent())),
        eng::RotateTo::create(0.3f, kPlacements[patientIndex - 1].needleAngle),
        eng::CallFuncN::create(this, ENG_CALLFUNCN(KR_IntravenousScene::toolMoveToTargetCallback))));
}

void KR_IntravenousScene::moveJiaoBu(TZTouchableSprite* tool) {
    if (!isStepPending(kTape) || isStepPending(kNeedle) || !isPointOnTarget(tool, anchorPointOf(tool), dropTarget))
        return;
    tool->setTouchEnabled(false);
    dropTarget->setVisible(false);
    tool->runAction(eng::Sequence::create(
        eng::MoveTo::create(0.2f, dropTargetIn(tool->getParent())),
        eng::CallFuncN::create(this, ENG_CALLFUNCN(KR_IntravenousScene::toolMoveToTargetCallback))));
}

void KR_IntravenousScene::toolMoveToTargetCallback(eng::Node* node) {
    if (!node) return;
    changePrompt();
    removeIconPicture();
    if (node == cotton) {
        eng::Sprite* mark = patientSprite ? makeSprite("yaomian3.png") : nullptr;
        if (mark) {
            // No member keeps this mark, so the tag is how niaoZhongTimeEndCallBack finds it to
            // take it away.
            mark->setTag(kSwabMarkTag);
            mark->setOpacity(0);
            mark->setPosition(dropTargetIn(patientSprite));
            patientSprite->addChild(mark, 1);
        }
        // a and b set the slanting strokes: at sizeScale 1 about 42.5 across and 48.8 up or down,
        // first half a stroke out, then three full ones. Turn and strokes take 0.3 + 0.2 + 3 * 0.4
        // = 1.7 s, the same as the mark's 0.3 s delay and 1.4 s fade; change both together.
        const float a = 85 * sizeScale * 0.5f, b = 69 * sizeScale * 0.707f;
        cotton->runAction(eng::Sequence::create(
            eng::RotateTo::create(0.3f, -135.0f), eng::MoveBy::create(0.2f, eng::Vec2(-a, b)),
            eng::MoveBy::create(0.4f, eng::Vec2(2 * a, -2 * b)), eng::MoveBy::create(0.4f, eng::Vec2(-2 * a, 2 * b)),
            eng::MoveBy::create(0.4f, eng::Vec2(2 * a, -2 * b))));
        // The mark's fade ends with the wipe; without a mark the scene keeps the time.
        eng::FiniteTimeAction* fade =
            mark ? static_cast<eng::FiniteTimeAction*>(eng::FadeIn::create(1.4f)) : eng::DelayTime::create(1.4f);
        (mark ? static_cast<eng::Node*>(mark) : this)
            ->runAction(eng::Sequence::create(
                eng::DelayTime::create(0.3f), fade,
                eng::CallFuncN::create(this, ENG_CALLFUNCN(KR_IntravenousScene::yaoShuiYinFadeInCallBack))));
    } else if (node == needle) {
        // Without an arm there is nothing to push into, so the step is finished directly and the
        // treatment can go on.
        if (!armSprite) {
            zhuSheOkCallBack(needle);
            return;
        }
        // Into the arm, where it stays on screen as it was.
        const eng::Vec2 world = needle->getParent()->convertToWorldSpace(needle->getPosition());
        const float oldScale = worldScaleOf(needle->getParent());
        needle->retain();
        needle->removeFromParentAndCleanup(false);  // its actions go on
        armSprite->addChild(needle, 2);
        needle->release();
        needle->setPosition(armSprite->convertToNodeSpace(world));
        const float newScale = worldScaleOf(armSprite);
        // Cancels the difference between the two parents so the needle does not change size on
        // screen. If the tool layer has scale 1 and the arm sits under the chair's 0.8, a needle
        // at 1.0 becomes 1.25.
        if (newScale > 0) needle->setScale(needle->getScale() * oldScale / newScale);
        needle->runAction(eng::Sequence::create(
            eng::MoveBy::create(0.2f, scaled(kPlacements[patientIndex - 1].needleOffset)),
            eng::CallFuncN::create(this, ENG_CALLFUNCN(KR_IntravenousScene::zhuSheOkCallBack))));
    } else if (node == tape) {
        mianQianPlateOpen();
    }
}

void KR_IntravenousScene::yaoShuiYinFadeInCallBack(eng::Node*) {
    if (!cotton) return;
    // Leaves on the left, where it came from. The shared desk callback at the end reports the
    // cotton's step and removes it.
    cotton->runAction(eng::Sequence::create(
        eng::MoveTo::create(0.3f, eng::Vec2(-2 * cotton->getContentSize().width, designSize.height * 0.15f)),
        eng::CallFuncN::create(this, ENG_CALLFUNCN(KR_IntravenousScene::toolMoveToDeskCallback))));
}

void KR_IntravenousScene::zhuSheOkCallBack(eng::Node*) {
    // The pain ends before the step is reported. The needle itself stays in the arm, and its
    // pointer stays valid, until the infusion is over.
    boyupdateLook();
    afterMovetooTarget(needle);
}

// --- the infusion clock ----------------------------------------------------------------------

void KR_IntravenousScene::initClock() {
    const float W = designSize.width, H = designSize.height;
    if (toolLayer && !toolLayer->getChildByTag(kClockTag)) {
        eng::Sprite* face = makeSprite("psqc_kx_clock_1.png");
        if (face) {
            face->setPosition(eng::Vec2(0.5f * W, 2.5f * H));
            face->setTag(kClockTag);
            toolLayer->addChild(face, 11);
            // The clock needs 0.5 s to come down from above the screen while its hand is already
            // turning. The two turns take 2 s in all, so the clock is in place after the first
            // half turn.
            face->runAction(eng::MoveTo::create(0.5f, eng::Vec2(0.8f * W, 0.6f * H)));
        }
        eng::Sprite* hand = face ? makeSprite("psqc_kx_clock_2.png") : nullptr;
        if (hand) {
            hand->setPosition(centreOf(face));
            hand->setTag(kClockHandTag);
            face->addChild(hand, 1);
        }
        // The hand's two turns time the infusion; without a clock the scene
        // keeps the time itself.
        (hand ? static_cast<eng::Node*>(hand) : this)
            ->runAction(eng::Sequence::create(
                hand ? static_cast<eng::FiniteTimeAction*>(eng::RotateBy::create(2.0f, 720.0f))
                     : eng::DelayTime::create(2.0f),
                eng::CallFuncN::create(this, ENG_CALLFUNCN(KR_IntravenousScene::niaoZhongTimeEndCallBack))));
    }
    // Buttons and taps are switched off for the infusion, so nothing can interrupt the timed
    // movements that follow.
    if (topToolBar) topToolBar->setAllButtonTouchEnable(false);
    if (giftButton) giftButton->setEnabled(false);
    setTouchEnabled(false);
}

void KR_IntravenousScene::niaoZhongTimeEndCallBack(eng::Node*) {
    const float W = designSize.width, H = designSize.height;
    if (eng::Node* face = toolLayer ? toolLayer->getChildByTag(kClockTag) : nullptr)
        face->runAction(eng::MoveTo::create(0.5f, eng::Vec2(0.5f * W, 1.5f * H)));  // off the top, kept
    if (patientSprite)
        if (eng::Node* mark = patientSprite->getChildByTag(kSwabMarkTag)) mark->removeFromParentAndCleanup(true);
    // The tape's height is used for both exits, to end below the lower edge. The needle draws back
    // for 0.2 s while tape and vein pictures wait the same time; then all of them leave within 0.3
    // s and are gone after 0.5 s.
    const float tapeHeight = tape ? tape->getContentSize().height : 0.0f;
    if (needle)
        needle->runAction(eng::Sequence::create(
            eng::MoveBy::create(0.2f, scaled(20, -10)), eng::MoveTo::create(0.3f, eng::Vec2(1.2f * W, -tapeHeight)),
            eng::CallFuncN::create(this, ENG_CALLFUNCN(KR_IntravenousScene::toolMoveOutScreenCallBack))));
    if (tape)
        tape->runAction(eng::Sequence::create(
            eng::DelayTime::create(0.2f), eng::MoveTo::create(0.3f, eng::Vec2(1.2f * W, -tapeHeight)),
            eng::CallFuncN::create(this, ENG_CALLFUNCN(KR_IntravenousScene::toolMoveOutScreenCallBack))));
    for (eng::Sprite* vein : {veinSprite, veinMarkSprite})
        if (vein)
            vein->runAction(eng::Sequence::create(
                eng::DelayTime::create(0.2f), eng::FadeOut::create(0.3f),
                eng::CallFuncN::create(this, ENG_CALLFUNCN(KR_IntravenousScene::veinFadeOutEndCallBack))));
}

void KR_IntravenousScene::veinFadeOutEndCallBack(eng::Node* node) {
    if (!node) return;
    // The pointer is dropped before the node is handed to the fade-out callback, so later null
    // tests on the vein, as in promptPoints and onTouchesBegan, do not meet a node that has gone.
    if (node == veinSprite) veinSprite = nullptr;
    if (node == veinMarkSprite) veinMarkSprite = nullptr;
    spriteFadeOutEndCallBack(node);
}
