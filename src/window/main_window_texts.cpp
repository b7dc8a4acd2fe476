#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QProgressBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTranslator>

#include <algorithm>

#include "ui/fixed_combo_entries.h"
#include "ui/interface_text_targets.h"
#include "ui/language_list.h"
#include "ui/list_columns.h"
#include "window/catalogue_model.h"
#include "window/catalogue_view.h"
#include "window/folder_side_panel.h"
#include "window/main_window.h"
#include "window/qt_text.h"

namespace vantro::window {

namespace {

void FillCombo(QComboBox* combo, const std::vector<std::string>& entries) {
    // The selected index survives new texts; the worker's mirror of it is not disturbed meanwhile.
    const int selected = combo->currentIndex();
    const QSignalBlocker blocker(combo);
    combo->clear();
    for (const std::string& entry : entries) combo->addItem(FromUtf8(entry));
    combo->setCurrentIndex(KeptComboSelection(selected, entries.size()));
}

}  // namespace

void FitComboToItems(QComboBox* combo) {
    // The combo box's own size hint leaves the style's edit field a few pixels short of the longest
    // entry in some styles: the room is measured as the style draws it instead.
    int widest = 0;
    for (int index = 0; index < combo->count(); ++index)
        widest = std::max(widest, combo->fontMetrics().horizontalAdvance(combo->itemText(index)));
    QStyleOptionComboBox option;
    option.initFrom(combo);
    constexpr int kTrialWidth = 400;
    option.rect = QRect(0, 0, kTrialWidth, combo->sizeHint().height());
    const int field =
        combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo).width();
    combo->setMinimumWidth(widest + kTrialWidth - field);
}

QString MainWindow::Text(std::string_view key) const {
    return FromUtf8(texts_.Text(key));
}

void MainWindow::SelectLanguage(const std::string& name) {
    ApplyTexts(std::string());
    const std::optional<LanguageChoice> choice = FindLanguage(model_.ProgramFolder, name);
    if (!choice) return;
    ApplyTexts(choice->FilePath);
    model_.LanguageName = choice->Name;
}

void MainWindow::FollowDesktopLanguage() {
    const std::string code =
        DesktopLanguageCode(ToUtf8(qEnvironmentVariable("LC_ALL")), ToUtf8(qEnvironmentVariable("LC_MESSAGES")),
                            ToUtf8(qEnvironmentVariable("LANG")));
    const std::optional<LanguageChoice> choice = LanguageForCode(model_.ProgramFolder, code);
    // A listed language whose file cannot be read keeps the default.
    if (!choice || !LanguageCatalogue().Load(choice->FilePath)) return;
    ApplyTexts(choice->FilePath);
    // Kept as if chosen in the Language dialog.
    model_.LanguageName = choice->Name;
    model_.DefaultLanguage = false;
}

void MainWindow::ApplyTexts(const std::string& languageFilePath) {
    // A missing file leaves every text at its English default.
    LanguageCatalogue texts;
    if (!languageFilePath.empty()) static_cast<void>(texts.Load(languageFilePath));
    texts_ = std::move(texts);
    UseQtTranslations(LanguageCode(model_.ProgramFolder, languageFilePath));

    const QList<QAction*> menuBarEntries = menuBar()->actions();
    const QList<QAction*> fileEntries = fileMenu_->actions();
    for (const InterfaceTextTarget& target : InterfaceTextTargets(TextForm::MainWindow)) {
        const QString text = Text(target.Key);
        switch (target.Kind) {
            case TextTarget::MenuBarEntry:
                if (target.Number >= 0 && target.Number < menuBarEntries.size())
                    menuBarEntries[target.Number]->setText(text);
                break;
            case TextTarget::FileMenuEntry:
                // "Recent" is the fourth entry of the File menu; its submenu stays.
                if (target.Number == 3) recentMenu_->menuAction()->setText(text);
                break;
            case TextTarget::MenuCommand:
            case TextTarget::CheckedMenuCommand:
                // The check mark is the action's own state; a new text leaves it alone. Commands
                // removed at start-up are no longer found.
                if (QAction* action = findChild<QAction*>(QString::number(target.Number))) action->setText(text);
                break;
            case TextTarget::ListColumn: {
                const CaptionSide side =
                    target.Number == ui::control::kSourceCatalogue ? CaptionSide::Source : CaptionSide::Destination;
                Panel(side).Model().SetColumnCaption(static_cast<CatalogueModel::Column>(target.Index), text);
                break;
            }
            case TextTarget::ToolTip:
                if (QWidget* widget = findChild<QWidget*>(QString::number(target.Number))) widget->setToolTip(text);
                break;
            case TextTarget::ControlText: {
                QWidget* widget = findChild<QWidget*>(QString::number(target.Number));
                if (auto* label = qobject_cast<QLabel*>(widget)) label->setText(text);
                if (auto* button = qobject_cast<QAbstractButton*>(widget)) button->setText(text);
                break;
            }
            case TextTarget::ComboEntries:
            case TextTarget::WindowTitle:
            case TextTarget::Message:
                break;
        }
    }
    FillCombo(dateMode_, DateModeEntries(texts_));
    FillCombo(endAction_, EndActionEntries(texts_));
    FitComboToItems(dateMode_);
    FitComboToItems(endAction_);
    ApplyCatalogueColumns();
    ShowPlainCaptions();
    ApplyAccessibleNames();
}

