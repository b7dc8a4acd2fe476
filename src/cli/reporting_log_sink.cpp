#include "cli/reporting_log_sink.h"

#include "cli/terminal_text.h"

namespace vantro::cli {

void ReportingLogSink::WriteLogEntry(std::string_view text, LogTarget target) {
    logs_.WriteLogEntry(text, target);
    if (target == LogTarget::Activity || (target == LogTarget::Warning && !showWarnings_)) return;
    while (!text.empty() && (text.front() == '\r' || text.front() == '\n')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.remove_suffix(1);
    if (text.empty()) return;
    ++errors_;
    screen_.PrintError(PrintableText(text));
    // An entry's failure is told with its entry.
    if (json_ != nullptr && target == LogTarget::Error && text.find(" - FAILED to create") == std::string_view::npos &&
        text.find(" - FAILED to remove") == std::string_view::npos &&
        text.find(" - FAILED to recycle") == std::string_view::npos)
        json_->PrintError(text, PathInMessage(text));
}

}  // namespace vantro::cli
