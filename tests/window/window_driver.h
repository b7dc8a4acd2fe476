#pragma once

#include <filesystem>

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMessageBox>
#include <QStringList>
#include <QTimer>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/layer_names.h"
#include "support/temp_folder.h"
#include "ui/resource_numbers.h"
#include "window/main_window.h"
#include "window/qt_text.h"

namespace vantro::testing {

namespace control = ui::control;
namespace command = ui::command;
using window::FromUtf8;
using window::ToUtf8;

// The main window as a person at the screen meets it, in a home and program folder of its own.
// The desktop's services are recorders: file and folder dialogs take their answers from queues,
// opened paths and started commands are listed, and message boxes are answered from a queue of
// button names (or texts) as they come up.
class WindowDriver {
public:
    WindowDriver();
    ~WindowDriver();
    WindowDriver(const WindowDriver&) = delete;
    WindowDriver& operator=(const WindowDriver&) = delete;

    // Creates, shows and starts a window (a second call after Close starts a new one, as a restart).
    void Start(const QStringList& arguments = {});
    // Closes through the close sequence and waits until it has finished; false on a timeout.
    bool Close();
    [[nodiscard]] window::MainWindow& Window() { return *window_; }
    [[nodiscard]] bool HasWindow() const { return window_ != nullptr; }

    template <typename Widget>
    [[nodiscard]] Widget* Find(int id) const {
        return window_->findChild<Widget*>(window::IdName(id));
    }
    [[nodiscard]] QAction* Action(int command) const;
    [[nodiscard]] QString TextOf(int id) const;
    // The status line with an elapsed time of up to two seconds written as (00:00:00): a quick run
    // may still cross a second's boundary.
    [[nodiscard]] QString Status() const;

    // Typing into a folder combo box: select what is there, type the new text.
    void TypeFolder(int combo, const QString& text);
    void Click(int button);
    // Makes the window the active one, as keys need; false on a timeout.
    [[nodiscard]] bool Activate();
    // Waits until no run is active; false on a timeout.
    [[nodiscard]] bool WaitForIdle(int milliseconds = 30000);

    // Each message box that comes up takes the front answer: an object name ("Yes", "YesToAll",
    // "No", "Cancel" for a confirmation) or a button text ("OK"). Without one it is closed with Escape.
    std::deque<QString> BoxAnswers;
    // Off: boxes are left to the test itself.
    bool AnswerBoxes = true;
    // Called with each box as it comes up, before it is answered (it may queue the answer).
    std::function<void(QMessageBox& box)> InspectBox;
    // The texts of the boxes answered, in order, and their window titles.
    QStringList BoxTexts;
    QStringList BoxTitles;

    std::deque<QString> FileAnswers;
    std::vector<window::FileDialogRequest> FileRequests;
    std::deque<QString> FolderAnswers;
    QStringList FolderTitles;
    QStringList FolderStarts;
    QStringList OpenedPaths;
    std::vector<std::vector<std::string>> StartedCommands;
    // What each started command answers.
    CommandOutcome CommandAnswer{true, {}};
    // Desktop notifications as "title|text", and how long a run must be for one (read at Start).
    QStringList Notifications;
    int LongRunMilliseconds = 10'000;

    [[nodiscard]] const IsolatedHome& Home() const { return home_; }
    // The desktop's locale the window meets (LC_ALL, LC_MESSAGES, LANG); at first none.
    void SetLocaleVariable(const char* name, const std::string& value) { home_.SetVariable(name, value); }
    [[nodiscard]] const TempFolder& ProgramFolder() const { return program_; }
    [[nodiscard]] std::string SettingsPath() const;

private:
    void AnswerModalBox();

    IsolatedHome home_;
    TempFolder program_;
    std::unique_ptr<window::MainWindow> window_;
    QTimer boxTimer_;
};

// Source and destination trees in a temporary folder of their own.
struct TwoTrees {
    TempFolder Folder;
    std::string Source() const { return Folder / "source/"; }
    std::string Destination() const { return Folder / "destination/"; }
    std::string WriteSource(std::string_view relative, std::string_view content) const {
        return Folder.WriteFile("source/" + std::string(relative), content);
    }
    std::string WriteDestination(std::string_view relative, std::string_view content) const {
        return Folder.WriteFile("destination/" + std::string(relative), content);
    }
    // The destination's entry of the path ("" for the root) takes the source's modification time, so
    // that an Analyze finds no attribute to update there.
    void MatchTime(std::string_view relative) const {
        std::filesystem::last_write_time(Destination() + std::string(relative),
                                         std::filesystem::last_write_time(Source() + std::string(relative)));
    }
};

[[nodiscard]] inline QString Q(const std::string& text) {
    return FromUtf8(text);
}

}  // namespace vantro::testing
