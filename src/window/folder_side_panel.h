#pragma once

#include <QList>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <string>
#include <vector>

#include "engine/folder_catalogue.h"
#include "engine/run_host.h"
#include "ui/catalogue_sort_state.h"
#include "window/layer_names.h"

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;

namespace vantro::window {

class CatalogueModel;
class CatalogueView;

// One half of the main window, source or destination: caption and counter, the browse button, the
// folder box with its history, the folder list with its three buttons, and the catalogue list with
// its model and sort state. It only keeps its own controls in order; what a browse, a header click
// or a double click means is the window's and the core's business, reached through the signals.
class FolderSidePanel final : public QWidget {
    Q_OBJECT

public:
    FolderSidePanel(CaptionSide side, FolderCatalogue& catalogue, QWidget* parent);

    [[nodiscard]] CaptionSide Side() const { return side_; }
    [[nodiscard]] FolderCatalogue& Catalogue() const { return catalogue_; }
    [[nodiscard]] CatalogueModel& Model() const { return *model_; }
    [[nodiscard]] CatalogueView& View() const { return *view_; }
    [[nodiscard]] CatalogueSortState& SortState() { return sort_; }
    [[nodiscard]] QLabel& Caption() const { return *caption_; }
    [[nodiscard]] QLabel& Counter() const { return *counter_; }
    [[nodiscard]] QComboBox& FolderBox() const { return *folder_; }
    [[nodiscard]] QListWidget& FolderList() const { return *list_; }

    // The folder box and the folder list as the program model keeps them.
    [[nodiscard]] QString FolderText() const;
    [[nodiscard]] std::vector<std::string> History() const;
    [[nodiscard]] std::vector<std::string> ListRows() const;
    void ShowFolders(const std::vector<std::string>& history, const std::string& folder,
                     const std::vector<std::string>& rows);

    // Makes `text` the history's first entry and the box's text.
    void MoveToHistoryTop(const QString& text);
    // The folder list and its buttons (View > folder lists).
    void ShowFolderList(bool shown);
    // A run works on the folders: the folder box and the browse button wait for its end.
    void SetLocked(bool locked);
    // The catalogue list's column widths for a screen of `dpi` pixels per inch.
    void ApplyColumnWidths(int dpi);
    // The first selected catalogue row, or -1.
    [[nodiscard]] int SelectedRow() const;

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void BrowseClicked();
    // A header click, or the list's sort key on a cell of the column.
    void HeaderClicked(int column);
    // A double click, or Enter in the list.
    void RowDoubleClicked();
    // URLs dropped on the folder box; the box itself never takes a drop as typed text.
    void FolderDropped(const QList<QUrl>& urls);

private:
    // The sizes that follow the interface font: small buttons, counter, folder list, columns.
    void FitToFont();
    void AddFolderToList();
    void RemoveSelectedFolders();
    // Drags and drops of URLs on the folder box's line edit: true when taken here.
    bool FilterFolderEditEvent(QEvent* event);

    CaptionSide side_;
    FolderCatalogue& catalogue_;
    CatalogueSortState sort_;
    CatalogueModel* model_ = nullptr;
    QLabel* caption_ = nullptr;
    QLabel* counter_ = nullptr;
    QPushButton* browse_ = nullptr;
    QComboBox* folder_ = nullptr;
    QPushButton* clearHistory_ = nullptr;
    QListWidget* list_ = nullptr;
    QPushButton* addFolder_ = nullptr;
    QPushButton* removeFolders_ = nullptr;
    QPushButton* clearList_ = nullptr;
    CatalogueView* view_ = nullptr;
    int dpi_ = 0;
};

}  // namespace vantro::window
