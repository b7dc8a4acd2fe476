/*
 * Gives tests throwaway folders and an environment that points into one. TempFolder builds paths
 * by plain string joining on a root that ends with "/", and its two writers create missing parents
 * themselves. IsolatedHome records a variable's old state before the first change and puts it back
 * in its destructor body, which runs before its folder_ member is destroyed.
 */
#include "support/temp_folder.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace vantro::testing {

namespace fs = std::filesystem;

TempFolder::TempFolder() {
    // mkdtemp writes the chosen name over the six X characters, so it needs this writable string
    // rather than a literal.
    std::string pattern = (fs::temp_directory_path() / "vantro-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern + "/";
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    // Tests may leave read-only folders behind; give the owner write access back before removing.
    for (auto it = fs::recursive_directory_iterator(path_, fs::directory_options::skip_permission_denied, ignored);
         it != fs::recursive_directory_iterator(); it.increment(ignored)) {
        // A link is left out because is_directory and permissions both follow it, which could
        // change the mode of a folder outside.
        if (it->is_directory(ignored) && !it->is_symlink(ignored))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(path_, ignored);
}

std::string TempFolder::WriteFile(std::string_view relative, std::string_view content) const {
    const std::string full = *this / relative;
    fs::create_directories(fs::path(full).parent_path());
    std::ofstream out(full, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    return full;
}

std::string TempFolder::MakeFolder(std::string_view relative) const {
    std::string full = *this / relative;
    fs::create_directories(full);
    if (full.back() != '/') full += '/';
    return full;
}

IsolatedHome::IsolatedHome() {
    const std::pair<const char*, const char*> variables[] = {
        {"HOME", "home"},
        {"XDG_CONFIG_HOME", "home/.config"},
        {"XDG_DATA_HOME", "home/.local/share"},
        {"XDG_CACHE_HOME", "home/.cache"},
        {"XDG_STATE_HOME", "home/.local/state"},
        {"XDG_RUNTIME_DIR", "runtime"},
        {"XDG_DATA_DIRS", "system/share"},
        {"XDG_CONFIG_DIRS", "system/etc"},
    };
    for (const auto& [name, relative] : variables) {
        SavedVariable saved{name, false, {}};
        if (const char* value = std::getenv(name)) {
            saved.WasSet = true;
            saved.Value = value;
        }
        saved_.push_back(saved);
        std::string target = folder_.MakeFolder(relative);
        // MakeFolder ends its result with "/"; the variables are set without it.
        target.pop_back();
        ::setenv(name, target.c_str(), 1);
    }
    // The XDG rules ask for a runtime folder that its owner alone can enter, so replace drops the
    // group and other bits.
    fs::permissions(folder_ / "runtime", fs::perms::owner_all, fs::perm_options::replace);
}

void IsolatedHome::SetVariable(const char* name, const std::string& value) {
    const bool saved =
        std::any_of(saved_.begin(), saved_.end(), [&](const SavedVariable& kept) { return kept.Name == name; });
    // A second call for one name keeps the first record, so the destructor restores the value from
    // before the object, not an intermediate one.
    if (!saved) {
        SavedVariable kept{name, false, {}};
        if (const char* before = std::getenv(name)) {
            kept.WasSet = true;
            kept.Value = before;
        }
        saved_.push_back(kept);
    }
    ::setenv(name, value.c_str(), 1);
}

IsolatedHome::~IsolatedHome() {
    for (const SavedVariable& saved : saved_) {
        // WasSet tells a variable that was empty from one that was absent.
        if (saved.WasSet)
            ::setenv(saved.Name.c_str(), saved.Value.c_str(), 1);
        else
            ::unsetenv(saved.Name.c_str());
    }
}

std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

}  // namespace vantro::testing
