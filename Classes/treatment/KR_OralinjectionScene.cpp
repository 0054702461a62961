/*
 * Plays one visit: a syringe is dragged onto a tray, a bottle onto the syringe, the plunger is
 * pulled out to fill it, and an endoscope put on the face replaces the scene with the next one.
 * moveTool routes a dragged tool to the handler for its step, which tests for a hit, turns the
 * tool's touch off and starts a timed move. The callback at the end of that move starts the next
 * stage, so the steps follow one another through action callbacks. toolDone and plungerMode record
 * progress and make repeated reports harmless. Tools, patient and effects sit in differently
 * scaled layers, so points are converted between spaces before they are compared.
 */
#include "treatment/KR_OralinjectionScene.h"

#include <algorithm>
#include <cstdio>

#include "eng/Actions.h"
#include "eng/Animation.h"
#include "eng/Director.h"
#include "eng/Log.h"
#include "eng/ParticleSystem.h"
#include "eng/Random.h"
#include "kit/base/VXUtilities.h"
#include "shell/Globals.h"
#include "state/GameSharedService.h"
#include "treatment/RVM_MicroscopeScene.h"

namespace {
// Has to work without the object: the constructor passes its result to the base class, before any
// member of this class exists.
KR_TreatmentFrameValues oralValues() {
    KR_TreatmentFrameValues values;
    values.analyticsEvent = "";  // this stage logs nothing
    values.stepCount = 1;
    values.passedCode = 4;
    values.passedKey = "LEVEL_2_PASSED";
    values.heldScale = 1.0f;
    values.restingScale = 1.0f;
    values.backgroundPicture = "bj1.png";
    values.backgroundZ = 0;
    values.sceneLayerZ = 0;
    return values;
}
// The result is in the node's own space. It can be used directly for children of that node, but
// must go through carry before it is compared with anything else.
eng::Vec2 centreOf(const eng::Node* node) {
    const eng::Size size = node->getContentSize();
    return eng::Vec2(size.width * 0.5f, size.height * 0.5f);
}
// A point of `from`'s own space in `to`'s space.
eng::Vec2 carry(eng::Node* from, const eng::Vec2& point, eng::Node* to) {
    // With either node missing the point comes back unconverted, still in its old space.
    if (!from || !to) return point;
    return to->convertToNodeSpace(from->convertToWorldSpace(point));
}
// A node's position in another node's space.
eng::Vec2 positionIn(eng::Node* node, eng::Node* space) {
    // A position is stored in the space of the node's parent, so the conversion below starts from
    // the parent and not from the node itself. A missing node gives the origin, and a node without
    // a parent gives its raw position.
    if (!node) return eng::Vec2(0, 0);
    if (!node->getParent()) return node->getPosition();
    return carry(node->getParent(), node->getPosition(), space);
}
}  // namespace

KR_OralinjectionScene::KR_OralinjectionScene() : KR_TreatmentSceneFrame(oralValues()) {}

KR_OralinjectionScene* KR_OralinjectionScene::create() { return eng::createAutoreleased<KR_OralinjectionScene>(); }

eng::Scene* KR_OralinjectionScene::scene() { return assembleScene(create()); }

// Two layers are anchored left top, two right bottom, and the patient's is not scaled at all. The
// same coordinates therefore mean different places in toolLayer and patientLayer, and a test
// across them needs carry or positionIn.
void KR_OralinjectionScene::anchorLayers() {
    VXUtilities::scaleLayerToLeftTop(stripLayer, designSize);
    VXUtilities::scaleLayerToRightbottom(toolLayer, designSize);
    VXUtilities::scaleLayerToLeftTop(panelLayer, designSize);
    VXUtilities::scaleLayerToRightbottom(effectLayer, designSize);  // the bar layer
    // The body layer stays unscaled at the origin.
}

void KR_OralinjectionScene::addLayersTo(eng::Scene* scene) {
    // Equal depths draw in the order added: tools over the patient, help
    // pictures over the tools.
    for (eng::Layer* layer : {patientLayer, toolLayer, panelLayer, stripLayer, effectLayer})
        if (layer) scene->addChild(layer, 0);
}

