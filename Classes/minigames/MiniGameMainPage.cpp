/*
 * Shows the hub, with a scrolling grid of game cells under a bar with the gem count, and plays the
 * arrival of the last game's prize. The page starts from the balance before the prize, builds the
 * grid on its first update, and marks the cell of the game just played with a coin. Timers then
 * fly a gem from that cell to the bar and count the label up to the stored balance. The prize
 * travels in the global getCoin, and until finishCounting() clears it and sets ready_, neither a
 * cell nor the close button responds.
 */
#include "minigames/MiniGameMainPage.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "eng/Actions.h"
#include "eng/Director.h"
#include "eng/Log.h"
#include "eng/ParticleSystem.h"
#include "eng/Settings.h"
#include "eng/Sound.h"
#include "eng/TextureCache.h"
#include "minigames/MiniGameGames.h"
#include "minigames/MiniGameReminder.h"
#include "shell/QNServices.h"
#include "state/EconomyKeys.h"

namespace {

std::string ui(const std::string& name) { return MiniGameUtil::getUICommonPath(name); }

constexpr int kGemsCeiling = 999999999;

// The clamp keeps a damaged setting from showing a negative count, and leaves room in an int for
// adding the counting step.
int storedGems() { return std::clamp(eng::Settings::getInstance().getInteger(keys::kGems, 0), 0, kGemsCeiling); }

}  // namespace

// --- grid ------------------------------------------------------------------------------

eng::Layer* MiniGameScrollView::showPopupScrollViewWithDelegate(MiniGameScrollViewDelegate* delegate,
                                                                eng::Node* scene) {
    eng::Director* director = eng::Director::getInstance();
    if (!scene) scene = director->getRunningScene();
    if (!scene) {
        ENG_WARN("mini-game grid: no scene to show on");
        return nullptr;
    }
    eng::Layer* layer = eng::Layer::create();
    MiniGameUtil::scaleLayerToLeftbottom(layer, kMiniGameSizeDevice);
    scene->addChild(layer, 1);

    const eng::Size window = director->getWinSize();
    const float dw = kMiniGameSizeDevice.width;
    // In units of the scaled layer, this height spans the whole window when the width decides the
    // scale. With a design width of 320, a 640 x 1136 window would give 568, which scale 2 turns
    // back into 1136.
    const eng::Size viewSize(dw, window.width > 0 ? dw * window.height / window.width : kMiniGameSizeDevice.height);
    MiniGameScrollView* view = createWithSize(viewSize, nullptr);
    if (!view) return layer;
    // Set after creation, because initScrollView() clears it, and before reloadData(), which
    // builds nothing without it.
    view->delegate_ = delegate;
    view->setAnchorPoint(eng::Vec2(0, 0));
    view->setPosition(eng::Vec2(0, 0));
    view->reloadData();
    layer->addChild(view);
    return layer;
}

MiniGameScrollView* MiniGameScrollView::createWithSize(const eng::Size& viewSize, eng::Node* container) {
    auto* view = new (std::nothrow) MiniGameScrollView();
    if (view && view->initWithViewSize(viewSize, container) && view->initScrollView()) {
        view->autorelease();
        return view;
    }
    delete view;
    return nullptr;
}

bool MiniGameScrollView::initScrollView() {
    delegate_ = nullptr;
    // The view listens to its own scrolling, so that scrollViewDidScroll() can switch the cells
    // off; delegate_ is a separate object that supplies the cells.
    setDelegate(this);
    cellCount_ = 0;
    cellSize_ = eng::Size();
    menu_ = nullptr;
    lastOffsetY_ = 0;
    touchSwitch_ = true;
    return true;
}

