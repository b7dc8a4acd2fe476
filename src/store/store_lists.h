#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "store/profile_store.h"

namespace vantro::store {

// Reads a list stored as one repeated key: the first item from the start, each further one from the
// previous match, until an item is empty or missing. No other lookup may run in between.
template <typename Visit>
void ForEachListItem(ProfileStore& store, std::string_view key, Visit&& visit) {
    for (std::string item = store.GetString(key, ""); !item.empty(); item = store.GetNext(key)) visit(std::move(item));
}

[[nodiscard]] inline std::vector<std::string> ReadList(ProfileStore& store, std::string_view key) {
    std::vector<std::string> items;
    ForEachListItem(store, key, [&](std::string item) { items.push_back(std::move(item)); });
    return items;
}

inline void WriteList(ProfileStore& store, std::string_view key, const std::vector<std::string>& items) {
    for (const std::string& item : items) store.SetListItem(key, item);
}

// A check box's stored state. The boxes have two states, so any state but 0 shows as checked.
[[nodiscard]] constexpr bool CheckedFromState(int state) {
    return state != 0;
}
[[nodiscard]] constexpr int StateFromChecked(bool checked) {
    return checked ? 1 : 0;
}
// An on/off byte as GetBool reads it: on only when it is exactly 1.
[[nodiscard]] constexpr bool FlagFromValue(int value) {
    return value == 1;
}
[[nodiscard]] constexpr std::uint8_t ValueFromFlag(bool flag) {
    return flag ? 1 : 0;
}

}  // namespace vantro::store
