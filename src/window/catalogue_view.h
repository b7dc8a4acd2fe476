#pragma once

#include <QTableView>

namespace vantro::window {

// The list of one catalogue: rows without a vertical header, fixed row height (so a million rows
// cost nothing to lay out), an info tip with the file name, size and date of the row under the mouse.
class CatalogueView final : public QTableView {
    Q_OBJECT

public:
    explicit CatalogueView(QWidget* parent = nullptr);
    void setModel(QAbstractItemModel* model) override;

    // The first selected row, or -1.
    [[nodiscard]] int FirstSelectedRow() const;
    // The tip text of a row: the file-name part of its path, its size and its date, one per line.
    [[nodiscard]] QString TipText(int row) const;

protected:
    bool viewportEvent(QEvent* event) override;
};

// The text after the last "/" (or "\") of a path; a separator at the very end is looked past.
[[nodiscard]] QString FileNamePart(const QString& path);

}  // namespace vantro::window
