/*
 * Runs the scene in which the player buys the tools a room needs. init() counts the needed pieces,
 * draws the board of owned and needed counts, then builds the shelf and the coin bars; scene()
 * hangs the layers side by side. A tap on a shelf item pays, stores the piece, refreshes its board
 * cell and flies a picture there. tipAnimationUpdate() then points the arrow at the next missing
 * tool or, when none is left, schedules the tip that leads to the treatment. Owned counts are read
 * from the settings, while boardBusy and boardRaised keep the board's moves in order.
 */
#include "hospital/KR_PrepareToolsScene.h"

#include <algorithm>
#include <string>

#include "dialogs/HospitalDialogFrame.h"
#include "dialogs/UI_CoinsNotEnoughDialog.h"
#include "eng/Actions.h"
#include "eng/Director.h"
#include "eng/Log.h"
#include "eng/NotificationCenter.h"
#include "eng/Settings.h"
#include "eng/Sound.h"
#include "eng/TextLabel.h"
#include "eng/TextureCache.h"
#include "state/EconomyKeys.h"
#include "state/GameSharedService.h"
#include "hospital/KR_HallScene.h"
#include "state/KR_LevelNeedToolsClass.h"
#include "state/KR_ToolInfoClass.h"
#include "kit/base/VXBgLayer.h"
#include "kit/base/VXMenu.h"
#include "kit/base/VXPopLayer.h"
#include "kit/base/VXUtilities.h"
#include "shell/Globals.h"
#include "shell/QNServices.h"
#include "widgets/TZImageLabelSprite.h"

namespace {

constexpr int kCoinsCeiling = 999999999;
// Owned pieces of one tool are held to this, so a damaged store can neither
// show a negative count nor overflow on the next purchase.
constexpr int kOwnedCeiling = 999999;

const eng::Color3B kBlack(0, 0, 0);
const eng::Color3B kRed(255, 0, 0);
const eng::Color3B kGreen(0, 255, 0);

eng::Size winSize() { return eng::Director::getInstance()->getWinSize(); }

// An absent key reads as 0 before the clamp, and a stored -5 in a range from 0 gives 0 too.
// std::clamp needs lo to be no greater than hi.
int readClamped(const char* key, int lo, int hi) {
    return std::clamp(eng::Settings::getInstance().getInteger(key, 0), lo, hi);
}

// A picture that other nodes hang on: an empty sprite of `fallback` size
// stands in (logged) when it is missing, so its children still have a home.
eng::Sprite* holderSprite(const std::string& file, const eng::Size& fallback = eng::Size()) {
    if (eng::Sprite* sprite = eng::Sprite::create(file)) return sprite;
    ENG_WARN("tool preparation: picture '%s' is missing", file.c_str());
    eng::Sprite* sprite = eng::Sprite::create();
    if (sprite) sprite->setContentSize(fallback);
    return sprite;
}

// A leaf picture: null (logged) when it is missing.
eng::Sprite* addPicture(eng::Node* parent, const std::string& file, int z = 0) {
    if (!parent) return nullptr;
    eng::Sprite* sprite = eng::Sprite::create(file);
    if (!sprite) {
        ENG_WARN("tool preparation: picture '%s' is missing; left out", file.c_str());
        return nullptr;
    }
    parent->addChild(sprite, z);
    return sprite;
}

// A kit menu at the origin of `parent` holding `item` alone.
VXMenu* addMenu(eng::Node* parent, eng::MenuItem* item, const eng::Vec2& position, int z = 0) {
    if (!parent || !item) return nullptr;
    VXMenu* menu = VXMenu::createWithItem(item);
    if (!menu) return nullptr;
    menu->setAnchorPoint(eng::Vec2(0, 0));
    menu->setPosition(position);
    parent->addChild(menu, z);
    return menu;
}

// The box is one and a half font sizes high with the text at its top, so size 18 gives a box 27
// high. boxWidth sets how much room the text has on the side it grows towards.
eng::TextLabel* makeCellLabel(const std::string& text, float fontSize, float boxWidth, eng::TextHAlign align,
                              const eng::Color3B& colour) {
    eng::TextLabel* label = eng::TextLabel::create(text, "Helvetica-Bold", fontSize,
                                                   eng::Size(boxWidth, 1.5f * fontSize), align, eng::TextVAlign::Top);
    if (!label) {
        ENG_WARN("tool preparation: label '%s' could not be made", text.c_str());
        return nullptr;
    }
    label->setColor(colour);
    return label;
}

}  // namespace

// --- building ------------------------------------------------------------------------------------

eng::Scene* KR_PrepareToolsScene::scene() {
    // Pictures that nothing holds any more leave memory before this scene loads its own set.
    eng::TextureCache::getInstance()->removeUnusedTextures();
    KR_PrepareToolsScene* layer = create();
    if (!layer) {
        ENG_WARN("tool preparation: set-up failed");
        return nullptr;
    }
    eng::Scene* s = eng::Scene::create();
    // The parts are siblings of this layer, not its children, so each keeps its own scaling and
    // drawing height. From back to front: background -1, shelf 0, this layer 1, top bars 2, arrow
    // 3, board 4, raised board 5, flying pictures and ad strip 6, tip 10. A flying picture thus
    // passes in front of the board whether it is raised or not.
    s->addChild(layer, 1);
    if (VXBgLayer* background = VXBgLayer::layerWithFile("bj3.png"))
        s->addChild(background, -1);
    else
        ENG_WARN("tool preparation: background bj3.png could not be made");
    s->addChild(layer->raiseLayer, 5);
    s->addChild(layer->boardLayer, 4);
    s->addChild(layer->arrowLayer, 3);
    s->addChild(layer->topLeftLayer, 2);
    s->addChild(layer->topRightLayer, 2);
    s->addChild(layer->shelfLayer, 0);
    s->addChild(layer->flyLayer, 6);
    s->addChild(layer->adStripLayer, 6);
    s->addChild(layer->tipLayer, 10);
    return s;
}

KR_PrepareToolsScene* KR_PrepareToolsScene::create() { return eng::createAutoreleased<KR_PrepareToolsScene>(); }

KR_PrepareToolsScene::~KR_PrepareToolsScene() {
    eng::NotificationCenter::getInstance().removeAllObservers(this);
    // The shelf, the board and the tip may outlive this layer by a moment
    // inside the scene: none of them may call back into it.
    if (KR_toolsScrollView* shelf = getShelf()) shelf->setShelfDelegate(nullptr);
    if (board) board->setDelegate(nullptr);
    if (tipLayer)
        for (eng::Node* child : tipLayer->getChildren())
            if (auto* tip = dynamic_cast<UI_PrepareOkTip*>(child)) tip->setDelegate(nullptr);
    // Each release pairs with a retain() made while building. The null test is needed because
    // init() can fail halfway and leave later members unset. It comes after the delegates are cut,
    // since getShelf() still needs shelfLayer.
    for (eng::Ref* held : std::initializer_list<eng::Ref*>{
             raiseLayer, boardLayer, arrowLayer, topLeftLayer, adStripLayer, topRightLayer, flyLayer, tipLayer,
             shelfLayer, board, guideArrow, neededTools, boardCells, shelfItems})
        if (held) held->release();
}

