#pragma once
// Controls: touchable widgets that report what happens to them as events,
// each sent to the targets registered for it together with the control as
// the sender. `Control` is the common base (state flags, targets, touch
// registration); `ControlButton` is a push button with a nine-slice
// background and an optional title per state.
//
// Touches: a control registers as a targeted, swallowing handler at
// kControlDefaultTouchPriority (the menus' priority) unless told otherwise
// through setDefaultTouchPriority. It claims a touch only while it is
// enabled, it and every ancestor are visible, and the touch lands inside its
// bounding box (its own scale and rotation included).
//
// Targets are not retained; during each call the target and the control are
// held, so a handler may remove the control or drop its last reference.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "eng/Node.h"
#include "eng/Selectors.h"

namespace eng {

class NineSliceSprite;
class Control;

// Events, as bits so several can be registered at once.
struct ControlEvent {
    static constexpr unsigned TouchDown = 1u << 0;       // a touch began inside
    static constexpr unsigned DragInside = 1u << 1;      // it moved, staying inside
    static constexpr unsigned DragOutside = 1u << 2;     // it moved, staying outside
    static constexpr unsigned DragEnter = 1u << 3;       // it moved from outside to inside
    static constexpr unsigned DragExit = 1u << 4;        // it moved from inside to outside
    static constexpr unsigned TouchUpInside = 1u << 5;   // it ended inside
    static constexpr unsigned TouchUpOutside = 1u << 6;  // it ended outside
    static constexpr unsigned TouchCancel = 1u << 7;     // it was cancelled
    static constexpr unsigned ValueChanged = 1u << 8;    // the control's value was set
    static constexpr unsigned All = (1u << 9) - 1;
};

enum class ControlState { Normal, Highlighted, Disabled, Selected };

// A member function of the target: (sender, the event being sent).
using SEL_ControlHandler = void (Ref::*)(Ref* sender, unsigned event);
#define ENG_CONTROL(method) static_cast<::eng::SEL_ControlHandler>(&method)
using ControlCallback = std::function<void(Control* sender, unsigned event)>;

constexpr int kControlDefaultTouchPriority = -128;

class Control : public Layer {
public:
    Control();
    ~Control() override;
    bool init() override;

    // --- state ------------------------------------------------------------------
    // The state shown: disabled, else highlighted, else selected, else normal.
    ControlState getState() const;
    // Sets the flags so that getState() answers `state`.
    virtual void setState(ControlState state);
    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }
    virtual void setSelected(bool selected);
    bool isSelected() const { return selected_; }
    virtual void setHighlighted(bool highlighted);
    bool isHighlighted() const { return highlighted_; }
    // Lays the control out for its current state. Called by every state setter.
    virtual void needsLayout() {}

    // --- targets ------------------------------------------------------------------
    // Registering the same (target, action) for an event twice keeps one.
    void addTargetWithActionForControlEvents(Ref* target, SEL_ControlHandler action, unsigned events);
    void removeTargetWithActionForControlEvents(Ref* target, SEL_ControlHandler action, unsigned events);
    // A function handler; answers an id for removeHandler.
    int addHandlerForControlEvents(ControlCallback callback, unsigned events);
    void removeHandler(int id);
    // Sends each event bit in `events`, in bit order, to its handlers in
    // registration order. Handlers added during the send wait for the next
    // one; handlers removed during it are not called.
    void sendActionsForControlEvents(unsigned events);

    // --- touches ------------------------------------------------------------------
    void setDefaultTouchPriority(int priority) { setTouchPriority(priority); }
    int getDefaultTouchPriority() const { return getTouchPriority(); }
    // Inside the bounding box (scale and rotation included), edges included.
    virtual bool isTouchInside(const Touch* touch) const;
    // The touch in the parent's node space (the space of the bounding box).
    Vec2 getTouchLocation(const Touch* touch) const;
    // Enabled, visible with every ancestor, and running.
    bool canClaimTouch() const;

    // Colour and opacity of the control; composite controls forward them to
    // the parts they own.
    void setOpacity(uint8_t opacity) override { opacity_ = opacity; }
    uint8_t getOpacity() const override { return opacity_; }
    void setColor(const Color3B& color) override { color_ = color; }
    Color3B getColor() const override { return color_; }

protected:
    struct Handler {
        int id = 0;
        unsigned events = 0;
        Ref* target = nullptr;  // not retained
        SEL_ControlHandler action = nullptr;
        ControlCallback callback;
    };
    void sendEvent(unsigned event);

