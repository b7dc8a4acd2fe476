/*
 * Checks the commands that clear and open the logs of a run, using a real log folder inside a
 * temporary one. RunLogs writes the files, the commands act on them, and a recording opener takes
 * the place of the desktop so that nothing is launched. Entries may still be buffered when a
 * command arrives, so clearing and viewing are also tested directly after writing.
 */
#include "ui/log_commands.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_folder.h"
#include "sync/run_logs.h"

namespace vantro::ui {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using vantro::testing::ReadWholeFile;
using vantro::testing::TempFolder;

// Keeps the paths in the order they are handed over and always reports success, so a false result
// from a command must come from the command itself.
class RecordingOpener final : public DesktopOpener {
public:
    bool Open(const std::string& path) override {
        Opened.push_back(path);
        return true;
    }
    std::vector<std::string> Opened;
};

class LogCommandsTest : public ::testing::Test {
protected:
    // The log folder exists from the start; tests that need it absent remove it themselves.
    LogCommandsTest() { logs_.CreateLogFolder(); }

    std::string WriteInLogFolder(const std::string& name, std::string_view content = "x") const {
        return storage_.WriteFile("Vantro_Log/" + name, content);
    }
    std::vector<std::string> LogFolderNames() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(logs_.LogFolder())) names.push_back(entry.path().filename());
        // Directory iteration has no defined order, so the names are sorted to allow comparison
        // with a fixed list.
        std::sort(names.begin(), names.end());
        return names;
    }

    // Must be declared before logs_, because members are initialised in declaration order and
    // logs_ takes its path from here.
    TempFolder storage_;
    RunLogs logs_{storage_.Path()};
    RecordingOpener opener_;
};

TEST_F(LogCommandsTest, ClearLogRemovesBothFamiliesAndNothingElse) {
    WriteInLogFolder("VantroLog.txt");
    WriteInLogFolder("VantroErrorLog.txt");
    WriteInLogFolder("VantroLog_20240501100000.txt");
    WriteInLogFolder("VantroErrorLog_20240501100000.txt");
    WriteInLogFolder("oldvantrolog.TXT");  // the filter looks for the name inside, without case
    const std::string protectedArchive = WriteInLogFolder("VantroLog_20230101000000.txt");
    // Read-only mode does not protect a file from removal on POSIX systems, where the permissions
    // of the containing folder decide. The archive is therefore expected to go as well.
    ASSERT_EQ(::chmod(protectedArchive.c_str(), 0444), 0);
    WriteInLogFolder("VantroLog.bak");
    WriteInLogFolder("notes.txt");
    WriteInLogFolder(".VantroLog.txt");
    WriteInLogFolder("sub/VantroLog.txt");
    storage_.WriteFile("VantroLog.txt", "beside the log folder");

    // The six are the two current logs, their two archives, the file with the other letter case
    // and the read-only archive. What stays has another ending, lacks the name, starts with a dot,
    // or lies in a subfolder or outside the log folder.
    EXPECT_EQ(ClearLogs(logs_), 6u);
    EXPECT_THAT(LogFolderNames(), ElementsAre(".VantroLog.txt", "VantroLog.bak", "notes.txt", "sub"));
    EXPECT_TRUE(fs::exists(storage_ / "Vantro_Log/sub/VantroLog.txt"));
    EXPECT_TRUE(fs::exists(storage_ / "VantroLog.txt"));
}

TEST_F(LogCommandsTest, ClearLogWithNothingToClearOrNoFolder) {
    EXPECT_EQ(ClearLogs(logs_), 0u);
    // This removal only works on an empty folder, which holds here because no log has been written
    // yet.
    fs::remove(logs_.LogFolder());
    EXPECT_EQ(ClearLogs(logs_), 0u);
    EXPECT_EQ(ClearLogs(LogLocations{}), 0u);
}

TEST_F(LogCommandsTest, ClearLogTakesTheLogsOfTheLastRunEvenWhileTheyAreBuffered) {
    logs_.BeginRunLogs(1714557600);
    logs_.WriteLogEntry("copied a.txt", LogTarget::Activity);
    logs_.WriteLogEntry("failed b.txt", LogTarget::Error);
    // One activity log and one error log make two. Nothing is flushed by the test beforehand, and
    // no file may reappear in the folder afterwards.
    EXPECT_EQ(ClearLogs(logs_), 2u);
    EXPECT_THAT(LogFolderNames(), IsEmpty());
}

TEST_F(LogCommandsTest, ViewHandsTheLogsToTheDesktopWithEverythingWritten) {
    logs_.BeginRunLogs(1714557600);
    logs_.WriteLogEntry("copied a.txt", LogTarget::Activity);
    EXPECT_TRUE(ViewActivityLog(logs_, opener_));
    // The error log opens although this run has recorded no error.
    EXPECT_TRUE(ViewErrorLog(logs_, opener_));
    EXPECT_TRUE(OpenLogFolder(LogLocationsOf(logs_), opener_));
    EXPECT_THAT(opener_.Opened, ElementsAre(logs_.ActivityLogPath(), logs_.ErrorLogPath(), logs_.LogFolder()));
    // The run has not been ended, so finding the entry in the file shows that it was written out
    // by the time of viewing.
    EXPECT_NE(ReadWholeFile(logs_.ActivityLogPath()).find("copied a.txt\r\n"), std::string::npos);
}

TEST_F(LogCommandsTest, MissingLogsAreNotHandedOver) {
    EXPECT_FALSE(ViewActivityLog(logs_, opener_));
    EXPECT_FALSE(ViewErrorLog(logs_, opener_));
    fs::remove(logs_.LogFolder());
    EXPECT_FALSE(OpenLogFolder(LogLocationsOf(logs_), opener_));
    // A command that returns false must not have called the opener at all.
    EXPECT_THAT(opener_.Opened, IsEmpty());
}

}  // namespace
}  // namespace vantro::ui
