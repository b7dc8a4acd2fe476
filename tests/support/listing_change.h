#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

#include "fs/tree_access.h"
#include "support/layer_names.h"

namespace vantro::testing {

// Runs change once, when the listing of folder (as the walk names it, ending with "/") has been read
// and before anything listed is looked at: the moment another writer could change an entry's kind.
class ChangeAfterListing {
public:
    ChangeAfterListing(std::string folder, std::function<void()> change) {
        const std::lock_guard lock(mutex_);
        folder_ = std::move(folder);
        change_ = std::move(change);
        fs::SetListedHook(&Listed);
    }
    ~ChangeAfterListing() {
        fs::SetListedHook(nullptr);
        const std::lock_guard lock(mutex_);
        change_ = nullptr;
    }
    ChangeAfterListing(const ChangeAfterListing&) = delete;
    ChangeAfterListing& operator=(const ChangeAfterListing&) = delete;

private:
    static void Listed(std::string_view shownPath) {
        const std::lock_guard lock(mutex_);
        if (shownPath != folder_ || !change_) return;
        std::exchange(change_, nullptr)();
    }
    static inline std::mutex mutex_;
    static inline std::string folder_;
    static inline std::function<void()> change_;
};

}  // namespace vantro::testing
