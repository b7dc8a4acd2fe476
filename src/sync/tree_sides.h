#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "engine/job_context.h"
#include "engine/run_failure.h"
#include "engine/run_roots.h"
#include "fs/held_chain.h"
#include "sync/layer_names.h"

namespace vantro::sync {

class AttributeRefusals;

// Both trees of a run as one thread of a phase reaches them: the run's held roots and this thread's
// own chain of open folders below each.
class TreeSides {
public:
    // Folders the destination chain creates get the bits of the source folder of the same path, and
    // with KeepXattrs its mirrored extended attributes and ACLs (a refusal noted in refusals).
    TreeSides(JobContext& job, const Roots& roots, AttributeRefusals* refusals = nullptr);
    // The destination chain refers to this object's source chain.
    TreeSides(const TreeSides&) = delete;
    TreeSides& operator=(const TreeSides&) = delete;

    [[nodiscard]] Result<fs::HeldChain*> Source() { return Side(source_); }
    [[nodiscard]] Result<fs::HeldChain*> Destination() { return Side(destination_); }

    // Closes the folders both chains hold; the next row reaches its folders afresh.
    void LetGo();

    [[nodiscard]] std::string SourceShown(std::string_view relativePath) const;
    [[nodiscard]] std::string DestinationShown(std::string_view relativePath) const;

private:
    struct OneSide {
        std::string Text;
        std::shared_ptr<const fs::FolderHandle> Root;
        std::optional<OsError> Error;
        std::optional<fs::HeldChain> Chain;
    };
    static OneSide Open(JobContext& job, const std::string& rootText);
    static Result<fs::HeldChain*> Side(OneSide& side);
    [[nodiscard]] std::optional<unsigned> SourceFolderBits(std::string_view relativeFolder);
    void CarryFolderAttributes(std::string_view relativeFolder, const fs::FolderHandle& made);

    OneSide source_;
    OneSide destination_;
    AttributeRefusals* refusals_;
};

}  // namespace vantro::sync