void MainWindow::ApplyAccessibleNames() {
    // What a screen reader announces for the controls whose own text says too little or nothing:
    // the folder boxes and their edit fields, both lists of each side, the counters, the status.
    for (const FolderSidePanel* half : panels_) {
        const bool source = half->Side() == CaptionSide::Source;
        const QString side = Text(source ? "FrmMain.m_LBLMaster" : "FrmMain.m_LBLSlave");
        half->FolderBox().setAccessibleName(side);
        if (QLineEdit* edit = half->FolderBox().lineEdit()) edit->setAccessibleName(side);
        half->FolderList().setAccessibleName(side + QStringLiteral(": ") + Text("FrmMain.MenFolderLists"));
        half->View().setAccessibleName(Text(source ? "FrmMain.MenMasterContent" : "FrmMain.MenSlaveContent"));
    }
    // The small buttons show a sign ("...", "X", "+", "-"); each name says what the button does and
    // on which side, as no two controls of the window may share one.
    namespace control = ui::control;
    const auto name = [this](int id, const QString& prefix, const QString& text = QString()) {
        if (auto* button = findChild<QAbstractButton*>(IdName(id)))
            button->setAccessibleName(prefix + (text.isEmpty() ? button->toolTip() : text));
    };
    for (const bool source : {true, false}) {
        const QString side = Text(source ? "FrmMain.m_LBLMaster" : "FrmMain.m_LBLSlave") + QStringLiteral(": ");
        const QString list = side + Text("FrmMain.MenFolderLists") + QStringLiteral(": ");
        name(source ? control::kSourceBrowse : control::kDestinationBrowse, QString(),
             Text(source ? "FrmMain.m_acMSelectMaster" : "FrmMain.m_acMSelectSlave"));
        name(source ? control::kSourceClearHistory : control::kDestinationClearHistory, side);
        name(source ? control::kSourceAddFolder : control::kDestinationAddFolder, list);
        name(source ? control::kSourceRemoveFolders : control::kDestinationRemoveFolders, list);
        name(source ? control::kSourceClearList : control::kDestinationClearList, list);
    }
    ShowAccessibleCounts();
}

void MainWindow::ShowAccessibleCounts() {
    // The counters' "= +3 =" spelled out, for the rows now marked.
    for (const FolderSidePanel* half : panels_) {
        const bool source = half->Side() == CaptionSide::Source;
        const auto marked = static_cast<int>(half->Catalogue().CountMarked());
        half->Counter().setAccessibleName(
            FromUtf8(FormatText(texts_, source ? "FrmMain.m_acMRptMaster" : "FrmMain.m_acMRptSlave", marked)));
    }
    // An empty status line still names what it is the status of.
    const QString status = status_->text().isEmpty() ? windowTitle() : status_->text();
    status_->setAccessibleName(status);
    progress_->setAccessibleName(status);
}

void MainWindow::UseQtTranslations(const std::string& code) {
    // Qt's own dialogs (file and font choosers, the standard buttons) follow the window's language;
    // a language without a code, and English, keep Qt's built-in English.
    if (qtTranslator_) {
        QCoreApplication::removeTranslator(qtTranslator_.get());
        qtTranslator_.reset();
    }
    if (code.empty()) return;
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QStringLiteral("qtbase_") + FromUtf8(code),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return;
    QCoreApplication::installTranslator(translator.get());
    qtTranslator_ = std::move(translator);
}

void MainWindow::ApplyCatalogueColumns() {
    const int dpi = logicalDpiX();
    for (FolderSidePanel* half : panels_) half->ApplyColumnWidths(dpi);
}

void MainWindow::ShowPlainCaptions() {
    Panel(CaptionSide::Source).Caption().setText(Text("FrmMain.m_LBLMaster"));
    Panel(CaptionSide::Destination).Caption().setText(Text("FrmMain.m_LBLSlave"));
}

}  // namespace vantro::window
