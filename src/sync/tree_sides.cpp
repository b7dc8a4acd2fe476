#include "sync/tree_sides.h"

#include <cstring>

#include "sync/kept_permissions.h"

namespace vantro::sync {

TreeSides::TreeSides(JobContext& job, const Roots& roots)
    : source_(Open(job, roots.Source)), destination_(Open(job, roots.Destination)) {
    if (destination_.Chain)
        destination_.Chain->SetCreatedFolderBits(
            [this](std::string_view relativeFolder) { return SourceFolderBits(relativeFolder); });
}

std::optional<unsigned> TreeSides::SourceFolderBits(std::string_view relativeFolder) {
    if (!source_.Chain) return std::nullopt;
    const Result<const fs::FolderHandle*> folder = source_.Chain->FolderAt(relativeFolder, fs::MissingFolders::Fail);
    if (!folder) return std::nullopt;
    const Result<EntryInfo> info = fs::LookAtFolder(*folder.Value(), SourceShown(relativeFolder));
    if (!info) return std::nullopt;
    // A private source folder (~/.ssh) stays private in the mirror. We keep read, write and search
    // for ourselves, since the run fills the folder and later runs keep it up to date.
    return PermissionBitsToKeep(info.Value(), OwnershipAsMade(info.Value())) | 0700;
}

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

void TreeSides::LetGo() {
    if (source_.Chain) source_.Chain->Forget();
    if (destination_.Chain) destination_.Chain->Forget();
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

}  // namespace vantro::sync
