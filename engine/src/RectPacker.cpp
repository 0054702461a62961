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
    ++boxes_;
    return true;
}

void RectPacker::cutAround(const Box& used) {
    std::vector<Box> pieces;
    for (auto it = free_.begin(); it != free_.end();) {
        const Box f = *it;
        if (!overlaps(f, used)) {
            ++it;
            continue;
        }
        it = free_.erase(it);
        if (used.x > f.x) pieces.push_back(Box{f.x, f.y, used.x - f.x, f.height});
        if (used.right() < f.right()) pieces.push_back(Box{used.right(), f.y, f.right() - used.right(), f.height});
        if (used.y > f.y) pieces.push_back(Box{f.x, f.y, f.width, used.y - f.y});
        if (used.bottom() < f.bottom()) pieces.push_back(Box{f.x, used.bottom(), f.width, f.bottom() - used.bottom()});
    }
    free_.insert(free_.end(), pieces.begin(), pieces.end());
    dropContained();
}

void RectPacker::release(const Box& box) {
    if (box.width <= 0 || box.height <= 0) return;
    if (boxes_ > 0) --boxes_;
    if (boxes_ == 0) {
        // Empty again: all of it is one free rectangle.
        free_.assign(1, Box{0, 0, width_, height_});
        return;
    }
    Box b = box;
    b.x = std::max(0, b.x);
    b.y = std::max(0, b.y);
    b.width = std::min(b.right(), width_) - b.x;
    b.height = std::min(b.bottom(), height_) - b.y;
    if (b.width <= 0 || b.height <= 0) return;
    free_.push_back(b);
    mergeNeighbours();
    dropContained();
}

void RectPacker::mergeNeighbours() {
    // Two free rectangles with the same span that touch or overlap along it
    // are one rectangle; repeat until nothing merges.
    bool merged = true;
    while (merged) {
        merged = false;
        for (size_t i = 0; i < free_.size() && !merged; ++i) {
            for (size_t j = i + 1; j < free_.size() && !merged; ++j) {
                Box& a = free_[i];
                const Box& b = free_[j];
                if (a.y == b.y && a.height == b.height && a.x <= b.right() && b.x <= a.right()) {
                    const int x = std::min(a.x, b.x);
                    a.width = std::max(a.right(), b.right()) - x;
                    a.x = x;
                    merged = true;
                } else if (a.x == b.x && a.width == b.width && a.y <= b.bottom() && b.y <= a.bottom()) {
                    const int y = std::min(a.y, b.y);
                    a.height = std::max(a.bottom(), b.bottom()) - y;
                    a.y = y;
                    merged = true;
                }
                if (merged) free_.erase(free_.begin() + static_cast<long>(j));
            }
        }
    }
}

void RectPacker::grow(int width, int height) {
    width = std::max(width, width_);
    height = std::max(height, height_);
    if (width == width_ && height == height_) return;
    if (width_ == 0 || height_ == 0) {
        width_ = width;
        height_ = height;
        free_.assign(1, Box{0, 0, width_, height_});
        boxes_ = 0;
        return;
    }
    // Rectangles that reached the old edge now reach the new one; the new
    // strips are free rectangles of their own.
    if (width > width_) {
        for (Box& f : free_)
            if (f.right() == width_) f.width = width - f.x;
        free_.push_back(Box{width_, 0, width - width_, height_});
        width_ = width;
    }
    if (height > height_) {
        for (Box& f : free_)
            if (f.bottom() == height_) f.height = height - f.y;
        free_.push_back(Box{0, height_, width_, height - height_});
        height_ = height;
    }
    mergeNeighbours();
    dropContained();
}

void RectPacker::dropContained() {
    for (size_t i = 0; i < free_.size(); ++i) {
        for (size_t j = i + 1; j < free_.size();) {
            if (contains(free_[i], free_[j])) {
                free_.erase(free_.begin() + static_cast<long>(j));
            } else if (contains(free_[j], free_[i])) {
                free_.erase(free_.begin() + static_cast<long>(i));
                j = i + 1;
            } else {
                ++j;
            }
        }
    }
}

}  // namespace eng
