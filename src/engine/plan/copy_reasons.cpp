#include "engine/plan/copy_reasons.h"

namespace vantro {

void CopyReasons::Clear() {
    const std::lock_guard lock(mutex_);
    reasons_.clear();
}

void CopyReasons::Set(std::string_view path, CopyReason reason) {
    const std::lock_guard lock(mutex_);
    if (reason == CopyReason::None) {
        if (const auto found = reasons_.find(path); found != reasons_.end()) reasons_.erase(found);
        return;
    }
    reasons_.insert_or_assign(std::string(path), reason);
}

CopyReason CopyReasons::Get(std::string_view path) const {
    const std::lock_guard lock(mutex_);
    const auto found = reasons_.find(path);
    return found == reasons_.end() ? CopyReason::None : found->second;
}

}  // namespace vantro
