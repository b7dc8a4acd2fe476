/*
 * Checks by table and by example which extended attributes a mirror sets and removes. The rule in
 * MirroredAttribute depends on the name's namespace, on running as root and on the entry being a
 * link; the tests of ChangesBetween then show that rule applied to two whole lists. The inputs are
 * plain values in memory.
 */
#include "sync/attribute_changes.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace vantro::sync {
namespace {

TEST(MirroredAttribute, FollowsTheNamespaceAndWhoRuns) {
    struct Case {
        const char* Name;
        bool AsRoot;
        bool OnLink;
        bool Mirrored;
    };
    // The name "userless" checks that the prefix is matched with its dot. As root, a link still
    // gets no ACL but does get its security label.
    const std::vector<Case> cases = {
        {"user.comment", false, false, true},
        {"user.comment", false, true, false},  // the kernel keeps none on a link
        {"system.posix_acl_access", false, false, true},
        {"system.posix_acl_default", true, false, true},
        {"system.posix_acl_access", true, true, false},
        {"security.capability", false, false, false},
        {"security.capability", true, false, true},
        {"security.selinux", true, true, true},
        {"trusted.overlay.opaque", false, false, false},
        {"trusted.overlay.opaque", true, false, true},
        {"system.nfs4_acl", true, false, false},
        {"userless", true, false, false},
    };
    for (const Case& test : cases)
        EXPECT_EQ(MirroredAttribute(test.Name, test.AsRoot, test.OnLink), test.Mirrored)
            << test.Name << (test.AsRoot ? " as root" : " as a user") << (test.OnLink ? " on a link" : "");
}

TEST(ChangesBetween, SetsWhatIsNewOrOtherAndRemovesOnlyMirroredNamesTheSourceLacks) {
    // Each user name plays one part: changed and new have to be set, same needs nothing, gone has
    // to be removed. The other namespaces show what root adds.
    const fs::ExtendedAttributes source = {
        {"security.capability", "cap"}, {"user.changed", "new"}, {"user.new", "n"}, {"user.same", "s"}};
    const fs::ExtendedAttributes destination = {{"security.selinux", "label"},
                                                {"system.nfs4_acl", "theirs"},
                                                {"user.changed", "old"},
                                                {"user.gone", "g"},
                                                {"user.same", "s"}};
    // A user's run neither sets the capability nor removes the label, as it mirrors neither name.
    const AttributeChanges asUser = ChangesBetween(source, destination, false, false);
    EXPECT_EQ(asUser.Set, (fs::ExtendedAttributes{{"user.changed", "new"}, {"user.new", "n"}}));
    EXPECT_EQ(asUser.Remove, (std::vector<std::string>{"user.gone"}));
    // As root both join in. The NFS ACL stays in either run, because a name outside the mirrored
    // ones is left alone even when the source lacks it.
    const AttributeChanges asRoot = ChangesBetween(source, destination, true, false);
    EXPECT_EQ(asRoot.Set,
              (fs::ExtendedAttributes{{"security.capability", "cap"}, {"user.changed", "new"}, {"user.new", "n"}}));
    EXPECT_EQ(asRoot.Remove, (std::vector<std::string>{"security.selinux", "user.gone"}));
    EXPECT_TRUE(ChangesBetween(source, source, true, false).Empty());
}

TEST(InheritedAclsToRemove, TakesAwayOnlyTheAclsTheSourceLacks) {
    const fs::ExtendedAttribute access{"system.posix_acl_access", "a"};
    const fs::ExtendedAttribute defaults{"system.posix_acl_default", "d"};
    const fs::ExtendedAttribute user{"user.note", "n"};
    struct Case {
        fs::ExtendedAttributes Source;
        MadeKind Made;
        std::vector<std::string_view> Removed;
    };
    // The default ACL is expected for folders alone, as a file cannot have one. Other attributes
    // such as user.note do not count as an ACL.
    const Case cases[] = {
        {{}, MadeKind::File, {"system.posix_acl_access"}},
        {{user}, MadeKind::File, {"system.posix_acl_access"}},
        {{access}, MadeKind::File, {}},
        {{}, MadeKind::Folder, {"system.posix_acl_access", "system.posix_acl_default"}},
        {{access}, MadeKind::Folder, {"system.posix_acl_default"}},
        {{defaults}, MadeKind::Folder, {"system.posix_acl_access"}},
        {{access, defaults, user}, MadeKind::Folder, {}},
    };
    for (const Case& test : cases)
        EXPECT_EQ(InheritedAclsToRemove(test.Source, test.Made), test.Removed)
            << test.Source.size() << " attributes, " << (test.Made == MadeKind::Folder ? "folder" : "file");
}

}  // namespace
}  // namespace vantro::sync