bool KR_OralinjectionScene::init() {
    // Progress is cleared before the base init. The code after that call relies on it for
    // sizeScale, the layers and the syringe.
    toolDone[0] = toolDone[1] = toolDone[2] = false;
    plungerMode = kBeforeBottle;
    handedOver_ = false;
    if (!KR_TreatmentSceneFrame::init()) return false;
    const float s = sizeScale;

    // The gift button at the left, 200 points (design) up.
    if (giftButton && giftButton->getParent()) {
        const eng::Size gift = giftButton->getContentSize();
        // The button's parent is moved, not the button. Half the button's size is added so that a
        // button centred on its parent's origin has its lower left corner at (0, 200 * s); one 100
        // high gets y = 250 when s is 1.
        giftButton->getParent()->setPosition(eng::Vec2(gift.width * 0.5f, 200 * s + gift.height * 0.5f));
    }
    if (KR_CommonTopToolBarLayer* bar = KR_CommonTopToolBarLayer::create(this, true)) {
        effectLayer->addChild(bar, kToolBarZ);
        setToolBar(bar);
    }
    // As a child of the syringe the arrow moves and turns with it. It stays hidden until the
    // syringe is inside the bottle and the plunger can be pulled.
    if (syringe && (plungerArrow = makeSprite("jiantou_1.png"))) {
        plungerArrow->setPosition(eng::Vec2(-0.35f * syringe->getContentSize().width, 0));
        plungerArrow->setVisible(false);
        syringe->addChild(plungerArrow, kArrowZ);
    }
    playZhaYanAnimation();
    // The remainder is 0, 1 or 2, so the interval is 3, 4 or 5 seconds. It is drawn once and then
    // kept for the whole scene.
    blinkInterval_ = 3.0f + static_cast<float>(eng::Random::getInstance().lrand48() % 3);
    schedule(ENG_SCHEDULE(KR_OralinjectionScene::playZhaYanAnimation), blinkInterval_);
    return true;
}

// --- set-up ------------------------------------------------------------------------

std::string KR_OralinjectionScene::patientPicture(const char* pattern) const {
    // The pattern must hold exactly one %d: "rw%d_zc1.png" with patient 2 gives "rw2_zc1.png". A
    // name longer than 47 characters would be cut short, not overrun the buffer.
    char file[48];
    std::snprintf(file, sizeof file, pattern, patientIndex);
    return file;
}

void KR_OralinjectionScene::initBody() {
    const float W = designSize.width, H = designSize.height, s = sizeScale;
    // Must be set before the first call of patientPicture. The clamp keeps the index within the
    // four patients handled here: 0 becomes 1 and 7 becomes 4, which is the default case of both
    // switches below.
    patientIndex = std::clamp(GameSharedService::getGameInstance()->patientIndex, 1, 4);
    patientSprite = makeSprite(patientPicture("rw%d.png"));
    if (!patientSprite) return;
    patientSprite->setAnchorPoint(eng::Vec2(0.5f, 0));
    patientSprite->setPosition(eng::Vec2(W / 2, 0.11f * H + (patientIndex == 1 ? 60 : 80) * s));
    patientLayer->addChild(patientSprite, 2);
    // The face and arm offsets count down from the top edge of the body, so each is subtracted
    // from this height. For a body 600 high and s = 1, the face of patient 2 has its top at 600 -
    // 144 = 456.
    const float bh = patientSprite->getContentSize().height;

    if ((faceSprite = makeSprite(patientPicture("rw%d_zc.png")))) {
        const eng::Size face = faceSprite->getContentSize();
        // The face is placed by its left top corner. moveEndoscope builds its hit rectangle and
        // the mouth point on this, so a change of anchor must be made there too.
        faceSprite->setAnchorPoint(eng::Vec2(0, 1));
        switch (patientIndex) {
            // These two numbers locate the right bottom corner of the face. Taking off the width
            // and adding the height turns them into the left top corner that the anchor expects.
            case 1: faceSprite->setPosition(eng::Vec2(342 * s - face.width, bh - 382 * s + face.height)); break;
            case 2: faceSprite->setPosition(eng::Vec2(114 * s, bh - 144 * s)); break;
            case 3: faceSprite->setPosition(eng::Vec2(126 * s, bh - 85 * s)); break;
            default: faceSprite->setPosition(eng::Vec2(122 * s, bh - 152 * s)); break;
        }
        patientSprite->addChild(faceSprite, 2);
    }
    if ((armSprite = makeSprite(patientPicture("rw%d_gb1.png")))) {
        // Patients 1 and 3 have the arm placed by its right top corner, patients 2 and 4 by its
        // left top corner, so the x values are not comparable between cases.
        switch (patientIndex) {
            case 1:
                armSprite->setAnchorPoint(eng::Vec2(1, 1));
                armSprite->setPosition(eng::Vec2(120 * s, bh - 420 * s));
                break;
            case 2:
                armSprite->setAnchorPoint(eng::Vec2(0, 1));
                armSprite->setPosition(eng::Vec2(39 * s, bh - 418 * s));
                break;
            case 3:
                armSprite->setAnchorPoint(eng::Vec2(1, 1));
                armSprite->setPosition(eng::Vec2(131 * s, bh - 365 * s));
                break;
            default:
                armSprite->setAnchorPoint(eng::Vec2(0, 1));
                armSprite->setPosition(eng::Vec2(47 * s, bh - 421 * s));
                break;
        }
        patientSprite->addChild(armSprite, 2);
    }
}

