/*
 * Moves a task between a ProgramModel and its document on disk, by way of a ProfileStore in
 * wrapped mode. Reading and writing both go through kTaskFields for the plain fields and use
 * numbered keys for the exclude patterns and the two folder lists. LoadTask and SaveTask also keep
 * the title, the current task path and the recent list in step with the file. Opening a recent
 * entry or dropping a task file ends in LoadTask.
 */
#include "store/task_file.h"

#include <fmt/format.h>

#include <algorithm>

#include "fs/program_paths.h"
#include "store/numbered_keys.h"
#include "store/store_lists.h"

namespace vantro::store {

namespace {

constexpr std::string_view kSourceListKey = "VTRT_MASTERFOLDERS";
constexpr std::string_view kDestinationListKey = "VTRT_SLAVEFOLDERS";
constexpr std::string_view kExcludeKey = OptionOf(&SyncSettings::ExcludePatterns).Task.Key;

// The number is the item's position from 0, so the second source folder is stored under
// VTRT_MASTERFOLDERS1.
void WriteNumberedList(ProfileStore& store, std::string_view prefix, const std::vector<std::string>& items) {
    for (std::size_t i = 0; i < items.size(); ++i) store.SetListItem(fmt::format("{}{}", prefix, i), items[i]);
}

// An empty item would end the list when it is read back; it means nothing anyway.
void WriteExcludePatterns(ProfileStore& store, std::string_view prefix, const std::vector<std::string>& patterns) {
    // Counts only the patterns written, so "a", "", "b" take the numbers 0 and 1 with no gap
    // between them.
    std::size_t number = 0;
    for (const std::string& pattern : patterns)
        if (!pattern.empty()) store.SetString(fmt::format("{}{}", prefix, number++), pattern);
}

bool ContainsTaskExtension(std::string_view path) {
    constexpr std::string_view kExtension = ".vtrt";
    // Only the path's letters are lowered, as kExtension is lower case already. The match may lie
    // anywhere, so "x.VTRT.bak" passes too.
    const auto match = std::search(path.begin(), path.end(), kExtension.begin(), kExtension.end(), [](char a, char b) {
        return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
    });
    return match != path.end();
}

}  // namespace

void ReadTaskEntries(ProgramModel& model, ProfileStore& store) {
    ReadFields(kTaskFields, model, store, StoredFile::Existing);
    model.Settings.ExcludePatterns = ReadNumberedItems(store.Body(), kExcludeKey, kTaskExcludeLimit);
    model.SourceFolderList = ReadNumberedItems(store.Body(), kSourceListKey, kTaskFolderListLimit);
    model.DestinationFolderList = ReadNumberedItems(store.Body(), kDestinationListKey, kTaskFolderListLimit);
}

bool LoadTask(ProgramModel& model, const std::string& path) {
    ProfileStore store(ProfileMode::Wrapped);
    // Only the lists are emptied up front. After a failed load the folders, filters and options
    // still hold what the model had before.
    model.SourceFolderList.clear();
    model.DestinationFolderList.clear();
    const bool loaded = store.Load(path);
    if (loaded) {
        ReadTaskEntries(model, store);
        model.Recent.AddRecent(path, RecentPosition::Top);
    }
    model.Title = TaskWindowTitle(path);
    model.CurrentTaskPath = path;
    return loaded;
}

void WriteTaskEntries(const ProgramModel& model, ProfileStore& store) {
    for (const FieldGroup group : {FieldGroup::Folders, FieldGroup::Filters, FieldGroup::Options})
        WriteFields(GroupFields(kTaskFields, group), model, store);
    WriteExcludePatterns(store, kExcludeKey, model.Settings.ExcludePatterns);
    WriteNumberedList(store, kSourceListKey, model.SourceFolderList);
    WriteNumberedList(store, kDestinationListKey, model.DestinationFolderList);
    WriteFields(GroupFields(kTaskFields, FieldGroup::Closing), model, store);
}

DocumentSave SaveTask(ProgramModel& model, const std::string& path) {
    ProfileStore store(ProfileMode::Wrapped);
    WriteTaskEntries(model, store);
    DocumentSave saved = store.SaveExact(path);
    // Returning here keeps the model untouched. After any other outcome the path becomes the
    // current one, and the caller reads the result from the returned value.
    if (saved.Refused()) return saved;
    model.Title = TaskWindowTitle(path);
    model.CurrentTaskPath = path;
    model.Recent.AddRecent(path, RecentPosition::Top);
    return saved;
}

std::string TaskWindowTitle(std::string_view path) {
    const std::size_t separator = path.find_last_of("/\\");
    const std::string_view name = separator == std::string_view::npos ? path : path.substr(separator + 1);
    return fmt::format("{} - {}", kProgramName, name);
}

bool SaveNeedsName(const ProgramModel& model) {
    return !IsExistingFile(model.CurrentTaskPath);
}

bool OpenRecentTask(ProgramModel& model, const std::string& path) {
    if (!IsExistingFile(path)) return false;
    return LoadTask(model, path);
}

DropOutcome ApplyDroppedPath(ProgramModel& model, const std::string& path) {
    if (IsExistingFolder(path)) {
        const std::string folder = path.ends_with('/') ? path : path + "/";
        if (model.SourceFolder.empty()) {
            model.SourceFolder = folder;
            return DropOutcome::SourceFolderSet;
        }
        if (model.DestinationFolder.empty()) {
            model.DestinationFolder = folder;
            return DropOutcome::DestinationFolderSet;
        }
        // Every folder has returned by here, so a folder named "old.vtrt" is not taken for a task.
        return DropOutcome::Ignored;
    }
    if (ContainsTaskExtension(path)) {
        (void)LoadTask(model, path);
        // Returned whether or not the load succeeded; LoadTask changes the title and the current
        // path either way.
        return DropOutcome::TaskOpened;
    }
    return DropOutcome::Ignored;
}

}  // namespace vantro::store
