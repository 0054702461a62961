// The atlas pages' free-space keeper: boxes never overlap and stay inside
// the bin whatever comes and goes, freed room is used again, and growing
// keeps every box where it is while the new room takes more.
#include <gtest/gtest.h>

#include <random>

#include "eng/RectPacker.h"

using eng::RectPacker;

namespace {

bool overlap(const RectPacker::Box& a, const RectPacker::Box& b) {
    return a.x < b.right() && b.x < a.right() && a.y < b.bottom() && b.y < a.bottom();
}

// Every box inside the bin, no two overlapping, and no free rectangle over
// a box (a free rectangle over a box would hand the same texels out twice).
void expectSound(const RectPacker& packer, const std::vector<RectPacker::Box>& boxes) {
    for (size_t i = 0; i < boxes.size(); ++i) {
        const RectPacker::Box& b = boxes[i];
        ASSERT_TRUE(b.x >= 0 && b.y >= 0 && b.right() <= packer.width() && b.bottom() <= packer.height())
            << "box " << i << " at " << b.x << "," << b.y << " leaves the bin";
        for (size_t j = i + 1; j < boxes.size(); ++j) ASSERT_FALSE(overlap(b, boxes[j])) << "boxes " << i << ", " << j;
        for (const RectPacker::Box& f : packer.freeRectangles())
            ASSERT_FALSE(overlap(b, f)) << "a free rectangle at " << f.x << "," << f.y << " covers box " << i;
    }
    for (const RectPacker::Box& f : packer.freeRectangles())
        ASSERT_TRUE(f.x >= 0 && f.y >= 0 && f.right() <= packer.width() && f.bottom() <= packer.height());
    EXPECT_EQ(packer.boxCount(), boxes.size());
}

// Random boxes come and go: large ones in a small bin (often full), and
// many small ones churned long enough for the free list to be made again
// from the boxes held.
TEST(RectPacker, BoxesComingAndGoingNeverOverlapAndFreedRoomIsUsedAgain) {
    struct Case {
        int bin, smallest, spread, steps;
    };
    for (const Case c : {Case{512, 4, 120, 3000}, Case{256, 2, 18, 6000}}) {
        SCOPED_TRACE(c.bin);
        std::mt19937 random(7);
        RectPacker packer(c.bin, c.bin);
        std::vector<RectPacker::Box> boxes;
        int placed = 0, refused = 0;
        for (int step = 0; step < c.steps; ++step) {
            const bool add = boxes.empty() || random() % 3 != 0;
            if (add) {
                const int w = c.smallest + int(random() % c.spread), h = c.smallest + int(random() % c.spread);
                RectPacker::Box b;
                if (packer.insert(w, h, b)) {
                    EXPECT_EQ(b.width, w);
                    EXPECT_EQ(b.height, h);
                    boxes.push_back(b);
                    ++placed;
                } else {
                    ++refused;
                }
            } else {
                const size_t i = random() % boxes.size();
                packer.release(boxes[i]);
                boxes.erase(boxes.begin() + long(i));
            }
            if (step % 50 == 0) ASSERT_NO_FATAL_FAILURE(expectSound(packer, boxes)) << "step " << step;
            ASSERT_LT(packer.freeRectangles().size(), 4 * boxes.size() + 64) << "the free list keeps growing";
        }
        ASSERT_NO_FATAL_FAILURE(expectSound(packer, boxes));
        EXPECT_GT(placed, c.steps / 3);
        EXPECT_GT(refused, 0) << "the bin was filled up at times";

        // Everything gone: the whole bin takes one box again.
        for (const RectPacker::Box& b : boxes) packer.release(b);
        RectPacker::Box whole;
        EXPECT_TRUE(packer.insert(c.bin, c.bin, whole));
        EXPECT_EQ(whole.x, 0);
        EXPECT_EQ(whole.y, 0);
    }
}

TEST(RectPacker, NeighboursFreedTogetherTakeABoxAsLargeAsBoth) {
    RectPacker packer(100, 50);
    RectPacker::Box left, right, keep, wide;
    ASSERT_TRUE(packer.insert(40, 50, left));
    ASSERT_TRUE(packer.insert(40, 50, right));
    ASSERT_TRUE(packer.insert(20, 50, keep));
    EXPECT_FALSE(packer.insert(1, 1, wide)) << "the bin is full";
    packer.release(left);
    packer.release(right);
    ASSERT_TRUE(packer.insert(80, 50, wide)) << "the two freed boxes merge into one";
    ASSERT_NO_FATAL_FAILURE(expectSound(packer, {keep, wide}));
}

TEST(RectPacker, GrowingKeepsTheBoxesAndAddsRoom) {
    RectPacker packer(64, 64);
    std::vector<RectPacker::Box> boxes;
    RectPacker::Box b;
    while (packer.insert(16, 16, b)) boxes.push_back(b);
    ASSERT_EQ(boxes.size(), 16u);
    const std::vector<RectPacker::Box> before = boxes;

    packer.grow(128, 64);
    for (int i = 0; i < 16; ++i) {
        ASSERT_TRUE(packer.insert(16, 16, b)) << "box " << i << " in the new half";
        EXPECT_GE(b.x, 64);
        boxes.push_back(b);
    }
    EXPECT_FALSE(packer.insert(16, 16, b));
    packer.grow(128, 128);
    ASSERT_TRUE(packer.insert(128, 64, b)) << "the new bottom strip spans the whole width";
    boxes.push_back(b);
    ASSERT_NO_FATAL_FAILURE(expectSound(packer, boxes));
    for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(boxes[i].x, before[i].x);

    // A free rectangle that reached the old edge reaches the new one: a box
    // wider than the new strip alone fits across it.
    RectPacker strip(64, 64);
    RectPacker::Box top;
    ASSERT_TRUE(strip.insert(64, 32, top));
    strip.grow(96, 64);
    ASSERT_TRUE(strip.insert(96, 32, b));
    EXPECT_EQ(b.y, 32);

    // Smaller never: the size stays.
    strip.grow(10, 10);
    EXPECT_EQ(strip.width(), 96);
    EXPECT_EQ(strip.height(), 64);
}

TEST(RectPacker, NonsenseSizesArePlacedNowhere) {
    RectPacker packer(32, 32);
    RectPacker::Box b;
    for (auto [w, h] : {std::pair{0, 4}, {4, 0}, {-3, 4}, {33, 1}, {1, 33}}) EXPECT_FALSE(packer.insert(w, h, b)) << w << " x " << h;
    EXPECT_EQ(packer.boxCount(), 0u);
    packer.release(RectPacker::Box{0, 0, 0, 0});  // nothing placed: nothing changes
    EXPECT_TRUE(packer.insert(32, 32, b));
    packer.release(RectPacker::Box{0, 0, 8, 8});  // not a box it placed: still full
    EXPECT_EQ(packer.boxCount(), 1u);
    RectPacker::Box other;
    EXPECT_FALSE(packer.insert(8, 8, other));
    RectPacker empty(0, 0);
    EXPECT_FALSE(empty.insert(1, 1, b));
    empty.grow(8, 8);
    EXPECT_TRUE(empty.insert(8, 8, b));
}

}  // namespace
