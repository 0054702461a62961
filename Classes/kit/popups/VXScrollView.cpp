/*
 * Shows a vertically scrolling list of menu items supplied by a delegate, usually inside a pop
 * layer of its own. showPopupScrollViewWithDelegate() creates the layer and the view, sets the
 * delegate, calls reloadData() to build title, close button and cells, and then animates them in.
 * During a drag, scrollViewDidScroll() switches the items off so that scrolling doesn't press
 * them, and the end of the touch switches them on again. Closing runs through close(), which
 * shrinks the items and then lets removeCallFunc() take the list and its layer off the scene.
 */
#include "kit/popups/VXScrollView.h"

#include <algorithm>

#include "eng/Actions.h"
#include "eng/Director.h"
#include "eng/Log.h"
#include "eng/Sound.h"
#include "eng/Sprite.h"
#include "eng/Touch.h"
#include "kit/base/VXPopLayer.h"
#include "kit/base/VXUtilities.h"
#include "shell/Globals.h"

VXScrollView* VXScrollView::createWithSize(const eng::Size& viewSize, eng::Node* container) {
    auto* view = new (std::nothrow) VXScrollView();
    if (view && view->initWithViewSize(viewSize, container) && view->initScrollView()) {
        view->autorelease();
        return view;
    }
    delete view;
    return nullptr;
}

// Resets the list's own state after the base class is set up. It clears delegate as well, so a
// delegate has to be set after createWithSize() and before reloadData().
bool VXScrollView::initScrollView() {
    delegate = nullptr;
    cellCount = 0;
    cellSize = eng::Size();
    menu = nullptr;
    closeMenu_ = nullptr;
    lastOffsetY = 0;
    scrollable = true;
    return true;
}

void VXScrollView::registerWithTouchDispatcher() {
    eng::Director::getInstance()->getTouchDispatcher()->addTargetedDelegate(this, kPriority, false);
}

// Switches the cell menu and each item in it. The close button lives in closeMenu_ and is not
// affected, so it stays usable during a drag.
void VXScrollView::setItemsEnabled(bool enabled) {
    if (!menu) return;
    menu->setEnabled(enabled);
    for (eng::Node* child : menu->getChildren())
        if (auto* item = dynamic_cast<eng::MenuItem*>(child)) item->setEnabled(enabled);
}

// A list whose content fits the view refuses the touch here, so no drag starts.
bool VXScrollView::onTouchBegan(eng::Touch* touch) {
    if (!scrollable) return false;
    return eng::ScrollView::onTouchBegan(touch);
}

void VXScrollView::onTouchMoved(eng::Touch* touch) {
    if (scrollable) eng::ScrollView::onTouchMoved(touch);
}

void VXScrollView::onTouchEnded(eng::Touch* touch) {
    if (!scrollable) return;
    // Holds the view through the base handler, since setItemsEnabled() still uses its members
    // afterwards.
    eng::RefPtr<VXScrollView> self(this);
    eng::ScrollView::onTouchEnded(touch);
    setItemsEnabled(true);
}

void VXScrollView::onTouchCancelled(eng::Touch* touch) {
    if (!scrollable) return;
    eng::RefPtr<VXScrollView> self(this);
    eng::ScrollView::onTouchCancelled(touch);
    // A cancelled drag must not leave the items dead.
    setItemsEnabled(true);
}

void VXScrollView::scrollViewDidScroll(eng::ScrollView*) {
    const float offsetY = getContentOffset().y;
    // Compares with the offset at the previous call, not with the start of the touch, so one quick
    // step disables the items while a slow drag in small steps does not. Movement without a finger
    // dragging never disables them.
    if (isDragging() && std::abs(offsetY - lastOffsetY) > kDisableDistance) setItemsEnabled(false);
    lastOffsetY = offsetY;
}

