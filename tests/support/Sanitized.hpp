// kSanitized: this test program runs under AddressSanitizer (the check's clang build). Long runs
// skip there or run a part: the release build runs them whole.
#pragma once

namespace ts::test {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kSanitized = true;
#else
inline constexpr bool kSanitized = false;
#endif
#else
inline constexpr bool kSanitized = false;
#endif

} // namespace ts::test
