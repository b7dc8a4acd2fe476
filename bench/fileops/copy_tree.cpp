// Copies a tree file by file with the program's copies, the way a run would, and prints the
// seconds it took. run.sh sets it against cp -a and rsync -a on the same data.
#include <fmt/format.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "sync/entry_place.h"
#include "sync/file_operations.h"

namespace {

namespace fs = std::filesystem;

// One file as a run copies it: both entries reached from their folders, then SystemCopy or OwnCopy.
vantro::Status CopyOne(const std::string& source, const std::string& destination, bool buffered) {
    const vantro::Result<vantro::sync::PathPlace> from = vantro::sync::PathPlace::Open(source);
    if (!from) return from.Error();
    const vantro::Result<vantro::sync::PathPlace> to = vantro::sync::PathPlace::Open(destination);
    if (!to) return to.Error();
    return buffered ? vantro::sync::OwnCopy(1 << 20, from->Place(), to->Place())
                    : vantro::sync::SystemCopy(from->Place(), to->Place());
}

int CopyTree(const std::string& sourceRoot, const std::string& destinationRoot, bool buffered) {
    int failures = 0;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(sourceRoot, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        const std::string relative = it->path().string().substr(sourceRoot.size());
        const std::string destination = destinationRoot + relative;
        if (it->is_directory(error) && !it->is_symlink(error)) {
            vantro::fs::CreateFolderPath(destination + "/");
            continue;
        }
        const vantro::Status copied = CopyOne(it->path().string(), destination, buffered);
        if (!copied) {
            std::fprintf(stderr, "%s\n", copied.Error().Message().c_str());
            ++failures;
        }
    }
    return failures;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_fileops SOURCE-ROOT/ DESTINATION-ROOT/ [shell|buffered]\n");
        return 2;
    }
    const bool buffered = argc > 3 && std::string_view(argv[3]) == "buffered";
    const auto start = std::chrono::steady_clock::now();
    const int failures = CopyTree(argv[1], argv[2], buffered);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    fmt::print("{:.3f}\n", elapsed.count());
    return failures == 0 ? 0 : 1;
}
