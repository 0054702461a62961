#pragma once
// The colouring book's screen: one layer in a scene of its own, pushed by
// the result scene over itself (its DrawSceneDelegate, see
// DrawSceneDelegate.h).
//
// Set-up, in order: keypad on; the top bar height T (57 points times the
// book's layout scale); the tool state's first values (pencil in (196,0,0)
// at width 1.0); the "ui", "draw" and "stamp" sheets; the top bar at the top
// edge with its pen, stamp, back and eraser buttons; the borrowed picture
// centred in the area below the bar (z 1); the canvas over that area (z 2)
// with its lower left corner at the world origin, the earlier drawing (if
// the delegate kept one) painted into it once; the brush. The canvas is
// made before the picture is borrowed, so a book that cannot be built never
// takes the picture away from its delegate. The host's
// loading indicator shows while `create` runs and is hidden on every way
// out of it.
//
// The pen and stamp buttons open their pickers (DrawPickers.h) in a
// drop-down pop-up at z 9999; a pick shows on the top bar at once, and the
// brush is rebuilt when the picker closes. The eraser button takes up the
// eraser at width 3 at once.
//
// Touches reach only the canvas: when the layer enters the stage it
// registers the canvas (not itself) as a standard handler at priority 0,
// and the destructor unregisters it. The z order is picture 1, canvas 2,
// top bar 3, pop-ups 9999; an open pop-up's modal layer takes every touch.
//
// Leaving (the back button, or the back key while no pop-up is open) runs
// once: the canvas is rendered into a new render texture of the layer's
// size, cleared to transparent; that texture becomes the kept cover (the
// earlier one goes only once the new one exists); the delegate gets
// didDoodleFinish(picture, texture); the scene pops itself. The canvas, the
// picture and the saved drawing are all placed on whole pixels with one
// rule (DrawPenCanvas::insetOf), so a drawing carried out and back lands on
// the texels it was drawn on.
#include "drawing/Brush.h"
#include "drawing/DrawPenCanvas.h"
#include "drawing/DrawPickers.h"
#include "drawing/DrawSceneDelegate.h"
#include "drawing/DrawTopBar.h"
#include "drawing/HUPopLayer.h"
#include "eng/Node.h"

namespace BriselDraw {

class DrawScene : public eng::Layer {
public:
    enum ToolMode { kToolPen = 0, kToolStamp = 1, kToolEraser = 2 };

    // A new scene holding the layer made by create(delegate), or null when
    // the layer cannot be built (the caller then pushes nothing).
    static eng::Scene* scene(DrawSceneDelegate* delegate);
    static DrawScene* create(DrawSceneDelegate* delegate);
    ~DrawScene() override;
    bool initWithDelegate(DrawSceneDelegate* delegate);
    bool init() override;

    virtual DrawTopBar* getDrawTopBar() const { return topBar_; }
    virtual void setDrawTopBar(DrawTopBar* bar) { topBar_ = bar; }
    virtual DrawSceneDelegate* getDrawDelegate() const { return delegate_; }
    virtual void setDrawDelegate(DrawSceneDelegate* delegate) { delegate_ = delegate; }
    virtual eng::Node* getBackgroundNode() const { return background_; }
    virtual void setBackgroundNode(eng::Node* node);
    virtual eng::Node* getDoodleCoverNode() const { return cover_; }
    virtual void setDoodleCoverNode(eng::Node* node);
    virtual DrawPenCanvas* getDrawPenCanvas() const { return canvas_; }
    virtual void setDrawPenCanvas(DrawPenCanvas* canvas) { canvas_ = canvas; }

    // Top bar buttons, on touch up inside.
    void penButtonPressedCallback(eng::Ref* sender, unsigned event);
    void stampButtonPressedCallback(eng::Ref* sender, unsigned event);
    void eraserButtonPressedCallback(eng::Ref* sender, unsigned event);
    void backButtonPressedCallback(eng::Ref* sender, unsigned event);
    // Pen picker: a pen type or colour was picked (the top bar follows at
    // once); closed (the pop-up hides and the brush is rebuilt).
    void pensMenuPenStypeChangedCallback(eng::Ref* menu);
    void pensMenuClosedCallback(eng::Ref* menu);
    // Stamp picker: a stamp was picked; closed.
    void stampsMenuPenStypeChangedCallback(eng::Ref* menu);
    void stampsMenuClosedCallback(eng::Ref* menu);
    // The open pop-up starts to hide.
    void hidePopLayerCallback(eng::Ref* sender);

    // The pen settings as the pen picker's record, in its field order.
    DrawPensMenu::DataControl penState() const;

    void keyBackClicked() override;
    void registerWithTouchDispatcher() override;
    // Leaving the stage keeps the canvas registered; the destructor drops it.
    void unregisterWithTouchDispatcher() override {}

    // Save, hand back, pop; runs once.
    void leave();

    // --- the tool state ---------------------------------------------------------------
    int getToolMode() const { return toolMode_; }
    int getPenType() const { return penType_; }
    int getStampIndex() const { return stampIndex_; }
    float getEraserScale() const { return eraserScale_; }
    HUDropDownPopLayer* getOpenPopLayer() const { return openPopLayer_; }
    float getTopBarHeight() const { return topBarHeight_; }
    bool hasLeft() const { return left_; }

    // --- shorthands for the host's tests and the walk ------------------------------------
    eng::Node* getBackground() const { return background_; }
    eng::Node* getCover() const { return cover_; }
    eng::ControlButton* getBackItem() const { return topBar_ ? topBar_->getBackButton() : nullptr; }

    static constexpr int kBackgroundZ = 1;
    static constexpr int kCanvasZ = 2;
    static constexpr int kTopBarZ = 3;
    static constexpr int kPopUpZ = 9999;

private:
    void loadBackground();
    void loadTopbarPenButton();
    void loadTopbarStampButton();
    void loadBursh();
    // Shows a picker in a drop-down pop-up over everything.
    void openPicker(eng::Node* picker);
    void takePenState(const DrawPensMenu::DataControl& data);
    // False when no texture could be made (the earlier cover stays).
    bool saveCanvas();

    DrawTopBar* topBar_ = nullptr;          // a child
    DrawSceneDelegate* delegate_ = nullptr;  // not retained
    eng::Node* background_ = nullptr;        // retained while the scene lives
    eng::Node* cover_ = nullptr;             // retained
    DrawPenCanvas* canvas_ = nullptr;        // a child
    HUDropDownPopLayer* openPopLayer_ = nullptr;

    int toolMode_ = kToolPen;
    int penType_ = 0;
    int normalPenColorIndex_ = 3;
    int lightPenColorIndex_ = 6;
    int doubleColorPenColorIndex_ = 3;
    int chalkPenColorIndex_ = 1;
    int stampIndex_ = 0;
    float normalPenScale_ = 1.0f;
    float lightPenScale_ = 0.5f;
    float doubleColorPenScale_ = 0.5f;
    float chalkPenScale_ = 1.0f;
    float randomColorPenScale_ = 1.0f;
    float eraserScale_ = 3.0f;
    float topBarHeight_ = 57;
    bool left_ = false;
};

}  // namespace BriselDraw
