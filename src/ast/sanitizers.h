#pragma once
// LUMBRA_ASAN is 1 in a build with AddressSanitizer (g++ or clang), else 0: what takes over
// memory or stacks itself steps aside for the sanitizer there.
#if defined(__SANITIZE_ADDRESS__)
#define LUMBRA_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LUMBRA_ASAN 1
#endif
#endif
#ifndef LUMBRA_ASAN
#define LUMBRA_ASAN 0
#endif
