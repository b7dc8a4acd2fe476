#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>
#include <thread>

#include "engine/log_sink.h"

namespace vantro {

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

    [[nodiscard]] const std::string& LogFolder() const { return logFolder_; }
    [[nodiscard]] std::string ActivityLogPath() const;
    [[nodiscard]] std::string ErrorLogPath() const;

    // Creates the log folder and the folders above it (an existing folder is fine).
    void CreateLogFolder() const;
    // Archives or discards the previous logs and writes the run's time stamp line to both.
    void BeginRunLogs(std::time_t now);
    void WriteLogEntry(std::string_view text, LogTarget target) override;
    // The error-log entries (errors and warnings) of the current run, since BeginRunLogs; counted
    // also while logging is switched off, so the window can still say how many there were.
    [[nodiscard]] int ProblemEntries() const { return problemEntries_.load(); }
    // Everything written so far reaches the files, and they are closed: the log commands may view,
    // move or delete them between runs. The next entry opens them again.
    void Flush();

    RunLogs(const RunLogs&) = delete;
    RunLogs& operator=(const RunLogs&) = delete;

private:
    std::atomic<int> problemEntries_{0};
    [[nodiscard]] std::FILE* OpenLocked(LogTarget target);
    void FlushLocked();
    void CloseLocked();
    void MarkDirtyLocked();
    void FlushInBackground();
    void RemoveOldArchivesLocked(std::string_view logName) const;

    std::string logFolder_;
    std::mutex mutex_;
    std::FILE* activity_ = nullptr;
    std::FILE* error_ = nullptr;
    bool dirty_ = false;
    bool stopping_ = false;
    std::chrono::steady_clock::time_point dirtySince_;
    std::condition_variable wake_;
    std::thread flusher_;
};

}  // namespace vantro
