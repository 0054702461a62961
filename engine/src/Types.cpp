/*
 * Defines the shared colour and blend constants and the geometry behind rectangles and 2D affine
 * transforms. Rectangles are rebuilt from their extreme edges, and transforms are plain values, so
 * each operation returns a new one and leaves its operands alone.
 */
#include "eng/Types.h"

#include <algorithm>

namespace eng {

const Color3B Color3B::WHITE{255, 255, 255};
const Color3B Color3B::BLACK{0, 0, 0};
const Color3B Color3B::RED{255, 0, 0};
const Color3B Color3B::GREEN{0, 255, 0};
const Color3B Color3B::BLUE{0, 0, 255};
const Color3B Color3B::YELLOW{255, 255, 0};
const Color3B Color3B::GRAY{166, 166, 166};

// A source factor of one suits colours already multiplied by their alpha; multiplying again would
// darken translucent edges.
const BlendFunc BlendFunc::PREMULTIPLIED{kBlendOne, kBlendOneMinusSrcAlpha};
const BlendFunc BlendFunc::ADDITIVE{kBlendOne, kBlendOne};

Rect Rect::unionWith(const Rect& r) const {
    float minX = std::min(getMinX(), r.getMinX());
    float minY = std::min(getMinY(), r.getMinY());
    float maxX = std::max(getMaxX(), r.getMaxX());
    float maxY = std::max(getMaxY(), r.getMaxY());
    // The size comes from the outer edges, so gaps are included: (0,0,2,2) with (5,1,1,4) gives
    // (0,0,6,5). A zero-sized rectangle still stretches the result to its position.
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

AffineTransform AffineTransform::rotationClockwise(float degrees) {
    // Clockwise with y up is a negative mathematical angle.
    double rad = -static_cast<double>(degrees) * M_PI / 180.0;
    float cs = static_cast<float>(std::cos(rad));
    float sn = static_cast<float>(std::sin(rad));
    AffineTransform t;
    // For 90 degrees the angle is -π/2, giving a=0, b=-1, c=1, d=0, up to rounding.
    t.a = cs;
    t.b = sn;
    t.c = -sn;
    t.d = cs;
    return t;
}

Rect AffineTransform::applyToRect(const Rect& r) const {
    // All four corners are needed because rotation or a negative scale can make any of them the
    // extreme one. The result is the upright bounding box, so a unit square turned by 45 degrees
    // grows to about 1.414 a side.
    Vec2 p[4] = {apply({r.getMinX(), r.getMinY()}), apply({r.getMaxX(), r.getMinY()}),
                 apply({r.getMinX(), r.getMaxY()}), apply({r.getMaxX(), r.getMaxY()})};
    float minX = p[0].x, maxX = p[0].x, minY = p[0].y, maxY = p[0].y;
    for (const Vec2& q : p) {
        minX = std::min(minX, q.x);
        maxX = std::max(maxX, q.x);
        minY = std::min(minY, q.y);
        maxY = std::max(maxY, q.y);
    }
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

AffineTransform AffineTransform::inverse() const {
    double det = static_cast<double>(a) * d - static_cast<double>(b) * c;
    // A transform that flattens the plane has no inverse and yields a default-constructed one;
    // only an exact zero is caught.
    if (det == 0) return {};
    double inv = 1.0 / det;
    AffineTransform r;
    r.a = static_cast<float>(d * inv);
    r.b = static_cast<float>(-b * inv);
    r.c = static_cast<float>(-c * inv);
    r.d = static_cast<float>(a * inv);
    // The offset is undone through the inverted matrix: a=2, d=4, tx=6, ty=8 with b=c=0 gives
    // a=0.5, d=0.25, tx=-3, ty=-2.
    r.tx = static_cast<float>((c * static_cast<double>(ty) - d * static_cast<double>(tx)) * inv);
    r.ty = static_cast<float>((b * static_cast<double>(tx) - a * static_cast<double>(ty)) * inv);
    return r;
}

}  // namespace eng
