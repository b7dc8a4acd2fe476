/*
 * Words a failed system call as operation, quoted path and reason, with any detail in parentheses.
 */
#include "base/result.h"

#include <fmt/format.h>

#include <cstring>

namespace vantro {

std::string SystemReason(int code) {
    const char* reason = strerrordesc_np(code);
    // strerrordesc_np returns null for an unknown errno.
    return reason != nullptr ? reason : "unknown error";
}

std::string OsError::Message() const {
    std::string text = fmt::format("{} '{}': {}", Operation, Path, SystemReason(Code));
    if (!Detail.empty()) text += " (" + Detail + ")";
    return text;
}

}  // namespace vantro
