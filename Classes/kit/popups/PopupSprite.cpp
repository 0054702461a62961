/*
 * Fills a board with one page of item buttons at a time and reports presses to the data source.
 * onEnter() builds the close and page menus once and then calls reloadData(), which throws away
 * the current rows and asks the data source for the items of currentPage. The page buttons change
 * currentPage and reload; an item press is turned back into an index over all pages. Closing, by
 * an item or by the close button, ends in closeCupMenu(), which takes away the board's holder.
 */
#include "kit/popups/PopupSprite.h"

#include <algorithm>

#include "eng/Actions.h"
#include "eng/Log.h"
#include "shell/Globals.h"

PopupSprite* PopupSprite::spriteWithFile(const char* boardImage, int layoutMode) {
    auto* grid = new (std::nothrow) PopupSprite();
    if (!grid) return nullptr;
    // Must be set before initWithFile(), which checks the mode and puts 1 in place of an unknown
    // one.
    grid->layoutMode = layoutMode;
    if (grid->initWithFile(boardImage)) {
        grid->autorelease();
        return grid;
    }
    ENG_WARN("pop-up grid: board %s cannot be loaded", boardImage ? boardImage : "(null)");
    // The object has not been autoreleased on this path, so it is deleted directly.
    delete grid;
    return nullptr;
}

bool PopupSprite::initWithFile(const char* boardImage) {
    if (!boardImage || !eng::Sprite::initWithFile(boardImage)) return false;
    if (layoutMode < 1 || layoutMode > 3) {
        ENG_WARN("pop-up grid: unknown layout mode %d, using 1", layoutMode);
        layoutMode = 1;
    }
    pageCount = 0;
    currentPage = 0;
    clearPage();
    return true;
}

PopupSprite::~PopupSprite() { clearPage(); }

// Gives back the references that reloadData() took on rows and items. The destructor calls it too,
// so each retain in reloadData() needs its entry in one of these two lists.
void PopupSprite::clearPage() {
    for (eng::Menu* row : rowMenus) {
        // A row that has been moved or removed elsewhere is only released, not detached from a
        // parent that isn't this board.
        if (row->getParent() == this) row->removeFromParentAndCleanup(true);
        row->release();
    }
    rowMenus.clear();
    for (eng::MenuItem* item : items) item->release();
    items.clear();
}

// The menus are made only while their pointers are null, so entering the stage again keeps them,
// but the page is loaded afresh on each entry.
void PopupSprite::onEnter() {
    eng::Sprite::onEnter();
    const eng::Size size = getContentSize();
    if (!closeButtonMenu) {
        eng::ImageMenuItem* close = layoutMode == 3
                                        ? eng::ImageMenuItem::create("ui_button_gb.png", "ui_button_gb.png", this,
                                                                     ENG_MENU(PopupSprite::popBack))
                                        : eng::ImageMenuItem::create("ui_button_x.png", "ui_button_x1.png", this,
                                                                     ENG_MENU(PopupSprite::popBack));
        closeButtonMenu = eng::Menu::createWithItem(close);
        const eng::Vec2 at = layoutMode == 1   ? eng::Vec2(0.94f * size.width, 0.97f * size.height)
                             : layoutMode == 2 ? eng::Vec2(0.95f * size.width, 0.95f * size.height)
                                               : eng::Vec2(0.5f * size.width, 0.32f * size.height);
        closeButtonMenu->setPosition(at);
        addChild(closeButtonMenu, 20);
    }
    if (!pageMenu) {
        const bool arrows = layoutMode == 3;
        backButton = eng::ImageMenuItem::create(arrows ? "ui_zan.png" : "ui_button_y.png",
                                                arrows ? "ui_zan1.png" : "ui_button_y1.png", this,
                                                ENG_MENU(PopupSprite::clickLeft));
        forwardButton = eng::ImageMenuItem::create(arrows ? "ui_yan.png" : "ui_button_r.png",
                                                   arrows ? "ui_yan1.png" : "ui_button_r1.png", this,
                                                   ENG_MENU(PopupSprite::clickRight));
        pageMenu = eng::Menu::create(backButton, forwardButton);
        const float gap = layoutMode == 1 ? 246.f : layoutMode == 2 ? 195.f : 320.f;
        pageMenu->alignItemsHorizontallyWithPadding(gap);
        const float y = layoutMode == 1 ? 0.14f : layoutMode == 2 ? 0.03f : 0.38f;
        pageMenu->setPosition(eng::Vec2(0.5f * size.width, y * size.height));
        addChild(pageMenu, 20);
    }
    reloadData();
}

void PopupSprite::onExit() { eng::Sprite::onExit(); }

