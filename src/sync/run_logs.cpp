#include "sync/run_logs.h"

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "base/printable_text.h"
#include "fs/tree_access.h"
#include "sync/file_operations.h"

namespace vantro::sync {

namespace {

constexpr std::string_view kActivityLogName = "VantroLog";
constexpr std::string_view kErrorLogName = "VantroErrorLog";
constexpr std::size_t kBufferBytes = std::size_t{64} * 1024;
// Entries reach the file within this time of being written (the promise is a second).
constexpr auto kFlushDelay = std::chrono::milliseconds(400);

// Archives of one second beyond this many are given up (the log is then replaced, as before there
// were numbers): only a loop gone wrong makes so many.
constexpr unsigned kMostArchivesOfASecond = 1000;

bool IsDigits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// An entry as the file holds it: each tab-separated field made printable as the terminal shows it, so
// a name holding a line break, an escape sequence or invalid UTF-8 can neither forge a line nor
// disguise itself. Plain text (the common case) is written as it is.
std::string_view LogLine(std::string_view text, std::string& escaped) {
    const bool plain = std::all_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return c == '\t' || (byte >= 0x20 && byte < 0x7F && c != '\\');
    });
    if (plain) return text;
    escaped.clear();
    for (std::size_t start = 0;;) {
        const std::size_t tab = text.find('\t', start);
        escaped +=
            PrintableText(text.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
        if (tab == std::string_view::npos) break;
        escaped += '\t';
        start = tab + 1;
    }
    return escaped;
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

std::string ArchiveName(std::string_view log, std::string_view stamp, unsigned number) {
    if (number <= 1) return fmt::format("{}_{}.txt", log, stamp);
    return fmt::format("{}_{} ({}).txt", log, stamp, number);
}

std::optional<LogArchive> ParseArchiveName(std::string_view name) {
    for (const std::string_view log : {kActivityLogName, kErrorLogName}) {
        if (!name.starts_with(log) || name.size() < log.size() + 1 + 14 + 4 || name[log.size()] != '_') continue;
        std::string_view rest = name.substr(log.size() + 1);
        if (!rest.ends_with(".txt") || !IsDigits(rest.substr(0, 14))) continue;
        const std::string_view stamp = rest.substr(0, 14);
        rest = rest.substr(14, rest.size() - 14 - 4);
        unsigned number = 1;
        if (!rest.empty()) {
            // " (N)" with N from 2 on, written without leading zeros, as ArchiveName makes it.
            if (rest.size() < 4 || !rest.starts_with(" (") || !rest.ends_with(")")) continue;
            const std::string_view digits = rest.substr(2, rest.size() - 3);
            if (!IsDigits(digits) || digits.size() > 6 || digits.front() == '0') continue;
            number = static_cast<unsigned>(std::stoul(std::string(digits)));
            if (number < 2) continue;
        }
        return LogArchive{std::string(name), log, std::string(stamp), number, 0};
    }
    return std::nullopt;
}

std::vector<std::string> ArchivesToRemove(std::vector<LogArchive> archives, int keep, std::uint64_t maxBytes) {
    // Oldest first: by time stamp, then by the number within the second.
    std::sort(archives.begin(), archives.end(), [](const LogArchive& a, const LogArchive& b) {
        return std::tie(a.Stamp, a.Number, a.Log) < std::tie(b.Stamp, b.Number, b.Log);
    });
    std::vector<bool> removed(archives.size(), false);
    std::vector<std::string> names;
    const auto remove = [&](std::size_t index) {
        removed[index] = true;
        names.push_back(archives[index].Name);
    };
    for (const std::string_view log : {kActivityLogName, kErrorLogName}) {
        const auto count = static_cast<std::size_t>(
            std::count_if(archives.begin(), archives.end(), [&](const LogArchive& a) { return a.Log == log; }));
        if (keep <= 0 || count <= static_cast<std::size_t>(keep)) continue;
        std::size_t beyond = count - static_cast<std::size_t>(keep);
        for (std::size_t index = 0; index < archives.size() && beyond > 0; ++index) {
            if (archives[index].Log != log) continue;
            remove(index);
            --beyond;
        }
    }
    if (maxBytes == 0) return names;
    std::uint64_t total = 0;
    for (std::size_t index = 0; index < archives.size(); ++index)
        if (!removed[index]) total += archives[index].Bytes;
    const auto newestOfItsLog = [&](std::size_t index) {
        for (std::size_t later = index + 1; later < archives.size(); ++later)
            if (archives[later].Log == archives[index].Log) return false;
        return true;
    };
    for (std::size_t index = 0; index < archives.size() && total > maxBytes; ++index) {
        if (removed[index] || newestOfItsLog(index)) continue;
        total -= archives[index].Bytes;
        remove(index);
    }
    return names;
}

// A run within the second of the one before still keeps that one's log: the archive takes the next
// free number instead of replacing (or losing) anything.
void RunLogs::ArchiveLocked(std::string_view logName, const std::string& path, std::string_view stamp) const {
    for (unsigned number = 1; number <= kMostArchivesOfASecond; ++number) {
        const Status renamed = RenameFile(path, logFolder_ + ArchiveName(logName, stamp, number));
        if (renamed || renamed.Error().Code != EEXIST) return;
    }
}

// Only files named as archives count; anything else in the folder is left alone.
void RunLogs::RemoveOldArchivesLocked() const {
    const int keep = ArchiveKeep.load();
    const int maxMB = ArchiveMaxMB.load();
    const std::uint64_t maxBytes = maxMB > 0 ? static_cast<std::uint64_t>(maxMB) * 1024 * 1024 : 0;
    if (keep <= 0 && maxBytes == 0) return;
    const Result<fs::FolderHandle> folder = fs::OpenRoot(logFolder_, fs::FolderUse::List);
    if (!folder) return;
    std::vector<LogArchive> archives;
    static_cast<void>(fs::ListFolder(
        folder.Value(),
        [&](const fs::ListedEntry& entry) {
            if (auto archive = ParseArchiveName(std::string_view(entry.Name, entry.NameLength)))
                archives.push_back(std::move(*archive));
        },
        logFolder_));
    // Only files: a folder or link of an archive's name is neither counted nor removed.
    std::erase_if(archives, [&](LogArchive& archive) {
        const Result<EntryInfo> info = fs::LookAt(folder.Value(), archive.Name, logFolder_ + archive.Name);
        if (!info || info.Value().Kind != EntryKind::File) return true;
        archive.Bytes = static_cast<std::uint64_t>(std::max<std::int64_t>(info.Value().Size, 0));
        return false;
    });
    for (const std::string& name : ArchivesToRemove(std::move(archives), keep, maxBytes))
        static_cast<void>(DeleteFileDirect(logFolder_ + name));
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
        const std::string archiveStamp = fmt::format("{:04}{:02}{:02}{:02}{:02}{:02}", year, month, local.tm_mday,
                                                     local.tm_hour, local.tm_min, local.tm_sec);
        bool archived = false;
        for (const auto& [name, path] : logs) {
            if (ArchiveLog.load() && FileExists(path)) {
                ArchiveLocked(name, path, archiveStamp);
                archived = true;
            }
            static_cast<void>(DeleteFileDirect(path));
        }
        if (archived) RemoveOldArchivesLocked();
    }
    const std::string stamp = fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}\r\n", year, month, local.tm_mday,
                                          local.tm_hour, local.tm_min, local.tm_sec);
    WriteLogHeading(stamp, LogTarget::Activity);
    WriteLogHeading(stamp, LogTarget::Error);
    // The stamp is no problem.
    problemEntries_.store(0);
}

void RunLogs::WriteLogEntry(std::string_view text, LogTarget target) {
    if (target != LogTarget::Activity) problemEntries_.fetch_add(1);
    if (!EnableLog.load(std::memory_order_relaxed)) return;
    std::lock_guard lock(mutex_);
    WriteLocked(LogLine(text, escaped_), target);
}

void RunLogs::WriteLogHeading(std::string_view text, LogTarget target) {
    if (!EnableLog.load(std::memory_order_relaxed)) return;
    std::lock_guard lock(mutex_);
    WriteLocked(text, target);
}

void RunLogs::WriteLocked(std::string_view text, LogTarget target) {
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

}  // namespace vantro::sync
