#pragma once

namespace vantro::testing {

// The AddressSanitizer build, which carries the undefined-behaviour checks too.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kSanitizedBuild = true;
#elif defined(__has_feature)
inline constexpr bool kSanitizedBuild = __has_feature(address_sanitizer);
#else
inline constexpr bool kSanitizedBuild = false;
#endif

// Why a test that takes every handle of the process cannot run there.
inline constexpr const char* kNoHandlesForTheChecks =
    "the undefined-behaviour checks open files of their own (to read the memory map), so with every handle "
    "taken they report the program's objects as broken";

}  // namespace vantro::testing
