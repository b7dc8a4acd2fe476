/*
 * Checks which folder is chosen for the program's data and what that choice changes on disk. The
 * fixtures build a small program tree in a temporary folder and describe it by a link to the
 * program file or by a first argument. A test then writes SavePath.ini or changes an environment
 * variable, asks for the choice, and compares the returned folders, the installation record and
 * the current directory. The settings and variables take effect at the time of the call, so they
 * have to be in place before it, and one test can change them between two calls.
 */
#include "store/storage_location.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include <cstdlib>

#include "fs/program_paths.h"
#include "store/store_test_helpers.h"
#include "support/temp_folder.h"

namespace vantro::store {
namespace {

using testing::CrLfLines;
using testing::CurrentDirectory;
using ::testing::HasSubstr;
using testing::IsolatedHome;
using testing::ReadWholeFile;
using testing::TempFolder;

// A program folder with a program file and a link to it that stands in for /proc/self/exe.
class StorageTest : public ::testing::Test {
protected:
    // Initialising cwd_ from folder_ relies on folder_ being declared before it, since members are
    // built in declaration order. The starting directory is deliberately not the program folder,
    // so a change of directory can be noticed. EXPECT is used because GoogleTest's ASSERT macros
    // return from the function and cannot be used in a constructor.
    StorageTest() : cwd_(folder_.Path()) {
        programFolder_ = folder_.MakeFolder("opt/vantro");
        folder_.WriteFile("opt/vantro/vantro", "program");
        location_.ExecutableLink = folder_ / "exe";
        EXPECT_EQ(::symlink((programFolder_ + "vantro").c_str(), location_.ExecutableLink.c_str()), 0);
    }

    std::string PerUserFolder() const { return home_.Folder() / "home/.config/Orvane/Vantro/"; }
    std::string RecordPath() const { return home_.Folder() / "system/share/Orvane/Vantro/Installation.ini"; }

