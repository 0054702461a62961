/*
 * Paints strokes by stamping small brush sprites into two textures that lie one above the other.
 * setBrush turns a brush into up to three prepared sprites; the touch handlers pass points to
 * touchBeganAtPoint and touchMovedAtPoint, which choose sprites and texture by brush type, and
 * drawLine spaces the stamps. The light and two-colour pens put their inner line into the upper
 * texture, so later stamps of the same stroke cannot cover it; onTouchesEnded then merges it into
 * the main one. lastPoint_ links the move events of a stroke.
 */
#include "drawing/DrawPenCanvas.h"

#include <cmath>
#include <new>

#include "drawing/ResourcesLoader.h"
#include "eng/Log.h"
#include "eng/Random.h"
#include "eng/SpriteFrame.h"

namespace BriselDraw {

namespace {

constexpr const char* kBrush1 = "DrawResources/brush/pen_brush_1.png";
constexpr const char* kBrush2 = "DrawResources/brush/pen_brush_2.png";
constexpr const char* kBrush3 = "DrawResources/brush/pen_brush_3.png";
constexpr const char* kBrush4 = "DrawResources/brush/pen_brush_4.png";

constexpr uint8_t kShadowOpacity = 8;
const eng::Color3B kFirstPenColour(166, 166, 166);

// The stamp's colour is added to what is left of the old one: under a stamp pixel of alpha 0.25 an
// old value of 0.8 first drops to 0.6.
const eng::BlendFunc kStampBlend{eng::kBlendOne, eng::kBlendOneMinusSrcAlpha};
// The sprite's colour counts for nothing and its alpha takes away: alpha 1 clears a pixel, alpha
// 0.5 leaves half of it.
const eng::BlendFunc kEraseBlend{eng::kBlendZero, eng::kBlendOneMinusSrcAlpha};

// Begins a texture for a run of stamps and ends it when the run is over.
class Drawing {
public:
    explicit Drawing(eng::RenderTarget* texture) : texture_(texture) {
        if (texture_) texture_->begin();
    }
    ~Drawing() {
        if (texture_) texture_->end();
    }
    Drawing(const Drawing&) = delete;
    Drawing& operator=(const Drawing&) = delete;

private:
    eng::RenderTarget* texture_;
};

}  // namespace

DrawPenCanvas* DrawPenCanvas::create(int width, int height) {
    auto* canvas = new (std::nothrow) DrawPenCanvas();
    if (canvas && canvas->init(width, height)) return static_cast<DrawPenCanvas*>(canvas->autorelease());
    delete canvas;
    return nullptr;
}

DrawPenCanvas::~DrawPenCanvas() {
    if (brush_) brush_->release();
    for (eng::Sprite*& sprite : sprites_) {
        if (sprite) sprite->release();
        sprite = nullptr;
    }
}

bool DrawPenCanvas::init(int width, int height) {
    if (!eng::Sprite::init()) return false;
    setContentSize(eng::Size(static_cast<float>(width), static_cast<float>(height)));
    const eng::Vec2 centre(width / 2.0f, height / 2.0f);
    eng::RenderTarget* main = eng::RenderTarget::create(width, height);
    if (!main) return false;
    main->setPosition(centre);
    addChild(main);
    setRenderTexture(main);
    eng::RenderTarget* aux = eng::RenderTarget::create(width, height);
    if (!aux) return false;
    aux->setPosition(centre);
    addChild(aux);  // after the main texture: drawn above it
    setAuxRenderTexture(aux);

    if (NormalPen* pen = NormalPen::create()) {
        pen->setColor(kFirstPenColour);
        setBrush(pen);
    }
    lastPoint_ = eng::Vec2(0, 0);
    return true;
}

// Null empties the slot. The sprites come out of the autorelease pool, so without the reference
// taken here they would not last until the next touch.
void DrawPenCanvas::hold(int slot, eng::Sprite* sprite) {
    eng::Sprite*& held = sprites_[slot];
    if (held == sprite) return;
    if (sprite) sprite->retain();
    if (held) held->release();
    held = sprite;
}

eng::Sprite* DrawPenCanvas::brushSprite(const char* file, float scale) {
    eng::Sprite* sprite = eng::Sprite::create(file);
    if (!sprite) {
        ENG_WARN("canvas: brush picture '%s' is missing; that part of the brush draws nothing", file);
        return nullptr;
    }
    sprite->setScale(scale);
    return sprite;
}

// Reads the brush once: colours and scale go into the sprites here, so a later change to the same
// brush object has no effect, and handing it in again returns at once. To change a colour, pass
// another brush object.
void DrawPenCanvas::setBrush(Brush* brush) {
    if (!brush || brush == brush_) return;
    brush->retain();
    if (brush_) brush_->release();
    brush_ = brush;

    const float s = brush->getScale();
    eng::Sprite* built[3] = {nullptr, nullptr, nullptr};
    int used = 0;  // slots the brush uses; the others keep their sprites
    switch (brush->getBrushType()) {
        case kBrushNormalPen:
            used = 1;
            if ((built[0] = brushSprite(kBrush1, s))) built[0]->setColor(static_cast<NormalPen*>(brush)->getColor());
            break;
        case kBrushLightPen: {
            used = 3;
            auto* pen = static_cast<LightPen*>(brush);
            if ((built[0] = brushSprite(kBrush4, s))) built[0]->setColor(pen->getMainColor());
            if ((built[1] = brushSprite(kBrush3, s))) {
                built[1]->setColor(pen->getShadowColor());
                built[1]->setOpacity(kShadowOpacity);
            }
            if ((built[2] = brushSprite(kBrush1, s))) built[2]->setColor(pen->getCenterColor());
            break;
        }
        case kBrushDoubleColorPen: {
            used = 2;
            auto* pen = static_cast<DoubleColorPen*>(brush);
            // Both lines use the same picture. If it is 20 wide and the brush scale is 1, the
            // outside line is 40 wide and the inside one 20, which leaves a rim of 10 on either
            // side.
            if ((built[0] = brushSprite(kBrush1, 2 * s))) built[0]->setColor(pen->getOutsideColor());
            if ((built[1] = brushSprite(kBrush1, s))) built[1]->setColor(pen->getInsideColor());
            break;
        }
        case kBrushChalkPen:
            used = 1;
            if ((built[0] = brushSprite(kBrush2, s))) built[0]->setColor(static_cast<ChalkPen*>(brush)->getColor());
            break;
        case kBrushRandomColorPen:
        case kBrushEraser:
            used = 1;
            built[0] = brushSprite(kBrush1, s);
            break;
        case kBrushStamp: {
            used = 1;
            const std::string name = static_cast<Stamp*>(brush)->getFileName();
            if (eng::SpriteFrameCache::getInstance()->hasSpriteFrame(name)) {
                built[0] = eng::Sprite::createWithSpriteFrameName(name);
                if (built[0]) built[0]->setScale(s);
            } else {
                ENG_WARN("canvas: stamp frame '%s' is not loaded; the stamp draws nothing", name.c_str());
            }
            break;
        }
        default:
            ENG_WARN("canvas: unknown brush type %d draws nothing", brush->getBrushType());
            break;
    }
    const bool erasing = brush->getBrushType() == kBrushEraser;
    const bool chalk = brush->getBrushType() == kBrushChalkPen;
    for (eng::Sprite* sprite : built) {
        if (!sprite) continue;
        sprite->setBlendFunc(erasing ? kEraseBlend : kStampBlend);
        if (!chalk) sprite->setRotation(0);
    }
    // A used slot whose picture is missing is emptied, so it draws nothing
    // rather than the previous brush.
    for (int i = 0; i < used; ++i) hold(i, built[i]);
}

// Distance between chalk stamps, the drawn width divided by 2.5 and cut to a whole number: 40 wide
// at scale 0.5 gives 20 / 2.5 = 8. A width of 2 gives 0.8, which is raised to 1.
int DrawPenCanvas::chalkStep() const {
    const eng::Sprite* sprite = sprites_[0];
    if (!sprite) return 1;
    const int step = static_cast<int>(sprite->getContentSize().width * sprite->getScale() / 2.5f);
    return step < 1 ? 1 : step;
}

void DrawPenCanvas::turnAtRandom(eng::Sprite* sprite) {
    sprite->setRotation(static_cast<float>(eng::Random::getInstance().lrand48()));
}

// Needs the texture to be open already: it is only tested for null here, and visit draws into the
// target that the caller's Drawing has begun.
void DrawPenCanvas::stampInto(eng::RenderTarget* texture, eng::Sprite* sprite, const eng::Vec2& point, bool rotate) {
    if (!texture || !sprite) return;
    sprite->setPosition(point);
    if (rotate) turnAtRandom(sprite);
    sprite->visit();
}

void DrawPenCanvas::touchBeganAtPoint(const eng::Vec2& p) {
    lastPoint_ = p;
    if (!brush_) return;
    eng::Sprite* s1 = sprites_[0];
    switch (brush_->getBrushType()) {
        case kBrushNormalPen:
        case kBrushStamp:
        case kBrushEraser: {
            Drawing into(main_);
            stampInto(main_, s1, p, false);
            break;
        }
        case kBrushChalkPen: {
            Drawing into(main_);
            stampInto(main_, s1, p, true);
            break;
        }
        // The inner braces close main_ before aux_ is begun, so the two runs do not overlap.
        case kBrushLightPen: {
            {
                Drawing into(main_);
                stampInto(main_, s1, p, false);
                stampInto(main_, sprites_[1], p, false);
            }
            Drawing into(aux_);
            stampInto(aux_, sprites_[2], p, false);
            break;
        }
        case kBrushDoubleColorPen: {
            {
                Drawing into(main_);
                stampInto(main_, s1, p, false);
            }
            Drawing into(aux_);
            stampInto(aux_, sprites_[1], p, false);
            break;
        }
        case kBrushRandomColorPen: {
            const eng::Color3B colour = VXSingleton<ResourcesLoader>::instance()->randomColor();
            if (s1) s1->setColor(colour);
            Drawing into(main_);
            stampInto(main_, s1, p, false);
            break;
        }
        default:
            break;
    }
}

void DrawPenCanvas::touchMovedAtPoint(const eng::Vec2& from, const eng::Vec2& to) {
    if (brush_ && main_) {
        eng::Sprite* s1 = sprites_[0];
        switch (brush_->getBrushType()) {
            case kBrushNormalPen:
            case kBrushEraser: {
                Drawing into(main_);
                drawLine(from, to, s1, 1, false);
                break;
            }
            case kBrushChalkPen: {
                Drawing into(main_);
                drawLine(from, to, s1, chalkStep(), true);
                break;
            }
            case kBrushLightPen: {
                {
                    Drawing into(main_);
                    drawLine(from, to, s1, 1, false);
                    drawLine(from, to, sprites_[1], 1, false);
                }
                Drawing into(aux_);
                drawLine(from, to, sprites_[2], 1, false);
                break;
            }
            case kBrushDoubleColorPen: {
                {
                    Drawing into(main_);
                    drawLine(from, to, s1, 1, false);
                }
                Drawing into(aux_);
                drawLine(from, to, sprites_[1], 1, false);
                break;
            }
            case kBrushRandomColorPen: {
                // One colour per move event, not per stamp.
                const eng::Color3B colour = VXSingleton<ResourcesLoader>::instance()->randomColor();
                if (s1) s1->setColor(colour);
                Drawing into(main_);
                drawLine(from, to, s1, 1, false);
                break;
            }
            default:  // the stamp draws once per touch
                break;
        }
    }
    // Moved on even when there is no brush, so a brush set in mid-stroke continues from the latest
    // point and not from an old one.
    lastPoint_ = to;
}

// Stamps from the start up to, but not including, the end, which the next move begins with. From
// (0, 0) to (3, 4) the length is 5: step 1 gives five stamps, the last at (2.4, 3.2), and step 2
// gives three, at i = 0, 2 and 4. The caller must have begun the target texture.
void DrawPenCanvas::drawLine(const eng::Vec2& from, const eng::Vec2& to, eng::Sprite* sprite, int step, bool rotate,
                             std::vector<eng::Vec2>* points) {
    if (!sprite) return;
    if (step < 1) step = 1;
    const float dx = to.x - from.x;
    const float dy = to.y - from.y;
    float d = std::sqrt(dx * dx + dy * dy);
    int n = 0;
    // A move shorter than one unit gets a single stamp at its start; setting d to 1 avoids
    // dividing zero by zero when both points are equal.
    if (d < 1) {
        n = 1;
        d = 1;
    } else {
        n = static_cast<int>(d);
    }
    for (int i = 0; i < n; i += step) {
        const float t = static_cast<float>(i) / d;
        sprite->setPosition(eng::Vec2(from.x + t * dx, from.y + t * dy));
        if (rotate) turnAtRandom(sprite);
        sprite->visit();
        if (points) points->push_back(sprite->getPosition());
    }
}

void DrawPenCanvas::onTouchesBegan(const eng::TouchSet& touches) {
    eng::Touch* touch = touches.first();
    if (!touch) return;
    touchBeganAtPoint(touch->getLocation());
}

void DrawPenCanvas::onTouchesMoved(const eng::TouchSet& touches) {
    if (brush_ && brush_->getBrushType() == kBrushStamp) return;
    eng::Touch* touch = touches.first();
    if (!touch) return;
    eng::Vec2 from = lastPoint_;
    // (0, 0) means that no point is known, as after init or the end of a stroke; the touch's own
    // previous location then starts the line.
    if (from == eng::Vec2(0, 0)) from = touch->getPreviousLocation();
    touchMovedAtPoint(from, touch->getLocation());
}

void DrawPenCanvas::onTouchesEnded(const eng::TouchSet&) {
    // The merge has to come before the clear, or the inner line of the stroke would vanish. It
    // also lets the eraser, which draws only into main_, reach that line later. For brushes that
    // use main_ alone there is nothing in aux_ to merge.
    if (main_ && aux_) {
        {
            Drawing into(main_);
            aux_->visit();
        }
        aux_->clear(0, 0, 0, 0);
    }
    lastPoint_ = eng::Vec2(0, 0);
}

// Draws the node once into the main texture, centred on the canvas, without adding it as a child,
// so it becomes part of the picture and can be erased. The node's position is changed for this and
// not put back, and a scale on the node does not enter the centring.
void DrawPenCanvas::setStartNode(eng::Node* node) {
    if (!node || !main_) return;
    const eng::Size own = getContentSize();
    const eng::Size size = node->getContentSize();
    const eng::Vec2 corner(-static_cast<float>(insetOf(size.width, own.width)),
                           -static_cast<float>(insetOf(size.height, own.height)));
    node->setPosition(positionForCorner(node, corner));
    Drawing into(main_);
    node->visit();
}

// Half the excess rounded to a whole number, halves upward: 1001 against 800 gives 100.5 and so
// 101, 600 against 800 gives -100. setStartNode negates it, so a larger node starts outside the
// canvas and a smaller one inside.
int DrawPenCanvas::insetOf(float outer, float inner) { return static_cast<int>(std::floor((outer - inner) / 2 + 0.5f)); }

// setPosition places the anchor point, so the anchor's offset is added to the wanted corner:
// corner (-100, -50) for a 1000 by 600 node anchored at its middle gives (400, 250). A node that
// ignores its anchor is placed by the corner itself.
eng::Vec2 DrawPenCanvas::positionForCorner(const eng::Node* node, const eng::Vec2& corner) {
    if (!node || node->isIgnoreAnchorPointForPosition()) return corner;
    return corner + node->getAnchorPointInPoints();
}

}  // namespace BriselDraw