void KR_OralinjectionScene::initTool() {
    const float W = designSize.width, H = designSize.height, s = sizeScale;
    // Depths in patientLayer put the patient (2) between the chair (1) and the table (3), so the
    // table covers the lower part of the body.
    if (eng::Sprite* table = makeSprite("zhuozi.png")) {
        table->setAnchorPoint(eng::Vec2(0.5f, 1));
        table->setPosition(eng::Vec2(W / 2, 0.2f * H));
        patientLayer->addChild(table, 3);
    }
    if (eng::Sprite* chair = makeSprite("yizi.png")) {
        chair->setAnchorPoint(eng::Vec2(0.5f, 0));
        chair->setPosition(eng::Vec2(W / 2, 0.18f * H));
        patientLayer->addChild(chair, 1);
    }
    if ((tray = makeSprite("p2_1.png"))) {
        // The tray starts to the right of the screen and slides to the middle. Its callback comes
        // only after the 0.3 s move, when the tools created further down already exist.
        tray->setPosition(eng::Vec2(1.5f * W, 0.2f * H));
        toolLayer->addChild(tray, 1);
        tray->runAction(eng::Sequence::create(
            eng::MoveTo::create(0.3f, eng::Vec2(W / 2, H / 2)),
            eng::CallFuncN::create(this, ENG_CALLFUNCN(KR_OralinjectionScene::plateMoveInCallBack))));
    }

    // Must be filled before makeTool runs, which reads it by index without a range check.
    homePositions = {eng::Vec2(0.1f * W, 0.2f * H), eng::Vec2(0.4f * W, 0.15f * H), eng::Vec2(0.6f * W, 0.15f * H)};
    // Each tool starts untouchable and becomes draggable only when its turn comes. A picture that
    // fails to load gives null, which is why the callers test the result before using it.
    auto makeTool = [this](const char* file, eng::Vec2 anchor, int index) -> TZTouchableSprite* {
        TZTouchableSprite* tool = TZTouchableSprite::spriteWithFileName(file);
        if (!tool) return nullptr;
        tool->setDelegate(this);
        tool->setTouchEnabled(false);
        tool->setAnchorPoint(anchor);
        tool->setPosition(homePositions[static_cast<size_t>(index)]);
        toolLayer->addChild(tool, 1);
        return tool;
    };
    // The anchor lies about 0.945 of the way up the picture. The syringe's position, used for the
    // tray test and as the target of its moves, is therefore a point near its top and not its
    // middle.
    if ((syringe = makeTool("d.png", eng::Vec2(0.5f, 121.0f / 128.0f), kSyringe))) {
        if (eng::Sprite* liquid = makeSprite("xizg4.png")) {
            if ((fillBar = eng::ProgressBar::create(liquid))) {
                fillBar->setAnchorPoint(eng::Vec2(0.5f, 1));
                // Only the height changes with the percentage; the liquid keeps its full width.
                fillBar->setBarChangeRate(eng::Vec2(0, 1));
                fillBar->setMidpoint(eng::Vec2(0.5f, 1));  // fills from the top down
                fillBar->setPosition(eng::Vec2(0.34f * syringe->getContentSize().width, 166 * s));
                fillBar->setPercentage(0);
                syringe->addChild(fillBar, 1);
            }
        }
    }
    if ((medicineBottle = makeTool("xiaoyanyaoD.png", eng::Vec2(0.5f, 163.0f / 167.0f), kBottle)))
        medicineBottle->setColor(kDimmed);
    // The anchor is about 1 percent from the left edge and 89 percent up. It is this point of the
    // endoscope that is tested against the face and brought to the mouth.
    if ((endoscope = makeTool("neikuijing.png", eng::Vec2(7.0f / 599.0f, 0.89453125f), kEndoscope)))
        endoscope->setColor(kDimmed);
}

