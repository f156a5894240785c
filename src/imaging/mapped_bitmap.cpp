#include "imaging/mapped_bitmap.h"

#include "imaging/page_memory.h"

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace corvane {

Bitmap zeroedBitmap(QSize size, bool drawnAllOver)
{
    const qsizetype bytesPerLine = qsizetype(size.width()) * qsizetype(sizeof(Pixel));
    const size_t bytes = size_t(bytesPerLine) * size_t(std::max(0, size.height()));
    if (size.isEmpty())
        return Bitmap();
    if (drawnAllOver && bytes >= kLargeBlockBytes) {
        PageBlock block(bytes);
        if (!block.isZeroed())
            std::memset(block.data(), 0, bytes);
        return std::move(block).toBitmap(size.width(), size.height());
    }
    // A smaller one drawn all over comes from the heap, which has it mapped
    // already where it holds memory freed before (and where the program
    // keeps its heap in large pages, a whole picture costs a fault or two).
    if (drawnAllOver)
        return Bitmap(size.width(), size.height());
#ifdef Q_OS_LINUX
    void* mapped = mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped != MAP_FAILED) {
        struct Mapping {
            void* address;
            size_t length;
        };
        return Bitmap(QImage(
            static_cast<uchar*>(mapped), size.width(), size.height(), bytesPerLine, QImage::Format_ARGB32,
            [](void* info) {
                const auto* m = static_cast<Mapping*>(info);
                munmap(m->address, m->length);
                delete m;
            },
            new Mapping{mapped, bytes}));
    }
#endif
    void* memory = std::calloc(size_t(size.height()), size_t(bytesPerLine));
    if (!memory)
        return Bitmap(size.width(), size.height());
    return Bitmap(QImage(static_cast<uchar*>(memory), size.width(), size.height(), bytesPerLine,
                         QImage::Format_ARGB32, [](void* m) { std::free(m); }, memory));
}

} // namespace corvane
