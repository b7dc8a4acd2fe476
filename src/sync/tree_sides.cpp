#include "sync/tree_sides.h"

#include <cstring>

#include "fs/extended_attributes.h"
#include "sync/attribute_changes.h"
#include "sync/attribute_refusals.h"
#include "sync/kept_permissions.h"

namespace vantro::sync {

TreeSides::TreeSides(JobContext& job, const Roots& roots, AttributeRefusals* refusals)
    : source_(Open(job, roots.Source)), destination_(Open(job, roots.Destination)), refusals_(refusals) {
    if (!destination_.Chain) return;
    destination_.Chain->SetCreatedFolderBits(
        [this](std::string_view relativeFolder) { return SourceFolderBits(relativeFolder); });
    if (job.Settings.KeepXattrs)
        destination_.Chain->SetCreatedFolderHook([this](std::string_view relativeFolder, const fs::FolderHandle& made) {
            CarryFolderAttributes(relativeFolder, made);
        });
}

// Before anything is made inside: a default ACL then applies to what the copy puts there.
void TreeSides::CarryFolderAttributes(std::string_view relativeFolder, const fs::FolderHandle& made) {
    if (!source_.Chain) return;
    const Result<const fs::FolderHandle*> folder = source_.Chain->FolderAt(relativeFolder, fs::MissingFolders::Fail);
    if (!folder) return;
    const Result<fs::ExtendedAttributes> read = fs::ReadFolderAttributes(*folder.Value(), SourceShown(relativeFolder));
    if (!read) return;
    const std::string shown = DestinationShown(relativeFolder);
    // What the folder took from a default ACL of the one it was made in, the source's lacks.
    for (const std::string_view name : InheritedAclsToRemove(read.Value(), MadeKind::Folder))
        static_cast<void>(fs::RemoveFolderAttribute(made, name, shown));
    for (const fs::ExtendedAttribute& attribute : MirroredOf(read.Value(), fs::EffectiveUser() == 0, false)) {
        const Status set = fs::SetFolderAttribute(made, attribute, shown);
        if (!set) {
            static_cast<void>(KeptOrRefused(set, KeptAttribute::Xattrs, made, shown, refusals_));
            return;
        }
    }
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
