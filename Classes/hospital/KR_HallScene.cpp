/*
 * Builds the hall between visits: a picture with four doors, a coin, gem and level bar, and a
 * patient who walks in, asks for a door and walks out to it. Set-up reads level, coins and gems
 * from the settings, picks door and patient, then starts the entrance; the actions run on from
 * there through bubble, buttons and exit to the next scene. The settings hold the real balances
 * and the members are copies that each refresh rereads. Dialogs hang on the running scene and
 * report back through delegate calls, and a level-up replaces the whole hall.
 */
#include "hospital/KR_HallScene.h"

#include <algorithm>
#include <climits>
#include <string>

#include "dialogs/HospitalDialogFrame.h"
#include "eng/Actions.h"
#include "eng/Animation.h"
#include "eng/Clock.h"
#include "eng/Director.h"
#include "eng/Log.h"
#include "eng/Menu.h"
#include "eng/NotificationCenter.h"
#include "eng/Random.h"
#include "eng/Settings.h"
#include "eng/Sound.h"
#include "eng/TextureCache.h"
#include "eng/Transition.h"
#include "state/EconomyKeys.h"
#include "state/GameSharedService.h"
#include "hospital/KR_SelectLevelTipLayer.h"
#include "hospital/KR_StartScene.h"
#include "kit/offers/TZBonusMenuItem.h"
#include "kit/offers/TZ_BonusLayer.h"
#include "kit/base/VXUtilities.h"
#include "shell/Globals.h"
#include "shell/QNServices.h"
#include "widgets/TZImageLabelSprite.h"

namespace {

// Upper limit for coins and gems alike. It keeps both counters to nine digits, which the bars then
// shrink to fit, and stays within a 32-bit int.
constexpr int kCoinsCeiling = 999999999;

eng::Size winSize() { return eng::Director::getInstance()->getWinSize(); }

// The pattern must hold exactly one integer placeholder: "z%d.png" with 3 gives "z3.png". Results
// longer than 63 characters are cut off.
std::string numbered(const char* pattern, int n) {
    char buf[64];
    std::snprintf(buf, sizeof buf, pattern, n);
    return buf;
}

// A picture that other nodes hang on: when it is missing an empty sprite of
// `fallback` size stands in (logged), so its children still have a home.
eng::Sprite* holderSprite(const std::string& file, const eng::Size& fallback = eng::Size()) {
    if (eng::Sprite* s = eng::Sprite::create(file)) return s;
    ENG_WARN("hall: picture '%s' is missing", file.c_str());
    eng::Sprite* s = eng::Sprite::create();
    s->setContentSize(fallback);
    return s;
}

// A leaf picture: null (logged by the engine) when it is missing.
eng::Sprite* addPicture(eng::Node* parent, const std::string& file, int z = 0) {
    // Null goes in and null comes out, so a picture can be hung on a parent that itself failed to
    // load. Callers that place the result must check it first.
    if (!parent) return nullptr;
    eng::Sprite* s = eng::Sprite::create(file);
    if (!s) {
        ENG_WARN("hall: picture '%s' is missing; left out", file.c_str());
        return nullptr;
    }
    parent->addChild(s, z);
    return s;
}

// A menu at the origin of `parent` with `item`, so the item's position is
// its place in the parent.
eng::Menu* addMenu(eng::Node* parent, eng::MenuItem* item, int z = 0) {
    // An item whose pictures failed to load may be passed straight in; no menu is made for it.
    if (!parent || !item) return nullptr;
    eng::Menu* menu = eng::Menu::createWithItem(item);
    if (!menu) return nullptr;
    menu->setPosition(eng::Vec2(0, 0));
    menu->setAnchorPoint(eng::Vec2(0, 0));
    parent->addChild(menu, z);
    return menu;
}

// Each digit character is tied to its own picture, "7" to "7.png" for example, so the label can
// show only text made of digits.
TZImageLabelSprite* makeDigitLabel() {
    TZImageLabelSprite* label = TZImageLabelSprite::node();
    if (!label) return nullptr;
    for (int d = 0; d <= 9; ++d) label->mapTextWithImageName(std::to_string(d), std::to_string(d) + ".png");
    return label;
}

// One round is four steps of 0.1 s and a rest of 2 s, 2.4 s in all. It ends at scale 1.0, so
// rounds join without a jump, but it also overrides any other scale the node was given.
eng::Action* pulseForever() {
    return eng::RepeatForever::create(eng::Sequence::create(
        {eng::ScaleTo::create(0.1f, 1.2f), eng::ScaleTo::create(0.1f, 1.0f), eng::ScaleTo::create(0.1f, 0.8f),
         eng::ScaleTo::create(0.1f, 1.0f), eng::DelayTime::create(2.0f)}));
}

// Swings between two fixed places with a short stop at each, one second per round. The points are
// absolute in the node's parent, so the node must not be moved by other means while this runs.
eng::Action* bobForever(const eng::Vec2& a, const eng::Vec2& b) {
    return eng::RepeatForever::create(eng::Sequence::create({eng::MoveTo::create(0.3f, a), eng::DelayTime::create(0.2f),
                                                             eng::MoveTo::create(0.3f, b), eng::DelayTime::create(0.2f)}));
}

// Where a patient's parts sit, as each body picture has its own proportions. Arm and face heights
// are measured down from the top of the body and turned around with Q - y; the bubble's is
// measured up from the bottom.
struct PatientLayout {
    eng::Vec2 armAnchor, armPos;    // arm position: (x, Q - y) in units of s
    eng::Vec2 faceAnchor, facePos;  // face position: (x, Q - y)
    eng::Vec2 bubblePos;            // (x, y)
};

// Indexed by patient number minus one. For patient 1 the arm's top right corner is placed at x =
// 120 s and 420 s below the top of the body.
const PatientLayout kPatients[4] = {
    {{1, 1}, {120, 420}, {1, 0}, {342, 382}, {360, 368}},
    {{0, 1}, {39, 418}, {0, 1}, {114, 144}, {370, 284}},
    {{1, 1}, {131, 365}, {0, 1}, {126, 85}, {402, 344}},
    {{0, 1}, {47, 421}, {0, 1}, {122, 152}, {360, 284}},
};

// Guards against stored values outside the range: coins saved as -5 read as 0. The setting itself
// is not corrected, and `lo` must not exceed `hi`.
int readClamped(const char* key, int fallback, int lo, int hi) {
    return std::clamp(eng::Settings::getInstance().getInteger(key, fallback), lo, hi);
}

}  // namespace