    IsolatedHome home_;
    TempFolder folder_;
    CurrentDirectory cwd_;
    std::string programFolder_;
    ProgramLocation location_;
};

TEST_F(StorageTest, ProgramFolderIsTheFolderOfTheProgramFile) {
    EXPECT_EQ(ProgramFolderOf(location_), programFolder_);
    // The first field may also name the program file itself instead of a link, and the first
    // argument may then be empty.
    EXPECT_EQ(ProgramFolderOf(ProgramLocation{programFolder_ + "vantro", ""}), programFolder_);
}

TEST_F(StorageTest, WithoutTheProgramFileTheFirstArgumentIsMadeAbsolute) {
    const std::string bin = folder_.MakeFolder("bin");
    // The link does not exist, so the first argument is resolved against the current directory,
    // which is folder_. Thus "bin/vantro" gives bin, "./opt/../bin/vantro" gives the same folder
    // once its dots are resolved, and a bare "vantro" gives the current directory itself.
    EXPECT_EQ(ProgramFolderOf(ProgramLocation{folder_ / "no-link", "bin/vantro"}), bin);
    EXPECT_EQ(ProgramFolderOf(ProgramLocation{folder_ / "no-link", "./opt/../bin/vantro"}), bin);
    EXPECT_EQ(ProgramFolderOf(ProgramLocation{folder_ / "no-link", "vantro"}), folder_.Path());
    // This link exists but its target does not. The folder named by the target must not be used;
    // the first argument decides, as if there were no link.
    ASSERT_EQ(::symlink((folder_ / "gone/vantro").c_str(), (folder_ / "dangling").c_str()), 0);
    EXPECT_EQ(ProgramFolderOf(ProgramLocation{folder_ / "dangling", bin + "vantro"}), bin);
}

TEST_F(StorageTest, UseExeFilePathKeepsEverythingBesideTheProgram) {
    folder_.WriteFile("opt/vantro/SavePath.ini", "UseExeFilePath=\"1\"\r\n");
    ProgramModel model;
    // This overload stores its result in the model and returns only the kind, so the folders are
    // checked through the model's fields.
    EXPECT_EQ(ChooseStorage(model, location_), StorageKind::ProgramFolder);
    EXPECT_EQ(model.ProgramFolder, programFolder_);
    EXPECT_EQ(model.StorageFolder, programFolder_);
    EXPECT_FALSE(IsExistingFolder(home_.Folder() / "home/.config/Orvane"));
    EXPECT_FALSE(IsExistingFile(RecordPath()));
    EXPECT_EQ(CurrentFolder(), folder_.Path()) << "the current directory changes only for ApplicationStorage";
}

// Runs one test body over SavePath.ini contents that select neither the program folder nor a named
// folder. Each has to end in the per-user folder, with that folder and the installation record
// created.
class NotExactlyOneTest : public StorageTest, public ::testing::WithParamInterface<std::string_view> {};

TEST_P(NotExactlyOneTest, FallsBackToThePerUserFolder) {
    folder_.WriteFile("opt/vantro/SavePath.ini", GetParam());
    const StorageChoice choice = ChooseStorage(location_, StorageEffects::Apply);
    EXPECT_EQ(choice.Kind, StorageKind::PerUser);
    EXPECT_EQ(choice.StorageFolder, PerUserFolder());
    EXPECT_TRUE(IsExistingFolder(PerUserFolder()));
    EXPECT_TRUE(IsExistingFile(RecordPath()));
}

// Only the exact value 1 in closed quotes counts: a leading space, "11" and a line without its
// closing quote all fail, as does an empty folder name. The space after \xfe in the binary value
// ends the hex escape; without it the b of "binary" would be read as another hex digit.
INSTANTIATE_TEST_SUITE_P(Values, NotExactlyOneTest,
                         ::testing::Values("", "UseExeFilePath=\"yes\"\r\n", "UseExeFilePath=\" 1\"\r\n",
                                           "UseExeFilePath=\"11\"\r\n", "UseExeFilePath=\"0\"\r\n",
                                           "ApplicationStorage=\"\"\r\n", "\x01\x02\xff\xfe binary",
                                           "UseExeFilePath=\"1"),
                         [](const auto& instance) {
                             // GoogleTest accepts only unique names of letters, digits and
                             // underscores here, and the raw values hold quotes, spaces and
                             // control bytes.
                             return vantro::testing::ParamName(instance.param, instance.index);
                         });

TEST_F(StorageTest, RelativeApplicationStorageIsTakenFromTheProgramFolder) {
    folder_.MakeFolder("opt/vantro/data");
    // All four spellings have to give the same normalised folder with one trailing slash. For
    // example, "../vantro/data" goes from opt/vantro up to opt and back down to opt/vantro/data.
    // The folder is made beforehand because a named folder that does not exist is not used.
    for (std::string_view value : {"data", "data/", "./data//", "../vantro/data"}) {
        folder_.WriteFile("opt/vantro/SavePath.ini",
                          fmt::format("UseExeFilePath=\"0\"\r\nApplicationStorage=\"{}\"\r\n", value));
        const StorageChoice choice = ChooseStorage(location_, StorageEffects::Apply);
        EXPECT_EQ(choice.Kind, StorageKind::ApplicationStorage) << value;
        EXPECT_EQ(choice.StorageFolder, programFolder_ + "data/") << value;
        // The directory is not reset between rounds, so only the first round starts in folder_ and
        // shows the change; the later ones show that it stays.
        EXPECT_EQ(CurrentFolder(), programFolder_) << "relative task paths are taken from the program folder";
    }
    EXPECT_FALSE(IsExistingFile(RecordPath())) << "no installation record for a named folder";
}

TEST_F(StorageTest, AbsoluteApplicationStorageIsUsedAsItIs) {
    const std::string elsewhere = folder_.MakeFolder("elsewhere");
    folder_.WriteFile("opt/vantro/SavePath.ini", "ApplicationStorage=\"" + elsewhere + "\"\r\n");
    EXPECT_EQ(ChooseStorage(location_, StorageEffects::Apply).StorageFolder, elsewhere);
}

TEST_F(StorageTest, AMissingApplicationStorageIsNotCreated) {
    folder_.WriteFile("opt/vantro/SavePath.ini", "ApplicationStorage=\"missing\"\r\n");
    const StorageChoice choice = ChooseStorage(location_, StorageEffects::Apply);
    EXPECT_EQ(choice.Kind, StorageKind::PerUser);
    EXPECT_FALSE(IsExistingFolder(programFolder_ + "missing"));
    // The current directory moves to the program folder because ApplicationStorage is set, even
    // though the named folder is not used and the choice falls back to the per-user one.
    EXPECT_EQ(CurrentFolder(), programFolder_);
}

TEST_F(StorageTest, AnEmptyConfigurationVariableMeansTheHomeFolder) {
    ::setenv("XDG_CONFIG_HOME", "", 1);
    // An empty XDG_CONFIG_HOME counts as unset, so the path is built from the home folder and
    // .config. Once the variable holds an absolute path, that path replaces both.
    EXPECT_EQ(ChooseStorage(location_, StorageEffects::Apply).StorageFolder,
              home_.Folder() / "home/.config/Orvane/Vantro/");
    ::setenv("XDG_CONFIG_HOME", (home_.Folder() / "elsewhere/").c_str(), 1);
    const StorageChoice choice = ChooseStorage(location_, StorageEffects::Apply);
    EXPECT_EQ(choice.StorageFolder, home_.Folder() / "elsewhere/Orvane/Vantro/");
    EXPECT_TRUE(IsExistingFolder(choice.StorageFolder)) << "every level is created";
}

TEST_F(StorageTest, WithoutAHomeFolderTheProgramFolderServes) {
    ::unsetenv("XDG_CONFIG_HOME");
    ::unsetenv("HOME");
    StorageChoice choice = ChooseStorage(location_, StorageEffects::Apply);
    EXPECT_EQ(choice.Kind, StorageKind::NoHome);
    EXPECT_EQ(choice.StorageFolder, programFolder_);
    ::setenv("HOME", "relative/home", 1);
    // A relative HOME is treated like none at all; otherwise the storage folder would depend on
    // the current directory.
    EXPECT_EQ(ChooseStorage(location_, StorageEffects::Apply).Kind, StorageKind::NoHome);
}

TEST_F(StorageTest, LookingOnlyChangesNothing) {
    folder_.WriteFile("opt/vantro/SavePath.ini", "ApplicationStorage=\"missing\"\r\n");
    // LookOnly returns the same folder as Apply would, but creates no folder, writes no record and
    // leaves the current directory alone, although ApplicationStorage is set.
    const StorageChoice choice = ChooseStorage(location_, StorageEffects::LookOnly);
    EXPECT_EQ(choice.StorageFolder, PerUserFolder());
    EXPECT_FALSE(IsExistingFolder(home_.Folder() / "home/.config/Orvane"));
    EXPECT_FALSE(IsExistingFile(RecordPath()));
    EXPECT_EQ(CurrentFolder(), folder_.Path());

    folder_.MakeFolder("opt/vantro/data");
    folder_.WriteFile("opt/vantro/SavePath.ini", "ApplicationStorage=\"data\"\r\n");
    EXPECT_EQ(ChooseStorage(location_, StorageEffects::LookOnly).StorageFolder, programFolder_ + "data/");
}

TEST_F(StorageTest, InstallationRecordIsTheWorkedExample) {
    EXPECT_EQ(WriteInstallationRecord("C:\\Programs\\Vantro\\", "2019-03-02 14:05:33"),
              InstallationRecordOutcome::Written);
    EXPECT_EQ(InstallationRecordPath(), RecordPath());
    // Pins the whole file, including key order, quotes and CRLF line ends. The backslash before a
    // closing quote is written as it is, not doubled. The version line needs the longer raw string
    // delimiter because its text contains a parenthesis followed by a quote, which would end a
    // plain raw string.
    EXPECT_EQ(ReadWholeFile(RecordPath()), CrLfLines({
                                               R"(InstallationDirectory="C:\Programs\Vantro\")",
                                               R"(LanguageFile="Vantro_Languages.ini")",
                                               R"(IniFile="Vantro.ini")",
                                               R"x(Version="Version 2.000 (11.01.2019)")x",
                                               R"(InstallDate="2019-03-02 14:05:33")",
                                           }));
}

TEST_F(StorageTest, InstallationRecordIsRewrittenOnlyForAnotherVersion) {
    ASSERT_EQ(WriteInstallationRecord(programFolder_, "2019-03-02 14:05:33"), InstallationRecordOutcome::Written);
    const std::string first = ReadWholeFile(RecordPath());
    // Only the date differs from the first call, and that is no reason to write: the original
    // installation date has to survive later starts.
    EXPECT_EQ(WriteInstallationRecord(programFolder_, "2024-01-01 00:00:00"),
              InstallationRecordOutcome::AlreadyCurrent);
    EXPECT_EQ(ReadWholeFile(RecordPath()), first);

    // Puts a record with a different version in place. That causes a rewrite, and the new record
    // takes the date passed in rather than keeping the 2018 one.
    home_.Folder().WriteFile("system/share/Orvane/Vantro/Installation.ini",
                             "Version=\"Version 1.900 (01.01.2018)\"\r\nInstallDate=\"2018-01-01 00:00:00\"\r\n");
    EXPECT_EQ(WriteInstallationRecord(programFolder_, "2024-01-01 00:00:00"), InstallationRecordOutcome::Written);
    EXPECT_THAT(ReadWholeFile(RecordPath()), HasSubstr("InstallDate=\"2024-01-01 00:00:00\""));
}

TEST_F(StorageTest, AnUnwritableMachineFolderIsSilent) {
    // A regular file in the path makes creating a folder below it fail for every user. Removing
    // write permission would not do, since root ignores it. The failure must show only in the
    // outcome of the write and leave the storage choice unchanged.
    const std::string blocker = folder_.WriteFile("blocker", "a file where a folder should be");
    ::setenv("XDG_DATA_DIRS", (blocker + "/share:/usr/share").c_str(), 1);
    EXPECT_EQ(WriteInstallationRecord(programFolder_), InstallationRecordOutcome::NotWritten);
    const StorageChoice choice = ChooseStorage(location_, StorageEffects::Apply);
    EXPECT_EQ(choice.Kind, StorageKind::PerUser);
    EXPECT_EQ(choice.StorageFolder, PerUserFolder());
}

// An installed layout: the program in prefix/bin, its data in prefix/share/vantro.
class InstalledStorageTest : public StorageTest {
protected:
    // The base constructor has already built opt/vantro, so both layouts exist side by side in
    // folder_. The language file may be empty, as its presence is what counts. The state folder is
    // only named here, not created.
    InstalledStorageTest() {
        dataFolder_ = folder_.MakeFolder("usr/share/vantro");
        folder_.WriteFile("usr/share/vantro/Vantro_Languages.ini", "");
        folder_.MakeFolder("usr/bin");
        folder_.WriteFile("usr/bin/vantro", "program");
        installed_.ExecutableLink = folder_ / "installed-exe";
        installed_.StateFolder = folder_ / "var/lib/vantro";
        EXPECT_EQ(::symlink((folder_ / "usr/bin/vantro").c_str(), installed_.ExecutableLink.c_str()), 0);
    }

