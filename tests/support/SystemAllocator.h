#pragma once
// Whether this build allocates through the system's allocator. A sanitizer
// brings its own, which ends the process itself when memory runs out and
// which a heap damaged on purpose does not stop inside a lock.
namespace testsupport {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool system_allocator = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool system_allocator = false;
#else
constexpr bool system_allocator = true;
#endif
#else
constexpr bool system_allocator = true;
#endif

} // namespace testsupport