// The price tables are asked by the level to be reached, so a player at level 2 gets the price of
// level 3.
int KR_HallScene::levelUpCoins(int level) { return VXUtilities::getLevelUpNeedCoins(level + 1); }
int KR_HallScene::levelUpGems(int level) { return VXUtilities::getLevelUpNeedGems(level + 1); }

// The hall's layers become its siblings in the scene, not its children, so their z values decide
// what covers what: the picture at the back, then patient and desk, the top bars, and the more
// button in front. Unused textures are dropped before the new hall loads its own.
eng::Scene* KR_HallScene::scene() {
    eng::TextureCache::getInstance()->removeUnusedTextures();
    KR_HallScene* hall = create();
    if (!hall) {
        ENG_WARN("hall: set-up failed");
        return nullptr;
    }
    eng::Scene* s = eng::Scene::create();
    s->addChild(hall, 0);
    s->addChild(hall->pictureLayer_, 0);
    s->addChild(hall->bottomMiddleLayer_, 10);
    s->addChild(hall->topLeftLayer_, 11);
    s->addChild(hall->topRightLayer_, 11);
    s->addChild(hall->bottomRightLayer_, 12);
    return s;
}

KR_HallScene* KR_HallScene::create() { return eng::createAutoreleased<KR_HallScene>(); }

// A set-up that stopped halfway leaves some layers null, so each is checked before the hall's own
// reference is given back. The scene's references are separate from these.
KR_HallScene::~KR_HallScene() {
    eng::NotificationCenter::getInstance().removeAllObservers(this);
    QNAD::showStickee(false, 2);
    for (eng::Node* layer : {pictureLayer_, topLeftLayer_, topRightLayer_, bottomMiddleLayer_, bottomRightLayer_})
        if (layer) layer->release();
}

// The order matters: the layers must exist before anything is added to them, the level must be
// known before locks and prices are drawn, and the hint arrows take their places from buttons
// built earlier.
bool KR_HallScene::init() {
    if (!VXIAPScene::init()) return false;
    QNAD::logFlurryEvent("KR_HallScene");
    size_ = kSizeDevice;

    eng::Node** layers[] = {&pictureLayer_, &topLeftLayer_, &topRightLayer_, &bottomMiddleLayer_,
                            &bottomRightLayer_};
    // The layers are retained here because they get a parent only later, in scene(). Without that
    // reference nothing would keep them alive in between.
    for (eng::Node** slot : layers) {
        *slot = eng::Layer::create();
        if (!*slot) return false;
        (*slot)->retain();
    }
    VXUtilities::scaleLayerToLeftTop(topLeftLayer_, kSizeDevice);
    VXUtilities::scaleLayerToRightTop(topRightLayer_, kSizeDevice);
    VXUtilities::scaleLayerToMiddleBottom(bottomMiddleLayer_, kSizeDevice);
    VXUtilities::scaleLayerToRightbottom(bottomRightLayer_, kSizeDevice);

    eng::Settings& settings = eng::Settings::getInstance();
    // A stored level of 0, or none at all, means a new player. Level 1 is written at once because
    // other code, such as the arrow check here, reads the setting directly.
    if (settings.getInteger(keys::kLevel, 0) == 0) {
        settings.setInteger(keys::kLevel, 1);
        settings.flush();
    }
    // These copies must be filled before the two ui methods run: the level decides which doors are
    // locked, and all three are printed in the bars.
    level_ = readClamped(keys::kLevel, 1, 1, kMaxLevel);
    coins_ = readClamped(keys::kCoins, 0, 0, kCoinsCeiling);
    gems_ = readClamped(keys::kGems, 0, 0, kCoinsCeiling);
    coinCost_ = levelUpCoins(level_);
    gemCost_ = levelUpGems(level_);

    uiInitSceneBG();
    uiTopCoinBarInit();

    // One of the open rooms, unless a level-up has just opened one.
    eng::Random& random = eng::Random::getInstance();
    // The remainder runs from 0 to level - 1, so at level 3 the door is 1, 2 or 3 and a locked
    // room is not drawn.
    door_ = static_cast<int>(random.lrand48() % level_) + 1;
    GameSharedService* shared = GameSharedService::getGameInstance();
    // The forced door works once: it is cleared as soon as it is used, so the next hall draws at
    // random again. Zero means no door is forced.
    if (shared->forcedDoor != 0) {
        door_ = std::clamp(shared->forcedDoor, 1, kMaxLevel);
        shared->forcedDoor = 0;
    }

    // The patient: the generator is reseeded with the time in whole seconds
    // first, so halls built within the same second show the same patient.
    random.srand48(static_cast<long>(eng::Clock::time()));
    patient_ = static_cast<int>(random.lrand48() % 4) + 1;
    // Published so that later scenes of the visit can show the same patient.
    shared->patientIndex = patient_;

    initPeople(patient_);
    startEntrance();
    initHintArrows();
    addBonusButton();

    moreItem_ = eng::ImageMenuItem::create("ui_btnn_1.png", "ui_btnn_2.png", this, ENG_MENU(KR_HallScene::toMore));
    if (moreItem_) {
        const eng::Size m = moreItem_->getContentSize();
        moreItem_->setPosition(eng::Vec2(size_.width - m.width / 2, m.height / 2));
        addMenu(bottomRightLayer_, moreItem_);
        // The pulse's scale steps are absolute, which suits this button because it is laid out at
        // scale 1.
        moreItem_->runAction(pulseForever());
    }
    return true;
}

// --- the hall picture ------------------------------------------------------------------

