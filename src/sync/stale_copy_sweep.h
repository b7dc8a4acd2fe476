#pragma once

#include "sync/entry_place.h"

namespace vantro::sync {

// Removes one temporary copy that a killed run left behind: a file only when no process holds its
// lock (whatever process number its name carries), a link (which cannot be locked, and lives only for
// the moment between its creation and its rename) only when it has not changed for ten minutes.
// True when it was removed.
bool RemoveTemporaryLeftover(const EntryPlace& entry);

}  // namespace vantro::sync
