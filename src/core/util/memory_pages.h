#pragma once

#include <cstddef>
#include <cstdint>

namespace quorvel::memorypages {

// The size of a page of memory.
size_t pageBytes();

// The whole pages of memory that lie inside the range of `size` bytes at `address` (an empty span when
// there are none).
struct Span {
    char* begin = nullptr;
    size_t length = 0;
};
Span wholePagesIn(std::uintptr_t address, size_t size);

// Takes the pages of `span` into this process's memory ahead of use, keeping what they hold: the first
// write to a fresh page faults, and on some machines (virtual ones under load) a run of such faults costs
// more than the work that causes them. False when the system cannot (a kernel older than 5.14, a range
// not mapped for writing).
bool populateForWriting(Span span);

} // namespace quorvel::memorypages
