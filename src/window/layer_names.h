#pragma once

#include "engine/layer_names.h"

// window builds on fs, engine, sync, store, run, ui (base is the root namespace, seen everywhere): their names read
// unqualified in window's code. tools/check-layers.sh keeps this list to layers below.
namespace vantro::fs {}
namespace vantro::sync {}
namespace vantro::store {}
namespace vantro::run {}
namespace vantro::ui {}

namespace vantro::window {
using namespace vantro::fs;
using namespace vantro::engine;
using namespace vantro::sync;
using namespace vantro::store;
using namespace vantro::run;
using namespace vantro::ui;
}  // namespace vantro::window
