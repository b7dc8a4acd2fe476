// Digests one file with one method and prints the digest and the time it took, for run.sh.
#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "engine/digest/file_digest.h"

namespace {

// The result is the method number that FileDigest is given. Since -1 stands for an unknown name,
// main can use the same function to check its argument.
int MethodOf(std::string_view name) {
    if (name == "md4") return 0;
    if (name == "md5") return 1;
    if (name == "sha1") return 2;
    if (name == "xxh128") return 3;
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    // The count is tested first, so argv[1] is not read when it is missing.
    if (argc != 3 || MethodOf(argv[1]) < 0) {
        fmt::print(stderr, "usage: {} md4|md5|sha1|xxh128 FILE\n", argc > 0 ? argv[0] : "bench_digest");
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    const std::string digest = vantro::engine::digest::FileDigest(argv[2], MethodOf(argv[1]));
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    // An empty digest is how a failed read shows here.
    if (digest.empty()) {
        fmt::print(stderr, "{}: cannot read\n", argv[2]);
        return 1;
    }
    fmt::print("{} {:.6f}\n", digest, elapsed.count());
    return 0;
}
