#pragma once

#include <QString>

namespace vantro::window {

// The main window's controls, named by their resource numbers so that tests and the interface-text
// table find them by number (each widget's objectName is the number as text).
enum class ControlId : int {
    SourceCatalogue = 1000,
    DestinationCatalogue = 1001,
    Analyze = 1002,
    SourceCaption = 1003,
    DestinationCaption = 1004,
    BrowseSource = 1007,
    BrowseDestination = 1008,
    StatusLine = 1009,
    Stop = 1010,
    AddMaster = 1011,
    RemoveSlave = 1012,
    CheckSize = 1013,
    CheckAgain = 1014,
    Progress = 1015,
    CheckDate = 1016,
    EmptyFolders = 1019,
    EndActionCaption = 1023,
    Execute = 1024,
    SourceFolder = 1025,
    DestinationFolder = 1026,
    AskOperation = 1028,
    Synchronize = 1030,
    SourceCounter = 1034,
    DestinationCounter = 1036,
    ClearSourceHistory = 1038,
    ClearDestinationHistory = 1040,
    ClearSourceList = 1042,
    DateMode = 1044,
    EndAction = 1046,
    RemoveSourceFolders = 1047,
    AddSourceFolder = 1049,
    ClearDestinationList = 1051,
    RemoveDestinationFolders = 1053,
    AddDestinationFolder = 1056,
    Elapsed = 1057,
    SourceFolderList = 1058,
    DestinationFolderList = 1059,
    BackgroundPanel = 1060,
    CheckContent = 1090,
};

// Menu commands, by the same numbers the menu resource gives them.
enum class CommandId : int {
    OpenTask = 32771,
    SaveTask = 32772,
    ViewLog = 32773,
    Help = 32774,
    Info = 32775,
    OpenSourceContent = 32776,
    SaveSourceContent = 32777,
    OpenDestinationContent = 32778,
    SaveDestinationContent = 32779,
    DeactivateRecent = 32781,
    ClearRecent = 32782,
    SaveTaskAs = 32784,
    Quit = 32785,
    ViewErrorLog = 32786,
    ReadMe = 32787,
    License = 32788,
    EnableLog = 32789,
    ClearLog = 32790,
    Options = 32791,
    FolderLists = 32792,
    ArchiveLog = 32793,
    CheckForUpdate = 32794,
    Language = 32795,
    OpenLogFolder = 32796,
};

[[nodiscard]] inline QString IdName(ControlId id) {
    return QString::number(static_cast<int>(id));
}
[[nodiscard]] inline QString IdName(CommandId id) {
    return QString::number(static_cast<int>(id));
}

}  // namespace vantro::window
