#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "store/option_fields.h"
#include "store/profile_store.h"
#include "store/program_model.h"

namespace vantro::store {

// The plain fields of a task file in the file's order; the numbered folder lists follow them. A
// task is only read from a file that exists.
inline constexpr std::array kTaskFields = {
    OptionField{.Key = "VTRT_MASTER",
                .Member = &ProgramModel::SourceFolder,
                .Encoding = FieldEncoding::Text,
                .Group = FieldGroup::Folders},
    OptionField{.Key = "VTRT_SLAVE",
                .Member = &ProgramModel::DestinationFolder,
                .Encoding = FieldEncoding::Text,
                .Group = FieldGroup::Folders},
    OptionField{.Key = "VTRT_EXTENSION",
                .Member = &SyncSettings::Extension,
                .Encoding = FieldEncoding::Text,
                .Group = FieldGroup::Filters,
                .TextDefault = "*"},
    OptionField{.Key = "VTRT_NAME",
                .Member = &SyncSettings::Name,
                .Encoding = FieldEncoding::Text,
                .Group = FieldGroup::Filters,
                .TextDefault = "*"},
    OptionField{.Key = "VTRT_RECYCLER", .Member = &SyncSettings::Recycle, .Encoding = FieldEncoding::Flag},
    OptionField{
        .Key = "VTRT_ADDMASTER", .Member = &SyncSettings::AddMaster, .Encoding = FieldEncoding::Checked, .Default = 1},
    OptionField{
        .Key = "VTRT_CHECKSIZE", .Member = &SyncSettings::CheckSize, .Encoding = FieldEncoding::Checked, .Default = 1},
    OptionField{.Key = "VTRT_CHECKDATE", .Member = &SyncSettings::CheckDate, .Encoding = FieldEncoding::Checked},
    OptionField{.Key = "VTRT_REMOVESLAVE",
                .Member = &SyncSettings::RemoveSlave,
                .Encoding = FieldEncoding::Checked,
                .Default = 1},
    OptionField{.Key = "VTRT_REPORT", .Member = &SyncSettings::ShowReport, .Encoding = FieldEncoding::Flag},
    OptionField{
        .Key = "VTRT_ASK", .Member = &SyncSettings::AskOperation, .Encoding = FieldEncoding::Checked, .Default = 1},
    OptionField{
        .Key = "VTRT_IGNOREPROTECT", .Member = &SyncSettings::IgnoreProtection, .Encoding = FieldEncoding::Flag},
    OptionField{.Key = "VTRT_EMTPYFOLDERS", .Member = &SyncSettings::EmptyFolders, .Encoding = FieldEncoding::Checked},
    // Unlike the settings file, a task without a date mode means "older".
    OptionField{.Key = "VTRT_DATMODE",
                .Member = &SyncSettings::DateMode,
                .Encoding = FieldEncoding::Combo,
                .Default = 1,
                .Count = kDateModeCount},
    // A task saved before the option existed never saw hidden names: it goes on without them.
    OptionField{.Key = "VTRT_SKIPHIDDEN",
                .Member = &SyncSettings::SkipHidden,
                .Encoding = FieldEncoding::Flag,
                .OlderFileDefault = 1},
};
static_assert(IsWellFormedTable(kTaskFields));

// At most this many items of each folder list are read from a task.
inline constexpr std::size_t kTaskFolderListLimit = 1024;
// And this many exclude patterns (VTRT_EXCLUDE0, VTRT_EXCLUDE1, ... after the options).
inline constexpr std::size_t kTaskExcludeLimit = 1024;

// Opens a task: the folder lists are emptied first, then the folders, filters and job options are
// taken from the file (missing keys give the task defaults) and the path goes to the top of the
// recent list. In every case, a failed load included, the title and the current task path name
// the file; the caller then empties both catalogue lists, the status line and the item counts.
// Returns whether the file was loaded.
bool LoadTask(ProgramModel& model, const std::string& path);
// The task entries of a loaded store: folders, filters, options and the folder lists.
void ReadTaskEntries(ProgramModel& model, ProfileStore& store);

// Saves the task and makes it the current one (title, current task path, top of the recent list,
// which takes it only if the file now exists). The previous file stays intact if the write fails.
// A task holding a value that would not read back as itself (a folder with "<VTRT_SLAVE>" in its
// name would make the task mirror elsewhere) is refused: nothing is written and nothing changes.
DocumentSave SaveTask(ProgramModel& model, const std::string& path);
void WriteTaskEntries(const ProgramModel& model, ProfileStore& store);

// "Vantro - " and the file name of the path (the text after its last "/" or "\").
[[nodiscard]] std::string TaskWindowTitle(std::string_view path);

// Save writes in place only when the current task path names an existing file; otherwise it asks
// for a name as Save as does.
[[nodiscard]] bool SaveNeedsName(const ProgramModel& model);

// A recent entry opens its task only while the file exists; otherwise nothing happens.
bool OpenRecentTask(ProgramModel& model, const std::string& path);

enum class DropOutcome { SourceFolderSet, DestinationFolderSet, TaskOpened, Ignored };
// The first path dropped on the window: a folder fills the empty source field, else the empty
// destination field; a path containing ".vtrt" in any letter case opens as a task; anything else is
// ignored. The window ignores drops while a run is active.
DropOutcome ApplyDroppedPath(ProgramModel& model, const std::string& path);

}  // namespace vantro::store
