#pragma once

#include <string>
#include <vector>

#include "engine/text_lookup.h"
#include "ui/layer_names.h"

namespace vantro::ui {

// The thirteen entries of the date-mode combo box 1044, by index (the index is what the settings and
// tasks store and what the planner reads): 0 "any", 1 "older", 2..6 ".. -1min" to ".. -30min",
// 7 "newer", 8..12 ".. +1min" to ".. +30min". The minute entries are not translated.
[[nodiscard]] std::vector<std::string> DateModeEntries(const TextLookup& texts);

// The three entries of the end-action combo box 1046, by index: 0 "Do nothing", 1 "Shut down
// program", 2 "Shut down computer".
[[nodiscard]] std::vector<std::string> EndActionEntries(const TextLookup& texts);

// When the window rebuilds a fixed combo box for new texts it keeps the selected index; an index that
// the list does not have (a stored value out of range) leaves the box without a selection (-1).
[[nodiscard]] int KeptComboSelection(int selectedIndex, std::size_t entryCount);

}  // namespace vantro::ui
