/*
 * Holds the option table against the settings struct and against itself: the defaults it states,
 * the names and keys it gives out, and the lookup of a flag by its spelling. The tests walk
 * kOptionTable entry by entry, so an option added to it is checked without a change here.
 */
#include "engine/option_table.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>
#include <variant>

#include "support/option_values.h"

namespace vantro::engine {
namespace {

using testing::DefaultText;
using testing::OptionText;

TEST(OptionTable, TheDefaultsOfSyncSettingsAreTheTables) {
    const SyncSettings defaults;
    for (const OptionEntry& option : kOptionTable) {
        // An entry with monostate points at no field of SyncSettings, so there is no value to hold
        // against its default.
        if (std::holds_alternative<std::monostate>(option.Member)) continue;
        SCOPED_TRACE(option.Name);
        EXPECT_EQ(OptionText(option, defaults), DefaultText(option, option.Default));
    }
}

// The help spells the default out, so it must follow the table's.
TEST(OptionTable, TheBufferHelpNamesTheDefault) {
    EXPECT_NE(OptionOf(&SyncSettings::CopyBuffer).Usage.front().Help.find(std::to_string(kDefaultCopyBuffer)),
              std::string_view::npos);
}

TEST(OptionTable, EachNameFlagAndKeyComesOnce) {
    std::set<std::string> names, flags, settingsKeys, taskKeys;
    const auto once = [](std::set<std::string>& seen, std::string_view item) {
        // Empty names and keys are passed over, or the second entry without one would count as a
        // repeat.
        if (!item.empty()) {
            EXPECT_TRUE(seen.emplace(item).second) << item;
        }
    };
    for (const OptionEntry& option : kOptionTable) {
        once(names, option.Name);
        once(settingsKeys, option.Settings.Key);
        once(taskKeys, option.Task.Key);
        for (const UsageLine& line : option.Usage) {
            for (const CliFlag& flag : line.Flags) {
                once(flags, flag.Long);
                // A short flag is one character, 0 where there is none; 'y' goes into the set as
                // "-y".
                if (flag.Short != 0) once(flags, std::string{'-', flag.Short});
            }
        }
    }
}

TEST(OptionTable, AFlagIsFoundByEachOfItsNamesOnly) {
    const auto yes = FindFlag("--yes");
    ASSERT_TRUE(yes);
    EXPECT_EQ(yes->Option->Name, "AskOperation");
    EXPECT_EQ(yes->Flag->Sets, 0);
    const auto shortYes = FindFlag("-y");
    ASSERT_TRUE(shortYes);
    // Both spellings must lead to the very same CliFlag, not to two that are alike.
    EXPECT_EQ(shortYes->Flag, yes->Flag);
    EXPECT_EQ(FindFlag("--date")->Line->Argument, "MODE");
    for (const char* unknown : {"--ye", "-yes", "y", "--", "-", ""}) EXPECT_FALSE(FindFlag(unknown)) << unknown;
}

}  // namespace
}  // namespace vantro::engine
