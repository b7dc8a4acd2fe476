#include "cli/cli_options.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <functional>
#include <limits>
#include <utility>

namespace vantro::cli {

namespace {

constexpr int kLargestCopyBuffer = 1 << 30;
// A day: wider windows would make the date test meaningless.
constexpr int kLongestModifyWindow = 86400;

std::string Lowered(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

template <typename Number>
std::optional<Number> WholeNumber(std::string_view text, Number lowest, Number highest) {
    Number value{};
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end || value < lowest || value > highest) return std::nullopt;
    return value;
}

bool EndsWith(std::string_view text, std::string_view tail) {
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

// An option's name and, given as "--name=value", its value.
struct SplitOption {
    std::string Name;
    std::optional<std::string> InlineValue;
};

// Walks the arguments once; an option that takes a value reads it from "--name=value" or from the
// next argument.
class CommandLineParser {
public:
    explicit CommandLineParser(const std::vector<std::string>& arguments) : arguments_(arguments) {}

    ParsedCommandLine Parse() {
        std::vector<std::string> positionals;
        bool optionsEnded = false;
        for (index_ = 0; index_ < arguments_.size() && result_.Error.empty(); ++index_) {
            const std::string& argument = arguments_[index_];
            if (optionsEnded || argument == "-" || !argument.starts_with("-")) {
                positionals.push_back(argument);
            } else if (argument == "--") {
                optionsEnded = true;
            } else if (IsBundle(argument)) {
                TakeBundle(argument);
            } else {
                TakeOption(argument);
            }
            if (result_.Outcome == ParseOutcome::ShowHelp || result_.Outcome == ParseOutcome::ShowVersion)
                return result_;
        }
        if (result_.Error.empty()) TakePositionals(std::move(positionals));
        if (result_.Error.empty()) CheckCombinations();
        result_.Outcome = result_.Error.empty() ? ParseOutcome::Run : ParseOutcome::UsageError;
        return result_;
    }

private:
    void Fail(std::string message) {
        if (result_.Error.empty()) result_.Error = std::move(message);
    }

    void TakeFlush(Durability flush) {
        std::optional<Durability>& taken = result_.Options.Overrides.Flush;
        if (taken && *taken != flush) return Fail("--fsync and --no-fsync contradict each other");
        taken = flush;
    }

    std::optional<std::string> Value(std::string_view name, const std::optional<std::string>& inlineValue) {
        if (inlineValue) return inlineValue;
        if (index_ + 1 >= arguments_.size()) {
            Fail(fmt::format("option {} needs a value", name));
            return std::nullopt;
        }
        return arguments_[++index_];
    }

    void TakeOption(const std::string& argument) {
        const SplitOption option = SplitAtEquals(argument);
        if (TakeFlag(option)) return;
        if (TakeValuedOption(option)) return;
        Fail(fmt::format("unknown option '{}'", argument));
    }

    // "-qv" is "-q -v": only options that take no value are bundled.
    [[nodiscard]] static bool IsBundle(const std::string& argument) {
        return argument.size() > 2 && argument[0] == '-' && argument[1] != '-';
    }

    void TakeBundle(const std::string& argument) {
        for (std::size_t at = 1; at < argument.size() && result_.Error.empty(); ++at) {
            const std::string single{'-', argument[at]};
            if (!TakeFlag({single, std::nullopt}))
                return Fail(fmt::format("unknown option '{}' in '{}'", single, argument));
        }
    }

    // Only a long option carries its value after "=".
    [[nodiscard]] static SplitOption SplitAtEquals(const std::string& argument) {
        const auto equals = argument.find('=');
        if (equals == std::string::npos || !argument.starts_with("--")) return {argument, std::nullopt};
        return {argument.substr(0, equals), argument.substr(equals + 1)};
    }

    // False when the option is no flag.
    [[nodiscard]] bool TakeFlag(const SplitOption& option) {
        CliOptions& options = result_.Options;
        SettingsOverrides& overrides = options.Overrides;
        using Flag = std::pair<std::string_view, std::function<void()>>;
        const auto flags = std::to_array<Flag>({
            {"--add", [&] { overrides.AddMaster = true; }},
            {"--no-add", [&] { overrides.AddMaster = false; }},
            {"--size", [&] { overrides.CheckSize = true; }},
            {"--no-size", [&] { overrides.CheckSize = false; }},
            {"--remove", [&] { overrides.RemoveSlave = true; }},
            {"--no-remove", [&] { overrides.RemoveSlave = false; }},
            {"--empty-folders", [&] { overrides.EmptyFolders = true; }},
            {"--skip-hidden", [&] { overrides.SkipHidden = true; }},
            {"--recycle", [&] { overrides.Recycle = true; }},
            {"--ignore-protection", [&] { overrides.IgnoreProtection = true; }},
            {"--own-copy", [&] { overrides.CopyNoWindows = true; }},
            {"--delete-first", [&] { overrides.CopyFirst = false; }},
            {"--fsync", [&] { TakeFlush(Durability::FlushEachReplacement); }},
            {"--no-fsync", [&] { TakeFlush(Durability::NoFlush); }},
            {"--ask", [&] { asked_ = true; }},
            {"--yes", [&] { answeredYes_ = true; }},
            {"-y", [&] { answeredYes_ = true; }},
            {"--dry-run", [&] { dryRun_ = true; }},
            {"-n", [&] { dryRun_ = true; }},
            {"--no-log", [&] { options.NoLog = true; }},
            {"--log-changes-only", [&] { overrides.LogChangesOnly = true; }},
            {"--quiet", [&] { quiet_ = true; }},
            {"-q", [&] { quiet_ = true; }},
            {"--verbose", [&] { ++verbose_; }},
            {"-v", [&] { ++verbose_; }},
            {"--no-date", [&] { noDate_ = true; }},
            {"--json", [&] { options.Json = true; }},
            {"--mkdir", [&] { options.MakeDestination = true; }},
            {"--one-file-system", [&] { options.OneFileSystem = true; }},
            {"-x", [&] { options.OneFileSystem = true; }},
            {"--allow-empty-source", [&] { options.AllowEmptySource = true; }},
            {"--help", [&] { result_.Outcome = ParseOutcome::ShowHelp; }},
            {"--version", [&] { result_.Outcome = ParseOutcome::ShowVersion; }},
            {"-h", [&] { result_.Outcome = ParseOutcome::ShowHelp; }},
        });
        for (const auto& [flagName, apply] : flags) {
            if (option.Name != flagName) continue;
            if (option.InlineValue) {
                Fail(fmt::format("option {} takes no value", option.Name));
            } else {
                apply();
            }
            return true;
        }
        return false;
    }

    // False when the option takes no value.
    [[nodiscard]] bool TakeValuedOption(const SplitOption& option) {
        using Handler = void (CommandLineParser::*)(const std::string& text);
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
        for (const auto& [valuedName, take] : kValuedOptions) {
            if (option.Name != valuedName) continue;
            if (const auto text = Value(option.Name, option.InlineValue)) (this->*take)(*text);
            return true;
        }
        return false;
    }

    void TakeDate(const std::string& text) {
        dateGiven_ = true;
        if (const auto mode = ParseDateMode(text)) {
            result_.Options.Overrides.DateMode = *mode;
            return;
        }
        Fail(fmt::format("--date: unknown mode '{}' (use 0..12, any, older, newer, -1min ... -30min, +1min ... +30min)",
                         text));
    }

    void TakeContent(const std::string& text) {
        if (const auto method = ParseCompareMethod(text)) {
            result_.Options.Overrides.CompareMethod = *method;
            return;
        }
        Fail(fmt::format("--content: unknown digest '{}' (use md4, md5, sha1 or xxh128)", text));
    }

    void TakeName(const std::string& text) {
        result_.Options.Overrides.Name = text;
        // The name filter is plain text within the name; a wildcard there matches only itself.
        if (text.find_first_of("*?") == std::string::npos || text == "*") return;
        result_.Warnings.push_back(
            fmt::format("warning: --name '{}' matches names that contain this text as it is: the name filter "
                        "knows no wildcards. To leave files out use --exclude, to choose extensions --ext.",
                        text));
    }

    void TakeExtensions(const std::string& text) { result_.Options.Overrides.Extension = DottedExtensions(text); }

    void TakeExcludePattern(const std::string& text) { result_.Options.Overrides.Exclude.push_back({false, text}); }

    void TakeExcludeFile(const std::string& text) {
        if (text == "-") patternsFromInput_ = true;
        result_.Options.Overrides.Exclude.push_back({true, text});
    }

    void TakeBuffer(const std::string& text) {
        if (const auto bytes = WholeNumber<int>(text, 1, kLargestCopyBuffer)) {
            result_.Options.Overrides.CopyBuffer = *bytes;
            return;
        }
        Fail(fmt::format("--buffer: '{}' is not a size in bytes from 1 to {}", text, kLargestCopyBuffer));
    }

    void TakeModifyWindow(const std::string& text) {
        if (const auto seconds = WholeNumber<int>(text, 0, kLongestModifyWindow)) {
            result_.Options.Overrides.DateToleranceSeconds = *seconds;
            return;
        }
        Fail(fmt::format("--modify-window: '{}' is not a count of seconds from 0 to {}", text, kLongestModifyWindow));
    }

    void TakeMaxDelete(const std::string& text) {
        if (const auto count = WholeNumber<std::int64_t>(text, 0, std::numeric_limits<std::int64_t>::max())) {
            result_.Options.MaxDelete = *count;
            return;
        }
        Fail(fmt::format("--max-delete: '{}' is not a count of 0 or more", text));
    }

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
        if (positionals.size() == 1 && !IsTaskFileName(positionals.front()))
            return Fail(fmt::format("{} needs SOURCE and DEST folders, or a task file (.vtrt, .vtrta)", command));
        if (positionals.empty() || positionals.size() > 2)
            return Fail(fmt::format("{} needs SOURCE and DEST folders, or a task file (.vtrt, .vtrta)", command));
        for (const std::string& target : positionals)
            if (target.empty()) return Fail("an empty folder or task name was given");
        result_.Options.Targets = std::move(positionals);
    }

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
        if (noDate_) result_.Options.Overrides.CheckDate = false;
        if (asked_) result_.Options.Overrides.AskOperation = true;
        if (answeredYes_) result_.Options.Overrides.AskOperation = false;
        if (quiet_) result_.Options.Output = Verbosity::Quiet;
        if (verbose_ > 0) result_.Options.Output = verbose_ > 1 ? Verbosity::Detailed : Verbosity::Verbose;
    }

