#include "engine/plan/scanned_folders.h"

#include <utility>

#include "base/result.h"
#include "fs/held_chain.h"

namespace vantro::engine::plan {

ScannedFolders::ScannedFolders(FolderReadings readings, std::shared_ptr<const fs::FolderHandle> root,
                               std::string rootText)
    : readings_(std::move(readings)), lookup_(std::move(root), std::move(rootText)) {}

bool ScannedFolders::AsListed(std::string_view relativePath) {
    const std::string_view folder = fs::FolderPartOf(relativePath);
    if (haveLast_ && folder == lastFolder_) return lastVerdict_;
    const auto reading = readings_.find(folder);
    if (reading == readings_.end()) return false;
    const auto [verdict, first] = verdicts_.try_emplace(reading->first, false);
    if (first) verdict->second = ReadsTheSame(reading->first, reading->second);
    lastFolder_ = verdict->first;
    lastVerdict_ = verdict->second;
    haveLast_ = true;
    return lastVerdict_;
}

bool ScannedFolders::ReadsTheSame(std::string_view folder, const FolderReading& reading) {
    const Result<EntryInfo> now = lookup_.Look(folder);
    return now.Ok() && now->Kind == EntryKind::Folder && FolderReading::Of(now.Value()) == reading;
}

}  // namespace vantro::engine::plan
