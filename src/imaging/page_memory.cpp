/*
 * Allocates memory blocks in one of two ways. On Linux, blocks of at least kLargeBlockBytes are
 * mapped straight from the system, aligned to 2 MiB and hinted toward large pages; other blocks
 * come from malloc. m_mappedLength records which way was used, and both release() and the cleanup
 * that toBitmap hands to QImage choose munmap or free from it. toBitmap passes ownership to the
 * picture and empties the block, so the memory is freed once, by the image's cleanup.
 */
#include "imaging/page_memory.h"

#include <cstdlib>
#include <new>
#include <utility>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace corvane {

namespace {

constexpr size_t kLargePage = size_t(2) << 20;

size_t roundUp(size_t n, size_t to)
{
    return (n + to - 1) / to * to;
}

struct Mapping {
    void* address;
    size_t length;
};

void unmap(void* address, size_t length)
{
#if defined(__linux__)
    munmap(address, length);
#else
    Q_UNUSED(address);
    Q_UNUSED(length);
#endif
}

} // namespace

PageBlock::PageBlock(size_t bytes) : PageBlock(bytes, true) {}

PageBlock::PageBlock(size_t bytes, bool mapNow)
{
#if defined(__linux__)
    // The upper bound keeps the rounding and the extra large page from overflowing size_t.
    if (bytes >= kLargeBlockBytes && bytes <= SIZE_MAX - 2 * kLargePage) {
        // Reserve a large page more than needed and keep the part that starts
        // on a large page boundary.
        const size_t used = roundUp(bytes, kLargePage);
        const size_t reserved = used + kLargePage;
        void* p = mmap(nullptr, reserved, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED)
            throw std::bad_alloc();
        const uintptr_t base = uintptr_t(p);
        // Example: for 9 MiB, used is 10 MiB and reserved is 12 MiB. If the mapping starts 1 MiB
        // past a boundary, start moves up 1 MiB; that 1 MiB head and the 12 - 1 - 10 = 1 MiB tail
        // are unmapped.
        const uintptr_t start = (base + kLargePage - 1) & ~uintptr_t(kLargePage - 1);
        if (start > base)
            munmap(p, start - base);
        if (const size_t tail = reserved - (start - base) - used)
            munmap(reinterpret_cast<void*>(start + used), tail);
        m_data = reinterpret_cast<void*>(start);
        m_size = bytes;
        m_mappedLength = used;
        // This is only a hint; its result is ignored.
        madvise(m_data, used, MADV_HUGEPAGE);
#ifdef MADV_POPULATE_WRITE
        // Where the system does not know this, pages are mapped as touched.
        if (mapNow)
            madvise(m_data, used, MADV_POPULATE_WRITE);
#endif
        return;
    }
#endif
    // Asking for at least one byte keeps a zero-size request from getting a null pointer and
    // throwing.
    m_data = std::malloc(bytes ? bytes : 1);
    if (!m_data)
        throw std::bad_alloc();
    m_size = bytes;
}

PageBlock::PageBlock(PageBlock&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr)), m_size(std::exchange(other.m_size, 0)),
      m_mappedLength(std::exchange(other.m_mappedLength, 0))
{
}

PageBlock& PageBlock::operator=(PageBlock&& other) noexcept
{
    if (this != &other) {
        release();
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
        m_mappedLength = std::exchange(other.m_mappedLength, 0);
    }
    return *this;
}

PageBlock::~PageBlock()
{
    release();
}

// Heap blocks and moved-from blocks (null data) take the free branch; free does nothing on null.
void PageBlock::release()
{
    if (m_mappedLength)
        unmap(m_data, m_mappedLength);
    else
        std::free(m_data);
    m_data = nullptr;
    m_size = m_mappedLength = 0;
}

Bitmap PageBlock::toBitmap(int width, int height) &&
{
    const qsizetype bytesPerLine = qsizetype(width) * qsizetype(sizeof(Pixel));
    QImageCleanupFunction cleanup;
    void* info;
    if (m_mappedLength) {
        cleanup = [](void* i) {
            const auto* m = static_cast<Mapping*>(i);
            unmap(m->address, m->length);
            delete m;
        };
        // munmap needs the length as well as the address, so a small heap record carries both to
        // the cleanup; heap memory needs only its pointer.
        info = new Mapping{m_data, m_mappedLength};
    } else {
        cleanup = [](void* i) { std::free(i); };
        info = m_data;
    }
    QImage image(data(), width, height, bytesPerLine, QImage::Format_ARGB32, cleanup, info);
    // The fields are cleared without releasing, because the image's cleanup now owns the memory.
    m_data = nullptr;
    m_size = m_mappedLength = 0;
    return Bitmap(std::move(image));
}

Bitmap bitmapForOverwrite(int width, int height, size_t scratchBytes)
{
    if (width <= 0 || height <= 0)
        return {};
    const size_t pixels = size_t(width) * size_t(height) * sizeof(Pixel);
    // The scratch bytes count toward the block size, so together with the pixels they decide
    // whether the block is mapped.
    return PageBlock(pixels + scratchBytes).toBitmap(width, height);
}

Bitmap bitmapMappedAsWritten(int width, int height)
{
    if (width <= 0 || height <= 0)
        return {};
    return PageBlock(size_t(width) * size_t(height) * sizeof(Pixel), false).toBitmap(width, height);
}

void preferLargePages(void* data, size_t bytes)
{
#if defined(__linux__)
    if (bytes < kLargeBlockBytes)
        return;
    // begin rounds up and end rounds down, so only whole 2 MiB pages inside the buffer get the
    // hint. A 9 MiB buffer starting 1 MiB past a boundary is hinted from +2 MiB to +10 MiB.
    const uintptr_t begin = (uintptr_t(data) + kLargePage - 1) & ~uintptr_t(kLargePage - 1);
    const uintptr_t end = (uintptr_t(data) + bytes) & ~uintptr_t(kLargePage - 1);
    if (end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
    Q_UNUSED(data);
    Q_UNUSED(bytes);
#endif
}

} // namespace corvane
