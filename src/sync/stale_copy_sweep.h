#pragma once

#include <string_view>

namespace vantro {

// Removes the temporary copies that killed runs left in folder (a prefix ending with "/", or "" for
// the current folder), the first time this process copies into it. Only names of our exact pattern
// whose process is gone are touched, and only files and links, never folders.
void SweepStaleCopiesOnce(std::string_view folder);

}  // namespace vantro