    const std::vector<std::string>& arguments_;
    std::size_t index_ = 0;
    ParsedCommandLine result_;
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
    static constexpr std::array<std::string_view, 13> kNames{"any",    "older",  "-1min", "-2min", "-5min",
                                                             "-10min", "-30min", "newer", "+1min", "+2min",
                                                             "+5min",  "+10min", "+30min"};
    const std::string lowered = Lowered(text);
    for (std::size_t index = 0; index < kNames.size(); ++index)
        if (lowered == kNames[index]) return static_cast<int>(index);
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

bool IsTaskFileName(std::string_view path) {
    const std::string lowered = Lowered(path);
    return EndsWith(lowered, ".vtrt") || EndsWith(lowered, ".vtrta");
}

std::string DottedExtensions(std::string_view list) {
    std::string out;
    std::size_t start = 0;
    while (start <= list.size()) {
        const std::size_t end = std::min(list.find(';', start), list.size());
        const std::string_view item = list.substr(start, end - start);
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

std::string UsageText() {
    return R"(Usage:
  vantro-cli analyze SOURCE DEST [options]   scan and compare, print the plan, change nothing
  vantro-cli sync SOURCE DEST [options]      scan, compare and make DEST a mirror of SOURCE
  vantro-cli analyze|sync TASK.vtrt|TASK.vtrta [options]
                                             the same for the folders and options of a task
Short options may be bundled: -qy is -q -y.

What counts as a difference (defaults for SOURCE DEST: --add --size --date any --remove):
  --add, --no-add          copy files missing in DEST
  --size, --no-size        replace files of another size
  --date MODE              replace files by date: any, older, newer, -1min -2min -5min -10min
                           -30min, +1min +2min +5min +10min +30min, or the index 0..12
  --no-date                no date test
  --modify-window SECONDS  dates this far apart count as equal (default: 2 where a side is
                           a FAT file system, which keeps times to 2 seconds; 0: to the second)
  --content DIGEST         replace files whose content differs by DIGEST: md4 md5 sha1 xxh128
  --remove, --no-remove    delete files that exist only in DEST
  --empty-folders          include empty folders
  --name TEXT              only files whose name contains TEXT (plain text within the name: no
                           wildcards)
  --ext LIST               only files with these extensions: jpg;png or .jpg;.png
  --skip-hidden            leave out files whose names begin with "." (by default they are
                           mirrored like any other; folders are entered either way)
  --exclude PATTERN        leave out what PATTERN matches on both sides, with .gitignore's
                           rules (repeatable; "dir/" folders only, "!" takes back)
  --exclude-from FILE      the same for each line of FILE ("#" lines and blank lines ignored;
                           "-" reads standard input)
  -x, --one-file-system    leave out, on both sides, every folder on another device than its
                           root (a mount point); its copy in DEST is kept

How the work is done:
  --mkdir                  create DEST (with its parents) when it does not exist
  --recycle                move deleted files to the trash instead of removing them
  --ignore-protection      also delete and replace write-protected files
  --own-copy               copy with the program's own buffered copy
  --buffer BYTES           block size of that copy (default 20480)
  --delete-first           delete before copying (default: copy first)
  --no-fsync               end without writing DEST's file system to its device (by default a
                           run ends done only once its copies would survive a power cut)
  --fsync                  also write each copy that replaces a file to the device before it
                           takes the old version's place
  --ask                    ask before every operation: y(es), a(ll), n(o), c(ancel)
  -y, --yes                never ask (the default for SOURCE DEST; overrides a task)
  -n, --dry-run            carry nothing out: sync does what analyze does
  --no-log                 write no activity or error log
  --log-changes-only       leave the scan lists out of the activity log: only the operations,
                           failures and totals (the settings' LogChangesOnly sets it too)

Safety:
  --max-delete N           refuse a plan that deletes more than N entries
  --allow-empty-source     allow a source folder with nothing in it (refused by default
                           while DEST holds entries: an unmounted drive would wipe DEST)

Output:
  -q, --quiet              sync prints nothing unless something failed or was refused (errors
                           are still shown; warnings stay in the error log); analyze still
                           prints its plan
  -v, --verbose            one line per operation and per problem on standard error, also
                           when it is no terminal; -vv also a line per folder scanned and
                           per row compared
  --json                   JSON Lines on standard output instead of the plan: one object per
                           entry ({"op", "path" or "path_base64", "reason", "kind", "size"}; for
                           sync after it was carried out, with "result" and "error"; "not
                           done" for what a stopped or refused sync left), errors as {"error",
                           "path", "side"}, warnings as {"warning", "path", "side"}, and a last
                           {"summary": {"status", ...}}; not with --ask
  -h, --help, --version

The plan goes to standard output ("+ path" to copy, "- path" to delete, then the counts);
progress, errors and the final status line go to standard error.
Exit status: 0 done, 1 some operations failed or the run was cancelled, 2 refused
(bad usage, folder check, safety guards), 130 interrupted (Ctrl-C).
)";
}

}  // namespace vantro::cli
