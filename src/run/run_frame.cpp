#include "run/run_frame.h"
#include "run/layer_names.h"

namespace vantro::run {

RunFrame::RunFrame(RunState& state, PairPlan& plan, RunLogs& logs, RunHost& host)
    : state_(state), plan_(plan), logs_(logs), host_(host) {}

RunFrame::~RunFrame() {
    End();
    Join();
}

void RunFrame::Begin(PairJob job, std::time_t now, std::chrono::milliseconds tick) {
    Join();  // the previous run's clock is at its last instructions
    state_.StopFlag.store(false);
    logs_.BeginRunLogs(now);
    state_.RunStartTime.store(static_cast<std::int64_t>(now));
    if (job == PairJob::Execute || job == PairJob::Synchronize) {
        state_.NotCopiedCount.store(0);
        state_.NotDeletedCount.store(0);
    }
    // What a comparison held back belongs to its catalogues: an Execute reports what came before it.
    if (job != PairJob::Execute) plan_.ClearHeldBack();
    state_.GuardRefused.store(false);
    state_.GuessedTimeKeepingSaid.store(false);
    {
        const std::lock_guard lock(clockMutex_);
        ended_ = false;
    }
    clock_ = std::thread([this, tick] { RunClock(tick); });
}

void RunFrame::End() {
    state_.StopFlag.store(true);
    {
        // Under the clock's lock, so the clock cannot miss the wake-up between its test and its wait.
        const std::lock_guard lock(clockMutex_);
        ended_ = true;
    }
    clockWake_.notify_all();
}

void RunFrame::Join() {
    if (!clock_.joinable()) return;
    if (clock_.get_id() == std::this_thread::get_id()) {
        clock_.detach();
    } else {
        clock_.join();
    }
}

void RunFrame::RunClock(std::chrono::milliseconds tick) {
    // The first refresh comes at once, even when a short run has already ended by now.
    do {
        // Not under the lock: the host may hand the text to its own thread and wait for it.
        host_.SetElapsedText(state_.ElapsedText());
        std::unique_lock lock(clockMutex_);
        clockWake_.wait_for(lock, tick, [this] { return state_.Stopped() || ended_; });
    } while (!state_.Stopped());
}

}  // namespace vantro::run
