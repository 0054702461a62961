#pragma once
// A pop-up board that shows one page of picture buttons in rows, with a
// close button and two page buttons. Everything it shows comes from its
// data source. Layouts: mode 1 and mode 3 (4 items per row; choosing an item
// closes the board) and mode 2 (3 per row for 9 per page, else 2; the board
// stays open). The board is expected to sit on a holder of its own (a pop
// layer, say): closing removes that holder.
#include <vector>

#include "eng/Menu.h"
#include "eng/MenuItem.h"
#include "eng/Sprite.h"

class PopupSprite;

class PopupSpriteDataSource {
public:
    virtual ~PopupSpriteDataSource() = default;
    virtual int numberOfItems(PopupSprite* grid) = 0;
    // At least 1 (smaller answers are taken as 1).
    virtual int numberOfItemsInPage(PopupSprite* grid) = 0;
    // state: 0 normal, 1 pressed; index counts over all pages from 0.
    virtual const char* imageNameOfItem(PopupSprite* grid, int state, int index) = 0;
    virtual void decorateItem(PopupSprite* grid, eng::MenuItem* item, int index) = 0;
    virtual void didSelectItemAtIndex(PopupSprite* grid, int index) = 0;
    // 0 = closed, 1 = paged back, 2 = paged forward.
    virtual void didReceivePopupEvent(PopupSprite* grid, int event) = 0;
};

class PopupSprite : public eng::Sprite {
public:
    // Null (logged) when the board picture cannot be loaded.
    static PopupSprite* spriteWithFile(const char* boardImage, int layoutMode);
    ~PopupSprite() override;

    bool initWithFile(const char* boardImage);

    void reloadData();
    void clickLeft(eng::Ref* sender = nullptr);
    void clickRight(eng::Ref* sender = nullptr);
    void clickCupMenuItem(eng::Ref* sender);
    void popBack(eng::Ref* sender = nullptr);
    void clickClose();
    void closeCupMenu();
    void changeCupNames() {}

    void onEnter() override;
    void onExit() override;

    int getPageCount() const { return pageCount; }
    int getCurrentPage() const { return currentPage; }
    int getLayoutMode() const { return layoutMode; }
    eng::MenuItem* getBackButton() const { return backButton; }
    eng::MenuItem* getForwardButton() const { return forwardButton; }
    eng::Menu* getCloseButtonMenu() const { return closeButtonMenu; }
    eng::Menu* getPageMenu() const { return pageMenu; }
    const std::vector<eng::MenuItem*>& getItems() const { return items; }
    const std::vector<eng::Menu*>& getRowMenus() const { return rowMenus; }

    PopupSpriteDataSource* dataSource = nullptr;  // not retained; set by the owner

    static constexpr int kItemTagBase = 100;
    static constexpr float kBand = 260.f;

private:
    void clearPage();

    int pageCount = 0;
    int currentPage = 0;
    int layoutMode = 1;
    eng::Menu* pageMenu = nullptr;  // children of the board
    eng::MenuItem* backButton = nullptr;
    eng::MenuItem* forwardButton = nullptr;
    eng::Menu* closeButtonMenu = nullptr;
    std::vector<eng::MenuItem*> items;  // retained
    std::vector<eng::Menu*> rowMenus;   // retained
};
