/*
 * Picks the base folder from XDG_CONFIG_HOME, then the home folder, and makes the levels below it;
 * without either it falls back to the program's own folder.
 */
#include "cli/storage_folder.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace vantro::cli {

namespace {

// Unset and empty variables look alike to the callers.
std::string Variable(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string() : std::string(value);
}

std::string HomeFolder() {
    std::string home = Variable("HOME");
    if (!home.empty()) return home;
    if (const struct passwd* entry = ::getpwuid(::getuid()); entry != nullptr && entry->pw_dir != nullptr)
        return entry->pw_dir;
    return {};
}

std::string ProgramFolder() {
    std::string path(4096, '\0');
    // readlink writes no terminator, so its returned length sets the string's end.
    const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size() - 1);
    if (length <= 0) return "./";
    path.resize(static_cast<std::size_t>(length));
    // The slash is kept: "/opt/x/app" gives "/opt/x/".
    return path.substr(0, path.rfind('/') + 1);
}

}  // namespace

std::string PerUserStorageFolder() {
    std::string base = Variable("XDG_CONFIG_HOME");
    if (base.empty()) {
        const std::string home = HomeFolder();
        if (home.empty()) return ProgramFolder();
        base = home + "/.config";
    }
    (void)::mkdir(base.c_str(), 0700);
    std::string folder = base;
    // mkdir makes one level at a time, so the parent comes first. Its result is ignored because a
    // level that exists already also makes it fail.
    for (const char* level : {"/Orvane", "/Vantro"}) {
        folder += level;
        (void)::mkdir(folder.c_str(), 0700);
    }
    return folder + "/";
}

}  // namespace vantro::cli
