/*
 * Shows the tools as a vertically scrolling shelf, with rows of menu items standing on board
 * pictures. The popup builder makes the shelf, sets its delegate, loads the content and starts the
 * entry move, in that order. reloadData() asks the delegate for cell size, count and items and
 * places everything a little too high; startEntryMove() lowers it into place. During the entry,
 * touches are refused and requests to scroll to an item wait. A drag switches the items off so
 * that it can't pick a tool, and the end of the touch switches them on again, or just one while
 * the guide is running.
 */
#include "hospital/KR_toolsScrollView.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "eng/Actions.h"
#include "eng/Director.h"
#include "eng/Log.h"
#include "eng/Settings.h"
#include "eng/Sprite.h"
#include "state/EconomyKeys.h"
#include "state/KR_ToolInfoClass.h"
#include "kit/base/VXMenu.h"
#include "kit/base/VXUtilities.h"
#include "shell/Globals.h"
#include "widgets/TZImageLabelSprite.h"

namespace {
const eng::Color3B kWhite(255, 255, 255);
const eng::Color3B kGrey(100, 100, 100);

// Side of the empty picture that stands in for a tool picture that can't be
// loaded, so the item can still be seen and tapped.
constexpr float kMissingPictureSide = 60.0f;

// Factor for the fixed distances in the layout: 42 * s is 42 with high-resolution pictures and 21
// without.
float entryScaleForDevice() { return VXUtilities::shouldShowHighRetinaImages() ? 1.0f : 0.5f; }

eng::Size windowSize() { return eng::Director::getInstance()->getWinSize(); }
}  // namespace

// --- builders -------------------------------------------------------------------------

eng::Layer* KR_toolsScrollView::showPopupScrollViewWithDelegate(KR_toolsScrollViewDelegate* shelfDelegate) {
    const float s = entryScaleForDevice();
    const float designWidth = kSizeDevice.width;
    const float designHeight = kSizeDevice.height;
    const eng::Size window = windowSize();

    eng::Layer* layer = eng::Layer::create();
    if (!layer) return nullptr;
    VXUtilities::scaleLayerToLeftbottom(layer, kSizeDevice);

    const float windowRatio = window.width > 0 ? window.height / window.width : designHeight / designWidth;
    // Height left between the shelf's lower edge and the space kept at the top. With a 640 x 960
    // design, a 640 x 1136 window and s = 1: 1136 - 100 - (336 - 42) - 84 = 658. The bracket is
    // the shelf's y position set below, so change both together.
    const float viewHeight =
        (designWidth * windowRatio - 100 * s) - (0.35f * designHeight - 42 * s) - 84 * s;
    KR_toolsScrollView* shelf = createWithSize(eng::Size(designWidth, std::max(0.f, viewHeight)), nullptr);
    if (!shelf) {
        ENG_ERROR("KR_toolsScrollView: the shelf could not be made");
        // The caller still gets a layer, only without a shelf in it, so a lookup by kShelfTag can
        // come back empty.
        return layer;
    }
    // Has to come after createWithSize(), whose set-up clears the delegate, and before
    // reloadData(), which stops with an empty shelf if there is none.
    shelf->delegate = shelfDelegate;
    shelf->setAnchorPoint(eng::Vec2(0, 0));
    shelf->setPosition(eng::Vec2(0, 0.35f * designHeight - 42 * s));
    shelf->reloadData();
    shelf->setTag(kShelfTag);
    layer->addChild(shelf, 0, kShelfTag);
    shelf->startEntryMove();
    return layer;
}

// The new object starts with one reference. Success hands it to the autorelease pool, and a failed
// set-up gives it back at once.
KR_toolsScrollView* KR_toolsScrollView::createWithSize(const eng::Size& viewSize, eng::Node* container) {
    auto* shelf = new (std::nothrow) KR_toolsScrollView();
    if (shelf && shelf->initWithViewSize(viewSize, container) && shelf->initScrollView()) {
        shelf->autorelease();
        return shelf;
    }
    if (shelf) shelf->release();
    return nullptr;
}

