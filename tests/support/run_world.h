#pragma once

#include <gtest/gtest.h>

#include "engine/folder_catalogue.h"
#include "engine/job_context.h"
#include "engine/plan/pair_plan.h"
#include "engine/run_state.h"
#include "engine/sync_settings.h"
#include "support/layer_names.h"
#include "support/recording_host.h"
#include "support/recording_log.h"
#include "support/temp_folder.h"
#include "support/text_overrides.h"

namespace vantro::testing {

// Everything one run borrows, built fresh: two temporary roots, default settings, empty catalogues, a
// run state, and a recording screen, English texts (overridable) and a recording log.
struct RunWorld {
    RunWorld() = default;
    RunWorld(const RunWorld&) = delete;
    RunWorld& operator=(const RunWorld&) = delete;

    [[nodiscard]] JobContext Job() { return Job(host, texts, log); }
    // The same world seen through another screen, texts or log, for a case that needs its own.
    [[nodiscard]] JobContext Job(RunHost& otherHost, const TextLookup& otherTexts, LogSink& otherLog) {
        return {settings, sourceRows, destinationRows, state, otherHost, otherTexts, otherLog};
    }

    TempFolder source;
    TempFolder destination;
    SyncSettings settings;
    FolderCatalogue sourceRows;
    FolderCatalogue destinationRows;
    RunState state;
    PairPlan plan;
    RecordingHost host;
    TextOverrides texts;
    RecordingLog log;
};

// A test whose members are one run's world.
class RunWorldTest : public ::testing::Test, public RunWorld {};

}  // namespace vantro::testing
