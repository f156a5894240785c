#pragma once
// Moved: saving and opening templates needs the document.
#include "app/template_io.h"
