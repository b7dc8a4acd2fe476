/*
 * Appends marked rows to the source or destination catalogue, then carries out the plan on the two
 * folders and reads back the log lines by target. The mark helpers touch only the catalogue, so a
 * test writes the matching files itself.
 */
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "support/layer_names.h"
#include "support/run_world.h"
#include "sync/sync_run.h"
#include "sync_tree.h"

namespace vantro::synctest {

using testing::RecordingHost;
using testing::RecordingLog;

// A source and a destination tree with hand-made catalogue rows, for carrying out a plan.
class PlanFixture : public testing::RunWorldTest {
protected:
    static constexpr std::time_t kOld = 1500000000;
    static constexpr std::time_t kNew = 1600000000;

    void Execute(PairPosition position = PairPosition::Last) {
        // Cleared on each call, so that a stop in one run does not carry over into a second one in
        // the same test.
        state.StopFlag.store(false);
        JobContext job = Job();
        ExecutePlan(job, {source.Path(), destination.Path()}, plan, position);
    }

    void MarkSource(const std::string& relative, bool folder = false) {
        // A folder row holds FOLDER where a file row holds its time.
        const std::size_t row =
            sourceRows.AppendRow(relative, folder ? "0" : "1", folder ? "FOLDER" : "2020-01-01 00:00:00");
        sourceRows.SetMarked(row, true);
    }
    void MarkDestination(const std::string& relative, bool folder = false) {
        const std::size_t row =
            destinationRows.AppendRow(relative, folder ? "0" : "1", folder ? "FOLDER" : "2020-01-01 00:00:00");
        destinationRows.SetMarked(row, true);
    }
    [[nodiscard]] std::vector<std::string> ActivityLines() const { return log.Entries(LogTarget::Activity); }
    [[nodiscard]] std::vector<std::string> ErrorLines() const { return log.Entries(LogTarget::Error); }
};

}  // namespace vantro::synctest