std::string KR_toolsScrollView::priceDigitPicture(int digit) {
    // The picture numbers run one ahead of the digits: digit 0 uses number 1 and digit 9 uses
    // number 10. Other values are clamped to 0..9 first.
    return "ui_fstd_lvsz_" + std::to_string(std::clamp(digit, 0, 9) + 1) + ".png";
}

// The price tag is a child of the tool picture and the coin and number are children of the tag, so
// toolScale enlarges them all together. A missing tag or coin is logged and left out; the tool
// itself can still be shown.
eng::Sprite* KR_toolsScrollView::createShelfItemPicture(KR_ToolInfoClass* tool, float toolScale) {
    if (!tool) return nullptr;
    eng::Sprite* picture = eng::Sprite::create(tool->imageName);
    if (!picture) {
        ENG_WARN("KR_toolsScrollView: tool picture \"%s\" is missing; an empty one stands in",
                 tool->imageName.c_str());
        picture = eng::Sprite::create();
        if (!picture) return nullptr;
        picture->setContentSize(eng::Size(kMissingPictureSide, kMissingPictureSide));
    }
    picture->setAnchorPoint(eng::Vec2(0.5f, 0.1f));
    picture->setScale(toolScale);
    const eng::Size pictureSize = picture->getContentSize();

    eng::Sprite* priceTag = eng::Sprite::create("goldbar.png");
    if (!priceTag) {
        ENG_WARN("KR_toolsScrollView: price tag picture is missing");
        return picture;
    }
    priceTag->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    // Centres the tag on the lower edge of the tool picture, so half of it hangs below.
    priceTag->setPosition(eng::Vec2(0.5f * pictureSize.width, 0));
    picture->addChild(priceTag);
    const eng::Size tagSize = priceTag->getContentSize();

    const float priceY = 0.5f * tagSize.height;
    if (eng::Sprite* coin = eng::Sprite::create("sjinb.png")) {
        coin->setAnchorPoint(eng::Vec2(1, 0.5f));
        // The coin ends at 0.45 of the tag's width and the number begins at 0.44, so they meet
        // just left of the middle: at 90 and 88 on a tag 200 wide.
        coin->setPosition(eng::Vec2(0.45f * tagSize.width, priceY));
        priceTag->addChild(coin);
    } else {
        ENG_WARN("KR_toolsScrollView: coin picture is missing");
    }

    // The label builds the price from one picture per character, so all ten digits are mapped
    // before the text is set. A price of 120 uses pictures 2, 3 and 1.
    if (TZImageLabelSprite* price = TZImageLabelSprite::node()) {
        for (int digit = 0; digit <= 9; ++digit)
            price->mapTextWithImageName(std::to_string(digit), priceDigitPicture(digit));
        price->setAnchorPoint(eng::Vec2(0, 0.5f));  // anchor of each character
        price->setTextWithSpace(std::to_string(tool->coinsNum), 0, 0, 0);
        price->setScale(0.4f);
        price->setPosition(eng::Vec2(0.44f * tagSize.width, priceY));
        priceTag->addChild(price);
    }
    return picture;
}

eng::ImageMenuItem* KR_toolsScrollView::createShelfItem(KR_ToolInfoClass* tool, int tag, eng::Ref* target,
                                                        eng::SEL_MenuHandler selector) {
    if (!tool) {
        ENG_WARN("KR_toolsScrollView: no tool for a shelf item");
        return nullptr;
    }
    // Two separate pictures, since a node can have only one parent. The pressed one is 1.4 times
    // as large, which makes the tool grow under the finger. No disabled picture is given;
    // setAllMenuEnableWithoutIndex() greys the item by colour instead.
    eng::Sprite* normal = createShelfItemPicture(tool, 1.0f);
    eng::Sprite* selected = createShelfItemPicture(tool, 1.4f);
    eng::ImageMenuItem* item = eng::ImageMenuItem::create(normal, selected, nullptr, target, selector);
    if (!item) return nullptr;
    item->setTag(tag);
    return item;
}

