#pragma once

#include <QTableView>

namespace vantro::window {

// The list of one catalogue: rows without a vertical header, fixed row height (so a million rows
// cost nothing to lay out), an info tip with the file name, size and date of the row under the mouse.
// By keyboard: Tab leaves the list, Enter opens the selected row's file, F4 sorts by the column of
// the current cell as a click on its header does.
class CatalogueView final : public QTableView {
    Q_OBJECT

public:
    explicit CatalogueView(QWidget* parent = nullptr);
    void setModel(QAbstractItemModel* model) override;

    // The first selected row, or -1.
    [[nodiscard]] int FirstSelectedRow() const;
    // The tip text of a row: the file-name part of its path, its size and its date, one per line.
    [[nodiscard]] QString TipText(int row) const;

    // The key that sorts by the current cell's column.
    static constexpr Qt::Key kSortKey = Qt::Key_F4;

signals:
    void OpenRequested();
    void SortRequested(int column);

protected:
    bool viewportEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

// The text after the last "/" (or "\") of a path; a separator at the very end is looked past.
[[nodiscard]] QString FileNamePart(const QString& path);

}  // namespace vantro::window
