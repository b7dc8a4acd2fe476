#pragma once

class QWidget;

namespace vantro::window {

// Gives each unnamed edit field, spin box or combo box of a form grid its row's label as buddy: a
// screen reader then announces the label's text as the field's name, in the interface language,
// and the label's mnemonic reaches the field. Fields that already have a name or a buddy keep them.
void LabelFieldsInGrids(QWidget& top);

}  // namespace vantro::window
