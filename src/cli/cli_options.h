#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/settings_overrides.h"

namespace vantro::cli {

enum class CliCommand { Analyze, Sync };
// Verbose: a line per operation and per problem; Detailed (-vv): also a line per step of the scans
// and the comparison.
enum class Verbosity { Quiet, Normal, Verbose, Detailed };
enum class ParseOutcome { Run, ShowHelp, ShowVersion, UsageError };

// What the command line asks for, before anything is looked at on disk.
struct CliOptions {
    CliCommand Command = CliCommand::Analyze;
    // SOURCE and DEST as given, or a single task file.
    std::vector<std::string> Targets;
    SettingsOverrides Overrides;
    bool NoLog = false;
    Verbosity Output = Verbosity::Normal;
    std::optional<std::int64_t> MaxDelete;
    bool AllowEmptySource = false;
    // JSON Lines on standard output instead of the text plan.
    bool Json = false;
    // A missing destination folder is made, with its parents.
    bool MakeDestination = false;
    // A folder on another device than its root (a mount point) is left out on both sides.
    bool OneFileSystem = false;

    [[nodiscard]] bool IsTaskMode() const { return Targets.size() == 1; }
};

struct ParsedCommandLine {
    ParseOutcome Outcome = ParseOutcome::UsageError;
    CliOptions Options;
    std::string Error;  // for UsageError: what was wrong, one line
    // For Run: what the options may not do as the user expects, one line each.
    std::vector<std::string> Warnings;
};

// The arguments after the program name.
[[nodiscard]] ParsedCommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// "any", "older", "newer", "-1min" ... "+30min" or the index 0..12.
[[nodiscard]] std::optional<int> ParseDateMode(std::string_view text);
// "md4", "md5", "sha1" (also "sha-1"), any letter case.
[[nodiscard]] std::optional<int> ParseCompareMethod(std::string_view text);

[[nodiscard]] bool IsTaskFileName(std::string_view path);

// An extension list with a "." before each extension given without one: "jpg;png" is ".jpg;.png".
// Entries with wildcards, and "*", stay as they are.
[[nodiscard]] std::string DottedExtensions(std::string_view list);

[[nodiscard]] std::string UsageText();

}  // namespace vantro::cli
