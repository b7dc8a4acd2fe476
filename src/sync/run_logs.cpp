#include "sync/run_logs.h"

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <utility>
#include <vector>

#include "fs/tree_access.h"
#include "sync/file_operations.h"

namespace vantro {

namespace {

constexpr std::string_view kActivityLogName = "VantroLog";
constexpr std::string_view kErrorLogName = "VantroErrorLog";
constexpr std::size_t kBufferBytes = std::size_t{64} * 1024;
// Entries reach the file within this time of being written (the promise is a second).
constexpr auto kFlushDelay = std::chrono::milliseconds(400);

// Never replaces an existing archive: a second run within the same second keeps the first archive.
void ArchiveWithoutReplacing(const std::string& from, const std::string& to) {
    static_cast<void>(RenameFile(from, to));
}

}  // namespace

RunLogs::RunLogs(std::string storageFolder) : logFolder_(std::move(storageFolder) + "/" + "Vantro_Log/") {}

RunLogs::~RunLogs() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (flusher_.joinable()) flusher_.join();
    std::lock_guard lock(mutex_);
    CloseLocked();
}

std::string RunLogs::ActivityLogPath() const {
    return logFolder_ + std::string(kActivityLogName) + ".txt";
}

std::string RunLogs::ErrorLogPath() const {
    return logFolder_ + std::string(kErrorLogName) + ".txt";
}

void RunLogs::CreateLogFolder() const {
    // The per-user state folder may not exist yet on a fresh system.
    CreateFolderChain(logFolder_);
}

// The archives are named logName_YYYYMMDDhhmmss.txt, so their names sort by age; anything else in
// the folder is left alone.
void RunLogs::RemoveOldArchivesLocked(std::string_view logName) const {
    const int keep = ArchiveKeep.load();
    if (keep <= 0) return;
    const std::string prefix = std::string(logName) + "_";
    std::vector<std::string> archives;
    const Result<fs::FolderHandle> folder = fs::OpenRoot(logFolder_, fs::FolderUse::List);
    if (!folder) return;
    static_cast<void>(fs::ListFolder(
        folder.Value(),
        [&](const fs::ListedEntry& entry) {
            const std::string_view name(entry.Name, entry.NameLength);
            if (name.size() != prefix.size() + 14 + 4 || !name.starts_with(prefix) || !name.ends_with(".txt")) return;
            const std::string_view stamp = name.substr(prefix.size(), 14);
            if (std::all_of(stamp.begin(), stamp.end(), [](char c) { return c >= '0' && c <= '9'; }))
                archives.emplace_back(name);
        },
        logFolder_));
    if (archives.size() <= static_cast<std::size_t>(keep)) return;
    std::sort(archives.begin(), archives.end());
    for (std::size_t index = 0; index + static_cast<std::size_t>(keep) < archives.size(); ++index)
        static_cast<void>(DeleteFileDirect(logFolder_ + archives[index]));
}

void RunLogs::BeginRunLogs(std::time_t now) {
    std::tm local{};
    ::localtime_r(&now, &local);
    const int year = local.tm_year + 1900;
    const int month = local.tm_mon + 1;
    {
        std::lock_guard lock(mutex_);
        CloseLocked();
        // The folder may have been removed since start-up; without it every entry would be lost. Only
        // its last level: a storage folder that has gone stays gone.
        MakeOneFolder(logFolder_);
        const std::pair<std::string_view, std::string> logs[] = {{kActivityLogName, ActivityLogPath()},
                                                                 {kErrorLogName, ErrorLogPath()}};
        for (const auto& [name, path] : logs) {
            if (ArchiveLog.load() && FileExists(path)) {
                ArchiveWithoutReplacing(
                    path, fmt::format("{}{}_{:04}{:02}{:02}{:02}{:02}{:02}{}", logFolder_, name, year, month,
                                      local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, ".txt"));
                RemoveOldArchivesLocked(name);
            }
            static_cast<void>(DeleteFileDirect(path));
        }
    }
    const std::string stamp = fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}\r\n", year, month, local.tm_mday,
                                          local.tm_hour, local.tm_min, local.tm_sec);
    WriteLogEntry(stamp, LogTarget::Activity);
    WriteLogEntry(stamp, LogTarget::Error);
    // The stamp is no problem.
    problemEntries_.store(0);
}

void RunLogs::WriteLogEntry(std::string_view text, LogTarget target) {
    if (target != LogTarget::Activity) problemEntries_.fetch_add(1);
    if (!EnableLog.load(std::memory_order_relaxed)) return;
    std::lock_guard lock(mutex_);
    std::FILE* file = OpenLocked(target);
    if (file == nullptr) return;  // the entry is lost, silently; the next one tries again
    (void)std::fwrite(text.data(), 1, text.size(), file);
    (void)std::fwrite("\r\n", 1, 2, file);
    MarkDirtyLocked();
}

void RunLogs::Flush() {
    std::lock_guard lock(mutex_);
    CloseLocked();
}

std::FILE* RunLogs::OpenLocked(LogTarget target) {
    std::FILE*& file = target == LogTarget::Activity ? activity_ : error_;
    if (file != nullptr) return file;
    const std::string path = target == LogTarget::Activity ? ActivityLogPath() : ErrorLogPath();
    // "e": the programs a run starts (the shutdown command, an editor) must not inherit the logs.
    file = std::fopen(path.c_str(), "abe");
    if (file != nullptr) (void)std::setvbuf(file, nullptr, _IOFBF, kBufferBytes);
    return file;
}

void RunLogs::FlushLocked() {
    if (activity_ != nullptr) (void)std::fflush(activity_);
    if (error_ != nullptr) (void)std::fflush(error_);
    dirty_ = false;
}

void RunLogs::CloseLocked() {
    if (activity_ != nullptr) (void)std::fclose(activity_);
    if (error_ != nullptr) (void)std::fclose(error_);
    activity_ = nullptr;
    error_ = nullptr;
    dirty_ = false;
}

void RunLogs::MarkDirtyLocked() {
    if (dirty_) return;
    dirty_ = true;
    dirtySince_ = std::chrono::steady_clock::now();
    if (!flusher_.joinable()) flusher_ = std::thread([this] { FlushInBackground(); });
    wake_.notify_one();
}

void RunLogs::FlushInBackground() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        if (!dirty_) {
            wake_.wait(lock, [this] { return dirty_ || stopping_; });
            continue;
        }
        const auto deadline = dirtySince_ + kFlushDelay;
        if (wake_.wait_until(lock, deadline, [this] { return stopping_; })) break;
        if (dirty_ && std::chrono::steady_clock::now() >= dirtySince_ + kFlushDelay) FlushLocked();
    }
}

}  // namespace vantro
