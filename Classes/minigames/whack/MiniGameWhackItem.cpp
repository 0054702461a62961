/*
 * Moves one tappable item through a cycle of hidden, rising, up and sinking, by action sequences
 * whose callbacks set the next state. The item needs its kind before goOut, since the kind helps
 * decide how long it stays up. A hit stops that cycle and starts two separate sequences, the
 * item's fade and a floating label, and whichever ends last calls putBack. goInCallBack and
 * putBack are the two ways home; both clear kind and inUse so that a later wave can pick the item.
 */
#include "minigames/whack/MiniGameWhackItem.h"

#include <cstdio>

#include "eng/Actions.h"
#include "eng/Log.h"
#include "eng/Sprite.h"
#include "minigames/MiniGameFrame.h"
#include "minigames/MiniGamePopLayer.h"
#include "minigames/whack/MiniGameWhackPlanner.h"

namespace {
std::string whack(const std::string& name) { return MiniGameUtil::getWhackBooPath(name); }
}  // namespace

// Null when init fails or the normal picture did not load. The item is autoreleased, so a caller
// that keeps it has to retain it or give it a parent.
MiniGameWhackItem* MiniGameWhackItem::createCardItem(const char* normal, const char* selected, const char* disabled,
                                                     eng::Ref* target, eng::SEL_MenuHandler selector) {
    MiniGameWhackItem* item = new (std::nothrow) MiniGameWhackItem();
    if (!item || !item->initWithFiles(whack(normal), whack(selected), whack(disabled), target, selector) ||
        !item->getNormalImage()) {
        ENG_WARN("whack: item picture %s is missing", normal);
        delete item;
        return nullptr;
    }
    item->autorelease();
    item->initSprite();
    return item;
}

void MiniGameWhackItem::initSprite() {
    state = 1;
    kind = kWhackNoKind;
    shield = true;
    inUse = false;
    // Both done flags start true, meaning no hit is under way.
    scoreDone = true;
    fadeDone = true;
}

// Renews the shield because a tap in an earlier stay may have broken it. The picture is left
// alone; createWhack sets it just before goOut.
void MiniGameWhackItem::initCardPicType(int k) {
    shield = true;
    kind = k;
}

// Each image gets a sprite of its own, since a node can have only one parent. A picture that does
// not load leaves the earlier one in place.
void MiniGameWhackItem::showPicture(const char* file) {
    if (eng::Sprite* normal = eng::Sprite::create(whack(file))) setNormalImage(normal);
    if (eng::Sprite* selected = eng::Sprite::create(whack(file))) setSelectedImage(selected);
}

void MiniGameWhackItem::goOut(const eng::Vec2& offset, int seconds) {
    setVisible(true);
    state = 2;
    // At second 20 a coin still waits 2 s, at second 21 only 1.5 s. With 0.3 s for each move that
    // is 2.6 s or 2.1 s out of the hole.
    const float wait = (seconds > 20 || kind == kWhackTime || kind == kWhackBomb) ? 1.5f : 2.0f;
    runAction(eng::Sequence::create(
        eng::Spawn::create(eng::ScaleTo::create(0.3f, 1.f), eng::MoveBy::create(0.3f, offset)),
        eng::CallFunc::create(this, ENG_CALLFUNC(MiniGameWhackItem::goOutCallBack)), eng::DelayTime::create(wait),
        eng::CallFunc::create(this, ENG_CALLFUNC(MiniGameWhackItem::goOutCallBackEnd))));
}

void MiniGameWhackItem::goOutCallBack() { state = 0; }

void MiniGameWhackItem::goOutCallBackEnd() { goIn(eng::Vec2(0, dynamicValue(-70))); }

void MiniGameWhackItem::goIn(const eng::Vec2& offset) {
    // State 2 again, so the layer ignores a tap while the item sinks.
    state = 2;
    runAction(eng::Sequence::create(
        eng::Spawn::create(eng::ScaleTo::create(0.3f, 0.f), eng::MoveBy::create(0.3f, offset)),
        eng::CallFunc::create(this, ENG_CALLFUNC(MiniGameWhackItem::goInCallBack))));
}

// The position is not reset here, unlike in putBack, so goIn has to sink by as much as goOut rose.
void MiniGameWhackItem::goInCallBack() {
    state = 1;
    kind = kWhackNoKind;
    inUse = false;
    setVisible(false);
}

