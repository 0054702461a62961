#pragma once
// The kit's touch shield. Once on stage it claims, at priority -128, every
// touch that no menu of its dialog has taken and swallows it, so nothing
// beneath the dialog reacts while the dialog's own menus still work. It
// makes no hit test. It draws nothing itself (a transparent colour layer).
#include <string>

#include "eng/Node.h"
#include "eng/Selectors.h"
#include "eng/Sprite.h"

class PopLayerCloseDelegate {
public:
    virtual void closeView(eng::Node* node) = 0;
};

namespace VXUI {

class VXPopLayer : public eng::ColorLayer, public PopLayerCloseDelegate {
public:
    static VXPopLayer* create();
    // Adds the nodes in order, up to the first null.
    static VXPopLayer* create(eng::Node* firstChild);
    template <class... More>
    static VXPopLayer* create(eng::Node* firstChild, More... more) {
        VXPopLayer* layer = create();
        if (!layer) return nullptr;
        eng::Node* nodes[] = {firstChild, static_cast<eng::Node*>(more)...};
        for (eng::Node* n : nodes) {
            if (!n) break;
            layer->addChild(n);
        }
        return layer;
    }
    // A full-screen panel: background picture (into `scene` when given),
    // a title bar with up to two closing buttons and an icon. Any picture
    // may be null.
    static VXPopLayer* create(const char* backgroundImage, eng::Node* scene, const char* titleBackgroundImage,
                              const char* leftNormal, const char* leftSelected, const char* rightNormal,
                              const char* rightSelected, const char* iconImage);

    bool init() override;

    eng::Sprite* setTitleBackground(const char* image);
    void setIcon(const char* image);
    eng::Sprite* getTitleBackground() const { return titleBackground_; }
    eng::Sprite* getIcon() const { return icon_; }

    virtual eng::Sprite* getBackgroundSprite() const { return backgroundSprite_; }
    virtual void setBackgroundSprite(eng::Sprite* s) { backgroundSprite_ = s; }
    virtual eng::Rect getTouchFrame() const { return touchFrame_; }
    virtual void setTouchFrame(const eng::Rect& r) { touchFrame_ = r; }
    virtual eng::Rect getUnTouchFrame() const { return unTouchFrame_; }
    virtual void setUnTouchFrame(const eng::Rect& r) { unTouchFrame_ = r; }
    virtual bool getIsSelfDismiss() const { return isSelfDismiss_; }
    virtual void setIsSelfDismiss(bool v) { isSelfDismiss_ = v; }
    virtual eng::Ref* getTarget() const { return target_; }
    virtual void setTarget(eng::Ref* t) { target_ = t; }
    virtual eng::SEL_CallFuncN getOnExitSelector() const { return onExitSelector_; }
    virtual void setOnExitSelector(eng::SEL_CallFuncN s) { onExitSelector_ = s; }
    virtual eng::SEL_CallFuncN getOnEnterSelector() const { return onEnterSelector_; }
    virtual void setOnEnterSelector(eng::SEL_CallFuncN s) { onEnterSelector_ = s; }
    void closeView(eng::Node* node) override;

    void goBackCallBack(eng::Ref* sender);
    // Leaves its parent with clean-up, taking a background put into a scene
    // along.
    virtual void removeFromParent();

    void onEnter() override;
    void onExit() override;
    void registerWithTouchDispatcher() override;
    bool onTouchBegan(eng::Touch* touch) override;
    void onTouchMoved(eng::Touch*) override {}
    void onTouchEnded(eng::Touch*) override {}
    void onTouchCancelled(eng::Touch*) override {}

    static constexpr int kPriority = -128;

private:
    eng::Sprite* icon_ = nullptr;             // child of the title bar
    eng::Sprite* titleBackground_ = nullptr;  // child of the layer
    eng::Sprite* backgroundSprite_ = nullptr;
    eng::Rect touchFrame_;
    eng::Rect unTouchFrame_;
    bool isSelfDismiss_ = true;
    eng::Ref* target_ = nullptr;
    eng::SEL_CallFuncN onExitSelector_ = nullptr;
    eng::SEL_CallFuncN onEnterSelector_ = nullptr;
};

}  // namespace VXUI
