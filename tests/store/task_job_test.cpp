/*
 * Checks how a job is put together from a settings file and a task file. The settings form the
 * base, the task's values and its defaults for missing keys go on top, and options a task does not
 * carry stay as the settings have them. A missing settings file gives defaults, while a task that
 * cannot be read gives an error. JobFromSettingsOnly needs no task and yields just the log
 * switches.
 */
#include "store/task_job.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "store/store_test_helpers.h"
#include "support/temp_folder.h"

namespace vantro::store {
namespace {

using testing::CrLfLines;
using ::testing::ElementsAre;
using testing::ReadWholeFile;
using testing::TempFolder;

// Serves for settings and tasks alike, since both use the same envelope and differ in their keys.
std::string Document(std::initializer_list<std::string_view> entries) {
    std::string document = CrLfLines({R"(<?xml version="1.0" encoding="utf-8"?>)", "<InitFile>"});
    for (std::string_view entry : entries) document.append("  ").append(entry).append("\r\n");
    return document + "</InitFile>\r\n";
}

class TaskJobTest : public ::testing::Test {
protected:
    TempFolder folder_;
};

TEST_F(TaskJobTest, TheTaskLiesOnTopOfTheUsersSettings) {
    // The two files disagree on purpose. AddMaster is 0 here and 1 in the task, so the job has it
    // on; DateMode is 4 here and absent from the task, so the task default of 1 wins and not the
    // 4.
    const std::string settingsText =
        Document({"<AddMaster>0</AddMaster>", "<CheckContent>1</CheckContent>", "<CompareMethod>2</CompareMethod>",
                  "<CopyBuffer>65536</CopyBuffer>", "<DateMode>4</DateMode>", "<EndAction>1</EndAction>",
                  "<EnableLog>0</EnableLog>", "<MasterFolder>/history/</MasterFolder>"});
    const std::string settings = folder_.WriteFile("Vantro.ini", settingsText);
    const std::string task = folder_.WriteFile(
        "job.vtrta",
        Document({"<VTRT_MASTER>/src/</VTRT_MASTER>", "<VTRT_SLAVE>/dst/</VTRT_SLAVE>",
                  "<VTRT_ADDMASTER>1</VTRT_ADDMASTER>", "<VTRT_ASK>0</VTRT_ASK>",
                  "<VTRT_MASTERFOLDERS0>/a/</VTRT_MASTERFOLDERS0>", "<VTRT_SLAVEFOLDERS0>/b/</VTRT_SLAVEFOLDERS0>"}));
    ::chmod(settings.c_str(), 0400);

    const Result<TaskJob> job = JobFromSettingsAndTask(settings, task);
    ASSERT_TRUE(job.Ok()) << job.Error().Message();
    EXPECT_EQ(job->SourceFolder, "/src/");
    EXPECT_EQ(job->DestinationFolder, "/dst/");
    EXPECT_TRUE(job->Settings.AddMaster) << "from the task";
    EXPECT_FALSE(job->Settings.AskOperation) << "from the task";
    EXPECT_EQ(job->Settings.DateMode, 1) << "the task's default replaces the settings' mode";
    EXPECT_TRUE(job->Settings.CheckContent) << "a task does not carry the content test";
    EXPECT_EQ(job->Settings.CompareMethod, 2);
    EXPECT_EQ(job->Settings.CopyBuffer, 65536);
    EXPECT_EQ(job->Settings.EndAction, 1);
    EXPECT_FALSE(job->Logs.EnableLog);
    EXPECT_TRUE(job->Logs.ArchiveLog);
    EXPECT_THAT(job->SourceFolderList, ElementsAre("/a/"));
    EXPECT_THAT(job->DestinationFolderList, ElementsAre("/b/"));
    EXPECT_TRUE(job->UsesFolderLists());
    // The bytes are compared as well because mode 0400 does not stop a process that runs as root.
    EXPECT_EQ(ReadWholeFile(settings), settingsText) << "the settings file is only read";
}

TEST_F(TaskJobTest, MissingSettingsGiveTheDefaults) {
    const std::string task = folder_.WriteFile("job.vtrt", Document({"<VTRT_MASTER>/src/</VTRT_MASTER>"}));
    const Result<TaskJob> job = JobFromSettingsAndTask(folder_ / "none.ini", task);
    ASSERT_TRUE(job.Ok());
    EXPECT_EQ(job->Settings.CompareMethod, 1);
    EXPECT_TRUE(job->Logs.EnableLog && job->Logs.ArchiveLog);
    EXPECT_FALSE(job->UsesFolderLists());
    // A nonzero result means the file is still absent: reading missing settings must not create
    // them.
    EXPECT_NE(::access((folder_ / "none.ini").c_str(), F_OK), 0) << "nothing is written";
}

TEST_F(TaskJobTest, ATaskThatCannotBeOpenedIsAnError) {
    // The settings file is missing in all three attempts, which is no error in itself, so the code
    // reported comes from the task.
    const Result<TaskJob> missing = JobFromSettingsAndTask(folder_ / "none.ini", folder_ / "gone.vtrt");
    ASSERT_FALSE(missing.Ok());
    EXPECT_EQ(missing.Error().Code, ENOENT);
    EXPECT_EQ(missing.Error().Path, folder_ / "gone.vtrt");

    const Result<TaskJob> folder = JobFromSettingsAndTask(folder_ / "none.ini", folder_.MakeFolder("dir.vtrt"));
    ASSERT_FALSE(folder.Ok());
    EXPECT_EQ(folder.Error().Code, EISDIR);

    // This file can be opened and read but holds no task document, hence EBADMSG and not a file
    // system error.
    const Result<TaskJob> notTask =
        JobFromSettingsAndTask(folder_ / "none.ini", folder_.WriteFile("text.vtrt", "just text\n"));
    ASSERT_FALSE(notTask.Ok());
    EXPECT_EQ(notTask.Error().Code, EBADMSG);
}

TEST_F(TaskJobTest, SourceDestinationFormTakesOnlyTheLogSwitches) {
    EXPECT_TRUE(JobFromSettingsOnly(folder_ / "none.ini").EnableLog);
    const std::string settings =
        folder_.WriteFile("Vantro.ini", Document({"<EnableLog>1</EnableLog>", "<ArchiveLog>0</ArchiveLog>"}));
    const LogSwitches logs = JobFromSettingsOnly(settings);
    EXPECT_TRUE(logs.EnableLog);
    EXPECT_FALSE(logs.ArchiveLog);
}

}  // namespace
}  // namespace vantro::store