bool KR_PrepareToolsScene::init() {
    if (!VXIAPScene::init()) return false;
    QNAD::logFlurryEvent("KR_PrepareToolsScene");

    readyTipShown = false;
    boardRaised = false;
    designSize = kSizeDevice;
    outsideTouch = false;
    setTouchEnabled(true);  // registers when it enters the stage

    catalogue = GameSharedService::getGameInstance()->toolCatalogue;
    // Board distances and flight lengths are multiplied by this factor, so it must be set before
    // initCakeMaterials() runs. At 0.5 the board's column step of 130 becomes 65.
    imageScale = VXUtilities::shouldShowHighRetinaImages() ? 1.0f : 0.5f;

    // These two only feed the counters; a purchase asks for the balance again before it takes
    // coins.
    coins = readClamped(keys::kCoins, 0, kCoinsCeiling);
    gems = readClamped(keys::kGems, 0, kCoinsCeiling);
    eng::Settings& settings = eng::Settings::getInstance();
    // A level of 0 also stands for a key that was never written, so the first visit stores level 1
    // and later visits leave it alone.
    if (settings.getInteger(keys::kLevel, 0) == 0) {
        settings.setInteger(keys::kLevel, 1);
        settings.flush();
    }

    // The layers get their parent only later, in scene(), so this object holds a reference of its
    // own on each until the destructor. One layer that cannot be made fails the whole set-up,
    // because the code below uses them without a test.
    for (eng::Node** slot :
         {&boardLayer, &arrowLayer, &topLeftLayer, &adStripLayer, &topRightLayer, &raiseLayer, &flyLayer, &tipLayer}) {
        *slot = eng::Layer::create();
        if (!*slot) return false;
        (*slot)->retain();
    }
    shelfItems = eng::RefArray::create();
    shelfItems->retain();

    // Each layer is scaled towards the edge its content belongs to, so the code below can place
    // things in design units. The raise layer is left out here because raiseBoard() scales it when
    // it is used.
    VXUtilities::scaleLayerToRightTop(topRightLayer, designSize);
    VXUtilities::scaleLayerToLeftTop(adStripLayer, designSize);
    VXUtilities::scaleLayerToLeftTop(topLeftLayer, designSize);
    VXUtilities::scaleLayerToMiddleBottom(this, designSize);
    VXUtilities::scaleLayerToMiddleBottom(boardLayer, designSize);
    VXUtilities::scaleLayerToMiddleBottom(arrowLayer, designSize);
    VXUtilities::scaleLayerToMiddleBottom(flyLayer, designSize);

    // This must follow the layers, the catalogue and imageScale, which it uses. It also fills
    // neededTools, from which the arrow and the ready tip are worked out later.
    initCakeMaterials();

    const float W = designSize.width, H = designSize.height;
    adStrip = holderSprite("ui_ad.png");
    adStrip->setAnchorPoint(eng::Vec2(0, 1));
    adStrip->setPosition(eng::Vec2(0, H));
    if (adStrip->getContentSize().width > 0) adStrip->setScaleX(W / adStrip->getContentSize().width);
    adStripLayer->addChild(adStrip);

    guideArrow = holderSprite("jiantou_1.png");
    guideArrow->retain();  // it moves into the shelf's container
    guideArrow->setAnchorPoint(eng::Vec2(0.5f, 1));
    guideArrow->setPosition(eng::Vec2(0, 0));
    arrowLayer->addChild(guideArrow, 10);

    // The sizes and the cell count come first, because the shelf learns them by asking this object
    // as its delegate.
    initScrollViewInfo();
    shelfLayer = KR_toolsScrollView::showPopupScrollViewWithDelegate(this);
    if (!shelfLayer) {
        ENG_WARN("tool preparation: the tool shelf could not be made; the scene has none");
        // A plain layer takes the shelf's place, so scene() still has something to add. getShelf()
        // then returns null, which is why its callers test for it.
        shelfLayer = eng::Layer::create();
        if (!shelfLayer) return false;
    }
    shelfLayer->retain();

    uiTopCoinBarInit2();
    return true;
}

void KR_PrepareToolsScene::initScrollViewInfo() {
    // A shelf item's tag is this base plus its catalogue position, so position 3 has tag 10003. A
    // tapped item is traced back to its tool by subtracting the base.
    cellTagBase = 10000;
    cellCount = catalogue ? static_cast<int>(catalogue->count()) : 0;
    cellsPerRow = 4;
    cellSize = eng::Size(80, 120);
}

void KR_PrepareToolsScene::setCounterScale(TZImageLabelSpriteFormated* counter, int value) {
    if (!counter) return;
    // The width budget is cut to a whole number, so a sizeScale of 0.5 gives 52. The scale follows
    // from the digit count of `value` and not from the label itself, so `value` must be the number
    // the label is given.
    const float budget = static_cast<float>(static_cast<int>(104 * sizeScale));
    counter->setScale(hospitaldialog::fitScale(budget, hospitaldialog::digitCount(value),
                                               hospitaldialog::pictureWidth("0.png"),
                                               hospitaldialog::LabelCap::AtMostOne));
}

