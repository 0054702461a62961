/*
 * Runs the coin bonus as a chain of timed steps, in which the last action of one step calls the
 * next, from the slide-in through the tap, the opening and the reveal to the removal. The tap
 * draws and stores the reward, so the steps after it only display amount_. chosenTag_ stays 0
 * until a box is picked and blocks a second draw. Since the chain is what ends the overlay, a step
 * whose picture is missing still has to start its successor.
 */
#include "kit/offers/TZ_BonusLayer.h"

#include <climits>
#include <cstdio>
#include <string>

#include "eng/Actions.h"
#include "eng/Animation.h"
#include "eng/Clock.h"
#include "eng/Director.h"
#include "eng/Log.h"
#include "eng/NotificationCenter.h"
#include "eng/Random.h"
#include "eng/Settings.h"
#include "state/EconomyKeys.h"
#include "kit/offers/TZBonusMenuItem.h"
#include "kit/base/VXUtilities.h"
#include "shell/Globals.h"
#include "widgets/TZImageLabelSprite.h"

namespace {

// Warns and returns null for a missing picture, leaving the caller to decide: buildBoxes gives up,
// while the other steps go on without that picture.
eng::Sprite* bonusSprite(const char* name) {
    eng::Sprite* sprite = eng::Sprite::create(VXUtilities::getBonusPath(name));
    if (!sprite) ENG_WARN("bonus box: picture %s is missing", name);
    return sprite;
}

// The default branch serves 50, the remaining amount that amountFor can return.
const char* openedPicture(int amount) {
    switch (amount) {
        case 10: return "box2.png";
        case 30: return "box3.png";
        default: return "box4.png";
    }
}

}  // namespace

// The box count is set before buildBoxes, whose loop and positions depend on it, and init must
// have made the box layer by then because the menu is added to it.
TZ_BonusLayer* TZ_BonusLayer::create() {
    TZ_BonusLayer* layer = eng::createAutoreleased<TZ_BonusLayer>();
    if (!layer) return nullptr;
    layer->boxCount_ = 3;
    if (!layer->buildBoxes()) return nullptr;  // the autorelease pool drops it
    return layer;
}

// Balances the retain that buildBoxes takes on each box. After a failed build the vector holds
// just the boxes finished so far, so the count still matches.
TZ_BonusLayer::~TZ_BonusLayer() {
    for (eng::MenuItem* box : boxes_) box->release();
    boxes_.clear();
}

// Rejects draws below lo instead of shifting them. For 1 to 100 the modulus is 101, so a draw
// gives 0 to 100 and a 0 is drawn again. An empty range or a negative hi returns lo at once;
// otherwise hi itself can be drawn, so the loop can end.
int TZ_BonusLayer::createRandomInt(int lo, int hi) {
    if (hi < lo || hi < 0) return lo;
    // Widened to 64 bits before adding 1, because hi + 1 would overflow an int when hi is INT_MAX.
    const uint64_t modulus = static_cast<uint64_t>(hi) + 1;
    eng::Random& random = eng::Random::getInstance();
    int value = static_cast<int>(random.u32() % modulus);
    while (value < lo) value = static_cast<int>(random.u32() % modulus);
    return value;
}

// With r from 1 to 100, the first bonus gives 10 or 30 with 50 draws each, and the second gives 50
// whatever r is. From the third on, 1 to 50 gives 10, 51 to 80 gives 30 and 81 to 100 gives 50.
int TZ_BonusLayer::amountFor(int bonusesTaken, int r) {
    if (bonusesTaken <= 0) return r > 50 ? 30 : 10;
    if (bonusesTaken == 1) return 50;
    if (r <= 50) return 10;
    return r <= 80 ? 30 : 50;
}