void MiniGameWhackItem::bSelectedAndFadeOut() {
    if (kind == kWhackBomb) return displayBoomAction();
    state = 2;
    // Cancels the wait begun in goOut, whose callback would otherwise start goIn in the middle of
    // the hit.
    stopAllActions();
    fadeDone = false;
    runAction(eng::Sequence::create(
        eng::ScaleTo::create(0.1f, 1.4f), eng::ScaleTo::create(0.1f, 1.f), eng::FadeOut::create(0.1f),
        eng::CallFunc::create(this, ENG_CALLFUNC(MiniGameWhackItem::bSelectedAndFadeOutCallBack))));
}

// Lasts the same 0.3 s and ends in the same callback as the other hit, but grows a new picture
// from nothing. kind is kept, because displayScore still reads it.
void MiniGameWhackItem::displayBoomAction() {
    state = 2;
    stopAllActions();
    showPicture("boom.png");
    fadeDone = false;
    setScale(0.f);
    runAction(eng::Sequence::create(
        eng::ScaleTo::create(0.1f, 1.1f), eng::ScaleTo::create(0.1f, 1.f), eng::FadeOut::create(0.1f),
        eng::CallFunc::create(this, ENG_CALLFUNC(MiniGameWhackItem::bSelectedAndFadeOutCallBack))));
}

// Has to run before putBack clears kind. Coins float their points; a clock or bomb floats the
// seconds won or lost instead, and its 5 or -5 points are not shown.
int MiniGameWhackItem::displayScore() {
    const int points = whackPointsOf(kind);
    eng::Node* node = eng::Node::create();
    addChild(node);
    const eng::Size size = getContentSize();
    char text[16];
    if (kind >= kWhackCoins1 && kind <= kWhackCoins2) {
        MiniGameImageLabelSprite* label = MiniGameImageLabelSprite::node();
        label->mapDigits(whack("h_"));
        snprintf(text, sizeof text, "%d", points);
        label->setTextWithSpace(text, 0, 0, 1);
        label->setPosition(eng::Vec2(size.width * 0.5f, size.height * 0.8f));
        node->addChild(label);
    } else {
        if (eng::Sprite* clock = eng::Sprite::create(MiniGameUtil::getUICommonPath("clock.png"))) {
            clock->setScale(0.8f);
            clock->setPosition(
                eng::Vec2((size.width - clock->getContentSize().width) * 0.5f, size.height * 0.8f));
            node->addChild(clock);
        }
        MiniGameImageLabelSprite* label = MiniGameImageLabelSprite::node();
        label->mapDigits(whack(""));
        label->mapTextWithImageName("+", whack("jia.png"));
        label->mapTextWithImageName("-", whack("jian.png"));
        label->mapTextWithImageName("s", whack("s.png"));
        // This 5 is not derived from anything: it has to change together with the 300 frames in
        // the layer's tap handler.
        snprintf(text, sizeof text, kind == kWhackTime ? "+%ds" : "-%ds", 5);
        label->setTextWithSpace(text, 0, 0, 0);
        float jia = 0;
        if (eng::Sprite* probe = eng::Sprite::create(whack("jia.png"))) jia = probe->getContentSize().height;
        label->setPosition(eng::Vec2(size.width * 0.45f, size.height * 0.8f - jia * 0.5f));
        node->addChild(label);
    }
    // The label takes 0.9 s against 0.3 s for the fade, so it normally ends last. It is a child of
    // the item, and hiding the item after the fade would cut it short.
    scoreDone = false;
    node->runAction(eng::Sequence::create(
        eng::MoveBy::create(0.3f, eng::Vec2(0, dynamicValue(70))), eng::DelayTime::create(0.5f),
        eng::FadeOut::create(0.1f),
        eng::CallFuncN::create(this, ENG_CALLFUNCN(MiniGameWhackItem::displayScoreEndCallBack))));
    return points;
}

void MiniGameWhackItem::bSelectedAndFadeOutCallBack() {
    fadeDone = true;
    if (scoreDone) putBack();
}

void MiniGameWhackItem::displayScoreEndCallBack(eng::Node* scoreNode) {
    scoreDone = true;
    if (scoreNode) scoreNode->removeFromParent();
    if (fadeDone) putBack();
}

// A hit item stops where it was, so it is moved to its rest place in one step, and the opacity
// FadeOut took to 0 is restored for its next rise.
void MiniGameWhackItem::putBack() {
    state = 1;
    setPosition(initPosition_);
    setOpacity(255);
    kind = kWhackNoKind;
    inUse = false;
    setVisible(false);
}
