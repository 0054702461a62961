#pragma once
// The canvas the child draws on: a sprite holding two render textures of its
// size (the main one with the finished strokes, the auxiliary one above it
// with the parts of the stroke in progress that must stay on top until the
// finger lifts), the current brush and up to three brush sprites.
//
// Steps of a stroke:
//   1. touch down: the brush's sprites are stamped once at the point;
//   2. every move: each sprite is stamped along the new segment (once per
//      point of length; the chalk once per 1/2.5 of its width, turned at
//      random), so a frame never costs more than its own segment;
//   3. touch up: the auxiliary texture is drawn into the main one and
//      cleared.
// Only the first touch of each event's set draws; a cancelled set does
// nothing. Points are world coordinates drawn into the textures as they
// are, so while the child draws the canvas's lower left corner must lie at
// the world origin (the drawing scene places it so).
//
//   brush            sprite 1                 sprite 2                sprite 3
//   pencil           brush_1, colour          -                       -
//   highlighter      brush_4, main  (main)    brush_3, shadow, 8/255  brush_1, centre (aux)
//   two-colour pen   brush_1 x2, outside      brush_1, inside (aux)   -
//   chalk            brush_2, colour          -                       -
//   random colour    brush_1, tinted per event
//   stamp            the stamp's sheet frame (none when the frame is missing: nothing is drawn)
//   eraser           brush_1, blend (ZERO, ONE_MINUS_SRC_ALPHA): clears where it is opaque
// Every other sprite blends (ONE, ONE_MINUS_SRC_ALPHA).
#include <vector>

#include "drawing/Brush.h"
#include "eng/Node.h"
#include "eng/RenderTarget.h"
#include "eng/Sprite.h"
#include "eng/Touch.h"

namespace BriselDraw {

class DrawPenCanvas : public eng::Sprite, public eng::TouchDelegate {
public:
    static DrawPenCanvas* create(int width, int height);
    DrawPenCanvas() = default;
    ~DrawPenCanvas() override;
    using eng::Sprite::init;
    virtual bool init(int width, int height);

    // Takes a reference on the brush and builds its sprites; the same brush
    // again changes nothing. Null is ignored.
    virtual void setBrush(Brush* brush);
    virtual Brush* getBrush() const { return brush_; }

    void onTouchesBegan(const eng::TouchSet& touches) override;
    void onTouchesMoved(const eng::TouchSet& touches) override;
    void onTouchesEnded(const eng::TouchSet& touches) override;

    // Each setter takes a reference on the new sprite and drops the old one.
    virtual eng::Sprite* getBrushSprite1() const { return sprites_[0]; }
    virtual void setBrushSprite1(eng::Sprite* sprite) { hold(0, sprite); }
    virtual eng::Sprite* getBrushSprite2() const { return sprites_[1]; }
    virtual void setBrushSprite2(eng::Sprite* sprite) { hold(1, sprite); }
    virtual eng::Sprite* getBrushSprite3() const { return sprites_[2]; }
    virtual void setBrushSprite3(eng::Sprite* sprite) { hold(2, sprite); }
    // Children of the canvas, not retained here.
    virtual eng::RenderTarget* getRenderTexture() const { return main_; }
    virtual void setRenderTexture(eng::RenderTarget* texture) { main_ = texture; }
    virtual eng::RenderTarget* getAuxRenderTexture() const { return aux_; }
    virtual void setAuxRenderTexture(eng::RenderTarget* texture) { aux_ = texture; }

    // Draws an earlier drawing once into the main texture, centred on the
    // canvas and snapped to whole pixels (see insetOf); the node is not
    // kept. Null draws nothing.
    void setStartNode(eng::Node* node);

    void touchBeganAtPoint(const eng::Vec2& point);
    void touchMovedAtPoint(const eng::Vec2& from, const eng::Vec2& to);
    // Stamps `sprite` along from..to into the texture that is begun: at
    // from + i / d * (to - from) for i = 0, step, 2 step, ... below the
    // whole length (a segment under 1 point gets one stamp at `from`; `to`
    // itself is the next segment's start). A step below 1 counts as 1.
    void drawLine(const eng::Vec2& from, const eng::Vec2& to, eng::Sprite* sprite, int step, bool rotate,
                  std::vector<eng::Vec2>* points = nullptr);

    const eng::Vec2& getLastPoint() const { return lastPoint_; }
    // The chalk's stamping step: the whole part of its scaled width / 2.5,
    // at least 1 so that every line ends.
    int chalkStep() const;

    // Whole-pixel placement shared by everything that copies drawings
    // between the canvas and a picture of another size: the inset of a
    // centred `inner` length inside `outer`, rounded half up. A picture
    // centred on the canvas gets its lower left corner at -inset, and the
    // canvas centred in a picture gets its corner at +inset, so a drawing
    // saved and drawn back lands on the same texels, unresampled.
    static int insetOf(float outer, float inner);
    // The position that puts `node`'s lower left corner at `corner`.
    static eng::Vec2 positionForCorner(const eng::Node* node, const eng::Vec2& corner);

private:
    void hold(int slot, eng::Sprite* sprite);
    // A brush picture, scaled; null (logged) when it cannot be loaded.
    static eng::Sprite* brushSprite(const char* file, float scale);
    void stampInto(eng::RenderTarget* texture, eng::Sprite* sprite, const eng::Vec2& point, bool rotate);
    static void turnAtRandom(eng::Sprite* sprite);

    Brush* brush_ = nullptr;                          // retained
    eng::Sprite* sprites_[3] = {nullptr, nullptr, nullptr};  // retained
    eng::RenderTarget* main_ = nullptr;
    eng::RenderTarget* aux_ = nullptr;
    eng::Vec2 lastPoint_;
};

}  // namespace BriselDraw