// --- set-up ---------------------------------------------------------------------------

KR_toolsScrollView::~KR_toolsScrollView() {
    // These are the references the shelf took for itself in reloadData(), apart from those the
    // menu and the content layer hold.
    for (eng::MenuItem* item : items_) item->release();
    items_.clear();
    if (shelfBoards) shelfBoards->release();
    shelfBoards = nullptr;
}

// Brings the state to that of an empty shelf. pendingItem 0 means that no scroll is wanted, and
// enabledIndex -1 matches no item. setDelegate() registers the shelf for its own scroll reports;
// the member delegate is a different one, which supplies the cells, and is cleared here.
bool KR_toolsScrollView::initScrollView() {
    delegate = nullptr;
    cellCount = 0;
    cellSize = eng::Size(0, 0);
    menu = nullptr;
    lastOffsetY = 0;
    scrollable = true;
    scale = entryScaleForDevice();
    moveEnabled = true;
    entering = false;
    pendingItem = 0;
    enabledIndex = -1;
    setDelegate(this);
    return true;
}

int KR_toolsScrollView::cellsPerRow() const {
    if (!delegate) return 1;
    const int perRow = delegate->numberOfCellInARow(const_cast<KR_toolsScrollView*>(this));
    // Callers divide by this, so a delegate that answers 0 or less still counts as one cell per
    // row.
    return std::max(1, perRow);
}

void KR_toolsScrollView::forgetContent() {
    // The menu and boards go with the old container; drop our pointers first.
    menu = nullptr;
    for (eng::MenuItem* item : items_) item->release();
    items_.clear();
    if (shelfBoards) shelfBoards->release();
    shelfBoards = nullptr;
    rowCount_ = 0;
}

