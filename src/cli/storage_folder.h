#pragma once

#include <string>

namespace vantro::cli {

// The per-user folder that holds the logs: $XDG_CONFIG_HOME (or ~/.config) + "/Orvane/Vantro/",
// each level created. Ends with "/".
[[nodiscard]] std::string PerUserStorageFolder();

}  // namespace vantro::cli