// --- geometry ----------------------------------------------------------------------

eng::Vec2 KR_OralinjectionScene::homeAt(int index) const {
    // An index out of range, or a call before initTool has filled the list, gives the origin.
    if (index < 0 || index >= static_cast<int>(homePositions.size())) return eng::Vec2(0, 0);
    return homePositions[static_cast<size_t>(index)];
}

// Half the syringe's height, because the plunger is created on the syringe's centre. Pulling out
// means a smaller y: with a height of 300, a travel of 100 and s = 1, rest is 150 and fully out is
// 50.
float KR_OralinjectionScene::plungerRestY() const {
    return syringe ? syringe->getContentSize().height * 0.5f : 0.0f;
}
float KR_OralinjectionScene::plungerOutY() const { return plungerRestY() - kPlungerTravel * sizeScale; }

eng::Vec2 KR_OralinjectionScene::centreInToolLayer(eng::Node* node) const {
    return node ? carry(node, centreOf(node), toolLayer) : eng::Vec2(0, 0);
}

// A picture of 200 by 100 on a design height of 960 is placed at (100, 810). If centred there, it
// touches the left edge and leaves one picture height free above it.
eng::Vec2 KR_OralinjectionScene::helpPicturePlace(const eng::Size& pictureSize) const {
    return eng::Vec2(pictureSize.width / 2, designSize.height - 1.5f * pictureSize.height);
}

std::string KR_OralinjectionScene::helpPictureFor(eng::Sprite* tool) const {
    if (!tool) return "";
    if (tool == syringe || tool == medicineBottle) return "bangzhu21.png";
    if (tool == endoscope) return "bangzhu26.png";
    return "";
}

// --- highlight and prompts ------------------------------------------------------------

void KR_OralinjectionScene::playToolAnimation(eng::Sprite* sprite) {
    // The base goes first, so that any particle system it adds is already among the children when
    // the loop below moves them.
    KR_TreatmentSceneFrame::playToolAnimation(sprite);
    // The endoscope sparkles near its lens end.
    if (!sprite || sprite != endoscope) return;
    const eng::Size size = sprite->getContentSize();
    for (eng::Node* child : sprite->getChildren())
        if (dynamic_cast<eng::ParticleSystem*>(child))
            child->setPosition(eng::Vec2(size.width / 2, 0.8f * size.height));
}

// The finger runs from the tool to the tray, for the syringe and the bottle.
void KR_OralinjectionScene::showPrompt(TZTouchableSprite* tool) {
    // The plunger and the endoscope get no finger. The tray is required because it is the end of
    // the path.
    if (!tool || (tool != syringe && tool != medicineBottle) || !toolLayer || !tray) return;
    changePrompt();  // at most one finger
    guideFinger = makeSprite("ui_shouzhi.png");
    if (!guideFinger) return;
    guideFinger->setRotation(0);
    toolLayer->addChild(guideFinger, kFingerZ);
    const eng::Size finger = guideFinger->getContentSize();
    const eng::Vec2 offset(finger.width / 2, -0.35f * finger.height);
    // Both ends are worked out once, in toolLayer space, and get the same offset. The finger does
    // not follow a tool that moves afterwards.
    const eng::Vec2 start = centreInToolLayer(tool) + offset;
    const eng::Vec2 end = centreInToolLayer(tray) + offset;
    guideFinger->setPosition(start);
    // One round takes 1.45 s. The tilt is relative but the return is absolute, to angle 0 and to
    // the start point, so neither tilt nor place drifts over the repeats.
    guideFinger->runAction(eng::RepeatForever::create(eng::Sequence::create(
        eng::RotateBy::create(0.2f, -15.0f), eng::DelayTime::create(0.1f), eng::MoveTo::create(0.6f, end),
        eng::DelayTime::create(0.3f),
        eng::Spawn::create(eng::RotateTo::create(0.05f, 0.0f), eng::MoveTo::create(0.05f, start)),
        eng::DelayTime::create(0.2f))));
}

