#include "engine/log_sink.h"

#include "engine/run_failure.h"

namespace vantro {

void LogSink::WriteFailure(const RunFailure& failure) {
    WriteLogEntry(FailureLine(failure), FailureTarget(failure));
}

void LogSink::WriteEntryFailure(const RunFailure& failure) {
    WriteLogEntry(FailureLine(failure), LogTarget::Error);
}

}  // namespace vantro
