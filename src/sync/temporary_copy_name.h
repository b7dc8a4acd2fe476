#pragma once

#include <string_view>

#include "fs/temporary_name.h"
#include "sync/layer_names.h"

namespace vantro::sync {

// The folder part of a path: everything up to and including its last "/" ("" for a bare name).
[[nodiscard]] std::string_view FolderPartOf(std::string_view path);

}  // namespace vantro::sync