bool TZ_BonusLayer::init() {
    if (!eng::Layer::init()) return false;
    amount_ = 0;
    chosenTag_ = 0;
    // Pixel offsets in boxOpenEnd are written for the high-resolution pictures and multiplied by
    // this, so an offset of 20 becomes 10 with the smaller set.
    s_ = VXUtilities::shouldShowHighRetinaImages() ? 1.0f : 0.5f;

    boxLayer_ = eng::Layer::create();
    modalLayer_ = VXUI::VXPopLayer::create();
    if (!boxLayer_ || !modalLayer_) {
        ENG_ERROR("bonus box: layers could not be made");
        return false;
    }
    // With self-dismissal off, the overlay ends through boxLayerMoveEnd and not through a touch on
    // the modal layer.
    modalLayer_->setIsSelfDismiss(false);
    VXUtilities::scaleLayerToLeftbottom(modalLayer_, kSizeDevice);
    VXUtilities::scaleLayerToMiddleBottom(boxLayer_, kSizeDevice);

    const eng::Size win = eng::Director::getInstance()->getWinSize();
    const float fit = VXUtilities::calculateFitScaleTimes(kSizeDevice);
    if (eng::ColorLayer* dim = eng::ColorLayer::create(eng::Color4B(0, 0, 0, 0), win.width, win.height / fit)) {
        // Starts fully transparent so that the fade to 150 of 255 darkens the screen gradually.
        dim->setOpacity(0);
        dim->setPosition(eng::Vec2(0, 0));
        dim->runAction(eng::FadeTo::create(0.3f, 150));
        modalLayer_->addChild(dim);
    }
    // The modal layer lies below the box layer, so the dimming covers the scene but not the board
    // and boxes.
    addChild(modalLayer_, 0);
    addChild(boxLayer_, 1);

    if (eng::Sprite* board = bonusSprite("sbox.png")) {
        board->setPosition(eng::Vec2(kSizeDevice.width * 0.5f, kSizeDevice.height * 0.76f));
        boxLayer_->addChild(board);
    }

    boxLayer_->setScale(0.3f);
    boxLayer_->runAction(eng::ScaleTo::create(0.3f, 1.0f));
    return true;
}

// Any missing box picture fails the whole build. Boxes already pushed keep their extra reference
// until the destructor releases them.
bool TZ_BonusLayer::buildBoxes() {
    for (int i = 0; i < boxCount_; ++i) {
        eng::Sprite* normal = bonusSprite("box1.png");
        eng::Sprite* selected = bonusSprite("box1.png");
        eng::Sprite* disabled = bonusSprite("box1.png");
        if (!normal || !selected || !disabled) return false;
        eng::ImageMenuItem* box =
            eng::ImageMenuItem::create(normal, selected, disabled, this, ENG_MENU(TZ_BonusLayer::OpenBox));
        if (!box) return false;
        // Three boxes land at a quarter, a half and three quarters of the design width.
        box->setPosition(
            eng::Vec2(kSizeDevice.width * 0.25f * static_cast<float>(i + 1), kSizeDevice.height * 0.3f));
        // Tags run 10, 11, 12. None may be 0, because chosenTag_ uses 0 for no choice yet.
        box->setTag(kFirstBoxTag + i);
        box->setScale(0.6f);
        // boxes_ holds plain pointers that later steps still walk through, so the layer takes its
        // own reference to each box.
        box->retain();
        boxes_.push_back(box);
    }
    boxMenu_ = eng::Menu::createWithArray(boxes_);
    if (!boxMenu_) return false;
    boxMenu_->setPosition(eng::Vec2(0, 0));
    boxLayer_->addChild(boxMenu_);
    // The boxes ignore taps while they slide in; layerEnterActionEnd switches them on.
    setBoxesEnabled(false);

    const eng::Size win = eng::Director::getInstance()->getWinSize();
    const float fit = VXUtilities::calculateFitScaleTimes(kSizeDevice);
    // Centres the scaled design width in the window. With a window 1000 wide, a design width of
    // 640 and a fit of 1, x0 is 500 - 320 = 180.
    const float x0 = win.width * 0.5f - fit * kSizeDevice.width * 0.5f;
    // Starts one design height below its resting place, so the move to y 0 brings it up from under
    // the screen edge.
    boxLayer_->setPosition(eng::Vec2(x0, -kSizeDevice.height));
    boxLayer_->runAction(eng::Sequence::create(
        eng::Spawn::create(eng::MoveTo::create(0.5f, eng::Vec2(x0, 0)), eng::ScaleTo::create(0.5f, 1.0f)),
        eng::CallFunc::create(this, ENG_CALLFUNC(TZ_BonusLayer::layerEnterActionEnd))));
    return true;
}

void TZ_BonusLayer::setBoxesEnabled(bool enabled) {
    for (eng::MenuItem* box : boxes_) box->setEnabled(enabled);
}

void TZ_BonusLayer::layerEnterActionEnd() {
    if (chosenTag_ != 0) return;  // never re-open the boxes once one is chosen
    setBoxesEnabled(true);
}