// Throws away the old content and builds it anew. The new items are tiny and everything sits too
// high until startEntryMove() runs, so a reload needs that call after it.
void KR_toolsScrollView::reloadData() {
    setDelegate(this);
    cellCount = 0;
    cellSize = eng::Size(0, 0);
    forgetContent();
    if (container_) container_->removeAllChildrenWithCleanup(true);
    if (entering) {
        // The moves that would have ended the entry went with the old items.
        entering = false;
        moveEnabled = true;
    }
    if (!delegate) {
        ENG_WARN("KR_toolsScrollView: reload without a delegate");
        return;
    }

    cellSize = delegate->sizeOfCellInScrollView(this);
    const eng::Size window = windowSize();
    if (VXUtilities::shouldShowHighRetinaImages())
        cellSize = eng::Size(cellSize.width * window.width / 320, cellSize.height * window.height / 320);
    cellSize = eng::Size(std::max(0.f, cellSize.width), std::max(0.f, cellSize.height));

    cellCount = std::max(0, delegate->numberOfCellInScrollView(this));
    const int perRow = cellsPerRow();
    // Rounds up, so a partly filled row counts: 7 cells at 3 per row give (7 + 2) / 3 = 3 rows,
    // and 0 cells give none.
    const int rows = (cellCount + perRow - 1) / perRow;
    rowCount_ = rows;

    eng::Layer* content = eng::Layer::create();
    if (!content) return;
    content->setAnchorPoint(eng::Vec2(0, 0));
    content->setPosition(eng::Vec2(0, 0));
    // One cell height more than the rows need. The first board's top is at rows * height, and its
    // tools stand up into the extra space: 3 rows of 100 give a content height of 400 with the
    // first board at 300.
    const float contentHeight = (rows + 1) * cellSize.height;
    content->setContentSize(eng::Size(window.width, contentHeight));
    setContainer(content);
    // Content that fits into the view isn't scrollable, and the touch handlers then turn touches
    // away.
    scrollable = contentHeight > viewSize_.height;

    setDirection(eng::ScrollViewDirection::Vertical);
    shelfBoards = eng::RefArray::create();
    // Without this reference the array would go with the autorelease pool, while startEntryMove()
    // and later calls still need it.
    shelfBoards->retain();
    const float fit = VXUtilities::calculateFitScaleTimes(kSizeDevice);
    const float designWidth = kSizeDevice.width;
    // Everything is placed this much too high; startEntryMove() computes the same value to bring
    // it down again.
    const float lift = kEntryLift * scale;

    std::vector<eng::MenuItem*> menuItems;
    for (int row = 0; row < rows; ++row) {
        const float boardTop = (rows - row) * cellSize.height;
        if (eng::Sprite* board = eng::Sprite::create("taizi.png")) {
            const eng::Size boardSize = board->getContentSize();
            board->setPosition(eng::Vec2(0.5f * designWidth, boardTop - 0.5f * boardSize.height + lift));
            // Stretched to the design width and then by 1 / fit: a board 320 wide in a 640 wide
            // design with fit 0.8 gets 2 * 1.25 = 2.5. The check keeps zero out of both divisions.
            if (boardSize.width > 0 && fit > 0) board->setScaleX((designWidth / boardSize.width) * (1 / fit));
            content->addChild(board);
            shelfBoards->add(board);
        } else {
            ENG_WARN("KR_toolsScrollView: shelf board picture is missing");
        }
        // The last row takes what is left: with 7 cells at 3 per row, 7 - 3 * 2 = 1. With 6 cells
        // it is 6 - 3 * 1 = 3, a full row.
        const int inRow = row == rows - 1 ? cellCount - perRow * (rows - 1) : perRow;
        for (int column = 0; column < inRow; ++column) {
            const int index = perRow * row + column;
            eng::Node* node = delegate->itemInScrollViewAtIndex(this, index);
            // The delegate may return any node or none, but only menu items can go into the menu,
            // and only if they have no parent yet. A rejected cell leaves its place on the shelf
            // empty.
            auto* item = dynamic_cast<eng::MenuItem*>(node);
            if (!item) {
                ENG_WARN("KR_toolsScrollView: no menu item for cell %d", index);
                continue;
            }
            if (item->getParent()) {
                ENG_WARN("KR_toolsScrollView: the item of cell %d already has a parent", index);
                continue;
            }
            item->setAnchorPoint(eng::Vec2(0.5f, 0.1f));
            item->setPosition(eng::Vec2(column * cellSize.width + 0.5f * cellSize.width,
                                        boardTop - 20 * sizeScale + lift));
            // Starting size for the entry; startEntryMove() lets the item grow to 1.
            item->setScale(0.1f);
            menuItems.push_back(item);
        }
    }

    menu = VXMenu::createWithArray(menuItems);
    if (menu) {
        menu->setAnchorPoint(eng::Vec2(0, 0));
        menu->setPosition(eng::Vec2(0, 0));
        content->addChild(menu);
        // Kept in the order of the cells, with a reference each, so that getItemAt() and the
        // enabling methods don't depend on the menu's own list.
        for (eng::MenuItem* item : menuItems) {
            item->retain();
            items_.push_back(item);
        }
    }

    // Shows the top of the content: a view of 300 and content of 400 give an offset of -100.
    // lastOffsetY is brought up to date right after, so that the next scroll isn't measured from
    // the old content.
    setContentOffset(eng::Vec2(0, viewSize_.height - contentHeight), false);
    lastOffsetY = getContentOffset().y;
}

void KR_toolsScrollView::startEntryMove() {
    const float lift = kEntryLift * scale;
    if (shelfBoards) {
        for (size_t i = 0; i < shelfBoards->count(); ++i) {
            auto* board = shelfBoards->objectAtAs<eng::Node>(i);
            if (!board) continue;
            const eng::Vec2 target = board->getPosition() - eng::Vec2(0, lift);
            board->runAction(eng::MoveTo::create(kBoardEntrySeconds, target));
        }
    }
    if (items_.empty()) return;  // nothing moves, so nothing would end the entry
    entering = true;
    moveEnabled = false;
    // Each item grows and drops at the same time. The targets are relative to the current
    // positions, so a second call without a reload would lower everything once more.
    for (eng::MenuItem* item : items_) {
        const eng::Vec2 target = item->getPosition() - eng::Vec2(0, lift);
        item->runAction(eng::ScaleTo::create(kBoardEntrySeconds, 1.0f));
        item->runAction(eng::Sequence::create(eng::MoveTo::create(kItemEntrySeconds, target),
                                              eng::CallFunc::create(this, ENG_CALLFUNC(KR_toolsScrollView::scrollEndCallback))));
    }
}

