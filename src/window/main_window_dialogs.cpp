// The dialogs and documents of the View and "?" menus, the result summary window and the
// interface font.
#include <QMenuBar>

#include <cstdio>

#include "store/storage_location.h"
#include "ui/about_texts.h"
#include "ui/help_documents.h"
#include "ui/result_summary.h"
#include "ui/startup_plan.h"
#include "window/dialogs/about_dialog.h"
#include "window/dialogs/accessible_names.h"
#include "window/dialogs/language_dialog.h"
#include "window/dialogs/options_dialog.h"
#include "window/dialogs/report_dialog.h"
#include "window/main_window.h"
#include "window/qt_text.h"

namespace vantro::window {

void MainWindow::SetDialogSeams(DialogSeams seams) {
    dialogSeams_ = std::move(seams);
}

void MainWindow::PrepareInterfaceFont() {
    // The settings read later apply the stored font through this owner to every control.
    model_.Fonts = FontSettings(fontTarget_, SystemMessageFont);
}

void MainWindow::OpenOptionsDialog() {
    OptionsDialog dialog(texts_.Path(), model_.Fonts, model_.Settings, dialogSeams_, this);
    LabelFieldsInGrids(dialog);
    if (dialog.exec() != QDialog::Accepted) return;
    model_.Fonts.Apply(HeightSwitch::ReplaceHeight);
    update();
}

void MainWindow::OpenLanguageDialog() {
    LanguageDialog dialog(model_.ProgramFolder, LanguageChoice{model_.LanguageName, texts_.Path()}, model_.Fonts, this);
    if (dialog.exec() != QDialog::Accepted) return;
    ApplyTexts(dialog.Chosen().FilePath);
    model_.LanguageName = dialog.Chosen().Name;
    // From now on the settings keep the chosen name instead of following the list's default.
    model_.DefaultLanguage = false;
    update();
    menuBar()->update();
}

void MainWindow::OpenAboutDialog() {
    const auto open = [this](const QString& link) {
        if (dialogSeams_.OpenAddress) dialogSeams_.OpenAddress(link);
    };
    AboutDialog dialog(MakeAboutTexts(MakerWebAddress()), Text("FrmMain.m_acMRptBtnOK"), model_.ProgramFolder,
                       model_.Fonts, open, this);
    dialog.exec();
}

void MainWindow::OpenHelp() {
    if (start_.Seams.OpenPath) start_.Seams.OpenPath(FromUtf8(HelpFilePath(model_.ProgramFolder, texts_.Path())));
}

void MainWindow::OpenUpdatePage() {
    if (dialogSeams_.OpenAddress) dialogSeams_.OpenAddress(FromUtf8(UpdateAddress()));
}

void MainWindow::OpenLicense() {
    if (start_.Seams.OpenPath) start_.Seams.OpenPath(FromUtf8(model_.ProgramFolder + std::string(kLicenseFileName)));
}

void MainWindow::OpenReadMe() {
    if (start_.Seams.OpenPath) start_.Seams.OpenPath(FromUtf8(model_.ProgramFolder + std::string(kReadMeFileName)));
}

void MainWindow::ShowResultSummaryWindow() {
    // The worker waits meanwhile, so the catalogues hold still.
    ResultSummary summary = SummarizePlan(sourceCatalogue_, destinationCatalogue_);
    if (summary.NothingPending()) {
        // "Identical" must not hide what could not be compared.
        if (start_.Presence == ScreenPresence::Nobody) {
            ShowMessageBox(texts_.Text("FrmMain.m_acMIdentical"), MessageIcon::Information);
        } else {
            ShowMessageCountingProblems(texts_.Text("FrmMain.m_acMIdentical"), MessageIcon::Information);
        }
        return;
    }
    const ResultSummaryTexts texts = SummaryTexts(texts_, summary);
    if (start_.Presence == ScreenPresence::Nobody) {
        // Nobody could close the window; the counts still reach whoever reads standard error.
        std::fprintf(stderr, "vantro: %s\n", texts.Total.c_str());
        return;
    }
    ReportDialog dialog(std::move(summary), texts, model_.Fonts, this);
    dialog.exec();
}

}  // namespace vantro::window
