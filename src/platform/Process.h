// The process arguments, kept for the game to parse. Set once by Application from main's
// argc/argv; tests may set them directly. And the process's resident memory, for the checks
// that long runs stay flat.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace platform {

// Keeps argv[1..argc-1] (the program path is dropped).
void setProcessArguments(int argc, const char* const* argv);
void setProcessArguments(std::vector<std::string> arguments);
// The arguments after the program path, in order; empty until set.
const std::vector<std::string>& processArguments();

// The process's resident memory in bytes, from the kernel's count of its pages (0 where
// unknown).
std::size_t residentBytes();

// The allocator hands large blocks (decoded images, the GL driver's textures) straight back to
// the system when they are freed, instead of keeping them in its heap for later. Set once by
// Application.
void returnLargeBlocksToTheSystem();
// Gives the freed pages still held by the allocator back to the system (after a scene change).
void releaseFreedMemory();

}  // namespace platform
