#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vantro::fs::posix {

// Under the case-folding seam: the name in folder that differs from name only in letter case, when
// folder is the chosen one and holds such a name.
[[nodiscard]] std::optional<std::string> FoldedNameIn(int folder, std::string_view name);

}  // namespace vantro::fs::posix
