#pragma once

// Memory for large pictures and buffers that are written all over at once.
//
// Memory the system maps page by page as it is first touched costs more than
// writing it: each 4 KiB page costs a fault, several microseconds in a virtual
// machine, a third of a second for the pixels of a 6000 x 4000 photo. Blocks
// of at least kLargeBlockBytes are therefore taken straight from the system,
// in 2 MiB pages where it offers them, with all their pages mapped in one go;
// smaller ones come from the heap.

#include "imaging/bitmap.h"

#include <cstddef>
#include <cstdint>

namespace corvane {

constexpr size_t kLargeBlockBytes = size_t(8) << 20;

// A block of memory owned by this object; its content is undefined.
class PageBlock {
public:
    PageBlock() = default;
    // Throws std::bad_alloc when memory runs out.
    explicit PageBlock(size_t bytes);
    // With `mapNow` false, a large block's pages are mapped only as they are
    // first touched.
    PageBlock(size_t bytes, bool mapNow);
    PageBlock(PageBlock&& other) noexcept;
    PageBlock& operator=(PageBlock&& other) noexcept;
    PageBlock(const PageBlock&) = delete;
    PageBlock& operator=(const PageBlock&) = delete;
    ~PageBlock();

    uint8_t* data() const { return static_cast<uint8_t*>(m_data); }
    size_t size() const { return m_size; }
    // Whether the block was taken straight from the system, which hands it
    // out zeroed.
    bool isZeroed() const { return m_mappedLength != 0; }

    // A picture over the first width x height pixels of the block (which must
    // hold them), owning it from now on: this object is left empty.
    Bitmap toBitmap(int width, int height) &&;

private:
    void release();

    void* m_data = nullptr;
    size_t m_size = 0;
    size_t m_mappedLength = 0; // 0: from the heap
};

// A picture of the given size whose pixels the caller is about to write all
// over (their content is undefined until then), in memory taken as above;
// `scratchBytes` more lie after its last row for the caller's own use while
// it fills the picture. Throws std::bad_alloc when memory runs out.
Bitmap bitmapForOverwrite(int width, int height, size_t scratchBytes = 0);

// The same, but the memory is mapped only as rows are written: for decoders
// of data from outside, whose memory touched must grow with the data there,
// not with the size a header claims.
Bitmap bitmapMappedAsWritten(int width, int height);

// Asks the system to back the part of [data, data + bytes) that covers whole
// 2 MiB pages with such pages as it is touched: for a large buffer allocated
// elsewhere (a QByteArray about to be filled). Only a hint; does nothing for
// small buffers or where the system has no such pages.
void preferLargePages(void* data, size_t bytes);

} // namespace corvane
