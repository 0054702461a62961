#pragma once
// The tool shelf of the preparation scene: a vertical scroll view with one
// shelf board ("taizi.png") per row and `numberOfCellInARow` tools standing
// on each board. The owner supplies the cells through
// KR_toolsScrollViewDelegate; the shelf puts the items into one VXMenu
// inside its scroll container.
//
// Touches: the shelf registers one targeted handler at priority -127 that
// does not swallow (the same priority as the preparation scene's own
// handler; the board's is -128). It scrolls only while `scrollable` (the
// content is taller than the view) and `moveEnabled` are both true. A drag
// of more than kDragThreshold points disables the menu and every item, so a
// drag never buys a tool; they are enabled again when the touch ends or is
// cancelled (and, in the guided first visit, the guide restriction made by
// setAllMenuEnableWithoutIndex is applied again).
//
// Entry: showPopupScrollViewWithDelegate places every board and item
// 960 x `scale` points above its place and moves them down; while the items
// move, scrolling is off. Each item's move ends with scrollEndCallback,
// which tells the delegate scrollViewOnEnterActionEnd.
#include <string>
#include <vector>

#include "eng/MenuItem.h"
#include "eng/Node.h"
#include "eng/RefContainers.h"
#include "eng/ScrollView.h"
#include "eng/Selectors.h"
#include "eng/Sprite.h"
#include "eng/Types.h"

class KR_ToolInfoClass;
class KR_toolsScrollView;
class VXMenu;

// What the shelf asks its owner. Held as a plain pointer by the shelf.
class KR_toolsScrollViewDelegate {
public:
    virtual ~KR_toolsScrollViewDelegate() = default;
    // Number of cells (the catalogue's entries).
    virtual int numberOfCellInScrollView(KR_toolsScrollView* view) = 0;
    // Cells per row (4 in the preparation scene). Values below 1 count as 1.
    virtual int numberOfCellInARow(KR_toolsScrollView* view) = 0;
    // Size of one cell in design points (80 x 120 in the preparation scene).
    virtual eng::Size sizeOfCellInScrollView(KR_toolsScrollView* view) = 0;
    // The menu item of cell `index` (0-based). The shelf positions it, puts
    // it into its menu and scales it; a null answer is logged and skipped.
    virtual eng::Node* itemInScrollViewAtIndex(KR_toolsScrollView* view, int index) = 0;
    // An item finished its entry move (once per item).
    virtual void scrollViewOnEnterActionEnd() = 0;
};

class KR_toolsScrollView : public eng::ScrollView, public eng::ScrollViewDelegate {
public:
    // A plain layer anchored with VXUtilities::scaleLayerToLeftbottom,
    // holding a shelf for `delegate` (child tag kShelfTag), loaded with
    // reloadData and with its entry move started. When the shelf itself
    // can't be made the layer comes back empty (logged); null only when no
    // layer can be made.
    static eng::Layer* showPopupScrollViewWithDelegate(KR_toolsScrollViewDelegate* delegate);
    // Builder: the scroll view's set-up with the view size and container
    // (null: a default one), then initScrollView(). Null on failure.
    static KR_toolsScrollView* createWithSize(const eng::Size& viewSize, eng::Node* container);

    // One shelf item for a catalogue tool, as the preparation scene supplies
    // it: normal picture = the tool's picture (anchor (0.5, 0.1)) with the
    // price tag "goldbar.png", the coin "sjinb.png" and the price digits
    // ("0" draws "ui_fstd_lvsz_1.png" ... "9" draws "ui_fstd_lvsz_10.png");
    // selected picture = the same with the tool at scale 1.4. The item calls
    // `selector` on `target` and gets `tag`. A tool whose picture can't be
    // loaded gives an empty 60 x 60 picture (logged), so the
    // shelf keeps one item per catalogue entry. Null only for a null tool.
    static eng::ImageMenuItem* createShelfItem(KR_ToolInfoClass* tool, int tag, eng::Ref* target,
                                               eng::SEL_MenuHandler selector);
    // The picture described above; `toolScale` is 1.0 (normal) or 1.4
    // (selected). Never null for a non-null tool.
    static eng::Sprite* createShelfItemPicture(KR_ToolInfoClass* tool, float toolScale);
    // The picture of price digit `digit` (0..9).
    static std::string priceDigitPicture(int digit);

    KR_toolsScrollView() = default;
    ~KR_toolsScrollView() override;

    // Initial member values; the shelf becomes its own scroll-view delegate.
    bool initScrollView();

