/*
 * Checks that the owner's process id can be read back from a temporary copy's name, and that near
 * misses yield no owner. A second test pins down how a path is cut after its last slash.
 */
#include "sync/temporary_copy_name.h"

#include <gtest/gtest.h>

#include <optional>

#include "sync/file_operations.h"

namespace vantro::sync {
namespace {

TEST(TemporaryCopyName, OnlyOurExactPatternNamesAnOwner) {
    // Whatever this recognises may be deleted by the next copy into the folder.
    EXPECT_EQ(OwnerOfTemporaryCopy(TemporaryCopyName(4242, 17)), 4242);
    const std::string prefix(kTemporaryCopyPrefix);
    struct Case {
        std::string Name;
        std::optional<pid_t> Owner;
    };
    // The match must cover the whole name, with digits on both sides of the dot and a nonzero
    // owner. The twenty-digit owner fits no pid_t and must be refused, not wrapped into some other
    // process id.
    const Case cases[] = {
        {prefix + "1.0", 1},
        {prefix + "99999.123456789", 99999},
        {prefix + "12", std::nullopt},
        {prefix + "12.", std::nullopt},
        {prefix + ".5", std::nullopt},
        {prefix + "0.5", std::nullopt},
        {prefix + "12.5.txt", std::nullopt},
        {prefix + "12.5 ", std::nullopt},
        {prefix + "+12.5", std::nullopt},
        {prefix + "-12.5", std::nullopt},
        {prefix + "12.-5", std::nullopt},
        {prefix + "99999999999999999999.1", std::nullopt},
        {prefix + "report.txt", std::nullopt},
        {"x" + prefix + "12.5", std::nullopt},
        {prefix.substr(1) + "12.5", std::nullopt},
        {"report.txt", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(OwnerOfTemporaryCopy(c.Name), c.Owner) << c.Name;
}

TEST(FolderPartOf, KeepsEverythingUpToTheLastSlash) {
    EXPECT_EQ(FolderPartOf("/a/b/c.txt"), "/a/b/");
    EXPECT_EQ(FolderPartOf("/c.txt"), "/");
    EXPECT_EQ(FolderPartOf("c.txt"), "");
    // A backslash is an ordinary name character here, so there is no folder part.
    EXPECT_EQ(FolderPartOf("a\\b"), "");
}

}  // namespace
}  // namespace vantro::sync
