#include "platform/Process.h"

#include <malloc.h>
#include <unistd.h>

#include <cstdio>

namespace platform {
namespace {

std::vector<std::string>& storedArguments() {
    static std::vector<std::string> arguments;
    return arguments;
}

}  // namespace

void setProcessArguments(int argc, const char* const* argv) {
    std::vector<std::string> arguments;
    for (int i = 1; i < argc && argv; ++i)
        if (argv[i]) arguments.emplace_back(argv[i]);
    setProcessArguments(std::move(arguments));
}

void setProcessArguments(std::vector<std::string> arguments) { storedArguments() = std::move(arguments); }

const std::vector<std::string>& processArguments() { return storedArguments(); }

std::size_t residentBytes() {
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    long pages = 0, resident = 0;
    if (!f) return 0;
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
    return static_cast<std::size_t>(resident) * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

// A fixed threshold: glibc would otherwise raise it to the size of each large block freed, and
// keep every later block of that size in its heap after it is freed.
void returnLargeBlocksToTheSystem() {
    constexpr int kLargeBlock = 256 * 1024;
    mallopt(M_MMAP_THRESHOLD, kLargeBlock);
}

void releaseFreedMemory() { malloc_trim(0); }

}  // namespace platform
