#include "base/result.h"

#include <fmt/format.h>

#include <cstring>

namespace vantro {

std::string OsError::Message() const {
    return fmt::format("{} '{}': {}", Operation, Path, strerrordesc_np(Code) ? strerrordesc_np(Code) : "unknown error");
}

}  // namespace vantro