void KR_HallScene::uiInitSceneBG() {
    const float s = sizeScale;
    const eng::Size win = winSize();

    hallPicture_ = holderSprite("dating.png", size_);
    const eng::Size pic = hallPicture_->getContentSize();
    hallPicture_->setAnchorPoint(eng::Vec2(0.5f, 0));
    hallPicture_->setPosition(eng::Vec2(win.width / 2, 0));
    if (pic.width > 0 && pic.height > 0) {
        hallPicture_->setScaleX(win.width / pic.width);
        hallPicture_->setScaleY(win.height / pic.height);
    }
    pictureLayer_->addChild(hallPicture_, 0);

    // Doors are children of the picture, so their places are given in its own unscaled
    // coordinates, measured down from its top edge, and the stretch above carries them along.
    const float P = pic.height;
    const eng::Vec2 doorPos[4] = {{138 * s, P - 256 * s}, {305 * s, P - 248 * s}, {458 * s, P - 248 * s},
                                  {622 * s, P - 258 * s}};
    // Sign places are fractions of the door's size. With 0.95 the sign's bottom edge lies 5 %
    // below the top of the door, so on a door 200 high it stands at 190.
    const eng::Vec2 signAt[4] = {{0.5f, 0.95f}, {0.5f, 0.9f}, {0.55f, 0.9f}, {0.48f, 0.95f}};
    for (int i = 0; i < 4; ++i) {
        eng::Sprite* door = holderSprite(numbered("datmen%d_2.png", i + 1));
        door->setAnchorPoint(eng::Vec2(1, 1));
        door->setPosition(doorPos[i]);
        hallPicture_->addChild(door);
        doors_[i] = door;

        const eng::Size d = door->getContentSize();
        if (eng::Sprite* sign = addPicture(door, numbered("z%d.png", i + 1))) {
            sign->setAnchorPoint(eng::Vec2(0.5f, 0));
            sign->setPosition(eng::Vec2(signAt[i].x * d.width, signAt[i].y * d.height));
            signs_[i] = sign;
        }
    }

    // A lock and a level badge on every door the level has not opened.
    for (int door = 2; door <= 4; ++door) {
        // Door n opens at level n. At level 2 the test 2 > 1 skips door 2, while doors 3 and 4 get
        // a lock and a badge; door 1 is outside the loop because it is open from the start.
        if (level_ > door - 1) continue;
        eng::Sprite* doorSprite = doors_[door - 1];
        if (eng::Sprite* lock = addPicture(doorSprite, "lock.png")) {
            lock->setScale(0.5f);
            lock->setPosition(door == 4 ? eng::Vec2(58 * s, 148 * s) : eng::Vec2(62 * s, 140 * s));
            // Kept by door index so that upLevelSuccess can take away exactly the lock and badge
            // of the room just opened.
            locks_[door - 1] = lock;
        }
        if (eng::Sprite* badge = addPicture(doorSprite, numbered("LV%d.png", door))) {
            badge->setAnchorPoint(eng::Vec2(0, 0));
            badge->setPosition(eng::Vec2(0, 0));
            badges_[door - 1] = badge;
        }
    }

    // The desk has a higher z than the patient in the same layer, so the patient walks behind it.
    // Only its width is stretched; its height stays as drawn.
    if (eng::Sprite* desk = addPicture(bottomMiddleLayer_, "zhuozi1.png", 2)) {
        desk->setAnchorPoint(eng::Vec2(0.5f, 0));
        desk->setPosition(eng::Vec2(size_.width / 2, 0));
        const float dw = desk->getContentSize().width;
        if (dw > 0) desk->setScaleX(win.width / dw);
    }
}

// --- the top bar -----------------------------------------------------------------------------

void KR_HallScene::setCounterScale(TZImageLabelSpriteFormated* counter, int value, const char* digitPicture) {
    if (!counter) return;
    // The room for digits runs from the counter's left edge at 70 s to 174 s, so 104 units when s
    // is 1, cut to a whole number. The digit count and the width of one digit picture then give
    // the scale.
    const float budget = static_cast<float>(static_cast<int>(174 * sizeScale - 70 * sizeScale));
    counter->setScale(hospitaldialog::fitScale(budget, hospitaldialog::digitCount(value),
                                               hospitaldialog::pictureWidth(digitPicture),
                                               hospitaldialog::LabelCap::AtMostOne));
}

