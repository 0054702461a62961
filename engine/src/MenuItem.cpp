/*
 * Implements a pressable item that calls a target's method, a callback, or both, and a version of
 * it that shows pictures for its normal, selected and disabled states. The pictures are child
 * nodes kept in three slots, with at most one visible. A change to a slot or to the selected or
 * enabled flag ends by recomputing which picture shows, falling back to the normal one. The normal
 * picture also sets the item's size.
 */
#include "eng/MenuItem.h"

#include "eng/Log.h"
#include "eng/Sprite.h"

namespace eng {

// --- MenuItem -------------------------------------------------------------------

MenuItem* MenuItem::create() { return createAutoreleased<MenuItem>(); }

MenuItem* MenuItem::create(Ref* target, SEL_MenuHandler selector) {
    auto* item = new (std::nothrow) MenuItem();
    if (item && item->initWithTarget(target, selector)) return static_cast<MenuItem*>(item->autorelease());
    delete item;
    return nullptr;
}

MenuItem* MenuItem::create(const MenuCallback& callback) {
    auto* item = new (std::nothrow) MenuItem();
    if (item && item->initWithCallback(callback)) return static_cast<MenuItem*>(item->autorelease());
    delete item;
    return nullptr;
}

// Centres the item on its position, which the menu's alignment functions rely on.
MenuItem::MenuItem() { anchor_ = Vec2(0.5f, 0.5f); }

MenuItem::~MenuItem() = default;

bool MenuItem::initWithTarget(Ref* target, SEL_MenuHandler selector) {
    setTarget(target, selector);
    return true;
}

bool MenuItem::initWithCallback(const MenuCallback& callback) {
    callback_ = callback;
    return true;
}

// Leaves callback_ alone, so an item can have both a selector and a callback; activate then runs
// the two.
void MenuItem::setTarget(Ref* target, SEL_MenuHandler selector) {
    target_ = target;
    selector_ = selector;
}

void MenuItem::selected() { selected_ = true; }

void MenuItem::unselected() { selected_ = false; }

void MenuItem::setEnabled(bool enabled) { enabled_ = enabled; }

// The selector runs first, then the callback. Both are copied beforehand, so a selector that
// changes the item's handlers affects the next activation, not this one.
void MenuItem::activate() {
    if (!enabled_) return;
    // The callback may remove this item's menu and drop the last reference
    // to the item or to the target; both live until the calls return.
    RefPtr<Ref> self(this);
    RefPtr<Ref> target(target_);
    SEL_MenuHandler selector = selector_;
    MenuCallback callback = callback_;  // the callback may replace itself
    if (target && selector) (target.get()->*selector)(this);
    if (callback) callback(this);
}

// --- ImageMenuItem ---------------------------------------------------------------

namespace {

// Shared by the create functions that take ready nodes. The item is autoreleased on success and
// deleted if init fails.
template <class... Args>
ImageMenuItem* makeImageItem(Args&&... args) {
    auto* item = new (std::nothrow) ImageMenuItem();
    if (item && item->initWithImages(std::forward<Args>(args)...))
        return static_cast<ImageMenuItem*>(item->autorelease());
    delete item;
    return nullptr;
}

// The counterpart of makeImageItem for pictures named by file, with the same ownership rules.
ImageMenuItem* makeImageItemFromFiles(const MenuImageFile& normal, const MenuImageFile& selected,
                                      const MenuImageFile& disabled, Ref* target, SEL_MenuHandler selector) {
    auto* item = new (std::nothrow) ImageMenuItem();
    if (item && item->initWithFiles(normal, selected, disabled, target, selector))
        return static_cast<ImageMenuItem*>(item->autorelease());
    delete item;
    return nullptr;
}

// A picture for an item; a missing file was already reported by the sprite.
Node* loadImage(const MenuImageFile& file) {
    // An empty path means the slot is left without a picture; it is not treated as a missing file.
    if (file.path.empty()) return nullptr;
    return Sprite::create(file.path);
}

}  // namespace

ImageMenuItem* ImageMenuItem::create() { return makeImageItem(nullptr, nullptr, nullptr, nullptr, nullptr); }

ImageMenuItem* ImageMenuItem::create(Node* normal, Node* selected, Node* disabled) {
    return makeImageItem(normal, selected, disabled, nullptr, nullptr);
}

ImageMenuItem* ImageMenuItem::create(Node* normal, Node* selected, Ref* target, SEL_MenuHandler selector) {
    return makeImageItem(normal, selected, nullptr, target, selector);
}

ImageMenuItem* ImageMenuItem::create(Node* normal, Node* selected, Node* disabled, Ref* target,
                                     SEL_MenuHandler selector) {
    return makeImageItem(normal, selected, disabled, target, selector);
}

ImageMenuItem* ImageMenuItem::create(Node* normal, Node* selected, Node* disabled, const MenuCallback& callback) {
    ImageMenuItem* item = makeImageItem(normal, selected, disabled, nullptr, nullptr);
    // The callback is set after init, since the init functions take only a target and selector.
    // Creation may have failed, hence the null check.
    if (item) item->setCallback(callback);
    return item;
}

ImageMenuItem* ImageMenuItem::create(MenuImageFile normal, MenuImageFile selected, MenuImageFile disabled) {
    return makeImageItemFromFiles(normal, selected, disabled, nullptr, nullptr);
}

ImageMenuItem* ImageMenuItem::create(MenuImageFile normal, MenuImageFile selected, Ref* target,
                                     SEL_MenuHandler selector) {
    return makeImageItemFromFiles(normal, selected, nullptr, target, selector);
}

ImageMenuItem* ImageMenuItem::create(MenuImageFile normal, MenuImageFile selected, MenuImageFile disabled,
                                     Ref* target, SEL_MenuHandler selector) {
    return makeImageItemFromFiles(normal, selected, disabled, target, selector);
}

ImageMenuItem* ImageMenuItem::create(MenuImageFile normal, MenuImageFile selected, MenuImageFile disabled,
                                     const MenuCallback& callback) {
    ImageMenuItem* item = makeImageItemFromFiles(normal, selected, disabled, nullptr, nullptr);
    if (item) item->setCallback(callback);
    return item;
}

// The setters run on an item with empty slots, and a null node simply leaves its slot empty. The
// nodes become children of the item, which keeps them alive.
bool ImageMenuItem::initWithImages(Node* normal, Node* selected, Node* disabled, Ref* target,
                                   SEL_MenuHandler selector) {
    if (!MenuItem::initWithTarget(target, selector)) return false;
    setNormalImage(normal);
    setSelectedImage(selected);
    setDisabledImage(disabled);
    return true;
}

bool ImageMenuItem::initWithFiles(const MenuImageFile& normal, const MenuImageFile& selected,
                                  const MenuImageFile& disabled, Ref* target, SEL_MenuHandler selector) {
    // Only the normal picture is worth a warning: it gives the item its size and is the fallback
    // for the other two states.
    if (normal.path.empty()) ENG_WARN("ImageMenuItem: no normal picture given");
    return initWithImages(loadImage(normal), loadImage(selected), loadImage(disabled), target, selector);
}

// Puts a node into one slot and takes the previous one out of the item. Null empties the slot. The
// callers must refresh the visibility afterwards, because a newly added picture is not hidden
// here.
void ImageMenuItem::replaceImage(Node*& slot, Node* image) {
    if (image == slot) return;
    // This also keeps one node from filling two slots: if the same node is passed as normal and
    // selected, the second call finds it already parented by this item and leaves the selected
    // slot empty, so the normal picture shows in both states.
    if (image && image->getParent()) {
        ENG_ERROR("ImageMenuItem: the image already has a parent; keeping the old one");
        return;
    }
    if (slot) {
        Node* old = slot;
        // The slot is emptied before the removal so that it does not point at a node that may be
        // destroyed. The base removeChild is called directly, because the override would also
        // reset the size and visibility in the middle of a replacement.
        slot = nullptr;
        MenuItem::removeChild(old, true);
    }
    slot = image;
    if (image) {
        // Anchor and position at the lower left corner make the picture cover exactly the item's
        // own area, whose size comes from the normal picture.
        image->setAnchorPoint(Vec2(0, 0));
        image->setPosition(Vec2(0, 0));
        // Colour and opacity are passed on only if they were set on the item; otherwise the
        // picture keeps its own.
        if (colorSet_) image->setColor(color_);
        if (opacitySet_) image->setOpacity(opacity_);
        addChild(image);
    }
}

// Catches a picture removed as an ordinary child, so that no slot is left pointing at a node the
// item no longer holds.
void ImageMenuItem::removeChild(Node* child, bool cleanup) {
    if (!child) return;
    // Noted before the slots are cleared, since the comparison would fail afterwards.
    bool wasNormal = child == normal_;
    bool slotted = wasNormal || child == selectedImage_ || child == disabled_;
    if (child == normal_) normal_ = nullptr;
    if (child == selectedImage_) selectedImage_ = nullptr;
    if (child == disabled_) disabled_ = nullptr;
    MenuItem::removeChild(child, cleanup);
    if (wasNormal) setContentSize(Size());
    if (slotted) updateImagesVisibility();
}

void ImageMenuItem::setNormalImage(Node* image) {
    replaceImage(normal_, image);
    // Reads normal_ rather than the argument: if replaceImage refused the new node, the old
    // picture and its size remain.
    setContentSize(normal_ ? normal_->getContentSize() : Size());
    updateImagesVisibility();
}

void ImageMenuItem::setSelectedImage(Node* image) {
    replaceImage(selectedImage_, image);
    updateImagesVisibility();
}

void ImageMenuItem::setDisabledImage(Node* image) {
    replaceImage(disabled_, image);
    updateImagesVisibility();
}

// A disabled item shows its disabled picture or else the normal one, even while selected_ is true.
// An enabled, selected item without a selected picture also shows the normal one. The result is
// null if the fallback is empty too.
Node* ImageMenuItem::getShownImage() const {
    if (!enabled_ && disabled_) return disabled_;
    if (enabled_ && selected_ && selectedImage_) return selectedImage_;
    return normal_;
}

void ImageMenuItem::updateImagesVisibility() {
    Node* shown = getShownImage();
    // Slots hold different nodes, so at most one matches. With all three filled and the item
    // enabled and pressed, the selected picture shows and the other two are hidden.
    for (Node* image : {normal_, selectedImage_, disabled_})
        if (image) image->setVisible(image == shown);
}

void ImageMenuItem::selected() {
    // The base call must come first, because the choice of picture reads the flag it sets. The
    // same order holds in unselected and setEnabled.
    MenuItem::selected();
    updateImagesVisibility();
}

void ImageMenuItem::unselected() {
    MenuItem::unselected();
    updateImagesVisibility();
}

void ImageMenuItem::setEnabled(bool enabled) {
    MenuItem::setEnabled(enabled);
    updateImagesVisibility();
}

void ImageMenuItem::setOpacity(uint8_t opacity) {
    opacity_ = opacity;
    // Remembers that the value was chosen on purpose, so replaceImage also applies it to pictures
    // added later.
    opacitySet_ = true;
    for (Node* image : {normal_, selectedImage_, disabled_})
        if (image) image->setOpacity(opacity);
}

// Hidden pictures are coloured too, so a change of state does not bring up one with the old tint.
// A picture set after this call gets the colour through colorSet_.
void ImageMenuItem::setColor(const Color3B& color) {
    color_ = color;
    colorSet_ = true;
    for (Node* image : {normal_, selectedImage_, disabled_})
        if (image) image->setColor(color);
}

}  // namespace eng