void MiniGameScrollView::reloadData() {
    // The old menu goes away with the old container below, so the pointer is dropped first;
    // setItemsEnabled() does nothing while it is null.
    menu_ = nullptr;
    MiniGameScrollViewDelegate* source = delegate_;
    if (!source) {
        ENG_WARN("mini-game grid: no delegate");
        return;
    }
    cellSize_ = source->sizeOfCellInScrollView(this);
    if (MiniGameUtil::shouldShowHighRetinaImages()) {
        // The cells grow with the window here: one 640 wide doubles their size.
        const float factor = eng::Director::getInstance()->getWinSize().width / 320.f;
        cellSize_ = eng::Size(cellSize_.width * factor, cellSize_.height * factor);
    }
    cellCount_ = std::max(0, source->numberOfCellInScrollView(this));
    const int perRow = std::max(1, source->numberOfCellInARow(this));
    // Rounds up so that a part-filled row counts: 4 cells at 3 per row give (4 + 2) / 3 = 2 rows.
    // The lower bound of 1 on perRow keeps the division valid.
    const int rows = (cellCount_ + perRow - 1) / perRow;
    // One row taller than the cells need, because they are placed 0.2 of the design height higher
    // than their row.
    const float contentHeight = static_cast<float>(rows + 1) * cellSize_.height;
    const eng::Size view = getViewSize();

    eng::Layer* container = eng::Layer::create();
    container->setAnchorPoint(eng::Vec2(0, 0));
    container->setPosition(eng::Vec2(0, 0));
    container->setContentSize(eng::Size(eng::Director::getInstance()->getWinSize().width, contentHeight));
    setContainer(container);  // the old content goes with clean-up
    // Content that fits in the view has nowhere to scroll, so onTouchBegan() then refuses the
    // finger.
    if (contentHeight <= view.height) touchSwitch_ = false;
    setDirection(eng::ScrollViewDirection::Vertical);

    const float dw = kMiniGameSizeDevice.width, dh = kMiniGameSizeDevice.height;
    std::vector<eng::MenuItem*> items;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < perRow; ++c) {
            const int index = r * perRow + c;
            if (index >= cellCount_) break;
            eng::MenuItem* item = source->itemInScrollViewAtIndex(this, index);
            if (!item) {
                ENG_WARN("mini-game grid: no cell %d", index);
                // A missing cell leaves a gap; the later ones keep their places, since position
                // depends on the index alone.
                continue;
            }
            item->setAnchorPoint(eng::Vec2(0.5f, 1));
            // y grows upwards, so the first row gets the highest place: with 4 rows, row 0 hangs
            // from 4 cell heights and row 3 from 1, plus the shift.
            item->setPosition(eng::Vec2(c * cellSize_.width + cellSize_.width / 2 + 0.02f * dw,
                                        static_cast<float>(rows - r) * cellSize_.height + 0.2f * dh));
            items.push_back(item);
        }
    }
    menu_ = eng::Menu::createWithArray(items);
    if (menu_) {
        menu_->setAnchorPoint(eng::Vec2(0, 0));
        menu_->setPosition(eng::Vec2(0, 0));
        container->addChild(menu_);
    }
    // Opens the grid at its top: a view 480 high over content 600 high starts at offset -120.
    setContentOffset(eng::Vec2(0, view.height - contentHeight), false);
    // The next scroll step is measured from here, not from where the old content stood.
    lastOffsetY_ = getContentOffset().y;
    updateInset();
}

void MiniGameScrollView::registerWithTouchDispatcher() {
    eng::Director::getInstance()->getTouchDispatcher()->addTargetedDelegate(this, kPriority, false);
}

// Switches the menu and its items alike. Children that are not menu items are passed over.
void MiniGameScrollView::setItemsEnabled(bool enabled) {
    if (!menu_) return;
    menu_->setEnabled(enabled);
    for (eng::Node* child : menu_->getChildren())
        if (auto* item = dynamic_cast<eng::MenuItem*>(child)) item->setEnabled(enabled);
}

bool MiniGameScrollView::onTouchBegan(eng::Touch* touch) {
    if (!touchSwitch_) return false;
    return eng::ScrollView::onTouchBegan(touch);
}

void MiniGameScrollView::onTouchMoved(eng::Touch* touch) {
    if (touchSwitch_) eng::ScrollView::onTouchMoved(touch);
}

void MiniGameScrollView::onTouchEnded(eng::Touch* touch) {
    if (!touchSwitch_) return;
    // Holds the view through the base handler, since members are still used after it returns.
    eng::RefPtr<MiniGameScrollView> keep(this);
    eng::ScrollView::onTouchEnded(touch);
    // Comes after the base call, so that a scroll step reported during that call cannot leave the
    // cells disabled.
    setItemsEnabled(true);
}

