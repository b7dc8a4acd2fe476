#pragma once

#include "engine/layer_names.h"

// The tests' own helpers reach into every layer below the window: those layers' names read
// unqualified in the helpers' namespaces, as each layer reads the ones below it.
namespace vantro::fs {}
namespace vantro::sync {}
namespace vantro::store {}
namespace vantro::run {}
namespace vantro::ui {}

namespace vantro::testing {
using namespace vantro::fs;
using namespace vantro::engine;
using namespace vantro::sync;
using namespace vantro::store;
using namespace vantro::run;
using namespace vantro::ui;
}  // namespace vantro::testing

namespace vantro::synctest {
using namespace vantro::fs;
using namespace vantro::engine;
using namespace vantro::sync;
using namespace vantro::store;
using namespace vantro::run;
using namespace vantro::ui;
}  // namespace vantro::synctest