void KR_PrepareToolsScene::uiTopCoinBarInit2() {
    const float s = sizeScale;
    const float W = designSize.width, H = designSize.height;
    const eng::Size win = winSize();
    const float fit = VXUtilities::calculateFitScaleTimes(designSize);

    topStrip = holderSprite("bj3_1.png", eng::Size(W, 70));
    const eng::Size strip = topStrip->getContentSize();
    // With s = 1, a design height of 960 and a strip 70 high, the centre lies at 960 - 100 - 35 +
    // 10 = 835.
    topStrip->setPosition(eng::Vec2(0.5f * W, H - 100 * s - 0.5f * strip.height + 10 * s));
    // Dividing by the fit factor cancels the layer's own scaling, so the strip spans the window.
    // For a window of 320, a strip of 640 and a fit of 0.5 the scale is 0.5 * 2 = 1.
    if (strip.width > 0 && fit > 0) topStrip->setScaleX((win.width / strip.width) * (1 / fit));
    topLeftLayer->addChild(topStrip);

    goButton = eng::ImageMenuItem::create("right1.png", "right2.png", this,
                                          ENG_MENU(KR_PrepareToolsScene::topbarRightBottonClickCallback));
    if (goButton) {
        const eng::Size g = goButton->getContentSize();
        goButton->setPosition(eng::Vec2(W - 0.5f * g.width + 6 * s, H - 0.5f * g.height));
        goButton->setVisible(false);
        addMenu(topRightLayer, goButton, eng::Vec2(0, 0), 1);
    } else {
        ENG_WARN("tool preparation: go button pictures are missing");
    }

    coinsBar = holderSprite("xbar.png");
    gemsBar = holderSprite("xbar.png");
    topLeftLayer->addChild(coinsBar, 1);
    topRightLayer->addChild(gemsBar, 1);
    const eng::Size bar = coinsBar->getContentSize();
    const float bh = bar.height;

    if (eng::Sprite* gold = addPicture(coinsBar, "gold2.png")) gold->setPosition(eng::Vec2(50 * s, 0.5f * bh - 4 * s));
    coinsPlusItem_ = eng::ImageMenuItem::create("jia1.png", "jia2.png", this,
                                                ENG_MENU(KR_PrepareToolsScene::topbarByCoinsClickCallback));
    if (coinsPlusItem_) {
        coinsPlusItem_->setScale(0.9f);
        addMenu(coinsBar, coinsPlusItem_, eng::Vec2(206 * s, 0.5f * bh));
    }
    coinsLabel = VXUtilities::font_gk_number(0, 0, 0, 0);
    if (coinsLabel) {
        coinsLabel->setAnchorPoint(eng::Vec2(0, 0.5f));
        coinsLabel->setText(std::to_string(coins));
        coinsLabel->setPosition(eng::Vec2(74 * s, 0.5f * bh));
        coinsBar->addChild(coinsLabel, 3);
        setCounterScale(coinsLabel, coins);
    }

    if (eng::Sprite* gem = addPicture(gemsBar, "gem.png")) gem->setPosition(eng::Vec2(50 * s, 0.5f * bh));
    gemsPlusItem_ = eng::ImageMenuItem::create("jia1.png", "jia2.png", this,
                                               ENG_MENU(KR_PrepareToolsScene::topbarByGemsClickCallback));
    if (gemsPlusItem_) {
        gemsPlusItem_->setScale(0.9f);
        addMenu(gemsBar, gemsPlusItem_, eng::Vec2(206 * s, 0.5f * bh));
    }
    gemsLabel = VXUtilities::font_gk_number(0, 0, 0, 0);
    if (gemsLabel) {
        gemsLabel->setAnchorPoint(eng::Vec2(0, 0.5f));
        gemsLabel->setText(std::to_string(gems));
        gemsLabel->setPosition(eng::Vec2(74 * s, 0.5f * bh));
        gemsBar->addChild(gemsLabel, 3);
        setCounterScale(gemsLabel, gems);
    }

    // For the same 960 and 70 this gives 960 - 100 - 28 = 832, which puts the bars 3 below the
    // strip's centre.
    const float y = H - 100 * s - 0.4f * strip.height;
    gemsBar->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    // The two bars meet edge to edge, 30 units left of the middle. With s = 1, a window 640 wide
    // and bars of 240, gems are centred at 410 and coins at 170, and both edges fall on 290.
    gemsBar->setPosition(eng::Vec2(0.5f * win.width + 0.5f * bar.width - 30 * s, y));
    coinsBar->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    coinsBar->setPosition(eng::Vec2(0.5f * win.width - 0.5f * bar.width - 30 * s, y));
}

// --- the board ------------------------------------------------------------------------------------

KR_ToolInfoClass* KR_PrepareToolsScene::toolAt(int position) const {
    // The negative test must come before the cast, since a negative int turns into a huge size_t.
    // Null is the answer for a position outside the catalogue, so callers can pass one without
    // checking it first.
    if (!catalogue || position < 0 || static_cast<size_t>(position) >= catalogue->count()) return nullptr;
    return catalogue->objectAtAs<KR_ToolInfoClass>(static_cast<size_t>(position));
}

// A null tool or one without a key counts as 0 owned, so the result of toolAt() can be passed
// straight in.
int KR_PrepareToolsScene::ownedCount(const KR_ToolInfoClass* tool) {
    if (!tool || tool->keyName.empty()) return 0;
    return std::clamp(eng::Settings::getInstance().getInteger(tool->keyName, 0), 0, kOwnedCeiling);
}

// An unset key reads as false, so a new player is guided until the key is set. This scene only
// reads it.
bool KR_PrepareToolsScene::guidedVisit() { return !eng::Settings::getInstance().getBool(keys::kTipLevel1, false); }

