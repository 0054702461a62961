#pragma once
// A sprite that shows another sprite (in practice a text label) with an
// outline of a given width and colour and a drop shadow, both baked into
// render textures. The pickers use it for their titles.
//
// Rebuilt from scratch by every effective setter call and by reload():
//   1. the outline: the sprite's silhouette in the border colour drawn 18
//      times on a circle of radius `border width` (none for width 0);
//   2. the shadow: the silhouette of the outlined shape (or of the sprite)
//      in the shadow colour, moved by the shadow offset (none for (0, 0));
//   3. children: shadow (z 1), outline (z 2) and sprite (z 3), the sticker
//      sized to hold them.
// A sticker without a sprite is empty and of size (0, 0). Frame loop only:
// reload draws into render textures.
#include "eng/RenderTarget.h"
#include "eng/Sprite.h"

namespace BriselDraw {

class HUSticker : public eng::Sprite {
public:
    static HUSticker* create(eng::Sprite* sprite, float borderWidth, const eng::Color4F& borderColor,
                             const eng::Size& shadowOffset, const eng::Color4F& shadowColor);
    ~HUSticker() override;
    virtual bool initWithSprite(eng::Sprite* sprite, float borderWidth, const eng::Color4F& borderColor,
                                const eng::Size& shadowOffset, const eng::Color4F& shadowColor);

    virtual eng::Sprite* getSprite() const { return sprite_; }
    // Rebuilds even when the sprite is the same (its text may have changed).
    virtual void setSprite(eng::Sprite* sprite);
    virtual float getBorderWidth() const { return borderWidth_; }
    virtual void setBorderWidth(float width);
    virtual eng::Color4F getBorderColor() const { return borderColor_; }
    virtual void setBorderColor(const eng::Color4F& color);
    virtual eng::Size getShadowOffset() const { return shadowOffset_; }
    virtual void setShadowOffset(const eng::Size& offset);
    virtual eng::Color4F getShadowColor() const { return shadowColor_; }
    virtual void setShadowColor(const eng::Color4F& color);
    // Tints the sticker, its sprite and both baked pictures.
    void setColor(const eng::Color3B& color) override;

    void reload();
    eng::RenderTarget* getBorderRenderTexture() const { return border_; }
    void setBorderRenderTexture(eng::RenderTarget* texture) { replace(border_, texture); }
    eng::RenderTarget* getShadowRenderTexture() const { return shadow_; }
    void setShadowRenderTexture(eng::RenderTarget* texture) { replace(shadow_, texture); }

private:
    // Retains the new texture; the old one goes at the end of the frame.
    static void replace(eng::RenderTarget*& slot, eng::RenderTarget* texture);

    eng::Sprite* sprite_ = nullptr;  // retained
    float borderWidth_ = 0;
    eng::Color4F borderColor_;
    eng::Size shadowOffset_;
    eng::Color4F shadowColor_;
    eng::RenderTarget* border_ = nullptr;  // retained
    eng::RenderTarget* shadow_ = nullptr;  // retained
};

}  // namespace BriselDraw
