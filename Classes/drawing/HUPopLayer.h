#pragma once
// The colouring book's modal pop-ups.
//
// HUPopLayer: a full-size layer with a black dimming mask (z -999, opacity 0
// until shown, 90 when shown) holding one content node, its sub-node,
// centred at z 0. Once on stage it claims every touch at priority -128 and
// swallows it, wherever it lands (no hit test): nothing beneath it reacts,
// while the controls of its sub-node, registered at the same priority after
// it, are asked first. It stays modal while hidden until it is removed.
//
// HUDropDownPopLayer: the sub-node waits just above the top edge, drops in
// with a squash and bounce on show and slides back up on hide; just before
// hiding it tells its will-hide listener (not retained).
//
// A destroyed pop layer has the texture cache drop every texture no node
// uses any more, so a picker's pictures go with its pop-up.
#include "eng/Node.h"
#include "eng/Selectors.h"

namespace BriselDraw {

class HUPopLayer : public eng::Layer {
public:
    ~HUPopLayer() override;
    virtual bool initWithWidthAndHeight(float width, float height);
    // Animated: the mask fades to 90 over 0.4 s (nothing while animating).
    virtual void show(bool animated);
    // Animated: the mask fades to 0 over 0.4 s, then, with removeAfter, the
    // layer removes itself. Not animated: at once.
    virtual void hide(bool animated, bool removeAfter);
    virtual eng::Node* getSubNode() const { return subNode_; }
    // The same node again changes nothing; a new one replaces the old (which
    // is removed with clean-up) and is centred. Null is ignored.
    virtual void setSubNode(eng::Node* node);

    eng::ColorLayer* getMaskLayer() const { return mask_; }
    bool getBAnimating() const { return animating_; }
    void setBAnimating(bool animating) { animating_ = animating; }
    void hiddenAnimationDone();

    bool onTouchBegan(eng::Touch* touch) override;
    void onTouchMoved(eng::Touch*) override {}
    void onTouchEnded(eng::Touch*) override {}
    void onTouchCancelled(eng::Touch*) override {}
    void registerWithTouchDispatcher() override;

    static constexpr int kTouchPriority = -128;
    static constexpr uint8_t kShownOpacity = 90;
    static constexpr float kDuration = 0.4f;
    static constexpr int kMaskZ = -999;

protected:
    eng::ColorLayer* mask_ = nullptr;  // a child
    eng::Node* subNode_ = nullptr;     // a child
    bool animating_ = false;
};

class HUDropDownPopLayer : public HUPopLayer {
public:
    static HUDropDownPopLayer* create(float width, float height);
    void setWillHideTarget(eng::Ref* target, eng::SEL_CallFuncO selector);
    void show(bool animated) override;
    void hide(bool animated, bool removeAfter) override;
    void setSubNode(eng::Node* node) override;

private:
    eng::Ref* willHideTarget_ = nullptr;  // not retained
    eng::SEL_CallFuncO willHideSelector_ = nullptr;
};

}  // namespace BriselDraw
