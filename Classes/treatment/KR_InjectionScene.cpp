/*
 * Runs a blood draw as a fixed chain of steps, held in step and advanced by dragging tools and
 * tapping. moveTool hands a dragged tool to its handler; once hits finds it over its target, the
 * handler locks the tool and starts an action sequence, whose closing callbacks set the next step
 * and light the next tool. Within a step tourniquetState, tubeState and a few flags decide what a
 * tap means. The last step pushes KR_BloodTestScene, and coming back from it ends the visit in
 * onEnter. A callback that is left out of a sequence therefore stalls the room.
 */
#include "treatment/KR_InjectionScene.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "eng/Actions.h"
#include "eng/Animation.h"
#include "eng/Director.h"
#include "eng/Log.h"
#include "eng/Random.h"
#include "eng/Settings.h"
#include "eng/Sound.h"
#include "eng/SpriteFrame.h"
#include "kit/base/VXUtilities.h"
#include "shell/Globals.h"
#include "state/GameSharedService.h"
#include "treatment/KR_BloodTestScene.h"

namespace {

// A free function because it feeds the base class constructor: at that time no member of the scene
// exists yet, so it must use constants only.
KR_TreatmentFrameValues injectionValues() {
    KR_TreatmentFrameValues values;
    values.analyticsEvent = "KR_InjectionScene";
    values.stepCount = 1;  // the room counts its steps itself
    values.passedCode = 3;
    values.passedKey = "LEVEL_3_PASSED";
    values.heldScale = 1.0f;
    values.hasStylePanel = true;
    values.stylePicture = "mq%d.png";
    values.stylePressedPicture = "mq%d_1.png";
    values.unlockKey = "mq%d_UNLOCK_KEY";
    values.firstStyleNumber = 0;
    values.padlockTag = KR_InjectionScene::kPadlockTag;
    values.padlockPlace = eng::Vec2(0.55f, 0.2f);
    values.itemStartX = 40.0f;
    values.itemSpacing = 0.93f;
    values.itemScaleX = 0.9f;
    values.toolbarButtonsAfterClose = true;
    values.giftEnabledAfterClose = true;
    values.hasSpareLayer = false;
    values.toolBarZ = 10;
    values.effectZ = 11;
    values.backgroundPicture = "bj0.png";
    return values;
}

float s() { return sizeScale; }

// Turns fractions of a node's unscaled size into a point in its own space: (0.75, 0.71) on a 200
// by 100 node is (150, 71). A null node gives (0, 0).
eng::Vec2 fractionOf(const eng::Node* node, float fx, float fy) {
    const eng::Size size = node ? node->getContentSize() : eng::Size(0, 0);
    return eng::Vec2(fx * size.width, fy * size.height);
}

// The per-patient places, rows 1 to 4 (index 0 unused).
struct Fraction {
    float x, y;
};
// This and the tables below are read with layoutRow() as the index and have five entries, so the
// row must stay within 0 to 4.
constexpr float kPunctureX[] = {0, 0.53f, 0.57f, 0.57f, 0.47f};
constexpr Fraction kFingerOnArm[] = {{0, 0}, {0.75f, 0.71f}, {0.75f, 0.69f}, {0.75f, 0.73f}, {0.76f, 0.65f}};
constexpr Fraction kArrowOnArm[] = {{0, 0}, {0.6f, 0.92f}, {0.64f, 0.88f}, {0.6f, 0.92f}, {0.63f, 0.875f}};
// Fills a progress bar from 0 to 100 % over its duration.
class FillBar : public eng::ActionInterval {
public:
    static FillBar* create(float seconds) { return eng::createAutoreleased<FillBar>(seconds); }
    bool init(float seconds) { return initWithDuration(seconds); }
    // t runs from 0 to 1, so a quarter of the way in the bar stands at 25. On a target that isn't
    // a progress bar the action just lets its time pass.
    void update(float t) override {
        if (auto* bar = dynamic_cast<eng::ProgressBar*>(getTarget())) bar->setPercentage(100 * t);
    }
    FillBar* clone() const override { return create(getDuration()); }
};

constexpr float kNeedleOnArmX[] = {0, 0.75f, 0.75f, 0.75f, 0.74f};
// Points on veinOverlay2: the needle first moves to its kNeedleA point and then slides for a
// second to its kNeedleB point.
constexpr Fraction kNeedleA[] = {{0, 0}, {0.4f, 0.3f}, {0.42f, 0.3f}, {0.42f, 0.3f}, {0.39f, 0.3f}};
constexpr Fraction kNeedleB[] = {{0, 0}, {0.6f, 0.73f}, {0.62f, 0.65f}, {0.62f, 0.7f}, {0.59f, 0.73f}};

}  // namespace

KR_InjectionScene::KR_InjectionScene() : KR_TreatmentSceneFrame(injectionValues()) {}

eng::Scene* KR_InjectionScene::scene() { return assembleScene(create()); }

// --- helpers -------------------------------------------------------------------------

std::string KR_InjectionScene::patientPicture(const char* pattern) const {
    // The pattern must hold exactly one %d: "rw%d_zc.png" becomes "rw3_zc.png" for patient 3. A
    // name of 64 characters or more would be cut off.
    char file[64];
    std::snprintf(file, sizeof file, pattern, patientIndex);
    return file;
}

eng::Vec2 KR_InjectionScene::worldPointOf(const eng::Node* node, float fx, float fy) {
    return node ? node->convertToWorldSpace(fractionOf(node, fx, fy)) : eng::Vec2(0, 0);
}

// Tools live in toolLayer while arm, microscope and patient hang in other nodes with their own
// scale, so a point has to go through world space before the two can be compared. Without a node
// or layer the point comes back unchanged.
eng::Vec2 KR_InjectionScene::toToolLayer(const eng::Node* node, const eng::Vec2& pointInNode) const {
    if (!node || !toolLayer) return pointInNode;
    return toolLayer->convertToNodeSpace(node->convertToWorldSpace(pointInNode));
}

eng::Vec2 KR_InjectionScene::toolLayerPointOf(const eng::Node* node, float fx, float fy) const {
    return toToolLayer(node, fractionOf(node, fx, fy));
}

