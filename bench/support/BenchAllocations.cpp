#include "support/BenchAllocations.h"

#include <cstdlib>
#include <new>

namespace {
long calls = 0;
long bytes = 0;
}  // namespace

namespace bench {
long allocations() { return calls; }
long allocatedBytes() { return bytes; }
}  // namespace bench

void* operator new(std::size_t size) {
    ++calls;
    bytes += static_cast<long>(size);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
// GCC pairs the replaced operator new with free() across inlining and warns; they match here.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop
