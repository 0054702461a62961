/*
 * Runs the drawing screen: it lays a background picture, a canvas and a top bar over each other,
 * and keeps the tool, pen, stamp and eraser settings that decide the canvas's brush. A bar button
 * sets the tool mode and, for pens and stamps, opens a picker in a pop layer. The picker's reports
 * are copied back into the settings, which refresh the bar at once and become a new brush when the
 * picker closes. The delegate supplies the background and the earlier doodle during set-up. On
 * leaving, the canvas is rendered into a texture, handed to the delegate, and the scene is popped.
 */
#include "drawing/DrawScene.h"

#include <new>

#include "drawing/ResourcesLoader.h"
#include "eng/Director.h"
#include "eng/Log.h"
#include "eng/RenderTarget.h"
#include "eng/SpriteFrame.h"
#include "eng/TextureCache.h"
#include "kit/base/VXUtilities.h"
#include "shell/Globals.h"
#include "shell/QNServices.h"

namespace BriselDraw {

namespace {

// The set-up loads these sheets and the destructor removes the same list, so a sheet added here is
// handled at both ends.
const char* const kSheets[] = {"DrawResources/ui/common.plist", "DrawResources/ui/draw.plist",
                               "DrawResources/stamp/stamp.plist"};

const eng::Color3B kCentreColour(255, 255, 255);

// The two high-resolution heights are fixed and do not go through s_scale; otherwise the bar is 57
// units times the scale, for example 114 at a scale of 2.
float topBarHeightNow() {
    if (VXUtilities::shouldShowHighRetinaImages()) return VXUtilities::isShowHighRetinaImages() ? 153.f : 113.f;
    return 57 * QNConstant::s_scale;
}

}  // namespace

// Wraps the layer in a scene ready to be shown. Returns null if either cannot be built, so the
// caller must check before running it.
eng::Scene* DrawScene::scene(DrawSceneDelegate* delegate) {
    DrawScene* layer = create(delegate);
    if (!layer) {
        ENG_WARN("drawing: the colouring book could not be built");
        return nullptr;
    }
    eng::Scene* s = eng::Scene::create();
    if (!s) return nullptr;
    s->addChild(layer, 0);
    return s;
}

// Shows the loading indicator for the length of the set-up. On success the layer is autoreleased,
// so the caller must add it to a parent or retain it; on failure it is deleted here, which also
// runs the destructor on a partly built object.
DrawScene* DrawScene::create(DrawSceneDelegate* delegate) {
    QNLoadingIndicator::showLoadingIndicator();
    auto* layer = new (std::nothrow) DrawScene();
    if (layer && layer->initWithDelegate(delegate)) return static_cast<DrawScene*>(layer->autorelease());
    delete layer;
    // The set-up hides the indicator only when it succeeds.
    QNLoadingIndicator::hideLoadingIndicator();
    return nullptr;
}

DrawScene::~DrawScene() {
    // The dispatcher was given the canvas itself, not this layer, so the canvas has to be taken
    // out by hand.
    if (canvas_) eng::Director::getInstance()->getTouchDispatcher()->removeDelegate(canvas_);
    eng::SpriteFrameCache* frames = eng::SpriteFrameCache::getInstance();
    // The frames go before the texture purge, so that textures only they were using can be dropped
    // by it.
    for (const char* sheet : kSheets) frames->removeSpriteFramesFromFile(sheet);
    eng::TextureCache::getInstance()->removeUnusedTextures();
    if (cover_) cover_->release();
    if (background_) background_->release();
}

bool DrawScene::initWithDelegate(DrawSceneDelegate* delegate) {
    // Stored before init(), which already asks the delegate for the background and the doodle. A
    // null delegate is accepted and gives an empty canvas without a background.
    setDrawDelegate(delegate);
    return init();
}

bool DrawScene::init() {
    if (!eng::Layer::init()) return false;
    setKeypadEnabled(true);
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    setContentSize(win);
    const float W = win.width, H = win.height;
    // Fixed once here; both the bar and the canvas height are derived from it, so they have to
    // agree.
    topBarHeight_ = topBarHeightNow();
    const float T = topBarHeight_;

    openPopLayer_ = nullptr;
    toolMode_ = kToolPen;
    // These starting choices must be set before the bar's buttons and the brush are loaded further
    // down, as both are built from them.
    penType_ = 0;
    normalPenColorIndex_ = 3;
    lightPenColorIndex_ = 6;
    doubleColorPenColorIndex_ = 3;
    chalkPenColorIndex_ = 1;
    stampIndex_ = 0;
    normalPenScale_ = 1.0f;
    // The highlighter and two-colour pen start at half the scale of the others, matching the
    // picker's slider mapping for those types.
    lightPenScale_ = 0.5f;
    doubleColorPenScale_ = 0.5f;
    chalkPenScale_ = 1.0f;
    randomColorPenScale_ = 1.0f;
    eraserScale_ = 3.0f;

    // Registers the canvas once on stage (see registerWithTouchDispatcher).
    setTouchEnabled(true);

    eng::SpriteFrameCache* frames = eng::SpriteFrameCache::getInstance();
    for (const char* sheet : kSheets)
        if (!frames->addSpriteFramesWithFile(sheet)) ENG_WARN("drawing: sheet '%s' is missing", sheet);

    DrawTopBar* bar = DrawTopBar::create(W, T);
    if (!bar) return false;
    bar->setContentSize(eng::Size(W, T));
    bar->setAnchorPoint(eng::Vec2(0, 0));
    bar->setPosition(eng::Vec2(0, H - T));
    setDrawTopBar(bar);
    loadTopbarPenButton();
    loadTopbarStampButton();
    if (eng::ControlButton* back = bar->getBackButton())
        back->addTargetWithActionForControlEvents(this, ENG_CONTROL(DrawScene::backButtonPressedCallback),
                                                  eng::ControlEvent::TouchUpInside);
    if (eng::ControlButton* eraser = bar->getEraserButton())
        eraser->addTargetWithActionForControlEvents(this, ENG_CONTROL(DrawScene::eraserButtonPressedCallback),
                                                    eng::ControlEvent::TouchUpInside);
    addChild(bar, kTopBarZ);

    // The canvas first, so the picture can be laid on its pixel grid.
    const int canvasWidth = static_cast<int>(W);
    // The canvas takes the area under the bar, with fractions cut off. A window 1024 high with a
    // bar of 113 gives 911; one 960 high with a bar of 85.5 gives 874, half a unit short of the
    // bar.
    const int canvasHeight = static_cast<int>(H - T);
    DrawPenCanvas* canvas = DrawPenCanvas::create(canvasWidth, canvasHeight);
    if (!canvas) return false;
    // Lower left corner at the world origin: touches draw where they land.
    canvas->setPosition(eng::Vec2(canvasWidth / 2.0f, canvasHeight / 2.0f));
    setDrawPenCanvas(canvas);

    loadBackground();

    if (delegate_) {
        if (eng::Node* cover = delegate_->coverDoodleNode(this)) {
            // Retained before it is detached, since its old parent may hold the last other
            // reference. It must have no parent when the canvas takes it as its starting picture.
            setDoodleCoverNode(cover);
            cover->removeFromParentAndCleanup(true);
            canvas->setStartNode(cover);
        }
    }
    addChild(canvas, kCanvasZ);
    loadBursh();

    QNLoadingIndicator::hideLoadingIndicator();
    return true;
}

// Hands touches to the canvas directly instead of to this layer, so strokes do not pass through
// the scene. The destructor undoes this registration.
void DrawScene::registerWithTouchDispatcher() {
    if (canvas_) eng::Director::getInstance()->getTouchDispatcher()->addStandardDelegate(canvas_, 0);
}

void DrawScene::setBackgroundNode(eng::Node* node) {
    if (node == background_) return;
    // The new node is retained before the old one is released, in case the old one is what keeps
    // it alive.
    if (node) node->retain();
    if (background_) background_->release();
    background_ = node;
}

void DrawScene::setDoodleCoverNode(eng::Node* node) {
    if (node == cover_) return;
    if (node) node->retain();
    if (cover_) cover_->release();
    cover_ = node;
}

// Takes the old background off the screen and asks the delegate for a new one. Without a delegate
// or a node nothing is added.
void DrawScene::loadBackground() {
    if (background_) background_->removeFromParentAndCleanup(true);
    if (!delegate_) return;
    eng::Node* node = delegate_->backgroundNode(this);
    if (!node) return;
    // Retained first, so that detaching it from a former parent cannot destroy it.
    setBackgroundNode(node);
    node->removeFromParentAndCleanup(true);
    // Centred on the canvas area, on whole pixels.
    const eng::Size size = node->getContentSize();
    const eng::Size area = canvas_ ? canvas_->getContentSize() : getContentSize();
    // The inset tells how far the canvas area starts inside the picture. Seen from the canvas,
    // whose corner is at the origin, the picture starts that far to the left and below, hence the
    // minus signs.
    const eng::Vec2 corner(-static_cast<float>(DrawPenCanvas::insetOf(size.width, area.width)),
                           -static_cast<float>(DrawPenCanvas::insetOf(size.height, area.height)));
    node->setPosition(DrawPenCanvas::positionForCorner(node, corner));
    addChild(node, kBackgroundZ);
}

// Copies tool, pen type and that type's colour into the bar, then has it rebuild its pen button.
// The handler is attached after the rebuild so that it is on the button the bar now shows. Each
// pen type remembers its own colour index, and type 2 indexes the colour pairs instead of the
// single colours.
void DrawScene::loadTopbarPenButton() {
    if (!topBar_) return;
    topBar_->setSelectedButtonType(toolMode_);
    topBar_->setPenTypeSelectedIndex(penType_);
    switch (penType_) {
        case 0:
            topBar_->setPenColorSelectedIndex(normalPenColorIndex_);
            break;
        case 1:
            topBar_->setPenColorSelectedIndex(lightPenColorIndex_);
            break;
        case 2:
            topBar_->setPenColorSelectedIndex(doubleColorPenColorIndex_);
            break;
        case 3:
            topBar_->setPenColorSelectedIndex(chalkPenColorIndex_);
            break;
        default:  // the random-colour pen keeps the colour shown before it
            break;
    }
    topBar_->reloadPenButton();
    if (eng::ControlButton* pen = topBar_->getPenButton())
        pen->addTargetWithActionForControlEvents(this, ENG_CONTROL(DrawScene::penButtonPressedCallback),
                                                 eng::ControlEvent::TouchUpInside);
}

// Follows the same order as the pen button: index, rebuild, then handler.
void DrawScene::loadTopbarStampButton() {
    if (!topBar_) return;
    topBar_->setStampSelectedIndex(stampIndex_);
    topBar_->reloadStampButton();
    if (eng::ControlButton* stamp = topBar_->getStampButton())
        stamp->addTargetWithActionForControlEvents(this, ENG_CONTROL(DrawScene::stampButtonPressedCallback),
                                                   eng::ControlEvent::TouchUpInside);
}

// Creates a fresh brush from the current settings and gives it to the canvas. Changing a setting
// has no effect on drawing until this runs, so each path that changes the tool must end here,
// directly or when its picker closes. If the brush cannot be created, the canvas keeps the one it
// has.
void DrawScene::loadBursh() {
    if (!canvas_) return;
    const ResourcesLoader* loader = VXSingleton<ResourcesLoader>::instance();
    Brush* brush = nullptr;
    if (toolMode_ == kToolStamp) {
        if (Stamp* stamp = Stamp::create()) {
            stamp->setFileName(loader->stampFile(stampIndex_).fileName);
            brush = stamp;
        }
    } else if (toolMode_ == kToolEraser) {
        if (Eraser* eraser = Eraser::create()) {
            eraser->setScale(eraserScale_);
            brush = eraser;
        }
    } else {
        switch (penType_) {
            case 1:
                if (LightPen* pen = LightPen::create()) {
                    const eng::Color3B c = loader->usedColor(lightPenColorIndex_);
                    // The main and shadow colours are the same palette entry; only the centre is
                    // always white.
                    pen->setMainColor(c);
                    pen->setShadowColor(c);
                    pen->setCenterColor(kCentreColour);
                    pen->setScale(lightPenScale_);
                    brush = pen;
                }
                break;
            case 2:
                if (DoubleColorPen* pen = DoubleColorPen::create()) {
                    const ColorPair& pair = loader->doubleColor(doubleColorPenColorIndex_);
                    pen->setInsideColor(pair.inside);
                    pen->setOutsideColor(pair.outside);
                    pen->setScale(doubleColorPenScale_);
                    brush = pen;
                }
                break;
            case 3:
                if (ChalkPen* pen = ChalkPen::create()) {
                    pen->setColor(loader->usedColor(chalkPenColorIndex_));
                    pen->setScale(chalkPenScale_);
                    brush = pen;
                }
                break;
            case 4:
                if (RandomColorPen* pen = RandomColorPen::create()) {
                    pen->setScale(randomColorPenScale_);
                    brush = pen;
                }
                break;
            // Covers type 0, the normal pen, and would also catch a type outside the known range.
            default:
                if (NormalPen* pen = NormalPen::create()) {
                    pen->setColor(loader->usedColor(normalPenColorIndex_));
                    pen->setScale(normalPenScale_);
                    brush = pen;
                }
                break;
        }
    }
    if (brush) canvas_->setBrush(brush);
}

// Switches to the pen at once, but the brush follows only when the picker closes. If no picker can
// be shown, the brush is loaded right away so that the canvas still matches the tool marked in the
// bar.
void DrawScene::penButtonPressedCallback(eng::Ref*, unsigned) {
    if (topBar_) topBar_->setSelectedButtonType(kToolPen);
    toolMode_ = kToolPen;
    DrawPensMenu* menu = DrawPensMenu::create();
    if (!menu) {
        ENG_WARN("drawing: the pen picker could not be built");
        loadBursh();
        return;
    }
    menu->setListener(this);
    menu->setCloseSelector(ENG_CALLFUNCO(DrawScene::pensMenuClosedCallback));
    menu->setPenStyleChangedSelector(ENG_CALLFUNCO(DrawScene::pensMenuPenStypeChangedCallback));
    // The picker edits its own copy of the settings; changes come back only through
    // takePenState().
    menu->setDataControl(penState());
    openPicker(menu);
}

// Works like the pen button, but the picker needs just the index of the current stamp.
void DrawScene::stampButtonPressedCallback(eng::Ref*, unsigned) {
    if (topBar_) topBar_->setSelectedButtonType(kToolStamp);
    toolMode_ = kToolStamp;
    DrawStampsMenu* menu = DrawStampsMenu::create();
    if (!menu) {
        ENG_WARN("drawing: the stamp picker could not be built");
        loadBursh();
        return;
    }
    menu->setListener(this);
    menu->setCloseSelector(ENG_CALLFUNCO(DrawScene::stampsMenuClosedCallback));
    menu->setStampChangedSelector(ENG_CALLFUNCO(DrawScene::stampsMenuPenStypeChangedCallback));
    menu->setSelectedIndex(stampIndex_);
    openPicker(menu);
}

// Puts the picker into a pop layer covering the whole scene. The close callbacks later reach that
// layer as the picker's parent, so the picker must remain its direct child.
void DrawScene::openPicker(eng::Node* picker) {
    const eng::Size size = getContentSize();
    HUDropDownPopLayer* pop = HUDropDownPopLayer::create(size.width, size.height);
    if (!pop) {
        ENG_WARN("drawing: no pop-up for the picker");
        loadBursh();
        return;
    }
    pop->setSubNode(picker);
    pop->setAnchorPoint(eng::Vec2(0, 0));
    pop->setPosition(eng::Vec2(0, 0));
    addChild(pop, kPopUpZ);
    pop->show(true);
    // While this is set, the scene ignores the back key; the will-hide callback clears it again.
    openPopLayer_ = pop;
    pop->setWillHideTarget(this, ENG_CALLFUNCO(DrawScene::hidePopLayerCallback));
}

DrawPensMenu::DataControl DrawScene::penState() const {
    DrawPensMenu::DataControl data;
    data.penType = penType_;
    data.normalPenColorIndex = normalPenColorIndex_;
    data.lightPenColorIndex = lightPenColorIndex_;
    data.doubleColorPenColorIndex = doubleColorPenColorIndex_;
    data.chalkPenColorIndex = chalkPenColorIndex_;
    data.normalPenScale = normalPenScale_;
    data.lightPenScale = lightPenScale_;
    data.doubleColorPenScale = doubleColorPenScale_;
    data.chalkPenScale = chalkPenScale_;
    data.randomColorPenScale = randomColorPenScale_;
    return data;
}

void DrawScene::takePenState(const DrawPensMenu::DataControl& data) {
    // Kept inside the palettes and pen types, whatever the picker hands back.
    const ResourcesLoader* loader = VXSingleton<ResourcesLoader>::instance();
    const int colours = static_cast<int>(loader->getUsedColors().size());
    const int pairs = static_cast<int>(loader->getDoubleColors().size());
    // An index out of range falls back to 0 instead of the nearest valid one: with five pen types,
    // both 5 and -1 become 0. The scales are taken over unchecked.
    auto inside = [](int v, int n) { return v >= 0 && v < n ? v : 0; };
    penType_ = inside(data.penType, 5);
    normalPenColorIndex_ = inside(data.normalPenColorIndex, colours);
    lightPenColorIndex_ = inside(data.lightPenColorIndex, colours);
    doubleColorPenColorIndex_ = inside(data.doubleColorPenColorIndex, pairs);
    chalkPenColorIndex_ = inside(data.chalkPenColorIndex, colours);
    normalPenScale_ = data.normalPenScale;
    lightPenScale_ = data.lightPenScale;
    doubleColorPenScale_ = data.doubleColorPenScale;
    chalkPenScale_ = data.chalkPenScale;
    randomColorPenScale_ = data.randomColorPenScale;
}

// Refreshes only the bar. The brush waits for the close report, which also follows a colour pick.
void DrawScene::pensMenuPenStypeChangedCallback(eng::Ref* sender) {
    if (auto* menu = dynamic_cast<DrawPensMenu*>(sender)) takePenState(menu->dataControl);
    loadTopbarPenButton();
}

void DrawScene::pensMenuClosedCallback(eng::Ref* sender) {
    if (auto* menu = dynamic_cast<DrawPensMenu*>(sender)) {
        // Read again here because slider moves are not reported, so a new width arrives only with
        // the close. It is read before the hide, so nothing depends on the menu outliving that
        // call.
        takePenState(menu->dataControl);
        if (auto* pop = dynamic_cast<HUPopLayer*>(menu->getParent())) pop->hide(true, true);
    }
    loadBursh();
}

void DrawScene::stampsMenuPenStypeChangedCallback(eng::Ref* sender) {
    if (auto* menu = dynamic_cast<DrawStampsMenu*>(sender)) {
        const int count = static_cast<int>(VXSingleton<ResourcesLoader>::instance()->getStampFiles().size());
        const int index = menu->getSelectedIndex();
        // An index without a stamp file falls back to the first stamp, because loadBursh() looks
        // the file up with it.
        stampIndex_ = index >= 0 && index < count ? index : 0;
        loadTopbarStampButton();
    }
}

// The index was already taken when a stamp was picked. Closing without a pick keeps the earlier
// stamp but still loads it, as the tool has changed to stamps.
void DrawScene::stampsMenuClosedCallback(eng::Ref* sender) {
    if (auto* menu = dynamic_cast<DrawStampsMenu*>(sender))
        if (auto* pop = dynamic_cast<HUPopLayer*>(menu->getParent())) pop->hide(true, true);
    loadBursh();
}

// Needs no picker, so the brush is loaded at once, with the eraser's scale set back to 3.
void DrawScene::eraserButtonPressedCallback(eng::Ref*, unsigned) {
    if (topBar_) topBar_->setSelectedButtonType(kToolEraser);
    toolMode_ = kToolEraser;
    eraserScale_ = 3.0f;
    loadBursh();
}

void DrawScene::backButtonPressedCallback(eng::Ref*, unsigned) { leave(); }

void DrawScene::hidePopLayerCallback(eng::Ref*) { openPopLayer_ = nullptr; }

void DrawScene::keyBackClicked() {
    // An open picker answers the key itself by reporting close; without this check the same press
    // could also leave the scene.
    if (openPopLayer_) return;
    leave();
}

// Renders the canvas into a transparent texture the size of the whole scene, which becomes the new
// cover node. Returns false without a canvas or a texture, and the earlier cover then stays in
// place.
bool DrawScene::saveCanvas() {
    if (!canvas_) return false;
    const eng::Size size = getContentSize();
    eng::RenderTarget* doodle =
        eng::RenderTarget::create(static_cast<int>(size.width), static_cast<int>(size.height));
    if (!doodle) {
        ENG_WARN("drawing: no texture for the finished drawing; the earlier one is kept");
        return false;
    }
    // The canvas centred in the picture, on whole pixels: the same inset
    // that the next visit's canvas uses to draw the picture back.
    const eng::Size own = canvas_->getContentSize();
    const eng::Vec2 corner(static_cast<float>(DrawPenCanvas::insetOf(static_cast<float>(doodle->getPixelsWide()), own.width)),
                           static_cast<float>(DrawPenCanvas::insetOf(static_cast<float>(doodle->getPixelsHigh()), own.height)));
    const eng::Vec2 kept = canvas_->getPosition();
    // The canvas is moved only for the rendering and put back afterwards. In a 768 by 1024 scene
    // with a bar of 113, the texture is 113 rows taller than the canvas, and the inset shares them
    // out above and below.
    canvas_->setPosition(DrawPenCanvas::positionForCorner(canvas_, corner));
    doodle->beginWithClear(0, 0, 0, 0);
    canvas_->visit();
    doodle->end();
    canvas_->setPosition(kept);
    setDoodleCoverNode(doodle);
    return true;
}

// The flag lets this run once, so a second press of a back button or key cannot save and pop
// again. The delegate is called before the pop, while the scene still holds both nodes; it must
// retain what it wants to keep, as the destructor releases them. If saving failed, it receives the
// earlier cover, or null if there was none.
void DrawScene::leave() {
    if (left_) return;
    left_ = true;
    saveCanvas();
    if (delegate_) delegate_->didDoodleFinish(getBackgroundNode(), getDoodleCoverNode());
    eng::Director::getInstance()->popScene();
}

}  // namespace BriselDraw
