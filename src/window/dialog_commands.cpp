/*
 * Carries out the menu commands that open a dialog, a document or a web page, working on a program
 * model it holds by reference. The Options and Language dialogs run modally, and after a cancel
 * the command returns before it touches the window; after OK the font or the texts are applied
 * first and Redraw comes last. Documents go out through the window's seams and addresses through
 * the dialog seams, where an unset function makes the command do nothing.
 */
#include "window/dialog_commands.h"

#include <QDialog>

#include "store/storage_location.h"
#include "ui/about_texts.h"
#include "ui/help_documents.h"
#include "ui/startup_plan.h"
#include "window/dialogs/about_dialog.h"
#include "window/dialogs/accessible_names.h"
#include "window/dialogs/language_dialog.h"
#include "window/dialogs/options_dialog.h"
#include "window/qt_text.h"

namespace vantro::window {

DialogCommands::DialogCommands(DialogWindow& window, QWidget& fontOwner, ProgramModel& model,
                               const LanguageCatalogue& texts, const WindowSeams& seams)
    : window_(window), fontTarget_(fontOwner), model_(model), texts_(texts), seams_(seams) {}

void DialogCommands::SetSeams(DialogSeams seams) {
    dialogSeams_ = std::move(seams);
}

void DialogCommands::PrepareInterfaceFont() {
    model_.Fonts = FontSettings(fontTarget_, SystemMessageFont);
}

void DialogCommands::OpenOptions() {
    OptionsDialog dialog(texts_.Path(), model_.Fonts, model_.Settings, dialogSeams_, window_.DialogOwner());
    // Runs before exec, which blocks until the dialog closes, so the labels are linked by the time
    // it is shown.
    LabelFieldsInGrids(dialog);
    if (dialog.exec() != QDialog::Accepted) return;
    model_.Fonts.Apply(HeightSwitch::ReplaceHeight);
    window_.Redraw();
}

void DialogCommands::OpenLanguage() {
    LanguageDialog dialog(model_.ProgramFolder, LanguageChoice{model_.LanguageName, texts_.Path()}, model_.Fonts,
                          window_.DialogOwner());
    if (dialog.exec() != QDialog::Accepted) return;
    // OK without a new pick also gets here, with the language the dialog was opened with.
    window_.ApplyTexts(dialog.Chosen().FilePath);
    model_.LanguageName = dialog.Chosen().Name;
    // From now on the settings keep the chosen name instead of following the list's default.
    model_.DefaultLanguage = false;
    window_.Redraw();
}

void DialogCommands::OpenAbout() {
    // The seam is looked up at the moment of the click, not when the dialog is built.
    const auto open = [this](const QString& link) {
        if (dialogSeams_.OpenAddress) dialogSeams_.OpenAddress(link);
    };
    AboutDialog dialog(MakeAboutTexts(MakerWebAddress()), FromUtf8(texts_.Text("FrmMain.m_acMRptBtnOK")),
                       model_.ProgramFolder, model_.Fonts, open, window_.DialogOwner());
    dialog.exec();
}

void DialogCommands::OpenPath(const std::string& path) const {
    if (seams_.OpenPath) seams_.OpenPath(FromUtf8(path));
}

void DialogCommands::OpenHelp() {
    OpenPath(HelpFilePath(model_.ProgramFolder, texts_.Path()));
}

void DialogCommands::OpenUpdatePage() {
    if (dialogSeams_.OpenAddress) dialogSeams_.OpenAddress(FromUtf8(UpdateAddress()));
}

void DialogCommands::OpenLicense() {
    // No separator is added between the two parts, so the folder or the file name has to bring it.
    OpenPath(model_.ProgramFolder + std::string(kLicenseFileName));
}

void DialogCommands::OpenReadMe() {
    OpenPath(model_.ProgramFolder + std::string(kReadMeFileName));
}

}  // namespace vantro::window