void MiniGameScrollView::onTouchCancelled(eng::Touch* touch) {
    if (!touchSwitch_) return;
    eng::RefPtr<MiniGameScrollView> keep(this);
    eng::ScrollView::onTouchCancelled(touch);
    setItemsEnabled(true);  // a cancelled drag must not leave the cells dead
}

void MiniGameScrollView::scrollViewDidScroll(eng::ScrollView*) {
    const float offsetY = getContentOffset().y;
    // Compares with the previous step, not with the start of the drag, so a slow drag in small
    // steps leaves the cells enabled. Movement without a finger on the view never disables them,
    // as no touch end would follow to enable them again.
    if (isDragging() && std::fabs(offsetY - lastOffsetY_) > kDisableDistance) setItemsEnabled(false);
    lastOffsetY_ = offsetY;
}

// --- hub page -------------------------------------------------------------------------------

eng::Scene* MiniGameMainPage::scene(int, bool keepProp) {
    eng::Scene* scene = eng::Scene::create();
    if (MiniGameBgLayer* bg = MiniGameBgLayer::layerWithFile(ui("bg.png"))) scene->addChild(bg, 0);
    // The prize offer belongs to one visit, so it is dropped here unless the caller asks to keep
    // it.
    if (!keepProp) MiniGameSharedService::getGameInstance()->releasePropInfo();
    MiniGameMainPage* page = create();
    if (!page) return scene;
    scene->addChild(page, 1);
    page->setCellCount(MiniGameGames::kHubGames);
    // The scene takes over the top layer: it is added first, which keeps it alive, and then the
    // page gives up its own hold. Clearing the flag stops the destructor from releasing it a
    // second time.
    if (page->topLayer_ && page->holdsTopLayer_) {
        scene->addChild(page->topLayer_, 4);
        page->topLayer_->release();
        page->holdsTopLayer_ = false;
    }
    return scene;
}

MiniGameMainPage* MiniGameMainPage::create() { return eng::createAutoreleased<MiniGameMainPage>(); }

MiniGameMainPage::MiniGameMainPage() {
    // With 120 gems stored and a prize of 15 the label starts at 105 and later counts up to 120.
    // The lower bound covers a balance smaller than the prize.
    shownGems_ = std::max(0, storedGems() - getCoin);
    ready_ = getCoin == 0;
}

MiniGameMainPage::~MiniGameMainPage() {
    if (topLayer_ && holdsTopLayer_) topLayer_->release();
}

bool MiniGameMainPage::init() {
    if (!MiniGameBaseLayer::init()) return false;
    design_ = kMiniGameSizeDevice;
    topLayer_ = eng::Layer::create();
    // The layer has no parent until scene() places it, so without this hold the autorelease would
    // destroy it.
    topLayer_->retain();
    holdsTopLayer_ = true;
    MiniGameUtil::scaleLayerToMiddleTop(topLayer_, design_);

    eng::Sprite* bar = eng::Sprite::create(ui("bar1.png"));
    if (!bar) {
        ENG_WARN("hub: bar1.png is missing");
        // An empty sprite stands in, so the gem count and the close button still have a parent;
        // its zero width is why the stretch below is guarded.
        bar = eng::Sprite::create();
    }
    const eng::Size bs = bar->getContentSize();
    bar->setPosition(eng::Vec2(design_.width / 2, design_.height - bs.height / 2));
    if (bs.width > 0) bar->setScaleX(design_.width / bs.width);

    if (eng::Sprite* gemBar = eng::Sprite::create(ui("goldbar.png"))) {
        const eng::Size gs = gemBar->getContentSize();
        gemBar->setPosition(eng::Vec2(bs.width / 2, bs.height / 2));
        bar->addChild(gemBar);
        // The bar is not in the top layer yet: its own transform takes the
        // aim into the top layer's space.
        aim_ = bar->convertToWorldSpace(eng::Vec2(bs.width / 2 - 0.32f * gs.width, bs.height / 2));
        if ((gemLabel_ = MiniGameImageLabelSprite::node())) {
            gemLabel_->mapDigits(ui("score_"));
            gemLabel_->setPosition(eng::Vec2(0.3f * gs.width, 0.2f * gs.height));
            gemLabel_->setScale(0.6f);
            gemBar->addChild(gemLabel_);
            showGems();
        }
    } else {
        ENG_WARN("hub: goldbar.png is missing");
    }

    if ((closeItem_ = eng::ImageMenuItem::create(ui("guanbi1.png"), ui("guanbi2.png"), this,
                                                 ENG_MENU(MiniGameMainPage::closeMainPage)))) {
        const eng::Size is = closeItem_->getContentSize();
        closeItem_->setPosition(eng::Vec2(bs.width - is.width / 2, bs.height / 2));
        eng::Menu* menu = eng::Menu::createWithItem(closeItem_);
        menu->setPosition(eng::Vec2(0, 0));
        bar->addChild(menu);
    }
    topLayer_->addChild(bar, 5);
    scheduleUpdate();
    return true;
}

