#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "store/program_model.h"

namespace vantro::store {

inline constexpr std::string_view kStorageLocationFileName = "SavePath.ini";
inline constexpr std::string_view kInstallationRecordFileName = "Installation.ini";
// The program folder's list of languages, which the installation record names.
inline constexpr std::string_view kLanguageListFileName = "Vantro_Languages.ini";
inline constexpr std::string_view kInstallationVersion = "Version 2.000 (11.01.2019)";
// The two levels below the per-user and machine-wide folders.
inline constexpr std::string_view kMakerFolderName = "Orvane";
inline constexpr std::string_view kProgramFolderName = "Vantro";

// The folder of the machine-wide installation record of an installed program, kept out of the
// installation prefix (the build's VANTRO_STATE_FOLDER).
#ifdef VANTRO_STATE_FOLDER
inline constexpr std::string_view kInstalledStateFolder = VANTRO_STATE_FOLDER;
#else
inline constexpr std::string_view kInstalledStateFolder = "/var/lib/vantro";
#endif
// Where an installed program's data lies, from the program file's folder.
inline constexpr std::string_view kInstalledDataFolder = "../share/vantro/";

// Where the running program is found; tests point these at their own files.
struct ProgramLocation {
    // A link to the running program file, or the program file's own path.
    std::string ExecutableLink = "/proc/self/exe";
    // The program name as started (argv[0]); used when the link gives no existing folder.
    std::string FirstArgument;
    // Where an installed program keeps its installation record.
    std::string StateFolder = std::string(kInstalledStateFolder);
};

// A build tree (or a self-contained folder) has the data beside the program file; an installed
// program has it in ../share/vantro/.
enum class ProgramPlace { BesideData, Installed };

struct ProgramFolderFound {
    std::string Folder;  // with a trailing "/"
    ProgramPlace Place = ProgramPlace::BesideData;
};

// The folder of the program file (or else of the first argument made absolute against the current
// directory) when the language list lies there or no ../share/vantro/ exists; otherwise that data
// folder.
[[nodiscard]] ProgramFolderFound FindProgramFolder(const ProgramLocation& location);
// The program's folder with a trailing "/", as FindProgramFolder finds it.
[[nodiscard]] std::string ProgramFolderOf(const ProgramLocation& location);

// $XDG_CONFIG_HOME, or ~/.config when it is unset or empty, without a trailing "/". None when no
// absolute folder is given.
[[nodiscard]] std::optional<std::string> UserConfigurationFolder();
// $XDG_STATE_HOME, or ~/.local/state when it is unset or empty, without a trailing "/". None when no
// absolute folder is given.
[[nodiscard]] std::optional<std::string> UserStateFolder();
// The first entry of $XDG_DATA_DIRS, or /usr/local/share, without a trailing "/".
[[nodiscard]] std::string MachineDataFolder();

enum class StorageKind {
    ProgramFolder,       // "SavePath.ini" says UseExeFilePath
    ApplicationStorage,  // "SavePath.ini" names an existing folder
    PerUser,             // the user's configuration folder + "Orvane/Vantro/"
    NoHome,              // per-user wanted but no home folder: the program folder serves
};

// Apply is the program's start-up: the current directory becomes the program folder when
// ApplicationStorage is looked at, the per-user folders are created and the installation record is
// checked. LookOnly finds the same folders without changing anything (vantro-cli reading settings).
enum class StorageEffects { Apply, LookOnly };

struct StorageChoice {
    std::string ProgramFolder;
    std::string StorageFolder;
    // The folder the log folder goes in, with a trailing "/": for PerUser the user's state folder +
    // "Orvane/Vantro/" (logs are state, not configuration), otherwise the storage folder.
    std::string LogStorageFolder;
    StorageKind Kind = StorageKind::PerUser;
    ProgramPlace Place = ProgramPlace::BesideData;
    // A line for the error log when a SavePath.ini wish was set aside; empty otherwise.
    std::string Notice;
};

[[nodiscard]] StorageChoice ChooseStorage(const ProgramLocation& location, StorageEffects effects);
// Start-up form: sets the model's program and storage folders.
StorageKind ChooseStorage(ProgramModel& model, const ProgramLocation& location);
// The same, giving the whole choice (its Notice belongs in the error log).
StorageChoice ChooseStorageNoting(ProgramModel& model, const ProgramLocation& location);

enum class InstallationRecordOutcome { AlreadyCurrent, Written, NotWritten };
// Leaves a record of this version alone; writes a new one, dated now, when it is missing or names
// another version. Failures are not reported beyond the result.
InstallationRecordOutcome WriteInstallationRecord(const std::string& programFolder);
// The same with the date text given ("%04d-%02d-%02d %02d:%02d:%02d").
InstallationRecordOutcome WriteInstallationRecord(const std::string& programFolder, std::string_view installDate);
// The same at the record path given.
InstallationRecordOutcome WriteInstallationRecordAt(const std::string& recordPath, const std::string& programFolder,
                                                    std::string_view installDate);
// The record's place for a program beside its data: below the first machine data folder.
[[nodiscard]] std::string InstallationRecordPath();
// The record's place for a program found at location: the state folder once installed.
[[nodiscard]] std::string InstallationRecordPath(const ProgramLocation& location);

}  // namespace vantro::store