// --- drags -----------------------------------------------------------------------------

void KR_OralinjectionScene::didStartMovingSprite(TZTouchableSprite* tool) {
    if (!tool) return;
    // This also ends a move home that is still running, which would otherwise pull against the
    // drag.
    tool->stopAllActions();  // ends the pulse
    // A pulse can be stopped halfway, leaving the tool slightly too large or small, so the size is
    // set back by hand.
    tool->setScale(1.0f);
    if (tool == syringe) {
        replaceIconPicture(tool);
        changePrompt();
        setPicture(syringe, "xizg2.png");
        const eng::Vec2 centre = centreOf(syringe);
        // Made only when absent, since a missed drop removes it again. At depth -1 it is drawn
        // behind the syringe body, while the cap at depth 1 is in front. It stays untouchable
        // until afterMoveToTargetCallBack.
        if (!plunger && (plunger = TZTouchableSprite::spriteWithFileName("xizg3.png"))) {
            plunger->setTouchEnabled(false);
            plunger->setDelegate(this);
            plunger->setPosition(centre);
            syringe->addChild(plunger, -1);
        }
        if (!plungerCap && (plungerCap = makeSprite("xizg1.png"))) {
            plungerCap->setPosition(centre);
            syringe->addChild(plungerCap, 1);
        }
    } else if (tool == medicineBottle) {
        replaceIconPicture(tool);
        changePrompt();
        setPicture(medicineBottle, "xiaoyanyao.png");
    } else if (tool == endoscope) {
        replaceIconPicture(tool);
    } else if (tool == plunger) {
        // The start value for the limit in moveZhenTui: a new drag goes on from where the last one
        // left the plunger.
        plungerLastY = plunger->getPosition().y;
    }
}

// Only a missed drop ends a drag: the tool goes home.
void KR_OralinjectionScene::didEndMovingSprite(TZTouchableSprite* tool) {
    removeIconPicture();
    if (!tool) return;
    // The plunger has no branch here. Let go halfway, it stays where it is and keeps its fill
    // level.
    if (tool == syringe) {
        setPicture(syringe, "d.png");
        syringe->runAction(eng::MoveTo::create(0.3f, homeAt(kSyringe)));
        // The plunger and its cap are made anew at the next pick-up.
        if (plunger) {
            // The member is cleared before the node is removed, because removal may destroy the
            // object and the pointer must not outlive it.
            TZTouchableSprite* gone = plunger;
            plunger = nullptr;
            gone->removeFromParentAndCleanup(true);
        }
        if (plungerCap) {
            eng::Sprite* gone = plungerCap;
            plungerCap = nullptr;
            gone->removeFromParentAndCleanup(true);
        }
    } else if (tool == medicineBottle) {
        medicineBottle->runAction(eng::MoveTo::create(0.3f, homeAt(kBottle)));
        setPicture(medicineBottle, "xiaoyanyaoD.png");
    } else if (tool == endoscope) {
        endoscope->runAction(eng::MoveTo::create(0.3f, homeAt(kEndoscope)));
    }
}

void KR_OralinjectionScene::moveTool(TZTouchableSprite* tool) {
    // With null ruled out here, a tool that failed to load, whose member is null, cannot match by
    // accident below.
    if (!tool) return;
    if (tool == syringe)
        moveNeedle(tool);
    else if (tool == medicineBottle)
        moveMedicine(tool);
    else if (tool == endoscope)
        moveEndoscope(tool);
    else if (tool == plunger)
        moveZhenTui(tool);
}

// --- step 1: the tray is in ---------------------------------------------------------------

void KR_OralinjectionScene::plateMoveInCallBack(eng::Node*) {
    if (!syringe) return;
    // Until now the syringe could not be dragged, so it is tested against a tray that has come to
    // rest.
    syringe->setTouchEnabled(true);
    playToolAnimation(syringe);
    showPrompt(syringe);
}

// --- step 2: the syringe onto the tray ------------------------------------------------------

