#pragma once

#include "imaging/bitmap.h"

#include <QSize>

namespace corvane {

// A transparent picture in memory taken straight from the system, which
// hands it out zeroed and maps it page by page as it is first touched, so
// that a picture never drawn on (the blank cover) or drawn on in part (the
// avatar frame) costs only the pages used. Each page mapped on its own costs
// more than clearing it, several times more in a virtual machine; a picture
// drawn all over at once (`drawnAllOver`, a flattened stack) has its pages
// mapped in one go, a large one in 2 MiB pages where the system offers them
// (see page_memory.h): writing 48 MB of 4 KiB pages mapped ahead measured
// 25 times slower than the same in large pages. A smaller one drawn all over
// comes from the heap, whose pages are mapped already where they held a
// picture freed before (and which the designer keeps in large pages).
Bitmap zeroedBitmap(QSize size, bool drawnAllOver);

} // namespace corvane
