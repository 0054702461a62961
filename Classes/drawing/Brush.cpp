/*
 * Makes brushes through one shared template: a new brush goes into the autorelease pool, so
 * whoever keeps it must retain it, and a failed allocation comes back as null.
 */
#include "drawing/Brush.h"

#include <new>

namespace BriselDraw {

namespace {
template <class T>
T* made() {
    T* brush = new (std::nothrow) T();
    if (brush) brush->autorelease();
    return brush;
}
}  // namespace

NormalPen* NormalPen::create() { return made<NormalPen>(); }
LightPen* LightPen::create() { return made<LightPen>(); }
DoubleColorPen* DoubleColorPen::create() { return made<DoubleColorPen>(); }
ChalkPen* ChalkPen::create() { return made<ChalkPen>(); }
RandomColorPen* RandomColorPen::create() { return made<RandomColorPen>(); }
Stamp* Stamp::create() { return made<Stamp>(); }
Eraser* Eraser::create() { return made<Eraser>(); }

}  // namespace BriselDraw
