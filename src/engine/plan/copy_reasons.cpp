#include "engine/plan/copy_reasons.h"

namespace vantro::engine::plan {

void CopyReasons::Reset(std::size_t rows) {
    const std::lock_guard lock(mutex_);
    reasons_.assign(rows, CopyReason::None);
}

void CopyReasons::Set(std::size_t row, CopyReason reason) {
    const std::lock_guard lock(mutex_);
    if (row < reasons_.size()) reasons_[row] = reason;
}

CopyReason CopyReasons::Get(std::size_t row) const {
    const std::lock_guard lock(mutex_);
    return row < reasons_.size() ? reasons_[row] : CopyReason::None;
}

}  // namespace vantro::engine::plan
