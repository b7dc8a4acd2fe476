#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "base/result.h"
#include "engine/layer_names.h"
#include "fs/tree_access.h"

namespace vantro::engine {

// The two roots of one folder pair, made once from the folders the user gave (RootsOf) and handed
// to every stage as they are: each absolute and ending with "/", since rows are joined to it by
// plain concatenation ("docs/a.txt" of "/backup" would otherwise land at "/backupdocs/a.txt").
struct Roots {
    std::string Source;
    std::string Destination;
};

// A folder text as a root: a relative one taken below current (when given), and its trailing "/".
// An empty text stays empty; links and dots are kept as the user wrote them.
[[nodiscard]] std::string RootOf(std::string_view folder, std::string_view current = {});
[[nodiscard]] Roots RootsOf(std::string_view source, std::string_view destination, std::string_view current = {});

// The roots of the pair a run is carrying out, each opened once, when a step first needs it: links in
// the root's text are followed then and never again, and every step of the pair works on the folder
// opened. The pair's end closes them, so a long folder list holds one pair's folders at a time.
class RunRoots {
public:
    // rootText ends with "/".
    [[nodiscard]] Result<std::shared_ptr<const fs::FolderHandle>> Open(const std::string& rootText);
    // Closes them: the next pair (or run) looks at its folders afresh.
    void Forget();

private:
    std::mutex mutex_;
    std::map<std::string, std::shared_ptr<const fs::FolderHandle>> opened_;
};

}  // namespace vantro::engine
