/*
 * Keeps notes by source path in an ordered map, with every method taking the mutex.
 */
#include "engine/case_notes.h"

#include <utility>

namespace vantro {

void CaseNotes::Clear() {
    const std::lock_guard lock(mutex_);
    notes_.clear();
}

void CaseNotes::Add(std::string sourcePath, CaseNote note) {
    const std::lock_guard lock(mutex_);
    // A second note for the same path replaces the first.
    notes_.insert_or_assign(std::move(sourcePath), std::move(note));
}

std::optional<CaseNote> CaseNotes::Find(std::string_view sourcePath) const {
    const std::lock_guard lock(mutex_);
    if (notes_.empty()) return std::nullopt;
    const auto found = notes_.find(sourcePath);
    if (found == notes_.end()) return std::nullopt;
    // This is a copy, so it stays valid once the lock is released and the map changes.
    return found->second;
}

bool CaseNotes::Empty() const {
    const std::lock_guard lock(mutex_);
    return notes_.empty();
}

}  // namespace vantro
