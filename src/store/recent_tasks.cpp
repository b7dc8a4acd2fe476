/*
 * Keeps the recent-task list free of duplicates and within kLimit by removing before it inserts.
 */
#include "store/recent_tasks.h"

#include <algorithm>

#include "fs/program_paths.h"
#include "store/layer_names.h"

namespace vantro::store {

bool RecentTasks::AddRecent(const std::string& path, RecentPosition position) {
    if (deactivated_ || !IsExistingFile(path)) return false;
    if (const auto same = std::find(entries_.begin(), entries_.end(), path); same != entries_.end())
        entries_.erase(same);
    // Runs after the duplicate is gone, so re-adding a listed path to a full list of 15 pushes no
    // other entry out.
    if (entries_.size() >= kLimit) entries_.pop_back();
    if (position == RecentPosition::Top)
        entries_.insert(entries_.begin(), path);
    else
        entries_.push_back(path);
    return true;
}

}  // namespace vantro::store
