#include "cli/reporting_log_sink.h"

#include "cli/terminal_text.h"
#include "engine/run_failure.h"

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

std::string_view ReportingLogSink::ForObjects(std::string_view text, LogTarget target) {
    // The object stream is a script's whole view of the run: a warning is told there, quiet or not.
    return target == LogTarget::Activity ? std::string_view() : Trimmed(text);
}

// A text the program wrote without a value (a notice of its own) names no entry of the trees.
void ReportingLogSink::WriteLogEntry(std::string_view text, LogTarget target) {
    logs_.WriteLogEntry(text, target);
    static_cast<void>(Show(text, target));
    const std::string_view said = ForObjects(text, target);
    if (json_ == nullptr || said.empty()) return;
    if (target == LogTarget::Error)
        json_->PrintError(said, {});
    else
        json_->PrintWarning(said, {});
}

void ReportingLogSink::WriteFailure(const RunFailure& failure) {
    logs_.WriteFailure(failure);
    const std::string line = FailureLine(failure);
    const LogTarget target = FailureTarget(failure);
    static_cast<void>(Show(line, target));
    const std::string_view said = ForObjects(line, target);
    if (json_ != nullptr && !said.empty()) json_->PrintFailure(failure, said);
}

void ReportingLogSink::WriteEntryFailure(const RunFailure& failure) {
    logs_.WriteEntryFailure(failure);
    static_cast<void>(Show(FailureLine(failure), LogTarget::Error));
}

}  // namespace vantro::cli
