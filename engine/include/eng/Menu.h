#pragma once
// A layer of menu items. It claims a touch that lands on one of its items,
// tracks it across the items and activates the item under the finger when
// the touch ends.
#include <cstdint>
#include <initializer_list>
#include <type_traits>
#include <vector>

#include "eng/MenuItem.h"
#include "eng/Node.h"

namespace eng {

// The priority menus register at; pop layers at the same priority added
// later are asked first.
constexpr int kMenuHandlerPriority = -128;

class Menu : public Layer {
public:
    static Menu* create();
    // Items in order, optionally ended by nullptr: create(a, b, nullptr) and
    // create(a, b) are the same menu. A null item elsewhere in the list is
    // logged and left out.
    template <class... More>
    static Menu* create(MenuItem* first, More... more) {
        static_assert((std::is_convertible_v<More, MenuItem*> && ...), "Menu::create takes menu items");
        std::vector<MenuItem*> items{first, static_cast<MenuItem*>(more)...};
        while (!items.empty() && !items.back()) items.pop_back();  // the terminator
        return createWithArray(items);
    }
    static Menu* create(std::initializer_list<MenuItem*> items) { return createWithArray(std::vector<MenuItem*>(items)); }
    static Menu* createWithArray(const std::vector<MenuItem*>& items);
    static Menu* createWithItem(MenuItem* item) { return createWithArray({item}); }

    Menu();
    ~Menu() override;
    bool init() override { return initWithArray({}); }
    virtual bool initWithArray(const std::vector<MenuItem*>& items);

    // Targeted at the handler priority, swallowing. Subclasses that must let
    // touches through override it.
    void registerWithTouchDispatcher() override;
    // Works while registered: the menu is then asked first among the handlers
    // of its new priority.
    void setHandlerPriority(int priority);
    int getHandlerPriority() const { return touchPriority_; }

    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }

    bool onTouchBegan(Touch* touch) override;
    void onTouchMoved(Touch* touch) override;
    void onTouchEnded(Touch* touch) override;
    void onTouchCancelled(Touch* touch) override;
    void onExit() override;
    // Taking out the item under the finger unselects it; the touch goes on
    // tracking, like a finger that slid off the item.
    void removeChild(Node* child, bool cleanup = true) override;

    // The first item, in child order, that is visible and enabled and whose
    // bounding box (its own scale and rotation included) contains the touch.
    MenuItem* itemForTouch(const Touch* touch) const;
    MenuItem* getSelectedItem() const { return selectedItem_; }
    bool isTracking() const { return state_ == State::Tracking; }

    // Lay the items out in a column (top to bottom) or a row (left to right),
    // centred on the menu's origin, by content size times scale.
    void alignItemsVertically() { alignItemsVerticallyWithPadding(kDefaultPadding); }
    void alignItemsVerticallyWithPadding(float padding);
    void alignItemsVertically(float padding) { alignItemsVerticallyWithPadding(padding); }
    void alignItemsHorizontally() { alignItemsHorizontallyWithPadding(kDefaultPadding); }
    void alignItemsHorizontallyWithPadding(float padding);
    void alignItemsHorizontally(float padding) { alignItemsHorizontallyWithPadding(padding); }

    // Forwarded to every item; the menu itself draws nothing.
    void setOpacity(uint8_t opacity) override;
    uint8_t getOpacity() const override { return opacity_; }
    void setColor(const Color3B& color) override;
    Color3B getColor() const override { return color_; }

    static constexpr float kDefaultPadding = 5.f;

protected:
    enum class State { Waiting, Tracking };
    void resetTracking();

    State state_ = State::Waiting;
    MenuItem* selectedItem_ = nullptr;  // retained while tracking
    bool enabled_ = true;
    uint8_t opacity_ = 255;
    Color3B color_;
};

}  // namespace eng