void MiniGameMainPage::showGems() {
    if (gemLabel_) gemLabel_->setTextWithSpace(MiniGameUtil::convertIntToString(shownGems_), 0, 0, 0);
}

void MiniGameMainPage::update(float) {
    // The grid waits for the first frame because by then scene() has given the page its parent and
    // its cell count. Later frames end here.
    if (gridShown_) return;
    gridShown_ = true;
    eng::Node* scene = getParent();
    if (eng::Layer* layer = MiniGameScrollView::showPopupScrollViewWithDelegate(this, scene)) {
        // The call returns the layer around the grid, so the view itself is looked up among its
        // children.
        for (eng::Node* child : layer->getChildren())
            if (auto* view = dynamic_cast<MiniGameScrollView*>(child)) grid_ = view;
    }
    // A prize with no cell of its game to fly from is counted at once.
    if (!ready_ && !coinPlaced_) finishCounting();
}

eng::MenuItem* MiniGameMainPage::itemInScrollViewAtIndex(MiniGameScrollView*, int index) {
    const int id = index + 1;
    auto* item = eng::ImageMenuItem::create(ui("gbar1.png"), ui("gbar2.png"), this,
                                            ENG_MENU(MiniGameMainPage::selectCellInScrollItemMenuCallFunc));
    if (!item) return nullptr;
    // The tag carries the game id to selectCellInScrollItemMenuCallFunc(), which reads nothing
    // else from the cell.
    item->setTag(id);
    const eng::Size cs = item->getContentSize();
    const eng::Vec2 centre(cs.width / 2, cs.height / 2);
    if (eng::Sprite* picture = eng::Sprite::create(ui("game" + std::to_string(id) + ".png"))) {
        picture->setPosition(centre);
        item->addChild(picture);
    }
    // Only the cell of the game just played gets the coin, and coinPlaced_ stays set so that
    // building the cells again does not start a second flight. If the picture fails to load it
    // stays false, and update() settles the count without a flight.
    if (getCoin != 0 && id == globle_GameId && !coinPlaced_) {
        if ((coin_ = eng::Sprite::create(ui("jinbi1.png")))) {
            coin_->setPosition(centre);
            item->addChild(coin_, 2);
            coinPlaced_ = true;
            schedule(ENG_SCHEDULE(MiniGameMainPage::moveCoinToAim), 0.3f);
        }
    }
    return item;
}

void MiniGameMainPage::selectCellInScrollItemMenuCallFunc(eng::Ref* node) {
    // A pick during the count would leave the hub with the prize half shown, and one during the
    // closing delay would push a card just before the pop.
    if (!ready_ || closing_) return;
    auto* item = dynamic_cast<eng::Node*>(node);
    if (!item) return;
    const int id = item->getTag();
    if (!MiniGameGames::isGame(id)) return;
    eng::SoundEngine::getInstance().playEffect("button.wav");
    // Both globals are set before the card is built, since they carry the choice to the screens
    // that follow.
    globle_GameId = id;
    targetScore = MiniGameGames::targetOf(id);
    if (eng::Scene* card = MiniGameReminder::scene(id)) eng::Director::getInstance()->pushScene(card);
    getCoin = 0;
}

void MiniGameMainPage::closeMainPage(eng::Ref*) {
    if (!ready_ || closing_) return;
    // Set before the 0.6 s wait, so that a second press or a pick of a cell in that time does
    // nothing.
    closing_ = true;
    if (closeItem_) closeItem_->setEnabled(false);
    eng::SoundEngine::getInstance().playEffect("button.wav");
    scheduleOnce(ENG_SCHEDULE(MiniGameMainPage::goBack), 0.6f);
}

