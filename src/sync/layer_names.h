#pragma once

#include "engine/layer_names.h"

// sync builds on fs, engine (base is the root namespace, seen everywhere): their names read
// unqualified in sync's code. tools/check-layers.sh keeps this list to layers below.
namespace vantro::fs {}

namespace vantro::sync {
using namespace vantro::fs;
using namespace vantro::engine;
}  // namespace vantro::sync
