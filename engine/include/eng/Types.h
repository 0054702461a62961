/*
 * Small plain structs for geometry, colour and blending, passed by value and holding no pointers
 * or shared state. Points and sizes combine into rectangles, and transforms act on all of these:
 * apply() moves a point, applyToVector() a direction and applyToRect() a box, while operator*
 * chains transforms so that a parent's can be put in front of a child's. Comparisons are exact,
 * field by field, except Vec2::fuzzyEquals. Default values are usable as they stand: zero
 * geometry, opaque white, the identity transform and premultiplied blending.
 */
#pragma once
// Basic value types: points, sizes, rectangles, colours, 2D affine transforms
// and blend functions. Units are points; origin bottom-left, y up; angles in
// degrees, clockwise positive.
#include <cmath>
#include <cstdint>

namespace eng {

struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vec2 operator+(const Vec2& o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(const Vec2& o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    Vec2& operator+=(const Vec2& o) { x += o.x; y += o.y; return *this; }
    Vec2& operator-=(const Vec2& o) { x -= o.x; y -= o.y; return *this; }
    Vec2& operator*=(float s) { x *= s; y *= s; return *this; }
    constexpr bool operator==(const Vec2& o) const { return x == o.x && y == o.y; }
    constexpr bool operator!=(const Vec2& o) const { return !(*this == o); }
    float length() const { return std::sqrt(x * x + y * y); }
    float lengthSquared() const { return x * x + y * y; }
    float distance(const Vec2& o) const { return (*this - o).length(); }
    float dot(const Vec2& o) const { return x * o.x + y * o.y; }
    // The length test keeps a zero vector from being divided by zero: it comes back as (0, 0), so
    // the result has length 1 or 0. For example (3, 4) has length 5 and gives (0.6, 0.8).
    Vec2 normalized() const { float l = length(); return l > 0 ? Vec2{x / l, y / l} : Vec2{}; }
    // Tests each axis on its own, so the tolerance is a square and not a circle: with eps 1, (0,
    // 0) and (1, 1) match although they are about 1.41 apart.
    bool fuzzyEquals(const Vec2& o, float eps) const { return std::fabs(x - o.x) <= eps && std::fabs(y - o.y) <= eps; }
};
using Point = Vec2;

struct Size {
    float width = 0, height = 0;
    constexpr Size() = default;
    constexpr Size(float w, float h) : width(w), height(h) {}
    constexpr Size operator*(float s) const { return {width * s, height * s}; }
    constexpr bool operator==(const Size& o) const { return width == o.width && height == o.height; }
    constexpr bool operator!=(const Size& o) const { return !(*this == o); }
};

// Nothing normalises the size. With a negative width getMaxX() lies left of getMinX(), so callers
// must pass sizes of zero or more for the edge getters to mean what they say.
struct Rect {
    Vec2 origin;
    Size size;
    constexpr Rect() = default;
    constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
    constexpr Rect(Vec2 o, Size s) : origin(o), size(s) {}
    float getMinX() const { return origin.x; }
    float getMaxX() const { return origin.x + size.width; }
    float getMidX() const { return origin.x + size.width * 0.5f; }
    float getMinY() const { return origin.y; }
    float getMaxY() const { return origin.y + size.height; }
    float getMidY() const { return origin.y + size.height * 0.5f; }
    // Edges are inside. A rectangle of zero width or height contains nothing.
    bool containsPoint(const Vec2& p) const {
        // Needed because the comparisons below include the edges: without it a zero-size rectangle
        // would still contain its own origin.
        if (size.width <= 0 || size.height <= 0) return false;
        return p.x >= getMinX() && p.x <= getMaxX() && p.y >= getMinY() && p.y <= getMaxY();
    }
    // Touching edges count as intersecting.
    bool intersectsRect(const Rect& r) const {
        // Negates the four ways to lie apart. Spans 0..10 and 10..20 meet, as 10 < 10 is false.
        // Unlike containsPoint there is no test for empty sizes, so a zero-size rectangle inside
        // another one intersects it.
        return !(getMaxX() < r.getMinX() || r.getMaxX() < getMinX() || getMaxY() < r.getMinY() ||
                 r.getMaxY() < getMinY());
    }
    Rect unionWith(const Rect& r) const;
    constexpr bool operator==(const Rect& o) const { return origin == o.origin && size == o.size; }
    constexpr bool operator!=(const Rect& o) const { return !(*this == o); }
};

struct Color3B {
    uint8_t r = 255, g = 255, b = 255;
    constexpr Color3B() = default;
    constexpr Color3B(uint8_t r_, uint8_t g_, uint8_t b_) : r(r_), g(g_), b(b_) {}
    constexpr bool operator==(const Color3B& o) const { return r == o.r && g == o.g && b == o.b; }
    constexpr bool operator!=(const Color3B& o) const { return !(*this == o); }
    static const Color3B WHITE, BLACK, RED, GREEN, BLUE, YELLOW, GRAY;
};

struct Color4B {
    uint8_t r = 255, g = 255, b = 255, a = 255;
    constexpr Color4B() = default;
    constexpr Color4B(uint8_t r_, uint8_t g_, uint8_t b_, uint8_t a_) : r(r_), g(g_), b(b_), a(a_) {}
    constexpr bool operator==(const Color4B& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

struct Color4F {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr Color4F() = default;
    constexpr Color4F(float r_, float g_, float b_, float a_) : r(r_), g(g_), b(b_), a(a_) {}
};

// 2D affine transform: x' = a*x + c*y + tx, y' = b*x + d*y + ty.
struct AffineTransform {
    // (a, b) is where the unit x axis lands and (c, d) where the unit y axis lands; (tx, ty) is
    // where the origin goes.
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    static constexpr AffineTransform identity() { return {}; }
    static AffineTransform translation(float x, float y) { AffineTransform t; t.tx = x; t.ty = y; return t; }
    static AffineTransform scaling(float sx, float sy) { AffineTransform t; t.a = sx; t.d = sy; return t; }
    // Clockwise rotation by `degrees` (y up).
    static AffineTransform rotationClockwise(float degrees);
    Vec2 apply(const Vec2& p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // Leaves out tx and ty, since a direction or a distance moved must not shift with the origin.
    Vec2 applyToVector(const Vec2& v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
    Rect applyToRect(const Rect& r) const;  // axis-aligned bounds of the transformed rectangle
    // this * other: apply `other` first, then this.
    AffineTransform operator*(const AffineTransform& o) const {
        // Order matters: translation(10, 0) * scaling(2, 2) takes (1, 1) to (12, 2), while
        // scaling(2, 2) * translation(10, 0) takes it to (22, 2).
        return {a * o.a + c * o.b, b * o.a + d * o.b, a * o.c + c * o.d, b * o.c + d * o.d, a * o.tx + c * o.ty + tx,
                b * o.tx + d * o.ty + ty};
    }
    // The identity fallback does not undo the transform, so a caller that must tell the cases
    // apart should check determinant() first.
    AffineTransform inverse() const;  // identity when there is none (a node at scale 0)
    // Zero when the transform squashes the plane (scale 0 on some axis).
    double determinant() const { return static_cast<double>(a) * d - static_cast<double>(b) * c; }
    // Exact comparison: a product that is the identity only up to rounding answers false.
    bool isIdentity() const { return a == 1 && b == 0 && c == 0 && d == 1 && tx == 0 && ty == 0; }
};

// GL blend factor values (so headers need no GL include).
enum : uint32_t {
    kBlendZero = 0,
    kBlendOne = 1,
    kBlendSrcColor = 0x0300,
    kBlendOneMinusSrcColor = 0x0301,
    kBlendSrcAlpha = 0x0302,
    kBlendOneMinusSrcAlpha = 0x0303,
    kBlendDstAlpha = 0x0304,
    kBlendOneMinusDstAlpha = 0x0305,
    kBlendDstColor = 0x0306,
    kBlendOneMinusDstColor = 0x0307,
};

struct BlendFunc {
    // Colours already carry their alpha, so the source factor is ONE. Half-transparent white is
    // stored as 0.5 and adds 0.5 over black; a factor of SRC_ALPHA would apply alpha twice and
    // give 0.25.
    uint32_t src = kBlendOne;
    uint32_t dst = kBlendOneMinusSrcAlpha;
    constexpr bool operator==(const BlendFunc& o) const { return src == o.src && dst == o.dst; }
    constexpr bool operator!=(const BlendFunc& o) const { return !(*this == o); }
    static const BlendFunc PREMULTIPLIED;  // (ONE, ONE_MINUS_SRC_ALPHA), the default everywhere
    static const BlendFunc ADDITIVE;       // (SRC_ALPHA, ONE) on premultiplied data: (ONE, ONE)
};

}  // namespace eng
