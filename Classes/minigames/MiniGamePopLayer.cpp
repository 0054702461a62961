/*
 * Records touches on a modal layer and lays out text as a row of picture sprites. A label's
 * character map has to be filled before its text is set, since setTextWithSpace looks the pictures
 * up at that moment. It works in two passes: the first makes the sprites and sums their widths,
 * the second places them from an origin that depends on that sum. The label holds its own
 * reference to the sprites besides their place in the node tree, and clearSprites gives it back
 * before a redraw and on destruction.
 */
#include "minigames/MiniGamePopLayer.h"

#include "eng/Log.h"
#include "minigames/MiniGameFrame.h"

namespace MINIGAMEUI {

MiniGamePopLayer* MiniGamePopLayer::create() { return eng::createAutoreleased<MiniGamePopLayer>(); }

bool MiniGamePopLayer::init() {
    if (!VXUI::VXPopLayer::init()) return false;
    const float W = kMiniGameSizeDevice.width, H = kMiniGameSizeDevice.height;
    setTouchFrame(eng::Rect(0, H, W, H));
    setUnTouchFrame(eng::Rect(-W, -H, 0, 0));
    touched = false;
    return true;
}

bool MiniGamePopLayer::onTouchBegan(eng::Touch* touch) {
    eng::RefPtr<MiniGamePopLayer> keep(this);  // self-dismiss may drop the last reference
    if (!VXUI::VXPopLayer::onTouchBegan(touch)) return false;
    touched = true;
    return true;
}

}  // namespace MINIGAMEUI

MiniGameImageLabelSprite* MiniGameImageLabelSprite::node() {
    return eng::createAutoreleased<MiniGameImageLabelSprite>();
}

MiniGameImageLabelSprite::~MiniGameImageLabelSprite() { clearSprites(); }

// Balances the retain made in setTextWithSpace; it does not detach the sprites from the label,
// which the redraw does separately.
void MiniGameImageLabelSprite::clearSprites() {
    for (eng::Sprite* s : sprites_) s->release();
    sprites_.clear();
}

void MiniGameImageLabelSprite::mapTextWithImageName(const std::string& text, const std::string& imageName) {
    characterMap_[text] = imageName;
}

void MiniGameImageLabelSprite::mapDigits(const std::string& prefix) {
    for (char c = '0'; c <= '9'; ++c) mapTextWithImageName(std::string(1, c), prefix + c + ".png");
}

void MiniGameImageLabelSprite::setTextWithSpace(const std::string& text, float spacing,
                                                MiniGameImageLabelSpriteFileType fileType,
                                                MiniGameImageLabelSpriteTextAlignment alignment) {
    text_ = text;
    clearSprites();
    removeAllChildrenWithCleanup(true);

    float total = 0;
    for (char c : text) {
        // The lookup key is a single byte, so a mapping whose text is longer than one char is not
        // found from here.
        auto it = characterMap_.find(std::string(1, c));
        if (it == characterMap_.end()) {
            ENG_WARN("image label: no picture for '%c'", c);
            continue;
        }
        eng::Sprite* sprite = fileType == 0 ? eng::Sprite::create(it->second)
                                            : eng::Sprite::createWithSpriteFrameName(it->second);
        if (!sprite) {
            ENG_WARN("image label: picture %s is missing", it->second.c_str());
            continue;
        }
        sprite->retain();
        sprites_.push_back(sprite);
        total += spacing + sprite->getContentSize().width;
    }

    eng::Node::setAnchorPoint(eng::Vec2(0, 0));
    // With three 20-wide pictures and spacing 0, total is 60: x0 is 0 for left, -30 for centre
    // (sprites at -30, -10 and 10) and -60 for right.
    const float x0 = alignment == 0 ? 0.f : alignment == 1 ? -total / 2 : -total;
    for (size_t i = 0; i < sprites_.size(); ++i) {
        eng::Sprite* sprite = sprites_[i];
        sprite->setAnchorPoint(eng::Vec2(0, 0));
        sprite->setPosition(eng::Vec2(static_cast<float>(i) * (spacing + sprite->getContentSize().width) + x0, 0));
        addChild(sprite);
    }
}
