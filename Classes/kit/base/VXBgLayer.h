#pragma once
// The full-screen picture at the bottom of most scenes: centred in the
// window and scaled to cover it whatever the screen's shape.
#include "eng/Node.h"
#include "eng/Sprite.h"
#include "eng/Texture2D.h"

class VXBgLayer : public eng::Layer {
public:
    static VXBgLayer* layerWithFile(const char* file);
    static VXBgLayer* layerWithTexture(eng::Texture2D* texture);

    virtual bool initWithFile(const char* file);
    virtual bool initWithTexture(eng::Texture2D* texture);

    void setBackground(const char* file);
    void setBackground(eng::Texture2D* texture);
    eng::Texture2D* getBackgroundTexture() const;
    eng::Sprite* getBackgroundSprite() const { return background_; }

private:
    eng::Sprite* background_ = nullptr;  // a child of the layer
};
