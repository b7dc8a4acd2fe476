// vantro-cli with a task file: the user's settings with the task on top, the command line over both.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "cli_process.h"
#include "store/program_model.h"
#include "store/program_settings.h"
#include "store/task_file.h"
#include "support/layer_names.h"
#include "support/temp_folder.h"

namespace vantro::testing {
namespace {

namespace fs = std::filesystem;

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Each test builds a ProgramModel, saves it as a task file and hands that file to a real
// vantro-cli process, then judges the run by exit status, output and the files left behind. The
// tests that run the program twice depend on the state the first run left, so their steps cannot
// be reordered.
class CliTask : public ::testing::Test {
protected:
    IsolatedHome home_;
    TempFolder source_;
    TempFolder destination_;
    TempFolder tasks_;

    // The result ends in a slash because callers append a bare file name, as in StorageFolder() +
    // "Vantro.ini".
    [[nodiscard]] std::string StorageFolder() const { return home_.Folder() / "home/.config/Orvane/Vantro/"; }

    // A task for the two folders: removals off and no questions, unless a test says otherwise.
    [[nodiscard]] ProgramModel TaskModel() const {
        ProgramModel model;
        model.SourceFolder = source_.Path();
        model.DestinationFolder = destination_.Path();
        model.Settings.RemoveSlave = false;
        model.Settings.AskOperation = false;
        return model;
    }

