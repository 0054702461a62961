#pragma once
// The tool preparation between a room's instruction page and its treatment.
// From top to bottom: a strip with the coins and gems counters and their
// plus buttons, the tool shelf with every catalogue tool for sale, and the
// needed-tools board peeking up from the bottom edge with the tools this
// room uses up (owned / needed). The child buys tools with coins until every
// needed piece is owned; the ready tip then leads on to the treatment.
//
// Until a first visit has been finished ("Tip_Level_1" false) only the next
// missing tool can be bought: the shelf greys out every other item and a
// bobbing arrow points at it.
//
// Touches: the scene claims (priority -127, not swallowing) touches that
// begin on the board's strip of the screen, the counters strip or the ad
// strip, and switches the shelf's items and scrolling off while such a
// touch is down, so a finger sliding from there over the shelf neither
// scrolls nor buys. The board is a draggable sprite whose start of a drag
// raises or lowers it over a touch shield.
#include <string>

#include "dialogs/UI_PrepareOkTip.h"
#include "dialogs/UI_PurchaseCoinsLayer.h"
#include "dialogs/UI_PurchaseGemsLayer.h"
#include "eng/MenuItem.h"
#include "eng/Node.h"
#include "eng/RefContainers.h"
#include "eng/Sprite.h"
#include "eng/Types.h"
#include "hospital/KR_toolsScrollView.h"
#include "kit/base/VXIAPScene.h"
#include "widgets/TZTouchableSprite.h"

class KR_ToolInfoClass;
class KW_NeedToolOb;
class TZImageLabelSpriteFormated;

