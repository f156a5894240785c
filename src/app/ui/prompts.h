#pragma once
// Moved: the prompts are shared by every window folder.
#include "ui/prompts.h"
