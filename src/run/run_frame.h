#pragma once

#include <chrono>
#include <condition_variable>
#include <ctime>
#include <mutex>
#include <thread>

#include "engine/plan/pair_plan.h"
#include "engine/run_host.h"
#include "engine/run_state.h"
#include "run/layer_names.h"
#include "run/pair_pipeline.h"
#include "sync/run_logs.h"

namespace vantro::run {

// The framing of every run, the window's and vantro-cli's alike (each pair's roots are the pipeline's
// to open and close). Begin: the stop flag cleared, the logs begun, the clock's start taken, the counters of an
// execution reset (an Execute keeps what its plan held back, every other run counts afresh), and the
// clock started: it tells the host the elapsed time at once and then every tick until the run ends.
// End: the stop flag set and the clock told to end. Begin, Join and the destructor belong to one
// thread; End may come from another (the window's worker).
class RunFrame {
public:
    RunFrame(RunState& state, PairPlan& plan, RunLogs& logs, RunHost& host);
    // Waits for the clock of a run that ended.
    ~RunFrame();
    RunFrame(const RunFrame&) = delete;
    RunFrame& operator=(const RunFrame&) = delete;

    void Begin(PairJob job, std::time_t now, std::chrono::milliseconds tick = std::chrono::seconds(1));
    void End();
    // Returns when the clock's thread of the last run has ended.
    void Join();

private:
    void RunClock(std::chrono::milliseconds tick);

    RunState& state_;
    PairPlan& plan_;
    RunLogs& logs_;
    RunHost& host_;
    std::mutex clockMutex_;
    std::condition_variable clockWake_;
    bool ended_ = true;
    std::thread clock_;
};

}  // namespace vantro::run
