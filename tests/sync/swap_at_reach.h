#pragma once

#include <atomic>
#include <filesystem>
#include <string>
#include <string_view>

namespace vantro::synctest {

// The moment between reaching an entry's folder and acting on it, made to happen once armed: the
// folder is swapped for a link to an outside folder right there (the fs layer's reach seam calls
// Swap). What the run does must stay in the folder it reached.
struct SwapAtReach {
    static inline std::atomic<bool> Armed{false};
    static inline std::string Folder;
    static inline std::string Aside;
    static inline std::string Outside;
    static void Swap(std::string_view /*shownPath*/) {
        if (!Armed.exchange(false)) return;
        std::filesystem::rename(Folder, Aside);
        std::filesystem::create_directory_symlink(Outside, Folder);
    }
};

}  // namespace vantro::synctest
