#pragma once
// What a stroke is drawn with: a small reference-counted record of the
// brush kind, its width factor (scale, 1.0 when made) and its colours. The
// canvas (DrawPenCanvas.h) turns a brush into the sprites it stamps; the
// drawing scene makes a new brush whenever the tool changes and sets its
// colours before handing it over.
//
//   type  class            colours
//   0     NormalPen        colour                       (pencil)
//   1     LightPen         main, shadow, centre         (highlighter)
//   2     DoubleColorPen   outside, inside              (two-colour pen)
//   3     ChalkPen         colour
//   4     RandomColorPen   none: a new colour per touch event
//   5     Stamp            none: a sprite-frame name
//   6     Eraser           none
#include <string>

#include "eng/Ref.h"
#include "eng/Types.h"

namespace BriselDraw {

enum BrushType {
    kBrushNormalPen = 0,
    kBrushLightPen = 1,
    kBrushDoubleColorPen = 2,
    kBrushChalkPen = 3,
    kBrushRandomColorPen = 4,
    kBrushStamp = 5,
    kBrushEraser = 6,
};

class Brush : public eng::Ref {
public:
    virtual float getScale() const { return scale_; }
    virtual void setScale(float scale) { scale_ = scale; }
    virtual int getBrushType() const { return type_; }

protected:
    explicit Brush(int type) : type_(type) {}

private:
    float scale_ = 1.0f;
    const int type_;
};

class NormalPen : public Brush {
public:
    static NormalPen* create();
    NormalPen() : Brush(kBrushNormalPen) {}
    virtual eng::Color3B getColor() const { return color_; }
    virtual void setColor(eng::Color3B color) { color_ = color; }

private:
    eng::Color3B color_;
};

class LightPen : public Brush {
public:
    static LightPen* create();
    LightPen() : Brush(kBrushLightPen) {}
    virtual eng::Color3B getMainColor() const { return main_; }
    virtual void setMainColor(eng::Color3B color) { main_ = color; }
    virtual eng::Color3B getShadowColor() const { return shadow_; }
    virtual void setShadowColor(eng::Color3B color) { shadow_ = color; }
    virtual eng::Color3B getCenterColor() const { return centre_; }
    virtual void setCenterColor(eng::Color3B color) { centre_ = color; }

private:
    eng::Color3B main_, shadow_, centre_;
};

class DoubleColorPen : public Brush {
public:
    static DoubleColorPen* create();
    DoubleColorPen() : Brush(kBrushDoubleColorPen) {}
    virtual eng::Color3B getOutsideColor() const { return outside_; }
    virtual void setOutsideColor(eng::Color3B color) { outside_ = color; }
    virtual eng::Color3B getInsideColor() const { return inside_; }
    virtual void setInsideColor(eng::Color3B color) { inside_ = color; }

private:
    eng::Color3B outside_, inside_;
};

class ChalkPen : public Brush {
public:
    static ChalkPen* create();
    ChalkPen() : Brush(kBrushChalkPen) {}
    virtual eng::Color3B getColor() const { return color_; }
    virtual void setColor(eng::Color3B color) { color_ = color; }

private:
    eng::Color3B color_;
};

class RandomColorPen : public Brush {
public:
    static RandomColorPen* create();
    RandomColorPen() : Brush(kBrushRandomColorPen) {}
};

class Stamp : public Brush {
public:
    static Stamp* create();
    Stamp() : Brush(kBrushStamp) {}
    virtual std::string getFileName() const { return fileName_; }
    virtual void setFileName(const std::string& name) { fileName_ = name; }

private:
    std::string fileName_;
};

class Eraser : public Brush {
public:
    static Eraser* create();
    Eraser() : Brush(kBrushEraser) {}
};

}  // namespace BriselDraw