// Rebuilds the current page from nothing. dataSource is read again before each later call to it,
// so a callback that clears the field ends the loading instead of leaving a stale pointer in use.
void PopupSprite::reloadData() {
    clearPage();
    PopupSpriteDataSource* source = dataSource;
    int perPage = source ? source->numberOfItemsInPage(this) : 1;
    if (perPage < 1) {
        ENG_WARN("pop-up grid: %d items per page taken as 1", perPage);
        perPage = 1;
    }
    const int total = dataSource ? std::max(0, dataSource->numberOfItems(this)) : 0;
    // Rounds up: 10 items at 4 per page give (10 + 3) / 4 = 3 pages. On the last page, currentPage
    // 2, first is 8 and shown is 2. With no items there are 0 pages and currentPage is held at 0.
    pageCount = (total + perPage - 1) / perPage;
    // Keep the page in range, also when the data source shrank.
    currentPage = std::clamp(currentPage, 0, std::max(0, pageCount - 1));
    const int first = currentPage * perPage;
    const int shown = std::clamp(total - first, 0, perPage);

    for (int i = 0; i < shown && dataSource; ++i) {
        const int index = first + i;
        const char* normal = dataSource->imageNameOfItem(this, 0, index);
        const char* pressed = dataSource ? dataSource->imageNameOfItem(this, 1, index) : nullptr;
        eng::ImageMenuItem* item =
            eng::ImageMenuItem::create(normal, pressed, this, ENG_MENU(PopupSprite::clickCupMenuItem));
        if (!item) {
            ENG_WARN("pop-up grid: item %d could not be made", index);
            continue;
        }
        // The tag holds the place on the page, not the overall index. It counts skipped items as
        // well, so the index worked out from it in clickCupMenuItem() stays right when an earlier
        // item could not be made.
        item->setTag(kItemTagBase + i);
        // Keeps the item alive while it is listed in items, before a row menu has taken it.
        item->retain();
        items.push_back(item);
        if (PopupSpriteDataSource* decorator = dataSource) decorator->decorateItem(this, item, index);
    }

    const eng::Size size = getContentSize();
    const int perRow = layoutMode == 2 ? (perPage == 9 ? 3 : 2) : 4;
    // Rows are counted from the items that were made, so a failed one leaves no gap and later
    // items move up.
    const int rows = (static_cast<int>(items.size()) + perRow - 1) / perRow;
    // Spreads the rows evenly over a band of kBand around the board's middle. In mode 1, 8 items
    // make 2 rows and a step of 260 / 3 = 86, so the rows lie 130 - 86 + 10 = 54 above the middle
    // and 32 below it.
    const int step = static_cast<int>(kBand) / (rows + 1);
    const float lift = layoutMode == 1 ? 10.f : layoutMode == 3 ? 55.f : 0.f;
    const float gap = layoutMode == 3 ? 5.f : 0.f;
    for (int r = 0; r < rows; ++r) {
        std::vector<eng::MenuItem*> rowItems;
        for (int c = r * perRow; c < std::min<int>((r + 1) * perRow, static_cast<int>(items.size())); ++c)
            rowItems.push_back(items[static_cast<size_t>(c)]);
        eng::Menu* row = eng::Menu::createWithArray(rowItems);
        if (!row) continue;
        row->alignItemsHorizontallyWithPadding(gap);
        row->setPosition(eng::Vec2(0.5f * size.width, 0.5f * size.height + 130.f - step - r * step + lift));
        addChild(row, 0);
        row->retain();
        rowMenus.push_back(row);
    }

    if (backButton) backButton->setVisible(currentPage > 0);
    // With no items there is no page to go to either.
    if (forwardButton) forwardButton->setVisible(currentPage < pageCount - 1);
}

// Does nothing on the first page. The page is reloaded before event 1 is sent, so the data source
// already sees the new page when it is told.
void PopupSprite::clickLeft(eng::Ref*) {
    if (currentPage <= 0) return;
    --currentPage;
    reloadData();
    if (PopupSpriteDataSource* told = dataSource) told->didReceivePopupEvent(this, 1);
}

void PopupSprite::clickRight(eng::Ref*) {
    if (currentPage >= pageCount - 1) return;
    ++currentPage;
    reloadData();
    if (PopupSpriteDataSource* told = dataSource) told->didReceivePopupEvent(this, 2);
}

void PopupSprite::clickCupMenuItem(eng::Ref* sender) {
    auto* item = dynamic_cast<eng::Node*>(sender);
    if (!item) return;
    // closeCupMenu() may drop the last reference to the board, which is still needed to read
    // dataSource and to be passed to the callback.
    eng::RefPtr<PopupSprite> keepAlive(this);
    const int perPage = dataSource ? std::max(1, dataSource->numberOfItemsInPage(this)) : 1;
    // Reverses the tagging in reloadData(): tag 103 on currentPage 2 with 8 per page gives 3 + 16
    // = 19. This needs the data source to report the same page size as when the page was loaded.
    const int index = item->getTag() - kItemTagBase + currentPage * perPage;
    if (layoutMode != 2) closeCupMenu();
    if (PopupSpriteDataSource* told = dataSource) told->didSelectItemAtIndex(this, index);
}

// Slides the board to the device height and only then closes it. Stopping the running actions
// first means that a second press restarts the slide instead of queuing a second clickClose().
void PopupSprite::popBack(eng::Ref*) {
    stopAllActions();
    runAction(eng::Sequence::create(eng::MoveTo::create(0.2f, eng::Vec2(getPosition().x, kSizeDevice.height)),
                                    eng::CallFunc::create(this, ENG_CALLFUNC(PopupSprite::clickClose))));
}

// The holder is removed before event 0 goes out, so the board is held here until the data source
// has been told.
void PopupSprite::clickClose() {
    eng::RefPtr<PopupSprite> keepAlive(this);
    closeCupMenu();
    if (PopupSpriteDataSource* told = dataSource) told->didReceivePopupEvent(this, 0);
}

// Removes the holder together with the board. If the holder has no parent itself, only the board
// is taken off it; with no holder at all, nothing but the log entry happens.
void PopupSprite::closeCupMenu() {
    eng::Node* holder = getParent();
    if (!holder || !holder->getParent()) {
        ENG_WARN("pop-up grid: no holder to remove");
        if (holder) removeFromParentAndCleanup(true);
        return;
    }
    holder->removeFromParentAndCleanup(true);
}