// Go and back are built first because the layout for new players, at the end, borrows their
// heights. The bars come from holderSprite and so can be positioned unchecked, while buttons,
// labels and icons may be null and are tested.
void KR_HallScene::uiTopCoinBarInit() {
    const float s = sizeScale;
    const float W = size_.width, H = size_.height;
    const eng::Size win = winSize();

    // Go and back, hidden until the patient's bubble is up.
    goItem_ = eng::ImageMenuItem::create("right1.png", "right2.png", this,
                                         ENG_MENU(KR_HallScene::topbarRightBottonClickCallback));
    if (goItem_) {
        const eng::Size g = goItem_->getContentSize();
        goItem_->setPosition(eng::Vec2(W - g.width / 2 + 6 * s, H - g.height / 2));
        goItem_->setVisible(false);
        addMenu(topRightLayer_, goItem_, 1);
    }
    backItem_ = eng::ImageMenuItem::create("lift1.png", "lift2.png", this,
                                           ENG_MENU(KR_HallScene::topbarLeftBottonClickCallback));
    if (backItem_) {
        const eng::Size b = backItem_->getContentSize();
        backItem_->setPosition(eng::Vec2(b.width / 2 - 6 * s, H - b.height / 2));
        backItem_->setVisible(false);
        addMenu(topLeftLayer_, backItem_, 2);
    }

    // The coin and gem bars end 10 s right of the centre line, one below the
    // other; the level bar starts 10 s left of it.
    coinBar_ = holderSprite("xbar.png");
    gemBar_ = holderSprite("xbar.png");
    levelBar_ = holderSprite("xbar1.png");
    const eng::Size bar = coinBar_->getContentSize();
    const eng::Size lbar = levelBar_->getContentSize();
    coinBar_->setAnchorPoint(eng::Vec2(1, 0.5f));
    // With s = 1 and a bar 60 high, the coin bar's centre is 40 below the top and the gem bar's
    // 100 below, so the two touch without a gap.
    coinBar_->setPosition(eng::Vec2(win.width / 2 + 10 * s, H - bar.height / 2 - 10 * s));
    gemBar_->setAnchorPoint(eng::Vec2(1, 0.5f));
    gemBar_->setPosition(eng::Vec2(win.width / 2 + 10 * s, H - 1.5f * bar.height - 10 * s));
    levelBar_->setAnchorPoint(eng::Vec2(0, 0.5f));
    levelBar_->setPosition(eng::Vec2(win.width / 2 - 10 * s, H - lbar.height / 2));
    topLeftLayer_->addChild(coinBar_, 1);
    topLeftLayer_->addChild(gemBar_, 1);
    topLeftLayer_->addChild(levelBar_, 1);

    const float b = bar.height;
    if (eng::Sprite* gold = addPicture(coinBar_, "gold2.png")) {
        gold->setPosition(eng::Vec2(42 * s, b / 2));
        gold->setScale(0.85f);
    }
    coinsPlusItem_ = eng::ImageMenuItem::create("jia1.png", "jia2.png", this,
                                                ENG_MENU(KR_HallScene::topbarByCoinsClickCallback));
    if (coinsPlusItem_) {
        coinsPlusItem_->setPosition(eng::Vec2(210 * s, b / 2));
        coinsPlusItem_->setScale(0.9f);
        addMenu(coinBar_, coinsPlusItem_);
    }
    coinCounter_ = VXUtilities::font_gk_number(0, 0, 0, 0);
    if (coinCounter_) {
        coinCounter_->setAnchorPoint(eng::Vec2(0, 0.5f));
        coinCounter_->setPosition(eng::Vec2(70 * s, b / 2));
        // The starting value is set without a duration; later changes go through
        // updateMyCoinsLabel, which passes 0.4.
        coinCounter_->setText(std::to_string(coins_));
        coinBar_->addChild(coinCounter_, 3);
        setCounterScale(coinCounter_, coins_, "0.png");
    }

    if (eng::Sprite* gem = addPicture(gemBar_, "gem.png")) {
        gem->setPosition(eng::Vec2(42 * s, b / 2 + 2 * s));
        gem->setScale(0.85f);
    }
    gemsPlusItem_ = eng::ImageMenuItem::create("jia1.png", "jia2.png", this,
                                               ENG_MENU(KR_HallScene::topbarByGemsClickCallback));
    if (gemsPlusItem_) {
        gemsPlusItem_->setPosition(eng::Vec2(210 * s, b / 2));
        gemsPlusItem_->setScale(0.9f);
        addMenu(gemBar_, gemsPlusItem_);
    }
    gemCounter_ = VXUtilities::font_gk_number(0, 0, 0, 0);
    if (gemCounter_) {
        gemCounter_->setAnchorPoint(eng::Vec2(0, 0.5f));
        gemCounter_->setPosition(eng::Vec2(70 * s, b / 2));
        gemCounter_->setText(std::to_string(gems_));
        gemBar_->addChild(gemCounter_, 3);
        setCounterScale(gemCounter_, gems_, "0.png");
    }

    // The level-up button with the price of the next level.
    levelUpItem_ = eng::ImageMenuItem::create("lu1.png", "lu2.png", this,
                                              ENG_MENU(KR_HallScene::topbarUpLevelClickCallback));
    if (levelUpItem_) {
        levelUpItem_->setPosition(eng::Vec2(lbar.width / 2 + 2 * s, 55 * s));
        addMenu(levelBar_, levelUpItem_);
        const eng::Size item = levelUpItem_->getContentSize();
        if (eng::Sprite* lu = addPicture(levelUpItem_, "lu.png", 3)) {
            lu->setAnchorPoint(eng::Vec2(0, 0.5f));
            lu->setPosition(eng::Vec2(120 * s, item.height / 2));
        }
        // The two price rows share one left edge and differ in height, coins at 32 s and gems at
        // 60 s. layOutCostLabels moves the coin row to the middle when no gems are asked.
        costCoinIcon_ = addPicture(levelUpItem_, "xgold.png", 3);
        if (costCoinIcon_) {
            costCoinIcon_->setPosition(eng::Vec2(34 * s, 32 * s));
            costCoinIcon_->setScale(0.9f);
        }
        coinCostLabel_ = makeDigitLabel();
        if (coinCostLabel_) {
            coinCostLabel_->setAnchorPoint(eng::Vec2(0, 0.5f));
            coinCostLabel_->setPosition(eng::Vec2(50 * s, 32 * s));
            levelUpItem_->addChild(coinCostLabel_, 3);
        }
        costGemIcon_ = addPicture(levelUpItem_, "xgem.png", 3);
        if (costGemIcon_) {
            costGemIcon_->setPosition(eng::Vec2(34 * s, 60 * s));
            costGemIcon_->setScale(0.9f);
        }
        gemCostLabel_ = makeDigitLabel();
        if (gemCostLabel_) {
            gemCostLabel_->setAnchorPoint(eng::Vec2(0, 0.5f));
            gemCostLabel_->setPosition(eng::Vec2(50 * s, 60 * s));
            levelUpItem_->addChild(gemCostLabel_, 3);
        }
        // Must come after both labels and both icons are made: it returns at once if a label is
        // missing, and hides or moves the icons it finds.
        layOutCostLabels();
    }

    levelLabel_ = makeDigitLabel();
    if (levelLabel_) {
        levelLabel_->setPosition(eng::Vec2(150 * s, 110 * s));
        levelLabel_->setTextWithSpace(std::to_string(level_), -6 * s, 0, 1);
        levelBar_->addChild(levelLabel_, 3);
    }
    levelCaption_ = addPicture(levelBar_, "ui_wz_11.png", 3);
    if (levelCaption_) levelCaption_->setPosition(eng::Vec2(98 * s, 110 * s));

    // Runs after the button, label and caption exist, since it hides or removes them for a player
    // who has nothing left to buy.
    if (level_ >= kMaxLevel) showLevelMax();

    // Until the first visit has been finished there is no level bar; the
    // coin and gem bars stand side by side at the top instead.
    if (!eng::Settings::getInstance().getBool(keys::kTipLevel1, false)) {
        levelBar_->setVisible(false);
        const float backY = backItem_ ? backItem_->getPositionY() : H - bar.height / 2;
        const float goY = goItem_ ? goItem_->getPositionY() : H - bar.height / 2;
        coinBar_->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
        coinBar_->setPosition(eng::Vec2(win.width / 2 - bar.width / 2 + 10 * s, backY));
        gemBar_->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
        gemBar_->setPosition(eng::Vec2(win.width / 2 + bar.width / 2 - 10 * s, goY));
    }
}

