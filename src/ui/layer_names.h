#pragma once

#include "engine/layer_names.h"

// ui builds on fs, engine, sync and store (base is the root namespace, seen everywhere): their names read
// unqualified in ui's code. tools/check-layers.sh keeps this list to layers below.
namespace vantro::fs {}
namespace vantro::sync {}
namespace vantro::store {}

namespace vantro::ui {
using namespace vantro::fs;
using namespace vantro::engine;
using namespace vantro::sync;
using namespace vantro::store;
}  // namespace vantro::ui