// Runs at the end of every item's move, so the delegate gets one call per item. From here on
// touches are accepted and a waiting scroll can go ahead.
void KR_toolsScrollView::scrollEndCallback() {
    entering = false;
    moveEnabled = true;
    if (delegate) delegate->scrollViewOnEnterActionEnd();
}

// --- items ----------------------------------------------------------------------------

eng::MenuItem* KR_toolsScrollView::getItemAt(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= items_.size()) return nullptr;
    return items_[static_cast<size_t>(index)];
}

void KR_toolsScrollView::setAllMenuEnable(bool enabled) {
    for (eng::MenuItem* item : items_) item->setEnabled(enabled);
}

// Gives one item the opposite state of all the others. With flag false and index 2, item 2 is
// enabled and white while the rest are disabled and grey; flag true turns that round. An index of
// -1 matches nothing, so every item gets the flag. The index is remembered for the end of the next
// touch.
void KR_toolsScrollView::setAllMenuEnableWithoutIndex(bool flag, int index) {
    enabledIndex = index;
    for (size_t i = 0; i < items_.size(); ++i) {
        eng::MenuItem* item = items_[i];
        const bool kept = static_cast<int>(i) == index;
        const bool enabled = kept ? !flag : flag;
        item->setEnabled(enabled);
        item->setColor(enabled ? kWhite : kGrey);
    }
}

// --- scrolling to an item -------------------------------------------------------------

void KR_toolsScrollView::scrollViewAutoScrollByIntemIndex(int index) {
    if (index < 0 || index >= cellCount) {
        ENG_WARN("KR_toolsScrollView: no item %d to scroll to (%d cells)", index, cellCount);
        return;
    }
    // Stored as index + 1 so that 0 can mean none. A newer request overwrites one that is still
    // waiting.
    pendingItem = index + 1;
    if (entering) {
        // While the entry runs, the request is looked at again after kRetrySeconds, as often as it
        // takes for scrollEndCallback() to clear the flag.
        scheduleOnce(ENG_SCHEDULE(KR_toolsScrollView::scrollScheduleCallback), kRetrySeconds);
        return;
    }
    scrollToPendingItem();
}

void KR_toolsScrollView::scrollScheduleCallback(float) {
    if (entering) {
        scheduleOnce(ENG_SCHEDULE(KR_toolsScrollView::scrollScheduleCallback), kRetrySeconds);
        return;
    }
    scrollToPendingItem();
}

void KR_toolsScrollView::scrollToPendingItem() {
    if (pendingItem < 1) return;
    const int perRow = cellsPerRow();
    const int rows = (cellCount + perRow - 1) / perRow;
    // Row of the item, counted from 1 at the top. With 12 cells at 3 per row, cells 100 high and a
    // view of 300, index 4 is stored as 5 and lies in row (5 + 2) / 3 = 2. The offset is 300 - (4
    // - 2 + 2) * 100 = -100, one cell further down than the top position of -200.
    const int row = (pendingItem + perRow - 1) / perRow;
    const float offsetY = row == 1 ? viewSize_.height - (rows + 1) * cellSize.height
                                   : viewSize_.height - (rows - row + 2) * cellSize.height;
    setContentOffset(eng::Vec2(0, offsetY), true);
    updateInset();
}

// --- touches --------------------------------------------------------------------------

void KR_toolsScrollView::registerWithTouchDispatcher() {
    // The last argument says not to swallow touches, so a touch that the shelf claims still
    // reaches the items' menu. That is why a drag has to switch the items off itself.
    eng::Director::getInstance()->getTouchDispatcher()->addTargetedDelegate(this, kTouchPriority, false);
}

