#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/log_sink.h"
#include "engine/run_failure.h"
#include "support/layer_names.h"

namespace vantro::testing {

struct LogEntry {
    std::string Text;
    LogTarget Target;
};

// A log sink that keeps every entry in order instead of writing files.
class RecordingLog final : public LogSink {
public:
    void WriteLogEntry(std::string_view text, LogTarget target) override;
    // Kept as values too, then written as their lines.
    void WriteFailure(const RunFailure& failure) override;
    void WriteEntryFailure(const RunFailure& failure) override;

    [[nodiscard]] std::vector<LogEntry> Entries() const;
    [[nodiscard]] std::vector<std::string> Entries(LogTarget target) const;
    // The bytes the log file would hold: each entry followed by CR LF.
    [[nodiscard]] std::string FileText(LogTarget target) const;
    // That file split at each CR LF, as an editor shows its lines.
    [[nodiscard]] std::vector<std::string> FileLines(LogTarget target) const;
    // The failures, refusals and warnings handed over as values, entries' failures among them.
    [[nodiscard]] std::vector<RunFailure> Failures() const;
    void Clear();

private:
    mutable std::mutex mutex_;
    std::vector<LogEntry> entries_;
    std::vector<RunFailure> failures_;
};

// A file's text split at each CR LF; the text after the last CR LF is a line only when not empty.
[[nodiscard]] std::vector<std::string> SplitCrLfLines(std::string_view text);

}  // namespace vantro::testing
