#include "store/task_file.h"

#include <fmt/format.h>

#include <algorithm>

#include "store/numbered_keys.h"
#include "store/store_lists.h"
#include "fs/program_paths.h"

namespace vantro {

namespace {

constexpr std::string_view kSourceListKey = "VTRT_MASTERFOLDERS";
constexpr std::string_view kDestinationListKey = "VTRT_SLAVEFOLDERS";

void WriteNumberedList(ProfileStore& store, std::string_view prefix, const std::vector<std::string>& items) {
    for (std::size_t i = 0; i < items.size(); ++i) store.SetString(fmt::format("{}{}", prefix, i), items[i]);
}

bool ContainsTaskExtension(std::string_view path) {
    constexpr std::string_view kExtension = ".vtrt";
    const auto match = std::search(path.begin(), path.end(), kExtension.begin(), kExtension.end(), [](char a, char b) {
        return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
    });
    return match != path.end();
}

}  // namespace

void ReadTaskEntries(ProgramModel& model, ProfileStore& store) {
    SyncSettings& settings = model.Settings;
    model.SourceFolder = store.GetString("VTRT_MASTER", "");
    model.DestinationFolder = store.GetString("VTRT_SLAVE", "");
    settings.Extension = store.GetString("VTRT_EXTENSION", "*");
    settings.Name = store.GetString("VTRT_NAME", "*");

    settings.Recycle = FlagFromValue(store.GetBool("VTRT_RECYCLER", 0));
    settings.AddMaster = CheckedFromState(store.GetInt("VTRT_ADDMASTER", 1));
    settings.CheckSize = CheckedFromState(store.GetInt("VTRT_CHECKSIZE", 1));
    settings.CheckDate = CheckedFromState(store.GetInt("VTRT_CHECKDATE", 0));
    settings.RemoveSlave = CheckedFromState(store.GetInt("VTRT_REMOVESLAVE", 1));
    settings.ShowReport = FlagFromValue(store.GetBool("VTRT_REPORT", 0));
    settings.AskOperation = CheckedFromState(store.GetInt("VTRT_ASK", 1));
    settings.IgnoreProtection = FlagFromValue(store.GetBool("VTRT_IGNOREPROTECT", 0));
    // Unlike the settings file, a task without a date mode means "older".
    settings.DateMode = ComboSelection(store.GetInt("VTRT_DATMODE", 1), kDateModeCount);
    settings.EmptyFolders = CheckedFromState(store.GetInt("VTRT_EMTPYFOLDERS", 0));
    // A task saved before the option existed never saw hidden names: it goes on without them.
    settings.SkipHidden = FlagFromValue(store.GetBool("VTRT_SKIPHIDDEN", 1));

    model.SourceFolderList = ReadNumberedItems(store.Body(), kSourceListKey, kTaskFolderListLimit);
    model.DestinationFolderList = ReadNumberedItems(store.Body(), kDestinationListKey, kTaskFolderListLimit);
}

bool LoadTask(ProgramModel& model, const std::string& path) {
    ProfileStore store(ProfileMode::Wrapped);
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
    const SyncSettings& settings = model.Settings;
    store.SetString("VTRT_MASTER", model.SourceFolder);
    store.SetString("VTRT_SLAVE", model.DestinationFolder);
    store.SetString("VTRT_EXTENSION", settings.Extension);
    store.SetString("VTRT_NAME", settings.Name);
    store.SetBool("VTRT_RECYCLER", ValueFromFlag(settings.Recycle));
    store.SetInt("VTRT_ADDMASTER", StateFromChecked(settings.AddMaster));
    store.SetInt("VTRT_CHECKSIZE", StateFromChecked(settings.CheckSize));
    store.SetInt("VTRT_CHECKDATE", StateFromChecked(settings.CheckDate));
    store.SetInt("VTRT_REMOVESLAVE", StateFromChecked(settings.RemoveSlave));
    store.SetBool("VTRT_REPORT", ValueFromFlag(settings.ShowReport));
    store.SetInt("VTRT_ASK", StateFromChecked(settings.AskOperation));
    store.SetBool("VTRT_IGNOREPROTECT", ValueFromFlag(settings.IgnoreProtection));
    store.SetInt("VTRT_EMTPYFOLDERS", StateFromChecked(settings.EmptyFolders));
    store.SetInt("VTRT_DATMODE", settings.DateMode);
    store.SetBool("VTRT_SKIPHIDDEN", ValueFromFlag(settings.SkipHidden));
    WriteNumberedList(store, kSourceListKey, model.SourceFolderList);
    WriteNumberedList(store, kDestinationListKey, model.DestinationFolderList);
}

bool SaveTask(ProgramModel& model, const std::string& path) {
    ProfileStore store(ProfileMode::Wrapped);
    WriteTaskEntries(model, store);
    const bool saved = store.Save(path);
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
        return DropOutcome::Ignored;
    }
    if (ContainsTaskExtension(path)) {
        (void)LoadTask(model, path);
        return DropOutcome::TaskOpened;
    }
    return DropOutcome::Ignored;
}

}  // namespace vantro