void KR_PrepareToolsScene::initCakeMaterials() {
    const float s = imageScale;
    const float W = designSize.width, H = designSize.height;

    board = TZTouchableSprite::spriteWithFileName("banzi.png");
    if (!board) {
        ENG_WARN("tool preparation: board picture banzi.png is missing; an empty board stands in");
        // An empty sprite has no size of its own. It gets the design width and a height of 800
        // picture units, 400 at a scale of 0.5, so that its top edge anchor has a body to hang
        // from.
        board = eng::createAutoreleased<TZTouchableSprite>();
        if (board) {
            board->initSprite();
            board->setContentSize(eng::Size(W, 800 * s));
        }
    }
    if (board) {
        board->retain();  // it changes parent when raised
        board->setDelegate(this);
        board->setMoveDelelgateOnExit(false);
        board->setTouchableSpritePriority(kBoardTouchPriority);
        // The anchor is the top edge, so the resting board covers the lower 35 percent of the
        // design. onTouchBegan() claims the same area and lowerBoard() returns to the same point,
        // so the three have to change together.
        board->setPosition(eng::Vec2(0.5f * W, 0.35f * H));
        board->setAnchorPoint(eng::Vec2(0.5f, 1));
        boardLayer->addChild(board, 1);
    }

    // The room's list has one entry per needed piece; the board counts them
    // per tool, in catalogue order.
    const int door = GameSharedService::getGameInstance()->currentDoor;
    // Doors count from 1 and the records from 0. Without a record the needed list stays empty: all
    // tools then go to the lower block and nothing counts as missing.
    KR_LevelNeedToolsClass* record = VXUtilities::getLevelInfoBylevelIndex(door - 1);
    eng::RefArray* list = record ? record->materials : nullptr;
    neededTools = eng::RefArray::create();
    neededTools->retain();
    boardCells = eng::RefArray::create();
    boardCells->retain();
    const int entries = catalogue ? static_cast<int>(catalogue->count()) : 0;
    for (int position = 0; position < entries; ++position) {
        KR_ToolInfoClass* tool = toolAt(position);
        if (!tool || !list) continue;
        // A room list with indexes 2, 2, 5 yields two entries: tool 2 with count 2 and tool 5 with
        // count 1. Tools that do not occur get no entry, so each stored count is at least 1.
        int pieces = 0;
        for (eng::Ref* entry : list->snapshot())
            if (auto* piece = dynamic_cast<KR_ToolInfoClass*>(entry); piece && piece->index == tool->index) ++pieces;
        if (pieces > 0) {
            KW_NeedToolOb* need = KW_NeedToolOb::create();
            need->index = tool->index;
            need->count = pieces;
            neededTools->add(need);
        }
    }

    // Needed tools fill one block from the top and the others a second block 300 units lower. As
    // rows are 128 apart, the needed block has room for two rows, which is eight tools.
    const float columnStep = 130 * s, firstColumn = 126 * s, rowStep = 128 * s;
    const float firstNeededRow = 730 * s, firstOtherRow = 430 * s;
    const float fontSize = static_cast<float>(static_cast<int>(18 * s));
    int neededCells = 0, otherCells = 0;
    for (int position = 0; position < entries; ++position) {
        KR_ToolInfoClass* tool = toolAt(position);
        // A catalogue entry that yields no tool still gets a cell, with need and owned at 0. That
        // keeps the order of boardCells equal to the catalogue order, on which getBoardCell()
        // relies.
        const int need = tool ? bMaterialNeedNum(tool->index) : 0;
        const int owned = ownedCount(tool);

        eng::Sprite* cell = nullptr;
        if (need >= 1) {
            cell = holderSprite("yuan2.png", eng::Size(64, 64));
            // Remainder and quotient by 4 give column and row. At a scale of 1 the sixth needed
            // tool, with neededCells at 5, lands in column 1 of row 1, at x = 130 + 126 = 256 and
            // y = 730 - 128 = 602.
            cell->setPosition(eng::Vec2((neededCells % 4) * columnStep + firstColumn,
                                        firstNeededRow - static_cast<float>(neededCells / 4) * rowStep));
            ++neededCells;
        } else {
            cell = holderSprite("yuan1.png", eng::Size(64, 64));
            cell->setPosition(eng::Vec2((otherCells % 4) * columnStep + firstColumn,
                                        firstOtherRow - static_cast<float>(otherCells / 4) * rowStep));
            ++otherCells;
        }
        const eng::Size c = cell->getContentSize();
        // A tool the room does not need is never short, so its count is green even at 0. The tick
        // further down is kept for needed tools.
        const bool complete = need >= 1 ? owned >= need : true;

        char needText[24];
        std::snprintf(needText, sizeof needText, "/%d", need >= 1 ? need : 0);
        if (eng::TextLabel* needLabel = makeCellLabel(needText, fontSize, 2 * fontSize, eng::TextHAlign::Left, kBlack)) {
            // This label grows to the right and the owned count to the left of the same point, 0.8
            // of the cell's width. Together they read as one text such as 2/3, while each half
            // keeps its own colour.
            needLabel->setAnchorPoint(eng::Vec2(0, 1));
            needLabel->setPosition(eng::Vec2(0.8f * c.width, c.height));
            cell->addChild(needLabel, 1);
        }
        if (eng::TextLabel* ownedLabel = makeCellLabel(std::to_string(owned), fontSize, 3 * fontSize,
                                                       eng::TextHAlign::Right, complete ? kGreen : kRed)) {
            // buySucceedRefresh() finds the label and the picture again by these tags, so a cell
            // must not carry another child with the same ones.
            ownedLabel->setTag(kOwnedLabelTag);
            ownedLabel->setAnchorPoint(eng::Vec2(1, 1));
            ownedLabel->setPosition(eng::Vec2(0.8f * c.width, c.height));
            cell->addChild(ownedLabel, 1);
        }
        if (need >= 1 && complete) {
            if (eng::Sprite* tick = addPicture(cell, "duihao.png", 1)) {
                tick->setAnchorPoint(eng::Vec2(0.5f, 0));
                tick->setPosition(eng::Vec2(c.width, 0.1f * c.height));
            }
        }
        if (tool) {
            if (eng::Sprite* picture = eng::Sprite::create(tool->imageName)) {
                picture->setScale(0.5f);
                picture->setTag(kCellPictureTag);
                picture->setPosition(eng::Vec2(0.5f * c.width, 0.5f * c.height));
                cell->addChild(picture, 1);
            } else {
                ENG_WARN("tool preparation: tool picture '%s' is missing", tool->imageName.c_str());
            }
        }
        cell->setTag(cellTagBase + position);
        boardCells->add(cell);
        if (board) board->addChild(cell, 0);
    }
    // Once on stage the board asks for touches before the layers under it.
    scheduleOnce(ENG_SCHEDULE(KR_PrepareToolsScene::cakeMaterialsCallback), 0.01f);
}

int KR_PrepareToolsScene::bMaterialNeedNum(int index) const {
    // The result is 0 for a tool the room does not need. Callers use that to choose the cell's
    // block and whether a purchase raises the board.
    int count = 0;
    if (!neededTools) return 0;
    for (eng::Ref* entry : neededTools->snapshot())
        if (auto* need = dynamic_cast<KW_NeedToolOb*>(entry); need && need->index == index) count = need->count;
    return count;
}

bool KR_PrepareToolsScene::bAllMaterialsPrepared() const {
    // An empty need list counts as prepared. A need whose tool is not in the catalogue counts as 0
    // owned and so keeps the answer at false.
    if (!neededTools) return true;
    for (eng::Ref* entry : neededTools->snapshot()) {
        auto* need = dynamic_cast<KW_NeedToolOb*>(entry);
        if (need && ownedCount(toolAt(need->index - 1)) < need->count) return false;
    }
    return true;
}

eng::Sprite* KR_PrepareToolsScene::getBoardCell(int position) const {
    if (!boardCells || position < 0 || static_cast<size_t>(position) >= boardCells->count()) return nullptr;
    return boardCells->objectAtAs<eng::Sprite>(static_cast<size_t>(position));
}

eng::MenuItem* KR_PrepareToolsScene::getShelfItem(int position) const {
    // The search goes by tag and not by array place, because a reloaded item is added at the end
    // and the order of the array then no longer follows the catalogue.
    if (!shelfItems) return nullptr;
    for (eng::Ref* entry : shelfItems->snapshot())
        if (auto* item = dynamic_cast<eng::MenuItem*>(entry); item && item->getTag() == cellTagBase + position)
            return item;
    return nullptr;
}

KR_toolsScrollView* KR_PrepareToolsScene::getShelf() const {
    return shelfLayer ? dynamic_cast<KR_toolsScrollView*>(shelfLayer->getChildByTag(KR_toolsScrollView::kShelfTag))
                      : nullptr;
}

void KR_PrepareToolsScene::cakeMaterialsCallback(float) {
    // The board may have left the stage in the short wait before this call, and then it must not
    // be registered.
    if (!board || !board->isRunning()) return;
    board->unregisterWithTouchDispatcher();
    board->registerWithTouchDispatcher();
}

void KR_PrepareToolsScene::moveKeepingPlace(eng::Node* node, eng::Node* newParent, int z) {
    if (!node || !newParent || node->getParent() == newParent) return;
    eng::Node* parent = node->getParent();
    // The place is carried over in world coordinates, since the two parents may be scaled and
    // moved differently. The board therefore does not jump on the screen when it changes layer.
    const eng::Vec2 world = parent ? parent->convertToWorldSpace(node->getPosition()) : node->getPosition();
    // Leaving the parent can drop the last reference, so this one keeps the node alive until the
    // new parent has it. Removing it without cleanup spares its running actions.
    eng::RefPtr<eng::Node> keep(node);
    if (parent) node->removeFromParentAndCleanup(false);
    newParent->addChild(node, z);
    node->setPosition(newParent->convertToNodeSpace(world));
}

