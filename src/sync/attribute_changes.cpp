/*
 * Works out which extended attributes a mirror sets or removes, on lists in memory and without
 * touching a file. MirroredAttribute is the one filter, and ChangesBetween applies it to both
 * sides, so a name it rejects is neither set nor removed. InheritedAclsToRemove answers a separate
 * question, for entries just made.
 */
#include "sync/attribute_changes.h"

#include <algorithm>

namespace vantro::sync {

bool MirroredAttribute(std::string_view name, bool asRoot, bool onLink) {
    if (name.starts_with("user.")) return !onLink;
    if (name.starts_with("system.posix_acl_")) return !onLink;
    if (name.starts_with("trusted.") || name.starts_with("security.")) return asRoot;
    return false;
}

fs::ExtendedAttributes MirroredOf(const fs::ExtendedAttributes& attributes, bool asRoot, bool onLink) {
    fs::ExtendedAttributes kept;
    for (const fs::ExtendedAttribute& attribute : attributes)
        if (MirroredAttribute(attribute.Name, asRoot, onLink)) kept.push_back(attribute);
    return kept;
}

AttributeChanges ChangesBetween(const fs::ExtendedAttributes& source, const fs::ExtendedAttributes& destination,
                                bool asRoot, bool onLink) {
    AttributeChanges changes;
    const auto byName = [](const fs::ExtendedAttribute& attribute, std::string_view name) {
        return attribute.Name < name;
    };
    for (const fs::ExtendedAttribute& wanted : MirroredOf(source, asRoot, onLink)) {
        // The binary search relies on the name order. The unfiltered list serves as well, because
        // the filter looks at nothing but the name and both sides use the same flags.
        const auto found = std::lower_bound(destination.begin(), destination.end(), wanted.Name, byName);
        if (found == destination.end() || found->Name != wanted.Name || found->Value != wanted.Value)
            changes.Set.push_back(wanted);
    }
    for (const fs::ExtendedAttribute& standing : MirroredOf(destination, asRoot, onLink)) {
        const auto found = std::lower_bound(source.begin(), source.end(), standing.Name, byName);
        // Only a missing name counts here; one with another value is already in Set.
        if (found == source.end() || found->Name != standing.Name) changes.Remove.push_back(standing.Name);
    }
    return changes;
}

std::vector<std::string_view> InheritedAclsToRemove(const fs::ExtendedAttributes& source, MadeKind made) {
    // The views refer to string literals, so they stay valid after the return.
    std::vector<std::string_view> names{"system.posix_acl_access"};
    if (made == MadeKind::Folder) names.emplace_back("system.posix_acl_default");
    std::erase_if(names, [&source](std::string_view name) {
        return std::any_of(source.begin(), source.end(),
                           [name](const fs::ExtendedAttribute& attribute) { return attribute.Name == name; });
    });
    return names;
}

}  // namespace vantro::sync