// The rectangle is given in fractions of the target: 0.6, 0.6, 0.4, 0.4 on a 200 by 100 node
// covers x 120 to 200 and y 60 to 100, edges included. Values below 0 or sums above 1 make the
// zone reach beyond the picture.
bool KR_InjectionScene::hits(const eng::Vec2& pointInToolLayer, const eng::Node* target, float x, float y, float w,
                             float h) const {
    if (!target || !toolLayer) return false;
    const eng::Vec2 local = target->convertToNodeSpace(toolLayer->convertToWorldSpace(pointInToolLayer));
    const eng::Size size = target->getContentSize();
    const float left = x * size.width, bottom = y * size.height;
    return local.x >= left && local.x <= left + w * size.width && local.y >= bottom &&
           local.y <= bottom + h * size.height;
}

// Undoes the dimmed, locked state in which later tools are created. Null does nothing, so a step
// can change even when its tool picture was missing.
void KR_InjectionScene::activate(TZTouchableSprite* tool) {
    if (!tool) return;
    playToolAnimation(tool);
    tool->setTouchEnabled(true);
    tool->setColor(kLit);
}

// The anchor does double duty: it lands on home, and it is the point that getPosition reports when
// the drag handlers test a tool against its target. Changing it shifts the spot with which a tool
// touches.
TZTouchableSprite* KR_InjectionScene::makeTool(const char* file, const eng::Vec2& anchor, int z,
                                               const eng::Vec2& home) {
    TZTouchableSprite* tool = TZTouchableSprite::spriteWithFileName(file);
    if (!tool) {
        ENG_WARN("blood draw: no tool picture '%s'", file);
        return nullptr;
    }
    tool->setDelegate(this);
    tool->setAnchorPoint(anchor);
    tool->setPosition(home);
    toolLayer->addChild(tool, z);
    return tool;
}

void KR_InjectionScene::moveHome(TZTouchableSprite* tool, const eng::Vec2& home) {
    tool->runAction(eng::MoveTo::create(0.2f, home));
}

// --- set-up ------------------------------------------------------------------------

bool KR_InjectionScene::init() {
    step = 1;
    patCount = 0;
    tourniquetPlaced = false;
    tourniquetTipShown = false;
    tourniquetLoosened = false;
    veinReady = false;
    viewerVisited = false;
    tourniquetState = kTourniquetOff;
    tubeState = kTubeWaiting;
    guideMark = nullptr;
    if (!KR_TreatmentSceneFrame::init()) return false;
    // The taps are taken only while one is awaited.
    setTouchEnabled(false);
    if (giftButton && giftButton->getParent()) {
        const eng::Size size = giftButton->getContentSize();
        giftButton->getParent()->setPosition(eng::Vec2(size.width / 2, 200 * s() + size.height / 2));
    }
    return true;
}

// The blink needs faceSprite from initBody, so with the body not yet built the face would stay
// still.
void KR_InjectionScene::initTool() {
    initTool1();
    playZhaYanAnimation();
}

// Builds a tree in which a missing parent ends the work: no chair means no patient, and no patient
// means no arm. Later code finds those fields null and skips its part.
void KR_InjectionScene::initBody() {
    const float W = designSize.width;
    const int requested = GameSharedService::getGameInstance()->patientIndex;
    // A stored index outside 1 to 4, such as 0 or 5, becomes patient 4, which keeps picture names
    // and table rows in range.
    patientIndex = requested >= 1 && requested <= 4 ? requested : 4;
    const int row = layoutRow();
    if ((bodyNode = eng::Node::create())) {
        bodyNode->setAnchorPoint(eng::Vec2(0, 0));
        bodyNode->setPosition(eng::Vec2(0, 0));
        bodyLayer->addChild(bodyNode, 1);
    }
    eng::Sprite* chair = bodyNode ? makeSprite("yizi.png") : nullptr;
    if (!chair) return;
    chair->setAnchorPoint(eng::Vec2(0.5f, 0));
    chair->setPosition(eng::Vec2(0.75f * W, 280 * s()));
    bodyNode->addChild(chair);

    if (!(patientSprite = makeSprite(patientPicture("rw%d.png")))) return;
    patientSprite->setAnchorPoint(eng::Vec2(0.5f, 0));
    patientSprite->setPosition(eng::Vec2(0.5f * chair->getContentSize().width, 100 * s()));
    // Patient 1 is shown smaller, and the scale carries over to table, arm, face and microscope,
    // which are its children; didStartMovingSprite gives the tourniquet the same 0.91.
    if (patientIndex == 1) patientSprite->setScale(0.91f);
    chair->addChild(patientSprite);
    const eng::Size patient = patientSprite->getContentSize();
    const float pH = patient.height;

    if (eng::Sprite* table = makeSprite("zhuozi.png")) {
        table->setAnchorPoint(eng::Vec2(0.55f, 1));
        table->setPosition(eng::Vec2(0.5f * patient.width, 30 * s()));
        patientSprite->addChild(table, 0);
    }
    if ((armSprite = makeSprite(patientPicture("rw%d_gb3.png")))) {
        armSprite->setAnchorPoint(eng::Vec2(1, 1));
        static constexpr Fraction kArm[] = {{0, 0}, {146, 420}, {183, 355}, {131, 365}, {161, 383}};
        // Offsets are counted from the patient's top left corner, while y grows upward, hence the
        // subtraction from pH. The anchor makes this the place of the arm's top right corner.
        armSprite->setPosition(eng::Vec2(kArm[row].x * s(), pH - kArm[row].y * s()));
        patientSprite->addChild(armSprite, 3);
    }
    if ((faceSprite = makeSprite(patientPicture("rw%d_zc.png")))) {
        faceSprite->setAnchorPoint(eng::Vec2(1, 0));
        const eng::Size face = faceSprite->getContentSize();
        eng::Vec2 place;
        // Row 1 names the bottom right corner directly. The other rows name the left and top edges
        // and add the picture's size: in row 2 with s() = 1, pH = 600 and a 100 by 80 face, the
        // corner is (214, 376).
        switch (row) {
            case 1: place = eng::Vec2(342 * s(), pH - 382 * s()); break;
            case 2: place = eng::Vec2(114 * s() + face.width, pH - 144 * s() - face.height); break;
            case 3: place = eng::Vec2(126 * s() + face.width, pH - 85 * s() - face.height); break;
            default: place = eng::Vec2(122 * s() + face.width, pH - 152 * s() - face.height); break;
        }
        faceSprite->setPosition(place);
        patientSprite->addChild(faceSprite, 0);
    }
    if ((microscope = makeSprite("xianweijing.png"))) {
        microscope->setPosition(eng::Vec2(0.7f * patient.width, 30 * s()));
        patientSprite->addChild(microscope, 4);
    }
    if (!armSprite) return;
    if (eng::Sprite* pad = makeSprite("dianzi.png")) {
        pad->setPosition(eng::Vec2(290 * s(), 280 * s()));
        pad->setScale(1.2f);
        armSprite->addChild(pad, -1);
    }

    veinOverlay1 = makeSprite(patientPicture("rw%d_gb3_1.png"));
    veinOverlay2 = makeSprite(patientPicture("rw%d_gb3_2.png"));
    // Both overlays sit at the point worked out from the first one's width.
    const float v1w = veinOverlay1 ? veinOverlay1->getContentSize().width : 0.0f;
    const float aH = armSprite->getContentSize().height;
    eng::Vec2 onArm;
    switch (row) {
        case 1: onArm = eng::Vec2(363 * s(), aH - 128 * s()); break;
        case 2: onArm = eng::Vec2(301 * s() + v1w, aH - 142 * s()); break;
        case 3: onArm = eng::Vec2(301 * s() + v1w, aH - 153 * s()); break;
        default: onArm = eng::Vec2(303 * s() + v1w, aH - 189 * s()); break;
    }
    // The overlays go in toolLayer and not on the arm, so that the needle at z 5 passes over the
    // first (z 2) and under the second (z 6). The point is converted once; moving the arm later
    // wouldn't carry them along.
    const eng::Vec2 veinPoint = toToolLayer(armSprite, onArm);
    if (veinOverlay1) {
        veinOverlay1->setAnchorPoint(eng::Vec2(1, 1));
        veinOverlay1->setPosition(veinPoint);
        veinOverlay1->setOpacity(0);
        toolLayer->addChild(veinOverlay1, 2);
    }
    if (veinOverlay2) {
        veinOverlay2->setAnchorPoint(eng::Vec2(1, 1));
        veinOverlay2->setPosition(veinPoint);
        veinOverlay2->setVisible(false);
        toolLayer->addChild(veinOverlay2, 6);
    }
    if ((punctureMark = makeSprite("zhengyan.png"))) {
        punctureMark->setPosition(veinOverlay1 ? toolLayerPointOf(veinOverlay1, kPunctureX[row], 0.5f) : veinPoint);
        // Kept in the layer at opacity 0, because the prompts for cotton, needle and swab already
        // use its place; it fades in when the needle is drawn out.
        punctureMark->setOpacity(0);
        toolLayer->addChild(punctureMark, 7);
    }
}

