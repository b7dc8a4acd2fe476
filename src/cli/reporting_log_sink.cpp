#include "cli/reporting_log_sink.h"

#include "cli/terminal_text.h"

namespace vantro::cli {

std::string_view ReportingLogSink::Show(std::string_view text, LogTarget target) {
    if (target == LogTarget::Activity || (target == LogTarget::Warning && !showWarnings_)) return {};
    while (!text.empty() && (text.front() == '\r' || text.front() == '\n')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.remove_suffix(1);
    if (text.empty()) return {};
    ++errors_;
    screen_.PrintError(PrintableText(text));
    return text;
}

void ReportingLogSink::WriteLogEntry(std::string_view text, LogTarget target) {
    logs_.WriteLogEntry(text, target);
    const std::string_view shown = Show(text, target);
    if (json_ != nullptr && target == LogTarget::Error && !shown.empty())
        json_->PrintError(shown, PathInMessage(shown));
}

void ReportingLogSink::WriteEntryFailure(std::string_view text) {
    logs_.WriteEntryFailure(text);
    static_cast<void>(Show(text, LogTarget::Error));
}

}  // namespace vantro::cli
