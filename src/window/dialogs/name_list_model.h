#pragma once

#include <QAbstractListModel>

#include <string>
#include <vector>

namespace vantro::window {

// A read-only list of relative names for the summary window; a list of any length costs one row
// of text each, drawn only when visible.
class NameListModel final : public QAbstractListModel {
    Q_OBJECT

public:
    enum class Column : int { Name = 0 };

    explicit NameListModel(std::vector<std::string> names, QObject* parent = nullptr);

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;

private:
    std::vector<std::string> names_;
};

}  // namespace vantro::window