void MiniGameMainPage::goBack(float) {
    if (!ready_) return;
    eng::Director::getInstance()->popScene();
    QNAD::endFlurryTimedEvent("MiniGames");
}

int MiniGameMainPage::countStepFor(int gems) {
    if (gems < 31) return 1;
    // Grows by 1 for every 20 gems: 31 gives 2, 51 gives 3, and from 191 on it stays at 10. A
    // prize from MiniGameGames::prizeFor() is at most 20, so it counts one by one.
    return std::min(10, 2 + (gems - 31) / 20);
}

void MiniGameMainPage::moveCoinToAim(float) {
    // The timer repeats, so its first tick has to cancel it.
    unschedule(ENG_SCHEDULE(MiniGameMainPage::moveCoinToAim));
    eng::Node* top = topLayer_;
    // Without a coin on a cell or a layer to fly in there is no path, and the prize is counted at
    // once.
    if (!coin_ || !coin_->getParent() || !top) {
        finishCounting();
        return;
    }
    // The coin's place is relative to its cell, so it goes through world space into the space of
    // the top layer, where aim_ already is.
    const eng::Vec2 p = coin_->getParent()->convertToWorldSpace(coin_->getPosition());
    float drop = 0;
    // This picture is loaded only for its height; half of it lowers the start of the flight, and
    // if it is missing the gem starts at the coin.
    if (eng::Texture2D* measure = eng::TextureCache::getInstance()->addImage(ui("gbar3.png")))
        drop = measure->getContentSize().height / 2;
    if ((flyingGem_ = eng::Sprite::create(ui("gem1.png")))) {
        flyingGem_->setPosition(top->convertToNodeSpace(eng::Vec2(p.x, p.y - drop)));
        top->addChild(flyingGem_, 30);
        if (eng::ParticleSystem* sparkle = eng::ParticleSystem::create(ui("gold.plist"))) {
            const eng::Size gs = flyingGem_->getContentSize();
            sparkle->setPosition(eng::Vec2(gs.width / 2, gs.height / 2));
            sparkle->setAutoRemoveOnFinish(true);
            flyingGem_->addChild(sparkle, 200);
        }
        flyingGem_->runAction(eng::MoveTo::create(0.5f, aim_));
    }
    coin_->setVisible(false);
    step_ = countStepFor(getCoin);
    // The first tick comes 0.6 s from now, just after the 0.5 s flight, so the number starts to
    // rise once the gem has landed.
    schedule(ENG_SCHEDULE(MiniGameMainPage::addCoinUpdate), 0.6f);
}

void MiniGameMainPage::addCoinUpdate(float) {
    // Read anew on each tick, so a balance that changes during the count moves the end point with
    // it.
    const int gems = storedGems();
    if (shownGems_ >= gems) {
        finishCounting();
        return;
    }
    // The cap stops the last step from overshooting: from 118 with step 3 and 120 stored, it shows
    // 120.
    shownGems_ = std::min(gems, shownGems_ + step_);
    showGems();
    // Replaces the opening 0.6 s wait with the quick pace of the count. The test for the end has
    // to follow, because finishCounting() cancels this timer.
    schedule(ENG_SCHEDULE(MiniGameMainPage::addCoinUpdate), 0.05f);
    if (shownGems_ == gems) finishCounting();
}

// The one way out of the prize show, whether it ran fully, was cut short or never started. It
// cancels both timers, sets the label to the stored balance, hides the coin and the gem, and opens
// the page to input. Clearing getCoin keeps the next hub from playing the same prize again. A
// repeated call changes nothing more while the balance stays the same.
void MiniGameMainPage::finishCounting() {
    unschedule(ENG_SCHEDULE(MiniGameMainPage::moveCoinToAim));
    unschedule(ENG_SCHEDULE(MiniGameMainPage::addCoinUpdate));
    const int gems = storedGems();
    if (shownGems_ != gems) {
        shownGems_ = gems;
        showGems();
    }
    if (flyingGem_) flyingGem_->setVisible(false);
    if (coin_) coin_->setVisible(false);
    ready_ = true;
    getCoin = 0;
}
