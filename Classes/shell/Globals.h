#pragma once
// Program-wide layout globals.
#include "eng/Types.h"

// The layout size every screen places its layers against (320 x 480 points).
extern eng::Size kSizeDevice;
// The mini-games' copy of it, taken after the design size is settled.
extern eng::Size kMiniGameSizeDevice;
// The global picture scale factor: 1.0 before start-up, 0.5 after.
extern float sizeScale;
