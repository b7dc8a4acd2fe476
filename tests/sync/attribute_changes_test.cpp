#include "sync/attribute_changes.h"

#include <gtest/gtest.h>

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
    const fs::ExtendedAttributes source = {
        {"security.capability", "cap"}, {"user.changed", "new"}, {"user.new", "n"}, {"user.same", "s"}};
    const fs::ExtendedAttributes destination = {{"security.selinux", "label"},
                                                {"system.nfs4_acl", "theirs"},
                                                {"user.changed", "old"},
                                                {"user.gone", "g"},
                                                {"user.same", "s"}};
    const AttributeChanges asUser = ChangesBetween(source, destination, false, false);
    EXPECT_EQ(asUser.Set, (fs::ExtendedAttributes{{"user.changed", "new"}, {"user.new", "n"}}));
    EXPECT_EQ(asUser.Remove, (std::vector<std::string>{"user.gone"}));
    const AttributeChanges asRoot = ChangesBetween(source, destination, true, false);
    EXPECT_EQ(asRoot.Set,
              (fs::ExtendedAttributes{{"security.capability", "cap"}, {"user.changed", "new"}, {"user.new", "n"}}));
    EXPECT_EQ(asRoot.Remove, (std::vector<std::string>{"security.selinux", "user.gone"}));
    EXPECT_TRUE(ChangesBetween(source, source, true, false).Empty());
}

}  // namespace
}  // namespace vantro::sync
