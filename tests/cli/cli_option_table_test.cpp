/*
 * Holds the command line parser against kOptionTable, so that a flag added to the table is tested
 * without a test of its own. EveryFlag flattens the table, CommandLine builds a sync call around
 * one flag, and Applied lays what was parsed over given settings, whose option text is then
 * compared. A new flag that takes an argument also needs an entry in kExampleValues.
 */
#include <fmt/format.h>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <variant>
#include <vector>

#include "cli/cli_options.h"
#include "cli/settings_overrides.h"
#include "engine/option_table.h"

#include "support/option_values.h"
#include "support/temp_folder.h"

namespace vantro::cli {
namespace {

using testing::OptionText;

// A value for each flag that takes one, unlike its option's default. The patterns file is written
// where a test needs it.
const std::map<std::string, std::string, std::less<>> kExampleValues{
    {"--date", "newer"},   {"--modify-window", "5"}, {"--content", "sha1"},           {"--name", "report"},
    {"--ext", "jpg"},      {"--exclude", "build/"},  {"--exclude-from", "/dev/null"}, {"--buffer", "4096"},
    {"--max-delete", "3"},
};

// One flag with the option and usage line it belongs to. Line and Flag point into kOptionTable
// instead of copying from it.
struct GivenFlag {
    std::size_t OptionIndex;
    const UsageLine* Line;
    const CliFlag* Flag;
};

std::vector<GivenFlag> EveryFlag() {
    std::vector<GivenFlag> flags;
    for (std::size_t index = 0; index < kOptionCount; ++index)
        for (const UsageLine& line : kOptionTable[index].Usage)
            for (const CliFlag& flag : line.Flags)
                if (!flag.Long.empty()) flags.push_back({index, &line, &flag});
    return flags;
}

// For --modify-window this gives sync /a /b --modify-window 5. The patterns file replaces the
// example value for --exclude-from alone.
std::vector<std::string> CommandLine(const GivenFlag& given, std::string spelling, std::string patternsFile = {}) {
    std::vector<std::string> arguments{"sync", "/a", "/b", std::move(spelling)};
    if (given.Line->Argument.empty()) return arguments;
    const bool readsFile = given.Flag->Long == "--exclude-from" && !patternsFile.empty();
    arguments.push_back(readsFile ? patternsFile : kExampleValues.find(given.Flag->Long)->second);
    return arguments;
}

// The options a command line leaves, laid over `start`.
SyncSettings Applied(const ParsedCommandLine& parsed, SyncSettings start) {
    // Options the command line did not name keep their value from start. Exclude patterns need the
    // second step, because reading them can fail on a file.
    parsed.Options.Overrides.ApplyTo(start);
    std::string error;
    EXPECT_TRUE(ReadExcludePatterns(parsed.Options.Overrides.Exclude, start.ExcludePatterns, error)) << error;
    return start;
}

TEST(CliOptionTable, EveryFlagOfTheTableIsTakenUnderEachOfItsNames) {
    for (const GivenFlag& given : EveryFlag()) {
        SCOPED_TRACE(given.Flag->Long);
        if (!given.Line->Argument.empty()) {
            ASSERT_TRUE(kExampleValues.contains(given.Flag->Long)) << "no example value for " << given.Flag->Long;
        }
        std::vector<std::string> spellings{std::string(given.Flag->Long)};
        if (given.Flag->Short != 0) spellings.push_back(fmt::format("-{}", given.Flag->Short));
        for (const std::string& spelling : spellings) {
            const ParsedCommandLine parsed = ParseCommandLine(CommandLine(given, spelling));
            // Asks only that there is no usage error, so a flag that leads to another outcome than
            // Run passes too.
            EXPECT_NE(parsed.Outcome, ParseOutcome::UsageError) << spelling << ": " << parsed.Error;
        }
    }
}

TEST(CliOptionTable, EverySwitchSetsItsMemberToItsTableValue) {
    for (const GivenFlag& given : EveryFlag()) {
        const OptionEntry& option = kOptionTable[given.OptionIndex];
        if (!given.Flag->Sets || std::holds_alternative<std::monostate>(option.Member)) continue;
        SCOPED_TRACE(given.Flag->Long);
        SyncSettings start;
        // Starts from the opposite value, so a switch that does nothing is noticed: one that sets
        // 0 starts at 1, one that sets anything else starts at 0.
        SetOption(option, *given.Flag->Sets == 0 ? 1 : 0, start);
        SyncSettings expected = start;
        SetOption(option, *given.Flag->Sets, expected);
        const ParsedCommandLine parsed = ParseCommandLine(CommandLine(given, std::string(given.Flag->Long)));
        ASSERT_EQ(parsed.Outcome, ParseOutcome::Run) << parsed.Error;
        EXPECT_EQ(OptionText(option, Applied(parsed, start)), OptionText(option, expected));
    }
}

TEST(CliOptionTable, EveryFlagWithAValueSetsItsMember) {
    const vantro::testing::TempFolder folder;
    // A real file with one pattern, since the example value /dev/null would add none and leave the
    // option at its default.
    const std::string patterns = folder.WriteFile("patterns", "*.tmp\n");
    for (const GivenFlag& given : EveryFlag()) {
        const OptionEntry& option = kOptionTable[given.OptionIndex];
        if (given.Line->Argument.empty() || std::holds_alternative<std::monostate>(option.Member)) continue;
        SCOPED_TRACE(given.Flag->Long);
        const ParsedCommandLine parsed = ParseCommandLine(CommandLine(given, std::string(given.Flag->Long), patterns));
        ASSERT_EQ(parsed.Outcome, ParseOutcome::Run) << parsed.Error;
        // Shows that the value arrived by its difference from the default, which is why no example
        // value may equal its option's default.
        EXPECT_NE(OptionText(option, Applied(parsed, SyncSettings{})), OptionText(option, SyncSettings{}));
    }
}

TEST(CliOptionTable, AFlagTheTableLacksIsUnknown) {
    for (const std::string flag : {"--turbo", "--add-master", "-z"}) {
        // Keeps the test honest: should the table gain one of these flags, it stops here. As --add
        // is a flag, --add-master also shows that a known beginning is not enough.
        ASSERT_FALSE(FindFlag(flag)) << flag;
        const ParsedCommandLine parsed = ParseCommandLine({"sync", "/a", "/b", flag});
        EXPECT_EQ(parsed.Outcome, ParseOutcome::UsageError) << flag;
        EXPECT_EQ(parsed.Error, fmt::format("unknown option '{}'", flag));
    }
}

}  // namespace
}  // namespace vantro::cli
