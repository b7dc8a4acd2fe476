/*
 * Connects the two folder boxes to browsing, dropping and history choice, and lets the destination
 * follow the source. Each way of changing the source gets hold of the old text first and passes
 * old and new to FollowSourceChange. Typing and history choice take the old text from the pair
 * kept by NoteSourceText, while Browse and DropOnFolderBox read it from the box before changing
 * it.
 */
#include "window/folder_fields.h"

#include <QComboBox>
#include <QLineEdit>

#include "ui/destination_rule.h"
#include "ui/folder_browse.h"
#include "window/folder_side_panel.h"
#include "window/qt_text.h"

namespace vantro::window {

FolderFields::FolderFields(FolderWindow& window, FolderSidePanel& source, FolderSidePanel& destination,
                           const SyncSettings& settings, const LanguageCatalogue& texts, const WindowSeams& seams)
    : window_(window), source_(source), destination_(destination), settings_(settings), texts_(texts), seams_(seams) {
    for (const CaptionSide side : {CaptionSide::Source, CaptionSide::Destination}) {
        FolderSidePanel* half = &Panel(side);
        // This class is no QObject, so the panel serves as the connection's context. The
        // connection ends with the panel, not with this object, which must therefore outlive the
        // panel's signals.
        QObject::connect(half, &FolderSidePanel::BrowseClicked, half, [this, side] { Browse(side); });
        QObject::connect(half, &FolderSidePanel::FolderDropped, half,
                         [this, side](const QList<QUrl>& urls) { DropOnFolderBox(side, urls); });
    }
    QComboBox* sourceFolder = &source_.FolderBox();
    // The line edit reports a key press (textEdited) before the combo box's editTextChanged; both
    // note the new text, whichever comes first, so the rule always sees the text of one step before.
    QObject::connect(sourceFolder, &QComboBox::editTextChanged, sourceFolder,
                     [this](const QString& text) { NoteSourceText(text); });
    QObject::connect(sourceFolder->lineEdit(), &QLineEdit::textEdited, sourceFolder,
                     [this](const QString& text) { OnSourceEdited(text); });
    QObject::connect(sourceFolder, &QComboBox::activated, sourceFolder,
                     [this](int index) { OnSourceActivated(index); });
    QObject::connect(&destination_.FolderBox(), &QComboBox::activated, &destination_.FolderBox(),
                     [this](int index) { OnDestinationActivated(index); });
}

void FolderFields::Browse(CaptionSide side) {
    FolderSidePanel& half = Panel(side);
    const bool source = side == CaptionSide::Source;
    const QString title = FromUtf8(texts_.Text(source ? "FrmMain.m_acMSelectMaster" : "FrmMain.m_acMSelectSlave"));
    // Read before MoveToHistoryTop replaces the edit text; the following rule needs the old
    // folder.
    const QString before = half.FolderText();
    const QString start = FromUtf8(BrowseStartFolder(ToUtf8(before)));
    // Without a chooser the choice is an empty text.
    const QString chosen = seams_.ChooseFolder ? seams_.ChooseFolder(window_.DialogOwner(), title, start) : QString();
    const std::string folder = BrowsedFolderText(ToUtf8(chosen));
    if (folder.empty()) return;
    half.MoveToHistoryTop(FromUtf8(folder));
    // A root folder as the new source does not move the destination.
    if (source && !IsRootFolder(folder)) FollowSourceChange(before, FromUtf8(folder));
}

void FolderFields::FollowSourceChange(const QString& before, const QString& now) {
    if (!settings_.AutoDest) return;
    const std::optional<DestinationChange> change =
        FollowDestination(ToUtf8(before), ToUtf8(now), ToUtf8(destination_.FolderText()));
    // Also stops when the rule would make the destination equal to the source.
    if (!change || FromUtf8(change->Text) == now) return;
    // Only an existing folder enters the history. Anything else just fills the edit field, so that
    // typing a path letter by letter does not leave an entry for each step.
    if (change->ExistingFolder) {
        destination_.MoveToHistoryTop(FromUtf8(change->Text));
    } else {
        destination_.FolderBox().setEditText(FromUtf8(change->Text));
    }
}

void FolderFields::NoteSourceText(const QString& text) {
    // One key press arrives here twice. Going from "/a" to "/ab", the first call stores "/a" as
    // before and "/ab" as now; without this check the second would make both "/ab" and the change
    // would be lost.
    if (text == sourceTextNow_) return;
    sourceTextBefore_ = sourceTextNow_;
    sourceTextNow_ = text;
}

// textEdited reports typing, not text set by code, so Browse, drops and history choices have to
// call FollowSourceChange themselves.
void FolderFields::OnSourceEdited(const QString& text) {
    NoteSourceText(text);
    FollowSourceChange(sourceTextBefore_, sourceTextNow_);
}

void FolderFields::OnSourceActivated(int index) {
    if (index < 0) return;
    // Taken before the history moves, which changes the edit text once more.
    const QString before = sourceTextBefore_;
    // Also read before the move, which shifts the rows: choosing row 2 of a, b, c gives c, a, b,
    // where row 2 is b.
    const QString chosen = source_.FolderBox().itemText(index);
    source_.MoveToHistoryTop(chosen);
    FollowSourceChange(before, chosen);
}

// Only the history order changes; the source never follows the destination.
void FolderFields::OnDestinationActivated(int index) {
    if (index < 0) return;
    destination_.MoveToHistoryTop(destination_.FolderBox().itemText(index));
}

void FolderFields::DropOnFolderBox(CaptionSide side, const QList<QUrl>& urls) {
    // A running job works on the folders a drop would change.
    if (urls.isEmpty() || !window_.FoldersMayChange()) return;
    // Of several dropped items only the first counts.
    const QUrl& url = urls.front();
    if (!url.isLocalFile()) {
        window_.ShowMessageBox(DroppedUrlRefusal(ToUtf8(url.toDisplayString())), MessageIcon::Warning);
        return;
    }
    const std::string path = ToUtf8(url.toLocalFile());
    const std::string folder = DroppedFolderText(path);
    if (folder.empty()) {
        // A task file or anything else: as if it was dropped on the window.
        window_.DropOnWindow(path);
        return;
    }
    FolderSidePanel& half = Panel(side);
    const QString before = half.FolderText();
    // Unlike a browsed folder, a dropped one fills the field without entering the history.
    half.FolderBox().setEditText(FromUtf8(folder));
    if (side == CaptionSide::Source && !IsRootFolder(folder)) FollowSourceChange(before, FromUtf8(folder));
}

}  // namespace vantro::window
