#include "engine/run_roots.h"

namespace vantro::engine {

Result<std::shared_ptr<const fs::FolderHandle>> RunRoots::Open(const std::string& rootText) {
    const std::lock_guard lock(mutex_);
    if (const auto found = opened_.find(rootText); found != opened_.end()) return found->second;
    Result<fs::FolderHandle> opened = fs::OpenRoot(rootText, fs::FolderUse::Reach);
    if (!opened) return opened.Error();
    auto held = std::make_shared<const fs::FolderHandle>(std::move(opened.Value()));
    opened_.emplace(rootText, held);
    return held;
}

void RunRoots::Forget() {
    const std::lock_guard lock(mutex_);
    opened_.clear();
}

}  // namespace vantro::engine
