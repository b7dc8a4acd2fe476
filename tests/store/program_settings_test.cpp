/*
 * Runs LoadSettings and SaveSettings on real files in a temporary folder and compares the outcome
 * with model fields and with the exact bytes written. The SettingsTest fixture supplies a model
 * with example fonts, loads documents into it and returns the saved text; the parameterized suites
 * derive from it and feed it one document or one entry per case. Loading goes into whatever the
 * model already holds, so tests put in opposite or left-over values, or a new model, before they
 * load. The last tests also check the kSettingsFields table against the writer, the reader and the
 * written example.
 */
#include "store/program_settings.h"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string_view>

#include "store/option_field_checks.h"
#include "store/store_test_helpers.h"
#include "support/temp_folder.h"

namespace vantro::store {
namespace {

using namespace std::string_view_literals;
using testing::CrLfLines;
using testing::CurrentDirectory;
using ::testing::ElementsAre;
using testing::ExampleSystemFont;
using testing::ExampleTemplateFont;
using testing::FakeFontWindow;
using ::testing::IsEmpty;
using testing::ReadWholeFile;
using testing::TempFolder;

// The settings document of two recent tasks, two source and one destination folder in the history,
// the window at 120,80-900,660, the default language and default options.
std::string WorkedExample() {
    // This document stops at LogChangesOnly, without the three Keep keys. Loading it therefore
    // also covers a file that lacks them, while WrittenExample holds what is saved afterwards.
    return CrLfLines({
        R"(<?xml version="1.0" encoding="utf-8"?>)",
        "<InitFile>",
        R"(  <Recent>C:\Tasks\Photos.vtrt</Recent>)",
        R"(  <Recent>C:\Tasks\Music.vtrta</Recent>)",
        "  <Deactivate>0</Deactivate>",
        R"(  <MasterFolder>C:\Photos\</MasterFolder>)",
        R"(  <MasterFolder>D:\Music\</MasterFolder>)",
        R"(  <SlaveFolder>E:\Backup\Photos\</SlaveFolder>)",
        "  <Recycle>0</Recycle>",
        "  <AddMaster>1</AddMaster>",
        "  <CheckDate>0</CheckDate>",
        "  <CheckSize>1</CheckSize>",
        "  <CheckContent>0</CheckContent>",
        "  <ShowReport>0</ShowReport>",
        "  <EmptyFolders>0</EmptyFolders>",
        "  <RemoveSlave>1</RemoveSlave>",
        "  <AskOperation>1</AskOperation>",
        "  <IgnoreProtection>0</IgnoreProtection>",
        "  <DateMode>0</DateMode>",
        "  <EndAction>0</EndAction>",
        "  <EnableLog>1</EnableLog>",
        "  <ArchiveLog>1</ArchiveLog>",
        "  <AutoDest>0</AutoDest>",
        "  <CopyNoWindows>0</CopyNoWindows>",
        "  <CopyBuffer>20480</CopyBuffer>",
        "  <CopyFirst>1</CopyFirst>",
        "  <CompareMethod>1</CompareMethod>",
        "  <FolderLists>1</FolderLists>",
        "  <SkipHiddenNames>0</SkipHiddenNames>",
        "  <UseBuildInFont>0</UseBuildInFont>",
        "  <UseFontSettings>1</UseFontSettings>",
        "  <UseFontHeight>0</UseFontHeight>",
        "  <FontDefName>Segoe UI</FontDefName>",
        "  <FontDefCharset>1</FontDefCharset>",
        "  <FontDefHeight>-11</FontDefHeight>",
        "  <FontDefPitch>0</FontDefPitch>",
        "  <WinPos>120;80;900;660</WinPos>",
        "  <Extension>*</Extension>",
        "  <Name>*</Name>",
        "  <LanguageName></LanguageName>",
        R"(  <FolderHomeBase>C:\Programs\Vantro\</FolderHomeBase>)",
        R"(  <FolderAppDir>C:\Users\User\AppData\Roaming\Orvane\Vantro\</FolderAppDir>)",
        "  <ArchiveLogKeep>30</ArchiveLogKeep>",
        "  <ArchiveLogMaxMB>1024</ArchiveLogMaxMB>",
        "  <LogChangesOnly>0</LogChangesOnly>",
        "</InitFile>",
    });
}

// What this version writes for the worked example: its lines, then the switches for what the mirror
// keeps besides content, each on.
std::string WrittenExample() {
    // The new lines go in front of the closing InitFile tag, so the expected text stays a complete
    // document.
    return testing::WithLinesAtTheEnd(
        WorkedExample(),
        {"  <KeepAttributes>1</KeepAttributes>", "  <KeepHardLinks>1</KeepHardLinks>", "  <KeepXattrs>1</KeepXattrs>"});
}

// A fresh model as the window has it at start-up, with the example's fonts, working in a temporary
// folder that is the current directory: the example's recent paths are file names there.
class SettingsTest : public ::testing::Test {
protected:
    // Members are built in the order of their declaration, not of this list: folder_ comes before
    // cwd_, which needs its path.
    SettingsTest() : window_(ExampleTemplateFont()), cwd_(folder_.Path()) {
        // The fonts are tied to window_, which is declared before model_ and so is destroyed after
        // it.
        model_.Fonts = FontSettings(window_, ExampleSystemFont);
    }

