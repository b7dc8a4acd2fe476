/*
 * Points three stop signals at one flag for as long as a SignalStop lives, then puts the former
 * actions back. The handler's state is shared by the whole process, so two such objects must not
 * overlap.
 */
#include "cli/signal_stop.h"

namespace vantro::cli {

namespace {

static_assert(std::atomic<bool>::is_always_lock_free, "the stop flag must be usable from a signal handler");

std::atomic<bool>* gStopFlag = nullptr;
volatile std::sig_atomic_t gInterrupted = 0;

extern "C" void OnStopSignal(int) {
    gInterrupted = 1;
    if (gStopFlag != nullptr) gStopFlag->store(true);
}

void Install(int signalNumber, struct sigaction& previous) {
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a wait for an answer on the terminal returns and sees the stop.
    action.sa_flags = SA_RESETHAND;
    sigaction(signalNumber, &action, &previous);
}

}  // namespace

SignalStop::SignalStop(std::atomic<bool>& stopFlag) {
    // Both values are set before the first handler goes in, since a signal may arrive right after
    // it.
    gStopFlag = &stopFlag;
    gInterrupted = 0;
    Install(SIGINT, previousInterrupt_);
    Install(SIGTERM, previousTerminate_);
    Install(SIGHUP, previousHangUp_);
}

SignalStop::~SignalStop() {
    sigaction(SIGINT, &previousInterrupt_, nullptr);
    sigaction(SIGTERM, &previousTerminate_, nullptr);
    sigaction(SIGHUP, &previousHangUp_, nullptr);
    gStopFlag = nullptr;
}

// The answer outlives the object; the next constructor clears it.
bool SignalStop::Interrupted() {
    return gInterrupted != 0;
}

}  // namespace vantro::cli
