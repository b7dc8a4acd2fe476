// The result summary window a run asks for before it carries out its plan.
#include <cstdio>

#include "ui/result_summary.h"
#include "window/dialogs/report_dialog.h"
#include "window/main_window.h"
#include "window/qt_text.h"

namespace vantro::window {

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