// Prints both prices at a size that fits the button. It needs both labels, so a single missing one
// leaves the prices unset.
void KR_HallScene::layOutCostLabels() {
    const float s = sizeScale;
    if (!coinCostLabel_ || !gemCostLabel_) return;
    coinCostLabel_->setTextWithSpace(std::to_string(coinCost_), -2 * s, 0, 0);
    gemCostLabel_->setTextWithSpace(std::to_string(gemCost_), -2 * s, 0, 0);

    // From the labels' left edge at 50 s to 116 s, which is 66 units when s is 1.
    const float budget = static_cast<float>(static_cast<int>(116 * s - 50 * s));
    const float digit = hospitaldialog::pictureWidth("0.png");
    const float coinScale =
        hospitaldialog::fitScale(budget, hospitaldialog::digitCount(coinCost_), digit, hospitaldialog::LabelCap::AtMostOne);
    const float gemScale =
        hospitaldialog::fitScale(budget, hospitaldialog::digitCount(gemCost_), digit, hospitaldialog::LabelCap::AtMostOne);
    if (gemCost_ != 0) {
        // Both rows take the smaller of the two scales, so a long coin price also shrinks a short
        // gem price and the digits stay the same height.
        const float both = std::min(coinScale, gemScale);
        coinCostLabel_->setScale(both);
        gemCostLabel_->setScale(both);
        gemCostLabel_->setVisible(true);
        if (costGemIcon_) costGemIcon_->setVisible(true);
    } else {
        coinCostLabel_->setScale(coinScale);
        gemCostLabel_->setVisible(false);
        if (costGemIcon_) costGemIcon_->setVisible(false);
        const float mid = levelUpItem_ ? levelUpItem_->getContentSize().height / 2 : 0;
        coinCostLabel_->setPositionY(mid);
        if (costCoinIcon_) costCoinIcon_->setPositionY(mid);
    }
}

// Can be called more than once: the caption pointer is cleared after removal and the badge is made
// only if there is none yet.
void KR_HallScene::showLevelMax() {
    if (levelUpItem_) levelUpItem_->setVisible(false);
    if (levelLabel_) levelLabel_->setVisible(false);
    if (levelCaption_) {
        levelCaption_->removeFromParent();
        levelCaption_ = nullptr;
    }
    if (!levelMaxBadge_ && levelBar_) {
        levelMaxBadge_ = addPicture(levelBar_, "level_max.png", 3);
        if (levelMaxBadge_) {
            const eng::Size lb = levelBar_->getContentSize();
            levelMaxBadge_->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
            levelMaxBadge_->setPosition(eng::Vec2(lb.width / 2, lb.height / 2));
        }
    }
}

// Both arrows start hidden but already moving, so showing one later needs only setVisible. Without
// a go button its position and height count as zero.
void KR_HallScene::initHintArrows() {
    const eng::Vec2 go = goItem_ ? goItem_->getPosition() : eng::Vec2();
    const float gh = goItem_ ? goItem_->getContentSize().height : 0;
    goArrow_ = addPicture(topLeftLayer_, "jiantou_1.png", 10);
    if (goArrow_) {
        goArrow_->setAnchorPoint(eng::Vec2(0.5f, 1));
        goArrow_->setPosition(eng::Vec2(go.x, go.y - 0.8f * gh));
        goArrow_->setVisible(false);
        // The arrow hangs by its top edge. With a button 100 high that edge moves between 40 and
        // 80 below the button's centre.
        goArrow_->runAction(bobForever(eng::Vec2(go.x, go.y - 0.4f * gh), eng::Vec2(go.x, go.y - 0.8f * gh)));
    }
    levelUpArrow_ = addPicture(topLeftLayer_, "jiantou_1.png", 10);
    if (levelUpArrow_ && levelBar_) {
        const eng::Vec2 lb = levelBar_->getPosition();
        const eng::Size lbs = levelBar_->getContentSize();
        const float x = lb.x + lbs.width / 2;
        levelUpArrow_->setAnchorPoint(eng::Vec2(0.5f, 1));
        levelUpArrow_->setPosition(eng::Vec2(x, lb.y - lbs.height / 2));
        levelUpArrow_->setVisible(false);
        levelUpArrow_->runAction(bobForever(eng::Vec2(x, lb.y - 0.5f * gh), eng::Vec2(x, lb.y - 0.8f * gh)));
    }
}

// The one place that decides whether the level-up arrow shows. Exactly enough coins and gems is
// enough, and new players, whose level bar is hidden, never see it.
void KR_HallScene::refreshLevelUpArrow() {
    if (!levelUpArrow_) return;
    // Once the patient is on the way out the arrows stay hidden.
    const bool leaving = goItem_ && !goItem_->isEnabled();
    eng::Settings& settings = eng::Settings::getInstance();
    // The level comes from the settings here, not from `level_`, so a level just bought counts
    // even before the member has been reread.
    const bool show = !leaving && settings.getBool(keys::kTipLevel1, false) && coins_ >= coinCost_ &&
                      gems_ >= gemCost_ && settings.getInteger(keys::kLevel, 0) <= 3;
    levelUpArrow_->setVisible(show);
}

