#pragma once

#include <QAbstractTableModel>

#include <cstddef>
#include <cstdint>

#include "engine/folder_catalogue.h"
#include "window/layer_names.h"

namespace vantro::window {

// One side's catalogue as a table with a check box per row. The catalogue is the only copy of the
// rows: the model reads them on demand and learns of changes by comparing the catalogue's revision,
// so a scan that adds a million rows costs the view a few refreshes, not a million signals.
class CatalogueModel final : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column : int { FileName = 0, Size = 1, Date = 2, ColumnCount = 3 };

    explicit CatalogueModel(FolderCatalogue& catalogue, QObject* parent = nullptr);

    [[nodiscard]] int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    [[nodiscard]] int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    [[nodiscard]] QVariant headerData(int section, Qt::Orientation orientation,
                                      int role = Qt::DisplayRole) const override;
    [[nodiscard]] Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    void SetColumnCaption(Column column, const QString& caption);
    // Brings the view up to date if the catalogue changed since the last look; cheap when it did not.
    void Refresh();
    [[nodiscard]] FolderCatalogue& Catalogue() { return catalogue_; }

private:
    [[nodiscard]] bool IsShownRow(const QModelIndex& index) const;

    FolderCatalogue& catalogue_;
    int shownRows_ = 0;
    std::uint64_t shownRevision_ = 0;
    QString captions_[ColumnCount];
};

}  // namespace vantro::window
