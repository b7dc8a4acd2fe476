/*
 * Works out which owner, group and permission bits a new copy can carry without a change of owner.
 */
#include "sync/kept_permissions.h"

#include "fs/tree_access.h"

namespace vantro::sync {

namespace {

constexpr unsigned kSetUser = 04000;
constexpr unsigned kSetGroup = 02000;

}  // namespace

KeptOwnership OwnershipAsMade(const EntryInfo& source) {
    return {source.Owner == fs::EffectiveUser(), source.Group == fs::EffectiveGroup()};
}

unsigned PermissionBitsToKeep(const EntryInfo& source, KeptOwnership kept) {
    unsigned bits = source.Permissions & 07777;
    // With only the group kept, 06755 becomes 02755.
    if (!kept.User) bits &= ~kSetUser;
    if (!kept.Group) bits &= ~kSetGroup;
    return bits;
}

}  // namespace vantro::sync