void KR_PrepareToolsScene::didStartMovingSprite(TZTouchableSprite* sprite) { clickMaterialsBg(sprite); }

void KR_PrepareToolsScene::clickMaterialsBg(eng::Node*) {
    // boardBusy spans the whole move: set here, cleared in matertialsBgMoveEndCallBack(). A second
    // tap during the move is dropped, so two moves can't run against each other.
    if (boardBusy || !board) return;
    boardBusy = true;
    board->setTouchEnabled(false);
    if (boardRaised)
        lowerBoard();
    else
        raiseBoard(true);
}

void KR_PrepareToolsScene::raiseBoard(bool reRegister) {
    if (!board || board->getParent() != boardLayer) return;
    const float W = designSize.width, H = designSize.height;
    VXUI::VXPopLayer* shield = VXUI::VXPopLayer::create();
    if (!shield) {
        ENG_WARN("tool preparation: the board's touch shield could not be made");
        boardBusy = false;
        board->setTouchEnabled(true);
        return;
    }
    // The board becomes a child of this shield, so the shield has to stay until the board has
    // moved back to its own layer.
    shield->setIsSelfDismiss(false);
    raiseLayer->addChild(shield, 1, kRaiseShieldTag);
    // This scaling must come before the target below is worked out, because the conversion into
    // the shield's space runs through this layer.
    VXUtilities::scaleLayerToMiddleTop(raiseLayer, kSizeDevice);

    const eng::Size win = winSize();
    // The height is the window's, expressed in units of the design width, so the dimming also
    // covers a screen taller than the design. A 640 by 960 design in a window of 320 by 568 gives
    // 1136, and the layer then starts at y = 960 - 1136 = -176.
    const float dimHeight = win.width > 0 ? W * win.height / win.width : H;
    if (eng::ColorLayer* dim = eng::ColorLayer::create(eng::Color4B(0, 0, 0, 0), W, dimHeight)) {
        dim->setColor(kBlack);
        dim->setOpacity(0);
        dim->setPosition(eng::Vec2(0, H - dimHeight));
        raiseLayer->addChild(dim);
        dim->runAction(eng::FadeTo::create(0.3f, 150));
    }

    moveKeepingPlace(board, shield, 0);
    // The goal is fixed in the board layer's units, 70 picture units under the top, and then
    // converted, because the board now moves inside the shield.
    const eng::Vec2 target = shield->convertToNodeSpace(boardLayer->convertToWorldSpace(eng::Vec2(0.5f * W, H - 70 * imageScale)));
    board->runAction(eng::Sequence::create(
        eng::MoveTo::create(0.15f, target),
        eng::CallFuncND::create(this, ENG_CALLFUNCND(KR_PrepareToolsScene::matertialsBgMoveEndCallBack), nullptr)));
    if (reRegister) scheduleOnce(ENG_SCHEDULE(KR_PrepareToolsScene::cakeMaterialsCallback), 0.01f);
}

void KR_PrepareToolsScene::lowerBoard() {
    if (!board) return;
    const float W = designSize.width, H = designSize.height;
    eng::Node* parent = board->getParent();
    const eng::Vec2 rest(0.5f * W, 0.35f * H);
    // A raised board sits in the shield, so its resting point is converted into that space. On its
    // own layer the point can be used as it is.
    const eng::Vec2 target =
        parent && parent != boardLayer ? parent->convertToNodeSpace(boardLayer->convertToWorldSpace(rest)) : rest;
    board->runAction(eng::Sequence::create(
        eng::MoveTo::create(0.15f, target),
        eng::CallFuncND::create(this, ENG_CALLFUNCND(KR_PrepareToolsScene::matertialsBgMoveEndCallBack), nullptr)));
}

void KR_PrepareToolsScene::matertialsBgMoveEndCallBack(eng::Node*, void*) {
    if (board) board->setTouchEnabled(true);
    KR_toolsScrollView* shelf = getShelf();
    // boardRaised still tells how the board stood before the move, so true here means that it has
    // just come down.
    if (boardRaised) {
        boardRaised = false;
        // The board has to leave the shield before the raise layer is emptied; otherwise it would
        // be removed from the scene along with the shield and the dimming.
        moveKeepingPlace(board, boardLayer, 1);
        raiseLayer->removeAllChildrenWithCleanup(true);
        if (shelf) shelf->setMoveEnable(true);
    } else {
        boardRaised = true;
        if (shelf) shelf->setMoveEnable(false);
    }
    boardBusy = false;
}

// --- buying -------------------------------------------------------------------------------------------

void KR_PrepareToolsScene::selectCellInScrollItemMenuCallFunc(eng::Ref* sender) {
    // A touch that this scene has claimed for itself must not buy a tool as well.
    if (outsideTouch) return;
    eng::SoundEngine::getInstance().playEffect("sub_button.wav");
    auto* item = dynamic_cast<eng::Node*>(sender);
    if (!item) return;
    const int position = item->getTag() - cellTagBase;
    KR_ToolInfoClass* tool = toolAt(position);
    if (!tool) {
        ENG_WARN("tool preparation: shelf item %d is not in the catalogue", item->getTag());
        return;
    }
    if (tool->keyName.empty()) {
        // Nowhere to count the piece: selling it would only take the coins.
        ENG_WARN("tool preparation: tool %d has no owned-count key; not sold", tool->index);
        return;
    }
    selectedPosition = position;

    const int balance = std::clamp(VXUtilities::getMyCoins(), 0, kCoinsCeiling);
    // A negative price would add coins on a purchase, so it counts as 0. A balance equal to the
    // price is enough: 50 coins buy a tool for 50 and leave 0.
    const int price = std::max(0, tool->coinsNum);
    if (balance < price) {
        openCoinsNotEnoughDialog();
        return;
    }

    const int owned = ownedCount(tool);
    if (owned >= kOwnedCeiling) {
        // No room for another piece: selling it would only take the coins.
        ENG_WARN("tool preparation: tool %d is owned %d times already; not sold", tool->index, owned);
        return;
    }
    // Coins and the piece go to disk in one flush, so no stop of the app can
    // keep the one without the other.
    eng::Settings& settings = eng::Settings::getInstance();
    settings.setInteger(keys::kCoins, balance - price);
    settings.setInteger(tool->keyName, owned + 1);
    settings.flush();
    // The new balance is stored before the notice goes out, so a listener that reads it gets the
    // amount after the purchase.
    eng::NotificationCenter::getInstance().post(notes::kCoinsChanged);
    updateMyCoinsLabel();

    buySucceedRefresh(tool);
}