// Only the tourniquet can be picked up at first. The home positions here are repeated in
// didEndMovingSprite, which sends a dropped tool back, so the two must be changed together.
void KR_InjectionScene::initTool1() {
    const float W = designSize.width, H = designSize.height;
    if ((tray = makeSprite("p2.png"))) {
        tray->setAnchorPoint(eng::Vec2(0.5f, 0.15f));
        tray->setPosition(eng::Vec2(0.5f * W, 0));
        toolLayer->addChild(tray, 0);
    }
    if ((tourniquet = makeTool("yamai.png", eng::Vec2(0.68f, 0.34f), 7, eng::Vec2(0.26f * W, 0.1f * H)))) {
        tourniquet->setScale(0.7f);
        tourniquet->setTouchEnabled(true);
    }
    if ((alcoholCotton = makeTool("yaomian.png", eng::Vec2(0.4f, 0.9f), 7, eng::Vec2(0.5f * W, 0.16f * H)))) {
        alcoholCotton->setTouchEnabled(false);
        alcoholCotton->setColor(kDimmed);
    }
    if ((needle = makeTool("chouxuezhen1.png", eng::Vec2(0.43f, 0.97f), 5, eng::Vec2(0.8f * W, 0.2f * H)))) {
        needle->setTouchEnabled(false);
        needle->setColor(kDimmed);
    }
}

// Called at the end of the needle's slide, not at set-up. Step 4 begins even if neither picture
// loads.
void KR_InjectionScene::initTool2() {
    const float W = designSize.width, H = designSize.height;
    removeIconPicture();
    step = 4;
    if (!tube && (tube = makeTool("chouxueguan1.png", eng::Vec2(0.5f, 0.5f), 7, eng::Vec2(0.26f * W, 0.1f * H)))) {
        tube->setScale(0.67f);
        tube->setTouchEnabled(true);
        if (eng::Sprite* blood = makeSprite("chouxueguanxue.png")) {
            if ((tubeFill = eng::ProgressBar::create(blood))) {
                // Change rate (0, 1) lets only the height grow, and the midpoint at the bottom
                // edge makes the blood rise from below.
                tubeFill->setBarChangeRate(eng::Vec2(0, 1));
                tubeFill->setMidpoint(eng::Vec2(0.5f, 0));
                tubeFill->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
                tubeFill->setPosition(fractionOf(tube, 0.5f, 0.5f));
                tubeFill->setPercentage(0);
                tube->addChild(tubeFill, 1);
            }
        }
    }
    if (!swab && (swab = makeTool("mq.png", eng::Vec2(0.72f, 0.9f), 8, eng::Vec2(0.85f * W, 0.16f * H)))) {
        swab->setRotation(30);
        swab->setTouchEnabled(false);
        swab->setColor(kDimmed);
    }
}

void KR_InjectionScene::initTool3() {
    if (glassSlide) return;
    const float W = designSize.width, H = designSize.height;
    // Starts at 2.5 W, beyond the right edge, and slides in over 0.3 s. It can be grabbed on the
    // way, since didStartMovingSprite stops its actions.
    if ((glassSlide = makeTool("boli1.png", eng::Vec2(0.5f, 0.5f), 5, eng::Vec2(2.5f * W, 0.1f * H)))) {
        glassSlide->setTouchEnabled(true);
        glassSlide->runAction(eng::MoveTo::create(0.3f, eng::Vec2(0.5f * W, 0.1f * H)));
    }
}

// --- help pictures --------------------------------------------------------------------

std::string KR_InjectionScene::helpPictureFor(eng::Sprite* tool) const {
    // Tool fields that were never made are null too, so a null tool must be turned away before the
    // comparisons or it would match one of them.
    if (!tool) return "";
    if (tool == tourniquet) return "bangzhu1.png";
    if (tool == alcoholCotton) return "bangzhu2.png";
    if (tool == needle || tool == tube) return "bangzhu3.png";
    if (tool == swab) return "bangzhu5.png";
    if (tool == glassSlide) return "bangzhu25.png";
    return "";
}