// Builds the whole content anew from the delegate. The old menu pointers are dropped first,
// because the nodes they point to go when setContainer() replaces the container.
void VXScrollView::reloadData() {
    // This is the base class's delegate, which brings scrollViewDidScroll() back to this object;
    // the delegate member is the separate source of the cells.
    setDelegate(this);
    cellCount = 0;
    cellSize = eng::Size();
    menu = nullptr;
    closeMenu_ = nullptr;
    VXScrollViewDelegate* source = delegate;
    if (!source) {
        ENG_WARN("scroll view: no delegate to load from");
        return;
    }

    cellSize = source->sizeOfCellInScrollView(this);
    cellSize.width = std::max(0.f, cellSize.width);
    cellSize.height = std::max(0.f, cellSize.height);
    if (VXUtilities::shouldShowHighRetinaImages()) {
        // Scales cells given for a width of 320 to the window: at a window width of 640 a 100 x 80
        // cell becomes 200 x 160.
        const float factor = eng::Director::getInstance()->getWinSize().width / 320.f;
        cellSize = eng::Size(cellSize.width * factor, cellSize.height * factor);
    }
    cellCount = std::max(0, source->numberOfCellInScrollView(this));
    int perRow = source->numberOfCellInARow(this);
    if (perRow < 1) {
        ENG_WARN("scroll view: %d cells per row taken as 1", perRow);
        perRow = 1;
    }
    const int rows = (cellCount + perRow - 1) / perRow;
    // One row more than needed leaves room for the title at the top. For 7 cells, 3 per row and
    // 100 high, there are 3 rows and the content is 400 high: the rows fill 0 to 300 and the title
    // has 300 to 400.
    const float contentHeight = static_cast<float>(rows + 1) * cellSize.height;
    const eng::Size view = getViewSize();

    eng::Layer* container = eng::Layer::create();
    container->setAnchorPoint(eng::Vec2(0, 0));
    container->setPosition(eng::Vec2(0, 0));
    container->setContentSize(eng::Size(view.width, contentHeight));
    setContainer(container);  // the old content goes with clean-up
    scrollable = contentHeight > view.height;

    const float W = kSizeDevice.width;
    // Without the title picture, the close button is placed at the top edge of the content.
    float titleY = contentHeight;
    if (eng::Sprite* title = eng::Sprite::create("ui_slt.png")) {
        const eng::Size titleSize = title->getContentSize();
        titleY = contentHeight - 0.5f * titleSize.height;
        title->setPosition(eng::Vec2(0.5f * W, titleY));
        if (titleSize.width > 0) title->setScale(W / titleSize.width);
        container->addChild(title);
        if (eng::Sprite* choose = eng::Sprite::create("ui_choose.png")) {
            choose->setPosition(title->getPosition());
            container->addChild(choose);
        }
    } else {
        ENG_WARN("scroll view: title bar ui_slt.png is missing");
    }
    setDirection(eng::ScrollViewDirection::Vertical);

    if (auto* close = eng::ImageMenuItem::create("ui_cancel.png", "ui_cancel.png", this,
                                                 ENG_MENU(VXScrollView::removeScrollView))) {
        closeMenu_ = VXMenu::createWithItem(close);
        closeMenu_->setPosition(eng::Vec2(W - close->getContentSize().width, titleY));
        closeMenu_->alignItemsHorizontallyWithPadding(0.25f * W);
        container->addChild(closeMenu_);
    }

    std::vector<eng::MenuItem*> cells;
    for (int r = 0; r < rows; ++r) {
        for (int column = 0; column < perRow; ++column) {
            const int index = r * perRow + column;
            if (index >= cellCount) break;
            // Read again for each cell, as the delegate can be cleared by its own callback; the
            // remaining rows then stop here too.
            VXScrollViewDelegate* current = delegate;
            if (!current) break;
            eng::MenuItem* item = current->itemInScrollViewAtIndex(this, index);
            if (!item) {
                ENG_WARN("scroll view: no item for cell %d", index);
                continue;
            }
            // With the anchor at the top centre, the position below names the top edge of the
            // cell. In the example of 3 rows of 100, row 0 hangs from y = 300 and row 2 from 100.
            // A cell without an item stays empty, since positions come from the index.
            item->setAnchorPoint(eng::Vec2(0.5f, 1));
            item->setPosition(eng::Vec2(column * cellSize.width + 0.5f * cellSize.width,
                                        static_cast<float>(rows - r) * cellSize.height));
            // Cells start small, and showPopupScrollViewWithDelegate() grows them to full size.
            // reloadData() on its own leaves them at this scale.
            item->setScale(0.1f);
            cells.push_back(item);
        }
    }
    menu = VXMenu::createWithArray(cells);
    if (menu) {
        menu->setAnchorPoint(eng::Vec2(0, 0));
        menu->setPosition(eng::Vec2(0, 0));
        container->addChild(menu);
    }

    // Puts the top of the content at the top of the view: a view 300 high over content 400 high
    // gets offset -100. Content shorter than the view gets a positive offset and so hangs from the
    // top as well.
    setContentOffset(eng::Vec2(0, view.height - contentHeight), false);
    // Taken after the jump, so the first scroll step is measured from the new position.
    lastOffsetY = getContentOffset().y;
    updateInset();
}

