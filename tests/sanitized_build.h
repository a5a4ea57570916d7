#pragma once
// Whether this test program is built under AddressSanitizer, whose shadow
// memory takes most of an address-space limit (GCC says so by a macro, clang
// by a feature).
namespace qvtest {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

}  // namespace qvtest