// The left edge, under the top strip.
eng::Vec2 KR_InjectionScene::helpPicturePlace(const eng::Size& pictureSize) const {
    const float stripHeight = topStrip ? topStrip->getContentSize().height * topStrip->getScaleY() : 0.0f;
    return eng::Vec2(0.5f * pictureSize.width,
                     designSize.height - stripHeight - 100 * s() - 0.7f * pictureSize.height);
}

// --- guide marks --------------------------------------------------------------------

void KR_InjectionScene::blink(eng::Node* node) {
    node->runAction(eng::RepeatForever::create(eng::Sequence::create(
        eng::DelayTime::create(0.2f), eng::FadeIn::create(0.2f), eng::FadeOut::create(0.2f))));
}

eng::Sprite* KR_InjectionScene::placeGuideMark(const char* file, const eng::Vec2& where) {
    // The old mark goes first, so there is at most one, and none if the new picture can't be made.
    changePrompt();
    if (!toolLayer || !(guideMark = makeSprite(file))) return nullptr;
    guideMark->setRotation(0);
    guideMark->setPosition(where);
    toolLayer->addChild(guideMark, kGuideZ);
    return guideMark;
}

// Cleanup also stops the mark's endless actions. The field is cleared because other code reads a
// non-null guideMark as a mark on show.
void KR_InjectionScene::changePrompt() {
    if (!guideMark) return;
    guideMark->removeFromParentAndCleanup(true);
    guideMark = nullptr;
}

// Chooses the mark by tool and, for tourniquet and tube, by how far that tool has come. Fingers
// and most arrows are placed at the target point first and then shifted by part of their own size,
// which is known only once they exist.
void KR_InjectionScene::showPrompt(TZTouchableSprite* tool) {
    if (!tool || !toolLayer) return;
    const int row = layoutRow();
    if (tool == tourniquet) {
        // A mark on show is kept here, so a new one appears only after changePrompt.
        if (guideMark || !armSprite) return;
        const eng::Vec2 onArm = toolLayerPointOf(armSprite, kFingerOnArm[row].x, kFingerOnArm[row].y);
        eng::Sprite* finger = placeGuideMark("ui_shouzhi.png", onArm);
        if (!finger) return;
        const eng::Size size = finger->getContentSize();
        const eng::Vec2 at = onArm + eng::Vec2(0.5f * size.width, -0.35f * size.height);
        finger->setPosition(at);
        // Once the tourniquet is tight and the vein isn't fully raised, the finger taps instead of
        // blinking, which asks for the pats.
        if (tourniquetState == kTourniquetTight && !veinReady && tourniquetPlaced) {
            finger->runAction(eng::RepeatForever::create(eng::Sequence::create(
                eng::RotateBy::create(0.2f, -15.0f), eng::DelayTime::create(0.1f), eng::MoveTo::create(0.2f, at),
                eng::DelayTime::create(0.1f),
                eng::Spawn::create(eng::RotateTo::create(0.05f, 0.0f), eng::MoveTo::create(0.05f, at)),
                eng::DelayTime::create(0.1f))));
        } else {
            blink(finger);
        }
    } else if (tool == alcoholCotton || tool == needle || tool == swab) {
        if (tool == alcoholCotton && guideMark) return;
        if (!punctureMark) {
            changePrompt();
            return;
        }
        if (eng::Sprite* circle = placeGuideMark("zhengyan1.png", toolLayerPointOf(punctureMark, 0.5f, 0.5f)))
            blink(circle);
    } else if (tool == tube) {
        if (!needle) return;
        // A waiting tube gets an arrow for where it belongs. In the later tube states the moving
        // arrow stands for pulling off: first the tube, then, when MoveOutYaMaiDai calls, the
        // needle.
        if (tubeState == kTubeWaiting) {
            const eng::Vec2 onNeedle = toolLayerPointOf(needle, 0.86f, 0.22f);
            eng::Sprite* arrow = placeGuideMark("ui_jt 2.png", onNeedle);
            if (!arrow) return;
            const eng::Size size = arrow->getContentSize();
            arrow->setPosition(onNeedle + eng::Vec2(0.5f * size.width, -0.35f * size.height));
            blink(arrow);
        } else {
            const eng::Vec2 onNeedle = toolLayerPointOf(needle, 0.84f, 0.16f);
            eng::Sprite* arrow = placeGuideMark("jiantou_1.png", onNeedle);
            if (!arrow) return;
            const eng::Size size = arrow->getContentSize();
            arrow->setRotation(180);
            arrow->setPosition(onNeedle + eng::Vec2(0.5f * size.width, -0.5f * size.height));
            const float half = 0.5f * size.height;
            // Down, up, down, up by the same half height: the sum is zero, so the arrow doesn't
            // creep away over many rounds.
            arrow->runAction(eng::RepeatForever::create(eng::Sequence::create(
                eng::MoveBy::create(0.2f, eng::Vec2(0, -half)), eng::MoveBy::create(0.4f, eng::Vec2(0, half)),
                eng::MoveBy::create(0.4f, eng::Vec2(0, -half)), eng::MoveBy::create(0.4f, eng::Vec2(0, half)))));
        }
    } else if (tool == glassSlide) {
        if (!microscope) return;
        if (eng::Sprite* arrow = placeGuideMark("ui_jt 2.png", toolLayerPointOf(microscope, 0.36f, 0.42f))) {
            arrow->setScaleX(-1);
            blink(arrow);
        }
    }
}

// Serves twice: changeYaMaiStep uses it to ask for tightening, showYaMaiDaiTip to ask for
// loosening.
void KR_InjectionScene::showTightTip() {
    if (!armSprite) {
        changePrompt();
        return;
    }
    const int row = layoutRow();
    const eng::Vec2 onArm = toolLayerPointOf(armSprite, kArrowOnArm[row].x, kArrowOnArm[row].y);
    eng::Sprite* arrow = placeGuideMark("ui_jt 2.png", onArm);
    if (!arrow) return;
    const eng::Size size = arrow->getContentSize();
    arrow->setPosition(onArm + eng::Vec2(0.5f * size.width, -0.35f * size.height));
    arrow->runAction(eng::RepeatForever::create(eng::Sequence::create(
        eng::FadeIn::create(0.3f), eng::FadeOut::create(0.5f), eng::DelayTime::create(0.1f))));
}