    // Writes the text as it stands and loads it into the current model_ without resetting it
    // first. Repeated calls in one test overwrite the same Vantro.ini.
    std::string Load(std::string_view document) {
        const std::string path = folder_.WriteFile("Vantro.ini", document);
        LoadSettings(model_, path);
        return path;
    }
    // Loads a document whose body is the given entry lines.
    void LoadEntries(std::initializer_list<std::string_view> entries) {
        // The explicit vector picks the other overload; passing the braces' list on as it is would
        // call this function again without end.
        LoadEntries(std::vector<std::string_view>(entries));
    }
    // Wraps the entries in the declaration and the InitFile element, each indented by two blanks
    // and ended by CR LF as in a saved file. The views may point into temporary strings of the
    // caller, because they are copied into the document before the call returns.
    void LoadEntries(const std::vector<std::string_view>& entries) {
        std::string document = CrLfLines({R"(<?xml version="1.0" encoding="utf-8"?>)", "<InitFile>"});
        for (std::string_view entry : entries) document.append("  ").append(entry).append("\r\n");
        document.append("</InitFile>\r\n");
        Load(document);
    }
    // Saves to a file of its own, so the loaded Vantro.ini is left alone, and saved.ini stays
    // there for tests that load it again.
    std::string SavedText() {
        const std::string path = folder_ / "saved.ini";
        // EXPECT rather than ASSERT, since a fatal assertion returns without a value and does not
        // compile in a function that returns a string.
        EXPECT_TRUE(SaveSettings(model_, path));
        return ReadWholeFile(path);
    }

