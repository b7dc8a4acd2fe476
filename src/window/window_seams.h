#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

#include "run/end_action.h"
#include "window/layer_names.h"

namespace vantro::window {

enum class FileDialogKind { Open, Save };

// One request for a file name: the open or save dialog of the task and content commands.
struct FileDialogRequest {
    FileDialogKind Kind = FileDialogKind::Open;
    QString Title;            // the content dialogs name their side; empty: the dialog's own title
    QStringList NameFilters;  // "Vantro task(*.vtrt)", one per entry
    QString DefaultSuffix;
};

// Everything the window hands to the desktop. The program uses the desktop's services; tests put
// recorders in their place, so no test opens a file browser, a document or a shutdown.
struct WindowSeams {
    // Opens a file or folder with the desktop's default application.
    std::function<void(const QString& path)> OpenPath;
    // A chosen file path, or "" when cancelled.
    std::function<QString(QWidget* owner, const FileDialogRequest& request)> ChooseFile;
    // A chosen folder, or "" when cancelled; starts at `start` when that is an existing folder.
    std::function<QString(QWidget* owner, const QString& title, const QString& start)> ChooseFolder;
    // Runs the shutdown command (the end action "Shut down computer") and tells how it went.
    CommandStarter StartCommand;
    // A desktop notification; nothing where no notification service runs.
    std::function<void(const QString& title, const QString& text)> Notify;
};

// The desktop's own services.
[[nodiscard]] WindowSeams DesktopSeams();

// The path with ".suffix" added when its file name has no extension of its own.
[[nodiscard]] QString WithDefaultSuffix(const QString& path, const QString& suffix);

}  // namespace vantro::window
