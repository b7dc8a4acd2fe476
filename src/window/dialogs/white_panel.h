#pragma once

#include <QFrame>

namespace vantro::window {

// The white sunken panel behind a dialog's controls; id 0 leaves it without a resource number.
[[nodiscard]] QFrame* WhitePanel(QWidget* parent, int id);

}  // namespace vantro::window