bool KR_toolsScrollView::onTouchBegan(eng::Touch* touch) {
    if (!scrollable || !moveEnabled) return false;
    if (!eng::ScrollView::onTouchBegan(touch)) return false;
    // Fixed point for the whole touch, which scrollViewDidScroll() compares with to notice a slow
    // drag.
    touchStartOffsetY_ = getContentOffset().y;
    return true;
}

void KR_toolsScrollView::onTouchMoved(eng::Touch* touch) {
    if (!scrollable || !moveEnabled) return;
    eng::ScrollView::onTouchMoved(touch);
}

void KR_toolsScrollView::enableItemsAfterTouch() {
    // Undoes both things a drag switched off, the menu as a whole and the single items. Without
    // the menu, enabled items would still not react.
    if (menu) menu->setEnabled(true);
    if (!eng::Settings::getInstance().getBool(keys::kTipLevel1, false))
        setAllMenuEnableWithoutIndex(false, enabledIndex);  // the guide keeps its one item
    else
        setAllMenuEnable(true);
}

void KR_toolsScrollView::onTouchEnded(eng::Touch* touch) {
    if (!scrollable) return;
    // Keeps the shelf alive to the end of the method, even if something the scroll view sets off
    // lets go of it; the items are still needed afterwards. They are enabled only once the scroll
    // view has ended the drag, since a scroll reported during a drag disables them.
    eng::RefPtr<KR_toolsScrollView> self(this);
    eng::ScrollView::onTouchEnded(touch);
    enableItemsAfterTouch();
}

void KR_toolsScrollView::onTouchCancelled(eng::Touch* touch) {
    if (!scrollable) return;
    eng::RefPtr<KR_toolsScrollView> self(this);
    // Always let the scroll view drop its claim, even with scrolling
    // switched off meanwhile: a claim kept here would refuse every later
    // touch. A cancelled drag has disabled the items; they come back as
    // after an ended touch.
    eng::ScrollView::onTouchCancelled(touch);
    enableItemsAfterTouch();
}

void KR_toolsScrollView::scrollViewDidScroll(eng::ScrollView*) {
    const float offsetY = getContentOffset().y;
    // A drag disables every item, so lifting the finger buys nothing. The
    // distance counts from the touch's start as well as from the last
    // call, so a slow drag (many small steps) is caught too.
    if (isDragging() && (std::fabs(offsetY - lastOffsetY) > kDragThreshold ||
                         std::fabs(offsetY - touchStartOffsetY_) > kDragThreshold)) {
        // Steps of half the threshold never exceed it one by one, but the third is already 1.5
        // thresholds away from the touch's start and ends up here. Scrolling by code isn't a drag
        // and leaves the items alone.
        if (menu) menu->setEnabled(false);
        setAllMenuEnable(false);
    }
    lastOffsetY = offsetY;
}

// --- removal (kept for completeness; nothing in the game calls it) --------------------------

void KR_toolsScrollView::removePopScrollView() {
    // Switches the items off first, so that none can be tapped while they shrink. Items, boards
    // and the shelf itself all take 0.3 s, and the callback after the shelf's fade does the
    // removal.
    setAllMenuEnable(false);
    for (eng::MenuItem* item : items_) item->runAction(eng::ScaleTo::create(0.3f, 0.1f));
    if (shelfBoards)
        for (size_t i = 0; i < shelfBoards->count(); ++i)
            if (auto* board = shelfBoards->objectAtAs<eng::Node>(i)) board->runAction(eng::FadeOut::create(0.3f));
    runAction(eng::Sequence::create(eng::FadeOut::create(0.3f),
                                    eng::CallFunc::create(this, ENG_CALLFUNC(KR_toolsScrollView::removeCallFunc))));
}

void KR_toolsScrollView::removeCallFunc() {
    // Takes away the layer the popup builder put round the shelf, and the shelf with it, provided
    // that layer has itself been added to something.
    eng::Node* layer = getParent();
    if (layer && layer->getParent()) layer->removeFromParentAndCleanup(true);
}
