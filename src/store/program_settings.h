#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "store/option_fields.h"
#include "store/profile_store.h"
#include "store/program_model.h"

namespace vantro::store {

// The plain fields of the settings file in the file's order. The options run follows the folder
// histories, the filters run the window position, the closing run ends the file; the lists, fonts, window position and
// language have rules of their own and are read and written beside the table.
inline constexpr std::array kSettingsFields = {
    OptionField{.Key = "Recycle", .Member = &SyncSettings::Recycle, .Encoding = FieldEncoding::Flag},
    OptionField{
        .Key = "AddMaster", .Member = &SyncSettings::AddMaster, .Encoding = FieldEncoding::Checked, .Default = 1},
    OptionField{.Key = "CheckDate", .Member = &SyncSettings::CheckDate, .Encoding = FieldEncoding::Checked},
    OptionField{
        .Key = "CheckSize", .Member = &SyncSettings::CheckSize, .Encoding = FieldEncoding::Checked, .Default = 1},
    OptionField{.Key = "CheckContent", .Member = &SyncSettings::CheckContent, .Encoding = FieldEncoding::Checked},
    OptionField{.Key = "ShowReport", .Member = &SyncSettings::ShowReport, .Encoding = FieldEncoding::Flag},
    OptionField{.Key = "EmptyFolders", .Member = &SyncSettings::EmptyFolders, .Encoding = FieldEncoding::Checked},
    OptionField{
        .Key = "RemoveSlave", .Member = &SyncSettings::RemoveSlave, .Encoding = FieldEncoding::Checked, .Default = 1},
    OptionField{
        .Key = "AskOperation", .Member = &SyncSettings::AskOperation, .Encoding = FieldEncoding::Checked, .Default = 1},
    OptionField{.Key = "IgnoreProtection", .Member = &SyncSettings::IgnoreProtection, .Encoding = FieldEncoding::Flag},
    OptionField{.Key = "DateMode",
                .Member = &SyncSettings::DateMode,
                .Encoding = FieldEncoding::Combo,
                .Count = kDateModeCount},
    OptionField{.Key = "EndAction",
                .Member = &SyncSettings::EndAction,
                .Encoding = FieldEncoding::Combo,
                .Count = kEndActionCount},
    OptionField{.Key = "EnableLog", .Member = &ProgramModel::EnableLog, .Encoding = FieldEncoding::Flag, .Default = 1},
    OptionField{
        .Key = "ArchiveLog", .Member = &ProgramModel::ArchiveLog, .Encoding = FieldEncoding::Flag, .Default = 1},
    OptionField{.Key = "AutoDest", .Member = &SyncSettings::AutoDest, .Encoding = FieldEncoding::Flag},
    OptionField{.Key = "CopyNoWindows", .Member = &SyncSettings::CopyNoWindows, .Encoding = FieldEncoding::Flag},
    OptionField{
        .Key = "CopyBuffer", .Member = &SyncSettings::CopyBuffer, .Encoding = FieldEncoding::Number, .Default = 20480},
    OptionField{.Key = "CopyFirst", .Member = &SyncSettings::CopyFirst, .Encoding = FieldEncoding::Flag, .Default = 1},
    OptionField{.Key = "CompareMethod",
                .Member = &SyncSettings::CompareMethod,
                .Encoding = FieldEncoding::Number,
                .Default = 1},
    OptionField{
        .Key = "FolderLists", .Member = &ProgramModel::FolderListsShown, .Encoding = FieldEncoding::Flag, .Default = 1},
    // A settings file from before the option read as skipping dot names, so an upgrade never starts
    // deleting destination dot files its runs never saw; without any settings file, 0 holds.
    OptionField{.Key = "SkipHiddenNames",
                .Member = &SyncSettings::SkipHidden,
                .Encoding = FieldEncoding::Flag,
                .OlderFileDefault = 1},

    OptionField{.Key = "Extension",
                .Member = &SyncSettings::Extension,
                .Encoding = FieldEncoding::Text,
                .Group = FieldGroup::Filters,
                .TextDefault = "*"},
    OptionField{.Key = "Name",
                .Member = &SyncSettings::Name,
                .Encoding = FieldEncoding::Text,
                .Group = FieldGroup::Filters,
                .TextDefault = "*"},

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
    // The activity log without the scan lists: the operations, failures and totals only.
    OptionField{.Key = "LogChangesOnly",
                .Member = &SyncSettings::LogChangesOnly,
                .Encoding = FieldEncoding::Flag,
                .Group = FieldGroup::Closing},
};
static_assert(IsWellFormedTable(kSettingsFields));

// The exclude patterns follow the options run as ExcludePatterns0, ExcludePatterns1, ...; at most
// this many are read.
inline constexpr std::string_view kExcludePatternsKey = "ExcludePatterns";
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
