/*
 * Holds copy reasons by row path behind one mutex; the caller's mark outranks the map, so an
 * unmarked row reads None even while a reason is stored.
 */
#include "engine/plan/copy_reasons.h"

namespace vantro::engine::plan {

void CopyReasons::Clear() {
    const std::lock_guard lock(mutex_);
    reasons_.clear();
}

void CopyReasons::Set(std::string_view path, CopyReason reason) {
    // Returning here leaves an earlier reason for the path in place; only Clear removes entries.
    if (reason == CopyReason::None || reason == CopyReason::Missing) return;
    const std::lock_guard lock(mutex_);
    reasons_.insert_or_assign(std::string(path), reason);
}

CopyReason CopyReasons::Of(std::string_view path, bool marked) const {
    if (!marked) return CopyReason::None;
    const std::lock_guard lock(mutex_);
    const auto found = reasons_.find(path);
    return found == reasons_.end() ? CopyReason::Missing : found->second;
}

}  // namespace vantro::engine::plan
