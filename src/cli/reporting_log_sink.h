#pragma once

#include <atomic>
#include <string_view>

#include "cli/terminal_screen.h"
#include "engine/log_sink.h"

namespace vantro::cli {

// Hands every entry to the run's logs and shows the error-log entries on standard error as well,
// so a script sees what failed even with logging switched off. Warnings are shown unless the run is
// quiet; they stay in the error log either way.
class ReportingLogSink final : public LogSink {
public:
    ReportingLogSink(LogSink& logs, TerminalScreen& screen, bool showWarnings = true)
        : logs_(logs), screen_(screen), showWarnings_(showWarnings) {}

    void WriteLogEntry(std::string_view text, LogTarget target) override;
    [[nodiscard]] int ErrorCount() const { return errors_.load(); }

private:
    LogSink& logs_;
    TerminalScreen& screen_;
    bool showWarnings_;
    std::atomic<int> errors_{0};
};

}  // namespace vantro::cli
