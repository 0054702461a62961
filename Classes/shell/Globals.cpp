/*
 * Defines the layout globals with the values they hold before start-up.
 */
#include "shell/Globals.h"

eng::Size kSizeDevice(320, 480);
eng::Size kMiniGameSizeDevice(320, 480);
float sizeScale = 1.0f;

float QNConstant::s_scale = 1.0f;