// Serves both as the observer for coin changes and as a plain refresh, which is why the argument
// is ignored. The balances are reread before the arrow check, which compares them with the prices.
void KR_HallScene::updateMyCoinsLabel(eng::Ref*) {
    coins_ = readClamped(keys::kCoins, 0, 0, kCoinsCeiling);
    gems_ = readClamped(keys::kGems, 0, 0, kCoinsCeiling);
    if (coinCounter_) {
        coinCounter_->setText(std::to_string(coins_), 0.4f);
        setCounterScale(coinCounter_, coins_, "1.png");
    }
    if (gemCounter_) {
        gemCounter_->setText(std::to_string(gems_), 0.4f);
        setCounterScale(gemCounter_, gems_, "1.png");
    }
    refreshLevelUpArrow();
}

// Expects the new level to be in the settings already, since it rereads it from there. The arrow
// is checked a second time at the end because the first refresh still used the old prices.
void KR_HallScene::refreshAfterLevelUp() {
    updateMyCoinsLabel();
    level_ = readClamped(keys::kLevel, 1, 1, kMaxLevel);
    if (levelLabel_) levelLabel_->setTextWithSpace(std::to_string(level_), -6 * sizeScale, 0, 1);
    if (level_ < kMaxLevel) {
        coinCost_ = levelUpCoins(level_);
        gemCost_ = levelUpGems(level_);
        layOutCostLabels();
    } else {
        // With both prices at 0 the cost test for the arrow is met by any balance, so the arrow
        // then depends on that method's other conditions, the stored level among them.
        coinCost_ = gemCost_ = 0;
        showLevelMax();
    }
    refreshLevelUpArrow();
}

// --- the patient ------------------------------------------------------------------------------

void KR_HallScene::initPeople(int patient) {
    const float s = sizeScale;
    const eng::Size win = winSize();
    const PatientLayout& layout = kPatients[std::clamp(patient, 1, 4) - 1];

    patientSprite_ = holderSprite(numbered("rw%d.png", patient));
    const eng::Size body = patientSprite_->getContentSize();
    patientSprite_->setAnchorPoint(eng::Vec2(0.5f, 0));
    // Starts half a body width beyond the right edge, so the patient is fully out of view until
    // the entrance moves it in.
    patientSprite_->setPosition(eng::Vec2(win.width + body.width / 2, 225 * s));
    patientSprite_->setScale(0.7f);
    bottomMiddleLayer_->addChild(patientSprite_, 1);

    // Parts are placed in the body's own unscaled coordinates; the 0.7 scale on the body shrinks
    // them with it.
    const float Q = body.height;
    if (eng::Sprite* arm = addPicture(patientSprite_, numbered("rw%d_gb1.png", patient))) {
        arm->setAnchorPoint(layout.armAnchor);
        arm->setPosition(eng::Vec2(layout.armPos.x * s, Q - layout.armPos.y * s));
    }
    faceSprite_ = addPicture(patientSprite_, numbered("rw%d_zc.png", patient));
    // Drawn once per hall: 1, 2 or 3 s between two blinks.
    blinkPause_ = static_cast<int>(eng::Random::getInstance().lrand48() % 3) + 1;
    if (faceSprite_) {
        faceSprite_->setAnchorPoint(layout.faceAnchor);
        faceSprite_->setPosition(eng::Vec2(layout.facePos.x * s, Q - layout.facePos.y * s));
        const std::string open = numbered("rw%d_zc.png", patient);
        const std::string closed = numbered("rw%d_zc1.png", patient);
        // Four frames of 0.1 s, then the pause, so one round lasts 1.4, 2.4 or 3.4 s. The list
        // ends with the first picture, which therefore stays up during the pause.
        eng::Animation* blink = eng::Animation::fromFiles({open, closed, closed, open}, 0.1f);
        if (blink && !blink->getFrames().empty()) {
            eng::Action* forever = eng::RepeatForever::create(eng::Sequence::create(
                {eng::Animate::create(blink, false), eng::DelayTime::create(static_cast<float>(blinkPause_))}));
            // The tag lets the talking face and the exit stop the blink without touching other
            // actions on the face.
            forever->setTag(kBlinkTag);
            faceSprite_->runAction(forever);
        }
    }
}

// Moves the patient to the middle in 1.3 s and then calls initWord, which is what sets the rest of
// the visit going. The negative jump height turns the four hops into dips below the line, as if
// walking.
void KR_HallScene::startEntrance() {
    if (!patientSprite_) return;
    const eng::Vec2 to(size_.width / 2, patientSprite_->getPositionY());
    eng::Action* entrance = eng::Sequence::create(eng::JumpTo::create(1.3f, to, -10 * sizeScale, 4),
                                                  eng::CallFunc::create(this, ENG_CALLFUNC(KR_HallScene::initWord)));
    entrance->setTag(kEntranceTag);
    patientSprite_->runAction(entrance);
}

// Shows the bubble for the chosen door above the patient. An earlier bubble is removed first, so a
// repeated call leaves just one.
void KR_HallScene::initWord() {
    if (bubble_) {
        bubble_->removeFromParent();
        bubble_ = nullptr;
    }
    if (!patientSprite_) return;
    const PatientLayout& layout = kPatients[std::clamp(patient_, 1, 4) - 1];
    bubble_ = addPicture(patientSprite_, numbered("qipao%d.png", door_), 100);
    if (!bubble_) {
        // Go and back become visible only in that callback, so it has to run even without a
        // bubble, or the player would be left with no way on.
        wordActionCallback();
        return;
    }
    bubble_->setAnchorPoint(eng::Vec2(0.2995169f, 0.06f));
    bubble_->setPosition(eng::Vec2(layout.bubblePos.x * sizeScale, layout.bubblePos.y * sizeScale));
    bubble_->setOpacity(0);
    bubble_->setScale(0.2f);
    // Waits 0.2 s, then fades and grows for 0.3 s. The buttons therefore appear about half a
    // second after the patient has arrived.
    bubble_->runAction(eng::Sequence::create(
        {eng::DelayTime::create(0.2f),
         eng::Spawn::create(eng::FadeIn::create(0.3f), eng::ScaleTo::create(0.3f, 1.0f)),
         eng::CallFunc::create(this, ENG_CALLFUNC(KR_HallScene::wordActionCallback))}));
}

