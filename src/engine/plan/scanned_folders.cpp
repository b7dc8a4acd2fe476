/*
 * Answers whether a folder still reads as its scan listed it, by looking at it again on disk and
 * comparing that with the stored reading. The constructor indexes the readings by path; AsListed,
 * ReadingIfSame and ChangedFolders then fill in a folder's verdict when it is first needed and
 * share it from there. A verdict once set is not cleared here, so it stands for the object's life.
 */
#include "engine/plan/scanned_folders.h"

#include <utility>

#include "base/result.h"
#include "fs/held_chain.h"

namespace vantro::engine::plan {

ScannedFolders::ScannedFolders(FolderReadings readings, std::shared_ptr<const fs::FolderHandle> root,
                               std::string rootText)
    : readings_(std::move(readings)), lookup_(std::move(root), std::move(rootText)) {
    folders_.reserve(readings_.Count());
    // try_emplace keeps the first entry: a path listed at 2 and again at 5 stays with index 2.
    for (std::size_t index = 0; index < readings_.Count(); ++index)
        folders_.try_emplace(readings_.FolderOf(index), Folder{index, {}});
}

bool ScannedFolders::AsListed(std::string_view relativePath) {
    const std::string_view folder = fs::FolderPartOf(relativePath);
    if (haveLast_ && folder == lastFolder_) return lastVerdict_;
    const auto found = folders_.find(folder);
    if (found == folders_.end()) return false;
    Folder& listed = found->second;
    if (!listed.Same) listed.Same = ReadsTheSame(found->first, readings_.ReadingOf(listed.Index));
    // The map's key is kept, not folder, which views the caller's text and may dangle by the next
    // call.
    lastFolder_ = found->first;
    lastVerdict_ = *listed.Same;
    haveLast_ = true;
    return lastVerdict_;
}

const FolderReading* ScannedFolders::ReadingIfSame(std::string_view folder) {
    const auto found = folders_.find(folder);
    if (found == folders_.end()) return nullptr;
    Folder& listed = found->second;
    const FolderReading& reading = readings_.ReadingOf(listed.Index);
    if (!listed.Same) listed.Same = ReadsTheSame(found->first, reading);
    return *listed.Same ? &reading : nullptr;
}

std::vector<std::string> ScannedFolders::ChangedFolders() {
    std::vector<std::string> changed;
    for (std::size_t index = 0; index < readings_.Count(); ++index) {
        // Found for every index, as the constructor entered each path of readings_.
        const auto found = folders_.find(readings_.FolderOf(index));
        Folder& listed = found->second;
        if (listed.Index != index) continue;  // a path listed twice is the first listing's
        if (!listed.Same) listed.Same = ReadsTheSame(found->first, readings_.ReadingOf(index));
        if (!*listed.Same) changed.emplace_back(found->first);
    }
    return changed;
}

std::shared_ptr<std::unordered_set<std::string>> ScannedFolders::ListedPaths() const {
    auto paths = std::make_shared<std::unordered_set<std::string>>();
    paths->reserve(folders_.size());
    // The paths are copied, so the set may outlive readings_.
    for (const auto& [path, folder] : folders_) paths->emplace(path);
    return paths;
}

bool ScannedFolders::ReadsTheSame(std::string_view folder, const FolderReading& reading) {
    // A look that fails, or finds something other than a folder, counts as changed.
    const Result<EntryInfo> now = lookup_.Look(folder);
    return now.Ok() && now->Kind == EntryKind::Folder && reading.ReadsAs(now.Value());
}

}  // namespace vantro::engine::plan
