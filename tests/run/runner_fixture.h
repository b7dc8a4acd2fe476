/*
 * Drives a real JobRunner over temporary folders and lets a test read back what the run did.
 * Synchronize starts the runner, waits for its end and flushes the logs, so that the log readers
 * then find the whole text. Commands the runner issues are stored instead of executed, under a
 * mutex.
 */
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "run/job_runner.h"
#include "support/layer_names.h"
#include "support/run_world.h"
#include "sync/sync_tree.h"

namespace vantro::synctest {

using testing::RecordingHost;

// The counters are atomic, so a test may read them from another thread than the one making the
// calls.
class RecordingOwner final : public JobOwner {
public:
    void CloseProgram() override { ++Closed; }
    void RunEnded() override { ++Ended; }
    std::atomic<int> Closed{0};
    std::atomic<int> Ended{0};
};

// A runner over real folders and real log files, with the screen and the shutdown command recorded.
class RunnerFixture : public testing::RunWorldTest {
protected:
    // Steps default to the program's own; a test may replace them before the first start.
    JobRunner& Runner() {
        // Built on first use and then kept, which leaves a test body time to replace the steps.
        if (!runner_) {
            runner_ = std::make_unique<JobRunner>(JobRunnerParts{settings, sourceRows, destinationRows, plan, state,
                                                                 host, texts, logs, owner,
                                                                 [this](const std::vector<std::string>& command) {
                                                                     std::lock_guard lock(commandsMutex_);
                                                                     commands_.push_back(command);
                                                                     return CommandOutcome{true, {}};
                                                                 },
                                                                 steps});
        }
        return *runner_;
    }
    [[nodiscard]] std::vector<std::vector<std::string>> Commands() {
        // Hands out a copy made under the lock, so the caller can walk it while commands are still
        // being added.
        std::lock_guard lock(commandsMutex_);
        return commands_;
    }
    FolderSelection Pair() const { return {source.Path(), destination.Path(), {}, {}}; }
    // Runs Synchronize on the two folders to its end.
    void Synchronize() {
        // A failed assertion leaves only this helper: Wait is skipped, but the calling test goes
        // on.
        ASSERT_EQ(Runner().StartSynchronize(Pair()).Outcome, StartOutcome::Started);
        Runner().Wait();
        logs.Flush();
    }
    [[nodiscard]] std::string ActivityLog() { return Contents(logs.ActivityLogPath()); }
    [[nodiscard]] std::string ErrorLog() { return Contents(logs.ErrorLogPath()); }

    testing::TempFolder storage;
    // Declared after storage, whose path it needs, and so destroyed before that folder goes.
    RunLogs logs{storage.Path()};
    RecordingOwner owner;
    JobSteps steps = StandardJobSteps();

private:
    std::mutex commandsMutex_;
    std::vector<std::vector<std::string>> commands_;
    // Declared last so that it is destroyed first, while the mutex, the command list, the owner
    // and the logs still exist.
    std::unique_ptr<JobRunner> runner_;
};

}  // namespace vantro::synctest