void KR_PrepareToolsScene::buySucceedRefresh(KR_ToolInfoClass* tool) {
    if (!tool) return;
    // selectedPosition was set by the tap that led here, so it must still point to the same tool
    // as the argument.
    eng::Sprite* cell = getBoardCell(selectedPosition);
    if (cell) {
        eng::Node* picture = cell->getChildByTag(kCellPictureTag);
        auto* label = dynamic_cast<eng::TextLabel*>(cell->getChildByTag(kOwnedLabelTag));
        const int owned = ownedCount(tool);
        if (label) label->setString(std::to_string(owned));
        const int need = bMaterialNeedNum(tool->index);
        // Without a picture the cell itself is the landing place. Both have a parent, which the
        // flight needs to work out its end point.
        eng::Node* landing = picture ? picture : cell;
        if (need > 0) {
            // Each purchase adds one piece, so the count equals the need just once and only one
            // tick is added. With a need of 3 the tick comes on going from 2 to 3, and the step to
            // 4 leaves it alone.
            if (owned == need) {
                if (label) label->setColor(kGreen);
                const eng::Size c = cell->getContentSize();
                if (eng::Sprite* tick = addPicture(cell, "duihao.png", 1)) {
                    tick->setAnchorPoint(eng::Vec2(0.5f, 0));
                    tick->setPosition(eng::Vec2(c.width, 0.1f * c.height));
                }
            }
            coinsDeduceAnimation(landing, tool);
        } else {
            // A tool this room does not need lands on the raised board, which
            // goes down again when the flight ends.
            coinsDeduceAnimation(landing, tool);
            if (!boardBusy && !boardRaised) {
                boardBusy = true;
                raiseBoard(false);
            }
        }
    }
    // The purchase may have filled the need the arrow stood at, so the next missing tool is looked
    // up again.
    tipAnimationUpdate();
}

void KR_PrepareToolsScene::coinsDeduceAnimation(eng::Node* boardPicture, KR_ToolInfoClass* tool) {
    if (!tool || !flyLayer) return;
    const float s = imageScale;
    eng::Sprite* flying = holderSprite(tool->imageName);
    if (!flying) return;
    flyLayer->addChild(flying);
    // The middle of the design is the starting point when the shelf has no item for this tool.
    // Otherwise the picture starts at the item's centre, converted between the two layers.
    eng::Vec2 start(0.5f * designSize.width, 0.5f * designSize.height);
    if (eng::MenuItem* item = getShelfItem(tool->index - 1)) {
        const eng::Size is = item->getContentSize();
        start = flyLayer->convertToNodeSpace(item->convertToWorldSpace(eng::Vec2(0.5f * is.width, 0.5f * is.height)));
    }
    flying->setPosition(start);
    // The picture first rises for 0.3 s, and only then is the landing place looked up. A board
    // raised by the same purchase needs 0.15 s, so it has arrived by that time and the flight aims
    // at its new place.
    flying->runAction(eng::Sequence::create(
        eng::MoveBy::create(0.3f, eng::Vec2(0, 180 * s)),
        eng::CallFuncND::create(this, ENG_CALLFUNCND(KR_PrepareToolsScene::menuItemSpMoveAnimationMidCall),
                                boardPicture)));
}

void KR_PrepareToolsScene::menuItemSpMoveAnimationMidCall(eng::Node* node, void* data) {
    if (!node) return;
    // The pointer went through void*, so it must have been passed as an eng::Node* or null; the
    // cast checks nothing.
    auto* boardPicture = static_cast<eng::Node*>(data);
    // Without a landing place the picture shrinks where it is. The flight still ends properly,
    // which matters because its end lowers a raised board.
    eng::Vec2 end = node->getPosition();
    float endScale = 0.5f;
    if (boardPicture && boardPicture->getParent()) {
        end = flyLayer->convertToNodeSpace(boardPicture->getParent()->convertToWorldSpace(boardPicture->getPosition()));
        endScale = boardPicture->getScale();
    }
    const eng::Vec2 here = node->getPosition();
    // Both control points lie at the start, so the picture leaves slowly and speeds up: halfway
    // through the 0.4 s it has covered one eighth of the way. The change of scale follows after
    // the landing.
    node->runAction(eng::Sequence::create(
        {eng::BezierTo::create(0.4f, here, here, end), eng::ScaleTo::create(0.2f, endScale),
         eng::CallFuncND::create(this, ENG_CALLFUNCND(KR_PrepareToolsScene::menuItemSpMoveAnimationEndCall),
                                 nullptr)}));
}

void KR_PrepareToolsScene::menuItemSpMoveAnimationEndCall(eng::Node* node, void*) {
    if (node) {
        // The node is removed from inside its own action, so this reference keeps it alive until
        // the call is over.
        eng::RefPtr<eng::Node> keep(node);
        node->removeFromParentAndCleanup(true);
    }
    matertialIconScaleEndCallback();
}

void KR_PrepareToolsScene::coinsDeduceAnimationEnd(eng::Node* node, eng::Node* picture) {
    if (node) {
        eng::RefPtr<eng::Node> keep(node);
        node->removeFromParentAndCleanup(true);
    }
    if (!picture) {
        matertialIconScaleEndCallback();
        return;
    }
    picture->runAction(eng::Sequence::create(
        {eng::ScaleTo::create(0.3f, 0.6f), eng::ScaleTo::create(0.3f, 0.4f), eng::DelayTime::create(0.3f),
         eng::CallFunc::create(this, ENG_CALLFUNC(KR_PrepareToolsScene::matertialIconScaleEndCallback))}));
}

// The end of a flight comes here whatever tool was bought. A board that is down is left there, so
// a purchase that raised nothing changes nothing.
void KR_PrepareToolsScene::matertialIconScaleEndCallback() {
    // A board that is moving already is left to finish its move.
    if (boardRaised && !boardBusy) {
        boardBusy = true;
        lowerBoard();
    }
}

void KR_PrepareToolsScene::deduceTheMaterialsNum() {
    eng::Settings& settings = eng::Settings::getInstance();
    const size_t needed = neededTools ? neededTools->count() : 0;
    for (size_t n = 0; n < needed; ++n) {
        auto* need = neededTools->objectAtAs<KW_NeedToolOb>(n);
        KR_ToolInfoClass* tool = need ? toolAt(need->index - 1) : nullptr;
        if (!tool || tool->keyName.empty() || need->count <= 0) continue;
        // With a need of 3, an owned count of 5 drops to 2, while an owned count of 2 stays at 2.
        const int owned = ownedCount(tool);
        if (owned < need->count) continue;  // only a tool owned in full gives its pieces
        settings.setInteger(tool->keyName, owned - need->count);
    }
    const int door = GameSharedService::getGameInstance()->currentDoor;
    // The make key is set for the current room even if some tools above were passed over.
    KR_LevelNeedToolsClass* record = VXUtilities::getLevelInfoBylevelIndex(door - 1);
    if (record && !record->makeKeyName.empty())
        settings.setBool(record->makeKeyName, true);
    else
        ENG_WARN("tool preparation: room %d has no make key", door);
    // The pieces and the make key reach the disk together.
    settings.flush();
}

