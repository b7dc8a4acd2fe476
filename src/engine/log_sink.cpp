/*
 * Formats failures as one-line entries for WriteLogEntry; only WriteFailure lets the failure
 * choose its target, entry failures always going to Error.
 */
#include "engine/log_sink.h"

#include "engine/layer_names.h"
#include "engine/run_failure.h"

namespace vantro::engine {

void LogSink::WriteFailure(const RunFailure& failure) {
    WriteLogEntry(FailureLine(failure), FailureTarget(failure));
}

void LogSink::WriteEntryFailure(const RunFailure& failure) {
    WriteLogEntry(FailureLine(failure), LogTarget::Error);
}

}  // namespace vantro::engine
