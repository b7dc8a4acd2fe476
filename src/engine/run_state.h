#pragma once

#include <atomic>
#include <cstdint>
#include <ctime>
#include <mutex>
#include <string>

#include "engine/layer_names.h"
#include "engine/run_roots.h"

namespace vantro::engine {

// The control of a run: the stop flag, the clock, the counters and the opened roots. What one stage
// hands to the next goes through the stages' own values (ScanReport, PairPlan). Only StopFlag is
// written by several threads.
struct RunState {
    // False while a run is active; set by Stop, by closing and by each worker as its last step.
    std::atomic<bool> StopFlag{true};
    std::atomic<bool> AutoExecRun{false};
    std::atomic<std::int64_t> RunStartTime{0};  // seconds since the epoch
    std::atomic<int> NotCopiedCount{0};
    std::atomic<int> NotDeletedCount{0};
    // Set when a guard, or trees that meet, refused the run.
    std::atomic<bool> GuardRefused{false};
    // Set once the error log said that a file system of unknown type was taken for FAT by its times.
    std::atomic<bool> GuessedTimeKeepingSaid{false};

    // The roots this run has opened: those of the pair it is carrying out.
    RunRoots Roots;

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

}  // namespace vantro::engine
