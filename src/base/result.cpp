#include "base/result.h"

#include <fmt/format.h>

#include <cstring>

namespace vantro {

std::string OsError::Message() const {
    std::string text =
        fmt::format("{} '{}': {}", Operation, Path, strerrordesc_np(Code) ? strerrordesc_np(Code) : "unknown error");
    if (!Detail.empty()) text += " (" + Detail + ")";
    return text;
}

}  // namespace vantro
