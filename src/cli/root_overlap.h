#pragma once

#include <optional>
#include <string>

namespace vantro::cli {

// Two existing roots that are one folder, or one inside the other, by their real paths (links
// resolved). A mirror into a folder that holds its own source deletes the source; one into its own
// subfolder copies itself into itself on every run. The text says which case it is.
[[nodiscard]] std::optional<std::string> RootOverlap(const std::string& sourceRoot, const std::string& destinationRoot);

}  // namespace vantro::cli
