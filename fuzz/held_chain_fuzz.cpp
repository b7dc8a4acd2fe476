// The component walk of the file-system layer over a small tree with links in it: for any list of
// relative paths, reaching a folder never passes through a link, never leaves the tree and never
// changes anything outside it; a folder it reports reached is a real folder of the tree.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "fs/held_chain.h"
#include "fs/tree_access.h"

namespace {

struct Tree {
    std::string Base;
    std::string Root;
    std::string Outside;
    vantro::fs::FolderHandle Held;

    Tree() {
        char pattern[] = "/tmp/vantro-fuzz-chain-XXXXXX";
        Base = ::mkdtemp(pattern);
        Root = Base + "/root/";
        Outside = Base + "/outside";
        namespace fs = std::filesystem;
        fs::create_directories(Root + "a/b/c");
        fs::create_directories(Root + "d");
        fs::create_directories(Outside + "/x");
        fs::create_directory_symlink(Outside, Root + "a/out");
        fs::create_directory_symlink("../..", Root + "a/b/up");
        fs::create_symlink("nowhere", Root + "d/dangling");
        std::ofstream(Root + "d/file") << "x";
        Held = std::move(vantro::fs::OpenRoot(Root, vantro::fs::FolderUse::Reach).Value());
    }
};

Tree& TheTree() {
    static Tree tree;
    return tree;
}

// The real path of a folder the chain reached, to see that it lies inside the root.
std::string WhereItIs(const vantro::fs::FolderHandle& folder) {
    return std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(folder.Native())).string() + "/";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Tree& tree = TheTree();
    vantro::fs::HeldChain chain(tree.Held, tree.Root);
    // Paths separated by newlines; the first byte of each picks the question.
    std::string_view input(reinterpret_cast<const char*>(data), size);
    while (!input.empty()) {
        const std::size_t end = input.find('\n');
        std::string_view path = input.substr(0, end);
        input.remove_prefix(end == std::string_view::npos ? input.size() : end + 1);
        if (path.empty()) continue;
        const bool parent = (static_cast<unsigned char>(path.front()) & 1) != 0;
        path.remove_prefix(1);
        const auto reached = parent ? chain.ParentOf(path, vantro::fs::MissingFolders::Fail)
                                    : chain.FolderAt(path, vantro::fs::MissingFolders::Fail);
        if (!reached) continue;
        const std::string where = WhereItIs(*reached.Value());
        if (where.compare(0, tree.Root.size(), tree.Root) != 0) std::abort();
    }
    // Nothing may have come into being outside.
    if (!std::filesystem::is_empty(tree.Outside + "/x")) std::abort();
    return 0;
}
