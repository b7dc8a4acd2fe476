#pragma once

#include <QWidget>

#include "engine/text_lookup.h"
#include "ui/interface_text_targets.h"
#include "window/layer_names.h"

namespace vantro::window {

// Puts a dialog's texts (Options or Language form) on its controls, found by resource number:
// the title, the labels, buttons and check boxes, and the tool tips.
void ApplyFormTexts(QWidget& dialog, TextForm form, const TextLookup& texts);

}  // namespace vantro::window
