#include "cli/reporting_log_sink.h"

#include "cli/terminal_text.h"

namespace vantro::cli {

namespace {

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == '\r' || text.front() == '\n')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.remove_suffix(1);
    return text;
}

}  // namespace

std::string_view ReportingLogSink::Show(std::string_view text, LogTarget target) {
    if (target == LogTarget::Activity || (target == LogTarget::Warning && !showWarnings_)) return {};
    text = Trimmed(text);
    if (text.empty()) return {};
    if (target == LogTarget::Error) ++errors_;
    screen_.PrintError(PrintableText(text));
    return text;
}

void ReportingLogSink::WriteLogEntry(std::string_view text, LogTarget target) {
    logs_.WriteLogEntry(text, target);
    static_cast<void>(Show(text, target));
    if (json_ == nullptr || target == LogTarget::Activity) return;
    // The object stream is a script's whole view of the run: a warning is told there, quiet or not.
    const std::string_view trimmed = Trimmed(text);
    if (trimmed.empty()) return;
    if (target == LogTarget::Error)
        json_->PrintError(trimmed, PathInMessage(trimmed));
    else
        json_->PrintWarning(trimmed, PathInMessage(trimmed));
}

void ReportingLogSink::WriteEntryFailure(std::string_view text) {
    logs_.WriteEntryFailure(text);
    static_cast<void>(Show(text, LogTarget::Error));
}

}  // namespace vantro::cli