// --- face ------------------------------------------------------------------------------

namespace {
// Missing pictures are left out of the sequence; only when none loads is the result null, and
// callers then start no animation.
eng::Animation* faceFrames(const std::vector<std::string>& files) {
    std::vector<eng::SpriteFrame*> frames;
    for (const std::string& file : files)
        if (eng::SpriteFrame* frame = eng::SpriteFrame::createWithFile(file)) frames.push_back(frame);
    if (frames.empty()) return nullptr;
    return eng::Animation::create(frames, 0.2f);
}
}  // namespace

void KR_InjectionScene::playZhaYanAnimation() {
    if (!faceSprite) return;
    faceSprite->stopAllActions();
    const std::string open = patientPicture("rw%d_zc.png");
    eng::Animation* frames = faceFrames({open, patientPicture("rw%d_zc1.png"), open});
    // A pause of 2, 3 or 4 seconds. It is drawn once per call, so one loop keeps the same rhythm
    // until the next call.
    const float pause = static_cast<float>(eng::Random::getInstance().lrand48() % 3 + 2);
    if (!frames) return;
    faceSprite->runAction(eng::RepeatForever::create(
        eng::Sequence::create(eng::Animate::create(frames, false), eng::DelayTime::create(pause))));
}

void KR_InjectionScene::playBoyTongKuAnimation() {
    if (!faceSprite) return;
    faceSprite->stopAllActions();
    if (eng::Animation* frames = faceFrames({patientPicture("rw%d_teng1.png"), patientPicture("rw%d_teng2.png")}))
        faceSprite->runAction(eng::RepeatForever::create(eng::Animate::create(frames, false)));
}

// The open-eyed picture is set before blinking starts because the stopped animation may have left
// a pain frame on the face.
void KR_InjectionScene::updateLook() {
    if (!faceSprite) return;
    faceSprite->stopAllActions();
    setPicture(faceSprite, patientPicture("rw%d_zc.png"));
    playZhaYanAnimation();
}

void KR_InjectionScene::showHappyFace() {
    if (!faceSprite) return;
    faceSprite->stopAllActions();
    setPicture(faceSprite, patientPicture("rw%d_gx.png"));
}

// --- drags ----------------------------------------------------------------------------

void KR_InjectionScene::didStartMovingSprite(TZTouchableSprite* tool) {
    if (!tool) return;
    replaceIconPicture(tool);
    tool->setScale(1.0f);
    // Ends a move home that is still running, which would otherwise pull the tool away from the
    // finger.
    tool->stopAllActions();
    showPrompt(tool);
    if (tool == tourniquet) {
        if (patientIndex == 1) tool->setScale(0.91f);
        setPicture(tool, patientIndex == 3 ? "rw3_ yamaidai1.png" : "yamainv1.png");
    } else if (tool == alcoholCotton || tool == swab) {
        tool->setRotation(-30);
    } else if (tool == needle) {
        playBoyTongKuAnimation();
        setPicture(tool, "chouxuezhen.png");
    } else if (tool == tube) {
        setPicture(tool, "chouxueguan2.png");
        tool->setScale(0.67f);
    } else if (tool == glassSlide) {
        setPicture(tool, "boli1.png");
    }
}

void KR_InjectionScene::didEndMovingSprite(TZTouchableSprite* tool) {
    if (!tool) return;
    removeIconPicture();
    const float W = designSize.width, H = designSize.height;
    switch (step) {
        case 1:
            // A tourniquet that lies on the arm must stay there; tourniquetPlaced, set in
            // moveYaMaiDai, tells that case apart from a missed drop.
            if (tool != tourniquet || tourniquetPlaced) return;
            changePrompt();
            tool->setScale(0.7f);
            moveHome(tool, eng::Vec2(0.26f * W, 0.1f * H));
            setPicture(tool, "yamai.png");
            return;
        case 2:
            tool->setRotation(0);
            changePrompt();
            moveHome(tool, eng::Vec2(0.5f * W, 0.16f * H));
            return;
        case 3:
            if (tool != needle) return;
            updateLook();
            changePrompt();
            moveHome(tool, eng::Vec2(0.8f * W, 0.2f * H));
            setPicture(tool, "chouxuezhen1.png");
            return;
        case 4:
            if (tool != tube) return;
            changePrompt();
            setPicture(tool, "chouxueguan1.png");
            moveHome(tool, eng::Vec2(0.26f * W, 0.1f * H));
            return;
        case 5:
            if (tool != swab) return;
            changePrompt();
            tool->setRotation(30);
            moveHome(tool, eng::Vec2(0.85f * W, 0.16f * H));
            return;
        default:
            changePrompt();
            moveHome(tool, eng::Vec2(0.5f * W, 0.1f * H));
            return;
    }
}

// Dispatch only: each handler checks its own target and returns without effect while the tool is
// elsewhere. A null tool can match a field that was never made, so the handlers also test for
// null.
void KR_InjectionScene::moveTool(TZTouchableSprite* tool) {
    if (tool == tourniquet)
        moveYaMaiDai(tool);
    else if (tool == alcoholCotton)
        moveYaoMian(tool);
    else if (tool == needle)
        moveZhenGuan(tool);
    else if (tool == tube)
        moveChouXueGuan(tool);
    else if (tool == swab)
        moveMianQian(tool);
    else if (tool == glassSlide)
        moveBoLiPian(tool);
}

// --- step 1: tourniquet and pats ---------------------------------------------------------

void KR_InjectionScene::moveYaMaiDai(TZTouchableSprite* tool) {
    if (!tool || !armSprite || !hits(tool->getPosition(), armSprite, 0.6f, 0.6f, 0.4f, 0.4f)) return;
    replaceIconPicture(tool);
    // Locked so that the same drag can't trigger this a second time.
    tool->setTouchEnabled(false);
    // The finger stays until the tighten arrow takes its place.
    const eng::Size size = tool->getContentSize();
    const float tw = size.width, th = size.height, aH = armSprite->getContentSize().height;
    // Row 1 with s() = 1, a 200 by 100 tourniquet and an arm 500 high: x = 399 - 64 = 335, y = 500
    // - 106 - 34 = 360. The point is on the arm and is converted below.
    eng::Vec2 onArm;
    switch (layoutRow()) {
        case 1: onArm = eng::Vec2(399 * s() - 0.32f * tw, aH - 106 * s() - 0.34f * th); break;
        case 2: onArm = eng::Vec2(450 * s() - 0.32f * tw, aH - 138 * s() - 0.38f * th); break;
        case 3: onArm = eng::Vec2(306 * s() + 0.32f * tw, aH - 84 * s() - 0.375f * th); break;
        default: onArm = eng::Vec2(452 * s() - 0.32f * tw, aH - 140 * s() - 0.34f * th); break;
    }
    tool->setPosition(toToolLayer(armSprite, onArm));
    tourniquetPlaced = true;
    tool->runAction(eng::Sequence::create(
        eng::DelayTime::create(0.1f), eng::CallFunc::create(this, ENG_CALLFUNC(KR_InjectionScene::changeYaMaiStep))));
}

