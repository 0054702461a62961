#pragma once
// An ailment in the mouth treatment (germ, swelling, blister, popped
// blister). It carries a shown flag that the scene clears when a tool takes
// the ailment, so that no second tool takes it: hit tests look only at shown
// ailments.
#include <string>

#include "eng/Sprite.h"

class YKE_Element : public eng::Sprite {
public:
    // A sprite of the picture, shown, with no child mark; autoreleased.
    // Null (logged) when the picture can't be loaded.
    static YKE_Element* spriteWithFileName(const std::string& file);

    void setShow(bool shown) { shown_ = shown; }
    bool getShow() const { return shown_; }
    // Stored only.
    void setHaveChild(bool flag) { hasChild_ = flag; }
    bool getHaveChild() const { return hasChild_; }

    // Lowers the opacity by one every 0.01 s; at 0 the sprite leaves its
    // parent. pauseFadeout stops it.
    void startFadeout();
    void pauseFadeout();
    void reduceOpacity(float elapsed = 0);

private:
    bool shown_ = true;
    bool hasChild_ = false;
};
