/*
 * Keeps log entries and failures in two vectors behind one mutex and hands tests copies, so a
 * reader never holds a reference into a vector that another thread is growing. Both failure calls
 * store the value, release the lock and then call the base class. The file views are rebuilt from
 * the stored entries on request.
 */
#include "support/recording_log.h"

namespace vantro::testing {

void RecordingLog::WriteLogEntry(std::string_view text, LogTarget target) {
    std::lock_guard lock(mutex_);
    entries_.push_back({std::string(text), target});
}

void RecordingLog::WriteFailure(const RunFailure& failure) {
    {
        // The inner scope ends the lock before the base call: a base that logs through
        // WriteLogEntry would otherwise lock this non-recursive mutex twice.
        std::lock_guard lock(mutex_);
        failures_.push_back(failure);
    }
    LogSink::WriteFailure(failure);
}

void RecordingLog::WriteEntryFailure(const RunFailure& failure) {
    {
        std::lock_guard lock(mutex_);
        failures_.push_back(failure);
    }
    LogSink::WriteEntryFailure(failure);
}

std::vector<RunFailure> RecordingLog::Failures() const {
    std::lock_guard lock(mutex_);
    return failures_;
}

std::vector<LogEntry> RecordingLog::Entries() const {
    std::lock_guard lock(mutex_);
    return entries_;
}

std::vector<std::string> RecordingLog::Entries(LogTarget target) const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> texts;
    for (const LogEntry& entry : entries_)
        if (entry.Target == target) texts.push_back(entry.Text);
    return texts;
}

std::string RecordingLog::FileText(LogTarget target) const {
    std::string text;
    for (const std::string& entry : Entries(target)) text.append(entry).append("\r\n");
    return text;
}

std::vector<std::string> RecordingLog::FileLines(LogTarget target) const {
    return SplitCrLfLines(FileText(target));
}

void RecordingLog::Clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
    failures_.clear();
}

// An empty line between two CR LF pairs is kept: "a\r\n\r\nb" gives "a", "" and "b", while "a\r\n"
// gives "a" alone.
std::vector<std::string> SplitCrLfLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        if (end == std::string_view::npos) {
            lines.emplace_back(text.substr(start));
            break;
        }
        lines.emplace_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

}  // namespace vantro::testing
