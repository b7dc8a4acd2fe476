/*
 * Turns the program's arguments into a ParsedCommandLine and builds the help text, both led by the
 * option table. CommandLineParser makes one pass: options are recorded as they come and plain
 * arguments are collected. After it, TakePositionals reads the command and its targets, and
 * CheckCombinations settles what depends on several switches at once, so their order on the line
 * does not matter. Settings go into SettingsOverrides, which CliRun lays over the defaults or a
 * task's own settings later. No file is opened here: task files are told by their ending, and
 * exclude files are only noted by name.
 */
#include "cli/cli_options.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <functional>
#include <limits>
#include <utility>
#include <variant>

#include "engine/option_table.h"

namespace vantro::cli {

namespace {

// In bytes: 1073741824, which still fits the int that TakeBuffer parses into.
constexpr int kLargestCopyBuffer = 1 << 30;
// A day: wider windows would make the date test meaningless.
constexpr int kLongestModifyWindow = 86400;

// The lambda takes unsigned char because std::tolower is undefined for negative values, which
// bytes above 127 would be where char is signed.
std::string Lowered(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

// The whole text as a number within lowest..highest, or nothing. std::from_chars skips no spaces
// and takes no "+", so " 5" and "+5" are refused; a number too large for the type comes back as an
// error instead of wrapping.
template <typename Number>
std::optional<Number> WholeNumber(std::string_view text, Number lowest, Number highest) {
    Number value{};
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // stop != end refuses text after the digits: "64k" is read as 64 but stops before the "k".
    if (text.empty() || error != std::errc() || stop != end || value < lowest || value > highest) return std::nullopt;
    return value;
}

// The size test must come first: with a tail longer than the text, the subtraction would wrap and
// substr would throw.
bool EndsWith(std::string_view text, std::string_view tail) {
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

// An option's name and, given as "--name=value", its value.
struct SplitOption {
    std::string Name;
    // Empty optional when there was no "="; an empty string for "--name=". Value() relies on the
    // difference: the empty string is a value, and the next argument is left alone.
    std::optional<std::string> InlineValue;
};

// Walks the arguments once; an option that takes a value reads it from "--name=value" or from the
// next argument.
class CommandLineParser {
public:
    // Only a reference is kept, so the arguments must outlive the parser.
    explicit CommandLineParser(const std::vector<std::string>& arguments) : arguments_(arguments) {}

    // Meant for one call per parser: result_ and the noted switches are not reset at the start.
    ParsedCommandLine Parse() {
        std::vector<std::string> positionals;
        bool optionsEnded = false;
        // The index is a member because Value() also moves it, past an argument used up as an
        // option's value.
        for (index_ = 0; index_ < arguments_.size() && result_.Error.empty(); ++index_) {
            const std::string& argument = arguments_[index_];
            // A lone "-" and an empty string count as plain arguments. Plain arguments and options
            // may be mixed freely, and after "--" even "-x" is a plain one.
            if (optionsEnded || argument == "-" || !argument.starts_with("-")) {
                positionals.push_back(argument);
            } else if (argument == "--") {
                optionsEnded = true;
            } else if (IsBundle(argument)) {
                TakeBundle(argument);
            } else {
                TakeOption(argument);
            }
            // Checked after each argument, so help and version win over whatever arguments follow
            // and skip the checks below: "--help" needs no command.
            if (result_.Outcome == ParseOutcome::ShowHelp || result_.Outcome == ParseOutcome::ShowVersion)
                return result_;
        }
        // The command has to be known before the combinations are checked, since --dry-run
        // replaces it there.
        if (result_.Error.empty()) TakePositionals(std::move(positionals));
        if (result_.Error.empty()) CheckCombinations();
        result_.Outcome = result_.Error.empty() ? ParseOutcome::Run : ParseOutcome::UsageError;
        return result_;
    }

private:
    // Keeps the first message, the one nearest the cause. It returns nothing, so that void methods
    // can end with "return Fail(...)".
    void Fail(std::string message) {
        if (result_.Error.empty()) result_.Error = std::move(message);
    }

    // Compares with what an earlier switch stored: "--fsync --fsync" passes, while "--fsync
    // --no-fsync" fails at the second one.
    void TakeFlush(Durability flush) {
        SettingsOverrides& overrides = result_.Options.Overrides;
        const std::optional<Durability> taken = overrides.Get(&SyncSettings::Flush);
        if (taken && *taken != flush) return Fail("--fsync and --no-fsync contradict each other");
        overrides.Set(&SyncSettings::Flush, flush);
    }

    // The next argument is taken even if it begins with "-"; otherwise "--date -1min" could not be
    // written. The price is that "--exclude --json" makes "--json" the pattern.
    std::optional<std::string> Value(std::string_view name, const std::optional<std::string>& inlineValue) {
        if (inlineValue) return inlineValue;
        if (index_ + 1 >= arguments_.size()) {
            Fail(fmt::format("option {} needs a value", name));
            return std::nullopt;
        }
        // Moving index_ onto the value keeps the loop in Parse from reading it again as an
        // argument.
        return arguments_[++index_];
    }

    // The table of options knows every flag and whether it takes a value.
    void TakeOption(const std::string& argument) {
        const SplitOption option = SplitAtEquals(argument);
        const std::optional<FoundFlag> found = FindFlag(option.Name);
        if (!found) return Fail(fmt::format("unknown option '{}'", argument));
        // An empty Argument in the table marks an option without a value, so "--json=1" is refused
        // rather than having its value dropped.
        if (found->Line->Argument.empty()) {
            if (option.InlineValue) return Fail(fmt::format("option {} takes no value", option.Name));
            return TakeSwitch(*found);
        }
        if (const auto text = Value(option.Name, option.InlineValue)) TakeValue(*found, *text);
    }

    // "-qv" is "-q -v": only options that take no value are bundled.
    [[nodiscard]] static bool IsBundle(const std::string& argument) {
        // Longer than two characters, so "-q" goes to TakeOption. A short option with a value must
        // therefore stand alone, with its value as the next argument.
        return argument.size() > 2 && argument[0] == '-' && argument[1] != '-';
    }

    // Each letter is looked up as an option of its own and applied at once. The error test in the
    // loop is needed because TakeSwitch can fail too.
    void TakeBundle(const std::string& argument) {
        for (std::size_t at = 1; at < argument.size() && result_.Error.empty(); ++at) {
            const std::string single{'-', argument[at]};
            const std::optional<FoundFlag> found = FindFlag(single);
            // A letter whose option takes a value gets the same message as one the table does not
            // have.
            if (!found || !found->Line->Argument.empty())
                return Fail(fmt::format("unknown option '{}' in '{}'", single, argument));
            TakeSwitch(*found);
        }
    }

    // Only a long option carries its value after "=".
    [[nodiscard]] static SplitOption SplitAtEquals(const std::string& argument) {
        // Splits at the first "=", so a value may hold more of them: "--exclude=a=b" gives the
        // name "--exclude" and the value "a=b".
        const auto equals = argument.find('=');
        if (equals == std::string::npos || !argument.starts_with("--")) return {argument, std::nullopt};
        return {argument.substr(0, equals), argument.substr(equals + 1)};
    }

    // A switch of the run, or one with rules beyond its value; any other sets its table value.
    void TakeSwitch(const FoundFlag& found) {
        CliOptions& options = result_.Options;
        using Rule = std::pair<std::string_view, std::function<void()>>;
        // Matched by the long name, so a short form follows the same rule. Switches that can
        // contradict others are mostly just noted in members here and take effect in
        // CheckCombinations. The lambdas refer to this call's locals and must not outlive it.
        const auto rules = std::to_array<Rule>({
            {"--fsync", [&] { TakeFlush(Durability::FlushEachReplacement); }},
            {"--no-fsync", [&] { TakeFlush(Durability::NoFlush); }},
            {"--ask", [&] { asked_ = true; }},
            {"--yes", [&] { answeredYes_ = true; }},
            {"--dry-run", [&] { dryRun_ = true; }},
            {"--no-log", [&] { options.NoLog = true; }},
            {"--quiet", [&] { quiet_ = true; }},
            {"--verbose", [&] { ++verbose_; }},
            {"--no-date", [&] { noDate_ = true; }},
            {"--json", [&] { options.Json = true; }},
            {"--mkdir", [&] { options.MakeDestination = true; }},
            {"--one-file-system", [&] { options.OneFileSystem = true; }},
            {"--allow-empty-source", [&] { options.AllowEmptySource = true; }},
            {"--help", [&] { result_.Outcome = ParseOutcome::ShowHelp; }},
            {"--version", [&] { result_.Outcome = ParseOutcome::ShowVersion; }},
        });
        for (const auto& [name, apply] : rules) {
            if (found.Flag->Long != name) continue;
            apply();
            return;
        }
        // Reached by flags without a rule above: the table gives both the setting and the value to
        // store. A flag that has neither a rule nor these two ends in the error below, so a new
        // one needs one or the other.
        if (found.Flag->Sets && !std::holds_alternative<std::monostate>(found.Option->Member))
            return options.Overrides.Set(found.OptionIndex, *found.Flag->Sets);
        Fail(fmt::format("option {} is not handled", found.Flag->Long));
    }

    void TakeValue(const FoundFlag& found, const std::string& text) {
        using Handler = void (CommandLineParser::*)(const std::string& text);
        // Every option with a value needs an entry here, or using it fails as not handled. The
        // array's size is written out and has to grow with the list.
        static constexpr std::array<std::pair<std::string_view, Handler>, 9> kValuedOptions{{
            {"--date", &CommandLineParser::TakeDate},
            {"--content", &CommandLineParser::TakeContent},
            {"--name", &CommandLineParser::TakeName},
            {"--ext", &CommandLineParser::TakeExtensions},
            {"--exclude", &CommandLineParser::TakeExcludePattern},
            {"--exclude-from", &CommandLineParser::TakeExcludeFile},
            {"--buffer", &CommandLineParser::TakeBuffer},
            {"--modify-window", &CommandLineParser::TakeModifyWindow},
            {"--max-delete", &CommandLineParser::TakeMaxDelete},
        }};
        for (const auto& [name, take] : kValuedOptions)
            if (found.Flag->Long == name) return (this->*take)(text);
        Fail(fmt::format("option {} is not handled", found.Flag->Long));
    }

    // Choosing a mode also turns the date check on. dateGiven_ is kept apart from the overrides so
    // that CheckCombinations can tell a --date on the line from a --no-date.
    void TakeDate(const std::string& text) {
        dateGiven_ = true;
        if (const auto mode = ParseDateMode(text)) {
            result_.Options.Overrides.Set(&SyncSettings::DateMode, *mode);
            result_.Options.Overrides.Set(&SyncSettings::CheckDate, true);
            return;
        }
        Fail(fmt::format("--date: unknown mode '{}' (use 0..12, any, older, newer, -1min ... -30min, +1min ... +30min)",
                         text));
    }

    // Naming a digest also turns the content check on, so no second option is needed.
    void TakeContent(const std::string& text) {
        if (const auto method = ParseCompareMethod(text)) {
            result_.Options.Overrides.Set(&SyncSettings::CompareMethod, *method);
            result_.Options.Overrides.Set(&SyncSettings::CheckContent, true);
            return;
        }
        Fail(fmt::format("--content: unknown digest '{}' (use md4, md5, sha1 or xxh128)", text));
    }

    void TakeName(const std::string& text) {
        // The filter is set in any case; a wildcard only adds a warning and the run goes on. A
        // lone "*" passes without one.
        result_.Options.Overrides.Set(&SyncSettings::Name, text);
        // The name filter is plain text within the name; a wildcard there matches only itself.
        if (text.find_first_of("*?") == std::string::npos || text == "*") return;
        result_.Warnings.push_back(
            fmt::format("warning: --name '{}' matches names that contain this text as it is: the name filter "
                        "knows no wildcards. To leave files out use --exclude, to choose extensions --ext.",
                        text));
    }

    void TakeExtensions(const std::string& text) {
        result_.Options.Overrides.Set(&SyncSettings::Extension, DottedExtensions(text));
    }

    // The first member tells a pattern (false) from the name of a file of patterns (true). Both
    // kinds go into one list, which keeps their order on the command line.
    void TakeExcludePattern(const std::string& text) { result_.Options.Overrides.Exclude.push_back({false, text}); }

    void TakeExcludeFile(const std::string& text) {
        // Only noted, as --ask may still follow; CheckCombinations refuses the pair.
        if (text == "-") patternsFromInput_ = true;
        result_.Options.Overrides.Exclude.push_back({true, text});
    }

    void TakeBuffer(const std::string& text) {
        if (const auto bytes = WholeNumber<int>(text, 1, kLargestCopyBuffer)) {
            result_.Options.Overrides.Set(&SyncSettings::CopyBuffer, *bytes);
            return;
        }
        Fail(fmt::format("--buffer: '{}' is not a size in bytes from 1 to {}", text, kLargestCopyBuffer));
    }

    void TakeModifyWindow(const std::string& text) {
        if (const auto seconds = WholeNumber<int>(text, 0, kLongestModifyWindow)) {
            result_.Options.Overrides.Set(&SyncSettings::DateToleranceSeconds, *seconds);
            return;
        }
        Fail(fmt::format("--modify-window: '{}' is not a count of seconds from 0 to {}", text, kLongestModifyWindow));
    }

    // A limit of 0 is not the same as no limit, which leaves MaxDelete empty. The lower bound
    // matters later: PairRunner casts the count to an unsigned type.
    void TakeMaxDelete(const std::string& text) {
        if (const auto count = WholeNumber<std::int64_t>(text, 0, std::numeric_limits<std::int64_t>::max())) {
            result_.Options.MaxDelete = *count;
            return;
        }
        Fail(fmt::format("--max-delete: '{}' is not a count of 0 or more", text));
    }

    // The first plain argument is the command, wherever the options stand; what is left after the
    // erase are the targets.
    void TakePositionals(std::vector<std::string> positionals) {
        if (positionals.empty()) return Fail("no command given (analyze or sync)");
        // A copy: the erase below takes the element away.
        const std::string command = positionals.front();
        if (command == "analyze")
            result_.Options.Command = CliCommand::Analyze;
        else if (command == "sync")
            result_.Options.Command = CliCommand::Sync;
        else
            return Fail(fmt::format("unknown command '{}' (use analyze or sync)", command));
        positionals.erase(positionals.begin());
        // A single target has to be a task file, because IsTaskMode() goes by the count alone. Two
        // targets are taken as folders whatever their names end in.
        if (positionals.size() == 1 && !IsTaskFileName(positionals.front()))
            return Fail(fmt::format("{} needs SOURCE and DEST folders, or a task file (.vtrt, .vtrta)", command));
        if (positionals.empty() || positionals.size() > 2)
            return Fail(fmt::format("{} needs SOURCE and DEST folders, or a task file (.vtrt, .vtrta)", command));
        // Catches an empty name among two targets, such as a quoted shell variable that was never
        // set; a single empty one has already failed as no task file.
        for (const std::string& target : positionals)
            if (target.empty()) return Fail("an empty folder or task name was given");
        result_.Options.Targets = std::move(positionals);
    }

    // Runs last, when every switch has been seen. The noted switches reach the overrides only once
    // the contradictions are ruled out, so below at most one of each opposing pair is set.
    void CheckCombinations() {
        if (asked_ && answeredYes_) return Fail("--ask and --yes contradict each other");
        if (quiet_ && verbose_ > 0) return Fail("--quiet and --verbose contradict each other");
        if (dateGiven_ && noDate_) return Fail("--date and --no-date contradict each other");
        // The answers would come from the same terminal a script reads the objects from.
        if (asked_ && result_.Options.Json) return Fail("--json and --ask cannot be used together");
        if (asked_ && patternsFromInput_)
            return Fail("--exclude-from - and --ask cannot be used together: both read standard input");
        // A dry run is the analyze of the same folders: it plans and changes nothing.
        if (dryRun_) result_.Options.Command = CliCommand::Analyze;
        SettingsOverrides& overrides = result_.Options.Overrides;
        if (noDate_) overrides.Set(&SyncSettings::CheckDate, false);
        if (asked_) overrides.Set(&SyncSettings::AskOperation, true);
        if (answeredYes_) overrides.Set(&SyncSettings::AskOperation, false);
        if (quiet_) result_.Options.Output = Verbosity::Quiet;
        // One --verbose gives Verbose, two or more give Detailed; with none, and no --quiet,
        // Output keeps its default of Normal.
        if (verbose_ > 0) result_.Options.Output = verbose_ > 1 ? Verbosity::Detailed : Verbosity::Verbose;
    }

    const std::vector<std::string>& arguments_;
    // The argument being read; moved by the loop in Parse and by Value().
    std::size_t index_ = 0;
    ParsedCommandLine result_;
    // These members hold switches until the whole line is read, since each may clash with one that
    // comes later.
    bool asked_ = false;
    bool answeredYes_ = false;
    bool quiet_ = false;
    int verbose_ = 0;
    bool dryRun_ = false;
    bool patternsFromInput_ = false;
    bool dateGiven_ = false;
    bool noDate_ = false;
};

}  // namespace

std::optional<int> ParseDateMode(std::string_view text) {
    // A name's position is the mode's number: "any" is 0, "older" 1, "-1min" 2, "newer" 7,
    // "+30min" 12. Reordering the names would change what the numbers mean, and the upper bound of
    // 12 below follows the list's length.
    static constexpr std::array<std::string_view, 13> kNames{"any",    "older",  "-1min", "-2min", "-5min",
                                                             "-10min", "-30min", "newer", "+1min", "+2min",
                                                             "+5min",  "+10min", "+30min"};
    const std::string lowered = Lowered(text);
    for (std::size_t index = 0; index < kNames.size(); ++index)
        if (lowered == kNames[index]) return static_cast<int>(index);
    // Names are tried first, so "-1min" never gets here; a bare "-1" does and is refused by the
    // range.
    return WholeNumber<int>(text, 0, 12);
}

std::optional<int> ParseCompareMethod(std::string_view text) {
    const std::string lowered = Lowered(text);
    if (lowered == "md4") return static_cast<int>(CompareMethod::Md4);
    if (lowered == "md5") return static_cast<int>(CompareMethod::Md5);
    if (lowered == "sha1" || lowered == "sha-1") return static_cast<int>(CompareMethod::Sha1);
    if (lowered == "xxh128") return static_cast<int>(CompareMethod::Xxh128);
    return std::nullopt;
}

// Judged by the name alone, in any letter case: "JOB.VTRT" counts, whether or not such a file
// exists.
bool IsTaskFileName(std::string_view path) {
    const std::string lowered = Lowered(path);
    return EndsWith(lowered, ".vtrt") || EndsWith(lowered, ".vtrta");
}

std::string DottedExtensions(std::string_view list) {
    std::string out;
    std::size_t start = 0;
    // "<=" allows a last pass with start at the very end, which keeps a trailing separator: "jpg;"
    // becomes ".jpg;". An empty list makes one pass and stays empty.
    while (start <= list.size()) {
        const std::size_t end = std::min(list.find(';', start), list.size());
        const std::string_view item = list.substr(start, end - start);
        // The test of start matters when the first entry is empty and out has nothing in it yet:
        // ";png" becomes ";.png".
        if (!out.empty() || start > 0) out += ';';
        if (!item.empty() && item.front() != '.' && item.find_first_of("*?") == std::string_view::npos) out += '.';
        out += item;
        start = end + 1;
    }
    return out;
}

ParsedCommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
    return CommandLineParser(arguments).Parse();
}

namespace {

// Written by hand, unlike the option lines, so a change to the commands or the task file endings
// has to be repeated here.
constexpr std::string_view kUsageHead = R"(Usage:
  vantro-cli analyze SOURCE DEST [options]   scan and compare, print the plan, change nothing
  vantro-cli sync SOURCE DEST [options]      scan, compare and make DEST a mirror of SOURCE
  vantro-cli analyze|sync TASK.vtrt|TASK.vtrta [options]
                                             the same for the folders and options of a task
Short options may be bundled: -qy is -q -y.
)";

// The raw string opens with a line break, which puts a blank line between the last option and this
// text.
constexpr std::string_view kUsageTail = R"(
The plan goes to standard output ("+ path" to copy, "- path" to delete, then the counts);
progress, errors and the final status line go to standard error.
Exit status: 0 done, 1 some operations failed or the run was cancelled, 2 refused
(bad usage, folder check, safety guards), 130 interrupted (Ctrl-C).
)";

// The defaults named in the first heading are plain text; they have to be kept in step with what
// CliRun::PrepareFolderJob sets, such as the date check with mode 0, "any".
constexpr std::string_view SectionHeading(UsageSection section) {
    switch (section) {
        case UsageSection::Difference:
            return "What counts as a difference (defaults for SOURCE DEST: --add --size --date any --remove):";
        case UsageSection::Work:
            return "How the work is done:";
        case UsageSection::Safety:
            return "Safety:";
        case UsageSection::Output:
            return "Output:";
    }
    return {};
}

// "-y, --yes", "--add, --no-add", "--date MODE".
std::string UsageLabel(const UsageLine& line) {
    std::string label;
    for (const CliFlag& flag : line.Flags) {
        // A flag without a long name is left out of the label, along with its short form.
        if (flag.Long.empty()) continue;
        if (!label.empty()) label += ", ";
        if (flag.Short != 0) label += fmt::format("-{}, ", flag.Short);
        label += flag.Long;
    }
    if (!line.Argument.empty()) label += fmt::format(" {}", line.Argument);
    return label;
}

// The help starts in the column after the widest label; its further lines start there too.
constexpr std::size_t kLabelWidth = 23;

// Writes the label padded to kLabelWidth and then the help, one output line for each line of it. A
// label wider than that is not cut; it pushes its first help line to the right.
void AppendUsageLine(std::string& out, const UsageLine& line) {
    const std::string label = UsageLabel(line);
    if (line.Help.empty()) {
        out += fmt::format("  {}\n", label);
        return;
    }
    std::string_view help = line.Help;
    const std::size_t firstEnd = std::min(help.find('\n'), help.size());
    out += fmt::format("  {:<{}}  {}\n", label, kLabelWidth, help.substr(0, firstEnd));
    // The + 1 steps over the line break. Without one, firstEnd is already the size, and min keeps
    // remove_prefix from going past the end, which is undefined.
    help.remove_prefix(std::min(firstEnd + 1, help.size()));
    while (!help.empty()) {
        const std::size_t end = std::min(help.find('\n'), help.size());
        // An empty string padded to 27 columns: the label's 23 plus the two spaces on either side
        // of it in the first line.
        out += fmt::format("{:{}}{}\n", "", kLabelWidth + 4, help.substr(0, end));
        help.remove_prefix(std::min(end + 1, help.size()));
    }
}

}  // namespace

// Goes through the whole table once per section, so sections come in the order of kUsageSections
// and options within one in table order. Each usage line must hold at least one flag, as front()
// is read unchecked; a line whose first flag has no long name is not shown.
std::string UsageText() {
    std::string out(kUsageHead);
    for (const UsageSection section : kUsageSections) {
        out += fmt::format("\n{}\n", SectionHeading(section));
        for (const OptionEntry& option : kOptionTable) {
            if (option.Section != section) continue;
            for (const UsageLine& line : option.Usage)
                if (!line.Flags.front().Long.empty()) AppendUsageLine(out, line);
        }
    }
    out += kUsageTail;
    return out;
}

}  // namespace vantro::cli