class KR_PrepareToolsScene : public VXIAPScene,
                             public KR_toolsScrollViewDelegate,
                             public TZTouchableSpriteDelegate,
                             public UI_PrepareOkTipDelegate,
                             public UI_PurchaseCoinsDelegate,
                             public UI_PurchaseGemsDelegate {
public:
    static eng::Scene* scene();
    static KR_PrepareToolsScene* create();
    ~KR_PrepareToolsScene() override;

    bool init() override;
    void onEnter() override;
    void onExit() override;

    // --- touch arbitration (priority -127, not swallowing) ------------------------------
    void registerWithTouchDispatcher() override;
    bool onTouchBegan(eng::Touch* touch) override;
    void onTouchMoved(eng::Touch* touch) override;
    void onTouchEnded(eng::Touch* touch) override;
    void onTouchCancelled(eng::Touch* touch) override;

    // --- listener operations of the purchase dialogs: each refreshes the counters -------
    void onPurchaseCoinsSucceeded() override;
    void onClosePurchaseCoins() override;
    void onPurchaseGemsSucceeded() override;
    void onClosePurchaseGems() override;
    // The unlock-style dialog's listener operations; the scene never opens it.
    virtual void onToolPurchaseSucceeded(int tag) {}
    virtual void onToolClosePurchaseCoins() {}

    // UI_PrepareOkTipDelegate: flag false leaves for the room's treatment.
    void prepareOkTipAlert(bool flag) override;

    // KR_toolsScrollViewDelegate
    int numberOfCellInScrollView(KR_toolsScrollView* view) override;
    int numberOfCellInARow(KR_toolsScrollView* view) override;
    eng::Size sizeOfCellInScrollView(KR_toolsScrollView* view) override;
    eng::Node* itemInScrollViewAtIndex(KR_toolsScrollView* view, int index) override;
    void scrollViewOnEnterActionEnd() override;

    // TZTouchableSpriteDelegate (the board): the start of a drag raises or
    // lowers it; moves and ends do nothing.
    void didStartMovingSprite(TZTouchableSprite* sprite) override;
    void didMoveSprite(TZTouchableSprite* sprite) override {}
    void didEndMovingSprite(TZTouchableSprite* sprite) override {}

    // --- counters and buttons ------------------------------------------------------------------
    // Reads the coins and gems and counts both counters to them over 0.4 s.
    // Also the observer of the coins notification (the sender is ignored).
    void updateMyCoinsLabel(eng::Ref* sender = nullptr);
    void topbarByCoinsClickCallback(eng::Ref* sender);
    void topbarByGemsClickCallback(eng::Ref* sender);
    // The go button of the top bar, built invisible: the same way out as
    // the ready tip's OK.
    void topbarRightBottonClickCallback(eng::Ref* sender);
    // Back to a new hall. Nothing calls it.
    void upgradeLevelRefresh();

    // --- the ready tip ---------------------------------------------------------------------------
    // Adds the tip to the tip layer (z 150) and asks for an ad 0.8 s later.
    void addTipLayer(float dt = 0);
    void loadCB(float dt = 0);

    // --- the needed-tools board and buying ------------------------------------------------------
    // The room's needed tools and the board with one cell per catalogue tool.
    void initCakeMaterials();
    // Needed count of the tool with catalogue index `index` (0: not needed).
    int bMaterialNeedNum(int index) const;
    // Every needed piece is owned. Nothing in the scene calls it.
    bool bAllMaterialsPrepared() const;
    // Raises the resting board over a touch shield, or lowers the raised one.
    void clickMaterialsBg(eng::Node* sprite);
    void matertialsBgMoveEndCallBack(eng::Node* node, void* data);
    // Re-registers the board's handler at -128 (asked before a shield added
    // before it).
    void cakeMaterialsCallback(float dt = 0);
    // A shelf item was tapped: buys one piece when the coins reach.
    void selectCellInScrollItemMenuCallFunc(eng::Ref* item);
    void buySucceedRefresh(KR_ToolInfoClass* tool);
    // The flight of a bought tool from its shelf item to its board cell.
    void coinsDeduceAnimation(eng::Node* boardPicture, KR_ToolInfoClass* tool);
    void menuItemSpMoveAnimationMidCall(eng::Node* node, void* data);
    void menuItemSpMoveAnimationEndCall(eng::Node* node, void* data);
    // Another end of a flight, which nothing in the scene uses: `node` is
    // removed and the board `picture` pulses (0.6, then 0.4, then a 0.3 s
    // rest) before matertialIconScaleEndCallback.
    void coinsDeduceAnimationEnd(eng::Node* node, eng::Node* picture);
    // Lowers a raised board, as the end of a flight does; a board already
    // moving is left alone.
    void matertialIconScaleEndCallback();
    // Takes the needed pieces of every needed tool owned in full and marks
    // the room's make key, in one flush. The congratulations dialog does
    // this work at the end of a visit; nothing in the scene calls it.
    void deduceTheMaterialsNum();
    // Guide arrow, guided mode and readiness (see the file comment).
    void tipAnimationUpdate();

    // --- read access for tests ---------------------------------------------------------------------
    eng::Node* getRaiseLayer() const { return raiseLayer; }
    eng::Node* getBoardLayer() const { return boardLayer; }
    eng::Node* getArrowLayer() const { return arrowLayer; }
    eng::Node* getTopLeftLayer() const { return topLeftLayer; }
    eng::Node* getTopRightLayer() const { return topRightLayer; }
    eng::Node* getAdStripLayer() const { return adStripLayer; }
    eng::Node* getFlyLayer() const { return flyLayer; }
    eng::Node* getTipLayer() const { return tipLayer; }
    eng::Node* getShelfLayer() const { return shelfLayer; }
    KR_toolsScrollView* getShelf() const;
    TZTouchableSprite* getBoard() const { return board; }
    eng::RefArray* getNeededTools() const { return neededTools; }
    eng::RefArray* getBoardCells() const { return boardCells; }
    eng::Sprite* getBoardCell(int position) const;
    eng::RefArray* getShelfItems() const { return shelfItems; }
    eng::MenuItem* getShelfItem(int position) const;
    eng::Sprite* getGuideArrow() const { return guideArrow; }
    eng::Sprite* getTopStrip() const { return topStrip; }
    eng::Sprite* getAdStrip() const { return adStrip; }
    eng::Sprite* getCoinsBar() const { return coinsBar; }
    eng::Sprite* getGemsBar() const { return gemsBar; }
    eng::MenuItem* getCoinsPlusItem() const { return coinsPlusItem_; }
    eng::MenuItem* getGemsPlusItem() const { return gemsPlusItem_; }
    eng::MenuItem* getGoButton() const { return goButton; }
    TZImageLabelSpriteFormated* getCoinsLabel() const { return coinsLabel; }
    TZImageLabelSpriteFormated* getGemsLabel() const { return gemsLabel; }
    int getCoins() const { return coins; }
    int getGems() const { return gems; }
    int getSelectedPosition() const { return selectedPosition; }
    int getCellTagBase() const { return cellTagBase; }
    bool isBoardRaised() const { return boardRaised; }
    bool isBoardBusy() const { return boardBusy; }
    bool isOutsideTouch() const { return outsideTouch; }
    bool isReadyTipShown() const { return readyTipShown; }
    float getImageScale() const { return imageScale; }

    // Tags inside a board cell and of the shield of the raised board.
    static constexpr int kCellPictureTag = 100;
    static constexpr int kOwnedLabelTag = 150;
    static constexpr int kRaiseShieldTag = 10;
    static constexpr int kTouchPriority = -127;
    static constexpr int kBoardTouchPriority = -128;

protected:
    // Too few coins for a tool: the not-enough-coins dialog at z 51 on the
    // running scene (not a second one while one is open).
    virtual void openCoinsNotEnoughDialog();
    // The exchange (z 12) and the free-gems offer (z 20) on the running
    // scene, the scene as their listener.
    virtual void openPurchaseCoins();
    virtual void openPurchaseGems();
    // The treatment scene of room `door` (1..4); null for any other room.
    virtual eng::Scene* makeTreatmentScene(int door);

public:
    // The rooms' treatment scenes sit above the hospital's screens: the
    // application registers the builder that answers door 1..4's scene.
    using TreatmentSceneFactory = eng::Scene* (*)(int door);
    static void setTreatmentSceneFactory(TreatmentSceneFactory factory);

private:
    static TreatmentSceneFactory& treatmentFactory();
    void initScrollViewInfo();
    void uiTopCoinBarInit2();
    void setCounterScale(TZImageLabelSpriteFormated* counter, int value);
    // Raises the resting board: shield and dim layer into raiseLayer, the
    // board into the shield, a move up. `reRegister`: the board's handler is
    // re-registered after 0.01 s so it can be tapped over the shield.
    void raiseBoard(bool reRegister);
    // Moves the raised board back to its resting point.
    void lowerBoard();
    // Moves `node` to `newParent` keeping its place on screen.
    static void moveKeepingPlace(eng::Node* node, eng::Node* newParent, int z);
    // The catalogue entry at `position` (0-based); null outside.
    KR_ToolInfoClass* toolAt(int position) const;
    // The owned count of a tool as stored, held to 0..kOwnedCeiling.
    static int ownedCount(const KR_ToolInfoClass* tool);
    void applyGuidedRestriction();
    static bool guidedVisit();

    eng::Size designSize;
    float imageScale = 0.5f;
    // Retained from set-up until destruction; the builder adds them to the
    // scene beside the scene layer.
    eng::Node* raiseLayer = nullptr;
    eng::Node* boardLayer = nullptr;
    eng::Node* arrowLayer = nullptr;
    eng::Node* topLeftLayer = nullptr;
    eng::Node* adStripLayer = nullptr;
    eng::Node* topRightLayer = nullptr;
    eng::Node* flyLayer = nullptr;
    eng::Node* tipLayer = nullptr;
    eng::Sprite* topStrip = nullptr;
    eng::Node* shelfLayer = nullptr;
    int cellTagBase = 10000;
    eng::Size cellSize;
    int cellCount = 0;
    int cellsPerRow = 4;
    eng::RefArray* catalogue = nullptr;  // the shared game state's; not retained
    TZTouchableSprite* board = nullptr;  // retained while it changes parent
    eng::RefArray* neededTools = nullptr;  // retained
    bool boardBusy = false;
    eng::RefArray* boardCells = nullptr;  // retained
    eng::RefArray* shelfItems = nullptr;  // retained
    int selectedPosition = 0;
    bool outsideTouch = false;
    eng::Sprite* guideArrow = nullptr;
    bool boardRaised = false;
    TZImageLabelSpriteFormated* gemsLabel = nullptr;
    TZImageLabelSpriteFormated* coinsLabel = nullptr;
    int coins = 0;
    int gems = 0;
    eng::Sprite* coinsBar = nullptr;
    eng::Sprite* gemsBar = nullptr;
    eng::MenuItem* goButton = nullptr;
    bool readyTipShown = false;
    eng::Sprite* adStrip = nullptr;

    eng::MenuItem* coinsPlusItem_ = nullptr;
    eng::MenuItem* gemsPlusItem_ = nullptr;
};