// Accepts one tap per overlay. The tag is recorded before anything else happens, so a second call
// returns at the guard and cannot draw or store another reward.
void TZ_BonusLayer::OpenBox(eng::Ref* sender) {
    auto* box = dynamic_cast<eng::MenuItem*>(sender);
    if (!box || chosenTag_ != 0 || !boxLayer_) return;
    chosenTag_ = box->getTag();
    // Disabled boxes show their disabled picture, which is what addCoinsMoveEnd later swaps to
    // reveal the contents.
    setBoxesEnabled(false);

    // Must be read before CountDownAgain raises the stored count, since amountFor expects the
    // number of bonuses taken earlier. With 0 taken and a draw of 73 the amount is 30.
    const int taken = TZBonusMenuItem::storedBonusTimes();
    amount_ = amountFor(taken, createRandomInt(1, 100));

    // A plain sprite takes the place of the tapped menu item for the animation. The menu sits at
    // (0, 0) in the box layer, so the item's position can be used unchanged.
    openedBox_ = bonusSprite("box1.png");
    box->setVisible(false);
    if (openedBox_) {
        openedBox_->setPosition(box->getPosition());
        openedBox_->setScale(0.6f);
        boxLayer_->addChild(openedBox_);
        openedBox_->runAction(eng::Sequence::create(
            eng::Spawn::create(eng::MoveTo::create(0.5f, eng::Vec2(kSizeDevice.width * 0.5f,
                                                                   kSizeDevice.height * 0.5f)),
                               eng::ScaleTo::create(0.5f, 1.0f)),
            eng::DelayTime::create(0.2f), eng::CallFunc::create(this, ENG_CALLFUNC(TZ_BonusLayer::boxMoveEnd))));
    }

    CountDownAgain();

    if (!openedBox_) {
        // Nothing to show the reward on: the counters catch up at once and
        // the overlay goes straight to its leaving step.
        eng::NotificationCenter::getInstance().post(notes::kCoinsChanged);
        if (boxLayer_)
            boxLayer_->runAction(eng::Sequence::create(
                eng::DelayTime::create(2.0f),
                eng::CallFunc::create(this, ENG_CALLFUNC(TZ_BonusLayer::boxLayerMoveEnd))));
    }
}

// Needs amount_ to be set already. All three settings are changed before the single flush, and the
// refresh is posted after it, so a listener that reads the settings finds the new values. A failed
// flush is logged and the refresh still goes out.
void TZ_BonusLayer::CountDownAgain() {
    eng::Settings& settings = eng::Settings::getInstance();
    const int taken = TZBonusMenuItem::storedBonusTimes();
    int coins = settings.getInteger(keys::kCoins, 0);
    if (coins < 0) coins = 0;
    // Lowers the old balance so the sum stops at INT_MAX. With 50 to add and a balance of INT_MAX
    // - 10, coins becomes INT_MAX - 50 and the stored total is INT_MAX.
    if (amount_ > 0 && coins > INT_MAX - amount_) coins = INT_MAX - amount_;
    settings.setDouble(keys::kBonusPreSaveTime, static_cast<double>(eng::Clock::time()));
    // Never past the last bonus, whatever the file said.
    const int count = taken < TZBonusMenuItem::kMaxBonuses ? taken + 1 : TZBonusMenuItem::kMaxBonuses;
    settings.setInteger(keys::kBonusTimes, count);
    settings.setInteger(keys::kCoins, coins + amount_);
    if (!settings.flush()) ENG_ERROR("bonus box: the bonus could not be stored");
    eng::NotificationCenter::getInstance().post(notes::kBonusButtonRefresh);
}

// Plays the closed and then the opened picture, 0.2 seconds each. Without usable frames the
// callback runs alone, because boxOpenEnd has to be reached for the overlay to go on and leave.
void TZ_BonusLayer::boxMoveEnd() {
    if (!openedBox_) return;
    eng::Animation* animation = eng::Animation::fromFiles(
        {VXUtilities::getBonusPath("box1.png"), VXUtilities::getBonusPath(openedPicture(amount_))}, 0.2f);
    eng::CallFunc* next = eng::CallFunc::create(this, ENG_CALLFUNC(TZ_BonusLayer::boxOpenEnd));
    if (animation && !animation->getFrames().empty())
        openedBox_->runAction(eng::Sequence::create(eng::Animate::create(animation), next));
    else
        openedBox_->runAction(next);
}

