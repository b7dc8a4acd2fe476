#pragma once

#include <atomic>
#include <ctime>
#include <mutex>
#include <string>

#include "engine/log_sink.h"

namespace vantro {

// The activity log and the error log of the runs, in storage folder + "/" + "Vantro_Log/".
// EnableLog and ArchiveLog are the host's switches; the writer reads them at each entry and run start.
class RunLogs final : public LogSink {
public:
    explicit RunLogs(std::string storageFolder);
    ~RunLogs() override;

    std::atomic<bool> EnableLog{true};
    std::atomic<bool> ArchiveLog{true};

    [[nodiscard]] const std::string& LogFolder() const { return logFolder_; }
    [[nodiscard]] std::string ActivityLogPath() const;
    [[nodiscard]] std::string ErrorLogPath() const;

    // Creates the log folder (one mkdir; an existing folder is fine).
    void CreateLogFolder() const;
    // Archives or discards the previous logs and writes the run's time stamp line to both.
    void BeginRunLogs(std::time_t now);
    void WriteLogEntry(std::string_view text, LogTarget target) override;
    // Everything written so far reaches the files.
    void Flush();

private:
    std::string logFolder_;
    std::mutex mutex_;
};

}  // namespace vantro
