/*
 * Checks the rules that decide what happens to a row of a comparison: whether a source row is
 * copied and for what reason, whether a destination row may go, and what is noted about letter
 * case. Most tests are tables of plain values. Small helpers turn a case into a row, an entry,
 * looks and options, the test body hands these to the rule, and the answer is checked against the
 * one in the case. A look at the disk is stood in for by an optional result: empty if it was not
 * taken, an error if it failed, otherwise the entry found, which may be a missing one.
 */
#include "engine/plan/comparison_rules.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <utility>

#include "support/time_zone.h"

namespace vantro::engine {
namespace {

using vantro::testing::ScopedTimeZone;

// The value is the index into the table, so the names must follow the enumerators' order from zero
// without gaps, and a new enumerator needs its name added here. The other overloads work the same
// way. The names go into the case descriptions only, so no expectation depends on their wording.
const char* NameOf(CopyReason value) {
    static constexpr const char* kNames[] = {"none", "missing", "size", "date", "content", "kind"};
    return kNames[static_cast<std::size_t>(value)];
}

// This enum has a place for a missing and a special entry, which rows lack.
const char* NameOf(EntryKind value) {
    static constexpr const char* kNames[] = {"missing", "file", "link", "folder", "special"};
    return kNames[static_cast<std::size_t>(value)];
}

// A row is a file, a link or a folder, so the numbers differ from EntryKind's: a file is 0 here
// and 1 there. Neither table can serve for the other enum.
const char* NameOf(RowKind value) {
    static constexpr const char* kNames[] = {"file", "link", "folder"};
    return kNames[static_cast<std::size_t>(value)];
}

// The last two names are not final answers. They ask the caller to take one more look and then put
// the question again with that look among the facts.
const char* NameOf(DeletionVerdict value) {
    static constexpr const char* kNames[] = {"keep",
                                             "goes",
                                             "leaves the folder",
                                             "source cannot be examined",
                                             "source folder gone",
                                             "look at the source root",
                                             "look again"};
    return kNames[static_cast<std::size_t>(value)];
}

const char* NameOf(RowNote::Kind value) {
    static constexpr const char* kNames[] = {"other kind", "respell", "clash", "later spelling"};
    return kNames[static_cast<std::size_t>(value)];
}

// Builds what a look at one path would report. The link count follows the kind: 0 for a missing
// entry and 1 for anything else, so a folder made here counts as standing. The removed folder in
// Taken starts from this and sets the count back to 0.
EntryInfo Entry(EntryKind kind, std::int64_t size = 0, std::int64_t seconds = 0) {
    EntryInfo info;
    info.Kind = kind;
    info.Size = size;
    // The second part of the time is zero throughout, so the cases differ by whole seconds and
    // none rests on a fraction.
    info.ModificationTime = {seconds, 0};
    info.LinkCount = kind == EntryKind::Missing ? 0 : 1;
    return info;
}

// Builds a row as a scan would list it. The path is taken as given: a folder row's closing slash
// must come from the caller, since nothing here adds it to match the kind.
FileEntry Row(RowKind kind, std::string path, std::int64_t size = 0, std::int64_t seconds = 0) {
    FileEntry row;
    row.RelativePath = std::move(path);
    row.Kind = kind;
    row.Size = size;
    row.ModificationTime = {seconds, 0};
    return row;
}

// Stands for a look that was taken and failed. This is not the same as finding nothing: a missing
// entry is a successful result of kind Missing, and the rules treat the two differently.
Result<EntryInfo> Unreadable() {
    return OsError(EACCES, "lstat", "/source/x");
}

// 2024-03-01 12:00:00 UTC, a time far from any zone's change of summer time.
constexpr std::int64_t kNoon = 1'709'294'400;

// The source row's entry as the second look found it, if it was looked at.
enum class SourceLook { NotTaken, Gone, File, Link, Fails };

const char* NameOf(SourceLook value) {
    static constexpr const char* kNames[] = {"not looked at", "gone", "file", "link", "cannot be examined"};
    return kNames[static_cast<std::size_t>(value)];
}

// Turns the case's word for the look into the argument the rules take. Three outcomes must stay
// apart: an empty optional for no look, a Missing entry for a source that is gone, and an error
// for one that could not be examined. Size and time matter for a file or link and are ignored
// otherwise.
std::optional<Result<EntryInfo>> Looked(SourceLook look, std::int64_t size, std::int64_t seconds) {
    switch (look) {
        case SourceLook::NotTaken:
            return std::nullopt;
        case SourceLook::Gone:
            return Entry(EntryKind::Missing);
        case SourceLook::File:
            return Entry(EntryKind::File, size, seconds);
        case SourceLook::Link:
            return Entry(EntryKind::Link, size, seconds);
        case SourceLook::Fails:
            return Unreadable();
    }
    // The switch names each enumerator and has no default, so a compiler can warn when a new one
    // is left out. This return covers a value outside the enum and keeps the function from ending
    // without a result.
    return std::nullopt;
}

// The tests a case switches on.
struct Tests {
    bool Add = false;
    bool Size = false;
    bool Date = false;
    bool Content = false;
    // One pattern at most, or null for none. A pattern that ends in a slash is meant for folders,
    // as kExcludingDataFolders shows.
    const char* Exclude = nullptr;
};

// Sets what the case switches on and leaves the rest of the options, the date mode and tolerance
// among them, at their defaults. Tests that depend on those set up their options themselves, as
// DateDiffersTest does.
ComparisonOptions OptionsOf(const Tests& tests) {
    ComparisonOptions options;
    options.AddMaster = tests.Add;
    options.CheckSize = tests.Size;
    options.CheckDate = tests.Date;
    options.CheckContent = tests.Content;
    // ExcludePatterns takes a list, hence the braces around the single pattern. With null the
    // default stays in place, and no string is built from a null pointer.
    if (tests.Exclude) options.Exclude = ExcludePatterns({tests.Exclude});
    return options;
}

// Lists the tests that are on in a fixed order, so kQuick reads "tests add size date" and kNoTests
// reads "tests none".
void PrintTests(const Tests& tests, std::ostream* out) {
    *out << "tests";
    if (tests.Add) *out << " add";
    if (tests.Size) *out << " size";
    if (tests.Date) *out << " date";
    if (tests.Content) *out << " content";
    if (tests.Exclude) *out << " excluding " << tests.Exclude;
    if (!tests.Add && !tests.Size && !tests.Date && !tests.Content && !tests.Exclude) *out << " none";
}

// Prints the reason first and then the flags that are set, since a verdict may carry both:
// kDateOverOtherKind comes out as "date noting another kind", and kByContent as its reason
// followed by "by content".
void PrintVerdict(const CopyVerdict& verdict, std::ostream* out) {
    *out << NameOf(verdict.Reason);
    if (verdict.OtherKind) *out << " noting another kind";
    if (verdict.ContentDecides) *out << " by content";
}

// A source row of "data" (a folder row "data/") against what the looks found: its destination entry,
// and for a file row whose destination exists, the source entry again.
struct SourceRowCase {
    const char* Name;
    RowKind Row;
    // Serves twice, as the size in the row and as the size the second look finds, so in these
    // cases the two agree. Only the destination's size can differ from it.
    std::int64_t RowSize;
    EntryKind Destination;
    std::int64_t DestinationSize;
    // The cases are filled in by position, and this stands next to another number of the same
    // type. Swapping size and seconds would still compile, so keep to the order of the fields.
    std::int64_t DestinationSeconds;
    SourceLook Source;
    // Also the row's own time. It is given as 0 where no second look was taken.
    std::int64_t SourceSeconds;
    Tests On;
    CopyVerdict Expected;
};

// GoogleTest finds this by the argument's type and uses it to describe the parameter. It must stay
// in the namespace of SourceRowCase for that; otherwise the case would be shown as raw bytes.
void PrintTo(const SourceRowCase& c, std::ostream* out) {
    *out << c.Name << ": " << NameOf(c.Row) << " row of " << c.RowSize << " bytes, destination "
         << NameOf(c.Destination) << " of " << c.DestinationSize << " bytes at " << c.DestinationSeconds << ", source "
         << NameOf(c.Source);
    // Without a look there is no time to tell, and the 0 in the case would read like a real date.
    if (c.Source != SourceLook::NotTaken) *out << " at " << c.SourceSeconds;
    *out << ", ";
    PrintTests(c.On, out);
    *out << " gives ";
    PrintVerdict(c.Expected, out);
}

// Holds no state. It gives the table its parameter type, and its name ties TEST_P to
// INSTANTIATE_TEST_SUITE_P, so the three must be renamed together.
class SourceRowCopyVerdictTest : public ::testing::TestWithParam<SourceRowCase> {};

TEST_P(SourceRowCopyVerdictTest, GivesTheReasonOfTheFirstTestThatFires) {
    // Comes first and lasts to the end of the body, so that the dates are judged in the same zone
    // on whatever machine the test runs.
    const ScopedTimeZone zone("UTC");
    const SourceRowCase& c = GetParam();
    // The path has to agree with the kind: "data/" for a folder row and "data" for a file or link.
    // The cases that exclude "data/" rely on this difference.
    const FileEntry row = Row(c.Row, c.Row == RowKind::Folder ? "data/" : "data", c.RowSize, c.SourceSeconds);
    const EntryInfo destination = Entry(c.Destination, c.DestinationSize, c.DestinationSeconds);
    // Built from the row's own size and time, so row and second look differ at most in kind, as in
    // AFileRowFoundALinkIsALinkPair, where the row says file and the look finds a link.
    const std::optional<Result<EntryInfo>> source = Looked(c.Source, c.RowSize, c.SourceSeconds);
    EXPECT_EQ(SourceRowCopyVerdict(row, destination, source, OptionsOf(c.On)), c.Expected);
}

// With adding off as well, whatever verdict still comes out is owed to the entries alone. Two
// links alike in size and time give kByContent even here.
constexpr Tests kNoTests{};
constexpr Tests kAddOnly{.Add = true};
constexpr Tests kSizeOnly{.Size = true};
// The quick tests go by what the entries tell, without reading content. kAll adds the content
// test, which turns "nothing differs" into "let the content decide" for two files.
constexpr Tests kQuick{.Add = true, .Size = true, .Date = true};
constexpr Tests kAll{.Add = true, .Size = true, .Date = true, .Content = true};
// The pattern is matched against the entry found in the destination, not the row. A file row
// "data" that finds a folder there is excluded as "data/" and the folder stays; a folder row
// "data/" that finds a file is not excluded, and the file gives way.
constexpr Tests kExcludingDataFolders{.Add = true, .Exclude = "data/"};

// The default verdict is the one for a row that is left alone, so cases that expect no copy
// compare against an empty value.
constexpr CopyVerdict kNotCopied{};
constexpr CopyVerdict kMissing{CopyReason::Missing};
constexpr CopyVerdict kSize{CopyReason::Size};
constexpr CopyVerdict kDate{CopyReason::Date};
// Only the flag is set and the reason keeps its default: nothing has been found to differ yet, and
// the comparison of contents, or of link targets, still has to settle it.
constexpr CopyVerdict kByContent{.ContentDecides = true};
// The second value is OtherKind. Here the kind is the reason and is noted too; in
// kDateOverOtherKind it is only noted, since the date is the reason told.
constexpr CopyVerdict kOtherKind{CopyReason::Kind, true};
constexpr CopyVerdict kDateOverOtherKind{CopyReason::Date, true};

INSTANTIATE_TEST_SUITE_P(
    Rows, SourceRowCopyVerdictTest,
    ::testing::Values(SourceRowCase{"MissingIsAdded", RowKind::File, 5, EntryKind::Missing, 0, 0, SourceLook::NotTaken,
                                    0, kAll, kMissing},
                      SourceRowCase{"MissingStaysAwayWithoutAdding", RowKind::File, 5, EntryKind::Missing, 0, 0,
                                    SourceLook::NotTaken, 0, kSizeOnly, kNotCopied},
                      SourceRowCase{"MissingFolderIsAdded", RowKind::Folder, 0, EntryKind::Missing, 0, 0,
                                    SourceLook::NotTaken, 0, kAll, kMissing},
                      // Another kind at the row's name gives way to the row's kind where adding is on.
                      SourceRowCase{"FolderAtAFileRowsName", RowKind::File, 5, EntryKind::Folder, 0, kNoon,
                                    SourceLook::NotTaken, 0, kAddOnly, kOtherKind},
                      SourceRowCase{"FileAtAFolderRowsName", RowKind::Folder, 0, EntryKind::File, 5, kNoon,
                                    SourceLook::NotTaken, 0, kAddOnly, kOtherKind},
                      SourceRowCase{"FolderAtAFileRowsNameStaysWithoutAdding", RowKind::File, 5, EntryKind::Folder, 0,
                                    kNoon, SourceLook::NotTaken, 0, kSizeOnly, kNotCopied},
                      SourceRowCase{"FileAtAFolderRowsNameStaysWithoutAdding", RowKind::Folder, 0, EntryKind::File, 5,
                                    kNoon, SourceLook::NotTaken, 0, kSizeOnly, kNotCopied},
                      SourceRowCase{"LinkAtAFolderRowsNameStaysWithoutAdding", RowKind::Folder, 0, EntryKind::Link, 5,
                                    kNoon, SourceLook::NotTaken, 0, kNoTests, kNotCopied},
                      SourceRowCase{"FolderExcludedAsAFolderStays", RowKind::File, 5, EntryKind::Folder, 0, kNoon,
                                    SourceLook::NotTaken, 0, kExcludingDataFolders, kNotCopied},
                      SourceRowCase{"FileAtAFolderRowsNameIsNotExcludedAsAFolder", RowKind::Folder, 0, EntryKind::File,
                                    5, kNoon, SourceLook::NotTaken, 0, kExcludingDataFolders, kOtherKind},
                      SourceRowCase{"ExistingFolderHasNothingToDiffer", RowKind::Folder, 0, EntryKind::Folder, 0,
                                    kNoon - 100, SourceLook::NotTaken, 0, kAll, kNotCopied},
                      SourceRowCase{"SizeDiffers", RowKind::File, 5, EntryKind::File, 6, kNoon, SourceLook::File, kNoon,
                                    kAll, kSize},
                      SourceRowCase{"SizeIsNotLookedAtWithoutItsTest", RowKind::File, 5, EntryKind::File, 6, kNoon,
                                    SourceLook::File, kNoon, kAddOnly, kNotCopied},
                      SourceRowCase{"DateDiffers", RowKind::File, 5, EntryKind::File, 5, kNoon - 60, SourceLook::File,
                                    kNoon, kAll, kDate},
                      SourceRowCase{"AllTheSameWithoutContentTest", RowKind::File, 5, EntryKind::File, 5, kNoon,
                                    SourceLook::File, kNoon, kQuick, kNotCopied},
                      SourceRowCase{"AllTheSameIsLeftToTheContent", RowKind::File, 5, EntryKind::File, 5, kNoon,
                                    SourceLook::File, kNoon, kAll, kByContent},
                      SourceRowCase{"ContentOnlyDecidesWhatTheQuickTestsLeave", RowKind::File, 5, EntryKind::File, 6,
                                    kNoon, SourceLook::File, kNoon, kAll, kSize},
                      // A link in the source over a file in the destination: same size and time, another entry.
                      SourceRowCase{"LinkOverAFileIsAnotherKind", RowKind::Link, 5, EntryKind::File, 5, kNoon,
                                    SourceLook::Link, kNoon, kAll, kOtherKind},
                      SourceRowCase{"FileOverALinkIsAnotherKind", RowKind::File, 5, EntryKind::Link, 5, kNoon,
                                    SourceLook::File, kNoon, kAddOnly, kOtherKind},
                      SourceRowCase{"FileOverALinkStaysWithoutAdding", RowKind::File, 5, EntryKind::Link, 5, kNoon,
                                    SourceLook::File, kNoon, kSizeOnly, kNotCopied},
                      // A link's target is its content: two links alike in size and time are compared by
                      // their targets, with the content test or without it, and whatever else is on.
                      SourceRowCase{"LinksAlikeAreLeftToTheirTargets", RowKind::Link, 5, EntryKind::Link, 5, kNoon,
                                    SourceLook::Link, kNoon, kNoTests, kByContent},
                      SourceRowCase{"LinksAlikeByTheQuickTestsAreLeftToTheirTargets", RowKind::Link, 5, EntryKind::Link,
                                    5, kNoon, SourceLook::Link, kNoon, kQuick, kByContent},
                      SourceRowCase{"LinksOfAnotherSizeNeedNoTarget", RowKind::Link, 5, EntryKind::Link, 6, kNoon,
                                    SourceLook::Link, kNoon, kQuick, kSize},
                      // The look decides: a content file's row does not tell a link from a file.
                      SourceRowCase{"AFileRowFoundALinkIsALinkPair", RowKind::File, 5, EntryKind::Link, 5, kNoon,
                                    SourceLook::Link, kNoon, kNoTests, kByContent},
                      // A source that cannot be examined has no date, which "any other date" tells apart.
                      SourceRowCase{"UnexaminedSourceHasNoDate", RowKind::File, 5, EntryKind::File, 5, kNoon,
                                    SourceLook::Fails, kNoon, kQuick, kDate},
                      SourceRowCase{"NoSecondLookNoDateTest", RowKind::File, 5, EntryKind::File, 5, kNoon,
                                    SourceLook::NotTaken, 0, kQuick, kNotCopied}),
    [](const ::testing::TestParamInfo<SourceRowCase>& instance) { return std::string(instance.param.Name); });

// The quick tests' order: a differing size ends them before the kind is looked at, so the kind is not
// noted; a differing date is the reason told over a differing kind, and the kind is noted all the same.
struct QuickCase {
    const char* Name;
    EntryKind Destination;
    // Measured against a row that is fixed at 5 bytes, so 6 makes the size test fire and 5 lets
    // the later tests have their turn.
    std::int64_t DestinationSize;
    std::int64_t DestinationSeconds;
    SourceLook Source;
    Tests On;
    CopyVerdict Expected;
};

// The row's size and time are written out as words because the test body fixes them. The wording
// for the destination's time fits the two values the table uses, noon and a minute before it;
// another time would need other words.
void PrintTo(const QuickCase& c, std::ostream* out) {
    *out << c.Name << ": file row of 5 bytes at noon, destination " << NameOf(c.Destination) << " of "
         << c.DestinationSize << " bytes at noon" << (c.DestinationSeconds < kNoon ? " less a minute" : "")
         << ", source " << NameOf(c.Source) << ", ";
    PrintTests(c.On, out);
    *out << " gives ";
    PrintVerdict(c.Expected, out);
}

class QuickTestVerdictTest : public ::testing::TestWithParam<QuickCase> {};

// Puts the question to the quick tests directly, without the steps SourceRowCopyVerdict adds for a
// missing destination or a folder, so that their order can be seen in the answer.
TEST_P(QuickTestVerdictTest, RunsSizeKindAndDateInThatOrder) {
    const ScopedTimeZone zone("UTC");
    const QuickCase& c = GetParam();
    const FileEntry row = Row(RowKind::File, "data", 5, kNoon);
    const EntryInfo destination = Entry(c.Destination, c.DestinationSize, c.DestinationSeconds);
    // The look at the source has the row's 5 bytes and noon, so a difference in size or date can
    // come only from the destination's side of the case.
    EXPECT_EQ(QuickTestVerdict(row, destination, Looked(c.Source, 5, kNoon), OptionsOf(c.On)), c.Expected);
}

// DateToldOverKind shows the order at work: the sizes are 5 and 5, so the tests go on; the link
// against a file is noted; then the date, 60 seconds off, becomes the reason. With 6 bytes, as in
// SizeBeforeKind, they stop at once and the note is absent. Without adding, another kind alone is
// no reason, but a date that differs still brings the note along, as DateIsAReasonWithoutAdding
// expects.
INSTANTIATE_TEST_SUITE_P(
    Order, QuickTestVerdictTest,
    ::testing::Values(
        QuickCase{"SizeBeforeKind", EntryKind::Link, 6, kNoon, SourceLook::File, kQuick, kSize},
        QuickCase{"DateToldOverKind", EntryKind::Link, 5, kNoon - 60, SourceLook::File, kQuick, kDateOverOtherKind},
        QuickCase{"KindWithAddingAlone", EntryKind::Link, 5, kNoon, SourceLook::File, kAddOnly, kOtherKind},
        QuickCase{"KindIsNoReasonWithoutAdding", EntryKind::Link, 5, kNoon, SourceLook::File, kSizeOnly, kNotCopied},
        QuickCase{"DateIsAReasonWithoutAdding", EntryKind::Link, 5, kNoon - 60, SourceLook::File, Tests{.Date = true},
                  kDateOverOtherKind},
        QuickCase{"DateWithoutItsTestIsNoReason", EntryKind::File, 5, kNoon - 60, SourceLook::File, kSizeOnly,
                  kNotCopied},
        QuickCase{"UnexaminedSourceHasNoKind", EntryKind::Link, 5, kNoon, SourceLook::Fails, kSizeOnly, kNotCopied},
        QuickCase{"SpecialEntryIsAnotherKind", EntryKind::Special, 5, kNoon, SourceLook::File, kQuick, kOtherKind}),
    [](const ::testing::TestParamInfo<QuickCase>& instance) { return std::string(instance.param.Name); });

// The date test by mode, tolerance and what the look at the source found; times in UTC.
struct DateCase {
    const char* Name;
    // The table uses 0 for any other date, 1 and 2 for a newer source, and 7 and 8 for an older
    // one. Modes 2 and 8 also shift the source's time by a minute before comparing.
    int Mode;
    DateTolerance Tolerance;
    std::int64_t DestinationSeconds;
    SourceLook Source;
    // Ignored for a source that is gone or cannot be examined; such cases give noon merely to fill
    // the place.
    std::int64_t SourceSeconds;
    bool Differs;
};

// Names the two switches of the tolerance only where they are set, so kFat reads "tolerance 2 s
// and an hour".
void PrintTo(const DateCase& c, std::ostream* out) {
    *out << c.Name << ": mode " << c.Mode << ", tolerance " << c.Tolerance.Seconds << " s"
         << (c.Tolerance.HourShifts ? " and an hour" : "") << (c.Tolerance.DestinationFatRange ? " in FAT's range" : "")
         << ", destination at " << c.DestinationSeconds << ", source " << NameOf(c.Source) << " at " << c.SourceSeconds
         << (c.Differs ? " differs" : " does not differ");
}

class DateDiffersTest : public ::testing::TestWithParam<DateCase> {};

// Builds its options by hand, since OptionsOf has no place for a mode or tolerance.
TEST_P(DateDiffersTest, ComparesTheDatesByTheMode) {
    const ScopedTimeZone zone("UTC");
    const DateCase& c = GetParam();
    ComparisonOptions options;
    options.CheckDate = true;
    options.DateMode = c.Mode;
    // Mode and offset are separate fields and must belong together. The offset is derived from the
    // same mode here, as ComparisonOptionsFor is expected to do below; with the mode alone, the
    // cases for modes 2 and 8 would not be tested with their shift.
    options.DateOffsetMinutes = DateModeOffsetMinutes(c.Mode);
    options.Tolerance = c.Tolerance;
    const std::optional<Result<EntryInfo>> source = Looked(c.Source, 5, c.SourceSeconds);
    // DateDiffers takes a look that was made, not an optional. The assertion ends the test before
    // an empty optional could be dereferenced, should a case be added with NotTaken.
    ASSERT_TRUE(source.has_value());
    EXPECT_EQ(DateDiffers(Entry(EntryKind::File, 5, c.DestinationSeconds), *source, options), c.Differs);
}

// No slack at all: with these defaults one second apart already differs.
constexpr DateTolerance kExact{};
// The tolerance includes its end: 2 seconds apart is the same date and 3 is not. HourShifts also
// lets 3600 seconds pass, which kTwoSeconds, with the same 2 seconds but no such switch, reports
// as a difference.
constexpr DateTolerance kFat{.Seconds = 2, .HourShifts = true};
constexpr DateTolerance kTwoSeconds{.Seconds = 2};
constexpr DateTolerance kFatDestination{.Seconds = 2, .DestinationFatRange = true};

// The minute's shift in numbers: under mode 2 a source 30 seconds newer counts as 30 seconds older
// than the destination and does not differ, while one 90 seconds newer is still 30 ahead and does.
// Mode 8 mirrors this: 30 seconds older becomes 30 newer and does not differ, 90 older stays 30
// behind and does. FatEndCountsAsTheSource sets a source at second 0 against FAT's earliest time,
// a distance far beyond the 2 seconds that is accepted only through DestinationFatRange.
INSTANTIATE_TEST_SUITE_P(
    Modes, DateDiffersTest,
    ::testing::Values(
        DateCase{"SameSecond", 0, kExact, kNoon, SourceLook::File, kNoon, false},
        DateCase{"OneSecondApart", 0, kExact, kNoon, SourceLook::File, kNoon + 1, true},
        DateCase{"WithinTheTolerance", 0, kFat, kNoon, SourceLook::File, kNoon + 2, false},
        DateCase{"PastTheTolerance", 0, kFat, kNoon, SourceLook::File, kNoon + 3, true},
        DateCase{"AnHourOffOnALocalTimeSide", 0, kFat, kNoon, SourceLook::File, kNoon + 3600, false},
        DateCase{"AnHourOffElsewhere", 0, kTwoSeconds, kNoon, SourceLook::File, kNoon + 3600, true},
        // Before 1980 on a FAT destination: the copy got FAT's earliest time, which counts as the source's.
        DateCase{"FatEndCountsAsTheSource", 0, kFatDestination, kFatEarliestSeconds, SourceLook::File, 0, false},
        DateCase{"SourceNewerInANewerMode", 1, kExact, kNoon - 60, SourceLook::File, kNoon, true},
        DateCase{"SourceOlderInANewerMode", 1, kExact, kNoon, SourceLook::File, kNoon - 60, false},
        DateCase{"SourceOlderInAnOlderMode", 7, kExact, kNoon, SourceLook::File, kNoon - 60, true},
        // Mode 2 moves the source back a minute: newer by less than that is no newer.
        DateCase{"NewerByLessThanTheOffset", 2, kExact, kNoon, SourceLook::File, kNoon + 30, false},
        DateCase{"NewerByMoreThanTheOffset", 2, kExact, kNoon, SourceLook::File, kNoon + 90, true},
        // Mode 8 moves it on a minute: older by less than that is no older.
        DateCase{"OlderByLessThanTheOffset", 8, kExact, kNoon, SourceLook::File, kNoon - 30, false},
        DateCase{"OlderByMoreThanTheOffset", 8, kExact, kNoon, SourceLook::File, kNoon - 90, true},
        // No source date: "any other date" and the "older" modes fire, the "newer" ones do not.
        DateCase{"UnexaminedSourceInAnyMode", 0, kExact, kNoon, SourceLook::Fails, kNoon, true},
        DateCase{"UnexaminedSourceInANewerMode", 1, kExact, kNoon, SourceLook::Fails, kNoon, false},
        DateCase{"UnexaminedSourceInAnOlderMode", 7, kExact, kNoon, SourceLook::Fails, kNoon, true},
        DateCase{"GoneSourceInAnyMode", 0, kExact, kNoon, SourceLook::Gone, kNoon, true}),
    [](const ::testing::TestParamInfo<DateCase>& instance) { return std::string(instance.param.Name); });

// Follows the content test through both of its steps: two digests give an answer, and the answer
// gives the reason to copy. A side that cannot be read, or both, counts as a reason, so a file
// whose content is unknown is not passed over as equal.
TEST(ContentTest, DigestsGiveTheAnswerAndTheAnswerTheReason) {
    struct Case {
        const char* Source;
        const char* Destination;
        ContentAnswer Answer;
        CopyReason Reason;
    };
    // "" is a digest that could not be read; an empty file has a digest of its own.
    const Case cases[] = {
        {"d41d8c", "d41d8c", ContentAnswer::Same, CopyReason::None},
        {"d41d8c", "0cc175", ContentAnswer::Differ, CopyReason::Content},
        {"", "0cc175", ContentAnswer::SourceUnreadable, CopyReason::Content},
        {"d41d8c", "", ContentAnswer::DestinationUnreadable, CopyReason::Content},
        {"", "", ContentAnswer::NeitherReadable, CopyReason::Content},
    };
    for (const Case& c : cases) {
        // All pairs run in one test, so the pair is attached to each failure message. The first
        // digest is made a std::string because two C strings cannot be joined with +.
        SCOPED_TRACE(std::string(c.Source) + " vs " + c.Destination);
        EXPECT_EQ(CompareDigests(c.Source, c.Destination), c.Answer);
        EXPECT_EQ(ContentTestReason(c.Answer), c.Reason);
    }
    // No pair of digests leads to NotRead, so it is checked outside the table: content that was
    // not read gives no reason to copy.
    EXPECT_EQ(ContentTestReason(ContentAnswer::NotRead), CopyReason::None);
}

// Both checks are switched on in the settings, so where an option comes out off, the mode or
// method must have done it. The values tried are the ends of each range, one inside it and the
// neighbours just outside: 0 to 12 for the date mode and 0 to 3 for the method.
TEST(ComparisonOptions, TestsWithoutAChoiceThatCanFireAreOff) {
    SyncSettings settings;
    settings.CheckDate = true;
    settings.CheckContent = true;
    for (const int mode : {-1, 0, 4, 12, 13}) {
        settings.DateMode = mode;
        const ComparisonOptions options = ComparisonOptionsFor(settings, {});
        EXPECT_EQ(options.CheckDate, mode >= 0 && mode <= 12) << mode;
        // Checked for -1 and 13 too: the offset is taken from the mode even where the date test
        // ends up off, so DateModeOffsetMinutes must accept such modes.
        EXPECT_EQ(options.DateOffsetMinutes, DateModeOffsetMinutes(mode)) << mode;
    }
    for (const int method : {-1, 0, 3, 4}) {
        settings.CompareMethod = method;
        EXPECT_EQ(ComparisonOptionsFor(settings, {}).CheckContent, method >= 0 && method <= 3) << method;
    }
    settings.ExcludePatterns = {"*.tmp"};
    // The settings still hold the last mode and method of the loops, both out of range. That has
    // no bearing on the pattern and the tolerance, which are looked at here.
    const ComparisonOptions options = ComparisonOptionsFor(settings, {.Seconds = 2});
    // The pattern has no folder in it and still excludes a row below one.
    EXPECT_TRUE(options.Exclude.ExcludesRow("a/b.tmp"));
    EXPECT_EQ(options.Tolerance.Seconds, 2);
}

// Two rows that differ in spelling would each find the other, so the note goes to one of them. The
// row's own index is compared with that of the row it matched: 7 is later than 3 and gets the
// note.
TEST(LaterSpellingNote, NamesAnEarlierRowOfAnotherSpellingOnly) {
    CaseIndex::Match earlier;
    earlier.OtherRow = 3;
    earlier.OtherPath = "A.txt";
    const std::optional<RowNote> note = LaterSpellingNote(7, earlier);
    ASSERT_TRUE(note.has_value());
    EXPECT_EQ(note->What, RowNote::Kind::LaterSpelling);
    EXPECT_EQ(note->OtherPath, "A.txt");
    // The earlier of the two rows is noted by nothing: the later one carries the question.
    EXPECT_FALSE(LaterSpellingNote(2, earlier).has_value());
    // An index equal to the row's own must give no note either, so the comparison has to be
    // strict. A match without another row, as in the next line, leaves nothing to compare with.
    EXPECT_FALSE(LaterSpellingNote(3, earlier).has_value());
    EXPECT_FALSE(LaterSpellingNote(7, CaseIndex::Match{}).has_value());
}

// A source row against the destination's rows of its path in any letter case.
struct LetterCaseCase {
    const char* Name;
    const char* Path;
    // An exact match settles the question even if another spelling was found as well, as in
    // ExactRowIsNoMatterOfCase: no mark, no note and no row reached.
    bool Exact;
    std::optional<std::size_t> OtherRow;
    // Read twice: as the path of the match given to the rule and as the path the note is expected
    // to name.
    const char* OtherPath;
    // Tells a clash from a respelling. If another source row has the destination's exact spelling,
    // the destination row belongs to that one and cannot simply be renamed for this row.
    bool SourceHasDestinationSpelling;
    const char* Respelled;  // folders an earlier row carries, if any
    bool Marked;
    std::optional<RowNote::Kind> Note;
    // What the row carries or is covered by, in the destination's spelling and without a closing
    // slash: the whole path where the row's own name differs, otherwise the deepest folder whose
    // spelling differs. It may be set on a row that is not marked.
    std::optional<std::string> RespelledFolders;
};

// Writes what the match found first and then what is expected of the row, leaving out whatever the
// case does not set.
void PrintTo(const LetterCaseCase& c, std::ostream* out) {
    *out << c.Name << ": " << c.Path << " finds";
    if (c.Exact) *out << " its own row and";
    if (c.OtherRow) *out << " row " << *c.OtherRow << " spelt " << c.OtherPath;
    if (!c.Exact && !c.OtherRow) *out << " nothing";
    if (c.SourceHasDestinationSpelling) *out << " which the source has too";
    if (c.Respelled) *out << ", " << c.Respelled << " respelled";
    *out << (c.Marked ? " marks" : " does not mark");
    if (c.Note) *out << " noting " << NameOf(*c.Note);
    if (c.RespelledFolders) *out << " carrying " << *c.RespelledFolders;
}

class LetterCaseMarkTest : public ::testing::TestWithParam<LetterCaseCase> {};

TEST_P(LetterCaseMarkTest, MarksTheRowsThatCarryASpelling) {
    const LetterCaseCase& c = GetParam();
    CaseIndex::Match match;
    match.Exact = c.Exact;
    match.OtherRow = c.OtherRow;
    match.OtherPath = c.OtherPath;
    // Holds what earlier rows have taken on, in the same form as RespelledFolders. The transparent
    // comparison lets the rule look up part of a path without making a std::string for it.
    std::set<std::string, std::less<>> respelled;
    if (c.Respelled) respelled.emplace(c.Respelled);
    const LetterCaseMark mark = LetterCaseMarkFor(c.Path, match, c.SourceHasDestinationSpelling, respelled);
    EXPECT_EQ(mark.Marked, c.Marked);
    // Must stop the test if it fails: the note is dereferenced below whenever the case expects
    // one.
    ASSERT_EQ(mark.Note.has_value(), c.Note.has_value());
    if (c.Note) {
        EXPECT_EQ(mark.Note->What, *c.Note);
        EXPECT_EQ(mark.Note->OtherPath, c.OtherPath);
    }
    // The destination row is reached, and so kept, whether or not the row is marked.
    EXPECT_EQ(mark.ReachedRow, c.Exact ? std::nullopt : c.OtherRow);
    EXPECT_EQ(mark.RespelledFolders, c.RespelledFolders);
}

// One row carries a folder's new spelling for all the rows below it. "Photos/a.jpg" over
// "photos/a.jpg" comes first, is marked and gives "photos"; "Photos/b.jpg" then finds "photos" in
// the set and is left unmarked. "Photos/2024/a.jpg" needs "photos/2024", which the set lacks, so
// it is marked again. A row whose own name differs is marked even if the set holds its full path,
// because no other row can carry that name.
INSTANTIATE_TEST_SUITE_P(
    Spellings, LetterCaseMarkTest,
    ::testing::Values(LetterCaseCase{"ExactRowIsNoMatterOfCase", "a.txt", true, 4, "A.txt", false, nullptr, false,
                                     std::nullopt, std::nullopt},
                      LetterCaseCase{"NoOtherSpelling", "a.txt", false, std::nullopt, "", false, nullptr, false,
                                     std::nullopt, std::nullopt},
                      LetterCaseCase{"AnotherSourceRowOwnsTheSpelling", "a.txt", false, 4, "A.txt", true, nullptr, true,
                                     RowNote::Kind::Clash, std::nullopt},
                      LetterCaseCase{"OwnNameTakesTheSourcesSpelling", "Report.txt", false, 4, "report.txt", false,
                                     nullptr, true, RowNote::Kind::Respell, "report.txt"},
                      LetterCaseCase{"OwnNameIsRespelledWhateverWasCarried", "Photos/A.jpg", false, 4, "photos/a.jpg",
                                     false, "photos/a.jpg", true, RowNote::Kind::Respell, "photos/a.jpg"},
                      LetterCaseCase{"FirstRowBelowAFolderSpeltOtherwise", "Photos/a.jpg", false, 4, "photos/a.jpg",
                                     false, nullptr, true, RowNote::Kind::Respell, "photos"},
                      LetterCaseCase{"LaterRowsBelowThatFolderAreLeft", "Photos/b.jpg", false, 5, "photos/b.jpg", false,
                                     "photos", false, std::nullopt, "photos"},
                      LetterCaseCase{"DeeperFoldersAreTheirOwn", "Photos/2024/a.jpg", false, 6, "photos/2024/a.jpg",
                                     false, "photos", true, RowNote::Kind::Respell, "photos/2024"},
                      LetterCaseCase{"FolderRowOfAnotherSpelling", "Photos/", false, 2, "photos/", false, nullptr, true,
                                     RowNote::Kind::Respell, "photos"}),
    [](const ::testing::TestParamInfo<LetterCaseCase>& instance) { return std::string(instance.param.Name); });

// What a look at the source found, for the three looks the deletion rule may ask for.
enum class Look { NotTaken, Missing, File, Folder, RemovedFolder, Fails };

// Kept apart from the names for SourceLook, because the deletion rule also has to tell a folder
// that stands from one that was removed.
const char* NameOf(Look value) {
    static constexpr const char* kNames[] = {"not taken", "missing", "file", "folder", "removed folder", "fails"};
    return kNames[static_cast<std::size_t>(value)];
}

// The counterpart of Looked for the deletion rule. The file it gives has the size and time of the
// row under test, so nothing but its kind or its absence can sway the verdict.
std::optional<Result<EntryInfo>> Taken(Look look) {
    switch (look) {
        case Look::NotTaken:
            return std::nullopt;
        case Look::Missing:
            return Entry(EntryKind::Missing);
        case Look::File:
            return Entry(EntryKind::File, 5, kNoon);
        case Look::Folder:
            return Entry(EntryKind::Folder);
        case Look::RemovedFolder: {
            EntryInfo folder = Entry(EntryKind::Folder);
            // A folder that was removed while something still held it open can be examined, but no
            // name leads to it any more. The count of 0 is all that sets it apart from a standing
            // one, and the rule must take it for gone.
            folder.LinkCount = 0;
            return folder;
        }
        case Look::Fails:
            return Unreadable();
    }
    return std::nullopt;
}

// A destination row of "old" (a folder row "old/") and the looks at its source side taken so far.
struct DeletionCase {
    const char* Name;
    RowKind Row;
    // False for a row whose path would lead out of its root. Such a row is reported whether or not
    // deleting is on, unless a pattern excludes it.
    bool Confined;
    // Set when the row was already matched from the source's side, also through another spelling.
    // It outweighs a look that finds the exact name missing.
    bool PresentInSource;
    // The three looks are listed in the order in which the rule asks for them. They share one
    // type, so a swap would compile; a later look is NotTaken as long as the earlier ones have not
    // called for it.
    Look Source;
    Look Root;
    Look Again;
    bool Delete;  // the deletion option
    const char* Exclude;
    DeletionVerdict Expected;
};

// Describes all the facts, the looks not taken included, since the stage the questions have
// reached is what separates many of the cases.
void PrintTo(const DeletionCase& c, std::ostream* out) {
    *out << c.Name << ": " << NameOf(c.Row) << " row" << (c.Confined ? "" : " leaving its root")
         << (c.PresentInSource ? " present in the source" : "") << ", source " << NameOf(c.Source) << ", root "
         << NameOf(c.Root) << ", again " << NameOf(c.Again) << (c.Delete ? ", deleting" : ", not deleting");
    if (c.Exclude) *out << ", excluding " << c.Exclude;
    *out << " gives " << NameOf(c.Expected);
}

class DestinationRowVerdictTest : public ::testing::TestWithParam<DeletionCase> {};

// Each case is one stage of the exchange: the facts known so far go in, and either a final verdict
// or the request for the next look comes out. The test does not run the stages in turn; the table
// has a case for each.
TEST_P(DestinationRowVerdictTest, GivesUpARowOnlyOnADefiniteAbsence) {
    const DeletionCase& c = GetParam();
    const FileEntry row = Row(c.Row, c.Row == RowKind::Folder ? "old/" : "old", 5, kNoon);
    // These optionals own the results, while the facts hold pointers to them. They have to be
    // named variables that outlive the call; a pointer to the temporary that Taken returns would
    // dangle.
    const std::optional<Result<EntryInfo>> source = Taken(c.Source);
    const std::optional<Result<EntryInfo>> root = Taken(c.Root);
    const std::optional<Result<EntryInfo>> again = Taken(c.Again);
    DestinationRowFacts facts;
    facts.Confined = c.Confined;
    facts.PresentInSource = c.PresentInSource;
    // A null pointer says that the look was not taken. An empty optional must not be dereferenced,
    // hence the test before its address is taken.
    facts.Source = source ? &*source : nullptr;
    facts.SourceRoot = root ? &*root : nullptr;
    facts.SourceAgain = again ? &*again : nullptr;
    ComparisonOptions options;
    options.RemoveSlave = c.Delete;
    if (c.Exclude) options.Exclude = ExcludePatterns({c.Exclude});
    EXPECT_EQ(DestinationRowVerdict(row, facts, options), c.Expected);
}

using enum Look;

// The bare names are those of Look, which the using declaration above brings in; a row's kind is
// therefore written in full, as RowKind::File. The way to a deletion runs through three cases: the
// source is missing, so the root is asked for; the root is a standing folder, so a second look is
// asked for; the entry is missing again, and the row goes. Anything else on the way keeps the row
// or reports why its source cannot be relied on. An excluding pattern comes before all this, even
// for a row that leaves its root.
INSTANTIATE_TEST_SUITE_P(
    Rows, DestinationRowVerdictTest,
    ::testing::Values(DeletionCase{"ExcludedStays", RowKind::File, true, false, Missing, NotTaken, NotTaken, true,
                                   "old", DeletionVerdict::Keep},
                      DeletionCase{"ExcludedEvenLeavingItsRoot", RowKind::File, false, false, NotTaken, NotTaken,
                                   NotTaken, true, "old", DeletionVerdict::Keep},
                      DeletionCase{"LeavingItsRootIsNotCompared", RowKind::File, false, false, NotTaken, NotTaken,
                                   NotTaken, true, nullptr, DeletionVerdict::LeavesFolder},
                      DeletionCase{"LeavingItsRootIsSaidWithoutDeletingToo", RowKind::File, false, false, NotTaken,
                                   NotTaken, NotTaken, false, nullptr, DeletionVerdict::LeavesFolder},
                      DeletionCase{"FoundPresentBefore", RowKind::File, true, true, NotTaken, NotTaken, NotTaken, true,
                                   nullptr, DeletionVerdict::Keep},
                      // The source's row of another spelling reached it: its exact name is absent in the source.
                      DeletionCase{"ReachedByAnotherSpelling", RowKind::File, true, true, Missing, NotTaken, NotTaken,
                                   true, nullptr, DeletionVerdict::Keep},
                      DeletionCase{"NoQuickLookToGoBy", RowKind::File, true, false, NotTaken, NotTaken, NotTaken, true,
                                   nullptr, DeletionVerdict::Keep},
                      DeletionCase{"UnexaminedSourceIsSaidWithoutDeletingToo", RowKind::File, true, false, Fails,
                                   NotTaken, NotTaken, false, nullptr, DeletionVerdict::SourceCannotBeExamined},
                      DeletionCase{"PresentInTheSource", RowKind::File, true, false, File, NotTaken, NotTaken, true,
                                   nullptr, DeletionVerdict::Keep},
                      DeletionCase{"AbsentWithoutDeleting", RowKind::File, true, false, Missing, NotTaken, NotTaken,
                                   false, nullptr, DeletionVerdict::Keep},
                      DeletionCase{"AbsentAsksForTheRoot", RowKind::File, true, false, Missing, NotTaken, NotTaken,
                                   true, nullptr, DeletionVerdict::LookAtSourceRoot},
                      // A folder in the source where the row is a file: absent as a file, also where the
                      // source's folder row is copied into its place (the plan shows both).
                      DeletionCase{"AFolderIsNoFileRowsEntry", RowKind::File, true, false, Folder, NotTaken, NotTaken,
                                   true, nullptr, DeletionVerdict::LookAtSourceRoot},
                      DeletionCase{"AFileIsNoFolderRowsEntry", RowKind::Folder, true, false, File, NotTaken, NotTaken,
                                   true, nullptr, DeletionVerdict::LookAtSourceRoot},
                      DeletionCase{"UnexaminedRoot", RowKind::File, true, false, Missing, Fails, NotTaken, true,
                                   nullptr, DeletionVerdict::SourceCannotBeExamined},
                      DeletionCase{"RemovedRoot", RowKind::File, true, false, Missing, RemovedFolder, NotTaken, true,
                                   nullptr, DeletionVerdict::SourceFolderGone},
                      DeletionCase{"RootIsNoFolder", RowKind::File, true, false, Missing, File, NotTaken, true, nullptr,
                                   DeletionVerdict::SourceFolderGone},
                      DeletionCase{"StandingRootAsksAgain", RowKind::File, true, false, Missing, Folder, NotTaken, true,
                                   nullptr, DeletionVerdict::LookAgain},
                      DeletionCase{"AbsentAgainGoes", RowKind::File, true, false, Missing, Folder, Missing, true,
                                   nullptr, DeletionVerdict::Goes},
                      DeletionCase{"PresentAgainStays", RowKind::File, true, false, Missing, Folder, File, true,
                                   nullptr, DeletionVerdict::Keep},
                      DeletionCase{"UnexaminedAgain", RowKind::File, true, false, Missing, Folder, Fails, true, nullptr,
                                   DeletionVerdict::SourceCannotBeExamined},
                      DeletionCase{"FolderRowAbsentAgainGoes", RowKind::Folder, true, false, Missing, Folder, Missing,
                                   true, nullptr, DeletionVerdict::Goes}),
    [](const ::testing::TestParamInfo<DeletionCase>& instance) { return std::string(instance.param.Name); });

// The folders are kept with their closing slash, which makes a plain comparison of beginnings
// exact: "away/photo.jpg" starts with "away/", while "awayer/x" does not.
TEST(AtOrBelowAnyFolder, TellsTheRowsAFolderGoneDuringTheScanHeld) {
    const std::set<std::string, std::less<>> folders{"away/", "a/b/"};
    // "away" without a slash counts as well, since a row of another kind may bear the folder's
    // name. The match starts at the beginning of the path, so "other/away/x" is not below "away/",
    // and "a/", the parent of "a/b/", is not held by it.
    const std::pair<const char*, bool> cases[] = {
        {"away/", true},
        {"away/photo.jpg", true},
        {"away/deeper/", true},
        {"away", true},
        {"a/b/c.txt", true},
        {"a/b", true},
        {"a/", false},
        {"a/bc", false},
        {"awayer", false},
        {"awayer/x", false},
        {"", false},
        {"other/away/x", false},
    };
    for (const auto& [path, expected] : cases) EXPECT_EQ(AtOrBelowAnyFolder(path, folders), expected) << path;
    // With no folder vanished, no row can be below one.
    EXPECT_FALSE(AtOrBelowAnyFolder("away/x", {}));
}

// Below a source folder that vanished during the scan an absence is no proof: the row stays, whatever
// the looks would have said next; what was known already still decides.
TEST(DestinationRowVerdict, KeepsARowBelowASourceFolderThatVanishedDuringTheScan) {
    // Both results live outside the loop because the facts point to them through all the calls.
    const Result<EntryInfo> missing = Entry(EntryKind::Missing);
    const Result<EntryInfo> unreadable = Unreadable();
    ComparisonOptions options;
    options.RemoveSlave = true;
    for (const RowKind kind : {RowKind::File, RowKind::Folder}) {
        const FileEntry row = Row(kind, kind == RowKind::Folder ? "old/" : "old", 5, kNoon);
        DestinationRowFacts facts;
        // The starting point: a missing entry with deleting on leads towards a deletion, as the
        // request for the root shows. Without this step the Keep that follows would prove little.
        facts.Source = &missing;
        EXPECT_EQ(DestinationRowVerdict(row, facts, options), DeletionVerdict::LookAtSourceRoot);
        // The one fact that changes, so the different verdict is due to it. It stays set for the
        // last check.
        facts.SourceFolderVanished = true;
        EXPECT_EQ(DestinationRowVerdict(row, facts, options), DeletionVerdict::Keep);
        // A look that failed is reported even below a vanished folder, so the flag must not hide
        // the error behind a silent Keep.
        facts.Source = &unreadable;
        EXPECT_EQ(DestinationRowVerdict(row, facts, options), DeletionVerdict::SourceCannotBeExamined);
    }
}

}  // namespace
}  // namespace vantro::engine