void KR_PrepareToolsScene::applyGuidedRestriction() {
    KR_toolsScrollView* shelf = getShelf();
    // The shelf's own enabled index is used again here, so the need list does not have to be
    // searched a second time.
    if (shelf && guidedVisit()) shelf->setAllMenuEnableWithoutIndex(false, shelf->getEnabledIndex());
}

// The need list is walked in catalogue order. The first tool that is short gets the arrow and the
// scroll, and the rest are only counted, so the ready tip depends on all of them. Calling this
// again is harmless to the tip, because readyTipShown lets it through once.
void KR_PrepareToolsScene::tipAnimationUpdate() {
    KR_toolsScrollView* shelf = getShelf();
    const bool guided = guidedVisit();
    int done = 0;
    bool pointed = false;
    const size_t needed = neededTools ? neededTools->count() : 0;
    for (size_t n = 0; n < needed; ++n) {
        auto* need = neededTools->objectAtAs<KW_NeedToolOb>(n);
        if (!need) continue;
        // This relies on the catalogue being in index order from 1, so that the tool with index 5
        // stands at position 4.
        const int position = need->index - 1;
        if (ownedCount(toolAt(position)) >= need->count) {
            ++done;
            continue;
        }
        if (pointed) continue;
        pointed = true;
        // In the guided visit only the tool pointed at can be tapped, which makes the player
        // follow the arrow.
        if (shelf && guided) shelf->setAllMenuEnableWithoutIndex(false, position);
        eng::MenuItem* item = getShelfItem(position);
        eng::Node* container = shelf ? shelf->getContainer() : nullptr;
        if (guideArrow && item && container) {
            // The old bobbing has to stop before the arrow is placed, or it would go on moving it
            // from the new position.
            guideArrow->stopAllActions();
            if (guideArrow->getParent() != container) {
                if (guideArrow->getParent()) guideArrow->removeFromParentAndCleanup(true);
                // Inside the container the arrow scrolls along with its item. Its own retain from
                // init() keeps it alive between the two parents.
                container->addChild(guideArrow, 10);
            }
            const eng::Vec2 bottom =
                container->convertToNodeSpace(item->convertToWorldSpace(eng::Vec2(0.5f * item->getContentSize().width, 0)));
            guideArrow->setPosition(bottom - eng::Vec2(0, 50 * sizeScale));
            guideArrow->setVisible(true);
            const float bob = 50 * imageScale;
            // The moves up and down cancel out, so the arrow doesn't drift however often this
            // repeats.
            guideArrow->runAction(eng::RepeatForever::create(
                eng::Sequence::create({eng::MoveBy::create(0.4f, eng::Vec2(0, bob)), eng::DelayTime::create(0.2f),
                                       eng::MoveBy::create(0.4f, eng::Vec2(0, -bob))})));
        }
        if (shelf) shelf->scrollViewAutoScrollByIntemIndex(position);
    }
    // With three needs and two of them met this returns. With no needs at all, 0 is not less than
    // 0 and the room counts as ready at once.
    if (static_cast<size_t>(done) < needed) return;

    // Position -1 belongs to no item, so in the guided visit nothing more can be bought once all
    // needs are met.
    if (shelf && guided) shelf->setAllMenuEnableWithoutIndex(false, -1);
    if (guideArrow) {
        guideArrow->stopAllActions();
        guideArrow->setVisible(false);
    }
    if (!readyTipShown) {
        readyTipShown = true;
        scheduleOnce(ENG_SCHEDULE(KR_PrepareToolsScene::addTipLayer), 0.2f);
    }
}

// --- the shelf's questions --------------------------------------------------------------------------

int KR_PrepareToolsScene::numberOfCellInScrollView(KR_toolsScrollView*) { return cellCount; }
int KR_PrepareToolsScene::numberOfCellInARow(KR_toolsScrollView*) { return cellsPerRow; }
eng::Size KR_PrepareToolsScene::sizeOfCellInScrollView(KR_toolsScrollView*) { return cellSize; }

eng::Node* KR_PrepareToolsScene::itemInScrollViewAtIndex(KR_toolsScrollView*, int index) {
    KR_ToolInfoClass* tool = toolAt(index);
    // Null tells the shelf that there is no item for this index.
    if (!tool) return nullptr;
    eng::ImageMenuItem* item = KR_toolsScrollView::createShelfItem(
        tool, cellTagBase + index, this, ENG_MENU(KR_PrepareToolsScene::selectCellInScrollItemMenuCallFunc));
    if (!item) return nullptr;
    // The old item must go first, since getShelfItem() returns the first match and would keep
    // finding it.
    if (eng::MenuItem* old = getShelfItem(index)) shelfItems->remove(old);  // a reload replaces it
    shelfItems->add(item);
    return item;
}

// The arrow is placed again when the shelf's entrance has ended, because positions taken in
// onEnter() may date from before the items came to rest.
void KR_PrepareToolsScene::scrollViewOnEnterActionEnd() { tipAnimationUpdate(); }

// --- touch arbitration --------------------------------------------------------------------------------

void KR_PrepareToolsScene::registerWithTouchDispatcher() {
    // The last argument leaves touches unswallowed, so a claimed touch also travels on to others.
    // That is why onTouchBegan() has to switch the shelf off by hand.
    eng::Director::getInstance()->getTouchDispatcher()->addTargetedDelegate(this, kTouchPriority, false);
}

bool KR_PrepareToolsScene::onTouchBegan(eng::Touch* touch) {
    if (!touch) return false;
    const eng::Vec2 world = touch->getLocation();
    const float W = designSize.width, H = designSize.height;
    // This is the area of the resting board. A touch there, or on one of the two strips at the
    // top, must not scroll or press the shelf behind it.
    bool claimed = boardLayer && eng::Rect(0, 0, W, 0.35f * H).containsPoint(boardLayer->convertToNodeSpace(world));
    for (eng::Sprite* strip : {topStrip, adStrip}) {
        if (claimed || !strip || !strip->getParent()) continue;
        // boundingBox() is given in the parent's space, so the touch is converted into the
        // parent's and not the strip's own.
        claimed = strip->boundingBox().containsPoint(strip->getParent()->convertToNodeSpace(world));
    }
    if (!claimed) return false;
    if (KR_toolsScrollView* shelf = getShelf()) {
        shelf->setAllMenuEnable(false);
        shelf->setMoveEnable(false);
    }
    outsideTouch = true;
    return true;
}

void KR_PrepareToolsScene::onTouchMoved(eng::Touch*) {
    if (!outsideTouch) return;
    // This is repeated on each move, because a board that comes down during the touch switches the
    // shelf's scrolling on again.
    if (KR_toolsScrollView* shelf = getShelf()) {
        shelf->setAllMenuEnable(false);
        shelf->setMoveEnable(false);
    }
}

