/*
 * Builds a layer with one sprite centred in the window, scaled from a design reference size. The
 * file-name variants turn the name into a texture and pass it to the texture variants, so both
 * routes share one set-up and a failed load arrives there as null. Set-up tolerates that null,
 * while a later picture change ignores it.
 */
#include "kit/base/VXBgLayer.h"

#include "eng/Director.h"
#include "eng/Log.h"
#include "eng/TextureCache.h"
#include "kit/base/VXUtilities.h"
#include "shell/Globals.h"

namespace {
eng::Texture2D* load(const char* file) {
    if (!file) return nullptr;
    eng::Texture2D* t = eng::TextureCache::getInstance()->addImage(file);
    if (!t) ENG_WARN("background picture %s is missing", file);
    return t;
}
}  // namespace

VXBgLayer* VXBgLayer::layerWithFile(const char* file) { return layerWithTexture(load(file)); }

VXBgLayer* VXBgLayer::layerWithTexture(eng::Texture2D* texture) {
    auto* layer = new (std::nothrow) VXBgLayer();
    if (layer && layer->initWithTexture(texture)) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool VXBgLayer::initWithFile(const char* file) { return initWithTexture(load(file)); }

bool VXBgLayer::initWithTexture(eng::Texture2D* texture) {
    if (!eng::Layer::init()) return false;
    // The fill scale is worked out from this reference size, not from the picture's own size, so a
    // picture of other proportions is not measured or corrected.
    const eng::Size reference = VXUtilities::shouldShowHighRetinaImages() ? eng::Size(640, 960) : kSizeDevice;
    // A missing picture leaves an empty layer rather than no scene at all.
    background_ = texture ? eng::Sprite::createWithTexture(texture) : eng::Sprite::create();
    if (!background_) return true;
    addChild(background_, 0);
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    background_->setPosition(eng::Vec2(win.width * 0.5f, win.height * 0.5f));
    background_->setScale(VXUtilities::calculateFillScaleTimes(reference));
    return true;
}

void VXBgLayer::setBackground(const char* file) { setBackground(load(file)); }

void VXBgLayer::setBackground(eng::Texture2D* texture) {
    // A null texture keeps the picture already shown. Position and scale stay as set-up left them.
    if (background_ && texture) background_->setTexture(texture);
}

eng::Texture2D* VXBgLayer::getBackgroundTexture() const { return background_ ? background_->getTexture() : nullptr; }
