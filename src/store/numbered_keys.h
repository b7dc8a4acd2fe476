#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "store/profile_store.h"

namespace vantro::store {

// Items of a numbered key family in a Wrapped body ("<prefix0>", "<prefix1>", ...): item i is what
// GetString(prefix + i, "") gives, and the list ends before the first empty item or after `limit`
// items. Found in one pass over the body instead of one search from the start per key, so a large
// hostile document cannot make opening it slow.
[[nodiscard]] std::vector<std::string> ReadNumberedItems(std::string_view body, std::string_view prefix,
                                                         std::size_t limit);

// The same by one GetString per key, for checking the fast reader.
[[nodiscard]] std::vector<std::string> ReadNumberedItemsByKey(ProfileStore& store, std::string_view prefix,
                                                              std::size_t limit);

}  // namespace vantro::store
