#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/log_sink.h"
#include "sync/layer_names.h"

namespace vantro::sync {

// One archived log in the log folder: "VantroLog_20240501100000.txt", or with a number when its
// second was taken already, "VantroLog_20240501100000 (2).txt".
struct LogArchive {
    std::string Name;
    std::string_view Log;  // the log it archives: "VantroLog" or "VantroErrorLog"
    std::string Stamp;     // the 14 digits
    unsigned Number = 1;   // 1 without a number
    std::uint64_t Bytes = 0;
};

// The archive's file name for a log, a stamp and a number (1 gives none).
[[nodiscard]] std::string ArchiveName(std::string_view log, std::string_view stamp, unsigned number);
// The archive a file name is, or nothing for any other file (it is never removed).
[[nodiscard]] std::optional<LogArchive> ParseArchiveName(std::string_view name);
// Which archives go, oldest first: of each log beyond the newest `keep` (0 keeps any number), then,
// oldest first over both logs, while all together hold more than maxBytes (0: no limit). The newest
// archive of each log stays whatever its size: it holds the run just before this one.
[[nodiscard]] std::vector<std::string> ArchivesToRemove(std::vector<LogArchive> archives, int keep,
                                                        std::uint64_t maxBytes);

// The activity log and the error log of the runs, in storage folder + "/" + "Vantro_Log/".
// EnableLog and ArchiveLog are the host's switches; the writer reads them at each entry and run start.
// Entries are bytes (UTF-8 as given), each followed by CR LF. The files stay open during a run with a
// buffer; a background flush brings every entry to disk within a second, and Flush() at once.
class RunLogs final : public LogSink {
public:
    explicit RunLogs(std::string storageFolder);
    ~RunLogs() override;

    std::atomic<bool> EnableLog{true};
    std::atomic<bool> ArchiveLog{true};
    // Archives of each log kept when a new one is made, the newest; 0 keeps all.
    std::atomic<int> ArchiveKeep{30};
    // The most all archives together may hold, in MiB (oldest go first); 0 or less: no limit.
    std::atomic<int> ArchiveMaxMB{1024};

    [[nodiscard]] const std::string& LogFolder() const { return logFolder_; }
    [[nodiscard]] std::string ActivityLogPath() const;
    [[nodiscard]] std::string ErrorLogPath() const;

    // Creates the log folder and the folders above it (an existing folder is fine).
    void CreateLogFolder() const;
    // Archives or discards the previous logs and writes the run's time stamp line to both.
    void BeginRunLogs(std::time_t now);
    // Names in an entry are written as PrintableText shows them; a heading is written as given.
    void WriteLogEntry(std::string_view text, LogTarget target) override;
    void WriteLogHeading(std::string_view text, LogTarget target) override;
    // The error-log entries (errors and warnings) of the current run, since BeginRunLogs; counted
    // also while logging is switched off, so the window can still say how many there were.
    [[nodiscard]] int ProblemEntries() const { return problemEntries_.load(); }
    // Everything written so far reaches the files, and they are closed: the log commands may view,
    // move or delete them between runs. The next entry opens them again.
    void Flush();

    RunLogs(const RunLogs&) = delete;
    RunLogs& operator=(const RunLogs&) = delete;

private:
    void WriteLocked(std::string_view text, LogTarget target);
    std::atomic<int> problemEntries_{0};
    [[nodiscard]] std::FILE* OpenLocked(LogTarget target);
    void FlushLocked();
    void CloseLocked();
    void MarkDirtyLocked();
    void FlushInBackground();
    void ArchiveLocked(std::string_view logName, const std::string& path, std::string_view stamp) const;
    void RemoveOldArchivesLocked() const;

    std::string logFolder_;
    std::mutex mutex_;
    std::FILE* activity_ = nullptr;
    std::FILE* error_ = nullptr;
    std::string escaped_;  // the last escaped entry, reused
    bool dirty_ = false;
    bool stopping_ = false;
    std::chrono::steady_clock::time_point dirtySince_;
    std::condition_variable wake_;
    std::thread flusher_;
};

}  // namespace vantro::sync
