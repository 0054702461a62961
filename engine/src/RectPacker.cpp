#include "eng/RectPacker.h"

#include <algorithm>
#include <climits>

namespace eng {

namespace {
bool overlaps(const RectPacker::Box& a, const RectPacker::Box& b) {
    return a.x < b.right() && b.x < a.right() && a.y < b.bottom() && b.y < a.bottom();
}
bool contains(const RectPacker::Box& outer, const RectPacker::Box& inner) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.right() <= outer.right() &&
           inner.bottom() <= outer.bottom();
}
bool same(const RectPacker::Box& a, const RectPacker::Box& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}
// Two rectangles of the same span that touch or overlap along it make one.
bool mergeInto(RectPacker::Box& a, const RectPacker::Box& b) {
    if (a.y == b.y && a.height == b.height && a.x <= b.right() && b.x <= a.right()) {
        const int x = std::min(a.x, b.x);
        a.width = std::max(a.right(), b.right()) - x;
        a.x = x;
        return true;
    }
    if (a.x == b.x && a.width == b.width && a.y <= b.bottom() && b.y <= a.bottom()) {
        const int y = std::min(a.y, b.y);
        a.height = std::max(a.bottom(), b.bottom()) - y;
        a.y = y;
        return true;
    }
    return false;
}
// The list grows past this many rectangles a box before it is made again.
constexpr size_t kFreePerBox = 3;
constexpr size_t kFreeSlack = 32;
}  // namespace

RectPacker::RectPacker(int width, int height) : width_(std::max(0, width)), height_(std::max(0, height)) {
    if (width_ > 0 && height_ > 0) free_.push_back(Box{0, 0, width_, height_});
}

bool RectPacker::insert(int width, int height, Box& placed) {
    if (width <= 0 || height <= 0) return false;
    const Box* best = nullptr;
    int bestShort = INT_MAX, bestLong = INT_MAX;
    for (const Box& f : free_) {
        if (f.width < width || f.height < height) continue;
        const int leftW = f.width - width, leftH = f.height - height;
        const int shortSide = std::min(leftW, leftH), longSide = std::max(leftW, leftH);
        if (shortSide < bestShort || (shortSide == bestShort && longSide < bestLong)) {
            best = &f;
            bestShort = shortSide;
            bestLong = longSide;
        }
    }
    if (!best) return false;
    placed = Box{best->x, best->y, width, height};
    cutAround(placed);
    placed_.push_back(placed);
    return true;
}

void RectPacker::cutAround(const Box& used) {
    // Every free rectangle the box overlaps goes, and its parts around the
    // box come in its place.
    std::vector<Box> pieces;
    for (size_t i = 0; i < free_.size();) {
        const Box f = free_[i];
        if (!overlaps(f, used)) {
            ++i;
            continue;
        }
        free_[i] = free_.back();
        free_.pop_back();
        if (used.x > f.x) pieces.push_back(Box{f.x, f.y, used.x - f.x, f.height});
        if (used.right() < f.right()) pieces.push_back(Box{used.right(), f.y, f.right() - used.right(), f.height});
        if (used.y > f.y) pieces.push_back(Box{f.x, f.y, f.width, used.y - f.y});
        if (used.bottom() < f.bottom()) pieces.push_back(Box{f.x, used.bottom(), f.width, f.bottom() - used.bottom()});
    }
    // A piece inside another rectangle adds nothing. (A rectangle kept can't
    // lie inside a piece: the piece lies inside a rectangle that was free
    // beside it, and no free rectangle holds another.)
    for (size_t i = 0; i < pieces.size(); ++i) {
        bool inside = false;
        for (const Box& f : free_)
            if (contains(f, pieces[i])) {
                inside = true;
                break;
            }
        for (size_t j = 0; j < pieces.size() && !inside; ++j)
            if (j != i && contains(pieces[j], pieces[i]) && (!same(pieces[i], pieces[j]) || j < i)) inside = true;
        if (!inside) free_.push_back(pieces[i]);
    }
}

void RectPacker::release(const Box& box) {
    if (box.width <= 0 || box.height <= 0) return;
    auto held = std::find_if(placed_.begin(), placed_.end(), [&](const Box& b) { return same(b, box); });
    if (held == placed_.end()) return;  // not one of ours: nothing changes
    *held = placed_.back();
    placed_.pop_back();
    if (placed_.empty()) {
        // Empty again: all of it is one free rectangle.
        free_.assign(1, Box{0, 0, width_, height_});
        return;
    }
    if (free_.size() > kFreePerBox * placed_.size() + kFreeSlack) {
        rebuild();
        return;
    }
    // The freed box, grown by merging with free neighbours of its span.
    Box freed = box;
    for (bool merged = true; merged;) {
        merged = false;
        for (size_t i = 0; i < free_.size(); ++i) {
            if (mergeInto(freed, free_[i])) {
                free_[i] = free_.back();
                free_.pop_back();
                merged = true;
                break;
            }
        }
    }
    for (const Box& f : free_)
        if (contains(f, freed)) return;
    free_.erase(std::remove_if(free_.begin(), free_.end(), [&](const Box& f) { return contains(freed, f); }),
                free_.end());
    free_.push_back(freed);
}

void RectPacker::rebuild() {
    free_.assign(1, Box{0, 0, width_, height_});
    for (const Box& b : placed_) cutAround(b);
}

void RectPacker::grow(int width, int height) {
    width = std::max(width, width_);
    height = std::max(height, height_);
    if (width == width_ && height == height_) return;
    width_ = width;
    height_ = height;
    // Rare (a page grows a few times at most): the free list made again
    // for the new size from the boxes held.
    rebuild();
}

}  // namespace eng
