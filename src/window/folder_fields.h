#pragma once

#include <QList>
#include <QString>
#include <QUrl>

#include <string>

#include "engine/run_host.h"
#include "engine/sync_settings.h"
#include "ui/language_catalogue.h"
#include "window/layer_names.h"
#include "window/window_seams.h"

class QWidget;

namespace vantro::window {

class FolderSidePanel;

// What the folder fields ask of the window they serve.
class FolderWindow {
public:
    // The owner of the folder dialog.
    [[nodiscard]] virtual QWidget* DialogOwner() = 0;
    // No run and no close under way: the folders may change.
    [[nodiscard]] virtual bool FoldersMayChange() const = 0;
    virtual void ShowMessageBox(const std::string& text, MessageIcon icon) = 0;
    // What is not a folder, dropped on a folder box, counts as dropped on the window.
    virtual void DropOnWindow(const std::string& path) = 0;

protected:
    ~FolderWindow() = default;
};

// The two folder boxes: the browse buttons, a folder chosen from a history or dropped on a box,
// and the destination that follows the source (the AutoDest option) as the source text changes.
class FolderFields {
public:
    FolderFields(FolderWindow& window, FolderSidePanel& source, FolderSidePanel& destination,
                 const SyncSettings& settings, const LanguageCatalogue& texts, const WindowSeams& seams);

    void Browse(CaptionSide side);
    void DropOnFolderBox(CaptionSide side, const QList<QUrl>& urls);

private:
    [[nodiscard]] FolderSidePanel& Panel(CaptionSide side) const {
        return side == CaptionSide::Source ? source_ : destination_;
    }
    void FollowSourceChange(const QString& before, const QString& now);
    void NoteSourceText(const QString& text);
    void OnSourceEdited(const QString& text);
    void OnSourceActivated(int index);
    void OnDestinationActivated(int index);

    FolderWindow& window_;
    FolderSidePanel& source_;
    FolderSidePanel& destination_;
    const SyncSettings& settings_;
    const LanguageCatalogue& texts_;
    const WindowSeams& seams_;
    // The source folder text before its latest change, for the destination-following rule.
    QString sourceTextBefore_;
    QString sourceTextNow_;
};

}  // namespace vantro::window