void KR_OralinjectionScene::moveNeedle(TZTouchableSprite* tool) {
    if (!tray || !tray->getParent()) return;
    // The bounding box is in the space of the tray's parent, so the syringe's anchor point is
    // brought there first. That one point decides; an overlap of the pictures is not enough.
    if (!tray->getBoundingBox().containsPoint(positionIn(tool, tray->getParent()))) return;
    // Touch goes off as soon as the drop counts, so that dragging does not compete with the move
    // that follows.
    tool->setTouchEnabled(false);
    const eng::Size trayBox = tray->getContentSize();
    // The resting place is 7 percent of the tray's width to the right of its position and 30
    // percent of its height above it. For a tray of 400 by 300 that is an offset of (28, 90).
    const eng::Vec2 place = carry(tray->getParent(),
                                  tray->getPosition() + eng::Vec2(0.07f * trayBox.width, 0.3f * trayBox.height),
                                  tool->getParent());
    tool->runAction(eng::Sequence::create(
        eng::Spawn::create(eng::MoveTo::create(0.3f, place), eng::RotateTo::create(0.3f, kTrayRotation)),
        eng::CallFuncN::create(this, ENG_CALLFUNCN(KR_OralinjectionScene::syringeOnTrayCallBack))));
}

void KR_OralinjectionScene::syringeOnTrayCallBack(eng::Node*) { afterToolMoveToTarget(syringe); }

void KR_OralinjectionScene::afterToolMoveToTarget(TZTouchableSprite* tool) {
    if (!tool) return;
    removeIconPicture();
    if (tool == syringe) {
        // The syringe's step ends on landing. The bottle's ends only in toolMoveOutScreenCallBack,
        // since filling the syringe comes in between.
        afterToolComplete(syringe);
        showPrompt(medicineBottle);
    } else if (tool == medicineBottle) {
        if (!syringe || !syringe->getParent() || !medicineBottle) return;
        const eng::Size bottle = medicineBottle->getContentSize();
        // The point is given in the bottle's own space, for example (50, 110) in a bottle of 100
        // by 200. The bottle has been turned by now, and carry takes that rotation into account.
        const eng::Vec2 inBottle =
            carry(medicineBottle, eng::Vec2(0.5f * bottle.width, 0.55f * bottle.height), syringe->getParent());
        syringe->runAction(eng::Sequence::create(
            eng::MoveTo::create(0.8f, inBottle),
            eng::CallFuncN::create(this, ENG_CALLFUNCN(KR_OralinjectionScene::afterMoveToTargetCallBack))));
    } else if (tool == endoscope) {
        // The mouth treatment takes over, once: a second report must not
        // stack a second scene change.
        if (handedOver_) return;
        eng::Scene* next = RVM_MicroscopeScene::scene();
        if (!next) {
            ENG_WARN("oral medicine: the mouth treatment could not be built");
            return;
        }
        // Set only once the next scene exists, so a failed build leaves this scene running and the
        // flag clear.
        handedOver_ = true;
        eng::Director::getInstance()->replaceScene(next);
    }
}

// Finishing one tool gives the turn to the next: syringe to bottle, bottle to endoscope. The
// toolDone flags let each handover happen once, however often it is reported.
void KR_OralinjectionScene::afterToolComplete(TZTouchableSprite* tool) {
    if (tool == syringe && !toolDone[0]) {
        toolDone[0] = true;
        setToolStatus(true, medicineBottle);
    } else if (tool == medicineBottle && !toolDone[1]) {
        toolDone[1] = true;
        setToolStatus(true, endoscope);
    }
}

// --- step 3: the bottle onto the syringe ------------------------------------------------------

void KR_OralinjectionScene::moveMedicine(TZTouchableSprite* tool) {
    if (!syringe || !syringe->getParent()) return;
    // The bottle's anchor point is tested, and the target is the upright box around the syringe,
    // which is lying turned on the tray.
    if (!syringe->getBoundingBox().containsPoint(positionIn(tool, syringe->getParent()))) return;
    tool->setTouchEnabled(false);
    const eng::Vec2 onSyringe = carry(syringe->getParent(), syringe->getPosition(), tool->getParent());
    // The turn must be complete before the callback, because afterToolMoveToTarget works out the
    // point inside the bottle from its rotation at that moment.
    tool->runAction(eng::Sequence::create(
        eng::Spawn::create(eng::MoveTo::create(0.3f, onSyringe), eng::RotateTo::create(0.3f, kBottlePourRotation)),
        eng::DelayTime::create(0.3f),
        eng::CallFuncN::create(this, ENG_CALLFUNCN(KR_OralinjectionScene::bottleOnSyringeCallBack))));
}

