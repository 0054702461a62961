/*
 * Builds the logo by loading numbered letter pictures, placing them along a line or an arc, and
 * giving each a looping pop animation. create() stores the settings and then calls initSprite(),
 * which makes two passes: the first loads the letters and adds up their widths, the second uses
 * that total to centre them and stagger their delays. Setters called after create() change only
 * the stored values, because the letters are built once.
 */
#include "kit/offers/VXzintuSprite.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "eng/Actions.h"
#include "eng/Log.h"

VXzintuSprite* VXzintuSprite::create(float offsetAlpha, float radius, float animStartDelay) {
    VXzintuSprite* logo = eng::createAutoreleased<VXzintuSprite>();
    if (!logo) return nullptr;
    // Radius and delay must be stored before initSprite(), which reads both while it places and
    // animates the letters.
    logo->setAnimStartDelay(animStartDelay);
    logo->setOffsetAlpha(offsetAlpha);
    logo->setRadius(radius);
    logo->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    logo->initSprite();
    return logo;
}

bool VXzintuSprite::init() { return true; }

void VXzintuSprite::initSprite() {
    if (!letters_.empty()) return;  // built once

    float totalWidth = 0;
    for (int n = 1; n <= kLetterCount; ++n) {
        const std::string file = "zintu/" + std::to_string(n) + ".png";
        eng::Sprite* letter = eng::Sprite::create(file);
        if (!letter) {
            ENG_WARN("portal logo: letter %s is missing", file.c_str());
            continue;
        }
        letter->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
        addChild(letter);
        letter->setScale(0);  // invisible until its first pop
        // Counts 0.8 of the width because neighbours overlap; a missing letter adds nothing, so
        // the remaining ones close up.
        totalWidth += 0.8f * letter->getContentSize().width;
        letters_.push_back(letter);
    }
    if (letters_.empty()) return;

    const float radius = radius_;
    const bool arch = radius != 0;
    const double span = arch ? static_cast<double>(totalWidth) / radius : 0;  // radians
    const double halfPi = M_PI / 2;
    float rowOffset = 0;
    double angle = 0;
    float delay = animStartDelay_;
    for (size_t i = 0; i < letters_.size(); ++i) {
        eng::Sprite* letter = letters_[i];
        const float width = letter->getContentSize().width;
        if (!arch) {
            letter->setPosition(eng::Vec2(-totalWidth * 0.5f + rowOffset + width * 0.5f, 0));
            rowOffset += 0.8f * width;
        } else {
            if (i == 0)
                angle += width * 0.5 / radius;
            else
                angle += (letters_[i - 1]->getContentSize().width * 0.5 + width * 0.5) * 0.8 / radius;
            // The angle grows from the left end, while theta is measured from the positive x axis
            // and so falls from left to right around pi/2, the top of the arch. At the top theta
            // equals pi/2 and the rotation is 0.
            const float theta = static_cast<float>(halfPi - span * 0.5 + (span - angle));
            letter->setPosition(eng::Vec2(radius * std::cos(theta), radius * std::sin(theta)));
            letter->setRotation(static_cast<float>((halfPi - theta) * 180.0 / M_PI));
        }
        // The closing delay evens out the loops, so the letters stay in step: with a start delay
        // of 1.4, the first waits 1.4 and then 0.9 s, the ninth 2.2 and then 0.1 s, and both loops
        // last 2.5 s.
        letter->runAction(eng::RepeatForever::create(eng::Sequence::create(
            eng::DelayTime::create(std::max(0.0f, delay)), eng::ScaleTo::create(0.1f, 2.0f),
            eng::ScaleTo::create(0.1f, 1.0f), eng::DelayTime::create(std::max(0.0f, animStartDelay_ + 0.9f - delay)))));
        delay += 0.1f;
    }
}
