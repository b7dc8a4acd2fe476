/*
 * Works out where the program, its settings and its logs live, from the running program file,
 * SavePath.ini and the environment. ChooseStorageNoting is the start-up path: it has ChooseStorage
 * pick the folders with StorageEffects::Apply and copies them into the model. ChooseStorageFolder
 * first finds the program folder, then tries SavePath.ini, then the per-user folder, and
 * ChooseStorage adds the log folder afterwards. Folders are passed on with a trailing "/" so names
 * can be appended directly, whereas the base folders from the environment carry none.
 */
#include "store/storage_location.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <vector>

#include "fs/local_date.h"
#include "fs/program_paths.h"
#include "store/profile_store.h"

namespace vantro::store {

namespace {

// Everything up to and including the last "/"; the whole text when there is none.
std::string FolderPart(const std::string& path) {
    const std::size_t separator = path.rfind('/');
    return separator == std::string::npos ? path : path.substr(0, separator + 1);
}

// Any other failure gives an empty text, which makes FindProgramFolder fall back to the first
// argument.
std::string ReadLinkTarget(const std::string& link) {
    const Result<std::string> target = ReadLinkAt(link);
    if (target) return target.Value();
    // Not a link: a program path given directly.
    if (target.Error().Code == EINVAL && link.starts_with('/')) return link;
    return {};
}

// Absolute against the current directory, with "." and ".." taken out as the platform's
// full-path conversion does.
std::string AbsolutePath(const std::string& path) {
    // The two parts are joined without a separator, so this relies on CurrentFolder() ending with
    // "/".
    std::string absolute = path.starts_with('/') ? path : CurrentFolder() + path;
    if (absolute.empty()) return {};
    // A folder must keep its closing "/", because callers append file names straight to the
    // result.
    const bool trailing = absolute.ends_with('/');
    std::string normal = std::filesystem::path(absolute).lexically_normal().string();
    if (trailing && !normal.ends_with('/')) normal += '/';
    return normal;
}

// The size check keeps the root folder: "/srv//" becomes "/srv", but "/" stays "/".
std::string WithoutTrailingSeparators(std::string path) {
    while (path.size() > 1 && path.ends_with('/')) path.pop_back();
    return path;
}

// Unset, empty and relative values all give none; the null check has to come before the first
// character is read.
std::optional<std::string> AbsoluteVariable(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || value[0] != '/') return std::nullopt;
    return WithoutTrailingSeparators(value);
}

std::string InstallDateNow() {
    return FormatLocalDate(std::time(nullptr));
}

// The folder an ApplicationStorage value names, absolute with one trailing "/"; none when it does
// not name an existing folder. Relative values are taken from the program folder.
std::optional<std::string> NamedStorageFolder(const std::string& value, const std::string& programFolder) {
    if (value.empty()) return std::nullopt;
    const std::string absolute = AbsolutePath(value.starts_with('/') ? value : programFolder + value);
    if (!IsExistingFolder(absolute)) return std::nullopt;
    // The root already is its own trailing "/", and adding another would give "//". Otherwise
    // "data" with the program folder "/opt/v/" gives "/opt/v/data/".
    return WithoutTrailingSeparators(absolute) + (absolute == "/" ? "" : "/");
}

}  // namespace

static StorageChoice ChooseStorageFolder(const ProgramLocation& location, StorageEffects effects);

ProgramFolderFound FindProgramFolder(const ProgramLocation& location) {
    std::string folder = FolderPart(ReadLinkTarget(location.ExecutableLink));
    if (folder.empty() || !IsExistingFolder(folder)) folder = FolderPart(AbsolutePath(location.FirstArgument));
    // A language list beside the program wins even if an installed data folder exists too. The
    // test for an empty folder comes first, so the list is not looked up by its bare name in the
    // current directory.
    if (folder.empty() || IsExistingFile(folder + std::string(kLanguageListFileName)))
        return {folder, ProgramPlace::BesideData};
    // AbsolutePath takes the ".." out: "/usr/bin/" leads to "/usr/share/vantro/".
    const std::string data = AbsolutePath(folder + std::string(kInstalledDataFolder));
    if (!IsExistingFolder(data)) return {folder, ProgramPlace::BesideData};
    return {data, ProgramPlace::Installed};
}