    std::string dataFolder_;
    ProgramLocation installed_;
};

TEST_F(InstalledStorageTest, AnInstalledProgramFindsItsDataInShare) {
    const ProgramFolderFound found = FindProgramFolder(installed_);
    EXPECT_EQ(found.Folder, dataFolder_);
    EXPECT_EQ(found.Place, ProgramPlace::Installed);
    // Without a usable link, the first argument leads to the same data folder, so the step from
    // bin to share does not depend on how the program file was found.
    EXPECT_EQ(ProgramFolderOf(ProgramLocation{folder_ / "no-link", folder_ / "usr/bin/vantro"}), dataFolder_);
}

TEST_F(InstalledStorageTest, DataBesideTheProgramWinsOverShare) {
    // This one file changes the result: with it beside the program, usr/bin is chosen although
    // usr/share/vantro still has its own copy.
    folder_.WriteFile("usr/bin/Vantro_Languages.ini", "");
    const ProgramFolderFound found = FindProgramFolder(installed_);
    EXPECT_EQ(found.Folder, folder_ / "usr/bin/");
    EXPECT_EQ(found.Place, ProgramPlace::BesideData);
}

TEST_F(InstalledStorageTest, UseExeFilePathIsSetAsideOnceInstalled) {
    // For an installed program SavePath.ini is read from the data folder in share. The setting is
    // not followed there, and the notice is how the caller learns of it.
    folder_.WriteFile("usr/share/vantro/SavePath.ini", "UseExeFilePath=\"1\"\r\n");
    const StorageChoice choice = ChooseStorage(installed_, StorageEffects::Apply);
    EXPECT_EQ(choice.Kind, StorageKind::PerUser);
    EXPECT_EQ(choice.StorageFolder, PerUserFolder());
    EXPECT_THAT(choice.Notice, HasSubstr("UseExeFilePath=1"));
    EXPECT_EQ(CurrentFolder(), folder_.Path());
}

TEST_F(InstalledStorageTest, ApplicationStorageIsHonouredOnceInstalled) {
    const std::string elsewhere = folder_.MakeFolder("elsewhere");
    folder_.WriteFile("usr/share/vantro/SavePath.ini", "ApplicationStorage=\"" + elsewhere + "\"\r\n");
    const StorageChoice choice = ChooseStorage(installed_, StorageEffects::Apply);
    EXPECT_EQ(choice.Kind, StorageKind::ApplicationStorage);
    EXPECT_EQ(choice.StorageFolder, elsewhere);
    EXPECT_TRUE(choice.Notice.empty());
}

TEST_F(InstalledStorageTest, TheInstallationRecordGoesToTheStateFolder) {
    const StorageChoice choice = ChooseStorage(installed_, StorageEffects::Apply);
    EXPECT_EQ(choice.Place, ProgramPlace::Installed);
    // The same ProgramLocation has to be passed to find the record, since its StateFolder decides
    // the path for an installed program.
    EXPECT_EQ(InstallationRecordPath(installed_), folder_ / "var/lib/vantro/Installation.ini");
    EXPECT_THAT(ReadWholeFile(folder_ / "var/lib/vantro/Installation.ini"),
                HasSubstr("InstallationDirectory=\"" + dataFolder_ + "\""));
    EXPECT_FALSE(IsExistingFile(RecordPath())) << "nothing below the machine data folder";
    EXPECT_FALSE(IsExistingFile(dataFolder_ + "Installation.ini"));
}

TEST_F(InstalledStorageTest, AnUnwritableStateFolderIsSilent) {
    // The parent of the state folder is a regular file, so the folder cannot be created. Unlike a
    // setting that is put aside, this leaves the notice empty.
    installed_.StateFolder = folder_.WriteFile("state-blocker", "a file") + "/vantro";
    const StorageChoice choice = ChooseStorage(installed_, StorageEffects::Apply);
    EXPECT_EQ(choice.Kind, StorageKind::PerUser);
    EXPECT_TRUE(choice.Notice.empty());
}

TEST_F(StorageTest, ABuildTreeKeepsTheRecordBelowTheMachineDataFolder) {
    EXPECT_EQ(InstallationRecordPath(location_), RecordPath());
}

TEST_F(StorageTest, MachineFolderIsTheFirstDataFolder) {
    ::setenv("XDG_DATA_DIRS", "/srv/share/:/usr/share", 1);
    // The first entry is taken and its trailing slash removed, so "/srv/share/" becomes
    // "/srv/share".
    EXPECT_EQ(MachineDataFolder(), "/srv/share");
    ::setenv("XDG_DATA_DIRS", "", 1);
    EXPECT_EQ(MachineDataFolder(), "/usr/local/share");
    ::setenv("XDG_DATA_DIRS", "relative:/usr/share", 1);
    // A relative first entry leads to the default, not to the next entry: the result is
    // /usr/local/share although /usr/share follows in the list.
    EXPECT_EQ(MachineDataFolder(), "/usr/local/share");
    ::unsetenv("XDG_DATA_DIRS");
    EXPECT_EQ(MachineDataFolder(), "/usr/local/share");
}

}  // namespace
}  // namespace vantro::store

