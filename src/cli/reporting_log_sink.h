#pragma once

#include <atomic>
#include <string_view>

#include "cli/json_report.h"
#include "cli/layer_names.h"
#include "cli/terminal_screen.h"
#include "engine/log_sink.h"

namespace vantro::cli {

// Hands every entry to the run's logs and shows the error-log entries on standard error as well,
// so a script sees what failed even with logging switched off. Warnings are shown unless the run is
// quiet; they stay in the error log either way. With --json the errors that are no entry's failure
// (walk errors, refusals) and the warnings are objects on standard output too.
class ReportingLogSink final : public LogSink {
public:
    ReportingLogSink(LogSink& logs, TerminalScreen& screen, bool showWarnings = true, JsonReport* json = nullptr)
        : logs_(logs), screen_(screen), showWarnings_(showWarnings), json_(json) {}

    void WriteLogEntry(std::string_view text, LogTarget target) override;
    // Its line on standard error as any entry's; --json tells it with the value's path and side.
    void WriteFailure(const RunFailure& failure) override;
    // Told on standard error and counted; --json tells it with its entry.
    void WriteEntryFailure(const RunFailure& failure) override;
    // Headings lay out the activity log; the terminal shows none of them.
    void WriteLogHeading(std::string_view text, LogTarget target) override { logs_.WriteLogHeading(text, target); }
    [[nodiscard]] int ErrorCount() const { return errors_.load(); }

private:
    // Shows an error-log entry on standard error; the trimmed text, or empty when nothing is shown.
    [[nodiscard]] std::string_view Show(std::string_view text, LogTarget target);
    // The error log's line of an entry, or empty for one the object stream does not take.
    [[nodiscard]] static std::string_view ForObjects(std::string_view text, LogTarget target);

    LogSink& logs_;
    TerminalScreen& screen_;
    bool showWarnings_;
    JsonReport* json_;
    std::atomic<int> errors_{0};
};

}  // namespace vantro::cli
