#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "fs/extended_attributes.h"
#include "sync/layer_names.h"

namespace vantro::sync {

// Whether the mirror keeps an extended attribute of this name: user.* on anything but a link (the
// kernel keeps none there), ACLs (system.posix_acl_*), trusted.* and security.* (capabilities,
// labels) only as root, who alone may set them. Others are a file system's own (system.nfs4_acl).
[[nodiscard]] bool MirroredAttribute(std::string_view name, bool asRoot, bool onLink);

// What makes the destination's mirrored attributes the source's: those to set (new or with another
// value) and the names to remove. Both lists are sorted by name, as the readers give them.
struct AttributeChanges {
    fs::ExtendedAttributes Set;
    std::vector<std::string> Remove;
    [[nodiscard]] bool Empty() const { return Set.empty() && Remove.empty(); }
};
[[nodiscard]] AttributeChanges ChangesBetween(const fs::ExtendedAttributes& source,
                                              const fs::ExtendedAttributes& destination, bool asRoot, bool onLink);

// The source's mirrored attributes alone, as a copy carries them.
[[nodiscard]] fs::ExtendedAttributes MirroredOf(const fs::ExtendedAttributes& attributes, bool asRoot, bool onLink);

// What an entry made in a folder with a default ACL took from it that the source lacks: the access
// ACL, and for a folder the default ACL too. A fresh copy has them taken away, so it ends with the
// source's ACLs, not its new folder's.
enum class MadeKind { File, Folder };
[[nodiscard]] std::vector<std::string_view> InheritedAclsToRemove(const fs::ExtendedAttributes& source, MadeKind made);

}  // namespace vantro::sync
