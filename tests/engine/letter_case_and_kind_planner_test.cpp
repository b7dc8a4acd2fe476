// The comparison where a destination ignores letter case, and where an entry changed its kind.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/plan/comparison_planner.h"
#include "fs/case_seam.h"
#include "fs/local_date.h"
#include "fs/name_case.h"
#include "fs/program_paths.h"
#include "support/recording_host.h"
#include "support/recording_log.h"
#include "support/temp_folder.h"

namespace vantro::engine {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using vantro::testing::RecordingHost;
using vantro::testing::RecordingLog;
using vantro::testing::TempFolder;

TEST(FoldCase, FoldsTheLettersCaseInsensitiveFileSystemsFold) {
    struct Case {
        const char* First;
        const char* Second;
        bool Same;
    };
    const Case cases[] = {
        {"Report.TXT", "report.txt", true},
        {"\xc3\x84rger.txt", "\xc3\xa4rger.txt", true},                          // Ä, ä
        {"\xc5\x81\xc3\xb3\x64\xc5\xba", "\xc5\x82\xc3\x93\x44\xc5\xb9", true},  // Łódź, łÓDŹ
        {"\xce\xa3\xce\xb9", "\xcf\x83\xce\x99", true},                          // Σι, σΙ
        {"\xd0\x9f\xd0\x81", "\xd0\xbf\xd1\x91", true},                          // ПЁ, пё
        {"\xc3\x9f", "ss", false},                                               // ß is one letter of its own
        {"a.txt", "a.txt ", false},
        {"caf\xe9", "CAF\xc9", false},  // not UTF-8: kept byte for byte
        {"caf\xe9", "CAF\xe9", true},
        {"sub/A", "SUB/a", true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(std::string(test.First) + " / " + test.Second);
        EXPECT_EQ(fs::SameIgnoringCase(test.First, test.Second), test.Same);
    }
}

TEST(FoldCase, EveryOneAndTwoByteCharacterKeepsItsLengthAndFoldsOnce) {
    for (char32_t c = 1; c < 0x800; ++c) {
        std::string text;
        if (c < 0x80) {
            text.push_back(static_cast<char>(c));
        } else {
            text.push_back(static_cast<char>(0xC0 | (c >> 6)));
            text.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
        const std::string folded = fs::FoldCase(text);
        ASSERT_EQ(folded.size(), text.size()) << std::hex << static_cast<unsigned>(c);
        EXPECT_EQ(fs::FoldCase(folded), folded) << std::hex << static_cast<unsigned>(c);
        if (c < 0x80) {
            EXPECT_EQ(folded[0], (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 0x20) : text[0]);
        }
    }
    std::string reused = "left over from before";
    fs::FoldCaseInto("AB\xc3", reused);
    EXPECT_EQ(reused, "ab\xc3") << "a cut sequence stays as it is";
}

class LetterCaseAndKind : public ::testing::Test {
protected:
    LetterCaseAndKind() {
        settings.CheckSize = true;
        settings.CheckDate = true;
        settings.DateMode = 0;
        settings.CheckContent = false;
        settings.RemoveSlave = true;
    }
    ~LetterCaseAndKind() override { fs::SetCaseFoldingFolder(std::nullopt); }

    // The destination root answers lookups as FAT does.
    void FoldDestination() {
        const Result<EntryInfo> root = LookAt(destination.Path());
        ASSERT_TRUE(root.Ok());
        fs::SetCaseFoldingFolder(root->Identity);
    }

    static void Row(FolderCatalogue& catalogue, const TempFolder& side, const std::string& relative) {
        if (relative.ends_with('/')) {
            catalogue.AppendRow(relative, "0", "FOLDER");
            return;
        }
        const Result<EntryInfo> info = LookAt(side / relative);
        ASSERT_TRUE(info.Ok() && info->Kind != EntryKind::Missing) << relative;
        catalogue.AppendRow(relative, std::to_string(info->Size), FormatLocalDate(info->ModificationSeconds()));
    }

    void Check() {
        state.StopFlag = false;
        JobContext job{settings, sourceRows, destinationRows, state, host, texts, log};
        CheckFolders(job, {source.Path(), destination.Path()}, std::nullopt, plan);
    }

    static std::vector<std::string> MarkedPaths(const FolderCatalogue& catalogue) {
        std::vector<std::string> marked;
        for (const FileEntry& row : catalogue.Rows())
            if (row.Marked) marked.push_back(row.RelativePath);
        return marked;
    }

    static void SameTime(const std::string& first, const std::string& second) {
        const auto time = std::filesystem::last_write_time(first);
        std::filesystem::last_write_time(second, time);
    }

    TempFolder source;
    TempFolder destination;
    SyncSettings settings;
    FolderCatalogue sourceRows;
    FolderCatalogue destinationRows;
    PairPlan plan;
    RunState state;
    RecordingHost host;
    EnglishTexts texts;
    RecordingLog log;
};

// report.txt became Report.txt: on a destination that ignores case both names are one entry, so it
// is never deleted, and the row is marked so that the entry takes the new spelling.
TEST_F(LetterCaseAndKind, ACaseOnlyRenameKeepsTheDestinationEntryAndMarksTheRow) {
    source.WriteFile("Report.txt", "same");
    destination.WriteFile("report.txt", "same");
    SameTime(source / "Report.txt", destination / "report.txt");
    source.WriteFile("Docs/inside.txt", "in");
    destination.WriteFile("docs/inside.txt", "in");
    SameTime(source / "Docs/inside.txt", destination / "docs/inside.txt");
    for (const char* path : {"Docs/", "Docs/inside.txt", "Report.txt"}) Row(sourceRows, source, path);
    for (const char* path : {"docs/", "docs/inside.txt", "report.txt"}) Row(destinationRows, destination, path);
    FoldDestination();

    Check();

    // The folder's file differs from its entry only in the folder's spelling, which its row mends.
    EXPECT_THAT(MarkedPaths(sourceRows), ElementsAre("Docs/", "Report.txt"));
    EXPECT_THAT(MarkedPaths(destinationRows), IsEmpty());
    EXPECT_THAT(log.Entries(LogTarget::Error), IsEmpty());
    const std::optional<RowNote> note = plan.Notes.Find("Report.txt");
    ASSERT_TRUE(note.has_value());
    EXPECT_EQ(note->What, RowNote::Kind::Respell);
    EXPECT_EQ(note->OtherPath, "report.txt");
}

// The same trees on a destination that tells case apart: two different entries, as ever.
TEST_F(LetterCaseAndKind, ADestinationThatTellsCaseApartKeepsTodaysPlan) {
    source.WriteFile("Report.txt", "same");
    destination.WriteFile("report.txt", "same");
    Row(sourceRows, source, "Report.txt");
    Row(destinationRows, destination, "report.txt");

    Check();

    EXPECT_THAT(MarkedPaths(sourceRows), ElementsAre("Report.txt"));
    EXPECT_THAT(MarkedPaths(destinationRows), ElementsAre("report.txt"));
    EXPECT_TRUE(plan.Notes.Empty());
}

// a.txt and A.txt cannot both live on a destination that ignores case.
TEST_F(LetterCaseAndKind, TwoSourceNamesDifferingOnlyInCaseAreNoted) {
    source.WriteFile("A.txt", "upper");
    source.WriteFile("a.txt", "lower");
    destination.WriteFile("a.txt", "lower");
    SameTime(source / "a.txt", destination / "a.txt");
    for (const char* path : {"A.txt", "a.txt"}) Row(sourceRows, source, path);
    Row(destinationRows, destination, "a.txt");
    FoldDestination();

    Check();

    // A.txt finds a.txt's entry, which belongs to the source's own a.txt: it cannot be had.
    EXPECT_THAT(MarkedPaths(sourceRows), ElementsAre("A.txt"));
    EXPECT_THAT(MarkedPaths(destinationRows), IsEmpty());
    ASSERT_TRUE(plan.Notes.Find("A.txt").has_value());
    EXPECT_EQ(plan.Notes.Find("A.txt")->What, RowNote::Kind::Clash);
    ASSERT_TRUE(plan.Notes.Find("a.txt").has_value());
    EXPECT_EQ(plan.Notes.Find("a.txt")->What, RowNote::Kind::LaterSpelling);
}

// Entries of another kind at a row's own name, each with the same size and time as the source's.
TEST_F(LetterCaseAndKind, AnEntryOfAnotherKindIsReplacedWhateverItsSizeAndTime) {
    source.WriteFile("file-was-link", "target");  // 6 bytes, as the link's target text
    std::filesystem::create_symlink("TARGET", destination / "file-was-link");
    std::filesystem::create_symlink("target", source / "link-was-file");
    destination.WriteFile("link-was-file", "target");
    source.MakeFolder("folder-was-file");
    destination.WriteFile("folder-was-file", "f");
    source.WriteFile("file-was-folder", "f");
    destination.WriteFile("file-was-folder/inside.txt", "i");
    std::filesystem::create_symlink("same", source / "unchanged-link");
    std::filesystem::create_symlink("same", destination / "unchanged-link");
    for (const char* name : {"file-was-link", "link-was-file", "unchanged-link"}) {
        const struct timespec noon[2] = {{1560592800, 0}, {1560592800, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, (source / name).c_str(), noon, AT_SYMLINK_NOFOLLOW), 0);
        ASSERT_EQ(::utimensat(AT_FDCWD, (destination / name).c_str(), noon, AT_SYMLINK_NOFOLLOW), 0);
    }
    for (const char* path : {"file-was-folder", "file-was-link", "folder-was-file/", "link-was-file", "unchanged-link"})
        Row(sourceRows, source, path);
    for (const char* path : {"file-was-folder/", "file-was-folder/inside.txt", "file-was-link", "folder-was-file",
                             "link-was-file", "unchanged-link"})
        Row(destinationRows, destination, path);
    settings.CheckSize = false;  // the kind tells, whatever the size

    Check();

    EXPECT_THAT(MarkedPaths(sourceRows),
                ElementsAre("file-was-folder", "file-was-link", "folder-was-file/", "link-was-file"));
    // The folder in the file's way and its content go as entries the source lacks, and so does the
    // file in the folder's way: the plan shows every entry that goes.
    EXPECT_THAT(MarkedPaths(destinationRows),
                ElementsAre("file-was-folder/", "file-was-folder/inside.txt", "folder-was-file"));
    EXPECT_THAT(log.Entries(LogTarget::Error), IsEmpty());
}

// A link where the destination has a folder: every row below the folder is in the plan (the copy of the
// link deletes them, and its note says so), excluded ones aside.
TEST_F(LetterCaseAndKind, TheRowsBelowAFolderThatALinkReplacesAreMarkedForDeletion) {
    std::filesystem::create_symlink("elsewhere", source / "was-folder");
    destination.WriteFile("was-folder/a.txt", "a");
    destination.WriteFile("was-folder/deep/b.txt", "b");
    destination.WriteFile("was-folder/cache/c.txt", "c");
    Row(sourceRows, source, "was-folder");
    for (const char* path : {"was-folder/a.txt", "was-folder/cache/c.txt", "was-folder/deep/b.txt"})
        Row(destinationRows, destination, path);
    settings.ExcludePatterns = {"cache/"};

    Check();

    EXPECT_THAT(MarkedPaths(sourceRows), ElementsAre("was-folder"));
    EXPECT_THAT(MarkedPaths(destinationRows), ElementsAre("was-folder/a.txt", "was-folder/deep/b.txt"));
    ASSERT_TRUE(plan.Notes.Find("was-folder").has_value());
    EXPECT_EQ(plan.Notes.Find("was-folder")->What, RowNote::Kind::OtherKind);
    EXPECT_THAT(log.Entries(LogTarget::Error), IsEmpty());
}

// Links of equal target length and time differ in their target text, which the content test reads.
TEST_F(LetterCaseAndKind, TheContentTestComparesLinkTargets) {
    std::filesystem::create_symlink("north", source / "changed");
    std::filesystem::create_symlink("south", destination / "changed");
    std::filesystem::create_symlink("east", source / "same");
    std::filesystem::create_symlink("east", destination / "same");
    for (const char* name : {"changed", "same"}) {
        const struct timespec noon[2] = {{1560592800, 0}, {1560592800, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, (source / name).c_str(), noon, AT_SYMLINK_NOFOLLOW), 0);
        ASSERT_EQ(::utimensat(AT_FDCWD, (destination / name).c_str(), noon, AT_SYMLINK_NOFOLLOW), 0);
        Row(sourceRows, source, name);
        Row(destinationRows, destination, name);
    }
    for (const int method : {0, 1, 2, 3}) {
        SCOPED_TRACE(method);
        settings.CheckContent = true;
        settings.CompareMethod = method;
        Check();
        EXPECT_THAT(MarkedPaths(sourceRows), ElementsAre("changed"));
    }
}

}  // namespace
}  // namespace vantro::engine