void KR_OralinjectionScene::bottleOnSyringeCallBack(eng::Node*) { afterToolMoveToTarget(medicineBottle); }

// The syringe is in the bottle: the plunger is live and the arrow bobs.
void KR_OralinjectionScene::afterMoveToTargetCallBack(eng::Node* node) {
    // A report from another node, or a second one after the plunger has gone live, is ignored.
    // Without the mode test a late report could make a filled syringe pullable again.
    if (node != syringe || plungerMode != kBeforeBottle) return;
    plungerMode = kPlungerLive;
    if (plunger) plunger->setTouchEnabled(true);
    if (!plungerArrow) return;
    const float s = sizeScale;
    plungerArrow->setRotation(-180.0f);
    plungerArrow->stopAllActions();
    // The arrow moves 40 * s along the syringe's own y axis and back by the same amount, so it
    // does not wander. One round takes a second.
    plungerArrow->runAction(eng::RepeatForever::create(
        eng::Sequence::create(eng::MoveBy::create(0.3f, eng::Vec2(0, 40 * s)), eng::DelayTime::create(0.2f),
                              eng::MoveBy::create(0.3f, eng::Vec2(0, -40 * s)), eng::DelayTime::create(0.2f))));
    plungerArrow->setVisible(true);
}

// --- step 4: the plunger pulled out --------------------------------------------------------------

void KR_OralinjectionScene::placePlunger(float y) {
    // The x is set to the syringe's middle whatever the drag gave, and the cap is put on the same
    // point so that the two move as one piece.
    if (!plunger || !syringe) return;
    plunger->setPosition(eng::Vec2(syringe->getContentSize().width / 2, y));
    if (plungerCap) plungerCap->setPosition(plunger->getPosition());
}

void KR_OralinjectionScene::moveZhenTui(TZTouchableSprite* tool) {
    if (!syringe || tool != plunger) return;
    float y = tool->getPosition().y;
    placePlunger(y);  // it stays on the syringe's axis
    if (plungerMode != kPlungerLive) return;
    // A smaller y is further out. If the plunger was last at 80 and the finger goes back to 95, it
    // stays at 80; at 70 it follows.
    y = std::min(y, plungerLastY);  // it only moves out
    // A fast drag may overshoot, so the plunger is set exactly on the end point and the bar to
    // exactly 100. The mode then becomes kFilled, and further calls return before they can start
    // the withdrawal twice.
    if (y <= plungerOutY()) {
        placePlunger(plungerOutY());
        plungerLastY = plungerOutY();
        plunger->setTouchEnabled(false);
        if (fillBar) fillBar->setPercentage(100);
        plungerMode = kFilled;
        if (plungerArrow) {
            plungerArrow->setVisible(false);
            plungerArrow->stopAllActions();
        }
        if (medicineBottle && syringe->getParent()) {
            const eng::Size bottle = medicineBottle->getContentSize();
            // The middle of the bottle's top edge in its own space, converted with its current
            // rotation. The syringe's anchor point withdraws to there.
            const eng::Vec2 out =
                carry(medicineBottle, eng::Vec2(0.5f * bottle.width, bottle.height), syringe->getParent());
            syringe->runAction(eng::Sequence::create(
                eng::DelayTime::create(0.3f), eng::MoveTo::create(0.5f, out),
                eng::CallFuncN::create(this,
                                       ENG_CALLFUNCN(KR_OralinjectionScene::zhenGuanMoveOutYaoPingEndCallBack))));
        }
        return;
    }
    placePlunger(y);
    // The share of the travel covered so far: rest at 150, a travel of 100 and y = 120 give 30
    // percent. The travel here must match the one in plungerOutY, or the liquid would jump when
    // the end is reached.
    if (fillBar) fillBar->setPercentage((plungerRestY() - y) * 100 / (kPlungerTravel * sizeScale));
    plungerLastY = y;
}

// --- step 5: bottle, syringe and tray leave ---------------------------------------------------------

