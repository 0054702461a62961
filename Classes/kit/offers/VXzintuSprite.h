#pragma once
// The portal logo: the portal's name as nine letter pictures
// ("zintu/1.png" .. "zintu/9.png"), set in a row (radius 0) or bent along
// an arch of the given radius around the node's origin, with a wave of pops
// running across the letters over and over. Neighbouring letters overlap by
// a fifth of their width.
//
// The logo draws only; it takes no touches. How a scene uses it (the start
// scene and the result scene put it on their portal button, whose release
// calls QNSpread::openzintuUrl()):
//
//     eng::ControlButton* portal = ...;   // background "ui_start.png"
//     const eng::Size size = portal->getContentSize();
//     if (VXzintuSprite* logo = VXzintuSprite::create(0, 0.4f * size.width, 1.4f)) {
//         logo->setPosition(eng::Vec2(size.width * 0.5f, size.height * 0.5f));
//         portal->addChild(logo);
//     }
//
// "ui_start.png" is square, so 0.4 x its width and 0.4 x its height are the
// same radius.
#include <vector>

#include "eng/Node.h"
#include "eng/Sprite.h"

class VXzintuSprite : public eng::Node {
public:
    // A new autoreleased logo; null when set-up fails. A missing letter
    // picture is logged and left out.
    static VXzintuSprite* create(float offsetAlpha, float radius, float animStartDelay);

    bool init() override;
    virtual float getRadius() const { return radius_; }
    virtual void setRadius(float radius) { radius_ = radius; }
    virtual float getOffsetAlpha() const { return offsetAlpha_; }
    virtual void setOffsetAlpha(float alpha) { offsetAlpha_ = alpha; }
    virtual float getAnimStartDelay() const { return animStartDelay_; }
    virtual void setAnimStartDelay(float delay) { animStartDelay_ = delay; }

    // Builds and animates the letters; runs once, from create().
    void initSprite();

    // The letters in reading order (children of the logo).
    const std::vector<eng::Sprite*>& getLetters() const { return letters_; }

    static constexpr int kLetterCount = 9;

private:
    std::vector<eng::Sprite*> letters_;
    float radius_ = 0;
    float offsetAlpha_ = 0;  // kept for callers; nothing reads it
    float animStartDelay_ = 0;
};
