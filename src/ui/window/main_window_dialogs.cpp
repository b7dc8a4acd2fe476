// The dialogs and documents of the View and "?" menus. The Options, Language and About dialogs, the
// result summary window and the help file come with their own issue; until then these hooks keep
// the commands in place and the summary shows its counts in a plain message.
#include <QMessageBox>

#include "store/storage_location.h"
#include "ui/startup_plan.h"
#include "ui/window/main_window.h"

namespace vantro::window {

void MainWindow::OpenOptionsDialog() {}

void MainWindow::OpenLanguageDialog() {}

void MainWindow::OpenAboutDialog() {}

void MainWindow::OpenHelp() {}

void MainWindow::OpenUpdatePage() {}

void MainWindow::OpenLicense() {
    if (start_.Seams.OpenPath)
        start_.Seams.OpenPath(QString::fromStdString(model_.ProgramFolder + std::string(kLicenseFileName)));
}

void MainWindow::OpenReadMe() {
    if (start_.Seams.OpenPath)
        start_.Seams.OpenPath(QString::fromStdString(model_.ProgramFolder + std::string(kReadMeFileName)));
}

void MainWindow::ShowResultSummaryWindow() {
    const int adds = static_cast<int>(sourceCatalogue_.CountMarked());
    const int deletes = static_cast<int>(destinationCatalogue_.CountMarked());
    QString text;
    if (adds + deletes == 0) {
        text = Text("FrmMain.m_acMIdentical");
    } else {
        text = QString::fromStdString(FormatText(texts_, "FrmMain.m_acMRptTotal", adds + deletes)) + u'\n' +
               QString::fromStdString(FormatText(texts_, "FrmMain.m_acMRptMaster", adds)) + u'\n' +
               QString::fromStdString(FormatText(texts_, "FrmMain.m_acMRptSlave", deletes));
    }
    QMessageBox box(QMessageBox::Information, Text("FrmMain.m_acMAnalyzeSummary"), text, QMessageBox::Ok, this);
    box.setObjectName(QStringLiteral("131"));
    box.exec();
}

}  // namespace vantro::window
