#pragma once
// The builder the kit's picture-backed sprites share: the picture, then the
// sprite's own set-up (`initSprite`); autoreleased, or null with one log line.
#include <new>

#include "eng/Log.h"

template <class T>
T* createFileSprite(const char* file, const char* className) {
    if (!file || !*file) {
        ENG_WARN("%s: no picture name given", className);
        return nullptr;
    }
    auto* sprite = new (std::nothrow) T();
    if (sprite && sprite->initWithFile(file) && sprite->initSprite()) {
        sprite->autorelease();
        return sprite;
    }
    ENG_WARN("%s: picture \"%s\" could not be loaded", className, file);
    if (sprite) sprite->release();
    return nullptr;
}