    // Rebuilds boards, items and menu from the delegate (nothing without one).
    // Boards and items are left where the entry move starts: 960 x `scale`
    // points above their places, items at scale 0.1. A reload during the
    // entry move ends the entry state (scrolling on again).
    void reloadData();
    // The entry move (done by showPopupScrollViewWithDelegate; call it after
    // a later reloadData). Without items nothing waits for it to end.
    void startEntryMove();

    // Scrolling allowed (touches are taken only while this and `scrollable`
    // are true).
    void setMoveEnable(bool enabled) { moveEnabled = enabled; }
    bool isMoveEnabled() const { return moveEnabled; }
    // Enabled state of every item; tints are left alone.
    void setAllMenuEnable(bool enabled);
    // Remembers `index`; every item except item `index` gets enabled = flag
    // and tint white (flag true) or grey (flag false); item `index` gets the
    // opposite. (false, -1) disables and greys every item.
    void setAllMenuEnableWithoutIndex(bool flag, int index);
    // Scrolls the row of item `index` (0-based) to the top of the view,
    // animated. During the entry move the request is retried every 0.1 s.
    void scrollViewAutoScrollByIntemIndex(int index);

    // Retry timer of scrollViewAutoScrollByIntemIndex.
    void scrollScheduleCallback(float dt);
    // End of one item's entry move.
    void scrollEndCallback();

    // eng::ScrollViewDelegate
    void scrollViewDidScroll(eng::ScrollView* view) override;
    void scrollViewDidZoom(eng::ScrollView* view) override {}
    // Removes the shelf's parent layer from its parent.
    virtual void removeCallFunc();
    // Disables the items, shrinks them, fades the boards and then removes
    // the shelf's layer (removeCallFunc). Nothing in the game calls it.
    void removePopScrollView();

    bool onTouchBegan(eng::Touch* touch) override;
    void onTouchMoved(eng::Touch* touch) override;
    void onTouchEnded(eng::Touch* touch) override;
    void onTouchCancelled(eng::Touch* touch) override;
    // One targeted handler at kTouchPriority, not swallowing.
    void registerWithTouchDispatcher() override;

    // --- read access (the preparation scene and tests) ----------------------------
    KR_toolsScrollViewDelegate* getShelfDelegate() const { return delegate; }
    void setShelfDelegate(KR_toolsScrollViewDelegate* newDelegate) { delegate = newDelegate; }
    int getCellCount() const { return cellCount; }
    const eng::Size& getCellSize() const { return cellSize; }
    // Rows of the last reload (0 without cells).
    int getRowCount() const { return rowCount_; }
    VXMenu* getMenu() const { return menu; }
    // The items in cell order (those the delegate answered).
    const std::vector<eng::MenuItem*>& getItems() const { return items_; }
    eng::MenuItem* getItemAt(int index) const;
    // The boards, top row first.
    eng::RefArray* getShelfBoards() const { return shelfBoards; }
    bool isScrollable() const { return scrollable; }
    bool isEntering() const { return entering; }
    int getPendingItem() const { return pendingItem; }
    int getEnabledIndex() const { return enabledIndex; }
    float getEntryScale() const { return scale; }

    static constexpr int kShelfTag = 100;
    static constexpr int kTouchPriority = -127;
    static constexpr float kDragThreshold = 5.0f;
    static constexpr float kEntryLift = 960.0f;      // times `scale`
    static constexpr float kBoardEntrySeconds = 0.3f;
    static constexpr float kItemEntrySeconds = 0.5f;
    static constexpr float kRetrySeconds = 0.1f;

protected:
    // Steps 2 and 3 of an auto-scroll with `pendingItem`.
    void scrollToPendingItem();
    // Cells per row as the delegate answers it (at least 1).
    int cellsPerRow() const;
    void forgetContent();
    // After a shelf touch ends or is cancelled: the menu and the items come
    // back (in the guided first visit only the guided item).
    void enableItemsAfterTouch();

    KR_toolsScrollViewDelegate* delegate = nullptr;  // not retained
    int cellCount = 0;
    eng::Size cellSize;
    VXMenu* menu = nullptr;  // child of the container
    float lastOffsetY = 0;
    bool scrollable = true;
    float scale = 0.5f;
    bool moveEnabled = true;
    eng::RefArray* shelfBoards = nullptr;  // retained
    bool entering = false;
    int pendingItem = 0;
    int enabledIndex = -1;

    int rowCount_ = 0;
    float touchStartOffsetY_ = 0;        // content offset y when the shelf's touch began
    std::vector<eng::MenuItem*> items_;  // retained; also children of `menu`
};