// Ends the introduction: the bubble starts a steady pulse and the buttons and arrows become
// available. It also runs without a bubble, hence the check.
void KR_HallScene::wordActionCallback() {
    if (bubble_) {
        eng::Action* pulse = eng::RepeatForever::create(
            eng::Sequence::create(eng::ScaleTo::create(0.5f, 0.9f), eng::ScaleTo::create(0.5f, 1.0f)));
        pulse->setTag(kBubblePulseTag);
        bubble_->runAction(pulse);
    }
    if (goItem_) goItem_->setVisible(true);
    if (backItem_) backItem_->setVisible(true);
    if (goArrow_) goArrow_->setVisible(true);
    refreshLevelUpArrow();
}

// --- buttons ------------------------------------------------------------------------------------

void KR_HallScene::topbarRightBottonClickCallback(eng::Ref*) {
    eng::SoundEngine::getInstance().playEffect("sub_button.wav");
    // Disabling comes first: it stops a second tap from starting another exit, and the disabled go
    // button is also the sign by which refreshLevelUpArrow keeps its arrow hidden if coins change
    // during the walk.
    for (eng::MenuItem* item : {goItem_, backItem_, coinsPlusItem_, levelUpItem_})
        if (item) item->setEnabled(false);
    if (goArrow_) goArrow_->setVisible(false);
    if (levelUpArrow_) levelUpArrow_->setVisible(false);
    if (bubble_) {
        bubble_->stopAllActions();
        bubble_->removeFromParent();
        bubble_ = nullptr;
    }
    if (faceSprite_) {
        faceSprite_->stopActionByTag(kBlinkTag);
        faceSprite_->stopActionByTag(kTalkTag);
        // Stopping the blink may leave any of its frames showing, so the starting picture is put
        // back by hand.
        faceSprite_->setPicture(numbered("rw%d_zc.png", patient_));
    }
    if (eng::Sprite* door = getDoorSprite(door_)) door->setPicture(numbered("datmen%d_1.png", door_));

    if (!patientSprite_) {
        peopleInDoorSceneEndCallback();
        return;
    }
    // If the entrance were still running, it would pull the patient the other way and bring the
    // bubble back at its end.
    patientSprite_->stopActionByTag(kEntranceTag);
    // The target is half a body width left of the edge, the mirror of the starting place, so the
    // patient is gone from view when the callback runs.
    const eng::Vec2 to(-patientSprite_->getContentSize().width / 2, patientSprite_->getPositionY());
    eng::Action* exit = eng::Sequence::create(
        eng::JumpTo::create(1.4f, to, -10 * sizeScale, 4),
        eng::CallFunc::create(this, ENG_CALLFUNC(KR_HallScene::peopleInDoorSceneEndCallback)));
    exit->setTag(kExitTag);
    patientSprite_->runAction(exit);
}

// The door is stored in the shared service and the settings before the next scene is built, so
// that scene can already read it. If no scene can be made, the hall stays.
void KR_HallScene::peopleInDoorSceneEndCallback() {
    GameSharedService::getGameInstance()->currentDoor = door_;
    eng::Settings& settings = eng::Settings::getInstance();
    settings.setInteger(keys::kDoor, door_);
    settings.flush();
    if (eng::Scene* next = makeInstructionScene(door_)) eng::Director::getInstance()->replaceScene(next);
}

eng::Scene* KR_HallScene::makeInstructionScene(int door) { return KR_SelectLevelTipLayer::scene(door); }

void KR_HallScene::topbarLeftBottonClickCallback(eng::Ref*) {
    eng::SoundEngine::getInstance().playEffect("sub_button.wav");
    eng::Scene* start = KR_StartScene::scene();
    // Without a start scene the tap has no effect beyond its sound. Without a fade the scene is
    // swapped directly, so a failed transition does not block the way back.
    if (!start) return;
    if (eng::Scene* fade = eng::TransitionCrossFade::create(0.3f, start))
        eng::Director::getInstance()->replaceScene(fade);
    else
        eng::Director::getInstance()->replaceScene(start);
}

// Does nothing above level 3. Otherwise the balances are reread first, so the bars behind the
// dialog show current amounts.
void KR_HallScene::topbarUpLevelClickCallback(eng::Ref*) {
    if (level_ > 3) return;
    updateMyCoinsLabel();
    eng::SoundEngine::getInstance().playEffect("main_button.wav");
    openLevelUpDialog();
}

void KR_HallScene::topbarByCoinsClickCallback(eng::Ref*) {
    eng::SoundEngine::getInstance().playEffect("main_button.wav");
    openPurchaseCoins();
}

void KR_HallScene::topbarByGemsClickCallback(eng::Ref*) {
    eng::SoundEngine::getInstance().playEffect("main_button.wav");
    openPurchaseGems();
}

void KR_HallScene::toMore(eng::Ref*) {
    eng::SoundEngine::getInstance().playEffect("sub_button.wav");
    QNSpread::showMoreApp();
}

// The dialog goes on the running scene, since the hall's own layers are siblings there and would
// cover a child of the hall. The banner is hidden until the dialog's close call shows it again.
void KR_HallScene::openLevelUpDialog() {
    eng::Scene* running = eng::Director::getInstance()->getRunningScene();
    if (!running) return;
    // A second tap that slips in before the dialog's shield is up opens no
    // second dialog (two dialogs could each sell the same level).
    for (eng::Node* child : running->getChildren())
        if (dynamic_cast<UI_LevelUpDialog*>(child)) return;
    UI_LevelUpDialog* dialog = UI_LevelUpDialog::create();
    if (!dialog) {
        ENG_WARN("hall: the level-up dialog could not be made");
        return;
    }
    dialog->setLevelUpDialogDelegate(this);
    running->addChild(dialog, UI_LevelUpDialog::kOpenZ);
    QNAD::showStickee(false, 2);
}

