/*
 * Guards a map of notes by source path with one mutex, taken inside each method, so calls may come
 * from several threads.
 */
#include "engine/plan/row_notes.h"

#include <utility>

namespace vantro::engine::plan {

void RowNotes::Clear() {
    const std::lock_guard lock(mutex_);
    notes_.clear();
}

// A second note for a path replaces the first.
void RowNotes::Add(std::string sourcePath, RowNote note) {
    const std::lock_guard lock(mutex_);
    notes_.insert_or_assign(std::move(sourcePath), std::move(note));
}

std::optional<RowNote> RowNotes::Find(std::string_view sourcePath) const {
    const std::lock_guard lock(mutex_);
    if (notes_.empty()) return std::nullopt;
    const auto found = notes_.find(sourcePath);
    if (found == notes_.end()) return std::nullopt;
    // A copy, so it outlives the lock and a later Clear.
    return found->second;
}

bool RowNotes::Empty() const {
    const std::lock_guard lock(mutex_);
    return notes_.empty();
}

}  // namespace vantro::engine::plan
