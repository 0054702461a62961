#pragma once
// Kit menus: VXMenu claims touches at the engine menus' priority without
// swallowing them, so a scroll view or pop layer behind it still sees the
// touch; VXMenuLockItemImage is an image item with a padlock flag.
#include <vector>

#include "eng/Menu.h"
#include "eng/MenuItem.h"

class VXMenu : public eng::Menu {
public:
    static VXMenu* createWithArray(const std::vector<eng::MenuItem*>& items);
    static VXMenu* createWithItem(eng::MenuItem* item) { return createWithArray({item}); }

    void onEnter() override;
    // A touch being tracked is forgotten without unselecting its item.
    void onExit() override;
    void registerWithTouchDispatcher() override;
};

class VXMenuLockItemImage : public eng::ImageMenuItem {
public:
    static VXMenuLockItemImage* createLockItem(const char* normalImage, const char* selectedImage,
                                               const char* disabledImage, eng::Ref* target,
                                               eng::SEL_MenuHandler selector);
    virtual void initSprite() { isLocked = false; }

    bool isLocked = false;
};
