#pragma once

#include "engine/folder_catalogue.h"
#include "engine/layer_names.h"
#include "engine/log_sink.h"
#include "engine/run_host.h"
#include "engine/run_state.h"
#include "engine/sync_settings.h"
#include "engine/text_lookup.h"

namespace vantro::engine {

// Everything one run's steps work on. The window (or vantro-cli) owns each piece; a run borrows them.
// The settings the scan and the planner read do not change while a run is active.
struct JobContext {
    const SyncSettings& Settings;
    FolderCatalogue& Source;
    FolderCatalogue& Destination;
    RunState& State;
    RunHost& Host;
    const TextLookup& Texts;
    LogSink& Log;
};

}  // namespace vantro::engine
