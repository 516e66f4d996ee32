// Running a death test's child out of memory cheaply: its address space is limited a little
// above what it already uses, so that the heap runs out. The address and thread sanitizers
// reserve far more address space than such a limit leaves, so those tests skip under them.
#pragma once

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kAddressLimitWorks = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
inline constexpr bool kAddressLimitWorks = false;
#else
inline constexpr bool kAddressLimitWorks = true;
#endif
#else
inline constexpr bool kAddressLimitWorks = true;
#endif

// Leaves the process 16 MiB of address space beyond what it uses now.
void LimitAddressSpace();
