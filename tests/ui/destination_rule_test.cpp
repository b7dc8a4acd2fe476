/*
 * Checks how a destination path follows the source path when the source changes, using a table of
 * cases, a there-and-back check and a check against real folders. Each table case runs
 * FollowedDestinationText with the old source, the new source and the current destination. The
 * result is either a new text or std::nullopt. FollowDestination is tested on disk because it also
 * reports whether the new folder exists.
 */
#include "ui/destination_rule.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "support/temp_folder.h"

namespace vantro::ui {
namespace {

// Expected set to std::nullopt means the rule gives no text at all. That differs from a text equal
// to Destination, as in OtherParentSameNameStays, where the rule answers with the same path.
struct FollowCase {
    const char* Name;
    const char* PreviousSource;
    const char* CurrentSource;
    const char* Destination;
    std::optional<std::string> Expected;
};

// GoogleTest finds PrintTo by argument-dependent lookup, so it has to stay in the namespace of
// FollowCase. Without it, a failing case would be printed as raw bytes.
void PrintTo(const FollowCase& c, std::ostream* out) {
    *out << c.Name << ": source " << c.PreviousSource << " -> " << c.CurrentSource << ", destination " << c.Destination
         << " -> " << (c.Expected ? *c.Expected : std::string("(unchanged)"));
}

class DestinationRuleTest : public ::testing::TestWithParam<FollowCase> {};

TEST_P(DestinationRuleTest, FollowsTheSource) {
    const FollowCase& c = GetParam();
    EXPECT_EQ(FollowedDestinationText(c.PreviousSource, c.CurrentSource, c.Destination), c.Expected);
}

// A step down appends the new part and a step up removes it. For another parent, the destination
// keeps its own last name: going from /Data/Photos/ to /Other/Music/ turns /Backup/Photos/ into
// /Other/Photos/. The lambda uses Name as the test name, so names must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, DestinationRuleTest,
    ::testing::Values(
        FollowCase{"OneLevelDown", "/Data/Photos/", "/Data/Photos/2019/", "/Backup/Photos/", "/Backup/Photos/2019/"},
        FollowCase{"OneLevelUp", "/Data/Photos/2019/", "/Data/Photos/", "/Backup/Photos/2019/", "/Backup/Photos/"},
        FollowCase{"TypingIntoANewName", "/Data/Photos/2", "/Data/Photos/20", "/Backup/Photos/2/",
                   "/Backup/Photos/20/"},
        FollowCase{"OtherParentTakesTheSourceParent", "/Data/Photos/", "/Other/Music/", "/Backup/Photos/",
                   "/Other/Photos/"},
        FollowCase{"OtherParentSameNameStays", "/Data/Photos/", "/Other/Photos/", "/Backup/Photos/", "/Backup/Photos/"},
        FollowCase{"OtherNameTakesTheSourceName", "/Data/Photos/", "/Data/Music/", "/Backup/Photos/", "/Backup/Music/"},
        FollowCase{"OtherNameUnderTheSameParentStays", "/Data/Photos/", "/Data/Music/", "/Data/Copy/", "/Data/Copy/"},
        FollowCase{"DestinationWithoutSeparatorIsComposed", "/Data/Photos/", "/Data/Photos/", "/Backup/Photos",
                   "/Backup/Photos/"},
        FollowCase{"LettersCaseCounts", "/data/Photos/", "/Data/Photos/2019/", "/Backup/Photos/",
                   "/Data/Photos/Photos/"},
        FollowCase{"ResultEqualToTheSourceIsDropped", "/Data/Photos/", "/Data/Photos/", "/Data/Photos/", std::nullopt},
        FollowCase{"DestinationWouldBecomeTheRoot", "/Data/Photos/", "/Data/", "/Photos/", std::nullopt},
        FollowCase{"RelativeDestinationIsLeftAlone", "/Data/Photos/", "/Data/Photos/2019/", "Backup/Photos/",
                   std::nullopt},
        FollowCase{"RelativeSourceDoesNothing", "Data/Photos/", "Data/Photos/2019/", "/Backup/Photos/", std::nullopt},
        FollowCase{"EmptyPreviousSourceDoesNothing", "", "/Data/Photos/2019/", "/Backup/Photos/", std::nullopt},
        FollowCase{"EmptyDestinationDoesNothing", "/Data/Photos/", "/Data/Photos/2019/", "", std::nullopt},
        FollowCase{"RootSourceDoesNothing", "/Data/", "/", "/Backup/Data/", std::nullopt},
        FollowCase{"RootDestinationDoesNothing", "/Data/Photos/", "/Data/Photos/2019/", "/", std::nullopt}),
    [](const ::testing::TestParamInfo<FollowCase>& instance) { return std::string(instance.param.Name); });

// "LettersCaseCounts": "/Data/Photos" is not below "/data/Photos", so this is no step down (which
// would give "/Backup/Photos/2019/") but another parent, which the destination takes.

TEST(DestinationRule, DownAndBackUpRestoresTheDestination) {
    const auto down = FollowedDestinationText("/Data/Photos/", "/Data/Photos/2019/", "/Backup/Photos/");
    ASSERT_TRUE(down.has_value());
    // The result of the first step is the destination of the second, so the ASSERT above must stop
    // the test before an empty optional is dereferenced.
    const auto up = FollowedDestinationText("/Data/Photos/2019/", "/Data/Photos/", *down);
    EXPECT_EQ(up, "/Backup/Photos/");
}

TEST(DestinationRule, TellsWhetherTheNewDestinationExists) {
    const testing::TempFolder folder;
    folder.MakeFolder("Backup/Photos/2019");
    // Only the backup side is created on disk. The source folder is just text here, so the rule
    // must work without it existing.
    const std::string source = folder / "Data/Photos/";
    const auto existing = FollowDestination(source, source + "2019/", folder / "Backup/Photos/");
    ASSERT_TRUE(existing.has_value());
    EXPECT_EQ(existing->Text, folder / "Backup/Photos/2019/");
    EXPECT_TRUE(existing->ExistingFolder);

    // A missing folder still yields a text; only ExistingFolder tells the two outcomes apart.
    const auto missing = FollowDestination(source, source + "2020/", folder / "Backup/Photos/");
    ASSERT_TRUE(missing.has_value());
    EXPECT_EQ(missing->Text, folder / "Backup/Photos/2020/");
    EXPECT_FALSE(missing->ExistingFolder);
}

}  // namespace
}  // namespace vantro::ui