void KR_PrepareToolsScene::onTouchEnded(eng::Touch*) {
    if (KR_toolsScrollView* shelf = getShelf()) {
        shelf->setAllMenuEnable(true);
        shelf->setMoveEnable(true);
    }
    outsideTouch = false;
    // In the guided first visit only the next missing tool may be bought,
    // also after a touch of the scene's own.
    applyGuidedRestriction();
}

// A cancelled touch has to lift the same lock, or the shelf would stay switched off.
void KR_PrepareToolsScene::onTouchCancelled(eng::Touch* touch) { onTouchEnded(touch); }

// --- counters, buttons and dialogs ---------------------------------------------------------------------

void KR_PrepareToolsScene::updateMyCoinsLabel(eng::Ref*) {
    // The counters are reloaded from the settings and not adjusted by a difference, so repeated or
    // overlapping calls give the same result.
    coins = readClamped(keys::kCoins, 0, kCoinsCeiling);
    gems = readClamped(keys::kGems, 0, kCoinsCeiling);
    if (coinsLabel) coinsLabel->setText(std::to_string(coins), 0.4f);
    if (gemsLabel) gemsLabel->setText(std::to_string(gems), 0.4f);
    // The scale must follow the new text, since a change from 999 to 1000 adds a digit.
    setCounterScale(coinsLabel, coins);
    setCounterScale(gemsLabel, gems);
}

// Success and closing lead to the same refresh, so the counters are right whichever of them the
// dialog reports.
void KR_PrepareToolsScene::onPurchaseCoinsSucceeded() { updateMyCoinsLabel(); }
void KR_PrepareToolsScene::onClosePurchaseCoins() { updateMyCoinsLabel(); }
void KR_PrepareToolsScene::onPurchaseGemsSucceeded() { updateMyCoinsLabel(); }
void KR_PrepareToolsScene::onClosePurchaseGems() { updateMyCoinsLabel(); }

void KR_PrepareToolsScene::topbarByCoinsClickCallback(eng::Ref*) {
    eng::SoundEngine::getInstance().playEffect("main_button.wav");
    openPurchaseCoins();
}

void KR_PrepareToolsScene::topbarByGemsClickCallback(eng::Ref*) {
    eng::SoundEngine::getInstance().playEffect("main_button.wav");
    openPurchaseGems();
}

void KR_PrepareToolsScene::openPurchaseCoins() {
    // The dialog hangs on the running scene and not on this layer, so its height of 12 counts
    // against the sibling layers and puts it in front of the tip at 10.
    eng::Scene* running = eng::Director::getInstance()->getRunningScene();
    if (!running) return;
    if (UI_PurchaseCoinsLayer* dialog = UI_PurchaseCoinsLayer::create(this))
        running->addChild(dialog, 12);
    else
        ENG_WARN("tool preparation: the coins dialog could not be made");
}

void KR_PrepareToolsScene::openPurchaseGems() {
    eng::Scene* running = eng::Director::getInstance()->getRunningScene();
    if (!running) return;
    if (UI_PurchaseGemsLayer* dialog = UI_PurchaseGemsLayer::create(this))
        running->addChild(dialog, 20);
    else
        ENG_WARN("tool preparation: the gems dialog could not be made");
}

void KR_PrepareToolsScene::openCoinsNotEnoughDialog() {
    eng::Scene* running = eng::Director::getInstance()->getRunningScene();
    if (!running) return;
    // Repeated taps on a tool that is too dear would otherwise stack one dialog on another.
    for (eng::Node* child : running->getChildren())
        if (dynamic_cast<UI_CoinsNotEnoughDialog*>(child)) return;
    if (UI_CoinsNotEnoughDialog* dialog = UI_CoinsNotEnoughDialog::create(false))
        running->addChild(dialog, UI_CoinsNotEnoughDialog::kPrepareZ);
    else
        ENG_WARN("tool preparation: the not-enough dialog could not be made");
}

void KR_PrepareToolsScene::addTipLayer(float) {
    UI_PrepareOkTip* tip = UI_PrepareOkTip::create(this, false);
    if (!tip) {
        ENG_WARN("tool preparation: the ready tip could not be made");
        return;
    }
    tipLayer->addChild(tip, 150);
    scheduleOnce(ENG_SCHEDULE(KR_PrepareToolsScene::loadCB), 0.8f);
}

void KR_PrepareToolsScene::loadCB(float) { QNSpread::loadChartBoost(false); }

eng::Scene* KR_PrepareToolsScene::makeTreatmentScene(int door) {
    // Null means that no scene change takes place, and each way to it writes its own log line.
    if (door < 1 || door > 4) {
        ENG_WARN("tool preparation: room %d has no treatment", door);
        return nullptr;
    }
    // The treatment scenes are reached through a registered function, so this code needs none of
    // their classes. setTreatmentSceneFactory() must have been called before the player gets here.
    if (!treatmentFactory()) {
        ENG_WARN("tool preparation: no treatment scenes are registered");
        return nullptr;
    }
    eng::Scene* scene = treatmentFactory()(door);
    if (!scene) ENG_WARN("tool preparation: the treatment of room %d could not be built; staying here", door);
    return scene;
}

KR_PrepareToolsScene::TreatmentSceneFactory& KR_PrepareToolsScene::treatmentFactory() {
    // A static inside the function is set up on first use, so a factory can be registered even
    // while other static objects are still being built.
    static TreatmentSceneFactory factory = nullptr;
    return factory;
}

void KR_PrepareToolsScene::setTreatmentSceneFactory(TreatmentSceneFactory factory) { treatmentFactory() = factory; }

void KR_PrepareToolsScene::prepareOkTipAlert(bool flag) {
    // Only false leads on to the treatment; true leaves the scene as it is.
    if (flag) return;
    // Without a treatment scene the child stays here (the builder logs why).
    if (eng::Scene* next = makeTreatmentScene(GameSharedService::getGameInstance()->currentDoor))
        eng::Director::getInstance()->replaceScene(next);
}

void KR_PrepareToolsScene::topbarRightBottonClickCallback(eng::Ref*) { prepareOkTipAlert(false); }

void KR_PrepareToolsScene::upgradeLevelRefresh() {
    if (eng::Scene* hall = KR_HallScene::scene()) eng::Director::getInstance()->replaceScene(hall);
}

// --- stage ------------------------------------------------------------------------------------------------

void KR_PrepareToolsScene::onEnter() {
    VXIAPScene::onEnter();
    // Adding here and removing in onExit() form a pair, so the scene is registered once per stay
    // on stage and gets no notices while it is off.
    eng::NotificationCenter::getInstance().addObserver(
        this, ENG_CALLFUNCO(KR_PrepareToolsScene::updateMyCoinsLabel), notes::kCoinsChanged);
    // The balance may have changed while nobody was listening, so the counters are read again on
    // each entry.
    updateMyCoinsLabel();
    tipAnimationUpdate();
}

void KR_PrepareToolsScene::onExit() {
    eng::NotificationCenter::getInstance().removeObserver(this, notes::kCoinsChanged);
    VXIAPScene::onExit();
}
