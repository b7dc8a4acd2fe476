#pragma once

#include <QDialog>

#include "store/font_settings.h"
#include "ui/result_summary.h"
#include "window/layer_names.h"

class QLabel;
class QListView;
class QPushButton;

namespace vantro::window {

class NameListModel;

// The result summary window (resource 131): the pending operations after an Analyze, with the
// names to add or update in the destination and those to delete from it. It only shows.
class ReportDialog final : public QDialog {
    Q_OBJECT

public:
    ReportDialog(ResultSummary summary, const ResultSummaryTexts& texts, FontSettings& fonts,
                 QWidget* parent = nullptr);

    [[nodiscard]] NameListModel& AddNames() { return *addModel_; }
    [[nodiscard]] NameListModel& DeleteNames() { return *deleteModel_; }

private:
    NameListModel* addModel_ = nullptr;
    NameListModel* deleteModel_ = nullptr;
};

}  // namespace vantro::window
