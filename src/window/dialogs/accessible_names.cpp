/*
 * Links fields in the grid layouts below a widget to labels through Qt's buddy mechanism. For each
 * grid item that is a field with neither an accessible name nor a buddy, it walks left along the
 * row to the first label. It sees only what the grids hold at that moment, so it has to run after
 * they are filled.
 */
#include "window/dialogs/accessible_names.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QWidget>

namespace vantro::window {

namespace {

bool IsField(const QWidget* widget) {
    return qobject_cast<const QLineEdit*>(widget) != nullptr || qobject_cast<const QComboBox*>(widget) != nullptr ||
           qobject_cast<const QAbstractSpinBox*>(widget) != nullptr ||
           qobject_cast<const QPlainTextEdit*>(widget) != nullptr;
}

bool HasBuddy(const QWidget& top, const QWidget* field) {
    // Searches everything below the top widget, so a label outside the field's grid counts too, as
    // does a buddy set earlier in the same pass.
    for (const QLabel* label : top.findChildren<QLabel*>())
        if (label->buddy() == field) return true;
    return false;
}

}  // namespace

void LabelFieldsInGrids(QWidget& top) {
    for (QGridLayout* grid : top.findChildren<QGridLayout*>()) {
        for (int index = 0; index < grid->count(); ++index) {
            QWidget* field = grid->itemAt(index)->widget();
            // The widget is null for spacers and nested layouts.
            if (field == nullptr || !IsField(field) || !field->accessibleName().isEmpty() || HasBuddy(top, field))
                continue;
            int row = 0;
            int column = 0;
            int rowSpan = 0;
            int columnSpan = 0;
            grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
            // The nearest label to the left in the same row.
            for (int left = column - 1; left >= 0; --left) {
                QLayoutItem* item = grid->itemAtPosition(row, left);
                auto* label = item != nullptr ? qobject_cast<QLabel*>(item->widget()) : nullptr;
                // Empty cells and other widgets are skipped: a field in column 2 beside an empty
                // column 1 gets the label in column 0.
                if (label == nullptr) continue;
                label->setBuddy(field);
                break;
            }
        }
    }
}

}  // namespace vantro::window
