#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "base/result.h"
#include "engine/layer_names.h"
#include "fs/tree_access.h"

namespace vantro::engine {

// The two roots of a run, each opened once, when a step first needs it: links in the root's text are
// followed then and never again, and every step of the run works on the folder opened.
class RunRoots {
public:
    // rootText ends with "/".
    [[nodiscard]] Result<std::shared_ptr<const fs::FolderHandle>> Open(const std::string& rootText);
    // A new run looks at the folders afresh.
    void Forget();

private:
    std::mutex mutex_;
    std::map<std::string, std::shared_ptr<const fs::FolderHandle>> opened_;
};

}  // namespace vantro::engine
