#pragma once

#include "engine/layer_names.h"

// run builds on fs, engine, sync, store (base is the root namespace, seen everywhere): their names read
// unqualified in run's code. tools/check-layers.sh keeps this list to layers below.
namespace vantro::fs {}
namespace vantro::sync {}
namespace vantro::store {}

namespace vantro::run {
using namespace vantro::fs;
using namespace vantro::engine;
using namespace vantro::sync;
using namespace vantro::store;
}  // namespace vantro::run
