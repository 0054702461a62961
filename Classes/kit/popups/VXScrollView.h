#pragma once
// The kit's full-screen pop-up list: a vertically scrolling grid of menu
// items from a VXScrollViewDelegate, under a title bar with a close button,
// shown over the running scene on a dimming pop layer.
//
// Touches: the list listens at priority -129 without swallowing, so it
// sees a touch before the item menu (-128) and the pop layer. A drag that
// moves the list by more than 5 points between two scroll notices disables
// the items until the finger lifts (or the touch is cancelled), so that
// scrolling never fires an item. A list whose rows all fit does not scroll
// and leaves every touch to the items.
#include <vector>

#include "eng/MenuItem.h"
#include "eng/ScrollView.h"
#include "kit/base/VXMenu.h"

class VXScrollView;

namespace VXUI {
class VXPopLayer;
}

class VXScrollViewDelegate {
public:
    virtual ~VXScrollViewDelegate() = default;
    virtual int numberOfCellInScrollView(VXScrollView* view) = 0;
    // At least 1 (smaller answers are taken as 1).
    virtual int numberOfCellInARow(VXScrollView* view) = 0;
    virtual eng::Size sizeOfCellInScrollView(VXScrollView* view) = 0;
    // Autoreleased, not yet in a menu. A null item leaves its cell empty.
    virtual eng::MenuItem* itemInScrollViewAtIndex(VXScrollView* view, int index) = 0;
    virtual void scrollViewDidClose(VXScrollView* view) = 0;
};

class VXScrollView : public eng::ScrollView, public eng::ScrollViewDelegate {
public:
    static VXScrollView* createWithSize(const eng::Size& viewSize, eng::Node* container = nullptr);

    virtual bool initScrollView();
    void reloadData();

    // Opens the list over the running scene; null when there is none.
    static VXUI::VXPopLayer* showPopupScrollViewWithDelegate(VXScrollViewDelegate* delegate);
    // Closes the most recently opened list on the running scene.
    static void removePopScrollView();

    void removeScrollView(eng::Ref* sender = nullptr);
    virtual void removeCallFunc();

    void scrollViewDidScroll(eng::ScrollView* view) override;
    void scrollViewDidZoom(eng::ScrollView*) override {}

    void registerWithTouchDispatcher() override;
    bool onTouchBegan(eng::Touch* touch) override;
    void onTouchMoved(eng::Touch* touch) override;
    void onTouchEnded(eng::Touch* touch) override;
    void onTouchCancelled(eng::Touch* touch) override;

    void setScrollDelegate(VXScrollViewDelegate* source) { delegate = source; }
    VXScrollViewDelegate* getScrollDelegate() const { return delegate; }
    int getCellCount() const { return cellCount; }
    const eng::Size& getCellSize() const { return cellSize; }
    VXMenu* getMenu() const { return menu; }
    VXMenu* getCloseMenu() const { return closeMenu_; }
    bool isScrollable() const { return scrollable; }

    static constexpr int kPriority = -129;
    static constexpr float kDisableDistance = 5.f;
    static constexpr float kAnimationSeconds = 0.3f;

private:
    void setItemsEnabled(bool enabled);
    // Shrinks the items and fades the view, then takes its holder away.
    void close();

    VXScrollViewDelegate* delegate = nullptr;  // not retained
    int cellCount = 0;
    eng::Size cellSize;
    VXMenu* menu = nullptr;        // in the container
    VXMenu* closeMenu_ = nullptr;  // in the container
    float lastOffsetY = 0;
    bool scrollable = true;
};
