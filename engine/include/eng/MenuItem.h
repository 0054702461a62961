#pragma once
// Menu items: nodes a Menu hit-tests and activates. An item calls back a
// target (not retained; held only during the call) and/or a std::function,
// passing itself as the sender.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "eng/Node.h"
#include "eng/Selectors.h"

namespace eng {

using MenuCallback = std::function<void(Ref* sender)>;

class MenuItem : public Node {
public:
    static MenuItem* create();
    static MenuItem* create(Ref* target, SEL_MenuHandler selector);
    static MenuItem* create(const MenuCallback& callback);

    MenuItem();
    ~MenuItem() override;
    bool init() override { return initWithTarget(nullptr, nullptr); }
    bool initWithTarget(Ref* target, SEL_MenuHandler selector);
    bool initWithCallback(const MenuCallback& callback);

    // The menu calls these as a touch presses, leaves and releases the item.
    virtual void selected();
    virtual void unselected();
    // Fires the callbacks, only while the item is enabled. The item and the
    // target stay alive until the callbacks return, so a callback may remove
    // the menu or its ancestors.
    virtual void activate();

    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }
    bool isSelected() const { return selected_; }

    void setTarget(Ref* target, SEL_MenuHandler selector);
    Ref* getTarget() const { return target_; }
    void setCallback(const MenuCallback& callback) { callback_ = callback; }

    // The hit area in the parent's (menu's) space: the bounding box, with the
    // item's own scale and rotation.
    Rect rect() const { return boundingBox(); }

protected:
    bool enabled_ = true;
    bool selected_ = false;
    Ref* target_ = nullptr;  // not retained
    SEL_MenuHandler selector_ = nullptr;
    MenuCallback callback_;
};

// A file name for the file-based builders; a null pointer means "no image".
struct MenuImageFile {
    std::string path;
    MenuImageFile(const char* p) : path(p ? p : "") {}  // NOLINT: implicit on purpose
    MenuImageFile(const std::string& p) : path(p) {}    // NOLINT
    MenuImageFile(std::nullptr_t) {}                    // NOLINT
};

// An item drawn by up to three images: normal, selected and disabled. It
// shows the selected image while selected and the disabled image while
// disabled, each falling back to the normal image. The content size is the
// normal image's. Colour and opacity are forwarded to the images.
class ImageMenuItem : public MenuItem {
public:
    static ImageMenuItem* create();
    static ImageMenuItem* create(Node* normal, Node* selected, Node* disabled = nullptr);
    static ImageMenuItem* create(Node* normal, Node* selected, Ref* target, SEL_MenuHandler selector);
    static ImageMenuItem* create(Node* normal, Node* selected, Node* disabled, Ref* target, SEL_MenuHandler selector);
    static ImageMenuItem* create(Node* normal, Node* selected, Node* disabled, const MenuCallback& callback);
    // From picture files (through Sprite::create). A picture that can't be
    // loaded is reported and left out; the item is still made.
    static ImageMenuItem* create(MenuImageFile normal, MenuImageFile selected, MenuImageFile disabled = nullptr);
    static ImageMenuItem* create(MenuImageFile normal, MenuImageFile selected, Ref* target, SEL_MenuHandler selector);
    static ImageMenuItem* create(MenuImageFile normal, MenuImageFile selected, MenuImageFile disabled, Ref* target,
                                 SEL_MenuHandler selector);
    static ImageMenuItem* create(MenuImageFile normal, MenuImageFile selected, MenuImageFile disabled,
                                 const MenuCallback& callback);

    bool init() override { return initWithImages(nullptr, nullptr, nullptr, nullptr, nullptr); }
    bool initWithImages(Node* normal, Node* selected, Node* disabled, Ref* target, SEL_MenuHandler selector);
    bool initWithFiles(const MenuImageFile& normal, const MenuImageFile& selected, const MenuImageFile& disabled,
                       Ref* target, SEL_MenuHandler selector);

    // Each takes effect at once. The old image is removed; the new one
    // becomes a child at the item's origin (its anchor set to (0, 0)) and, once
    // the item has been tinted or faded, takes the item's colour and opacity.
    void setNormalImage(Node* image);
    void setSelectedImage(Node* image);
    void setDisabledImage(Node* image);
    Node* getNormalImage() const { return normal_; }
    Node* getSelectedImage() const { return selectedImage_; }
    Node* getDisabledImage() const { return disabled_; }
    // The image showing now (nullptr when there is none).
    Node* getShownImage() const;

    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;

    void setOpacity(uint8_t opacity) override;
    uint8_t getOpacity() const override { return opacity_; }
    void setColor(const Color3B& color) override;
    Color3B getColor() const override { return color_; }

    // Taking an image out by hand (removeChild, removeAllChildren) empties
    // its slot, so the item never points at a node it no longer owns.
    void removeChild(Node* child, bool cleanup = true) override;

protected:
    void replaceImage(Node*& slot, Node* image);
    void updateImagesVisibility();

    Node* normal_ = nullptr;  // children of the item
    Node* selectedImage_ = nullptr;
    Node* disabled_ = nullptr;
    uint8_t opacity_ = 255;
    Color3B color_;
    bool opacitySet_ = false;
    bool colorSet_ = false;
};

}  // namespace eng
