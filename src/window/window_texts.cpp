#include "window/window_texts.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QProgressBar>
#include <QSignalBlocker>
#include <QTranslator>

#include "ui/fixed_combo_entries.h"
#include "ui/interface_text_targets.h"
#include "ui/language_list.h"
#include "ui/resource_numbers.h"
#include "window/catalogue_model.h"
#include "window/catalogue_view.h"
#include "window/control_panel.h"
#include "window/folder_side_panel.h"
#include "window/qt_text.h"
#include "window/window_menus.h"

namespace vantro::window {

namespace {

void FillCombo(QComboBox& combo, const std::vector<std::string>& entries) {
    // The selected index survives new texts; the worker's mirror of it is not disturbed meanwhile.
    const int selected = combo.currentIndex();
    const QSignalBlocker blocker(combo);
    combo.clear();
    for (const std::string& entry : entries) combo.addItem(FromUtf8(entry));
    combo.setCurrentIndex(KeptComboSelection(selected, entries.size()));
}

}  // namespace

WindowTexts::WindowTexts(QMainWindow& window, LanguageCatalogue& texts, ProgramModel& model, ControlPanel& controls,
                         WindowMenus& menus)
    : window_(window), texts_(texts), model_(model), controls_(controls), menus_(menus) {}

WindowTexts::~WindowTexts() = default;

QString WindowTexts::Text(std::string_view key) const {
    return FromUtf8(texts_.Text(key));
}

void WindowTexts::Select(const std::string& name) {
    Apply(std::string());
    const std::optional<LanguageChoice> choice = FindLanguage(model_.ProgramFolder, name);
    if (!choice) return;
    Apply(choice->FilePath);
    model_.LanguageName = choice->Name;
}

void WindowTexts::FollowDesktop() {
    const std::string code =
        DesktopLanguageCode(ToUtf8(qEnvironmentVariable("LC_ALL")), ToUtf8(qEnvironmentVariable("LC_MESSAGES")),
                            ToUtf8(qEnvironmentVariable("LANG")));
    const std::optional<LanguageChoice> choice = LanguageForCode(model_.ProgramFolder, code);
    // A listed language whose file cannot be read keeps the default.
    if (!choice || !LanguageCatalogue().Load(choice->FilePath)) return;
    Apply(choice->FilePath);
    // Kept as if chosen in the Language dialog.
    model_.LanguageName = choice->Name;
    model_.DefaultLanguage = false;
}

void WindowTexts::Apply(const std::string& languageFilePath) {
    // A missing file leaves every text at its English default.
    LanguageCatalogue texts;
    if (!languageFilePath.empty()) static_cast<void>(texts.Load(languageFilePath));
    texts_ = std::move(texts);
    UseQtTranslations(LanguageCode(model_.ProgramFolder, languageFilePath));

    for (const InterfaceTextTarget& target : InterfaceTextTargets(TextForm::MainWindow)) {
        const QString text = Text(target.Key);
        if (!menus_.ApplyText(target, text)) ApplyTarget(target, text);
    }
    FillCombo(controls_.DateMode(), DateModeEntries(texts_));
    FillCombo(controls_.EndAction(), EndActionEntries(texts_));
    controls_.FitCombos();
    const int dpi = window_.logicalDpiX();
    for (FolderSidePanel* half : controls_.Sides()) half->ApplyColumnWidths(dpi);
    ShowPlainCaptions();
    ApplyAccessibleNames();
}

void WindowTexts::ApplyTarget(const InterfaceTextTarget& target, const QString& text) {
    switch (target.Kind) {
        case TextTarget::ListColumn: {
            const CaptionSide side =
                target.Number == ui::control::kSourceCatalogue ? CaptionSide::Source : CaptionSide::Destination;
            controls_.Side(side).Model().SetColumnCaption(static_cast<CatalogueModel::Column>(target.Index), text);
            break;
        }
        case TextTarget::ToolTip:
            if (QWidget* widget = window_.findChild<QWidget*>(QString::number(target.Number))) widget->setToolTip(text);
            break;
        case TextTarget::ControlText: {
            QWidget* widget = window_.findChild<QWidget*>(QString::number(target.Number));
            if (auto* label = qobject_cast<QLabel*>(widget)) label->setText(text);
            if (auto* button = qobject_cast<QAbstractButton*>(widget)) button->setText(text);
            break;
        }
        default:
            break;
    }
}

void WindowTexts::ApplyAccessibleNames() {
    // What a screen reader announces for the controls whose own text says too little or nothing:
    // the folder boxes and their edit fields, both lists of each side, the counters, the status.
    for (const FolderSidePanel* half : controls_.Sides()) {
        const bool source = half->Side() == CaptionSide::Source;
        const QString side = Text(source ? "FrmMain.m_LBLMaster" : "FrmMain.m_LBLSlave");
        half->FolderBox().setAccessibleName(side);
        if (QLineEdit* edit = half->FolderBox().lineEdit()) edit->setAccessibleName(side);
        half->FolderList().setAccessibleName(side + QStringLiteral(": ") + Text("FrmMain.MenFolderLists"));
        half->View().setAccessibleName(Text(source ? "FrmMain.MenMasterContent" : "FrmMain.MenSlaveContent"));
    }
    NameSmallButtons();
    ShowAccessibleCounts();
}

void WindowTexts::NameSmallButtons() {
    // The small buttons show a sign ("...", "X", "+", "-"); each name says what the button does and
    // on which side, as no two controls of the window may share one.
    namespace control = ui::control;
    const auto name = [this](int id, const QString& prefix, const QString& text = QString()) {
        if (auto* button = window_.findChild<QAbstractButton*>(IdName(id)))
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
}

void WindowTexts::ShowAccessibleCounts() {
    // The counters' "= +3 =" spelled out, for the rows now marked.
    for (const FolderSidePanel* half : controls_.Sides()) {
        const bool source = half->Side() == CaptionSide::Source;
        const auto marked = static_cast<int>(half->Catalogue().CountMarked());
        half->Counter().setAccessibleName(
            FromUtf8(FormatText(texts_, source ? "FrmMain.m_acMRptMaster" : "FrmMain.m_acMRptSlave", marked)));
    }
    // An empty status line still names what it is the status of.
    const QString status = controls_.Status().text().isEmpty() ? window_.windowTitle() : controls_.Status().text();
    controls_.Status().setAccessibleName(status);
    controls_.Progress().setAccessibleName(status);
}

void WindowTexts::UseQtTranslations(const std::string& code) {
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

void WindowTexts::ShowPlainCaptions() {
    controls_.Side(CaptionSide::Source).Caption().setText(Text("FrmMain.m_LBLMaster"));
    controls_.Side(CaptionSide::Destination).Caption().setText(Text("FrmMain.m_LBLSlave"));
}

}  // namespace vantro::window