    // The default name is shared, so a test that needs two task files at once must name the
    // second, or the later save lands on the same path.
    std::string SaveTaskFile(ProgramModel model, const std::string& name = "job.vtrt") {
        const std::string path = tasks_ / name;
        // A fatal ASSERT cannot be used in a function that returns a value. A failed save is
        // therefore recorded here and the test carries on with a path that may not exist.
        EXPECT_TRUE(SaveTask(model, path));
        return path;
    }
};

TEST_F(CliTask, RunsWithTheTaskOptionsAndTheCommandLineOnTop) {
    source_.WriteFile("a.txt", "a");
    destination_.WriteFile("extra.txt", "only here");
    const std::string task = SaveTaskFile(TaskModel());

    const ProcessResult keep = RunCli({"sync", task});
    ASSERT_EQ(keep.ExitStatus, 0) << keep.Errors;
    EXPECT_TRUE(fs::exists(destination_ / "a.txt"));
    EXPECT_TRUE(fs::exists(destination_ / "extra.txt")) << "the task turns removals off";

    // Works on the state the first run left: extra.txt is still there, so its removal can come
    // from the added switch alone, the task being unchanged.
    const ProcessResult remove = RunCli({"sync", task, "--remove"});
    ASSERT_EQ(remove.ExitStatus, 0) << remove.Errors;
    EXPECT_FALSE(fs::exists(destination_ / "extra.txt")) << "--remove overrides the task";
    EXPECT_FALSE(fs::exists(StorageFolder() + "Vantro.ini")) << "the settings file is never written";
}

TEST_F(CliTask, SyncWorksThroughTheFolderListsAndAnalyzeTakesTheTwoFolders) {
    TempFolder secondSource;
    TempFolder secondDestination;
    source_.WriteFile("one.txt", "1");
    secondSource.WriteFile("two.txt", "2");
    ProgramModel model = TaskModel();
    // The lists pair up by position: entry 0 with entry 0, entry 1 with entry 1. TaskModel() has
    // already set the single folders to the first pair, and those are what analyze is expected to
    // use.
    model.SourceFolderList = {source_.Path(), secondSource.Path()};
    model.DestinationFolderList = {destination_.Path(), secondDestination.Path()};
    const std::string task = SaveTaskFile(model, "lists.vtrta");

    const ProcessResult analyze = RunCli({"analyze", task});
    ASSERT_EQ(analyze.ExitStatus, 0) << analyze.Errors;
    EXPECT_TRUE(Contains(analyze.Output, "+ one.txt")) << analyze.Output;
    // two.txt lies in the second source alone, so its absence shows that analyze did not walk the
    // lists.
    EXPECT_FALSE(Contains(analyze.Output, "two.txt")) << analyze.Output;

    const ProcessResult sync = RunCli({"sync", task});
    ASSERT_EQ(sync.ExitStatus, 0) << sync.Errors;
    EXPECT_TRUE(fs::exists(destination_ / "one.txt"));
    EXPECT_TRUE(fs::exists(secondDestination / "two.txt"));
    EXPECT_TRUE(Contains(sync.Output, "== " + secondSource.Path() + " -> " + secondDestination.Path())) << sync.Output;
}

TEST_F(CliTask, AFolderListWithoutItsPartnerIsRefusedBeforeAnyPairRuns) {
    TempFolder secondSource;
    source_.WriteFile("one.txt", "1");
    ProgramModel model = TaskModel();
    model.SourceFolderList = {source_.Path(), secondSource.Path()};
    // The first pair is complete and could have copied one.txt. That the file is missing
    // afterwards shows the lengths are compared before the first pair starts, not when the second
    // one is reached.
    model.DestinationFolderList = {destination_.Path()};
    const ProcessResult run = RunCli({"sync", SaveTaskFile(model)});
    EXPECT_EQ(run.ExitStatus, 2);
    EXPECT_TRUE(Contains(run.Errors, "No destination folder selected!")) << run.Errors;
    EXPECT_FALSE(fs::exists(destination_ / "one.txt"));
}

TEST_F(CliTask, ADestinationListLongerThanTheSourceListIsRefusedAsTheWindowDoes) {
    TempFolder secondDestination;
    source_.WriteFile("one.txt", "1");
    ProgramModel model = TaskModel();
    model.SourceFolderList = {source_.Path()};
    model.DestinationFolderList = {destination_.Path(), secondDestination.Path()};
    const ProcessResult run = RunCli({"sync", SaveTaskFile(model)});
    EXPECT_EQ(run.ExitStatus, 2);
    EXPECT_TRUE(Contains(run.Errors, "No source folder selected!")) << run.Errors;
    EXPECT_FALSE(fs::exists(destination_ / "one.txt"));
}

TEST_F(CliTask, ARefusalOnALaterPairSaysWhichPairsWereCarriedOut) {
    TempFolder secondSource;
    TempFolder secondDestination;
    source_.WriteFile("one.txt", "1");
    // The second source stays empty while its destination holds a file. With removals on,
    // mirroring that pair would delete backup.txt, and this is the pair the program has to refuse
    // after the first has succeeded.
    secondDestination.WriteFile("backup.txt", "precious");
    ProgramModel model = TaskModel();
    model.Settings.RemoveSlave = true;
    model.SourceFolderList = {source_.Path(), secondSource.Path()};
    model.DestinationFolderList = {destination_.Path(), secondDestination.Path()};

    const ProcessResult run = RunCli({"sync", SaveTaskFile(model, "lists.vtrta")});
    EXPECT_EQ(run.ExitStatus, 2);
    EXPECT_TRUE(fs::exists(destination_ / "one.txt"));
    EXPECT_TRUE(fs::exists(secondDestination / "backup.txt"));
    EXPECT_FALSE(Contains(run.Errors, "Nothing was changed")) << run.Errors;
    EXPECT_TRUE(
        Contains(run.Errors, "Carried out before it: '" + source_.Path() + "' -> '" + destination_.Path() + "'"))
        << run.Errors;
    // The single undeleted entry is backup.txt, and nothing was waiting to be copied. The match
    // stops at the opening bracket, so the text after it is left open.
    EXPECT_TRUE(Contains(run.Errors, "Synchronisierung failed!! Not copied: 0, not deleted: 1 (")) << run.Errors;
}

TEST_F(CliTask, ATaskFromBeforeTheHiddenNamesOptionGoesOnSkippingThem) {
    source_.WriteFile(".dot", "d");
    source_.WriteFile("a.txt", "a");
    destination_.WriteFile(".keep", "k");
    ProgramModel model = TaskModel();
    model.Settings.RemoveSlave = true;
    std::string old = ReadWholeFile(SaveTaskFile(model));
    const std::size_t key = old.find("  <VTRT_SKIPHIDDEN>");
    ASSERT_NE(key, std::string::npos);
    // Cuts the whole line, newline included. With the key at 100 and the newline at 130 the count
    // is 130 + 1 - 100 = 31 characters. The search text begins with the indentation, so no blanks
    // are left over.
    old.erase(key, old.find('\n', key) + 1 - key);
    const std::string oldTask = tasks_.WriteFile("old.vtrt", old);

    // Must run before the mirroring run, which removes .keep and copies .dot. Skipping covers both
    // sides: the hidden source file is not copied, and the hidden destination file survives
    // although removals are on.
    const ProcessResult skipping = RunCli({"sync", oldTask});
    ASSERT_EQ(skipping.ExitStatus, 0) << skipping.Errors;
    EXPECT_TRUE(fs::exists(destination_ / "a.txt"));
    EXPECT_TRUE(fs::exists(destination_ / ".keep"));
    EXPECT_FALSE(fs::exists(destination_ / ".dot"));

    // The same model saved with the key in place, so the missing line is the one difference
    // between the two tasks.
    const ProcessResult mirroring = RunCli({"sync", SaveTaskFile(model, "new.vtrt")});
    ASSERT_EQ(mirroring.ExitStatus, 0) << mirroring.Errors;
    EXPECT_FALSE(fs::exists(destination_ / ".keep"));
    EXPECT_TRUE(fs::exists(destination_ / ".dot"));
}

TEST_F(CliTask, ATaskThatAsksNeedsATerminalOrYes) {
    source_.WriteFile("a.txt", "a");
    ProgramModel model = TaskModel();
    model.Settings.AskOperation = true;
    const std::string task = SaveTaskFile(model);

    // Refused before any copying, and the message has to name the switch that would let the run go
    // ahead.
    const ProcessResult refused = RunCli({"sync", task});
    EXPECT_EQ(refused.ExitStatus, 2);
    EXPECT_TRUE(Contains(refused.Errors, "--yes")) << refused.Errors;
    EXPECT_FALSE(fs::exists(destination_ / "a.txt"));

    const ProcessResult yes = RunCli({"sync", task, "--yes"});
    EXPECT_EQ(yes.ExitStatus, 0) << yes.Errors;
    EXPECT_TRUE(fs::exists(destination_ / "a.txt"));
}

TEST_F(CliTask, AMissingOrBrokenTaskIsRefused) {
    const ProcessResult missing = RunCli({"sync", tasks_ / "nowhere.vtrt"});
    EXPECT_EQ(missing.ExitStatus, 2);
    EXPECT_TRUE(Contains(missing.Errors, "cannot open the task")) << missing.Errors;

    // The length is given because the text starts with a NUL, at which a plain C string would end.
    // The nine bytes are the NUL, the byte 1 and the seven letters.
    const std::string broken = tasks_.WriteFile("broken.vtrt", std::string("\0\x01garbage", 9));
    const ProcessResult run = RunCli({"analyze", broken});
    EXPECT_EQ(run.ExitStatus, 2);
    EXPECT_TRUE(Contains(run.Errors, "cannot open the task")) << run.Errors;
}

TEST_F(CliTask, TheFolderFormTakesTheLogSwitchesFromTheSettings) {
    source_.WriteFile("a.txt", "a");
    ProgramModel settings;
    settings.EnableLog = false;
    settings.ArchiveLog = true;
    // The folder is made first so that SaveSettings has somewhere to put the file in this fresh
    // home.
    fs::create_directories(StorageFolder());
    ASSERT_TRUE(SaveSettings(settings, StorageFolder() + "Vantro.ini"));
    const std::string before = ReadWholeFile(StorageFolder() + "Vantro.ini");

    const ProcessResult run = RunCli({"sync", source_.Path(), destination_.Path()});
    ASSERT_EQ(run.ExitStatus, 0) << run.Errors;
    EXPECT_TRUE(fs::exists(destination_ / "a.txt"));
    EXPECT_FALSE(fs::exists(StorageFolder() + "Vantro_Log/VantroLog.txt")) << "logging is off in the settings";
    // Compares the full text with the copy read before the run, so a rewrite that alters even one
    // value or the layout is noticed.
    EXPECT_EQ(ReadWholeFile(StorageFolder() + "Vantro.ini"), before);
}

}  // namespace
}  // namespace vantro::testing