// The state has to be kTourniquetLaid before taps are allowed, since tapAtStep1 ignores a tap on
// the tourniquet in other states.
void KR_InjectionScene::changeYaMaiStep() {
    tourniquetState = kTourniquetLaid;
    showTightTip();
    setTouchEnabled(true);
}

void KR_InjectionScene::tightYaMaiDaiCallBack() {
    if (tourniquet) {
        if (patientIndex == 3) tourniquet->setScale(0.88f);
        setPicture(tourniquet, "yamainv2.png");
    }
    // showPrompt reads this state to choose the tapping finger, so it is set before the call. The
    // old mark must be gone too, which tapAtStep1 sees to, or showPrompt would return at once.
    tourniquetState = kTourniquetTight;
    removeIconPicture();
    showPrompt(tourniquet);
    setTouchEnabled(true);
}

void KR_InjectionScene::onTouchesBegan(const eng::TouchSet& touches) {
    if (!toolLayer) return;
    const eng::Vec2 touch = VXUtilities::getLocationByTouchesInNode(touches, toolLayer);
    if (step == 1 && tourniquetPlaced)
        tapAtStep1(touch);
    else if (step == 4)
        tapAtStep4(touch);
}

void KR_InjectionScene::tapAtStep1(const eng::Vec2& touch) {
    if (hits(touch, tourniquet, 0.23f, 0.25f, 0.44f, 0.75f)) {
        if (tourniquetState != kTourniquetLaid) return;  // never a pat
        changePrompt();
        setTouchEnabled(false);
        tightYaMaiDaiCallBack();
        return;
    }
    if (!hits(touch, armSprite, 0.6f, 0.4f, 0.4f, 0.4f)) return;
    // The tap after the last counted pat moves the room on: if kPatsToRaise were 3, the fourth tap
    // on the arm would start step 2. Pats count even without an overlay, so a missing picture
    // doesn't stop the room.
    if (patCount < kPatsToRaise) {
        ++patCount;
        if (veinOverlay1) {
            // Added as int and capped before the cast; 250 + 20 would otherwise wrap in a uint8_t
            // to 14.
            const int opacity = std::min(255, veinOverlay1->getOpacity() + kOverlayStep);
            veinOverlay1->setOpacity(static_cast<uint8_t>(opacity));
            if (opacity == 255) veinReady = true;
        }
        return;
    }
    changePrompt();
    setTouchEnabled(false);
    if (veinOverlay2) veinOverlay2->setVisible(true);
    step = 2;
    activate(alcoholCotton);
}

// Three taps in order: pull the filled tube away, loosen the tourniquet, draw the needle out. The
// needle's part can be reached only after tourniquetLoosened is set.
void KR_InjectionScene::tapAtStep4(const eng::Vec2& touch) {
    if (!tourniquetLoosened) {
        if (!tourniquetTipShown && tubeState == kTubeFull) {
            if (!tube || !hits(touch, tube, -0.3f, -0.8f, 1.5f, 2.0f)) return;
            // Leaving kTubeFull makes a second tap skip this branch while the tube is still
            // moving.
            tubeState = kTubeLeaving;
            changePrompt();
            // The y of the second move is read now, before the first one runs, so the tube drops
            // by 150 * s() and then rises back to its old height on its way out to the left.
            tube->runAction(eng::Sequence::create(
                eng::MoveBy::create(0.2f, eng::Vec2(0, -150 * s())),
                eng::MoveTo::create(0.5f, eng::Vec2(-1.5f * designSize.width, tube->getPosition().y)),
                eng::CallFunc::create(this, ENG_CALLFUNC(KR_InjectionScene::showYaMaiDaiTip))));
            return;
        }
        if (!hits(touch, tourniquet, 0, 0, 1, 1)) return;
        changePrompt();
        showYaMaiDaiTip();
        return;
    }
    if (tubeState != kNeedleWaiting || !needle || !hits(touch, needle, 0, 0, 1.5f, 1)) return;
    tubeState = kNeedleOut;
    changePrompt();
    setTouchEnabled(false);
    updateLook();
    const eng::Vec2 out = veinOverlay2 ? toolLayerPointOf(veinOverlay2, 0.4f, 0.3f) : needle->getPosition();
    needle->runAction(eng::Sequence::create(
        eng::MoveTo::create(0.2f, out),
        eng::MoveTo::create(0.3f, eng::Vec2(-1.5f * designSize.width, needle->getPosition().y)),
        eng::CallFunc::create(this, ENG_CALLFUNC(KR_InjectionScene::showMianQianAnim))));
    if (punctureMark) punctureMark->runAction(eng::FadeIn::create(0.4f));
}

// --- step 2: alcohol cotton ------------------------------------------------------------------

void KR_InjectionScene::moveYaoMian(TZTouchableSprite* tool) {
    if (!tool || !armSprite || !hits(tool->getPosition(), armSprite, 0.7f, 0.6f, 0.3f, 0.15f)) return;
    replaceIconPicture(tool);
    tool->setTouchEnabled(false);
    changePrompt();
    const float aH = armSprite->getContentSize().height;
    const float tw = tourniquet ? tourniquet->getContentSize().width : 0.0f;
    const eng::Vec2 onArm = layoutRow() == 1   ? eng::Vec2(399 * s() - 0.32f * tw, aH - 180 * s())
                            : layoutRow() == 2 ? eng::Vec2(376 * s(), aH - 220 * s())
                                               : eng::Vec2(384 * s(), aH - 230 * s());
    tool->runAction(eng::Sequence::create(
        eng::MoveTo::create(0.2f, toToolLayer(armSprite, onArm)),
        eng::CallFuncN::create(this, ENG_CALLFUNCN(KR_InjectionScene::toolMoveToTargetCallback))));
}

