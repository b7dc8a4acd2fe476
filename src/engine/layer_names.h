#pragma once

// The engine builds on fs (base is the root namespace, seen everywhere): fs's names read
// unqualified in the engine's code. Its parts scan, plan and digest and the engine's top see each
// other's names the same way.
namespace vantro::fs {}
namespace vantro::engine::scan {}
namespace vantro::engine::plan {}
namespace vantro::engine::digest {}

namespace vantro::engine {
using namespace vantro::fs;
using namespace vantro::engine::scan;
using namespace vantro::engine::plan;
using namespace vantro::engine::digest;
}  // namespace vantro::engine
