#pragma once

#include <atomic>
#include <cstdint>
#include <ctime>
#include <mutex>
#include <string>

namespace vantro {

// What every run shares with the window. Only StopFlag is written by several threads.
struct RunState {
    // False while a run is active; set by Stop, by closing and by each worker as its last step.
    std::atomic<bool> StopFlag{true};
    std::atomic<bool> AutoExecRun{false};
    std::atomic<std::int64_t> RunStartTime{0};  // seconds since the epoch
    std::atomic<int> NotCopiedCount{0};
    std::atomic<int> NotDeletedCount{0};

    void SetStatusPrefix(std::string prefix);
    [[nodiscard]] std::string StatusPrefix() const;

    // The clock's text as of now: "%02d:%02d:%02d", hours counting 00 to 23 and round again.
    [[nodiscard]] std::string ElapsedText() const;
    void RequestStop() { StopFlag.store(true); }
    [[nodiscard]] bool Stopped() const { return StopFlag.load(std::memory_order_relaxed); }

private:
    mutable std::mutex prefixMutex_;
    std::string statusPrefix_;
};

[[nodiscard]] std::string ElapsedText(std::int64_t startSeconds, std::int64_t nowSeconds);

}  // namespace vantro
