#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vantro::ui {

// The destination-following rule: when the source folder text changes, the destination folder text
// follows it, so that a destination that mirrors the source keeps mirroring it.
//
// The window calls it only while the option AutoDest is on, when the source combo box's edit text
// changed or a history entry was accepted, and after browsing to a source folder that is not "/".
// previousSource is the source text captured before the latest key press or selection change.
//
// All three texts must be absolute ("/..."), and none may be the root "/" itself; otherwise nothing
// happens. Each text is split into its parent (without trailing "/") and its last name; then the
// first rule that applies changes the destination:
//   source went one level down ("/A/B/" -> "/A/B/C/"): the destination goes down into the new name;
//   source went one level up ("/A/B/C/" -> "/A/B/"): the destination goes one level up as well;
//   source got another parent while its name differs from the destination's: the destination takes
//     the source's parent;
//   source got another name while its parent differs from the destination's: the destination takes
//     the source's name.
// Rules on drive letters have no counterpart here. A result equal to the source, or one that would
// make the destination "/", is never proposed.
struct DestinationChange {
    // The new edit text of the destination combo box, ending with "/".
    std::string Text;
    // True when Text names an existing folder: the window then also moves it to the top of the
    // destination history (FolderHistory::MoveToTop) and selects it.
    bool ExistingFolder = false;
};

// The destination text to set, or nothing when the destination stays as it is. When no rule applies
// the result is the destination itself in its composed form (ending with one "/"), so that it still
// goes to the top of the history if it exists. Pure: does not look at the disk.
[[nodiscard]] std::optional<std::string> FollowedDestinationText(std::string_view previousSource,
                                                                 std::string_view currentSource,
                                                                 std::string_view destination);

// FollowedDestinationText plus the check whether the result is an existing folder.
[[nodiscard]] std::optional<DestinationChange> FollowDestination(std::string_view previousSource,
                                                                 std::string_view currentSource,
                                                                 std::string_view destination);

}  // namespace vantro::ui
