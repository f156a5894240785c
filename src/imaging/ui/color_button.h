#pragma once
// Moved: colour buttons are shared by every window folder.
#include "ui/color_button.h"
