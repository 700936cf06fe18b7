#include "display/LargeImage.h"

#include <sys/mman.h>

#include <cstdint>

namespace {
constexpr size_t HugePage = size_t(2) << 20;
#if defined(__linux__) && !defined(MADV_POPULATE_WRITE)
constexpr int MADV_POPULATE_WRITE = 23;
#endif
} // namespace

namespace LargeImage {

QImage make(QSize size, QImage::Format format, bool prefault)
{
    if (size.isEmpty() || QImage::toPixelFormat(format).bitsPerPixel() != 32)
        return QImage(size, format);
    const qsizetype bytesPerLine = qsizetype(size.width()) * 4;
    const size_t bytes = size_t(bytesPerLine) * size_t(size.height());
    if (bytes < HugePage)
        return QImage(size, format);
    // Mapped a huge page longer, then trimmed to start on one: only whole huge pages
    // inside the mapping become huge, so the start decides how many do.
    const size_t mapped = bytes + HugePage;
    void* raw = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        return QImage(size, format);
    auto* base = static_cast<uchar*>(raw);
    auto* start = reinterpret_cast<uchar*>((reinterpret_cast<uintptr_t>(base) + HugePage - 1) & ~(HugePage - 1));
    const size_t head = size_t(start - base);
    if (head > 0)
        ::munmap(base, head);
    const size_t length = (bytes + 4095) & ~size_t(4095);
    if (mapped - head > length)
        ::munmap(start + length, mapped - head - length);
#ifdef __linux__
    ::madvise(start, length, MADV_HUGEPAGE);
    if (prefault)
        ::madvise(start, length, MADV_POPULATE_WRITE); // where it is unknown the first draw touches it
#else
    (void)prefault;
#endif
    struct Mapping {
        void* at;
        size_t bytes;
    };
    return QImage(
        start, size.width(), size.height(), bytesPerLine, format,
        [](void* info) {
            auto* m = static_cast<Mapping*>(info);
            ::munmap(m->at, m->bytes);
            delete m;
        },
        new Mapping{start, length});
}

} // namespace LargeImage
