/*
 * Gives one sprite two independent motions once it is on the stage: a chain of timed moves and a
 * repeating scale step. setSpriteAnimation keeps itself alive by naming itself as the callback at
 * the end of its own sequence, while the scheduler calls scaleSprite. The random draws must keep
 * their order, because the stream is shared and one extra draw would shift every later value.
 */
#include "treatment/KR_SpriteClass.h"

#include "eng/Actions.h"
#include "eng/Log.h"
#include "eng/Random.h"
#include "eng/Scheduler.h"
#include "eng/Texture2D.h"
#include "eng/TextureCache.h"

KR_SpriteClass* KR_SpriteClass::initSprite(const char* file) {
    eng::Texture2D* texture = file ? eng::TextureCache::getInstance()->addImage(file) : nullptr;
    if (!texture) {
        ENG_WARN("blood cell: no picture '%s'", file ? file : "(null)");
        return nullptr;
    }
    // Until autorelease is called the sprite belongs to this function, which is why the failure
    // branch below deletes it directly.
    auto* sprite = new KR_SpriteClass();
    if (!sprite->initWithTexture(texture)) {
        delete sprite;
        return nullptr;
    }
    sprite->growing = false;
    sprite->autorelease();
    return sprite;
}

void KR_SpriteClass::onEnter() {
    eng::Sprite::onEnter();
    setRotation(static_cast<float>(eng::Random::getInstance().lrand48() % 360));
    setSpriteAnimation();
    schedule(ENG_SCHEDULE(KR_SpriteClass::scaleSprite), kBreathInterval);
}

void KR_SpriteClass::setSpriteAnimation() {
    eng::Random& random = eng::Random::getInstance();
    const float seconds = static_cast<float>(random.lrand48() % 5 + 10) / 10.0f;
    float dx = static_cast<float>(random.lrand48() % 50 - 25);
    float dy = static_cast<float>(random.lrand48() % 50 - 25);
    const eng::Size area = getParent() ? getParent()->getContentSize() : eng::Size(0, 0);
    const eng::Vec2 end = getPosition() + eng::Vec2(dx, dy);
    // Edges count as inside.
    if (end.x < 0 || end.y < 0 || end.x > area.width || end.y > area.height) dx = dy = 0;
    runAction(eng::Sequence::create(eng::MoveBy::create(seconds, eng::Vec2(dx, dy)),
                                    eng::CallFunc::create(this, ENG_CALLFUNC(KR_SpriteClass::setSpriteAnimation))));
}

// Between the two limits only the flag decides the direction. From 1.0, shrinking takes 23 steps:
// 22 give about 0.802, the next about 0.794, and the call after that turns to growth.
void KR_SpriteClass::scaleSprite(float) {
    const float scale = getScale();
    if (scale > kLargest) {
        growing = false;
        setScale(scale * 0.99f);
    } else if (scale < kSmallest) {
        growing = true;
        setScale(scale * 1.01f);
    } else {
        setScale(scale * (growing ? 1.01f : 0.99f));
    }
}