void KR_OralinjectionScene::zhenGuanMoveOutYaoPingEndCallBack(eng::Node*) {
    const float W = designSize.width;
    if (medicineBottle)
        medicineBottle->runAction(eng::Sequence::create(
            eng::DelayTime::create(0.5f), eng::RotateTo::create(0.3f, 0),
            eng::MoveTo::create(0.3f, eng::Vec2(1.5f * W, -medicineBottle->getContentSize().height))));
    // The callback hangs on the syringe because it stops last, after 1.0 + 0.3 = 1.3 s, against
    // 0.5 + 0.3 + 0.3 = 1.1 s for the bottle.
    if (syringe)
        syringe->runAction(eng::Sequence::create(
            eng::DelayTime::create(1.0f),
            eng::MoveTo::create(0.3f, eng::Vec2(homeAt(kSyringe).x + 0.3f * W, homeAt(kSyringe).y)),
            eng::CallFuncN::create(this, ENG_CALLFUNCN(KR_OralinjectionScene::toolMoveOutScreenCallBack))));
}

void KR_OralinjectionScene::toolMoveOutScreenCallBack(eng::Node* node) {
    removeIconPicture();
    if (!node || node != syringe) return;
    if (tray)
        tray->runAction(eng::MoveTo::create(0.3f, eng::Vec2(1.5f * designSize.width, 0.4f * designSize.height)));
    // Only now does the bottle's step count as done, which gives the endoscope its turn. The tray
    // is just starting its 0.3 s slide at this point.
    afterToolComplete(medicineBottle);
}

// --- step 6: the endoscope onto the face --------------------------------------------------------------

void KR_OralinjectionScene::moveEndoscope(TZTouchableSprite* tool) {
    // The face test takes the position before this move's clamp.
    const eng::Vec2 onBody = faceSprite ? positionIn(tool, faceSprite->getParent()) : eng::Vec2(0, 0);
    // Only the height is limited; the endoscope moves freely sideways. As the tested point was
    // taken earlier, a drag above the limit can still hit the face.
    const float top = kEndoscopeTopFactor * designSize.height;
    if (tool->getPosition().y > top) tool->setPositionY(top);
    if (!faceSprite || !faceSprite->getParent()) return;
    const eng::Vec2 face = faceSprite->getPosition();
    const eng::Size size = faceSprite->getContentSize();
    // The face's position is its top edge, so the rectangle begins one height lower. A face at
    // (114, 456) of 100 by 80 covers y from 376 to 456.
    if (!eng::Rect(face.x, face.y - size.height, size.width, size.height).containsPoint(onBody)) return;
    tool->setTouchEnabled(false);
    // Halfway across the face and 70 percent down from its top: for the face at (114, 456) of 100
    // by 80, the point (164, 400).
    const eng::Vec2 mouthPoint(face.x + 0.5f * size.width, face.y - 0.7f * size.height);
    const eng::Vec2 mouth = carry(faceSprite->getParent(), mouthPoint, tool->getParent());
    tool->runAction(eng::Sequence::create(
        eng::MoveTo::create(0.3f, mouth), eng::DelayTime::create(0.3f),
        eng::CallFuncN::create(this, ENG_CALLFUNCN(KR_OralinjectionScene::endoscopeOnFaceCallBack))));
    // The stop has to come before the new picture, or the next frame of a running blink would
    // replace it.
    faceSprite->stopAllActions();  // the blink
    setPicture(faceSprite, patientPicture("rw%d_zd1.png"));
}

void KR_OralinjectionScene::endoscopeOnFaceCallBack(eng::Node*) { afterToolMoveToTarget(endoscope); }

// --- the blink -------------------------------------------------------------------------------------------

void KR_OralinjectionScene::playZhaYanAnimation(float) {
    if (!faceSprite) return;
    // A blink still running is ended first, so two never change the picture at once.
    faceSprite->stopAllActions();
    // Three frames of 0.2 s take 0.6 s, well within the shortest interval of 3 s. The last frame
    // repeats the first, so the eyes end up as they began.
    eng::Animation* blink = eng::Animation::fromFiles(
        {patientPicture("rw%d_zc.png"), patientPicture("rw%d_zc1.png"), patientPicture("rw%d_zc.png")}, 0.2f);
    if (!blink) return;
    faceSprite->runAction(eng::Animate::create(blink));
}