std::string ProgramFolderOf(const ProgramLocation& location) {
    return FindProgramFolder(location).Folder;
}

// An XDG base folder: the variable when set and not empty, else the folder below HOME.
static std::optional<std::string> UserBaseFolder(const char* variable, std::string_view belowHome) {
    // A variable that is set but relative gives none; it does not fall back to HOME.
    if (const char* value = std::getenv(variable); value != nullptr && value[0] != 0) return AbsoluteVariable(variable);
    const std::optional<std::string> home = AbsoluteVariable("HOME");
    if (!home) return std::nullopt;
    // With HOME at "/" the prefix is dropped, giving "/.config" and not "//.config".
    return (*home == "/" ? std::string() : *home) + std::string(belowHome);
}

std::optional<std::string> UserConfigurationFolder() {
    return UserBaseFolder("XDG_CONFIG_HOME", "/.config");
}

std::optional<std::string> UserStateFolder() {
    return UserBaseFolder("XDG_STATE_HOME", "/.local/state");
}

std::string MachineDataFolder() {
    constexpr std::string_view kDefault = "/usr/local/share";
    const char* value = std::getenv("XDG_DATA_DIRS");
    if (value == nullptr) return std::string(kDefault);
    const std::string_view list(value);
    // Without a ":" find gives npos and the whole text is the first entry. Only that entry counts:
    // an empty or relative one leads to the default even when a later one is absolute.
    const std::string first(list.substr(0, list.find(':')));
    if (!first.starts_with('/')) return std::string(kDefault);
    return WithoutTrailingSeparators(first);
}

std::string InstallationRecordPath() {
    std::string base = MachineDataFolder();
    if (base == "/") base.clear();
    return fmt::format("{}/{}/{}/{}", base, kMakerFolderName, kProgramFolderName, kInstallationRecordFileName);
}

std::string InstallationRecordPath(const ProgramLocation& location) {
    if (FindProgramFolder(location).Place == ProgramPlace::BesideData) return InstallationRecordPath();
    return fmt::format("{}/{}", WithoutTrailingSeparators(location.StateFolder), kInstallationRecordFileName);
}

InstallationRecordOutcome WriteInstallationRecord(const std::string& programFolder, std::string_view installDate) {
    return WriteInstallationRecordAt(InstallationRecordPath(), programFolder, installDate);
}

// Only Version decides whether an existing record stays; a different programFolder or date alone
// does not cause a rewrite.
InstallationRecordOutcome WriteInstallationRecordAt(const std::string& path, const std::string& programFolder,
                                                    std::string_view installDate) {
    CreateFolderChain(FolderPart(path));
    ProfileStore store(ProfileMode::Plain);
    if (IsExistingFile(path) && store.Load(path) && store.GetString("Version", "") == kInstallationVersion)
        return InstallationRecordOutcome::AlreadyCurrent;
    // Drops whatever an older record held, so the new one consists of just the entries set below.
    store.Clear();
    store.SetString("InstallationDirectory", programFolder);
    store.SetString("LanguageFile", kLanguageListFileName);
    store.SetString("IniFile", kSettingsFileName);
    store.SetString("Version", kInstallationVersion);
    store.SetString("InstallDate", installDate);
    return store.Save(path) ? InstallationRecordOutcome::Written : InstallationRecordOutcome::NotWritten;
}

InstallationRecordOutcome WriteInstallationRecord(const std::string& programFolder) {
    return WriteInstallationRecord(programFolder, InstallDateNow());
}

StorageChoice ChooseStorage(const ProgramLocation& location, StorageEffects effects) {
    StorageChoice choice = ChooseStorageFolder(location, effects);
    // This stays the answer for every kind but PerUser, and for PerUser too when no state folder
    // can be found.
    choice.LogStorageFolder = choice.StorageFolder;
    if (choice.Kind != StorageKind::PerUser) return choice;
    if (const std::optional<std::string> state = UserStateFolder()) {
        const std::string root = *state == "/" ? std::string() : *state;
        // The path is only put together here; unlike the configuration folder, it is not created.
        choice.LogStorageFolder = fmt::format("{}/{}/{}/", root, kMakerFolderName, kProgramFolderName);
    }
    return choice;
}

