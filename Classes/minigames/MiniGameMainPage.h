#pragma once
// The mini-game hub: a top bar with the gem counter and the close button
// over a grid of the four game cells. A cell opens the intro card of its
// game. After a game that paid gems (getCoin > 0) a fresh hub shows them
// arriving: a coin on the cell of the game just played turns into a gem
// that flies to the counter (0.3 s after the cell is made, for 0.5 s), and
// the counter then counts up to "My_Gems" (from 0.6 s later, every 0.05 s).
// Until the count-up ends every button of the page is ignored; with nothing
// to count (no prize, no cell of that game, the counter already there) the
// page is ready at once.
//
// Scene stack while a game runs: the hospital scene, the hub, the game (the
// card is replaced by the game); leaving a result board replaces the hub
// with a fresh one, so closing a hub always returns to the hospital scene
// that opened the first one.
//
// The grid is a MiniGameScrollView over the page's scene: it listens at
// -129 without swallowing, so the cell menu still gets the touch; a drag of
// more than 5 points between two scroll notices disables the cells until
// the finger lifts, and a grid that fits its view does not scroll at all.
#include "eng/Menu.h"
#include "eng/MenuItem.h"
#include "eng/ScrollView.h"
#include "eng/Sprite.h"
#include "minigames/MiniGameFrame.h"
#include "minigames/MiniGamePopLayer.h"

class MiniGameScrollView;

class MiniGameScrollViewDelegate {
public:
    virtual ~MiniGameScrollViewDelegate() = default;
    virtual int numberOfCellInScrollView(MiniGameScrollView* view) = 0;
    virtual int numberOfCellInARow(MiniGameScrollView* view) = 0;
    virtual eng::Size sizeOfCellInScrollView(MiniGameScrollView* view) = 0;
    virtual eng::MenuItem* itemInScrollViewAtIndex(MiniGameScrollView* view, int index) = 0;
};

class MiniGameScrollView : public eng::ScrollView, public eng::ScrollViewDelegate {
public:
    // Builds the grid on a layer added to `scene` (the running scene when
    // null) at z 1; answers the layer, or null without a scene.
    static eng::Layer* showPopupScrollViewWithDelegate(MiniGameScrollViewDelegate* delegate,
                                                       eng::Node* scene = nullptr);
    static MiniGameScrollView* createWithSize(const eng::Size& viewSize, eng::Node* container = nullptr);
    virtual bool initScrollView();
    void reloadData();

    void registerWithTouchDispatcher() override;
    bool onTouchBegan(eng::Touch* touch) override;
    void onTouchMoved(eng::Touch* touch) override;
    void onTouchEnded(eng::Touch* touch) override;
    void onTouchCancelled(eng::Touch* touch) override;
    void scrollViewDidScroll(eng::ScrollView* view) override;
    void scrollViewDidZoom(eng::ScrollView*) override {}

    void setGridDelegate(MiniGameScrollViewDelegate* delegate) { delegate_ = delegate; }
    eng::Menu* getMenu() const { return menu_; }
    bool isTouchSwitchOn() const { return touchSwitch_; }
    int getCellCount() const { return cellCount_; }

    static constexpr int kPriority = -129;
    static constexpr float kDisableDistance = 5.f;

private:
    void setItemsEnabled(bool enabled);

    MiniGameScrollViewDelegate* delegate_ = nullptr;  // not retained
    int cellCount_ = 0;
    eng::Size cellSize_;
    eng::Menu* menu_ = nullptr;  // in the container
    float lastOffsetY_ = 0;
    bool touchSwitch_ = true;
};

class MiniGameMainPage : public MiniGameBaseLayer, public MiniGameScrollViewDelegate {
public:
    // The entry of the mini-games. The int is not used; keepProp false first
    // drops the prize offer the shared service holds.
    static eng::Scene* scene(int unused, bool keepProp);
    static MiniGameMainPage* create();
    MiniGameMainPage();
    ~MiniGameMainPage() override;
    bool init() override;
    void update(float dt) override;

    void selectCellInScrollItemMenuCallFunc(eng::Ref* node);
    void closeMainPage(eng::Ref* sender);
    void goBack(float dt = 0);
    void moveCoinToAim(float dt = 0);
    void addCoinUpdate(float dt = 0);

    int numberOfCellInScrollView(MiniGameScrollView* view) override { return cellCount_; }
    int numberOfCellInARow(MiniGameScrollView* view) override { return 2; }
    eng::Size sizeOfCellInScrollView(MiniGameScrollView* view) override { return eng::Size(152, 152); }
    eng::MenuItem* itemInScrollViewAtIndex(MiniGameScrollView* view, int index) override;

    void setCellCount(int count) { cellCount_ = count; }
    bool isReady() const { return ready_; }
    int getShownGems() const { return shownGems_; }
    int getCountStep() const { return step_; }
    eng::Node* getTopLayer() const { return topLayer_; }
    MiniGameImageLabelSprite* getGemLabel() const { return gemLabel_; }
    eng::MenuItem* getCloseItem() const { return closeItem_; }
    MiniGameScrollView* getGrid() const { return grid_; }
    eng::Sprite* getFlyingGem() const { return flyingGem_; }
    const eng::Vec2& getAimPoint() const { return aim_; }

    // The count-up step for a prize of `gems`: 1 up to 30, then one more for
    // every 20 gems, 10 at most.
    static int countStepFor(int gems);

private:
    void finishCounting();
    void showGems();

    eng::Size design_;
    eng::Node* topLayer_ = nullptr;  // the builder puts it in the page's scene
    bool holdsTopLayer_ = false;     // retained by the page until then
    int cellCount_ = 0;
    bool gridShown_ = false;
    int shownGems_ = 0;
    MiniGameImageLabelSprite* gemLabel_ = nullptr;  // in the gem bar
    eng::Vec2 aim_;
    eng::Sprite* coin_ = nullptr;        // on the played game's cell, during the fly-in
    eng::Sprite* flyingGem_ = nullptr;   // in the top layer, during the fly-in
    bool ready_ = false;
    bool closing_ = false;
    bool coinPlaced_ = false;
    int step_ = 1;
    eng::MenuItem* closeItem_ = nullptr;
    MiniGameScrollView* grid_ = nullptr;  // in the page's scene
};
