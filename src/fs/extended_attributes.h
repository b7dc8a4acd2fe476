#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "fs/tree_access.h"

namespace vantro::fs {

// One extended attribute: ACLs (system.posix_acl_*), capabilities (security.capability) and
// labels are extended attributes too. Names are sorted by the readers, so two lists compare.
struct ExtendedAttribute {
    std::string Name;
    std::string Value;  // bytes
    bool operator==(const ExtendedAttribute&) const = default;
};
using ExtendedAttributes = std::vector<ExtendedAttribute>;

// The entry name in parent (a link's own, never its target's), reached through the held parent: the
// names and values the caller may read (trusted.* only as root), sorted by name.
[[nodiscard]] Result<ExtendedAttributes> ReadEntryAttributes(const FolderHandle& parent, std::string_view name,
                                                             std::string_view shownPath);
// Only whether the entry has any, by one list call: most have none, and their values are not read.
[[nodiscard]] Result<bool> HasEntryAttributes(const FolderHandle& parent, std::string_view name,
                                              std::string_view shownPath);
// The same for an entry the caller has just seen as a file: where the kernel has no list call
// relative to a folder, it is opened relative to parent and listed on its descriptor.
[[nodiscard]] Result<bool> HasFileAttributes(const FolderHandle& parent, std::string_view name,
                                             std::string_view shownPath);
// The same for a held folder itself (a root) and for an open file.
[[nodiscard]] Result<ExtendedAttributes> ReadFolderAttributes(const FolderHandle& folder, std::string_view shownPath);
[[nodiscard]] Result<ExtendedAttributes> ReadFileAttributes(const FileHandle& file, std::string_view shownPath);

// The same for an entry held by HoldEntry (tree_access.h): the entry opened, whatever its name gives now.
[[nodiscard]] Result<ExtendedAttributes> ReadHeldAttributes(const FileHandle& entry, std::string_view shownPath);
[[nodiscard]] Status SetHeldAttribute(const FileHandle& entry, const ExtendedAttribute& attribute,
                                      std::string_view shownPath);
[[nodiscard]] Status RemoveHeldAttribute(const FileHandle& entry, std::string_view attributeName,
                                         std::string_view shownPath);

[[nodiscard]] Status SetEntryAttribute(const FolderHandle& parent, std::string_view name,
                                       const ExtendedAttribute& attribute, std::string_view shownPath);
[[nodiscard]] Status RemoveEntryAttribute(const FolderHandle& parent, std::string_view name,
                                          std::string_view attributeName, std::string_view shownPath);
[[nodiscard]] Status SetFolderAttribute(const FolderHandle& folder, const ExtendedAttribute& attribute,
                                        std::string_view shownPath);
[[nodiscard]] Status RemoveFolderAttribute(const FolderHandle& folder, std::string_view attributeName,
                                           std::string_view shownPath);
[[nodiscard]] Status SetFileAttribute(const FileHandle& file, const ExtendedAttribute& attribute,
                                      std::string_view shownPath);
[[nodiscard]] Status RemoveFileAttribute(const FileHandle& file, std::string_view attributeName,
                                         std::string_view shownPath);

// A test seam: while set, an entry's list and values are read as on a kernel without the calls
// relative to a folder (before Linux 6.13), which answers each with ENOSYS. Either way the answers
// stay the same; clearing it lets the calls be tried again.
void SetNoXattrCallsAtFolder(bool none);
// Whether an entry's list is read by the call relative to its folder: until it answered as a missing call.
[[nodiscard]] bool UsesXattrCallsAtFolder();

}  // namespace vantro::fs