// Settles the storage folder. The two choices made by SavePath.ini return early, so they create no
// per-user folders and write no installation record; everything else falls through to the per-user
// part.
static StorageChoice ChooseStorageFolder(const ProgramLocation& location, StorageEffects effects) {
    StorageChoice choice;
    ProgramFolderFound found = FindProgramFolder(location);
    choice.ProgramFolder = std::move(found.Folder);
    choice.Place = found.Place;
    const bool installed = choice.Place == ProgramPlace::Installed;

    ProfileStore storageFile(ProfileMode::Plain);
    const std::string storageFilePath = choice.ProgramFolder + std::string(kStorageLocationFileName);
    if (storageFile.Load(storageFilePath)) {
        // Only the exact text "1" selects the program folder; a missing key or another value turns
        // to ApplicationStorage.
        if (storageFile.GetString("UseExeFilePath", "") != "1") {
            const std::string named = storageFile.GetString("ApplicationStorage", "");
            // Relative task paths on the command line are taken from the program folder from here on.
            // A failed change leaves the current folder; hardened builds insist the result is taken.
            if (effects == StorageEffects::Apply && !choice.ProgramFolder.empty()) {
                [[maybe_unused]] const int changed = ::chdir(choice.ProgramFolder.c_str());
            }
            // A name that is empty or leads to no existing folder is passed over without a Notice,
            // and the per-user folder is used.
            if (std::optional<std::string> folder = NamedStorageFolder(named, choice.ProgramFolder)) {
                choice.StorageFolder = std::move(*folder);
                choice.Kind = StorageKind::ApplicationStorage;
                return choice;
            }
        } else if (installed) {
            // Nothing is written under an installation prefix at run time.
            choice.Notice = fmt::format(
                "{} asks for UseExeFilePath=1, but an installed program writes nothing beside itself: the per-user "
                "folder is used instead.",
                storageFilePath);
        } else {
            choice.StorageFolder = choice.ProgramFolder;
            choice.Kind = StorageKind::ProgramFolder;
            return choice;
        }
    }

    if (const std::optional<std::string> base = UserConfigurationFolder()) {
        const std::string root = *base == "/" ? std::string() : *base;
        const std::string maker = fmt::format("{}/{}/", root, kMakerFolderName);
        choice.StorageFolder = fmt::format("{}{}/", maker, kProgramFolderName);
        choice.Kind = StorageKind::PerUser;
        // LookOnly reports the same path without creating it, so the folder may not exist yet.
        if (effects == StorageEffects::Apply) {
            CreateFolderChain(*base);
            CreateFolderChain(maker);
            CreateFolderChain(choice.StorageFolder);
        }
    } else {
        choice.StorageFolder = choice.ProgramFolder;
        choice.Kind = StorageKind::NoHome;
    }
    // Reached for PerUser and NoHome. The outcome is dropped, so a record that cannot be written
    // does not affect the choice.
    if (effects == StorageEffects::Apply)
        (void)WriteInstallationRecordAt(InstallationRecordPath(location), choice.ProgramFolder, InstallDateNow());
    return choice;
}

// Drops the Notice; callers that log it need ChooseStorageNoting.
StorageKind ChooseStorage(ProgramModel& model, const ProgramLocation& location) {
    return ChooseStorageNoting(model, location).Kind;
}

// Has to run before SettingsFilePath is used, since that path is built from the StorageFolder set
// here.
StorageChoice ChooseStorageNoting(ProgramModel& model, const ProgramLocation& location) {
    StorageChoice choice = ChooseStorage(location, StorageEffects::Apply);
    model.ProgramFolder = choice.ProgramFolder;
    model.StorageFolder = choice.StorageFolder;
    model.LogStorageFolder = choice.LogStorageFolder;
    return choice;
}

}  // namespace vantro::store
