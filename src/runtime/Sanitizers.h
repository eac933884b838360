#pragma once

// QUENDREL_ADDRESS_SANITIZER is defined when the code is compiled with AddressSanitizer, by
// either compiler: g++ says so with __SANITIZE_ADDRESS__, clang before 15 only through
// __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define QUENDREL_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUENDREL_ADDRESS_SANITIZER 1
#endif
#endif
