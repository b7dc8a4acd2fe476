#pragma once

#include "engine/layer_names.h"

// store builds on fs, engine (base is the root namespace, seen everywhere): their names read
// unqualified in store's code. tools/check-layers.sh keeps this list to layers below.
namespace vantro::fs {}

namespace vantro::store {
using namespace vantro::fs;
using namespace vantro::engine;
}  // namespace vantro::store