void TZ_BonusLayer::boxOpenEnd() {
    if (!openedBox_ || !boxLayer_) return;
    const eng::Size boxSize = openedBox_->getContentSize();
    if (eng::Sprite* glow = bonusSprite("guang.png")) {
        // The glow is a child of the opened box, so its centre is given in the box's own
        // coordinates.
        glow->setPosition(eng::Vec2(boxSize.width * 0.5f, boxSize.height * 0.5f));
        glow->setOpacity(30);
        glow->runAction(eng::RepeatForever::create(eng::RotateBy::create(2.0f, 360.0f)));
        openedBox_->addChild(glow);
    }

    eng::CallFunc* next = eng::CallFunc::create(this, ENG_CALLFUNC(TZ_BonusLayer::addCoinsMoveEnd));
    eng::Sprite* plus = bonusSprite("jia.png");
    if (plus) {
        const eng::Vec2 boxPos = openedBox_->getPosition();
        plus->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
        plus->setPosition(eng::Vec2(boxPos.x - 20 * s_, boxPos.y));
        boxLayer_->addChild(plus);
        const eng::Size plusSize = plus->getContentSize();

        float labelHeight = 0;
        eng::Vec2 coinPos(plusSize.width - 16 * s_, plusSize.height * 0.5f);
        float coinWidth = 0;
        if (eng::Sprite* coin = bonusSprite("jb.png")) {
            coin->setAnchorPoint(eng::Vec2(0, 0.5f));
            coin->setPosition(coinPos);
            plus->addChild(coin);
            coinWidth = coin->getContentSize().width;
        }
        if (TZImageLabelSprite* digits = TZImageLabelSprite::node()) {
            digits->setAnchorPoint(eng::Vec2(0, 0.5f));
            // Maps each digit character to its picture, so the amount is drawn from images and not
            // from a font.
            for (int d = 0; d <= 9; ++d)
                digits->mapTextWithImageName(std::to_string(d), VXUtilities::getBonusPath((std::to_string(d) + ".png").c_str()));
            char text[16];
            std::snprintf(text, sizeof text, "%d", amount_);
            // The negative spacing pulls neighbouring digits together.
            digits->setTextWithSpace(text, -8 * s_, 0, 0);
            digits->setPosition(eng::Vec2(coinPos.x + coinWidth - 20 * s_, coinPos.y));
            plus->addChild(digits);
            // The height of the first digit picture lifts the target of the move below. It stays 0
            // without digits, and the plus then ends lower.
            if (!digits->getImageLabels().empty())
                labelHeight = digits->getImageLabels().front()->getContentSize().height;
        }

        plus->setScale(0);
        // Grows from nothing while rising above the box. With a box height of 200 and a digit
        // height of 40, it stops 100 + 20 = 120 above the box's position.
        plus->runAction(eng::Sequence::create(
            eng::Spawn::create(eng::MoveTo::create(0.5f, eng::Vec2(kSizeDevice.width * 0.5f - 50 * s_,
                                                                   boxPos.y + boxSize.height * 0.5f +
                                                                       labelHeight * 0.5f)),
                               eng::ScaleTo::create(0.5f, 1.0f)),
            eng::DelayTime::create(0.3f), next));
    } else {
        // Waits 0.8 seconds, the same as the 0.5 second move and 0.3 second pause of the plus, so
        // the next step starts on time without it.
        boxLayer_->runAction(eng::Sequence::create(eng::DelayTime::create(0.8f), next));
    }

    // The coins were stored with the bonus at the tap; the counters catch up now.
    eng::NotificationCenter::getInstance().post(notes::kCoinsChanged);
}

// Picks the two pictures that were not won, so a win of 10, shown as box2, leaves box3 and box4
// for the others. The amounts shown there are for display and are not stored.
void TZ_BonusLayer::addCoinsMoveEnd() {
    if (!boxLayer_) return;
    const char* pair[2];
    switch (amount_) {
        case 10: pair[0] = "box3.png", pair[1] = "box4.png"; break;
        case 30: pair[0] = "box2.png", pair[1] = "box4.png"; break;
        default: pair[0] = "box2.png", pair[1] = "box3.png"; break;
    }
    const long r = eng::Random::getInstance().lrand48();
    // Used as an index into pair, which relies on lrand48 giving no negative number.
    int next = static_cast<int>(r % 2);
    // Alternating the index gives the two unchosen boxes different pictures. If tag 11 was chosen
    // and next starts at 1, box 10 shows pair[1] and box 12 shows pair[0]. The index flips even
    // when a picture is missing, so the other box is unaffected.
    for (eng::MenuItem* box : boxes_) {
        if (box->getTag() == chosenTag_) continue;
        auto* imageBox = dynamic_cast<eng::ImageMenuItem*>(box);
        if (imageBox) {
            if (eng::Sprite* content = bonusSprite(pair[next])) imageBox->setDisabledImage(content);
        }
        next = 1 - next;
    }
    boxLayer_->runAction(eng::Sequence::create(
        eng::DelayTime::create(2.0f), eng::MoveTo::create(0.5f, eng::Vec2(0, kSizeDevice.height)),
        eng::CallFunc::create(this, ENG_CALLFUNC(TZ_BonusLayer::boxLayerMoveEnd))));
}

void TZ_BonusLayer::boxLayerMoveEnd() {
    eng::RefPtr<TZ_BonusLayer> keep(this);  // the parent may hold the last reference
    // The children go with the overlay; forget them in this same step.
    modalLayer_ = nullptr;
    boxLayer_ = nullptr;
    boxMenu_ = nullptr;
    openedBox_ = nullptr;
    removeFromParentAndCleanup(true);
}
