/*
 * Builds an ailment sprite and fades it out on a repeating timer, which lowers the opacity one
 * step per tick and then stops itself and detaches the sprite.
 */
#include "treatment/YKE_Element.h"

#include <new>

#include "eng/Log.h"

YKE_Element* YKE_Element::spriteWithFileName(const std::string& file) {
    auto* element = new (std::nothrow) YKE_Element();
    if (element && element->initWithFile(file)) {
        element->autorelease();
        return element;
    }
    ENG_WARN("YKE_Element: picture \"%s\" could not be loaded", file.c_str());
    if (element) element->release();
    return nullptr;
}

void YKE_Element::startFadeout() { schedule(ENG_SCHEDULE(YKE_Element::reduceOpacity), 0.01f); }

void YKE_Element::pauseFadeout() { unschedule(ENG_SCHEDULE(YKE_Element::reduceOpacity)); }

void YKE_Element::reduceOpacity(float) {
    if (getOpacity() > 0) {
        setOpacity(static_cast<uint8_t>(getOpacity() - 1));
        return;
    }
    // Reached on the tick after the opacity hits 0, so a sprite starting at 255 leaves its parent
    // on tick 256.
    pauseFadeout();
    removeFromParentAndCleanup(true);
}
