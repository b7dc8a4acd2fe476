#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <string>
#include <vector>

#include "engine/run_host.h"
#include "engine/run_state.h"
#include "store/program_model.h"
#include "store/storage_location.h"
#include "sync/run_logs.h"
#include "ui/language_catalogue.h"
#include "window/layer_names.h"

namespace vantro::window {

// What the start-up asks of the window it brings to life, in the order it asks.
class StartWindow {
public:
    virtual void PrepareInterfaceFont() = 0;
    // Commands whose documents are missing leave their menu.
    virtual void RemoveCommands(const std::vector<int>& commands) = 0;
    // The default language for an empty name.
    virtual void SelectLanguage(const std::string& name) = 0;
    virtual void ApplyTexts(const std::string& languageFilePath) = 0;
    virtual void FollowDesktopLanguage() = 0;
    // The logs are there: the window keeps them and makes its job runner with them.
    virtual void UseLogs(std::unique_ptr<RunLogs> logs) = 0;
    virtual void ModelToControls() = 0;
    virtual void ApplyWindowPosition() = 0;
    // Folders of the command line into the folder boxes; an empty text leaves its box alone.
    virtual void ShowFolders(const QString& source, const QString& destination) = 0;
    // Opens a task over the controls' state; false when it could not be read.
    virtual bool OpenTaskFile(const std::string& path) = 0;
    virtual void ShowMessageBox(const std::string& text, MessageIcon icon) = 0;
    virtual void EndUnattendedStart() = 0;
    virtual void StartSynchronize() = 0;

protected:
    ~StartWindow() = default;
};

// The window's start-up sequence: storage, texts, settings, logs and finally the command line, which
// may open a task and start an unattended run. It runs once; the order is the one each step relies on.
class StartUp {
public:
    StartUp(StartWindow& window, ProgramModel& model, RunState& state, const LanguageCatalogue& texts,
            ProgramLocation location, QStringList arguments);

    void Run();
    [[nodiscard]] bool Started() const { return started_; }

private:
    void ProcessCommandLine();

    StartWindow& window_;
    ProgramModel& model_;
    RunState& state_;
    const LanguageCatalogue& texts_;
    ProgramLocation location_;
    QStringList arguments_;
    bool started_ = false;
};

}  // namespace vantro::window