// Second phase for cotton, needle and tube once they are in place; the node tells which. The
// cotton gets here through its action, needle and tube by a direct call.
void KR_InjectionScene::toolMoveToTargetCallback(eng::Node* node) {
    if (!node) return;
    if (node == alcoholCotton) {
        eng::Sprite* mark = armSprite ? makeSprite("yaomian2.png") : nullptr;
        eng::Size rub(0, 0);
        if (mark) {
            const float aH = armSprite->getContentSize().height;
            const eng::Vec2 onArm =
                layoutRow() == 1 ? eng::Vec2(310 * s(), aH - 240 * s()) : eng::Vec2(370 * s(), aH - 250 * s());
            mark->setRotation(30);
            mark->setTag(kAlcoholMarkTag);
            mark->setOpacity(0);
            mark->setScale(0.8f);
            mark->setPosition(toToolLayer(armSprite, onArm));
            toolLayer->addChild(mark, 8);
            rub = mark->getContentSize();
        }
        const eng::Vec2 half(0.5f * rub.width, 0.5f * rub.height);
        // The four moves add up to zero and take 0.2 + 0.4 + 0.4 + 0.4 = 1.4 s, the length of the
        // fade that runs beside them; change both together.
        alcoholCotton->runAction(eng::Sequence::create(eng::MoveBy::create(0.2f, -half), eng::MoveBy::create(0.4f, half),
                                                       eng::MoveBy::create(0.4f, -half),
                                                       eng::MoveBy::create(0.4f, half)));
        // Mark or no mark, something waits 1.4 s and then calls yaoShuiYinFadeInCallBack, because
        // step 3 depends on that call.
        eng::FiniteTimeAction* fade =
            mark ? static_cast<eng::FiniteTimeAction*>(eng::FadeIn::create(1.4f)) : eng::DelayTime::create(1.4f);
        (mark ? static_cast<eng::Node*>(mark) : static_cast<eng::Node*>(alcoholCotton))
            ->runAction(eng::Sequence::create(
                fade, eng::CallFuncN::create(this, ENG_CALLFUNCN(KR_InjectionScene::yaoShuiYinFadeInCallBack))));
    } else if (node == needle) {
        const int row = layoutRow();
        // Without the overlay both points are the needle's own place: it stays put for 1.2 s and
        // the step still ends in initTool2.
        const eng::Vec2 a = veinOverlay2 ? toolLayerPointOf(veinOverlay2, kNeedleA[row].x, kNeedleA[row].y)
                                         : needle->getPosition();
        const eng::Vec2 b = veinOverlay2 ? toolLayerPointOf(veinOverlay2, kNeedleB[row].x, kNeedleB[row].y)
                                         : needle->getPosition();
        needle->runAction(eng::Sequence::create(eng::MoveTo::create(0.2f, a), eng::MoveTo::create(1.0f, b),
                                                eng::CallFunc::create(this, ENG_CALLFUNC(KR_InjectionScene::initTool2))));
    } else if (node == tube) {
        if (!needle) return;
        // The y fractions are of the needle's height: on a needle 200 high the tube goes from 20
        // below its bottom edge to 10 above it.
        tube->runAction(eng::Sequence::create(
            eng::MoveTo::create(0.2f, toolLayerPointOf(needle, 0.86f, -0.1f)),
            eng::MoveTo::create(1.0f, toolLayerPointOf(needle, 0.86f, 0.05f)),
            eng::CallFunc::create(this, ENG_CALLFUNC(KR_InjectionScene::showChouXueAnim))));
    }
}

void KR_InjectionScene::yaoShuiYinFadeInCallBack(eng::Node*) {
    removeIconPicture();
    if (!alcoholCotton) return;
    alcoholCotton->runAction(eng::Sequence::create(
        eng::RotateTo::create(0.1f, 0.0f),
        eng::MoveTo::create(0.3f, eng::Vec2(-2 * designSize.width, 0.15f * designSize.height)),
        eng::CallFunc::create(this, ENG_CALLFUNC(KR_InjectionScene::showZhenGuanAnim))));
}

void KR_InjectionScene::showZhenGuanAnim() {
    step = 3;
    activate(needle);
}

// --- step 3: needle -----------------------------------------------------------------------------

void KR_InjectionScene::moveZhenGuan(TZTouchableSprite* tool) {
    if (!tool || !armSprite || !hits(tool->getPosition(), armSprite, 0.6f, 0.5f, 0.4f, 0.4f)) return;
    replaceIconPicture(tool);
    tool->setTouchEnabled(false);
    changePrompt();
    tool->setPosition(toolLayerPointOf(armSprite, kNeedleOnArmX[layoutRow()], 0.5f));
    toolMoveToTargetCallback(tool);
}

// --- step 4: tube, tourniquet, needle --------------------------------------------------------------

void KR_InjectionScene::moveChouXueGuan(TZTouchableSprite* tool) {
    if (!tool || !needle) return;
    // The tube is tested by a point one unscaled picture height above its centre: at y 50 with a
    // picture 100 high, that is 150. So it docks while its middle is still well below the point
    // that touches.
    const eng::Vec2 point = tool->getPosition() + eng::Vec2(0, tool->getContentSize().height);
    if (!hits(point, needle, 0, -0.2f, 1.2f, 1.5f)) return;
    replaceIconPicture(tool);
    tool->setTouchEnabled(false);
    changePrompt();
    tool->setPosition(toolLayerPointOf(needle, 0.86f, -0.1f));
    toolMoveToTargetCallback(tool);
}

void KR_InjectionScene::showChouXueAnim() {
    removeIconPicture();
    if (needle) setPicture(needle, "chouxuezhen2.png");
    if (!tubeFill) {
        showGuanZiTip();
        return;
    }
    tubeFill->runAction(eng::Sequence::create(
        FillBar::create(1.0f),
        eng::CallFunc::create(this, ENG_CALLFUNC(KR_InjectionScene::showGuanZiTip))));
}

void KR_InjectionScene::showGuanZiTip() {
    // The tube state changes before showPrompt, which would otherwise show the arrow for placing
    // the tube. Taps are on from here until the needle is drawn out.
    tubeState = kTubeFull;
    showPrompt(tube);
    setTouchEnabled(true);
}