    bool enabled_ = true;
    bool selected_ = false;
    bool highlighted_ = false;
    uint8_t opacity_ = 255;
    Color3B color_;
    std::vector<Handler> handlers_;
    int nextHandlerId_ = 1;
};

class ControlButton : public Control {
public:
    static ControlButton* create();
    static ControlButton* create(NineSliceSprite* background);
    static ControlButton* create(Node* label, NineSliceSprite* background);
    static ControlButton* create(const std::string& title, const std::string& fontName, float fontSize);

    ControlButton();
    ~ControlButton() override;
    bool init() override;
    virtual bool initWithBackgroundSprite(NineSliceSprite* background);
    // `label` may be any node (a text label in practice); either may be null.
    virtual bool initWithLabelAndBackgroundSprite(Node* label, NineSliceSprite* background);
    virtual bool initWithTitleAndFontNameAndFontSize(const std::string& title, const std::string& fontName,
                                                     float fontSize);

    // --- per-state parts; a state without its own falls back to normal ----------
    void setBackgroundSpriteForState(NineSliceSprite* background, ControlState state);
    NineSliceSprite* getBackgroundSpriteForState(ControlState state) const;  // with fall-back
    NineSliceSprite* getBackgroundSprite() const { return currentBackground_; }  // shown now
    // A title text: sets the string of the state's text label, making one
    // in the button's title font when the state has none.
    void setTitleForState(const std::string& title, ControlState state);
    std::string getTitleForState(ControlState state) const;  // with fall-back
    void setTitleLabelForState(Node* label, ControlState state);
    Node* getTitleLabelForState(ControlState state) const;  // with fall-back
    Node* getTitleLabel() const { return currentTitle_; }   // shown now
    void setTitleColorForState(const Color3B& color, ControlState state);
    Color3B getTitleColorForState(ControlState state) const;
    void setTitleFont(const std::string& fontName, float fontSize);

    // A size of zero (the default) sizes the button to its background's
    // natural size or its title plus margins, whichever is larger.
    void setPreferredSize(const Size& size);
    const Size& getPreferredSize() const { return preferredSize_; }
    void setMargins(float horizontal, float vertical);
    // Scales the button to 1.1 while it is highlighted by a touch.
    void setZoomOnTouchDown(bool zoom) { zoomOnTouchDown_ = zoom; }
    bool getZoomOnTouchDown() const { return zoomOnTouchDown_; }

    // The touch that pressed the button is still down.
    bool isPushed() const { return pushed_; }
    void setPushed(bool pushed) { pushed_ = pushed; }

    void setHighlighted(bool highlighted) override;
    void needsLayout() override;

    bool onTouchBegan(Touch* touch) override;
    void onTouchMoved(Touch* touch) override;
    void onTouchEnded(Touch* touch) override;
    void onTouchCancelled(Touch* touch) override;
    void onExit() override;
    // A part removed from outside is forgotten at once.
    void removeChild(Node* child, bool cleanup = true) override;

    void setOpacity(uint8_t opacity) override;
    void setColor(const Color3B& color) override;

    static constexpr int kBackgroundZ = -2;
    static constexpr int kTitleZ = -1;
    static constexpr int kZoomActionTag = 0x5A00;

protected:
    void replacePart(std::map<ControlState, Node*>& slot, ControlState state, Node* part, int z);
    void applyLookTo(Node* part);
    Node* partFor(const std::map<ControlState, Node*>& slot, ControlState state) const;

    std::map<ControlState, Node*> backgrounds_;  // children of the button
    std::map<ControlState, Node*> titles_;       // children of the button
    std::map<ControlState, std::string> titleStrings_;
    std::map<ControlState, Color3B> titleColors_;
    NineSliceSprite* currentBackground_ = nullptr;
    Node* currentTitle_ = nullptr;
    std::string fontName_ = "Helvetica-Bold";
    float fontSize_ = 12;
    Size preferredSize_;
    float marginH_ = 24, marginV_ = 12;
    bool zoomOnTouchDown_ = false;
    bool pushed_ = false;
    bool opacitySet_ = false;  // once set, parts added later take the button's opacity
    bool colorSet_ = false;    // ... and colour
};

}  // namespace eng