VXUI::VXPopLayer* VXScrollView::showPopupScrollViewWithDelegate(VXScrollViewDelegate* delegate) {
    eng::Director* director = eng::Director::getInstance();
    eng::Scene* scene = director->getRunningScene();
    if (!scene) {
        ENG_WARN("scroll view: no running scene to show on");
        return nullptr;
    }
    VXUI::VXPopLayer* layer = VXUI::VXPopLayer::create();
    if (!layer) return nullptr;
    layer->setIsSelfDismiss(false);
    VXUtilities::scaleLayerToLeftbottom(layer, kSizeDevice);
    layer->setColor(eng::Color3B(0, 0, 0));
    layer->setOpacity(0);

    const eng::Size window = director->getWinSize();
    const float W = kSizeDevice.width;
    // Keeps the device width and takes the window's proportions: width 320 in a 768 x 1024 window
    // gives a height of about 427. A window width of 0 would divide by zero, so the device height
    // is used then.
    const eng::Size viewSize(W, window.width > 0 ? W * window.height / window.width : kSizeDevice.height);
    VXScrollView* view = createWithSize(viewSize, nullptr);
    if (!view) return nullptr;
    view->delegate = delegate;
    view->setAnchorPoint(eng::Vec2(0, 0));
    view->setPosition(eng::Vec2(0, 0));
    view->reloadData();
    // removePopScrollView() looks for the list only in the layer's first child, so nothing else
    // may be added to the layer before it.
    layer->addChild(view);
    scene->addChild(layer, 10);

    layer->runAction(eng::FadeTo::create(kAnimationSeconds, 150));
    // The items grow during the same time in which the layer darkens behind them.
    if (view->menu)
        for (eng::Node* item : view->menu->getChildren()) item->runAction(eng::ScaleTo::create(kAnimationSeconds, 1.f));
    return layer;
}

// The delegate is told while the list is still in place. It may remove the list in that call,
// hence the reference held here and the check before close().
void VXScrollView::removeScrollView(eng::Ref*) {
    eng::RefPtr<VXScrollView> self(this);
    eng::SoundEngine::getInstance().playEffect("sub_button.wav");
    if (VXScrollViewDelegate* told = delegate) told->scrollViewDidClose(this);
    // The delegate may have closed the list itself.
    if (isRunning()) close();
}

void VXScrollView::close() {
    if (menu)
        for (eng::Node* child : menu->getChildren()) {
            if (auto* item = dynamic_cast<eng::MenuItem*>(child)) item->setEnabled(false);
            // Ends an opening animation that is still running, which would otherwise scale the
            // item up while it is being shrunk.
            child->stopAllActions();
            child->runAction(eng::ScaleTo::create(kAnimationSeconds, 0.1f));
        }
    // A second close() during the animation restarts the wait, so removeCallFunc() isn't queued
    // twice.
    stopAllActions();
    runAction(eng::Sequence::create(eng::FadeTo::create(kAnimationSeconds, 0),
                                    eng::CallFunc::create(this, ENG_CALLFUNC(VXScrollView::removeCallFunc))));
}

void VXScrollView::removePopScrollView() {
    eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
    if (!scene) return;
    // The most recently added pop layer that holds a list.
    const std::vector<eng::Node*>& children = scene->getChildren();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        auto* layer = dynamic_cast<VXUI::VXPopLayer*>(*it);
        if (!layer || layer->getChildren().empty()) continue;
        // Pop layers whose first child is something else are passed over. At most one list is
        // closed per call.
        if (auto* view = dynamic_cast<VXScrollView*>(layer->getChildren().front())) {
            view->close();
            return;
        }
    }
    ENG_WARN("scroll view: no open list to close");
}

// Runs when the closing animation ends. The holder is removed with the list in it; if the holder
// is not attached to anything, only the list is taken off, and without a holder nothing is left to
// do.
void VXScrollView::removeCallFunc() {
    eng::Node* holder = getParent();
    if (!holder) return;
    if (!holder->getParent()) {
        removeFromParentAndCleanup(true);
        return;
    }
    holder->removeFromParentAndCleanup(true);
}
