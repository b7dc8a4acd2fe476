#pragma once

#include <functional>

namespace vantro::testing {

// Runs check in a child process as the user "nobody" when the tests run as root (permissions do not
// stop root), or directly otherwise, and returns its result: 0 for success. Folders the check uses
// must be reachable by others (chmod 0755 on the temporary folder). Returns -1 if the child could
// not be started or could not drop its privileges.
[[nodiscard]] int RunUnprivileged(const std::function<int()>& check);

}  // namespace vantro::testing
