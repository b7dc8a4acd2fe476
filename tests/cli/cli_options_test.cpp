/*
 * Feeds argument lists to ParseCommandLine and checks the outcome, options, settings and messages
 * that come back, without running a sync. Two tables drive the bulk of it: accepted lines, judged
 * by a predicate over the options and settings they yield, and refused lines, judged by a piece of
 * the error text. Settings are made by laying the parsed overrides over default SyncSettings, so a
 * predicate sees defaults wherever the line said nothing. The plain tests after the tables cover
 * extension dotting, wildcard warnings, help text, date names and the empty filter rule.
 */
#include "cli/cli_options.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "cli/settings_overrides.h"

#include "support/param_name.h"

namespace vantro::cli {
namespace {

// The words hold no program name: the first is already the command or an option. Taking the vector
// by value lets a test write a braced list or hand over what PairWith built.
ParsedCommandLine Parse(std::vector<std::string> arguments) {
    return ParseCommandLine(arguments);
}

// Starts from default settings and lets the overrides write on top, so with --no-add alone
// AddMaster becomes false and the other fields keep their defaults. The outcome is not looked at
// here; callers assert ParseOutcome::Run first.
SyncSettings SettingsFrom(const ParsedCommandLine& parsed) {
    SyncSettings settings;
    parsed.Options.Overrides.ApplyTo(settings);
    return settings;
}

// Title becomes part of the test's name, so it has to be unique in the table and made of letters,
// digits and underscores. Holds gets both options and settings because a switch leaves its mark in
// one or the other: --quiet in Output, --no-size in CheckSize.
struct AcceptedCase {
    const char* Title;
    std::vector<std::string> Arguments;
    std::function<bool(const CliOptions&, const SyncSettings&)> Holds;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// AcceptedCase. Without it a failing case would be shown as the raw bytes of the struct.
void PrintTo(const AcceptedCase& c, std::ostream* out) {
    *out << c.Title << ": " << ::testing::PrintToString(c.Arguments);
}

class AcceptedCommandLine : public ::testing::TestWithParam<AcceptedCase> {};

// The outcome is asserted, not just expected, since the options of a line that did not parse say
// nothing about the case. Holds answers with one bool, so a failure names the case but not which
// part of its condition was false.
TEST_P(AcceptedCommandLine, SetsWhatItSays) {
    const AcceptedCase& given = GetParam();
    const ParsedCommandLine parsed = Parse(given.Arguments);
    ASSERT_EQ(parsed.Outcome, ParseOutcome::Run) << parsed.Error;
    EXPECT_TRUE(given.Holds(parsed.Options, SettingsFrom(parsed)));
}

const std::vector<std::string> kPair{"sync", "/a", "/b"};

// Copies kPair and puts the options after the two folders: PairWith({"--date", "-5min"}) gives
// sync /a /b --date -5min. A case that needs options before the folders writes out its own
// arguments.
std::vector<std::string> PairWith(std::vector<std::string> options) {
    std::vector<std::string> arguments = kPair;
    arguments.insert(arguments.end(), options.begin(), options.end());
    return arguments;
}

// The lambda at the end turns Title into the name, which reads
// Options/AcceptedCommandLine.SetsWhatItSays/DateByName. Where --add and --no-add meet, the later
// one counts: --no-add --add leaves AddMaster true. A single target ending in .vtrta or .vtrt is a
// task file, so such a line passes with one target where a lone folder is refused.
INSTANTIATE_TEST_SUITE_P(
    Options, AcceptedCommandLine,
    ::testing::Values(
        AcceptedCase{"NothingGivenKeepsDefaults", PairWith({}),
                     [](const CliOptions& o, const SyncSettings& s) {
                         // AddMaster and CheckSize are compared with a fresh SyncSettings, so
                         // their defaults may change without touching this case; the other
                         // settings are pinned to a literal value. The empty Get results show that
                         // the parser records no override for what was not given, which says more
                         // than the setting having its default.
                         const SyncSettings defaults;
                         return o.Command == CliCommand::Sync && o.Targets == std::vector<std::string>{"/a", "/b"} &&
                                s.AddMaster == defaults.AddMaster && s.CheckSize == defaults.CheckSize &&
                                !s.CheckDate && !s.CheckContent && s.RemoveSlave && s.CopyFirst && !s.SkipHidden &&
                                !s.LogChangesOnly && s.KeepAttributes && s.KeepHardLinks && s.KeepXattrs &&
                                !o.Overrides.Get(&SyncSettings::KeepAttributes) &&
                                !o.Overrides.Get(&SyncSettings::AskOperation) && !o.MaxDelete && !o.NoLog &&
                                o.Output == Verbosity::Normal;
                     }},
        AcceptedCase{"AnalyzeCommand",
                     {"analyze", "/a", "/b"},
                     [](const CliOptions& o, const SyncSettings&) { return o.Command == CliCommand::Analyze; }},
        AcceptedCase{
            "Negations", PairWith({"--no-add", "--no-size", "--no-remove"}),
            [](const CliOptions&, const SyncSettings& s) { return !s.AddMaster && !s.CheckSize && !s.RemoveSlave; }},
        AcceptedCase{"LastOfAPairWins", PairWith({"--no-add", "--add", "--size", "--no-size"}),
                     [](const CliOptions&, const SyncSettings& s) { return s.AddMaster && !s.CheckSize; }},
        AcceptedCase{"DateByName", PairWith({"--date", "-5min"}),
                     [](const CliOptions&, const SyncSettings& s) { return s.CheckDate && s.DateMode == 4; }},
        AcceptedCase{"DateByIndexInline", PairWith({"--date=10"}),
                     [](const CliOptions&, const SyncSettings& s) { return s.CheckDate && s.DateMode == 10; }},
        AcceptedCase{"DateNewerPlusThirty", PairWith({"--date", "newer", "--date", "+30min"}),
                     [](const CliOptions&, const SyncSettings& s) { return s.DateMode == 12; }},
        AcceptedCase{"ContentSha1", PairWith({"--content", "SHA-1"}),
                     [](const CliOptions&, const SyncSettings& s) {
                         // The setting is compared as a number, hence the cast. The three content
                         // cases also cover spelling and form: SHA-1 with its hyphen, XXH128
                         // joined by an equals sign, md4 in lower case.
                         return s.CheckContent && s.CompareMethod == static_cast<int>(CompareMethod::Sha1);
                     }},
        AcceptedCase{"ContentXxh128Inline", PairWith({"--content=XXH128"}),
                     [](const CliOptions&, const SyncSettings& s) {
                         return s.CheckContent && s.CompareMethod == static_cast<int>(CompareMethod::Xxh128);
                     }},
        AcceptedCase{"ContentMd4", PairWith({"--content", "md4"}),
                     [](const CliOptions&, const SyncSettings& s) {
                         return s.CheckContent && s.CompareMethod == static_cast<int>(CompareMethod::Md4);
                     }},
        AcceptedCase{"Filters", PairWith({"--name", "report", "--ext", ".jpg;.png", "--empty-folders"}),
                     [](const CliOptions&, const SyncSettings& s) {
                         return s.Name == "report" && s.Extension == ".jpg;.png" && s.EmptyFolders && !s.SkipHidden;
                     }},
        AcceptedCase{"SkipHidden", PairWith({"--skip-hidden"}),
                     [](const CliOptions&, const SyncSettings& s) { return s.SkipHidden; }},
        AcceptedCase{"LogChangesOnly", PairWith({"--log-changes-only"}),
                     [](const CliOptions&, const SyncSettings& s) { return s.LogChangesOnly && !s.SkipHidden; }},
        AcceptedCase{"NoAttributes", PairWith({"--no-attributes"}),
                     [](const CliOptions&, const SyncSettings& s) {
                         // This case and the next two switch one of the three Keep settings off
                         // and check that the other two stay on, so a switch wired to the wrong
                         // field fails here.
                         return !s.KeepAttributes && s.KeepHardLinks && s.KeepXattrs;
                     }},
        AcceptedCase{"NoHardLinks", PairWith({"--no-hard-links"}),
                     [](const CliOptions&, const SyncSettings& s) {
                         return s.KeepAttributes && !s.KeepHardLinks && s.KeepXattrs;
                     }},
        AcceptedCase{"NoXattrs", PairWith({"--no-xattrs"}),
                     [](const CliOptions&, const SyncSettings& s) {
                         return s.KeepAttributes && s.KeepHardLinks && !s.KeepXattrs;
                     }},
        AcceptedCase{"HowTheWorkIsDone",
                     PairWith({"--recycle", "--ignore-protection", "--own-copy", "--buffer", "4096", "--delete-first"}),
                     [](const CliOptions&, const SyncSettings& s) {
                         // The 4096 has to be taken as the value of --buffer and not as a third
                         // folder. --delete-first is the one switch here that turns a setting off,
                         // CopyFirst.
                         return s.Recycle && s.IgnoreProtection && s.CopyNoWindows && s.CopyBuffer == 4096 &&
                                !s.CopyFirst;
                     }},
        AcceptedCase{"FlushOnceByDefault", PairWith({}),
                     [](const CliOptions&, const SyncSettings& s) { return s.Flush == Durability::FlushAtEnd; }},
        AcceptedCase{"NoFsyncFlushesNothing", PairWith({"--no-fsync"}),
                     [](const CliOptions&, const SyncSettings& s) { return s.Flush == Durability::NoFlush; }},
        AcceptedCase{
            "FsyncFlushesEachReplacement", PairWith({"--fsync", "--fsync"}),
            [](const CliOptions&, const SyncSettings& s) { return s.Flush == Durability::FlushEachReplacement; }},
        AcceptedCase{"AskAsks", PairWith({"--ask"}),
                     [](const CliOptions& o, const SyncSettings&) { return o.Overrides.Get(&SyncSettings::AskOperation) == true; }},
        AcceptedCase{"YesNeverAsks", PairWith({"--yes"}),
                     [](const CliOptions& o, const SyncSettings&) { return o.Overrides.Get(&SyncSettings::AskOperation) == false; }},
        AcceptedCase{"GuardsAndOutput", PairWith({"--max-delete", "0", "--allow-empty-source", "--no-log", "--quiet"}),
                     [](const CliOptions& o, const SyncSettings&) {
                         // Zero is an accepted limit for --max-delete, while the refused table
                         // turns -1 and 5x away.
                         return o.MaxDelete == 0 && o.AllowEmptySource && o.NoLog && o.Output == Verbosity::Quiet;
                     }},
        AcceptedCase{"OptionsBeforeTheFolders",
                     {"--verbose", "sync", "--max-delete=7", "/a", "/b"},
                     [](const CliOptions& o, const SyncSettings&) {
                         // A count of two targets shows that neither sync nor the 7 was taken for
                         // a folder.
                         return o.Output == Verbosity::Verbose && o.MaxDelete == 7 && o.Targets.size() == 2;
                     }},
        AcceptedCase{"DoubleDashEndsOptions",
                     {"sync", "--", "--odd", "-x"},
                     [](const CliOptions& o, const SyncSettings&) {
                         // After a bare double dash the words are targets even when they begin
                         // with a dash, which is how a folder called -x can be named. The double
                         // dash itself is not kept.
                         return o.Targets == std::vector<std::string>{"--odd", "-x"};
                     }},
        AcceptedCase{"TaskFile",
                     {"analyze", "/tasks/nightly.vtrta"},
                     [](const CliOptions& o,
                        const SyncSettings&) { return o.IsTaskMode() && o.Targets.front() == "/tasks/nightly.vtrta"; }},
        AcceptedCase{"TaskFileAnyCase",
                     {"sync", "Nightly.VTRT", "--yes"},
                     [](const CliOptions& o, const SyncSettings&) { return o.IsTaskMode(); }},
        AcceptedCase{"NoDateSwitchesTheDateTestOff", PairWith({"--no-date"}),
                     [](const CliOptions&, const SyncSettings& s) { return !s.CheckDate; }},
        AcceptedCase{"ShortQuiet", PairWith({"-q"}),
                     [](const CliOptions& o, const SyncSettings&) { return o.Output == Verbosity::Quiet; }},
        AcceptedCase{"ShortVerbose", PairWith({"-v"}),
                     [](const CliOptions& o, const SyncSettings&) { return o.Output == Verbosity::Verbose; }},
        AcceptedCase{"DryRunIsAnAnalyze", PairWith({"-n"}),
                     [](const CliOptions& o, const SyncSettings&) { return o.Command == CliCommand::Analyze; }},
        AcceptedCase{"LongDryRun", PairWith({"--dry-run"}),
                     [](const CliOptions& o, const SyncSettings&) { return o.Command == CliCommand::Analyze; }},
        AcceptedCase{"BundledQuietAndYes", PairWith({"-qy"}),
                     [](const CliOptions& o, const SyncSettings&) {
                         // Letters behind one dash are read as separate options: q sets the output
                         // and y records false for AskOperation. The command is checked too,
                         // because an n in such a bundle would turn the sync into an analyze.
                         return o.Output == Verbosity::Quiet && o.Overrides.Get(&SyncSettings::AskOperation) == false &&
                                o.Command == CliCommand::Sync;
                     }},
        AcceptedCase{"BundledDryRunAndYes", PairWith({"-ny"}),
                     [](const CliOptions& o, const SyncSettings&) {
                         return o.Command == CliCommand::Analyze && o.Overrides.Get(&SyncSettings::AskOperation) == false;
                     }},
        AcceptedCase{"TwiceVerboseIsDetailed", PairWith({"-vv"}),
                     [](const CliOptions& o, const SyncSettings&) { return o.Output == Verbosity::Detailed; }},
        AcceptedCase{"VerboseShortAndLongAddUp", PairWith({"-v", "--verbose"}),
                     [](const CliOptions& o, const SyncSettings&) { return o.Output == Verbosity::Detailed; }},
        AcceptedCase{"ExcludeFromStandardInput", PairWith({"--exclude-from", "-"}),
                     [](const CliOptions& o, const SyncSettings&) {
                         // The dash after --exclude-from is its value, not an option, and is kept
                         // as the text of the source. The refused table rejects the same line with
                         // --ask added, as both would read standard input.
                         return o.Overrides.Exclude ==
                                std::vector<SettingsOverrides::ExcludeSource>{{true, "-"}};
                     }},
        AcceptedCase{"OneFileSystemBundled", PairWith({"-xq"}),
                     [](const CliOptions& o, const SyncSettings&) {
                         return o.OneFileSystem && o.Output == Verbosity::Quiet;
                     }},
        AcceptedCase{"JsonAndMkdir", PairWith({"--json", "--mkdir"}),
                     [](const CliOptions& o, const SyncSettings&) { return o.Json && o.MakeDestination; }},
        AcceptedCase{"ExtensionsWithoutDots", PairWith({"--ext", "jpg;png"}),
                     [](const CliOptions&, const SyncSettings& s) { return s.Extension == ".jpg;.png"; }},
        AcceptedCase{
            "NoneOfTheNewOptionsByDefault", PairWith({}),
            [](const CliOptions& o,
               const SyncSettings&) { return !o.Json && !o.MakeDestination && !o.Overrides.Get(&SyncSettings::CheckDate).has_value(); }}),
    [](const ::testing::TestParamInfo<AcceptedCase>& instance) { return std::string(instance.param.Title); });

// ErrorMentions is searched for inside the error, so it holds just the words that matter. It must
// not be empty: an empty string is found in every string, and the check would pass whatever the
// parser says.
struct RefusedCase {
    const char* Title;
    std::vector<std::string> Arguments;
    const char* ErrorMentions;
};

void PrintTo(const RefusedCase& c, std::ostream* out) {
    *out << c.Title << ": " << ::testing::PrintToString(c.Arguments) << " should mention \"" << c.ErrorMentions << '"';
}

class RefusedCommandLine : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedCommandLine, IsAUsageErrorThatSaysWhy) {
    const RefusedCase& given = GetParam();
    const ParsedCommandLine parsed = Parse(given.Arguments);
    EXPECT_EQ(parsed.Outcome, ParseOutcome::UsageError);
    EXPECT_NE(parsed.Error.find(given.ErrorMentions), std::string::npos) << parsed.Error;
}

// Unlike --add and --no-add, which are settled by order, pairs such as --date with --no-date or
// --ask with --yes are errors. The message does not follow the typing order: --no-fsync --fsync is
// reported as "--fsync and --no-fsync". Among the values, 13 is refused because date indexes end
// at 12, and 20k because --buffer takes a plain number. For -qz the message gives both the letter
// and the bundle.
INSTANTIATE_TEST_SUITE_P(
    Options, RefusedCommandLine,
    ::testing::Values(RefusedCase{"NoArguments", {}, "no command"},
                      RefusedCase{"UnknownCommand", {"mirror", "/a", "/b"}, "unknown command 'mirror'"},
                      RefusedCase{"OneFolderOnly", {"sync", "/a"}, "SOURCE and DEST"},
                      RefusedCase{"ThreeFolders", {"sync", "/a", "/b", "/c"}, "SOURCE and DEST"},
                      RefusedCase{"EmptyFolderName", {"sync", "", "/b"}, "empty"},
                      RefusedCase{"UnknownOption", PairWith({"--delete"}), "unknown option '--delete'"},
                      RefusedCase{"DateOutOfRange", PairWith({"--date", "13"}), "--date"},
                      RefusedCase{"DateUnknownWord", PairWith({"--date", "-3min"}), "-3min"},
                      RefusedCase{"DateWithoutValue", PairWith({"--date"}), "needs a value"},
                      RefusedCase{"ContentUnknown", PairWith({"--content", "crc32"}), "crc32"},
                      RefusedCase{"BufferZero", PairWith({"--buffer", "0"}), "--buffer"},
                      RefusedCase{"BufferNotANumber", PairWith({"--buffer", "20k"}), "--buffer"},
                      RefusedCase{"MaxDeleteNegative", PairWith({"--max-delete", "-1"}), "--max-delete"},
                      RefusedCase{"MaxDeleteTrailingText", PairWith({"--max-delete", "5x"}), "--max-delete"},
                      RefusedCase{"FlagWithValue", PairWith({"--recycle=yes"}), "takes no value"},
                      RefusedCase{"AskAndYes", PairWith({"--ask", "--yes"}), "--ask and --yes"},
                      RefusedCase{"QuietAndVerbose", PairWith({"--quiet", "--verbose"}), "--quiet and --verbose"},
                      RefusedCase{"FsyncAndNoFsync", PairWith({"--no-fsync", "--fsync"}), "--fsync and --no-fsync"},
                      RefusedCase{"DateAndNoDate", PairWith({"--date", "older", "--no-date"}), "--date and --no-date"},
                      RefusedCase{"JsonAndAsk", PairWith({"--ask", "--json"}), "--json and --ask"},
                      RefusedCase{"ShortQuietAndVerbose", PairWith({"-q", "-v"}), "--quiet and --verbose"},
                      RefusedCase{"BundledQuietAndVerbose", PairWith({"-qv"}), "--quiet and --verbose"},
                      RefusedCase{"BundleWithAnUnknownLetter", PairWith({"-qz"}), "unknown option '-z' in '-qz'"},
                      RefusedCase{"OneFolderNamesTheCommand", {"sync", "onlyone"}, "sync needs SOURCE and DEST"},
                      RefusedCase{"NoFolderNamesTheCommand", {"sync"}, "sync needs SOURCE and DEST"},
                      RefusedCase{"AnalyzeWithoutFoldersNamesIt", {"analyze"}, "analyze needs SOURCE and DEST"},
                      RefusedCase{"PatternsFromInputAndAsk", PairWith({"--exclude-from", "-", "--ask"}),
                                  "both read standard input"}),
    [](const ::testing::TestParamInfo<RefusedCase>& instance) { return std::string(instance.param.Title); });

// Semicolons separate the parts, and a part gets a dot unless it is empty, begins with one or is a
// wildcard pattern. A dot further in does not count: tar.gz becomes .tar.gz. In jpg;;png the empty
// part stays empty, giving .jpg;;.png, and does not become a lone dot.
TEST(CommandLine, ExtensionsGetTheirDotAndWildcardsStayAsTheyAre) {
    const std::pair<const char*, const char*> cases[] = {
        {"jpg;png", ".jpg;.png"},    {".jpg;png", ".jpg;.png"},  {"*", "*"},
        {"*.txt;doc", "*.txt;.doc"}, {"jpg;;png", ".jpg;;.png"}, {"", ""},
        {"tar.gz", ".tar.gz"},
    };
    for (const auto& [given, expected] : cases) EXPECT_EQ(DottedExtensions(given), expected) << given;
}

// The warning does not stop the line: it still parses to Run, and the one message has to name
// --exclude and --ext.
TEST(CommandLine, AWildcardInTheNameFilterIsWarnedOf) {
    for (const char* name : {"*.jpg", "photo?", "a*b"}) {
        const ParsedCommandLine parsed = Parse(PairWith({"--name", name}));
        ASSERT_EQ(parsed.Outcome, ParseOutcome::Run) << parsed.Error;
        ASSERT_EQ(parsed.Warnings.size(), 1u) << name;
        EXPECT_NE(parsed.Warnings.front().find("--exclude"), std::string::npos) << parsed.Warnings.front();
        EXPECT_NE(parsed.Warnings.front().find("--ext"), std::string::npos) << parsed.Warnings.front();
        EXPECT_EQ(SettingsFrom(parsed).Name, name) << "the filter itself is kept as given";
    }
    // A lone star draws no warning: it is the value ApplyEmptyFilterRule gives an empty filter,
    // where it stands for everything.
    for (const char* name : {"report", "*"}) EXPECT_TRUE(Parse(PairWith({"--name", name})).Warnings.empty()) << name;
}

// The search is for substrings, and the two leading dashes keep the forms of a pair apart:
// "--no-add" contains "-add" but not "--add", so it cannot stand in for it. Entries such as "-q,
// --quiet" fix the short and the long form side by side. The list is kept by hand, so a new option
// is covered once it is added here.
TEST(CommandLine, TheHelpListsEveryOption) {
    const std::string usage = UsageText();
    for (const char* option : {"--add",
                               "--no-add",
                               "--size",
                               "--no-size",
                               "--date",
                               "--no-date",
                               "--modify-window",
                               "--content",
                               "--remove",
                               "--no-remove",
                               "--empty-folders",
                               "--name",
                               "--ext",
                               "--skip-hidden",
                               "--mkdir",
                               "--recycle",
                               "--ignore-protection",
                               "--own-copy",
                               "--buffer",
                               "--delete-first",
                               "--no-fsync",
                               "--fsync",
                               "--ask",
                               "--yes",
                               "--no-log",
                               "--max-delete",
                               "--allow-empty-source",
                               "-q, --quiet",
                               "-v, --verbose",
                               "--json",
                               "-h, --help",
                               "--version"})
        EXPECT_NE(usage.find(option), std::string::npos) << option;
}

// The arguments are read from left to right and the first decisive one settles the outcome: with
// --bogus before -h the result is a usage error, with -h before --bogus it is the help. --help and
// --version need no command.
TEST(CommandLine, HelpAndVersionWinOverEverythingElse) {
    EXPECT_EQ(Parse({"--help"}).Outcome, ParseOutcome::ShowHelp);
    EXPECT_EQ(Parse({"sync", "--bogus", "-h"}).Outcome, ParseOutcome::UsageError);
    EXPECT_EQ(Parse({"sync", "-h", "--bogus"}).Outcome, ParseOutcome::ShowHelp);
    EXPECT_EQ(Parse({"--version"}).Outcome, ParseOutcome::ShowVersion);
}

TEST(CommandLine, DateModeNamesMatchTheirIndexes) {
    // The position in this vector is the number kept in DateMode, so the order is a contract:
    // older is 1, -5min is 4, newer is 7 and +30min is 12. The accepted table relies on the same
    // numbers.
    const std::vector<std::string> names{"any",   "older", "-1min", "-2min", "-5min",  "-10min", "-30min",
                                         "newer", "+1min", "+2min", "+5min", "+10min", "+30min"};
    for (int index = 0; index < static_cast<int>(names.size()); ++index) {
        EXPECT_EQ(ParseDateMode(names[index]), index) << names[index];
        EXPECT_EQ(ParseDateMode(std::to_string(index)), index);
    }
    // Letter case does not matter. +1 is neither a name nor an index: it lacks the min of +1min,
    // and a sign is not taken as part of an index.
    EXPECT_EQ(ParseDateMode("NEWER"), 7);
    EXPECT_FALSE(ParseDateMode(""));
    EXPECT_FALSE(ParseDateMode("+1"));
}

// The overrides go first and the empty filter rule second, so that the rule sees the filters as
// they will be used. DateMode 7 and Recycle were set beforehand and must survive, as the overrides
// hold nothing but CheckSize.
TEST(SettingsOverrides, ReplaceOnlyWhatWasGivenAndEmptyFiltersMeanEverything) {
    SyncSettings settings;
    settings.CheckDate = true;
    settings.DateMode = 7;
    settings.Recycle = true;
    settings.Name.clear();
    SettingsOverrides overrides;
    overrides.Set(&SyncSettings::CheckSize, false);
    overrides.ApplyTo(settings);
    ApplyEmptyFilterRule(settings);
    EXPECT_FALSE(settings.CheckSize);
    EXPECT_TRUE(settings.CheckDate);
    EXPECT_EQ(settings.DateMode, 7);
    EXPECT_TRUE(settings.Recycle);
    EXPECT_EQ(settings.Name, "*");
    EXPECT_EQ(settings.Extension, "*");
}

}  // namespace
}  // namespace vantro::cli
