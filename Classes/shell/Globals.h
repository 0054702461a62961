#pragma once
// Program-wide layout globals.
#include "eng/Types.h"

// The layout size every screen places its layers against (320 x 480 points).
extern eng::Size kSizeDevice;
// The mini-games' copy of it, taken after the design size is settled.
extern eng::Size kMiniGameSizeDevice;
// The global picture scale factor: 1.0 before start-up, 0.5 after.
extern float sizeScale;

// The colouring book's layout scale: every length the book lays out is
// multiplied by it. 1.0 from the start and never written; it is not
// `sizeScale`, which the other screens use for their pictures.
struct QNConstant {
    static float s_scale;
};
