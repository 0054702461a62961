#pragma once
// Free space of a bin that can grow, kept as maximal free rectangles: a new
// box goes where it leaves the shortest side over (best short side fit), and
// every free rectangle it overlaps is cut into the pieces around it.
//
// Boxes can leave again (the texture cache's pictures come and go with the
// screens, a label's text is packed anew each time it changes): the freed
// box goes back into the list at once, merged with free neighbours of the
// same span. Freed boxes are not maximal, so when the list grows well past
// the number of boxes it is made again from the boxes held (and once the
// bin holds nothing it starts over whole): each change costs a walk of the
// list, never a comparison of every pair, and freed room is used again.
#include <cstddef>
#include <vector>

namespace eng {

class RectPacker {
public:
    struct Box {
        int x = 0, y = 0, width = 0, height = 0;
        int right() const { return x + width; }
        int bottom() const { return y + height; }
    };

    RectPacker(int width, int height);

    // Places a box; false (and nothing changed) when no free rectangle
    // takes it.
    bool insert(int width, int height, Box& placed);
    // A box placed earlier leaves.
    void release(const Box& box);
    // The bin becomes larger (never smaller); the new room is free.
    void grow(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }
    size_t boxCount() const { return placed_.size(); }
    const std::vector<Box>& freeRectangles() const { return free_; }

private:
    void cutAround(const Box& used);
    void rebuild();

    int width_, height_;
    std::vector<Box> placed_;  // the boxes held, to make the free list again
    std::vector<Box> free_;
};

}  // namespace eng
