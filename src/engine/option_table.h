#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/layer_names.h"
#include "engine/sync_settings.h"

namespace vantro::engine {

// How one value is spelled in a file and read back. The spellings of 0/1 are the same for Flag and
// Checked; they differ in what other stored numbers mean.
enum class FieldEncoding : std::uint8_t {
    Flag,     // on only when stored as exactly 1
    Checked,  // a two-state check box: any stored state but 0 is checked
    Number,   // a decimal, kept as read (clamped to 32 bits)
    Combo,    // a combo-box index: outside 0..Count-1 it reads as kNoSelection
    Text,     // kept as read; an empty value reads as the default
    List,     // one key per item, the key followed by 0, 1, ...; the first missing number ends it
};

// An option's key in one kind of file. An empty key: that file does not keep the option.
struct StoredKey {
    std::string_view Key;
    FieldEncoding Encoding = FieldEncoding::Flag;
    // What a missing key reads as in this file where it is not the option's own default.
    std::optional<std::int32_t> Default = std::nullopt;
    // A file that exists but predates the key reads it as this instead, so an upgrade keeps the
    // behaviour the old file was written under.
    std::optional<std::int32_t> OlderFileDefault = std::nullopt;
};

// The job option an entry sets; none for a setting of vantro-cli's run alone (its output, guards).
using OptionMember =
    std::variant<std::monostate, bool SyncSettings::*, int SyncSettings::*, std::string SyncSettings::*,
                 std::vector<std::string> SyncSettings::*, Durability SyncSettings::*>;

// One spelling of a vantro-cli option: "--yes", with "-y" beside it.
struct CliFlag {
    std::string_view Long;
    char Short = 0;
    // A switch's value for the member (a bool as 0 or 1, an enumeration by its number). The command
    // line parser sets it unless the flag has rules of its own (another flag it contradicts).
    std::optional<std::int32_t> Sets = std::nullopt;
};

// One line of the usage text: its flags, the value they take, and the help (lines split by "\n").
struct UsageLine {
    std::array<CliFlag, 2> Flags{};
    std::string_view Argument = {};
    std::string_view Help = {};
};

// The headings of the usage text, in its order.
enum class UsageSection : std::uint8_t { Difference, Work, Safety, Output };
inline constexpr std::array kUsageSections{UsageSection::Difference, UsageSection::Work, UsageSection::Safety,
                                           UsageSection::Output};

// Where the window shows an option: a row of the main window, or one control of the Options dialog
// (the window maps each to its widget).
enum class OptionControl : std::uint8_t {
    None,
    MainWindow,
    NameEdit,
    ExtensionEdit,
    IgnoreProtectionCheck,
    RecycleCheck,
    AutoDestCheck,
    OwnCopyCheck,
    CopyBufferEdit,
    CopyFirstCheck,
    CompareMethodCombo,
    ShowReportCheck,
    SkipHiddenCheck,
    LogChangesOnlyCheck,
    ExcludeEdit,
    KeepAttributesCheck,
    KeepHardLinksCheck,
    KeepXattrsCheck,
};

[[nodiscard]] constexpr bool InOptionsDialog(OptionControl control) {
    return control != OptionControl::None && control != OptionControl::MainWindow;
}

// Everything about one option: where it lives in SyncSettings, its default, its keys in the
// settings and task files, its vantro-cli flags and help, and its control in the window.
struct OptionEntry {
    std::string_view Name;
    OptionMember Member;
    // A bool as 0 or 1, a number, a combo index or an enumeration's number; Text options use
    // TextDefault, a list starts empty.
    std::int32_t Default = 0;
    std::string_view TextDefault = {};
    // A combo's number of entries.
    int Choices = 0;
    StoredKey Settings = {};
    StoredKey Task = {};
    OptionControl Control = OptionControl::None;
    UsageSection Section = UsageSection::Difference;
    std::array<UsageLine, 2> Usage{};
};

namespace option_table_detail {
constexpr CliFlag On(std::string_view name, char shortName = 0) {
    return {name, shortName, 1};
}
constexpr CliFlag Off(std::string_view name, char shortName = 0) {
    return {name, shortName, 0};
}
constexpr CliFlag Given(std::string_view name, char shortName = 0) {
    return {name, shortName, std::nullopt};
}
}  // namespace option_table_detail

// The options in the order of the usage text within each section; options without a flag follow.
// The files keep their own key order (src/store).
inline constexpr auto kOptionTable = [] {
    using namespace option_table_detail;
    using S = SyncSettings;
    using enum FieldEncoding;
    using enum UsageSection;
    using enum OptionControl;
    return std::to_array<OptionEntry>({
        {.Name = "AddMaster",
         .Member = &S::AddMaster,
         .Default = 1,
         .Settings = {"AddMaster", Checked},
         .Task = {"VTRT_ADDMASTER", Checked},
         .Control = MainWindow,
         .Usage = {UsageLine{{On("--add"), Off("--no-add")}, {}, "copy files missing in DEST"}}},
        {.Name = "CheckSize",
         .Member = &S::CheckSize,
         .Default = 1,
         .Settings = {"CheckSize", Checked},
         .Task = {"VTRT_CHECKSIZE", Checked},
         .Control = MainWindow,
         .Usage = {UsageLine{{On("--size"), Off("--no-size")}, {}, "replace files of another size"}}},
        {.Name = "DateMode",
         .Member = &S::DateMode,
         .Choices = 13,
         .Settings = {"DateMode", Combo},
         // Unlike the settings file, a task without a date mode means "older".
         .Task = {"VTRT_DATMODE", Combo, 1},
         .Control = MainWindow,
         .Usage = {UsageLine{{Given("--date")},
                             "MODE",
                             "replace files by date: any, older, newer, -1min -2min -5min -10min\n"
                             "-30min, +1min +2min +5min +10min +30min, or the index 0..12"}}},
        {.Name = "CheckDate",
         .Member = &S::CheckDate,
         .Settings = {"CheckDate", Checked},
         .Task = {"VTRT_CHECKDATE", Checked},
         .Control = MainWindow,
         .Usage = {UsageLine{{Off("--no-date")}, {}, "no date test"}}},
        // Chosen per run, never kept in tasks or settings.
        {.Name = "DateToleranceSeconds",
         .Member = &S::DateToleranceSeconds,
         .Default = -1,
         .Usage = {UsageLine{{Given("--modify-window")},
                             "SECONDS",
                             "dates this far apart count as equal (default: 2 where a side is\n"
                             "a FAT file system, which keeps times to 2 seconds; 0: to the second)"}}},
        {.Name = "CompareMethod",
         .Member = &S::CompareMethod,
         .Default = 1,
         .Choices = 4,
         .Settings = {"CompareMethod", Number},
         .Control = CompareMethodCombo,
         .Usage = {UsageLine{
             {Given("--content")}, "DIGEST", "replace files whose content differs by DIGEST: md4 md5 sha1 xxh128"}}},
        {.Name = "RemoveSlave",
         .Member = &S::RemoveSlave,
         .Default = 1,
         .Settings = {"RemoveSlave", Checked},
         .Task = {"VTRT_REMOVESLAVE", Checked},
         .Control = MainWindow,
         .Usage = {UsageLine{{On("--remove"), Off("--no-remove")}, {}, "delete files that exist only in DEST"}}},
        {.Name = "EmptyFolders",
         .Member = &S::EmptyFolders,
         .Settings = {"EmptyFolders", Checked},
         .Task = {"VTRT_EMTPYFOLDERS", Checked},
         .Control = MainWindow,
         .Usage = {UsageLine{{On("--empty-folders")}, {}, "include empty folders"}}},
        {.Name = "Name",
         .Member = &S::Name,
         .TextDefault = "*",
         .Settings = {"Name", Text},
         .Task = {"VTRT_NAME", Text},
         .Control = NameEdit,
         .Usage = {UsageLine{{Given("--name")},
                             "TEXT",
                             "only files whose name contains TEXT (plain text within the name: no\nwildcards)"}}},
        {.Name = "Extension",
         .Member = &S::Extension,
         .TextDefault = "*",
         .Settings = {"Extension", Text},
         .Task = {"VTRT_EXTENSION", Text},
         .Control = ExtensionEdit,
         .Usage = {UsageLine{{Given("--ext")}, "LIST", "only files with these extensions: jpg;png or .jpg;.png"}}},
        // A file from before the option read as skipping dot names, so an upgrade never starts
        // deleting destination dot files its runs never saw; without a file, 0 holds.
        {.Name = "SkipHidden",
         .Member = &S::SkipHidden,
         .Settings = {"SkipHiddenNames", Flag, std::nullopt, 1},
         .Task = {"VTRT_SKIPHIDDEN", Flag, std::nullopt, 1},
         .Control = SkipHiddenCheck,
         .Usage = {UsageLine{{On("--skip-hidden")},
                             {},
                             "leave out files whose names begin with \".\" (by default they are\n"
                             "mirrored like any other; folders are entered either way)"}}},
        {.Name = "ExcludePatterns",
         .Member = &S::ExcludePatterns,
         .Settings = {"ExcludePatterns", List},
         .Task = {"VTRT_EXCLUDE", List},
         .Control = ExcludeEdit,
         .Usage = {UsageLine{{Given("--exclude")},
                             "PATTERN",
                             "leave out what PATTERN matches on both sides, with .gitignore's\n"
                             "rules (repeatable; \"dir/\" folders only, \"!\" takes back)"},
                   UsageLine{{Given("--exclude-from")},
                             "FILE",
                             "the same for each line of FILE (\"#\" lines and blank lines ignored;\n"
                             "\"-\" reads standard input)"}}},
        {.Name = "OneFileSystem",
         .Member = {},
         .Usage = {UsageLine{{Given("--one-file-system", 'x')},
                             {},
                             "leave out, on both sides, every folder on another device than its\n"
                             "root (a mount point); its copy in DEST is kept"}}},
        // What the mirror keeps besides content; each is on unless switched off. The keys come last in
        // both files, and a file from before them reads them as on.
        {.Name = "KeepAttributes",
         .Member = &S::KeepAttributes,
         .Default = 1,
         .Settings = {"KeepAttributes", Checked},
         .Task = {"VTRT_KEEPATTR", Checked},
         .Control = KeepAttributesCheck,
         .Usage = {UsageLine{{Off("--no-attributes")},
                             {},
                             "mirror no permission bits, owner and group or times where the\n"
                             "content is equal, and no folder times"}}},
        {.Name = "KeepHardLinks",
         .Member = &S::KeepHardLinks,
         .Default = 1,
         .Settings = {"KeepHardLinks", Checked},
         .Task = {"VTRT_HARDLINKS", Checked},
         .Control = KeepHardLinksCheck,
         .Usage = {UsageLine{{Off("--no-hard-links")},
                             {},
                             "copy each name of a hard-linked SOURCE file as a file of its own\n"
                             "(by default the names stay links to one file in DEST)"}}},
        {.Name = "KeepXattrs",
         .Member = &S::KeepXattrs,
         .Default = 1,
         .Settings = {"KeepXattrs", Checked},
         .Task = {"VTRT_XATTRS", Checked},
         .Control = KeepXattrsCheck,
         .Usage = {UsageLine{{Off("--no-xattrs")}, {}, "mirror no extended attributes, ACLs or file capabilities"}}},

        {.Name = "MakeDestination",
         .Member = {},
         .Section = Work,
         .Usage = {UsageLine{{Given("--mkdir")}, {}, "create DEST (with its parents) when it does not exist"}}},
        {.Name = "Recycle",
         .Member = &S::Recycle,
         .Settings = {"Recycle", Flag},
         .Task = {"VTRT_RECYCLER", Flag},
         .Control = RecycleCheck,
         .Section = Work,
         .Usage = {UsageLine{{On("--recycle")}, {}, "move deleted files to the trash instead of removing them"}}},
        {.Name = "IgnoreProtection",
         .Member = &S::IgnoreProtection,
         .Settings = {"IgnoreProtection", Flag},
         .Task = {"VTRT_IGNOREPROTECT", Flag},
         .Control = IgnoreProtectionCheck,
         .Section = Work,
         .Usage = {UsageLine{{On("--ignore-protection")}, {}, "also delete and replace write-protected files"}}},
        {.Name = "CopyNoWindows",
         .Member = &S::CopyNoWindows,
         .Settings = {"CopyNoWindows", Flag},
         .Control = OwnCopyCheck,
         .Section = Work,
         .Usage = {UsageLine{{On("--own-copy")}, {}, "copy with the program's own buffered copy"}}},
        {.Name = "CopyBuffer",
         .Member = &S::CopyBuffer,
         .Default = kDefaultCopyBuffer,
         .Settings = {"CopyBuffer", Number},
         .Control = CopyBufferEdit,
         .Section = Work,
         .Usage = {UsageLine{{Given("--buffer")}, "BYTES", "block size of that copy (default 20480)"}}},
        {.Name = "CopyFirst",
         .Member = &S::CopyFirst,
         .Default = 1,
         .Settings = {"CopyFirst", Flag},
         .Control = CopyFirstCheck,
         .Section = Work,
         .Usage = {UsageLine{{Off("--delete-first")}, {}, "delete before copying (default: copy first)"}}},
        // A setting of the run alone; neither settings nor task files keep it.
        {.Name = "Flush",
         .Member = &S::Flush,
         .Default = static_cast<std::int32_t>(Durability::FlushAtEnd),
         .Section = Work,
         .Usage = {UsageLine{{CliFlag{"--no-fsync", 0, static_cast<std::int32_t>(Durability::NoFlush)}},
                             {},
                             "end without writing DEST's file system to its device (by default a\n"
                             "run ends done only once its copies would survive a power cut)"},
                   UsageLine{{CliFlag{"--fsync", 0, static_cast<std::int32_t>(Durability::FlushEachReplacement)}},
                             {},
                             "also write each copy that replaces a file to the device before it\n"
                             "takes the old version's place"}}},
        {.Name = "AskOperation",
         .Member = &S::AskOperation,
         .Default = 1,
         .Settings = {"AskOperation", Checked},
         .Task = {"VTRT_ASK", Checked},
         .Control = MainWindow,
         .Section = Work,
         .Usage = {UsageLine{{On("--ask")}, {}, "ask before every operation: y(es), a(ll), n(o), c(ancel)"},
                   UsageLine{{Off("--yes", 'y')}, {}, "never ask (the default for SOURCE DEST; overrides a task)"}}},
        {.Name = "DryRun",
         .Member = {},
         .Section = Work,
         .Usage = {UsageLine{{Given("--dry-run", 'n')}, {}, "carry nothing out: sync does what analyze does"}}},
        {.Name = "NoLog",
         .Member = {},
         .Section = Work,
         .Usage = {UsageLine{{Given("--no-log")}, {}, "write no activity or error log"}}},
        // The activity log without the scan lists: the operations, failures and totals only.
        {.Name = "LogChangesOnly",
         .Member = &S::LogChangesOnly,
         .Settings = {"LogChangesOnly", Flag},
         .Control = LogChangesOnlyCheck,
         .Section = Work,
         .Usage = {UsageLine{{On("--log-changes-only")},
                             {},
                             "leave the scan lists out of the activity log: only the operations,\n"
                             "failures and totals (the settings' LogChangesOnly sets it too)"}}},

        {.Name = "MaxDelete",
         .Member = {},
         .Section = Safety,
         .Usage = {UsageLine{{Given("--max-delete")}, "N", "refuse a plan that deletes more than N entries"}}},
        {.Name = "AllowEmptySource",
         .Member = {},
         .Section = Safety,
         .Usage = {UsageLine{{Given("--allow-empty-source")},
                             {},
                             "allow a source folder with nothing in it (refused by default\n"
                             "while DEST holds entries: an unmounted drive would wipe DEST)"}}},

        {.Name = "Quiet",
         .Member = {},
         .Section = Output,
         .Usage = {UsageLine{{Given("--quiet", 'q')},
                             {},
                             "sync prints nothing unless something failed or was refused (errors\n"
                             "are still shown; warnings stay in the error log); analyze still\n"
                             "prints its plan"}}},
        {.Name = "Verbose",
         .Member = {},
         .Section = Output,
         .Usage = {UsageLine{{Given("--verbose", 'v')},
                             {},
                             "one line per operation and per problem on standard error, also\n"
                             "when it is no terminal; -vv also a line per folder scanned and\n"
                             "per row compared"}}},
        {.Name = "Json",
         .Member = {},
         .Section = Output,
         .Usage = {UsageLine{{Given("--json")},
                             {},
                             "JSON Lines on standard output instead of the plan: one object per\n"
                             "entry ({\"op\", \"path\" or \"path_base64\", \"reason\", \"kind\", \"size\"}; for\n"
                             "sync after it was carried out, with \"result\" and \"error\"; \"not\n"
                             "done\" for what a stopped or refused sync left), errors as {\"error\",\n"
                             "\"path\", \"side\"}, warnings as {\"warning\", \"path\", \"side\"}, and a last\n"
                             "{\"summary\": {\"status\", ...}}; not with --ask"}}},
        {.Name = "HelpAndVersion",
         .Member = {},
         .Section = Output,
         .Usage = {UsageLine{{Given("--help", 'h'), Given("--version")}}}},

        // Switched on by --content; its own check box is in the main window.
        {.Name = "CheckContent",
         .Member = &S::CheckContent,
         .Settings = {"CheckContent", Checked},
         .Control = MainWindow},
        {.Name = "ShowReport",
         .Member = &S::ShowReport,
         .Settings = {"ShowReport", Flag},
         .Task = {"VTRT_REPORT", Flag},
         .Control = ShowReportCheck},
        {.Name = "EndAction",
         .Member = &S::EndAction,
         .Choices = 3,
         .Settings = {"EndAction", Combo},
         .Control = MainWindow},
        {.Name = "AutoDest", .Member = &S::AutoDest, .Settings = {"AutoDest", Flag}, .Control = AutoDestCheck},
    });
}();

inline constexpr std::size_t kOptionCount = kOptionTable.size();

// The index of the option a member belongs to; a member the table lacks does not compile where the
// index is needed as a constant.
template <typename Value>
[[nodiscard]] constexpr std::size_t OptionIndex(Value SyncSettings::*member) {
    for (std::size_t index = 0; index < kOptionCount; ++index) {
        // holds_alternative and get, not get_if: the sanitizers' null checks on get_if's pointer
        // are not constant expressions.
        const auto& held = kOptionTable[index].Member;
        if (std::holds_alternative<Value SyncSettings::*>(held) && std::get<Value SyncSettings::*>(held) == member)
            return index;
    }
    std::abort();
}

template <typename Value>
[[nodiscard]] constexpr const OptionEntry& OptionOf(Value SyncSettings::*member) {
    return kOptionTable[OptionIndex(member)];
}

// Where the table holds one vantro-cli flag.
struct FoundFlag {
    std::size_t OptionIndex = 0;
    const OptionEntry* Option = nullptr;
    const UsageLine* Line = nullptr;
    const CliFlag* Flag = nullptr;
};
// The flag spelled "--name" or "-n"; none for a flag the program does not know.
[[nodiscard]] std::optional<FoundFlag> FindFlag(std::string_view spelling);

// Copies one option's value between two sets of options; an entry without a member copies nothing.
void CopyOption(const OptionEntry& option, const SyncSettings& from, SyncSettings& to);

// The value a switch flag gives its member.
void SetOption(const OptionEntry& option, std::int32_t value, SyncSettings& settings);

}  // namespace vantro::engine
