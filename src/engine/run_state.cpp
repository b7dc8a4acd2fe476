/*
 * Guards the status prefix with a mutex and turns the time since the run's start into clock text.
 */
#include "engine/run_state.h"

#include <utility>

#include <fmt/format.h>

#include <chrono>

namespace vantro::engine {

void RunState::SetStatusPrefix(std::string prefix) {
    std::lock_guard lock(prefixMutex_);
    statusPrefix_ = std::move(prefix);
}

std::string RunState::StatusPrefix() const {
    std::lock_guard lock(prefixMutex_);
    return statusPrefix_;
}

std::string RunState::ElapsedText() const {
    const auto now =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    // The qualifier is needed: unqualified, the name would find this member, which takes no
    // arguments.
    return engine::ElapsedText(RunStartTime.load(), now);
}

std::string ElapsedText(std::int64_t startSeconds, std::int64_t nowSeconds) {
    std::int64_t elapsed = nowSeconds - startSeconds;
    if (elapsed < 0) elapsed = 0;  // the clock was set back during the run
    // Whole days drop out: 90061 seconds are 25 hours, 1 minute and 1 second, shown as "01:01:01".
    const auto hours = (elapsed / 3600) % 24;
    const auto minutes = (elapsed / 60) % 60;
    const auto seconds = elapsed % 60;
    return fmt::format("{:02}:{:02}:{:02}", hours, minutes, seconds);
}

}  // namespace vantro::engine
