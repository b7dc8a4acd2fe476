#include "sync/tree_sides.h"

#include <cstring>

namespace vantro {

namespace {

std::string AsRoot(const std::string& root) {
    return root.empty() || root.back() == '/' ? root : root + "/";
}

}  // namespace

TreeSides::TreeSides(JobContext& job, const std::string& sourceRoot, const std::string& destinationRoot)
    : source_(Open(job, AsRoot(sourceRoot))), destination_(Open(job, AsRoot(destinationRoot))) {}

TreeSides::OneSide TreeSides::Open(JobContext& job, const std::string& rootText) {
    OneSide side;
    side.Text = rootText;
    Result<std::shared_ptr<const fs::FolderHandle>> root = job.State.Roots.Open(rootText);
    if (root) {
        side.Root = std::move(root.Value());
        side.Chain.emplace(*side.Root, rootText);
    } else {
        side.Error = root.Error();
    }
    return side;
}

Result<fs::HeldChain*> TreeSides::Side(OneSide& side) {
    if (side.Error) return *side.Error;
    return &*side.Chain;
}

std::string TreeSides::SourceShown(std::string_view relativePath) const {
    return source_.Text + std::string(relativePath);
}

std::string TreeSides::DestinationShown(std::string_view relativePath) const {
    return destination_.Text + std::string(relativePath);
}

std::string WithReason(const std::string& line, const OsError& error) {
    if (error.Code == 0) return line;
    const char* reason = strerrordesc_np(error.Code);
    return line + ": " + (reason != nullptr ? reason : "unknown error");
}

}  // namespace vantro
