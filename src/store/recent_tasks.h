#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace vantro::store {

enum class RecentPosition { Top, End };

// The "Recent" submenu's entries, most recent first, and its Deactivate switch. Only existing task
// files are taken; the same path (compared exactly) is never listed twice.
class RecentTasks {
public:
    static constexpr std::size_t kLimit = 15;
    // Command of the entry at position 0; the entry at p carries kFirstCommand + p.
    static constexpr int kFirstCommand = 57616;

    // Adds nothing while deactivated or when the path is not an existing file (a folder is not).
    // Returns whether the list changed.
    bool AddRecent(const std::string& path, RecentPosition position);
    void Clear() { entries_.clear(); }

    [[nodiscard]] const std::vector<std::string>& Entries() const { return entries_; }
    [[nodiscard]] bool Deactivated() const { return deactivated_; }
    void SetDeactivated(bool deactivated) { deactivated_ = deactivated; }
    void ToggleDeactivated() { deactivated_ = !deactivated_; }

    bool operator==(const RecentTasks&) const = default;

private:
    std::vector<std::string> entries_;
    bool deactivated_ = false;
};

}  // namespace vantro::store
