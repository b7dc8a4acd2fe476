#pragma once

#include <atomic>
#include <csignal>

namespace vantro::cli {

// Ctrl-C (SIGINT), SIGTERM and SIGHUP ask the run to stop: the handler only stores into the run's
// atomic stop flag, which is safe in a signal handler, and the loops end at their next test. The
// handlers reset themselves, so a second Ctrl-C ends the program at once the ordinary way.
class SignalStop {
public:
    explicit SignalStop(std::atomic<bool>& stopFlag);
    ~SignalStop();
    SignalStop(const SignalStop&) = delete;
    SignalStop& operator=(const SignalStop&) = delete;

    // A stop signal has arrived since the handlers were installed.
    [[nodiscard]] static bool Interrupted();

private:
    struct sigaction previousInterrupt_ {};
    struct sigaction previousTerminate_ {};
    struct sigaction previousHangUp_ {};
};

}  // namespace vantro::cli
