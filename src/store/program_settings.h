#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "store/option_fields.h"
#include "store/profile_store.h"
#include "store/program_model.h"

namespace vantro::store {

// The plain fields of the settings file in the file's order: the job options' keys, encodings and
// defaults come from kOptionTable, the program's own (log menu, folder lists) are here. The options
// run follows the folder histories, the filters run the window position, the closing run ends the
// file; the lists, fonts, window position and language have rules of their own and are read and
// written beside the table.
inline constexpr std::array kSettingsFields = [] {
    using S = SyncSettings;
    constexpr auto kFile = &OptionEntry::Settings;
    return std::to_array<OptionField>({
        TableField(&S::Recycle, kFile),
        TableField(&S::AddMaster, kFile),
        TableField(&S::CheckDate, kFile),
        TableField(&S::CheckSize, kFile),
        TableField(&S::CheckContent, kFile),
        TableField(&S::ShowReport, kFile),
        TableField(&S::EmptyFolders, kFile),
        TableField(&S::RemoveSlave, kFile),
        TableField(&S::AskOperation, kFile),
        TableField(&S::IgnoreProtection, kFile),
        TableField(&S::DateMode, kFile),
        TableField(&S::EndAction, kFile),
        OptionField{
            .Key = "EnableLog", .Member = &ProgramModel::EnableLog, .Encoding = FieldEncoding::Flag, .Default = 1},
        OptionField{
            .Key = "ArchiveLog", .Member = &ProgramModel::ArchiveLog, .Encoding = FieldEncoding::Flag, .Default = 1},
        TableField(&S::AutoDest, kFile),
        TableField(&S::CopyNoWindows, kFile),
        TableField(&S::CopyBuffer, kFile),
        TableField(&S::CopyFirst, kFile),
        TableField(&S::CompareMethod, kFile),
        OptionField{.Key = "FolderLists",
                    .Member = &ProgramModel::FolderListsShown,
                    .Encoding = FieldEncoding::Flag,
                    .Default = 1},
        TableField(&S::SkipHidden, kFile),

        TableField(&S::Extension, kFile, FieldGroup::Filters),
        TableField(&S::Name, kFile, FieldGroup::Filters),

        // How many archived logs of each kind are kept when a run archives one; 0 keeps them all.
        OptionField{.Key = "ArchiveLogKeep",
                    .Member = &ProgramModel::ArchiveLogKeep,
                    .Encoding = FieldEncoding::Number,
                    .Group = FieldGroup::Closing,
                    .Default = 30},
        // How many MiB all archived logs together may hold, the oldest removed first; 0 sets no limit.
        OptionField{.Key = "ArchiveLogMaxMB",
                    .Member = &ProgramModel::ArchiveLogMaxMB,
                    .Encoding = FieldEncoding::Number,
                    .Group = FieldGroup::Closing,
                    .Default = 1024},
        TableField(&S::LogChangesOnly, kFile, FieldGroup::Closing),
        TableField(&S::KeepAttributes, kFile, FieldGroup::Closing),
        TableField(&S::KeepHardLinks, kFile, FieldGroup::Closing),
        TableField(&S::KeepXattrs, kFile, FieldGroup::Closing),
    });
}();
static_assert(IsWellFormedTable(kSettingsFields));
static_assert(CoversOptionTable(kSettingsFields, &OptionEntry::Settings));

// The exclude patterns follow the options run as ExcludePatterns0, ExcludePatterns1, ...; at most
// this many are read.
inline constexpr std::string_view kExcludePatternsKey = OptionOf(&SyncSettings::ExcludePatterns).Settings.Key;
inline constexpr std::size_t kSettingsExcludeLimit = 1024;

// Restores the model from the settings file, in the order that makes the results come out right
// (recent entries before Deactivate, the font flags before the stored font). A file that is missing
// or cannot be parsed gives the defaults; nothing is reported. Meant for a model fresh from start-up.
void LoadSettings(ProgramModel& model, const std::string& path);
// The same on a store already loaded (or left empty by a failed load).
void ReadSettings(ProgramModel& model, ProfileStore& store);

// Writes every setting; the previous file stays intact if the write fails. Settings holding a value
// that would not read back as itself are refused and nothing is written.
DocumentSave SaveSettings(const ProgramModel& model, const std::string& path);
// The entries of the settings file, appended to an empty Wrapped store.
void WriteSettings(const ProgramModel& model, ProfileStore& store);

}  // namespace vantro::store