// The first call only shows the arrow, the second loosens the tourniquet, and a third does
// nothing. The tube's exit normally makes the first call and a tap the second.
void KR_InjectionScene::showYaMaiDaiTip() {
    if (tourniquetLoosened) return;
    if (!tourniquetTipShown) {
        tourniquetTipShown = true;
        showTightTip();
        return;
    }
    if (tourniquet) setPicture(tourniquet, "yamainv1.png");
    runAction(eng::Sequence::create(eng::DelayTime::create(0.3f),
                                    eng::CallFunc::create(this, ENG_CALLFUNC(KR_InjectionScene::MoveOutYaMaiDai))));
    tourniquetLoosened = true;
}

void KR_InjectionScene::MoveOutYaMaiDai() {
    // This state opens the last branch of tapAtStep4, and it makes showPrompt draw the pull arrow
    // at the needle although the tube is passed in.
    tubeState = kNeedleWaiting;
    if (tourniquet)
        tourniquet->runAction(
            eng::MoveTo::create(0.3f, eng::Vec2(-1.2f * designSize.width, tourniquet->getPosition().y)));
    showPrompt(tube);
}

void KR_InjectionScene::showMianQianAnim() {
    activate(swab);
    step = 5;
}

// --- step 5: swab ---------------------------------------------------------------------------------

void KR_InjectionScene::moveMianQian(TZTouchableSprite* tool) {
    if (!tool || !punctureMark || !hits(tool->getPosition(), punctureMark, 0, 0, 1, 1)) return;
    replaceIconPicture(tool);
    tool->setTouchEnabled(false);
    tool->setPosition(toolLayerPointOf(punctureMark, 0.5f, 0.5f));
    changePrompt();
    mianQianPlateOpen();
}

// Starts three things side by side: the swab's wipe and exit, the fading of both marks, and the
// fading of the vein overlays. The second argument isn't used.
void KR_InjectionScene::finishStyledTool(TZTouchableSprite* tool, int) {
    eng::Node* mark = getAlcoholMark();
    if (tool) {
        std::vector<eng::FiniteTimeAction*> wipe;
        if (mark) {  // the wipe goes over the alcohol mark
            const eng::Size size = mark->getContentSize();
            // A 100 by 50 mark gives strokes of (20, 15). They add up to zero and take 1.4 s, as
            // long as the fades below.
            const eng::Vec2 by(0.2f * size.width, 0.3f * size.height);
            wipe = {eng::MoveBy::create(0.2f, -by), eng::MoveBy::create(0.4f, by), eng::MoveBy::create(0.4f, -by),
                    eng::MoveBy::create(0.4f, by)};
        }
        // Added with or without a mark, so the swab leaves in either case and its callback brings
        // the slide.
        wipe.push_back(eng::MoveTo::create(0.3f, eng::Vec2(-1.2f * designSize.width, tool->getPosition().y)));
        wipe.push_back(eng::CallFuncN::create(this, ENG_CALLFUNCN(KR_InjectionScene::toolMoveOutScreenCallBack)));
        tool->runAction(eng::Sequence::create(wipe));
    }
    for (eng::Node* faded : {mark, static_cast<eng::Node*>(punctureMark)})
        if (faded)
            faded->runAction(eng::Sequence::create(
                eng::FadeOut::create(1.4f),
                eng::CallFuncN::create(this, ENG_CALLFUNCN(KR_InjectionScene::spriteFadeOutEndCallBack))));
    for (eng::Sprite* overlay : {veinOverlay1, veinOverlay2})
        if (overlay) overlay->runAction(eng::FadeOut::create(1.4f));
}

void KR_InjectionScene::toolMoveOutScreenCallBack(eng::Node* node) {
    if (!node || node != swab) return;
    removeIconPicture();
    swab->runAction(eng::MoveTo::create(0.3f, eng::Vec2(-1.2f * designSize.width, swab->getPosition().y)));
    // With a mark to wipe, this comes 1.7 s after the start, when the 1.4 s fade has already set
    // step to kLast.
    initTool3();
}

void KR_InjectionScene::spriteFadeOutEndCallBack(eng::Node* node) {
    if (!node) return;
    // The field is cleared first because removal may destroy the node. This runs once for each
    // faded mark; setting step twice does no harm.
    if (node == punctureMark) punctureMark = nullptr;
    node->removeFromParentAndCleanup(true);
    step = kLast;
}

// --- step 6: glass slide and the viewer -------------------------------------------------------------

void KR_InjectionScene::moveBoLiPian(TZTouchableSprite* tool) {
    if (!tool || !microscope || !hits(tool->getPosition(), microscope, 0, 0.15f, 1, 0.4f)) return;
    tool->setTouchEnabled(false);
    // Hidden, not removed, because its own action carries the timer for the viewer.
    tool->setVisible(false);
    removeIconPicture();
    setPicture(microscope, "xianweijing1.png");
    tool->runAction(eng::Sequence::create(
        eng::DelayTime::create(0.4f),
        eng::CallFunc::create(this, ENG_CALLFUNC(KR_InjectionScene::transitionToNextScene))));
    changePrompt();
}

void KR_InjectionScene::transitionToNextScene() {
    if (viewerVisited) return;
    step = kLast;
    // Both fields are set before the push: onEnter reads them when the viewer is closed and this
    // scene enters again. The flag also keeps the viewer to one visit.
    viewerVisited = true;
    changePrompt();
    eng::Director::getInstance()->pushScene(KR_BloodTestScene::scene());
}

void KR_InjectionScene::onEnter() {
    KR_TreatmentSceneFrame::onEnter();
    // Back from the viewer: the visit ends (the frame pays it only once,
    // however often the scene comes back on the stage).
    if (step == kLast && viewerVisited) onToolBarClickNextCoins();
}

// Nothing calls it; kept as the room's skip.
void KR_InjectionScene::onToolBarClickSkipCoins() {
    eng::SoundEngine::getInstance().playEffect("sub_button.wav");
    eng::Settings& settings = eng::Settings::getInstance();
    // The key is the passedKey given to the frame in injectionValues. It is stored before the
    // dialog is made, so it is kept even if no dialog can be shown.
    settings.setBool("LEVEL_3_PASSED", true);
    settings.flush();
    eng::Scene* running = eng::Director::getInstance()->getRunningScene();
    if (UI_Congratulations* dialog = running ? UI_Congratulations::create(true) : nullptr) {
        dialog->setCongratulationsDelegate(this);
        running->addChild(dialog, kCongratulationsZ);
    }
}
