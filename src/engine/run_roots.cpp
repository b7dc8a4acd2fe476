/*
 * Builds slash-ended root texts and hands out one shared open handle per text until Forget drops
 * them.
 */
#include "engine/run_roots.h"

namespace vantro::engine {

std::string RootOf(std::string_view folder, std::string_view current) {
    std::string root(folder);
    if (root.empty()) return root;
    if (root.front() != '/' && !current.empty()) {
        root.insert(0, current);
        // "docs" below "/home/u" first becomes "/home/udocs", and this puts in the missing "/".
        if (current.back() != '/') root.insert(current.size(), "/");
    }
    if (root.back() != '/') root += '/';
    return root;
}

Roots RootsOf(std::string_view source, std::string_view destination, std::string_view current) {
    return {RootOf(source, current), RootOf(destination, current)};
}

Result<std::shared_ptr<const fs::FolderHandle>> RunRoots::Open(const std::string& rootText) {
    // Held across the open too, so two threads asking for one root cannot both open it.
    const std::lock_guard lock(mutex_);
    if (const auto found = opened_.find(rootText); found != opened_.end()) return found->second;
    Result<fs::FolderHandle> opened = fs::OpenRoot(rootText, fs::FolderUse::Reach);
    // A failure is not stored, so the next call tries again.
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
