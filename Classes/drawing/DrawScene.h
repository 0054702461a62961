#pragma once
// The colouring book's drawing scene, as it stands until the real book with
// its pens, stamps and pickers arrives: it keeps the whole hand-over with
// its delegate (see DrawSceneDelegate.h) and offers one plain brush, so a
// drawing can already be made and carried back. A caption says that the
// colouring proper comes later.
//
// Layout: a plain page, a top bar (back button and caption) and below it the
// borrowed background with the canvas, a render texture of the layer's
// size, centred on it. A touch below the top bar paints a dot.
#include <vector>

#include "drawing/DrawSceneDelegate.h"
#include "eng/MenuItem.h"
#include "eng/Node.h"
#include "eng/RenderTarget.h"
#include "eng/TextLabel.h"

namespace BriselDraw {

class DrawScene : public eng::Layer {
public:
    // A new scene holding the drawing layer built for `delegate` (kept as a
    // plain pointer). The host's loading indicator shows while it is built.
    // Null when the layer cannot be set up.
    static eng::Scene* scene(DrawSceneDelegate* delegate);
    static DrawScene* create(DrawSceneDelegate* delegate);
    ~DrawScene() override;
    virtual bool init(DrawSceneDelegate* delegate);

    // Leaves the book: the canvas goes into a new render texture (the new
    // cover), the delegate gets the background and that texture, and the
    // scene pops itself. Runs once; later calls do nothing.
    void leave();
    void backCallback(eng::Ref* sender);
    void keyBackClicked() override;

    // Paints one dot of the stand-in brush at a point of the window.
    void paintDot(const eng::Vec2& windowPoint);

    bool onTouchBegan(eng::Touch* touch) override;
    void onTouchMoved(eng::Touch* touch) override;

    // --- read access for tests ---------------------------------------------------------
    eng::Node* getBackground() const { return background_; }
    eng::Node* getCover() const { return cover_; }
    eng::RenderTarget* getCanvas() const { return canvas_; }
    eng::MenuItem* getBackItem() const { return backItem_; }
    eng::TextLabel* getCaption() const { return caption_; }
    float getTopBarHeight() const { return topBarHeight_; }
    bool hasLeft() const { return left_; }

    static constexpr float kTopBarHeight = 48;

private:
    DrawSceneDelegate* delegate_ = nullptr;  // not retained
    // Retained: the lent background until the book is destroyed, and the
    // cover (the starting drawing, later the drawing handed back).
    eng::Node* background_ = nullptr;
    eng::Node* cover_ = nullptr;
    // Children of the layer.
    eng::RenderTarget* canvas_ = nullptr;
    eng::MenuItem* backItem_ = nullptr;
    eng::TextLabel* caption_ = nullptr;
    float topBarHeight_ = kTopBarHeight;
    bool left_ = false;
};

}  // namespace BriselDraw
