// A destination folder where the source has a file or link: the rules, and the copy that takes away
// only what the plan deletes below it before the folder itself.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "fs/program_paths.h"
#include "plan_fixture.h"
#include "support/param_name.h"
#include "sync/folder_replacement.h"

namespace vantro::synctest {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// The kind found at copy time is compared with the planned one before a folder is given up for it.
// No reason means that the copy may go on; any difference gives the text that explains the
// refusal.
TEST(FolderReplacementRules, TheSourceMustStillBeThePlannedKind) {
    struct Case {
        RowKind Planned;
        EntryKind Found;
        std::optional<std::string> Reason;
    };
    const Case cases[] = {
        {RowKind::File, EntryKind::File, std::nullopt},
        {RowKind::Link, EntryKind::Link, std::nullopt},
        {RowKind::File, EntryKind::Link,
         "the source is a link now, not the file the plan puts in the place of a folder"},
        {RowKind::Link, EntryKind::File,
         "the source is a file now, not the link the plan puts in the place of a folder"},
        {RowKind::File, EntryKind::Folder,
         "the source is a folder now, not the file the plan puts in the place of a folder"},
        {RowKind::Link, EntryKind::Special,
         "the source is a special file now, not the link the plan puts in the place of a folder"},
        {RowKind::File, EntryKind::Missing,
         "the source is gone now, not the file the plan puts in the place of a folder"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(static_cast<int>(row.Found));
        EXPECT_EQ(SourceNoLongerPlanned(row.Planned, row.Found), row.Reason);
    }
}

TEST(FolderReplacementRules, WhatKeepsAnEntryBelowTheFolder) {
    struct Case {
        bool Excluded;
        std::optional<bool> RowMarked;
        KeptBecause Why;
    };
    // RowMarked has three states: no row at all, a row without a mark, and a marked row. Exclusion
    // wins over all of them, as the marked but excluded entry shows. An entry that is marked and
    // not excluded yet still there was not deleted.
    const Case cases[] = {
        {true, std::nullopt, KeptBecause::Excluded},   {true, true, KeptBecause::Excluded},
        {false, std::nullopt, KeptBecause::NotListed}, {false, false, KeptBecause::NotMarked},
        {false, true, KeptBecause::NotDeleted},
    };
    for (const Case& row : cases) EXPECT_EQ(KeptEntryBecause(row.Excluded, row.RowMarked), row.Why);
}

TEST(FolderReplacementRules, ARowBelongsToAFolderGivingWayWhenItIsItsOwnOrBelowIt) {
    const std::set<std::string, std::less<>> folders = {"a/x/", "y/"};
    struct Case {
        std::string Row;
        bool Belongs;
    };
    // The folders end in a slash, which keeps "a/xy/in" apart from "a/x/" and leaves out the bare
    // names "a/x" and "y". The match has to start at the beginning of the row, so "x/a/x/" does
    // not belong either.
    const Case cases[] = {{"a/x/", true}, {"a/x/in.txt", true}, {"a/x/deep/er.txt", true}, {"y/z", true},
                          {"a/x", false}, {"a/xy/in", false},   {"a/in.txt", false},       {"x/a/x/", false},
                          {"", false},    {"y", false}};
    for (const Case& row : cases) EXPECT_EQ(BelongsToAny(row.Row, folders), row.Belongs) << row.Row;
    EXPECT_FALSE(BelongsToAny("a/x/in.txt", {}));
}

// One tree below the folder "p/x" that the source's file "p/x" replaces, what the plan marks there and
// what the copy makes of it.
struct KeptCase {
    const char* Name;
    // Must not be empty: the test looks for the removal of the first entry in the activity log.
    std::vector<std::string> Marked;    // destination rows marked for deletion, with files on disk
    std::vector<std::string> Unmarked;  // destination rows left unmarked, with files on disk
    std::vector<std::string> Unlisted;  // files on disk without a row
    std::vector<std::string> Exclude;
    // Only the end of the error line; the test puts the destination path and the common wording
    // before it.
    std::string Reason;  // the copy's failure, empty when it replaces the folder
};

// GoogleTest finds this function through the namespace of KeptCase and prints the name instead of
// the raw bytes of the struct.
void PrintTo(const KeptCase& c, std::ostream* out) {
    *out << c.Name;
}

// In each refused tree a marked file stands beside the entry that is kept, so a partial clearing
// is tested too. For the excluded folder the message names p/x/keep and not the file in it, and
// gives the exclusion as the reason although neither has a row.
const KeptCase kKeptCases[] = {
    {"everything below is marked", {"p/x/a.txt", "p/x/deep/b.txt"}, {}, {}, {}, ""},
    {"an unmarked row", {"p/x/a.txt"}, {"p/x/b.txt"}, {}, {}, "keeps p/x/b.txt, which the plan does not delete"},
    {"an entry without a row",
     {"p/x/a.txt"},
     {},
     {"p/x/late.txt"},
     {},
     "keeps p/x/late.txt, which the comparison did not list"},
    {"an excluded folder", {"p/x/a.txt"}, {}, {"p/x/keep/k.txt"}, {"keep/"}, "keeps p/x/keep, which is excluded"},
    {"an unlisted entry deeper down",
     {"p/x/deep/a.txt"},
     {},
     {"p/x/deep/late.txt"},
     {},
     "keeps p/x/deep/late.txt, which the comparison did not list"},
};

class FolderReplacement : public PlanFixture, public ::testing::WithParamInterface<KeptCase> {};

TEST_P(FolderReplacement, OnlyThePlansDeletionsGoAndTheFolderOnlyWhenEmpty) {
    const KeptCase& tree = GetParam();
    // Each tree runs four times, with both phase orders and with and without the note, and the
    // outcome has to be the same every time.
    for (const bool copyFirst : {true, false}) {
        // With the comparison's note the delete phase leaves the folder's rows to the copy; a plan from
        // elsewhere carries none.
        for (const bool noted : {true, false}) {
            SCOPED_TRACE(std::string(copyFirst ? "copy first" : "delete first") + (noted ? ", noted" : ""));
            // All four rounds share one fixture object, so everything a round changes is put back
            // by hand: the destination on disk, both row lists, the log, the counters, the notes
            // and the remembered roots. A leftover "p/x" file would otherwise stand where the next
            // round needs a folder.
            std::filesystem::remove_all(destination.Path());
            std::filesystem::create_directory(destination.Path());
            sourceRows.Clear();
            destinationRows.Clear();
            log.Clear();
            state.NotCopiedCount = 0;
            state.NotDeletedCount = 0;
            plan.Notes.Clear();
            state.Roots.Forget();
            settings.CopyFirst = copyFirst;
            settings.ExcludePatterns = tree.Exclude;
            // The source needs no clearing, as this writes the same single file again in every
            // round.
            WriteFileAt(source, "p/x", "now a file", kOld);
            MarkSource("p/x");
            if (noted) plan.Notes.Add("p/x", {});
            for (const std::string& path : tree.Marked) {
                // Each file holds its own path as content, so the checks after the run can tell
                // that a kept file is still the one written here.
                destination.WriteFile(path, path);
                MarkDestination(path);
            }
            for (const std::string& path : tree.Unmarked) {
                destination.WriteFile(path, path);
                // The row is added without a mark: the comparison knows the file, but the plan
                // does not delete it.
                destinationRows.AppendRow(path, "1", "2020-01-01 00:00:00");
            }
            for (const std::string& path : tree.Unlisted) destination.WriteFile(path, path);

            Execute();

            // The marked files go even when the folder has to stay, so a refusal does not bring
            // them back.
            for (const std::string& path : tree.Marked) EXPECT_FALSE(PathExists(destination / path)) << path;
            for (const std::string& path : tree.Unmarked) EXPECT_EQ(Contents(destination / path), path);
            for (const std::string& path : tree.Unlisted) EXPECT_EQ(Contents(destination / path), path);
            // A folder that stays counts as one file not copied, not as a failed deletion.
            EXPECT_EQ(state.NotDeletedCount.load(), 0);
            EXPECT_THAT(ActivityLines(), Contains(destination / tree.Marked[0] + " - sucessfully removed"));
            if (tree.Reason.empty()) {
                EXPECT_EQ(Contents(destination / "p/x"), "now a file");
                EXPECT_THAT(ErrorLines(), IsEmpty());
                EXPECT_EQ(state.NotCopiedCount.load(), 0);
                // After a replacement no destination row may still be marked, or a later run would
                // try to delete what is already gone.
                EXPECT_EQ(destinationRows.CountMarked(), 0u);
            } else {
                EXPECT_TRUE(FolderExists(destination / "p/x/"));
                // ElementsAre allows exactly this one line, so the refusal is reported once,
                // whichever phase removed the marked files.
                EXPECT_THAT(ErrorLines(),
                            ElementsAre(destination / "p/x" + " - FAILED to create: a folder stands at this name and " +
                                        tree.Reason));
                EXPECT_EQ(state.NotCopiedCount.load(), 1);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Trees, FolderReplacement, ::testing::ValuesIn(kKeptCases),
                         testing::NameFrom<&KeptCase::Name>{});

// The deletions below the folder are asked as the delete phase asks them, right after the file's copy
// question and before anything goes; No keeps an entry and with it the folder, Cancel ends the call.
struct QuestionCase {
    const char* Name;
    // One answer for each question that is expected, in the order in which they are asked.
    std::vector<ConfirmAnswer> Answers;
    std::vector<std::string> Questions;  // "copy " or "delete " and the relative path
    // Lists only what must remain; a file missing from this list is not checked by itself.
    std::vector<std::string> Left;       // destination files still there
    bool Replaced;
    // Whether y.txt, which comes after x, was still copied: false only when the call was
    // cancelled.
    bool LaterCopied;
    std::string Error;  // after "<destination>x - FAILED to create: a folder stands at this name and "
};

void PrintTo(const QuestionCase& c, std::ostream* out) {
    *out << c.Name;
}

using A = ConfirmAnswer;
// After a No to x/a.txt the question about x/b.txt still comes, although the folder can no longer
// go. Cancel leaves y.txt without a question and writes no error. A No to the copy skips the
// questions about deletions altogether, so both files stay, and that is not an error either.
const QuestionCase kQuestionCases[] = {
    {"yes to each",
     {A::Yes, A::Yes, A::Yes, A::Yes},
     {"copy x", "delete x/a.txt", "delete x/b.txt", "copy y.txt"},
     {},
     true,
     true,
     ""},
    {"no to one deletion",
     {A::Yes, A::No, A::Yes, A::Yes},
     {"copy x", "delete x/a.txt", "delete x/b.txt", "copy y.txt"},
     {"x/a.txt"},
     false,
     true,
     "keeps x/a.txt, which was not deleted"},
    {"cancel at a deletion",
     {A::Yes, A::Yes, A::Cancel},
     {"copy x", "delete x/a.txt", "delete x/b.txt"},
     {"x/b.txt"},
     false,
     false,
     ""},
    {"no to the copy", {A::No, A::Yes}, {"copy x", "copy y.txt"}, {"x/a.txt", "x/b.txt"}, false, true, ""},
};

class FolderReplacementQuestions : public PlanFixture, public ::testing::WithParamInterface<QuestionCase> {};

TEST_P(FolderReplacementQuestions, EachDeletionBelowIsAskedBeforeItGoes) {
    const QuestionCase& script = GetParam();
    source.WriteFile("x", "now a file");
    source.WriteFile("y.txt", "after");
    MarkSource("x");
    MarkSource("y.txt");
    // The note is what hands the rows below x/ to the copy; without it the delete phase, which
    // runs first here, would take them itself.
    plan.Notes.Add("x", {});
    for (const char* path : {"x/a.txt", "x/b.txt"}) {
        destination.WriteFile(path, path);
        MarkDestination(path);
    }
    // The delete phase first: it leaves the folder's rows to the copy, and asks nothing.
    settings.CopyFirst = false;
    host.SetAskOperationChecked(true);
    // The answers are queued before the run, as Execute asks its questions while it works.
    host.QueueConfirmAnswers(script.Answers);

    Execute();

    std::vector<std::string> questions;
    // Turns the short form into the full question: in "delete x/a.txt" the space is at index 6, so
    // the path starts at 7. A copy is asked with the source path and a deletion with the
    // destination path.
    for (const std::string& question : script.Questions) {
        const bool copy = question.starts_with("copy ");
        const std::string path = question.substr(question.find(' ') + 1);
        questions.push_back(copy ? "Sure to copy file '" + source / path + "'?"
                                 : "Sure to delete file '" + destination / path + "'?");
    }
    // Compares order and number as well, so an extra question or one asked too early fails here.
    EXPECT_EQ(host.Questions(), questions);
    for (const std::string& path : script.Left) EXPECT_EQ(Contents(destination / path), path);
    if (script.Replaced) {
        EXPECT_EQ(Contents(destination / "x"), "now a file");
    } else {
        // The trailing slash asks for a real folder, so a file or link at x would not pass.
        EXPECT_TRUE(FolderExists(destination / "x/"));
    }
    EXPECT_EQ(PathExists(destination / "y.txt"), script.LaterCopied);
    // An empty Error means that no error line at all is allowed, which covers the replaced folder,
    // the cancelled call and the refused copy.
    if (script.Error.empty()) {
        EXPECT_THAT(ErrorLines(), IsEmpty());
    } else {
        EXPECT_THAT(ErrorLines(), ElementsAre(destination / "x" +
                                              " - FAILED to create: a folder stands at this name and " + script.Error));
    }
}

INSTANTIATE_TEST_SUITE_P(Scripts, FolderReplacementQuestions, ::testing::ValuesIn(kQuestionCases),
                         testing::NameFrom<&QuestionCase::Name>{});

}  // namespace
}  // namespace vantro::synctest