void KR_HallScene::openPurchaseCoins() {
    eng::Scene* running = eng::Director::getInstance()->getRunningScene();
    if (!running) return;
    UI_PurchaseCoinsLayer* dialog = UI_PurchaseCoinsLayer::create(this);
    if (!dialog) {
        ENG_WARN("hall: the coins dialog could not be made");
        return;
    }
    // Far above the hall's layers, which end at 12, and above the bonus layer at 50. The hall is
    // the dialog's delegate and brings the banner back in onClosePurchaseCoins.
    running->addChild(dialog, 110);
    QNAD::showStickee(false, 2);
}

void KR_HallScene::openPurchaseGems() {
    eng::Scene* running = eng::Director::getInstance()->getRunningScene();
    if (!running) return;
    UI_PurchaseGemsLayer* dialog = UI_PurchaseGemsLayer::create(this);
    if (!dialog) {
        ENG_WARN("hall: the gems dialog could not be made");
        return;
    }
    running->addChild(dialog, 111);
    QNAD::showStickee(false, 2);
}

// --- daily bonus ---------------------------------------------------------------------------------

void KR_HallScene::addBonusButton() {
    TZBonusMenuItem* item = TZBonusMenuItem::create(VXUtilities::getBonusPath("b1.png"),
                                                    VXUtilities::getBonusPath("b2.png"),
                                                    VXUtilities::getBonusPath("b3.png"), this,
                                                    ENG_MENU(KR_HallScene::showBonusLayer));
    if (!item) {
        ENG_WARN("hall: the bonus button pictures are missing; no bonus button");
        return;
    }
    const eng::Size b = item->getContentSize();
    item->setPosition(eng::Vec2(b.width / 2, b.height));
    addMenu(bottomMiddleLayer_, item, 100);
    bonusItem_ = item;  // held: the button may take itself off the screen
}

void KR_HallScene::showBonusLayer(eng::Ref*) {
    eng::SoundEngine::getInstance().playEffect("sub_button.wav");
    eng::Scene* running = eng::Director::getInstance()->getRunningScene();
    if (!running) return;
    if (TZ_BonusLayer* bonus = TZ_BonusLayer::create()) running->addChild(bonus, 50);
}

// Makes the face talk in an endless loop. The pictures are checked before anything is stopped, so
// a patient without them simply keeps blinking.
void KR_HallScene::wordZuiAction() {
    if (!faceSprite_) return;
    const int patient = std::clamp(patient_, 1, 4);
    eng::Animation* talk = eng::Animation::fromFiles(
        {numbered("rw%d_face_1.png", patient), numbered("rw%d_face_5.png", patient),
         numbered("nan%d_face_1.png", patient), numbered("nan%d_face_2.png", patient)},
        kTalkFrameSeconds);
    if (!talk || talk->getFrames().empty()) {
        ENG_WARN("hall: no talking-face pictures for patient %d; the face stays as it is", patient);
        return;
    }
    // The talk takes the blink's place; one talk at a time.
    faceSprite_->stopActionByTag(kBlinkTag);
    faceSprite_->stopActionByTag(kTalkTag);
    eng::Action* forever = eng::RepeatForever::create(eng::Animate::create(talk, false));
    forever->setTag(kTalkTag);
    faceSprite_->runAction(forever);
}

// Brings the button in line with the stored number of bonuses taken. The tenth removes it; before
// that it is switched off and a notification is scheduled, with 3600 while the count is 0 and
// 86400 afterwards.
void KR_HallScene::bonusButtonRefresh() {
    const int taken = readClamped(keys::kBonusTimes, 0, 0, 10);
    if (taken > 9) {
        if (bonusItem_) bonusItem_->removeFromParentAndCleanup(true);
        bonusItem_ = nullptr;
        return;
    }
    if (bonusItem_) bonusItem_->setEnabled(false);
    VXUtilities::sendLifeFullNotification(taken == 0 ? 3600 : 86400);
}

// --- delegate operations ----------------------------------------------------------------------------

void KR_HallScene::upLevelSuccess() {
    refreshAfterLevelUp();
    const int level = level_;
    if (level >= 2 && level <= 4) {
        // A reference to the array slot, so that setting it to null clears the stored pointer too.
        // Reaching level 3 clears index 2, the lock of door 3.
        if (eng::Sprite*& lock = locks_[level - 1]) {
            lock->removeFromParent();
            lock = nullptr;
        }
        if (eng::Sprite*& badge = badges_[level - 1]) {
            badge->removeFromParent();
            badge = nullptr;
        }
        // Must be set before scene() is called, because the new hall reads and clears it during
        // set-up. The first patient after a level-up thus asks for the room just opened.
        GameSharedService::getGameInstance()->forcedDoor = level;
    }
    if (eng::Scene* hall = KR_HallScene::scene()) eng::Director::getInstance()->replaceScene(hall);
}

// The dialog may have changed the balances before it closed, so they are reread here along with
// showing the banner again.
void KR_HallScene::closeUpLevelDialog() {
    updateMyCoinsLabel();
    QNAD::showStickee(true, 2);
}

void KR_HallScene::onPurchaseCoinsSucceeded() { updateMyCoinsLabel(); }

void KR_HallScene::onClosePurchaseCoins() {
    updateMyCoinsLabel();
    QNAD::showStickee(true, 2);
}

void KR_HallScene::onPurchaseGemsSucceeded() { updateMyCoinsLabel(); }

void KR_HallScene::onClosePurchaseGems() {
    updateMyCoinsLabel();
    QNAD::showStickee(true, 2);
}

// --- stage -------------------------------------------------------------------------------------------

void KR_HallScene::onEnter() {
    VXIAPScene::onEnter();
    // Listens only while on stage; onExit removes the observer, so entering again does not
    // register it twice.
    eng::NotificationCenter::getInstance().addObserver(this, ENG_CALLFUNCO(KR_HallScene::updateMyCoinsLabel),
                                                       notes::kCoinsChanged);
    // Picks up any change of coins or gems made while the hall was not listening.
    updateMyCoinsLabel();
    QNAD::showStickee(true, 2);
}

void KR_HallScene::onExit() {
    eng::NotificationCenter::getInstance().removeObserver(this, notes::kCoinsChanged);
    VXIAPScene::onExit();
}
