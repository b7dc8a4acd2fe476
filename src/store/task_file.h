#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "store/option_fields.h"
#include "store/profile_store.h"
#include "store/program_model.h"

namespace vantro::store {

// The plain fields of a task file in the file's order, the job options' keys, encodings and defaults
// from kOptionTable; the exclude patterns and the numbered folder lists follow the options run, the
// closing run ends the file. A task is only read from a file that
// exists.
inline constexpr std::array kTaskFields = [] {
    using S = SyncSettings;
    constexpr auto kFile = &OptionEntry::Task;
    return std::to_array<OptionField>({
        OptionField{.Key = "VTRT_MASTER",
                    .Member = &ProgramModel::SourceFolder,
                    .Encoding = FieldEncoding::Text,
                    .Group = FieldGroup::Folders},
        OptionField{.Key = "VTRT_SLAVE",
                    .Member = &ProgramModel::DestinationFolder,
                    .Encoding = FieldEncoding::Text,
                    .Group = FieldGroup::Folders},
        TableField(&S::Extension, kFile, FieldGroup::Filters),
        TableField(&S::Name, kFile, FieldGroup::Filters),
        TableField(&S::Recycle, kFile),
        TableField(&S::AddMaster, kFile),
        TableField(&S::CheckSize, kFile),
        TableField(&S::CheckDate, kFile),
        TableField(&S::RemoveSlave, kFile),
        TableField(&S::ShowReport, kFile),
        TableField(&S::AskOperation, kFile),
        TableField(&S::IgnoreProtection, kFile),
        TableField(&S::EmptyFolders, kFile),
        TableField(&S::DateMode, kFile),
        TableField(&S::SkipHidden, kFile),

        // After the exclude patterns and the folder lists: a task with these at their defaults
        // starts with the lines an older version wrote.
        TableField(&S::KeepAttributes, kFile, FieldGroup::Closing),
        TableField(&S::KeepHardLinks, kFile, FieldGroup::Closing),
        TableField(&S::KeepXattrs, kFile, FieldGroup::Closing),
    });
}();
static_assert(IsWellFormedTable(kTaskFields));
static_assert(CoversOptionTable(kTaskFields, &OptionEntry::Task));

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
