/*
 * Runs a pairs game on a four by four board: the layer deals picture types into slots, hands the
 * slots out to cards at random, and ends the round when all cards are face up or the score is used
 * up. A tap goes through the selection callback, which records a first and a second card and
 * starts their turn animations. The second card compares itself with the first when its animation
 * ends, and on a mismatch lowers the shared static score and turns both back. The per-frame hook
 * merely reads card states and score, so the turn state is what ties animation, input and the end
 * check together.
 */
#include "minigames/cardmemory/MiniGameCardMemoryLayer.h"

#include <algorithm>
#include <string>
#include <vector>

#include "eng/Actions.h"
#include "eng/Director.h"
#include "eng/Log.h"
#include "eng/Random.h"
#include "eng/Settings.h"
#include "eng/Sprite.h"
#include "minigames/MiniGameGames.h"

// Kinds already dealt in the current round, with -1 for an unused entry. It is global and outlives
// the layer, so a new round has to clear it before drawing; kPairs must not exceed its eight
// entries.
int cardMemoryPicTypeArry[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
int MiniGameCardMemoryLayer::score = MiniGameCardMemoryLayer::kStartScore;

namespace {

const char* const kBestScoreKey = "GAME_TWO_HIGHSCORE";
const char* const kCardBack = "p19.png";

std::string cardPicture(const std::string& name) { return MiniGameUtil::getCardMemoryPath(name); }

// Picture files count from 1 and types from 0, so type 6 shows p7.png.
std::string frontOf(int picType) {
    return "p" + std::to_string(picType + 1) + ".png";
}

long nextDraw() { return eng::Random::getInstance().lrand48(); }

}  // namespace

// --- card -----------------------------------------------------------------------------

MiniGameCardItem* MiniGameCardItem::createCardItem(const char* normal, const char* selected, const char* disabled,
                                                   eng::Ref* target, eng::SEL_MenuHandler selector) {
    auto* card = new (std::nothrow) MiniGameCardItem();
    if (!card || !card->initWithFiles(cardPicture(normal), cardPicture(selected), cardPicture(disabled), target,
                                      selector)) {
        delete card;
        return nullptr;
    }
    card->initSprite();
    card->autorelease();
    return card;
}

void MiniGameCardItem::initSprite() {
    turnState_ = kFaceDown;
    previous_ = nullptr;
}

// Replaces both the normal and the selected image, so pressing a card doesn't flash its other
// side. Both sprites are made before either is set; if one fails, the card keeps its old picture
// on both.
void MiniGameCardItem::showPicture(const std::string& file) {
    eng::Sprite* normal = eng::Sprite::create(cardPicture(file));
    eng::Sprite* selected = eng::Sprite::create(cardPicture(file));
    if (!normal || !selected) {
        ENG_WARN("card memory: no card picture %s", file.c_str());
        return;
    }
    setNormalImage(normal);
    setSelectedImage(selected);
}

// The first card of a pair gets null here and so never compares; the second gets the first. The
// picture is swapped while the card is squeezed to 0.2 of its width, and the half-second delay
// leaves the second card visible before a mismatch turns it back. The whole run takes 0.3 + 0.3 +
// 0.5 = 1.1 seconds, during which the card counts as turning and ignores taps.
void MiniGameCardItem::turnFrontWithPreItem(MiniGameCardItem* previous) {
    previous_ = previous;
    turnState_ = kTurning;
    runAction(eng::Sequence::create(eng::ScaleTo::create(0.3f, 0.2f, 1), eng::CallFunc::create([this] { turnFrontCallBack(); }),
                                    eng::ScaleTo::create(0.3f, 1, 1), eng::DelayTime::create(0.5f),
                                    eng::CallFunc::create([this] { turnFrontCallBackEnd(); })));
}

void MiniGameCardItem::turnFrontCallBack() { showPicture(frontOf(picType_)); }

void MiniGameCardItem::turnFrontCallBackEnd() {
    turnState_ = kFaceUp;
    // A matching pair simply stays face up, at no cost. A mismatch costs one point, charged once
    // because the first card has no previous card.
    if (previous_ && !isPair(previous_)) {
        --MiniGameCardMemoryLayer::score;
        previous_->turnBack();
        turnBack();
    }
}

void MiniGameCardItem::turnBack() {
    turnState_ = kTurning;
    runAction(eng::Sequence::create(eng::ScaleTo::create(0.3f, 0.2f, 1), eng::CallFunc::create([this] { turnBackCallBack(); }),
                                    eng::ScaleTo::create(0.3f, 1, 1),
                                    eng::CallFunc::create([this] { turnBackCallBackEnd(); })));
}

void MiniGameCardItem::turnBackCallBack() { showPicture(kCardBack); }

void MiniGameCardItem::turnBackCallBackEnd() { turnState_ = kFaceDown; }

// --- game -----------------------------------------------------------------------------

eng::Scene* MiniGameCardMemoryLayer::scene() {
    eng::Scene* scene = eng::Scene::create();
    if (MiniGameBgLayer* bg = MiniGameBgLayer::layerWithFile(MiniGameUtil::getUICommonPath("gamebg.png")))
        scene->addChild(bg, 0);
    MiniGameCardMemoryLayer* layer = create();
    if (!layer) {
        ENG_WARN("card memory: the game layer could not be built");
        return scene;
    }
    scene->addChild(layer, 1);
    layer->hud_ = MiniGameCommomBgLayer::creatUILayer(false, 0);
    if (layer->hud_) scene->addChild(layer->hud_, 3);
    // Needs the layer to be in the scene already, since the count-down is added to the layer's
    // parent.
    layer->initCountDownLayer();
    return scene;
}

MiniGameCardMemoryLayer* MiniGameCardMemoryLayer::create() {
    return eng::createAutoreleased<MiniGameCardMemoryLayer>();
}

MiniGameCardMemoryLayer::~MiniGameCardMemoryLayer() {
    for (CarTpye*& slot : slots_) {
        if (slot) slot->release();
        slot = nullptr;
    }
    for (MiniGameCardItem*& card : cards_) {
        if (card) card->release();
        card = nullptr;
    }
}

bool MiniGameCardMemoryLayer::init() {
    if (!MiniGameBaseLayer::init()) return false;
    setTouchEnabled(true);
    bestScore_ = std::max(0, eng::Settings::getInstance().getInteger(kBestScoreKey, 0));
    design_ = kMiniGameSizeDevice;
    firstPickExpected_ = true;
    firstCard_ = secondCard_ = nullptr;
    // The score is static and still holds the last round's value, so it is reset here.
    score = kStartScore;
    state_ = 0;

    MiniGameUtil::scaleLayerToMiddleBottom(this, design_);
    scale_ = MiniGameUtil::shouldShowHighRetinaImages() ? 1.0f : 0.5f;

    cardMenu_ = eng::Menu::create();
    if (!cardMenu_) return false;
    cardMenu_->setAnchorPoint(eng::Vec2(0, 0));
    cardMenu_->setPosition(eng::Vec2(0, 0));
    addChild(cardMenu_, 3);

    for (CarTpye*& slot : slots_) {
        slot = CarTpye::create();
        // The layer keeps its own reference to each slot, given back in the destructor.
        if (slot) slot->retain();
    }
    // The slots must be filled before the cards are made, because each card draws its picture type
    // from them.
    resetCardTypeInfo();
    initAllCardItem();
    scheduleUpdate();
    return true;
}

void MiniGameCardMemoryLayer::initCountDownLayer() {
    if (eng::Node* parent = getParent()) parent->addChild(MiniGameCountDownLayer::scene(this), 10);
    // Any state but 0 makes update return early, so the round can't end until goStart sets 0
    // again.
    state_ = -1;
}

void MiniGameCardMemoryLayer::goStart() { state_ = 0; }

bool MiniGameCardMemoryLayer::bTypeSelected(int kind) {
    for (int entry : cardMemoryPicTypeArry)
        if (entry == kind) return true;
    return false;
}

void MiniGameCardMemoryLayer::resetCardTypeInfo() {
    for (int& entry : cardMemoryPicTypeArry) entry = -1;
    for (CarTpye* slot : slots_) {
        if (!slot) continue;
        slot->picType = 255;
        slot->taken = false;
    }
    for (int i = 0; i < kPairs; ++i) {
        // Redraws until the kind is new, which ends only while kKinds is at least kPairs.
        int kind = static_cast<int>(nextDraw() % kKinds);
        while (bTypeSelected(kind)) kind = static_cast<int>(nextDraw() % kKinds);
        cardMemoryPicTypeArry[i] = kind;
        // A kind has two pictures and a round uses one of them, for both cards of the pair. Kind 3
        // gives type 6 or 7, and with i = 2 that type goes into slots 4 and 5.
        const int picType = nextDraw() % 100 <= 50 ? 2 * kind + 1 : 2 * kind;
        for (int s = 2 * i; s <= 2 * i + 1; ++s)
            if (slots_[s]) slots_[s]->picType = picType;
    }
}

void MiniGameCardMemoryLayer::initAllCardItem() {
    const float w = design_.width, h = design_.height;
    // Centres the grid on its middle: at scale 1 the columns lie 187.5 and 62.5 points to either
    // side of half the width.
    const float x0 = w * 0.5f - 1.5f * 125 * scale_;
    const float y0 = h * 0.4f + 1.5f * 165 * scale_;
    cardCount_ = 0;
    for (int i = 0; i < 4; ++i) {
        for (int j = 1; j <= 4; ++j) {
            MiniGameCardItem* card = MiniGameCardItem::createCardItem(
                kCardBack, kCardBack, kCardBack, this, ENG_MENU(MiniGameCardMemoryLayer::selectCardItemMenuCallFunc));
            if (!card) {
                ENG_WARN("card memory: card %d could not be made", i * 4 + j);
                continue;
            }
            card->setTag(i * 4 + j);
            initCardInfo(card);
            card->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
            card->setPosition(eng::Vec2(x0 + (j - 1) * 125 * scale_, y0 - i * 165 * scale_));
            cardMenu_->addChild(card);
            card->retain();
            cards_[cardCount_++] = card;
        }
    }
}

void MiniGameCardMemoryLayer::initCardInfo(MiniGameCardItem* card) {
    if (!card) return;
    // Draws among the free slots, so one draw is enough and no slot is dealt twice.
    std::vector<int> free;
    for (int s = 0; s < kCards; ++s)
        if (slots_[s] && !slots_[s]->taken) free.push_back(s);
    if (free.empty()) return;
    const int s = free[static_cast<size_t>(nextDraw() % static_cast<long>(free.size()))];
    slots_[s]->taken = true;
    card->initCardPicType(slots_[s]->picType);
}

MiniGameCardItem* MiniGameCardMemoryLayer::cardAt(int row, int column) const {
    if (row < 0 || row > 3 || column < 0 || column > 3) return nullptr;
    // Looks up by tag, not index: a card that failed to build leaves no gap in cards_, so the two
    // can differ. Row 2, column 1 is tag 10.
    for (int i = 0; i < cardCount_; ++i)
        if (cards_[i] && cards_[i]->getTag() == row * 4 + column + 1) return cards_[i];
    return nullptr;
}

void MiniGameCardMemoryLayer::selectCardItemMenuCallFunc(eng::Ref* sender) {
    auto* card = dynamic_cast<MiniGameCardItem*>(sender);
    if (!card || card->getTurnState() != MiniGameCardItem::kFaceDown) return;
    // A finished pair is cleared by the next tap, not when its animation ends. Until both cards
    // are face down again, or face up and matching, a third card is ignored.
    if (firstCard_ && secondCard_) {
        const bool turnedBack = firstCard_->getTurnState() == MiniGameCardItem::kFaceDown &&
                                secondCard_->getTurnState() == MiniGameCardItem::kFaceDown;
        const bool found = firstCard_->getTurnState() == MiniGameCardItem::kFaceUp &&
                           secondCard_->getTurnState() == MiniGameCardItem::kFaceUp && firstCard_->isPair(secondCard_);
        if (turnedBack || found) {
            firstCard_ = secondCard_ = nullptr;
            firstPickExpected_ = true;
        }
    }
    if (firstPickExpected_) {
        firstPickExpected_ = false;
        firstCard_ = card;
        card->turnFrontWithPreItem(nullptr);
    } else if (!secondCard_) {
        secondCard_ = card;
        card->turnFrontWithPreItem(firstCard_);
    }
}

void MiniGameCardMemoryLayer::update(float) {
    if (state_ != 0) return;
    int faceUp = 0;
    for (int i = 0; i < cardCount_; ++i)
        if (cards_[i] && cards_[i]->getTurnState() == MiniGameCardItem::kFaceUp) ++faceUp;
    if (hud_) hud_->getScoreAndTimer(0, score);
    if (faceUp == kCards || score <= 0) {
        if (eng::Node* parent = getParent()) parent->addChild(MiniGameGameOver::scene(this), 10);
        // Leaving state 0 keeps the next frame from adding a second panel.
        state_ = 1;
    }
}

void MiniGameCardMemoryLayer::ToResult() {
    if (score > bestScore_) {
        bestScore_ = score;
        eng::Settings& settings = eng::Settings::getInstance();
        settings.setInteger(kBestScoreKey, bestScore_);
        // Saved before the board is built, so a missing running scene doesn't lose the record.
        settings.flush();
    }
    // The prize of the current game id; an id that is no game pays nothing.
    const int prize = MiniGameGames::prizeFor(globle_GameId, score);
    eng::Scene* running = eng::Director::getInstance()->getRunningScene();
    if (!running) {
        ENG_WARN("card memory: no running scene for the result board");
        return;
    }
    running->addChild(MiniGameResult::scene(score, prize, bestScore_), 10);
}