namespace vantro::store {
namespace {

// Logs are state: per-user storage keeps them in the state folder, storage put elsewhere keeps them
// beside it.
TEST_F(StorageTest, TheLogsGoToTheStateFolderUnlessTheStorageIsPutElsewhere) {
    const std::string elsewhere = folder_.MakeFolder("elsewhere");
    // Each row pairs a SavePath.ini and a state variable with the log folder they should give.
    // StateHome is relative to the temporary home and is made absolute in the loop.
    const struct {
        const char* Title;
        const char* SavePath;   // nullptr: no SavePath.ini
        const char* StateHome;  // nullptr: unset
        std::string Expected;
    } cases[] = {
        {"per user", nullptr, "home/.local/state", home_.Folder() / "home/.local/state/Orvane/Vantro/"},
        {"state folder moved", nullptr, "state", home_.Folder() / "state/Orvane/Vantro/"},
        {"state variable empty", nullptr, "", home_.Folder() / "home/.local/state/Orvane/Vantro/"},
        {"state variable unset", nullptr, nullptr, home_.Folder() / "home/.local/state/Orvane/Vantro/"},
        {"program folder", "UseExeFilePath=\"1\"\r\n", "state", programFolder_},
        {"named storage", nullptr, "state", elsewhere},
    };
    // SavePath.ini is removed at the start of each round, or the "program folder" row would still
    // apply in the next one. With no such file the removal fails harmlessly.
    for (const auto& c : cases) {
        ::unlink((programFolder_ + "SavePath.ini").c_str());
        if (c.SavePath != nullptr) folder_.WriteFile("opt/vantro/SavePath.ini", c.SavePath);
        // The path of elsewhere is known only at run time, so this row writes its SavePath.ini
        // here. It is picked by its title, so the two texts have to stay equal.
        if (std::string_view(c.Title) == "named storage")
            folder_.WriteFile("opt/vantro/SavePath.ini", "ApplicationStorage=\"" + elsewhere + "\"\r\n");
        // An empty value has to stay empty instead of being joined to the home path, because unset
        // and empty are separate cases. setenv copies its argument, so the temporary string may
        // end with the statement.
        if (c.StateHome == nullptr)
            ::unsetenv("XDG_STATE_HOME");
        else
            ::setenv("XDG_STATE_HOME", std::string(c.StateHome).empty() ? "" : (home_.Folder() / c.StateHome).c_str(),
                     1);
        const StorageChoice choice = ChooseStorage(location_, StorageEffects::LookOnly);
        EXPECT_EQ(choice.LogStorageFolder, c.Expected) << c.Title;
        ProgramModel model;
        // The kind is not needed here; the call is made for the fields it sets in the model, which
        // must agree with the LookOnly result.
        static_cast<void>(ChooseStorage(model, location_));
        EXPECT_EQ(model.LogStorageFolder, c.Expected) << c.Title;
    }
}

}  // namespace
}  // namespace vantro::store
