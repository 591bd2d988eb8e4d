/*
 * Finds the whole pages inside a byte range and asks the kernel to fault them in for writing.
 */
#include "core/util/memory_pages.h"

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace quorvel::memorypages {

size_t pageBytes()
{
#if defined(__linux__)
    static const auto page = size_t(::sysconf(_SC_PAGESIZE));
    return page;
#else
    return 4096;
#endif
}

Span wholePagesIn(std::uintptr_t address, size_t size)
{
    const auto page = uintptr_t(pageBytes());
    // Rounds the start up and the end down; the masks need a power-of-two page. With 4096-byte
    // pages, address 5000 and size 10000 give 8192 to 12288, one page.
    const uintptr_t begin = (address + page - 1) & ~(page - 1);
    const uintptr_t end = (address + size) & ~(page - 1);
    if (end <= begin)
        return {};
    return {reinterpret_cast<char*>(begin), size_t(end - begin)};
}

bool populateForWriting(Span span)
{
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
    return span.length > 0 && ::madvise(span.begin, span.length, MADV_POPULATE_WRITE) == 0;
#else
    (void)span;
    return false;
#endif
}

} // namespace quorvel::memorypages
