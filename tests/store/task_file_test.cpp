/*
 * Checks the round trip between a ProgramModel and a task document, CR LF text with one tagged
 * value per line inside InitFile. Saving tests fill the model, call SaveTask and compare the bytes
 * on disk; loading tests write a document, call LoadTask and compare the fields. Both calls also
 * touch the current path, the window title and the recent list, and these follow different rules
 * for success, an unreadable file, an unwritable path and a refused value. Further tests cover
 * dropped paths and the field table.
 */
#include "store/task_file.h"

#include <fmt/format.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <filesystem>

#include "store/option_field_checks.h"
#include "store/store_test_helpers.h"
#include "support/temp_folder.h"

namespace vantro::store {
namespace {

using testing::CrLfLines;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::ReadWholeFile;
using testing::TempFolder;

// Lacks VTRT_KEEPATTR, VTRT_HARDLINKS and VTRT_XATTRS, so loading it relies on their default of
// on, and saving it again gives WrittenExample rather than this text.
std::string WorkedExample() {
    return CrLfLines({
        R"(<?xml version="1.0" encoding="utf-8"?>)",
        "<InitFile>",
        R"(  <VTRT_MASTER>C:\Photos\</VTRT_MASTER>)",
        R"(  <VTRT_SLAVE>E:\Backup\Photos\</VTRT_SLAVE>)",
        "  <VTRT_EXTENSION>*</VTRT_EXTENSION>",
        "  <VTRT_NAME>*</VTRT_NAME>",
        "  <VTRT_RECYCLER>1</VTRT_RECYCLER>",
        "  <VTRT_ADDMASTER>1</VTRT_ADDMASTER>",
        "  <VTRT_CHECKSIZE>1</VTRT_CHECKSIZE>",
        "  <VTRT_CHECKDATE>1</VTRT_CHECKDATE>",
        "  <VTRT_REMOVESLAVE>1</VTRT_REMOVESLAVE>",
        "  <VTRT_REPORT>0</VTRT_REPORT>",
        "  <VTRT_ASK>1</VTRT_ASK>",
        "  <VTRT_IGNOREPROTECT>0</VTRT_IGNOREPROTECT>",
        "  <VTRT_EMTPYFOLDERS>0</VTRT_EMTPYFOLDERS>",
        "  <VTRT_DATMODE>7</VTRT_DATMODE>",
        "  <VTRT_SKIPHIDDEN>0</VTRT_SKIPHIDDEN>",
        R"(  <VTRT_MASTERFOLDERS0>D:\Music\</VTRT_MASTERFOLDERS0>)",
        R"(  <VTRT_SLAVEFOLDERS0>F:\Music\</VTRT_SLAVEFOLDERS0>)",
        "</InitFile>",
    });
}

// What this version writes for the worked example: its lines, then the switches for what the mirror
// keeps besides content, each on.
std::string WrittenExample() {
    return testing::WithLinesAtTheEnd(WorkedExample(),
                                      {"  <VTRT_KEEPATTR>1</VTRT_KEEPATTR>", "  <VTRT_HARDLINKS>1</VTRT_HARDLINKS>",
                                       "  <VTRT_XATTRS>1</VTRT_XATTRS>"});
}

// Takes entries without indentation and adds the two spaces and the CR LF. Nothing checks them, so
// a test can pass unknown keys.
std::string TaskDocument(std::initializer_list<std::string_view> entries) {
    std::string document = CrLfLines({R"(<?xml version="1.0" encoding="utf-8"?>)", "<InitFile>"});
    for (std::string_view entry : entries) document.append("  ").append(entry).append("\r\n");
    return document + "</InitFile>\r\n";
}

// GoogleTest builds a new fixture for each test. Several tests depend on that, because they expect
// the defaults of an unfilled model or a recent list without earlier entries.
class TaskFileTest : public ::testing::Test {
protected:
    TempFolder folder_;
    ProgramModel model_;
};

// Fields not set here appear in the expected bytes too, so this also pins defaults of a fresh
// model: VTRT_ADDMASTER is 1, VTRT_REPORT is 0 and the three mirror switches are 1.
TEST_F(TaskFileTest, WorkedExampleIsWrittenByteForByteAndBecomesTheCurrentTask) {
    model_.SourceFolder = "C:\\Photos\\";
    model_.DestinationFolder = "E:\\Backup\\Photos\\";
    model_.Settings.Recycle = true;
    model_.Settings.CheckDate = true;
    model_.Settings.DateMode = 7;
    model_.SourceFolderList = {"D:\\Music\\"};
    model_.DestinationFolderList = {"F:\\Music\\"};
    const std::string path = folder_ / "Photos.vtrt";

    EXPECT_TRUE(SaveTask(model_, path));
    EXPECT_EQ(ReadWholeFile(path), WrittenExample());
    EXPECT_EQ(model_.Title, "Vantro - Photos.vtrt");
    EXPECT_EQ(model_.CurrentTaskPath, path);
    EXPECT_THAT(model_.Recent.Entries(), ElementsAre(path));
}

TEST_F(TaskFileTest, WorkedExampleOpens) {
    const std::string path = folder_.WriteFile("Photos.vtrt", WorkedExample());
    model_.SourceFolderList = {"/old/"};
    ASSERT_TRUE(LoadTask(model_, path));

    EXPECT_EQ(model_.SourceFolder, "C:\\Photos\\");
    EXPECT_EQ(model_.DestinationFolder, "E:\\Backup\\Photos\\");
    EXPECT_EQ(model_.Settings.Extension, "*");
    EXPECT_EQ(model_.Settings.Name, "*");
    EXPECT_TRUE(model_.Settings.Recycle);
    EXPECT_TRUE(model_.Settings.AddMaster && model_.Settings.CheckSize && model_.Settings.CheckDate);
    EXPECT_TRUE(model_.Settings.RemoveSlave && model_.Settings.AskOperation);
    EXPECT_FALSE(model_.Settings.ShowReport || model_.Settings.IgnoreProtection || model_.Settings.EmptyFolders);
    EXPECT_EQ(model_.Settings.DateMode, 7);
    EXPECT_FALSE(model_.Settings.SkipHidden);
    EXPECT_THAT(model_.SourceFolderList, ElementsAre("D:\\Music\\"));
    EXPECT_THAT(model_.DestinationFolderList, ElementsAre("F:\\Music\\"));
    EXPECT_EQ(model_.Title, "Vantro - Photos.vtrt");
    EXPECT_EQ(model_.CurrentTaskPath, path);
    EXPECT_THAT(model_.Recent.Entries(), ElementsAre(path));

    // Saving again gives the lines read plus the three mirror switches, which the load set to on.
    // The task's own path is no part of the document.
    const std::string again = folder_ / "again.vtrt";
    ASSERT_TRUE(SaveTask(model_, again));
    EXPECT_EQ(ReadWholeFile(again), WrittenExample());
}

TEST_F(TaskFileTest, MissingKeysGiveTheTaskDefaults) {
    // The values set here differ from those expected below, so a load that leaves a field alone
    // for a missing key fails. DateMode, for example, has to go from 0 to 1.
    model_.Settings.AddMaster = false;
    model_.Settings.DateMode = 0;
    model_.Settings.Name = "old";
    model_.SourceFolder = "/previous/";
    const std::string path = folder_.WriteFile("old.vtrt", TaskDocument({"<SOMETHING_ELSE>1</SOMETHING_ELSE>"}));
    ASSERT_TRUE(LoadTask(model_, path));
    EXPECT_EQ(model_.SourceFolder, "");
    EXPECT_EQ(model_.Settings.Name, "*");
    EXPECT_TRUE(model_.Settings.AddMaster);
    EXPECT_EQ(model_.Settings.DateMode, 1) << "a task without a date mode means \"older\"";
    EXPECT_TRUE(model_.Settings.AskOperation);
    EXPECT_FALSE(model_.Settings.Recycle);
}

// The default for a missing key is not the default of a fresh model. A new ProgramModel saves
// VTRT_SKIPHIDDEN as 0, while a task without the key loads as true and is then saved with 1, which
// makes the choice explicit from there on.
TEST_F(TaskFileTest, ATaskFromBeforeTheHiddenNamesOptionGoesOnSkippingThem) {
    struct Case {
        std::string_view Entry;
        bool SkipHidden;
    };
    for (const Case& c :
         {Case{"<VTRT_DATMODE>1</VTRT_DATMODE>", true}, Case{"<VTRT_SKIPHIDDEN>0</VTRT_SKIPHIDDEN>", false},
          Case{"<VTRT_SKIPHIDDEN>1</VTRT_SKIPHIDDEN>", true}}) {
        model_.Settings.SkipHidden = !c.SkipHidden;
        ASSERT_TRUE(LoadTask(model_, folder_.WriteFile("t.vtrt", TaskDocument({c.Entry}))));
        EXPECT_EQ(model_.Settings.SkipHidden, c.SkipHidden) << c.Entry;
        const std::string saved = folder_ / "saved.vtrt";
        ASSERT_TRUE(SaveTask(model_, saved));
        EXPECT_THAT(ReadWholeFile(saved),
                    ::testing::HasSubstr(fmt::format("</VTRT_DATMODE>\r\n"
                                                     "  <VTRT_SKIPHIDDEN>{:d}</VTRT_SKIPHIDDEN>\r\n"
                                                     "  <VTRT_KEEPATTR>",
                                                     c.SkipHidden)))
            << c.Entry;
    }
}

// What the mirror keeps besides content: each switch on unless its key holds 0, a task from before
// the keys included; they follow the folder lists, and what is written reads back as itself.
TEST_F(TaskFileTest, TheMirrorSwitchesAreOnUnlessAKeySaysOffAndCloseTheFile) {
    // The first row has no key at all. The next three turn off one switch each, so that two keys
    // mixed up in the reader or writer would show.
    const struct {
        std::vector<std::string_view> Entries;
        bool Attributes, HardLinks, Xattrs;
    } cases[] = {
        {{}, true, true, true},
        {{"<VTRT_KEEPATTR>0</VTRT_KEEPATTR>"}, false, true, true},
        {{"<VTRT_HARDLINKS>0</VTRT_HARDLINKS>"}, true, false, true},
        {{"<VTRT_XATTRS>0</VTRT_XATTRS>"}, true, true, false},
        {{"<VTRT_KEEPATTR>1</VTRT_KEEPATTR>", "<VTRT_HARDLINKS>0</VTRT_HARDLINKS>", "<VTRT_XATTRS>0</VTRT_XATTRS>"},
         true,
         false,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.Entries));
        model_ = ProgramModel();
        // What the settings say does not carry over into a task that has no key of its own.
        model_.Settings.KeepAttributes = model_.Settings.KeepHardLinks = model_.Settings.KeepXattrs = false;
        std::string document = TaskDocument({"<VTRT_MASTER>/s/</VTRT_MASTER>", "<VTRT_SLAVE>/d/</VTRT_SLAVE>",
                                             "<VTRT_SLAVEFOLDERS0>/d2/</VTRT_SLAVEFOLDERS0>"});
        for (std::string_view entry : c.Entries)
            document = testing::WithLinesAtTheEnd(document, {fmt::format("  {}", entry)});
        ASSERT_TRUE(LoadTask(model_, folder_.WriteFile("t.vtrt", document)));
        EXPECT_EQ(model_.Settings.KeepAttributes, c.Attributes);
        EXPECT_EQ(model_.Settings.KeepHardLinks, c.HardLinks);
        EXPECT_EQ(model_.Settings.KeepXattrs, c.Xattrs);

        const std::string saved = folder_ / "saved.vtrt";
        ASSERT_TRUE(SaveTask(model_, saved));
        // Matching the end of the file proves the order of the switches and that nothing but the
        // closing tag follows them.
        EXPECT_TRUE(
            ReadWholeFile(saved).ends_with(fmt::format("  <VTRT_SLAVEFOLDERS0>/d2/</VTRT_SLAVEFOLDERS0>\r\n"
                                                       "  <VTRT_KEEPATTR>{:d}</VTRT_KEEPATTR>\r\n"
                                                       "  <VTRT_HARDLINKS>{:d}</VTRT_HARDLINKS>\r\n"
                                                       "  <VTRT_XATTRS>{:d}</VTRT_XATTRS>\r\n</InitFile>\r\n",
                                                       c.Attributes, c.HardLinks, c.Xattrs)))
            << ReadWholeFile(saved);
        // A fresh model has the switches on, so a false found here can come from nowhere but the
        // saved file.
        ProgramModel again;
        ASSERT_TRUE(LoadTask(again, saved));
        EXPECT_EQ(again.Settings.KeepAttributes, c.Attributes);
        EXPECT_EQ(again.Settings.KeepHardLinks, c.HardLinks);
        EXPECT_EQ(again.Settings.KeepXattrs, c.Xattrs);
    }
}

TEST_F(TaskFileTest, OpeningLeavesWhatATaskDoesNotCarry) {
    // A reference into the model, so the expectations after LoadTask see the loaded state and not
    // an earlier copy. The options set through it have no key in the worked example and must
    // survive.
    SyncSettings& settings = model_.Settings;
    settings.CheckContent = true;
    settings.CompareMethod = 2;
    settings.EndAction = 1;
    settings.AutoDest = true;
    settings.CopyNoWindows = true;
    settings.CopyBuffer = 4096;
    settings.CopyFirst = false;
    model_.SourceHistory = {"/history/"};
    model_.EnableLog = true;
    ASSERT_TRUE(LoadTask(model_, folder_.WriteFile("t.vtrt", WorkedExample())));
    EXPECT_TRUE(settings.CheckContent);
    EXPECT_EQ(settings.CompareMethod, 2);
    EXPECT_EQ(settings.EndAction, 1);
    EXPECT_TRUE(settings.AutoDest && settings.CopyNoWindows);
    EXPECT_EQ(settings.CopyBuffer, 4096);
    EXPECT_FALSE(settings.CopyFirst);
    EXPECT_THAT(model_.SourceHistory, ElementsAre("/history/"));
}

struct FolderListCase {
    std::string_view What;
    std::vector<std::string> Entries;
    std::vector<std::string> SourceList;
};

// GoogleTest finds this through argument-dependent lookup, so it has to stay in the namespace of
// FolderListCase. Without it a failed case would be printed as raw bytes.
void PrintTo(const FolderListCase& c, std::ostream* out) {
    *out << c.What << ": " << ::testing::PrintToString(c.Entries) << " gives "
         << ::testing::PrintToString(c.SourceList);
}

class TaskFolderListTest : public TaskFileTest, public ::testing::WithParamInterface<FolderListCase> {};

// Items are taken by number from 0 upwards until one has no value. With items 0, 1 and 3 present,
// item 2 is missing, so the list is /a/, /b/ and item 3 is dropped without failing the load.
TEST_P(TaskFolderListTest, NumberedItemsAreReadUpToTheFirstMissingOrEmptyOne) {
    // Built by hand because TaskDocument takes an initializer_list, which cannot be made from the
    // vector in the parameter.
    std::string document = CrLfLines({R"(<?xml version="1.0" encoding="utf-8"?>)", "<InitFile>"});
    for (const std::string& entry : GetParam().Entries) document += "  " + entry + "\r\n";
    ASSERT_TRUE(LoadTask(model_, folder_.WriteFile("t.vtrt", document + "</InitFile>\r\n")));
    EXPECT_EQ(model_.SourceFolderList, GetParam().SourceList) << GetParam().What;
}

// The case with item 10 first shows that position in the file does not matter and that the whole
// key counts: a search for VTRT_MASTERFOLDERS1 that accepted a mere prefix would meet item 10 and
// give /k/ instead of /b/. GoogleTest allows just letters, digits and underscores in test names
// and wants them unique, so the description goes through ParamName together with the index.
INSTANTIATE_TEST_SUITE_P(
    Lists, TaskFolderListTest,
    ::testing::Values(FolderListCase{"none", {}, {}},
                      FolderListCase{"gap after 1",
                                     {"<VTRT_MASTERFOLDERS0>/a/</VTRT_MASTERFOLDERS0>",
                                      "<VTRT_MASTERFOLDERS1>/b/</VTRT_MASTERFOLDERS1>",
                                      "<VTRT_MASTERFOLDERS3>/d/</VTRT_MASTERFOLDERS3>"},
                                     {"/a/", "/b/"}},
                      FolderListCase{"empty item",
                                     {"<VTRT_MASTERFOLDERS0>/a/</VTRT_MASTERFOLDERS0>",
                                      "<VTRT_MASTERFOLDERS1></VTRT_MASTERFOLDERS1>",
                                      "<VTRT_MASTERFOLDERS2>/c/</VTRT_MASTERFOLDERS2>"},
                                     {"/a/"}},
                      FolderListCase{"found by number, in any order",
                                     {"<VTRT_MASTERFOLDERS10>/k/</VTRT_MASTERFOLDERS10>",
                                      "<VTRT_MASTERFOLDERS1>/b/</VTRT_MASTERFOLDERS1>",
                                      "<VTRT_MASTERFOLDERS0>/a/</VTRT_MASTERFOLDERS0>"},
                                     {"/a/", "/b/"}},
                      FolderListCase{"unterminated item reads as missing",
                                     {"<VTRT_MASTERFOLDERS0>/a/</VTRT_MASTERFOLDERS0>", "<VTRT_MASTERFOLDERS1>/b/"},
                                     {"/a/"}}),
    [](const auto& instance) { return vantro::testing::ParamName(instance.param.What, instance.index); });

TEST_F(TaskFileTest, AtMost1024FolderListItemsAreRead) {
    std::string document = CrLfLines({R"(<?xml version="1.0" encoding="utf-8"?>)", "<InitFile>"});
    // 1100 items is past the limit, so items 1024 to 1099 are left out while the load still
    // succeeds. The limit holds for each list separately, and numbering from 0 makes 1023 the last
    // item kept.
    for (int i = 0; i < 1100; ++i) {
        document += fmt::format("  <VTRT_MASTERFOLDERS{0}>/s{0}/</VTRT_MASTERFOLDERS{0}>\r\n", i);
        document += fmt::format("  <VTRT_SLAVEFOLDERS{0}>/d{0}/</VTRT_SLAVEFOLDERS{0}>\r\n", i);
    }
    ASSERT_TRUE(LoadTask(model_, folder_.WriteFile("big.vtrt", document + "</InitFile>\r\n")));
    ASSERT_EQ(model_.SourceFolderList.size(), 1024u);
    ASSERT_EQ(model_.DestinationFolderList.size(), 1024u);
    EXPECT_EQ(model_.SourceFolderList.back(), "/s1023/");
    EXPECT_EQ(model_.DestinationFolderList.back(), "/d1023/");
}

TEST_F(TaskFileTest, SavedWithoutFolderListsHoldsNoNumberedKeys) {
    const std::string path = folder_ / "plain.vtrt";
    ASSERT_TRUE(SaveTask(model_, path));
    // FOLDERS0 is the common end of VTRT_MASTERFOLDERS0 and VTRT_SLAVEFOLDERS0, so one search
    // covers both lists.
    EXPECT_THAT(ReadWholeFile(path), ::testing::Not(::testing::HasSubstr("FOLDERS0")));
    model_.SourceFolderList = {"/x/"};
    ASSERT_TRUE(LoadTask(model_, path));
    EXPECT_THAT(model_.SourceFolderList, IsEmpty());
}

// The parameter is the content of the file; (none) stands for a path where no file exists.
class UnreadableTaskTest : public TaskFileTest, public ::testing::WithParamInterface<std::string_view> {};

// A failed load still changes the model. LoadTask clears both folder lists and makes the path
// current, title included, but keeps the source folder and the options and adds nothing to the
// recent list. Callers cannot count on the old lists after a false result.
TEST_P(UnreadableTaskTest, EmptiesTheFolderListsAndNamesTheFileButChangesNoOption) {
    const std::string path = GetParam() == "(none)" ? folder_ / "gone.vtrt" : folder_.WriteFile("bad.vtrt", GetParam());
    model_.SourceFolder = "/kept/";
    model_.SourceFolderList = {"/a/"};
    model_.DestinationFolderList = {"/b/"};
    model_.Settings.DateMode = 5;
    model_.Settings.AddMaster = false;

    EXPECT_FALSE(LoadTask(model_, path));
    EXPECT_THAT(model_.SourceFolderList, IsEmpty());
    EXPECT_THAT(model_.DestinationFolderList, IsEmpty());
    EXPECT_EQ(model_.SourceFolder, "/kept/");
    EXPECT_EQ(model_.Settings.DateMode, 5);
    EXPECT_FALSE(model_.Settings.AddMaster);
    EXPECT_EQ(model_.CurrentTaskPath, path);
    EXPECT_EQ(model_.Title, TaskWindowTitle(path));
    EXPECT_THAT(model_.Recent.Entries(), IsEmpty());
}

// The last document has a complete VTRT_MASTER entry but ends before the closing InitFile tag. It
// is unreadable as a whole, so /x/ is not taken over and the source folder stays /kept/.
INSTANTIATE_TEST_SUITE_P(Files, UnreadableTaskTest,
                         ::testing::Values("(none)", "", "VTRT_MASTER=\"/x/\"\r\n",
                                           "<?xml?>\r\n<InitFile>\r\n  <VTRT_MASTER>/x/</VTRT_MASTER>\r\n"),
                         [](const auto& instance) {
                             return vantro::testing::ParamName(instance.param, instance.index);
                         });

TEST_F(TaskFileTest, AFolderIsNotATask) {
    const std::string path = folder_.MakeFolder("folder.vtrt");
    EXPECT_FALSE(LoadTask(model_, path));
    EXPECT_THAT(model_.Recent.Entries(), IsEmpty());
}

TEST_F(TaskFileTest, AnUnwritableTaskStillBecomesTheCurrentOneButNotARecentEntry) {
    const std::string path = folder_ / "no/such/folder/t.vtrt";
    // The parent folder does not exist, so the write itself fails. After a refused value the model
    // keeps its former task, but here path and title move to the new name although no file is
    // there.
    EXPECT_FALSE(SaveTask(model_, path));
    EXPECT_EQ(model_.CurrentTaskPath, path);
    EXPECT_EQ(model_.Title, "Vantro - t.vtrt");
    EXPECT_THAT(model_.Recent.Entries(), IsEmpty());
    EXPECT_TRUE(SaveNeedsName(model_));
}

TEST_F(TaskFileTest, SavingUnderANewNamePutsItOnTopAndKeepsTheOld) {
    const std::string first = folder_ / "first.vtrt";
    const std::string second = folder_ / "second.vtrta";
    ASSERT_TRUE(SaveTask(model_, first));
    EXPECT_FALSE(SaveNeedsName(model_));
    ASSERT_TRUE(SaveTask(model_, second));
    EXPECT_THAT(model_.Recent.Entries(), ElementsAre(second, first));
    // Loading moves a known path to the front instead of adding it twice: second, first becomes
    // first, second.
    ASSERT_TRUE(LoadTask(model_, first));
    EXPECT_THAT(model_.Recent.Entries(), ElementsAre(first, second));
}

// SaveNeedsName looks at the disk and not just at the model: after unlink it turns true again
// though CurrentTaskPath has not changed. A folder at that path does not count as the task's file
// either.
TEST_F(TaskFileTest, SaveAsksForANameWithoutATaskOrWhenItsFileIsGone) {
    EXPECT_TRUE(SaveNeedsName(model_));
    const std::string path = folder_ / "t.vtrt";
    ASSERT_TRUE(SaveTask(model_, path));
    EXPECT_FALSE(SaveNeedsName(model_));
    ASSERT_EQ(::unlink(path.c_str()), 0);
    EXPECT_TRUE(SaveNeedsName(model_));
    model_.CurrentTaskPath = folder_.MakeFolder("dir.vtrt");
    EXPECT_TRUE(SaveNeedsName(model_));
}

TEST_F(TaskFileTest, ARecentEntryWhoseFileIsGoneOpensNothing) {
    const std::string path = folder_.WriteFile("t.vtrt", WorkedExample());
    ASSERT_TRUE(OpenRecentTask(model_, path));
    ASSERT_EQ(::unlink(path.c_str()), 0);
    // Cleared so that the expectation below means something: LoadTask makes its path current even
    // when it fails, while OpenRecentTask must not do so for a file that is gone.
    model_.CurrentTaskPath.clear();
    EXPECT_FALSE(OpenRecentTask(model_, path));
    EXPECT_EQ(model_.CurrentTaskPath, "");
    EXPECT_THAT(model_.Recent.Entries(), ElementsAre(path)) << "the entry stays until the next start";
}

TEST_F(TaskFileTest, TitleNamesTheFileAfterTheLastSeparator) {
    EXPECT_EQ(TaskWindowTitle("/home/u/tasks/Photos.vtrt"), "Vantro - Photos.vtrt");
    EXPECT_EQ(TaskWindowTitle("C:\\Tasks\\Music.vtrta"), "Vantro - Music.vtrta");
    EXPECT_EQ(TaskWindowTitle("plain.vtrt"), "Vantro - plain.vtrt");
}

TEST_F(TaskFileTest, DroppedFoldersFillTheEmptyFieldsAndTasksOpen) {
    const std::string a = folder_.MakeFolder("a");
    const std::string b = folder_.MakeFolder("b");
    const std::string c = folder_.MakeFolder("c");
    // MakeFolder returns the path with a separator at its end. Dropping the path without it and
    // expecting the full form shows that ApplyDroppedPath restores the separator.
    std::string withoutSeparator = a;
    withoutSeparator.pop_back();
    EXPECT_EQ(ApplyDroppedPath(model_, withoutSeparator), DropOutcome::SourceFolderSet);
    EXPECT_EQ(model_.SourceFolder, a);
    EXPECT_EQ(ApplyDroppedPath(model_, b), DropOutcome::DestinationFolderSet);
    EXPECT_EQ(model_.DestinationFolder, b);
    EXPECT_EQ(ApplyDroppedPath(model_, c), DropOutcome::Ignored);
    EXPECT_EQ(model_.DestinationFolder, b);

    // The capitals show that the extension is matched without regard to case. A task, unlike a
    // folder, replaces fields that are already filled.
    const std::string task = folder_.WriteFile("Photos.VTRTA", WorkedExample());
    EXPECT_EQ(ApplyDroppedPath(model_, task), DropOutcome::TaskOpened);
    EXPECT_EQ(model_.SourceFolder, "C:\\Photos\\");
    EXPECT_EQ(ApplyDroppedPath(model_, folder_.WriteFile("notes.txt", "x")), DropOutcome::Ignored);
    EXPECT_EQ(model_.CurrentTaskPath, task);
}

TEST(TaskFieldsTest, EveryFieldWrittenIsReadBack) {
    testing::ExpectEveryFieldReadBack(kTaskFields, WriteTaskEntries, ReadTaskEntries);
}

TEST(TaskFieldsTest, TheTableFollowsTheOrderOfTheFile) {
    testing::ExpectTableOrderIsTheDocumentOrder(kTaskFields, WrittenExample());
}

TEST_F(TaskFileTest, ExcludePatternsFollowTheOptionsAndComeBack) {
    model_.SourceFolder = "/s/";
    model_.DestinationFolder = "/d/";
    model_.SourceFolderList = {"/s2/"};
    // The empty pattern is left out and the numbers close up behind it, so the fifth entry is
    // saved as VTRT_EXCLUDE3. The byte 0xff is not valid UTF-8, yet it has to come back unchanged
    // although the header names utf-8.
    model_.Settings.ExcludePatterns = {"build/", "**/*.o", "!keep.o", "", "[ab]\xff"};
    const std::string path = folder_ / "job.vtrt";
    ASSERT_TRUE(SaveTask(model_, path));
    const std::string saved = ReadWholeFile(path);
    // The neighbouring keys are part of the search, which pins the patterns between the options
    // and the folder lists.
    EXPECT_THAT(saved, ::testing::HasSubstr("  <VTRT_SKIPHIDDEN>0</VTRT_SKIPHIDDEN>\r\n"
                                            "  <VTRT_EXCLUDE0>build/</VTRT_EXCLUDE0>\r\n"
                                            "  <VTRT_EXCLUDE1>**/*.o</VTRT_EXCLUDE1>\r\n"
                                            "  <VTRT_EXCLUDE2>!keep.o</VTRT_EXCLUDE2>\r\n"
                                            "  <VTRT_EXCLUDE3>[ab]\xff</VTRT_EXCLUDE3>\r\n"
                                            "  <VTRT_MASTERFOLDERS0>"));
    ProgramModel loaded;
    loaded.Settings.ExcludePatterns = {"from the settings"};
    ASSERT_TRUE(LoadTask(loaded, path));
    EXPECT_EQ(loaded.Settings.ExcludePatterns, (std::vector<std::string>{"build/", "**/*.o", "!keep.o", "[ab]\xff"}));
}

TEST_F(TaskFileTest, ATaskWithoutExcludeKeysExcludesNothing) {
    model_.Settings.ExcludePatterns = {"from the settings"};
    ASSERT_TRUE(LoadTask(model_, folder_.WriteFile("old.vtrt", WorkedExample())));
    EXPECT_TRUE(model_.Settings.ExcludePatterns.empty()) << "a task's list is its own, as its other options";
}

// The format has no escaping: a folder named with the task's own tags would make the reloaded task
// mirror into another folder. Such a task is refused and the file saved before stays as it was.
TEST_F(TaskFileTest, AValueThatWouldNotReadBackIsRefusedAndThePreviousFileStays) {
    model_.SourceFolder = "/photos/";
    model_.DestinationFolder = "/backup/";
    const std::string path = folder_ / "job.vtrt";
    ASSERT_TRUE(SaveTask(model_, path));
    const std::string before = ReadWholeFile(path);

    struct Case {
        std::string_view What;
        void (*Change)(ProgramModel&);
        std::string_view Key;
    };
    // Written as they are, these values would read back as something else. The exclude pattern,
    // for example, would supply a VTRT_EXCLUDE1 of its own, so one pattern would come back as two.
    // The zero byte needs the explicit length 3, since a string built from the literal alone would
    // end after the a.
    const Case cases[] = {
        {"a folder holding the destination's tags",
         [](ProgramModel& m) { m.SourceFolder = "/photos/<VTRT_SLAVE>/tmp/elsewhere/</VTRT_SLAVE>/"; }, "VTRT_MASTER"},
        {"a folder list item holding a closing tag",
         [](ProgramModel& m) {
             m.DestinationFolderList = {"/a/", "/b</InitFile>/"};
         },
         "VTRT_SLAVEFOLDERS1"},
        {"an empty folder list item",
         [](ProgramModel& m) {
             // Reading ends a list at the first empty item, so /c/ would be lost. An empty exclude
             // pattern is skipped when saving, but an empty folder is refused.
             m.SourceFolderList = {"/a/", "", "/c/"};
         },
         "VTRT_MASTERFOLDERS1"},
        {"an exclude pattern that would add a pattern",
         [](ProgramModel& m) { m.Settings.ExcludePatterns = {"x<VTRT_EXCLUDE1>*</VTRT_EXCLUDE1>"}; }, "VTRT_EXCLUDE0"},
        {"a name filter with a zero byte", [](ProgramModel& m) { m.Settings.Name = std::string("a\0b", 3); },
         "VTRT_NAME"},
    };
    for (const Case& c : cases) {
        ProgramModel model = model_;
        c.Change(model);
        const std::string other = folder_ / "other.vtrt";
        // Each case is tried on two targets: over the existing file the old bytes must remain, and
        // under a new name no file may appear.
        const DocumentSave refused = SaveTask(model, path);
        EXPECT_FALSE(refused) << c.What;
        // Asserted, because the next line dereferences the result.
        ASSERT_TRUE(refused.Refused()) << c.What;
        EXPECT_EQ(refused.Refused()->Key, c.Key) << c.What;
        EXPECT_THAT(refused.Message(), ::testing::StartsWith("Not saved: '" + path + "': the value ")) << c.What;
        EXPECT_EQ(ReadWholeFile(path), before) << c.What;
        // Nothing of the model changes: the task saved before is still the current one.
        EXPECT_EQ(model.CurrentTaskPath, path) << c.What;
        EXPECT_FALSE(SaveTask(model, other)) << c.What;
        EXPECT_FALSE(std::filesystem::exists(other)) << c.What;
        EXPECT_EQ(model.CurrentTaskPath, path) << c.What;
        EXPECT_EQ(model.Title, "Vantro - job.vtrt") << c.What;
        EXPECT_THAT(model.Recent.Entries(), ElementsAre(path)) << c.What;
    }

    ProgramModel loaded;
    ASSERT_TRUE(LoadTask(loaded, path));
    EXPECT_EQ(loaded.DestinationFolder, "/backup/");
}

TEST_F(TaskFileTest, TheRefusalNamesTheValueAndTheMarker) {
    // The value for one key holds the opening tag of another. That alone is enough for a refusal;
    // no matching closing tag is needed.
    model_.DestinationFolder = "/d/<VTRT_MASTER>/";
    const DocumentSave refused = SaveTask(model_, folder_ / "t.vtrt");
    EXPECT_EQ(refused.Message(), "Not saved: '" + (folder_ / "t.vtrt") +
                                     "': the value \"/d/<VTRT_MASTER>/\" (VTRT_SLAVE) holds \"<VTRT_MASTER>\", which "
                                     "the file would read as one of its own markers.");
}

}  // namespace
}  // namespace vantro::store