    // Keep this order: cwd_ is built from folder_ and is destroyed before it, and model_ goes
    // before window_, to which its fonts are tied.
    TempFolder folder_;
    FakeFontWindow window_;
    CurrentDirectory cwd_;
    ProgramModel model_;
};

TEST_F(SettingsTest, WorkedExampleIsWrittenByteForByte) {
    // Backslash and colon are ordinary characters in a file name here, so this makes a single file
    // in the temporary folder and no folders.
    folder_.WriteFile("C:\\Tasks\\Photos.vtrt", "task");
    folder_.WriteFile("C:\\Tasks\\Music.vtrta", "task");
    // Both entries go in at the top, so the one added last comes first: Music and then Photos
    // gives the order Photos, Music in the file.
    ASSERT_TRUE(model_.Recent.AddRecent("C:\\Tasks\\Music.vtrta", RecentPosition::Top));
    ASSERT_TRUE(model_.Recent.AddRecent("C:\\Tasks\\Photos.vtrt", RecentPosition::Top));
    model_.SourceHistory = {"C:\\Photos\\", "D:\\Music\\"};
    model_.DestinationHistory = {"E:\\Backup\\Photos\\"};
    model_.EnableLog = true;
    model_.ArchiveLog = true;
    model_.FolderListsShown = true;
    model_.WindowPosition = "120;80;900;660";
    // With DefaultLanguage set the name is not stored: the expected document has an empty
    // LanguageName although the model says English.
    model_.LanguageName = "English";
    model_.DefaultLanguage = true;
    model_.ProgramFolder = "C:\\Programs\\Vantro\\";
    model_.StorageFolder = "C:\\Users\\User\\AppData\\Roaming\\Orvane\\Vantro\\";

    // Options not set above, such as CopyBuffer 20480 or CompareMethod 1, must come from the
    // defaults of a fresh model, so a changed default fails here too.
    EXPECT_EQ(SavedText(), WrittenExample());
}

TEST_F(SettingsTest, WorkedExampleReadsBackAndIsWrittenAgainUnchanged) {
    // Recent entries whose file is missing are dropped on loading, so both files have to exist
    // before the document is read.
    folder_.WriteFile("C:\\Tasks\\Photos.vtrt", "task");
    folder_.WriteFile("C:\\Tasks\\Music.vtrta", "task");
    Load(WorkedExample());

    EXPECT_THAT(model_.Recent.Entries(), ElementsAre("C:\\Tasks\\Photos.vtrt", "C:\\Tasks\\Music.vtrta"));
    EXPECT_FALSE(model_.Recent.Deactivated());
    EXPECT_THAT(model_.SourceHistory, ElementsAre("C:\\Photos\\", "D:\\Music\\"));
    EXPECT_THAT(model_.DestinationHistory, ElementsAre("E:\\Backup\\Photos\\"));
    EXPECT_TRUE(model_.SourceFolder.empty()) << "the history does not set the edit texts";
    EXPECT_EQ(model_.WindowPosition, "120;80;900;660");
    // An empty LanguageName in the file stands for the default language.
    EXPECT_TRUE(model_.DefaultLanguage);
    EXPECT_EQ(model_.Fonts.Definition(), ExampleSystemFont());
    EXPECT_EQ(window_.CurrentFont(), (FontDescription{"Segoe UI", 1, -11, 0})) << "the font is applied to the window";
    EXPECT_TRUE(model_.EnableLog && model_.ArchiveLog && model_.FolderListsShown);
    EXPECT_TRUE(model_.ProgramFolder.empty()) << "FolderHomeBase is for information only";
    EXPECT_TRUE(model_.StorageFolder.empty()) << "FolderAppDir is for information only";

    // Loading left both folders empty, so they are set by hand; otherwise the FolderHomeBase and
    // FolderAppDir lines would differ from the example.
    model_.ProgramFolder = "C:\\Programs\\Vantro\\";
    model_.StorageFolder = "C:\\Users\\User\\AppData\\Roaming\\Orvane\\Vantro\\";
    // The loaded text had no Keep keys, yet they are written as 1: a missing key switches them on,
    // and the save then states it.
    EXPECT_EQ(SavedText(), WrittenExample());
}

TEST_F(SettingsTest, TheNumberOfArchivedLogsKeptIsReadAndWrittenInTheClosingRun) {
    // A stored 0 is a value of its own and stays 0; the default of 30 is for a missing key.
    const struct {
        std::string_view Entry;  // empty: no such key
        int Keep;
    } cases[] = {{"", 30}, {"<ArchiveLogKeep>5</ArchiveLogKeep>", 5}, {"<ArchiveLogKeep>0</ArchiveLogKeep>", 0}};
    for (const auto& c : cases) {
        // A new model for each case, so that a number left from the case before cannot pass for
        // one that was read.
        model_ = ProgramModel();
        if (c.Entry.empty())
            LoadEntries({"<EnableLog>1</EnableLog>"});
        else
            LoadEntries({"<EnableLog>1</EnableLog>", c.Entry});
        EXPECT_EQ(model_.ArchiveLogKeep, c.Keep) << c.Entry;
        const std::string saved = SavedText();
        // The text runs on into the start of the next key, which pins the place of ArchiveLogKeep
        // directly before ArchiveLogMaxMB as well as its value.
        EXPECT_THAT(saved, ::testing::HasSubstr(
                               fmt::format("  <ArchiveLogKeep>{}</ArchiveLogKeep>\r\n  <ArchiveLogMaxMB>", c.Keep)));
    }
}

// The newer log settings close the file, each read back as written; a file from before them gives
// their defaults.
TEST_F(SettingsTest, TheLogSizeLimitAndChangesOnlyAreReadAndWrittenLast) {
    // The rows give no key, one key or both, so each key is seen to fall back without the other. A
    // limit of 0 stays 0 and does not turn into 1024.
    const struct {
        std::vector<std::string_view> Entries;
        int MaxMB;
        bool ChangesOnly;
    } cases[] = {
        {{}, 1024, false},
        {{"<ArchiveLogMaxMB>50</ArchiveLogMaxMB>"}, 50, false},
        {{"<ArchiveLogMaxMB>0</ArchiveLogMaxMB>", "<LogChangesOnly>1</LogChangesOnly>"}, 0, true},
        {{"<LogChangesOnly>0</LogChangesOnly>"}, 1024, false},
    };
    for (const auto& c : cases) {
        model_ = ProgramModel();
        // EnableLog is in each document, so the row without entries still loads a body with a key
        // in it.
        std::vector<std::string_view> entries{"<EnableLog>1</EnableLog>"};
        entries.insert(entries.end(), c.Entries.begin(), c.Entries.end());
        LoadEntries(entries);
        EXPECT_EQ(model_.ArchiveLogMaxMB, c.MaxMB);
        EXPECT_EQ(model_.Settings.LogChangesOnly, c.ChangesOnly);
        // The d format prints a bool as 0 or 1, the form the file uses; without it fmt would print
        // true or false. The KeepAttributes line at the end pins what follows the log settings.
        EXPECT_THAT(SavedText(), ::testing::HasSubstr(fmt::format("  <ArchiveLogMaxMB>{}</ArchiveLogMaxMB>\r\n"
                                                                  "  <LogChangesOnly>{:d}</LogChangesOnly>\r\n"
                                                                  "  <KeepAttributes>1</KeepAttributes>\r\n",
                                                                  c.MaxMB, c.ChangesOnly)));
    }
}

// What the mirror keeps besides content: each switch on unless its key holds 0, a file from before
// the keys included; they are written last, and what is written reads back as itself.
TEST_F(SettingsTest, TheMirrorSwitchesAreOnUnlessAKeySaysOffAndCloseTheFile) {
    // One row without keys, one for each switch turned off alone, so that mixed-up keys would
    // show, and one with all three keys present.
    const struct {
        std::vector<std::string_view> Entries;
        bool Attributes, HardLinks, Xattrs;
    } cases[] = {
        {{}, true, true, true},
        {{"<KeepAttributes>0</KeepAttributes>"}, false, true, true},
        {{"<KeepHardLinks>0</KeepHardLinks>"}, true, false, true},
        {{"<KeepXattrs>0</KeepXattrs>"}, true, true, false},
        {{"<KeepAttributes>1</KeepAttributes>", "<KeepHardLinks>0</KeepHardLinks>", "<KeepXattrs>0</KeepXattrs>"},
         true,
         false,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.Entries));
        model_ = ProgramModel();
        // All three start switched off, so a switch found on after loading was set by the load and
        // not left from the model's own defaults.
        model_.Settings.KeepAttributes = model_.Settings.KeepHardLinks = model_.Settings.KeepXattrs = false;
        std::vector<std::string_view> entries{"<EnableLog>1</EnableLog>"};
        entries.insert(entries.end(), c.Entries.begin(), c.Entries.end());
        LoadEntries(entries);
        EXPECT_EQ(model_.Settings.KeepAttributes, c.Attributes);
        EXPECT_EQ(model_.Settings.KeepHardLinks, c.HardLinks);
        EXPECT_EQ(model_.Settings.KeepXattrs, c.Xattrs);

        const std::string saved = SavedText();
        // Compares the end of the text including the closing tag, so a key written after
        // KeepXattrs fails this test and has to be added here.
        EXPECT_TRUE(
            saved.ends_with(fmt::format("  <LogChangesOnly>0</LogChangesOnly>\r\n"
                                        "  <KeepAttributes>{:d}</KeepAttributes>\r\n"
                                        "  <KeepHardLinks>{:d}</KeepHardLinks>\r\n"
                                        "  <KeepXattrs>{:d}</KeepXattrs>\r\n</InitFile>\r\n",
                                        c.Attributes, c.HardLinks, c.Xattrs)))
            << saved;
        // Reads the file just written by SavedText into a second model, which shares nothing with
        // model_.
        ProgramModel again;
        LoadSettings(again, folder_ / "saved.ini");
        EXPECT_EQ(again.Settings.KeepAttributes, c.Attributes);
        EXPECT_EQ(again.Settings.KeepHardLinks, c.HardLinks);
        EXPECT_EQ(again.Settings.KeepXattrs, c.Xattrs);
    }
    // A file that does not exist must give the same as one without the keys: all three on.
    ProgramModel withoutFile;
    LoadSettings(withoutFile, folder_ / "missing.ini");
    EXPECT_TRUE(withoutFile.Settings.KeepAttributes && withoutFile.Settings.KeepHardLinks &&
                withoutFile.Settings.KeepXattrs);
}

// Two defaults must be kept apart: a readable file that lacks the key gives true, while a first
// start or an unreadable file gives false, as UnreadableSettingsTest checks. Using one default for
// both would change what users of older files see mirrored.
TEST_F(SettingsTest, ASettingsFileWithoutTheHiddenNamesKeyGoesOnSkippingThem) {
    struct Case {
        std::string_view Entry;
        bool SkipHidden;
    };
    for (const Case& c : {Case{"<AddMaster>1</AddMaster>", true}, Case{"<SkipHiddenNames>0</SkipHiddenNames>", false},
                          Case{"<SkipHiddenNames>1</SkipHiddenNames>", true}}) {
        // Starts from the opposite of the expected value, so the check passes only if loading
        // really sets the option, even when the key is missing.
        model_.Settings.SkipHidden = !c.SkipHidden;
        LoadEntries({c.Entry});
        EXPECT_EQ(model_.Settings.SkipHidden, c.SkipHidden) << c.Entry;
        // Pins the place between FolderLists and UseBuildInFont. FolderLists is 1 although the
        // document has no such key, because that is its default.
        EXPECT_THAT(SavedText(), ::testing::HasSubstr(fmt::format("  <FolderLists>1</FolderLists>\r\n"
                                                                  "  <SkipHiddenNames>{:d}</SkipHiddenNames>\r\n"
                                                                  "  <UseBuildInFont>",
                                                                  c.SkipHidden)))
            << c.Entry;
    }
}

TEST_F(SettingsTest, ExcludePatternsFollowTheOptionsAsNumberedKeysAndComeBack) {
    // Bytes as they are: a class, a negation, a comment, a high byte, blanks inside.
    const std::vector<std::string> patterns{"node_modules/", "*.tmp", "!keep.tmp", "# note", "/a b/[!x]*", "caf\xe9"};
    // The number in the key is the position counted from 0, so these six patterns take
    // ExcludePatterns0 to ExcludePatterns5.
    model_.Settings.ExcludePatterns = patterns;
    const std::string saved = SavedText();
    EXPECT_THAT(saved, ::testing::HasSubstr("  <SkipHiddenNames>0</SkipHiddenNames>\r\n"
                                            "  <ExcludePatterns0>node_modules/</ExcludePatterns0>\r\n"
                                            "  <ExcludePatterns1>*.tmp</ExcludePatterns1>\r\n"));
    // The byte e9 alone is not valid UTF-8, yet it is written unchanged in a document declared as
    // utf-8. UseBuildInFont right after it shows that key 5 is the last one.
    EXPECT_THAT(saved, ::testing::HasSubstr("  <ExcludePatterns5>caf\xe9</ExcludePatterns5>\r\n"
                                            "  <UseBuildInFont>"));
    // Emptied first, so the list compared below can come from the saved text alone.
    model_.Settings.ExcludePatterns.clear();
    Load(saved);
    EXPECT_EQ(model_.Settings.ExcludePatterns, patterns);
}

TEST_F(SettingsTest, AnEmptyExcludePatternIsNotWrittenSoTheListGoesOnAfterIt) {
    // The empty item is lost but does not cut the list: a, empty, b comes back as a, b. The folder
    // histories differ, as an empty item ends them on loading and makes a save refuse.
    model_.Settings.ExcludePatterns = {"a", "", "b"};
    Load(SavedText());
    EXPECT_EQ(model_.Settings.ExcludePatterns, (std::vector<std::string>{"a", "b"}));
}

TEST_F(SettingsTest, WithoutExcludeKeysNothingIsExcluded) {
    // Loading replaces the list and does not add to it, so a pattern from before must be gone even
    // though the file names none. An empty list then writes no key at all.
    model_.Settings.ExcludePatterns = {"left over"};
    Load(WorkedExample());
    EXPECT_TRUE(model_.Settings.ExcludePatterns.empty());
    EXPECT_THAT(SavedText(), ::testing::Not(::testing::HasSubstr("ExcludePatterns")));
}

// Whatever the file is, the model comes out with the defaults of a first start.
class UnreadableSettingsTest : public SettingsTest, public ::testing::WithParamInterface<std::string_view> {};

// The text "(no file)" is a marker for a path that was never created; the other parameters are
// file contents, written and loaded as they are.
TEST_P(UnreadableSettingsTest, GivesTheDefaults) {
    if (GetParam() == "(no file)")
        LoadSettings(model_, folder_ / "missing.ini");
    else
        Load(GetParam());

    const SyncSettings& settings = model_.Settings;
    // Several of the documents hold AddMaster 0. If the reader took even one entry from them this
    // would be false, so it shows that a rejected document is dropped as a whole.
    EXPECT_TRUE(settings.AddMaster);
    EXPECT_TRUE(settings.CheckSize);
    EXPECT_TRUE(settings.RemoveSlave);
    EXPECT_TRUE(settings.AskOperation);
    EXPECT_FALSE(settings.CheckDate);
    EXPECT_FALSE(settings.CheckContent);
    EXPECT_FALSE(settings.EmptyFolders);
    EXPECT_FALSE(settings.Recycle || settings.ShowReport || settings.IgnoreProtection || settings.AutoDest ||
                 settings.CopyNoWindows);
    EXPECT_EQ(settings.DateMode, 0);
    EXPECT_EQ(settings.EndAction, 0);
    EXPECT_EQ(settings.CopyBuffer, 20480);
    EXPECT_TRUE(settings.CopyFirst);
    EXPECT_EQ(settings.CompareMethod, 1);
    // Differs on purpose from a readable file that only lacks the key, where hidden names go on
    // being skipped.
    EXPECT_FALSE(settings.SkipHidden) << "hidden names are mirrored from the first start on";
    EXPECT_EQ(settings.Name, "*");
    EXPECT_EQ(settings.Extension, "*");
    EXPECT_TRUE(model_.EnableLog);
    EXPECT_TRUE(model_.ArchiveLog);
    EXPECT_TRUE(model_.FolderListsShown);
    EXPECT_THAT(model_.Recent.Entries(), IsEmpty());
    EXPECT_FALSE(model_.Recent.Deactivated());
    EXPECT_THAT(model_.SourceHistory, IsEmpty());
    EXPECT_THAT(model_.DestinationHistory, IsEmpty());
    EXPECT_EQ(model_.WindowPosition, "");
    EXPECT_TRUE(model_.DefaultLanguage);
    // The same font as ExampleSystemFont, since no stored font was read to change it.
    EXPECT_EQ(model_.Fonts.Definition(), (FontDescription{"Segoe UI", 1, -11, 0}));
}

// The texts with zero bytes need the sv suffix: made from a plain literal, a view would end at the
// first zero and the case would test a shorter document. The last one starts like UTF-16 text with
// its byte order mark. ParamName supplies the test names, as gtest accepts just letters, digits
// and underscores there.
INSTANTIATE_TEST_SUITE_P(
    Files, UnreadableSettingsTest,
    ::testing::Values("(no file)", "", "not a document at all",
                      "\0\0\0<?xml?><InitFile>\r\n  <AddMaster>0</AddMaster>\r\n</InitFile>"sv,
                      "<?xml version=\"1.0\"?>\r\n<InitFile>\r\n  <AddMaster>0</AddMaster>\r\n",  // truncated
                      "<InitFile>\r\n  <AddMaster>0</AddMaster>\r\n</InitFile>\r\n",              // no declaration
                      "<?xml?><InitFile a=\"1\">\r\n  <AddMaster>0</AddMaster>\r\n</InitFile>\r\n",
                      "\xff\xfe<\0?\0x\0m\0l\0"sv),
    [](const auto& instance) { return vantro::testing::ParamName(instance.param, instance.index); });

// One entry line and a predicate that is true when the model shows the expected reading. What is
// the failure text and may be empty where the entry speaks for itself.
struct OddRead {
    std::string_view Entry;
    std::function<bool(const ProgramModel&)> Holds;
    std::string_view What;
};

// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of OddRead;
// the same goes for the other PrintTo below.
void PrintTo(const OddRead& c, std::ostream* out) {
    *out << ::testing::PrintToString(c.Entry) << ": " << c.What;
}

class OddReadTest : public SettingsTest, public ::testing::WithParamInterface<OddRead> {};

TEST_P(OddReadTest, ReadsAsTheProgramAlwaysHas) {
    // The entry is the only one in the document, so the other settings read as missing keys.
    LoadEntries({GetParam().Entry});
    EXPECT_TRUE(GetParam().Holds(model_)) << GetParam().What;
}

// Two kinds of switch are fixed here: EnableLog and CopyFirst are on for 1 alone, so 2 is off,
// while AddMaster is on for 2 as well and off for text, which reads as 0. DateMode takes 0 to 12
// and anything outside gives kNoSelection, but CompareMethod keeps an unknown 7. CopyBuffer
// 99999999999 does not fit an int and stops at 2147483647.
INSTANTIATE_TEST_SUITE_P(
    Values, OddReadTest,
    ::testing::Values(
        OddRead{"<EnableLog>2</EnableLog>", [](const ProgramModel& m) { return !m.EnableLog; }, "only 1 switches on"},
        OddRead{"<ArchiveLog>0</ArchiveLog>", [](const ProgramModel& m) { return !m.ArchiveLog; }, "0 is off"},
        OddRead{"<CopyFirst>2</CopyFirst>", [](const ProgramModel& m) { return !m.Settings.CopyFirst; }, "2 is off"},
        OddRead{"<FolderLists>yes</FolderLists>", [](const ProgramModel& m) { return !m.FolderListsShown; },
                "text reads as 0"},
        OddRead{"<Recycle> 1</Recycle>", [](const ProgramModel& m) { return m.Settings.Recycle; },
                "leading space is skipped"},
        OddRead{"<DateMode>13</DateMode>", [](const ProgramModel& m) { return m.Settings.DateMode == kNoSelection; },
                "out of range leaves no selection"},
        OddRead{"<DateMode>-1</DateMode>", [](const ProgramModel& m) { return m.Settings.DateMode == kNoSelection; },
                "negative leaves no selection"},
        OddRead{"<DateMode>12</DateMode>", [](const ProgramModel& m) { return m.Settings.DateMode == 12; }, "last"},
        OddRead{"<EndAction>3</EndAction>", [](const ProgramModel& m) { return m.Settings.EndAction == kNoSelection; },
                "out of range leaves no selection"},
        OddRead{"<AddMaster>2</AddMaster>", [](const ProgramModel& m) { return m.Settings.AddMaster; },
                "a two-state box shows any other state as checked"},
        OddRead{"<AddMaster>x</AddMaster>", [](const ProgramModel& m) { return !m.Settings.AddMaster; },
                "a non-empty value never gives the default"},
        OddRead{"<CheckContent>1</CheckContent>", [](const ProgramModel& m) { return m.Settings.CheckContent; }, ""},
        OddRead{"<Extension></Extension>", [](const ProgramModel& m) { return m.Settings.Extension == "*"; },
                "empty extension filter is *"},
        OddRead{"<Name></Name>", [](const ProgramModel& m) { return m.Settings.Name == "*"; }, "empty name is *"},
        OddRead{"<CopyBuffer>99999999999</CopyBuffer>",
                [](const ProgramModel& m) { return m.Settings.CopyBuffer == 2147483647; }, "clamped"},
        OddRead{"<CompareMethod>7</CompareMethod>", [](const ProgramModel& m) { return m.Settings.CompareMethod == 7; },
                "kept: the content test is then off"},
        OddRead{"<LanguageName>Deutsch</LanguageName>",
                [](const ProgramModel& m) { return !m.DefaultLanguage && m.LanguageName == "Deutsch"; }, ""},
        OddRead{"<FolderHomeBase>/elsewhere/</FolderHomeBase>",
                [](const ProgramModel& m) { return m.ProgramFolder.empty(); }, "not read"}),
    [](const auto& instance) { return vantro::testing::ParamName(instance.param.Entry, instance.index); });

// Stored is the text inside WinPos and Model the text expected in the model, where an empty one
// means the placement was refused.
struct WindowPositionCase {
    std::string_view Stored;
    std::string_view Model;
};

void PrintTo(const WindowPositionCase& c, std::ostream* out) {
    *out << ::testing::PrintToString(c.Stored) << " kept as " << ::testing::PrintToString(c.Model);
}

class WindowPositionTest : public SettingsTest, public ::testing::WithParamInterface<WindowPositionCase> {};

TEST_P(WindowPositionTest, OnlyAValidPlacementIsKept) {
    // The formatted string is a temporary that lives to the end of this statement, long enough for
    // the view LoadEntries receives.
    LoadEntries({fmt::format("<WinPos>{}</WinPos>", GetParam().Stored)});
    EXPECT_EQ(model_.WindowPosition, GetParam().Model);
}

// The four numbers are left, top, right and bottom; none may be negative, and right must be
// greater than left, so 10;10;10;600 is refused. Accepted text is written anew from the numbers: "
// 1; 2;+3;4" becomes 1;2;3;4 and text after the fourth number is lost, but a blank before a
// semicolon refuses the whole. Too large a number is clamped to 2147483647. MAX counts in capitals
// only.
INSTANTIATE_TEST_SUITE_P(
    Texts, WindowPositionTest,
    ::testing::Values(WindowPositionCase{"MAX", "MAX"}, WindowPositionCase{"max", ""},
                      WindowPositionCase{"0;0;1;1", "0;0;1;1"},
                      WindowPositionCase{"-8;10;800;600", ""},  // left of the screen
                      WindowPositionCase{"10;-1;800;600", ""}, WindowPositionCase{"10;10;10;600", ""},  // empty
                      WindowPositionCase{"800;10;10;600", ""},                                          // inverted
                      WindowPositionCase{"1;2;3", ""}, WindowPositionCase{"1;2;3;4junk", "1;2;3;4"},
                      WindowPositionCase{" 1; 2;+3;4", "1;2;3;4"}, WindowPositionCase{"1 ;2;3;4", ""},
                      WindowPositionCase{"0;0;99999999999;5", "0;0;2147483647;5"},
                      WindowPositionCase{"0;0;-2147483648;5", ""}),
    [](const auto& instance) { return vantro::testing::ParamName(instance.param.Stored, instance.index); });

TEST_F(SettingsTest, RecentEntriesOfMissingFilesAreDroppedAndTheOthersKeepTheirOrder) {
    const std::string first = folder_.WriteFile("first.vtrt", "t");
    const std::string third = folder_.WriteFile("third.vtrta", "t");
    // A folder with the name of a task: that the path exists is not enough, it has to be a file.
    folder_.MakeFolder("folder.vtrt");
    LoadEntries({"<Recent>" + first + "</Recent>", "<Recent>" + (folder_ / "gone.vtrt") + "</Recent>",
                 "<Recent>" + (folder_ / "folder.vtrt") + "</Recent>", "<Recent>" + third + "</Recent>"});
    EXPECT_THAT(model_.Recent.Entries(), ElementsAre(first, third));
}

TEST_F(SettingsTest, TheSamePathStoredTwiceGivesOneEntryAtThePlaceOfTheLaterOne) {
    const std::string a = folder_.WriteFile("a.vtrt", "t");
    const std::string b = folder_.WriteFile("b.vtrt", "t");
    // Stored as a, b, a, the list comes back as b, a: the second a takes its place at the end and
    // the first one goes.
    LoadEntries({"<Recent>" + a + "</Recent>", "<Recent>" + b + "</Recent>", "<Recent>" + a + "</Recent>"});
    EXPECT_THAT(model_.Recent.Entries(), ElementsAre(b, a));
}

TEST_F(SettingsTest, DeactivatedListIsStillRestoredButTakesNoNewEntries) {
    const std::string a = folder_.WriteFile("a.vtrt", "t");
    const std::string b = folder_.WriteFile("b.vtrt", "t");
    // Deactivate stops later additions, not the restoring of what the file lists, so a is still
    // there while AddRecent turns b down.
    LoadEntries({"<Recent>" + a + "</Recent>", "<Deactivate>1</Deactivate>"});
    EXPECT_THAT(model_.Recent.Entries(), ElementsAre(a));
    EXPECT_TRUE(model_.Recent.Deactivated());
    EXPECT_FALSE(model_.Recent.AddRecent(b, RecentPosition::Top));
    // The state is saved again, so the list remains deactivated at the next start.
    EXPECT_THAT(SavedText(), ::testing::HasSubstr("<Deactivate>1</Deactivate>"));
}

TEST_F(SettingsTest, AtMostFifteenRecentEntriesComeBack) {
    std::vector<std::string> entries;
    // The files are really created, since entries of missing files would be dropped and the limit
    // never reached.
    for (int i = 0; i < 20; ++i)
        entries.push_back("<Recent>" + folder_.WriteFile(fmt::format("t{}.vtrt", i), "t") + "</Recent>");
    // Built by hand because LoadEntries takes views and these entries are strings that the test
    // owns.
    std::string document = CrLfLines({R"(<?xml version="1.0" encoding="utf-8"?>)", "<InitFile>"});
    for (const std::string& entry : entries) document += "  " + entry + "\r\n";
    Load(document + "</InitFile>\r\n");
    ASSERT_EQ(model_.Recent.Entries().size(), RecentTasks::kLimit);
    // With t0 still in front, entries beyond the limit do not push out the first ones.
    EXPECT_EQ(model_.Recent.Entries().front(), folder_ / "t0.vtrt");
}

TEST_F(SettingsTest, AnEmptyHistoryItemEndsTheHistory) {
    // Of /a/, an empty item and /c/ only /a/ comes back: reading stops at the empty item, so what
    // follows it is lost.
    LoadEntries(
        {"<MasterFolder>/a/</MasterFolder>", "<MasterFolder></MasterFolder>", "<MasterFolder>/c/</MasterFolder>"});
    EXPECT_THAT(model_.SourceHistory, ElementsAre("/a/"));
}

TEST_F(SettingsTest, StoredFontIsIgnoredWithoutUseFontSettings) {
    // Both stored values differ from the system font, Courier against Segoe UI and 0 against 1, so
    // using either of them would show.
    LoadEntries({"<UseFontSettings>0</UseFontSettings>", "<FontDefName>Courier</FontDefName>",
                 "<FontDefCharset>0</FontDefCharset>"});
    EXPECT_EQ(model_.Fonts.FaceName(), "Segoe UI");
    EXPECT_EQ(model_.Fonts.CharSet(), 1);
}

TEST_F(SettingsTest, StoredFontHeightCountsOnlyWithUseFontHeight) {
    // Neither switch is in the file: the stored face name counts, so UseFontSettings is on by
    // default, while the height of -20 is passed over for the system font's -11, so UseFontHeight
    // is off.
    LoadEntries({"<FontDefName>DejaVu Sans</FontDefName>", "<FontDefHeight>-20</FontDefHeight>",
                 "<FontDefPitch>300</FontDefPitch>"});
    EXPECT_EQ(model_.Fonts.FaceName(), "DejaVu Sans");
    EXPECT_EQ(model_.Fonts.Height(), -11);
    // 300 is cut to its low byte, 300 - 256 = 44.
    EXPECT_EQ(model_.Fonts.PitchAndFamily(), 300 % 256) << "pitch and family is one byte";
    EXPECT_EQ(window_.CurrentFont().FaceName, "DejaVu Sans");

    // A second model with its own window, so the font applied by the first load cannot influence
    // the height checked here.
    ProgramModel other;
    FakeFontWindow otherWindow(ExampleTemplateFont());
    other.Fonts = FontSettings(otherWindow, ExampleSystemFont);
    const std::string path = folder_.WriteFile(
        "height.ini",
        CrLfLines({R"(<?xml version="1.0" encoding="utf-8"?>)", "<InitFile>", "  <UseFontHeight>1</UseFontHeight>",
                   "  <FontDefHeight>-20</FontDefHeight>", "</InitFile>"}));
    LoadSettings(other, path);
    EXPECT_EQ(other.Fonts.Height(), -20);
    EXPECT_EQ(otherWindow.CurrentFont().Height, -20);
}

TEST_F(SettingsTest, BuildInFontStartsFromTheWindowsOwnFont) {
    // The stored font is switched off, so the definition shows the starting font unchanged: the
    // window's own one instead of the system font.
    LoadEntries({"<UseBuildInFont>1</UseBuildInFont>", "<UseFontSettings>0</UseFontSettings>"});
    EXPECT_EQ(model_.Fonts.Definition(), ExampleTemplateFont());
}

TEST_F(SettingsTest, ChosenLanguageAndNonUtf8FolderNamesSurviveARoundTrip) {
    model_.LanguageName = "Deutsch";
    model_.DefaultLanguage = false;
    // Neither name is valid UTF-8; folder names are byte strings and must return unchanged, or the
    // history would point to other folders. In such literals the character after a hex escape must
    // not be a hex digit, or it becomes part of the escape.
    model_.SourceHistory = {"/data/caf\xe9/", "/data/\xff\xfe/"};
    // Having no selection must survive too: whatever is written for it has to read back as
    // kNoSelection and not as the default 0.
    model_.Settings.DateMode = kNoSelection;
    model_.Settings.EndAction = 2;
    model_.Settings.CheckContent = true;
    model_.Settings.CompareMethod = 2;
    model_.Settings.Name = "report*";
    model_.WindowPosition = "MAX";
    const std::string saved = SavedText();

    // A new model, so each value compared below comes from the file and not from the settings made
    // above.
    ProgramModel restored;
    const std::string path = folder_.WriteFile("again.ini", saved);
    LoadSettings(restored, path);
    EXPECT_EQ(restored.LanguageName, "Deutsch");
    EXPECT_FALSE(restored.DefaultLanguage);
    EXPECT_EQ(restored.SourceHistory, model_.SourceHistory);
    EXPECT_EQ(restored.Settings.DateMode, kNoSelection);
    EXPECT_EQ(restored.Settings.EndAction, 2);
    EXPECT_TRUE(restored.Settings.CheckContent);
    EXPECT_EQ(restored.Settings.CompareMethod, 2);
    EXPECT_EQ(restored.Settings.Name, "report*");
    EXPECT_EQ(restored.WindowPosition, "MAX");
}

TEST_F(SettingsTest, TheFourthCompareMethodSurvivesARoundTrip) {
    model_.Settings.CompareMethod = 3;
    const std::string saved = SavedText();
    // Checks the written text as well, because a writer and a reader that were wrong in the same
    // way would still agree on the round trip.
    EXPECT_NE(saved.find("<CompareMethod>3</CompareMethod>"), std::string::npos) << saved;

    ProgramModel restored;
    LoadSettings(restored, folder_.WriteFile("xxh128.ini", saved));
    EXPECT_EQ(restored.Settings.CompareMethod, 3);
}

TEST_F(SettingsTest, AFailedSaveIsReportedAndLeavesThePreviousFileIntact) {
    // A regular file stands where the path needs a folder, so nothing can be created below it, not
    // even by root.
    folder_.WriteFile("blocker", "a file where a folder should be");
    EXPECT_FALSE(SaveSettings(model_, folder_ / "blocker/Vantro.ini"));

    const std::string path = folder_.WriteFile("locked/Vantro.ini", WorkedExample());
    // Mode 0500 forbids creating, renaming or removing entries in the folder but does not itself
    // stop writing into the existing file. The failure expected below therefore depends on saving
    // through a change in the folder and not by overwriting the old file in place.
    ASSERT_EQ(::chmod((folder_ / "locked").c_str(), 0500), 0);
    // Permission bits do not hold root back, so the save would succeed; the check with the blocker
    // has already run by then.
    if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
    EXPECT_FALSE(SaveSettings(model_, path));
    EXPECT_EQ(ReadWholeFile(path), WorkedExample());
}

TEST(SettingsFieldsTest, EveryFieldWrittenIsReadBack) {
    // Guards against a key that is added on one side only: a new setting needs its place in the
    // table, in WriteSettings and in ReadSettings.
    testing::ExpectEveryFieldReadBack(kSettingsFields, WriteSettings, ReadSettings);
}

TEST(SettingsFieldsTest, TheTableFollowsTheOrderOfTheFile) {
    // Uses the written example and not the worked one, because only the former contains the three
    // Keep keys at the end.
    testing::ExpectTableOrderIsTheDocumentOrder(kSettingsFields, WrittenExample());
}

TEST_F(SettingsTest, SettingsHoldingAValueThatWouldNotReadBackAreRefused) {
    model_.SourceHistory = {"/a/"};
    const std::string path = folder_ / "saved.ini";
    // A good file is saved first, so that the checks below can tell a refused save from one that
    // emptied or replaced it.
    ASSERT_TRUE(SaveSettings(model_, path));
    const std::string before = ReadWholeFile(path);
    // An item with another key's tags would add a destination to the history when read back.
    model_.SourceHistory = {"/a/<SlaveFolder>/b/</SlaveFolder>/"};
    const DocumentSave refused = SaveSettings(model_, path);
    // Fatal on failure, because the next line reads the key through the result of Refused.
    ASSERT_TRUE(refused.Refused());
    // The key named is the one whose value is at fault, MasterFolder, not the SlaveFolder that
    // appears inside the value.
    EXPECT_EQ(refused.Refused()->Key, "MasterFolder");
    EXPECT_EQ(ReadWholeFile(path), before);
    // On loading, an empty item ends the history, so what is saved would not come back the same.
    // The save is refused instead of leaving the item out, and the previous file stays.
    model_.SourceHistory = {"/a/", ""};
    EXPECT_FALSE(SaveSettings(model_, path)) << "an empty item would end the history";
    EXPECT_EQ(ReadWholeFile(path), before);
}

}  // namespace
}  // namespace vantro::store
