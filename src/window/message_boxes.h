#pragma once

#include <QString>
#include <QWidget>

#include "engine/run_host.h"
#include "engine/text_lookup.h"
#include "window/layer_names.h"

namespace vantro::window {

// A message owned by the window, captioned with the program's name, with one OK button.
void ShowProgramMessage(QWidget* owner, const QString& text, MessageIcon icon);

// The same with a second button, `offer`, before OK; true when the person chose it.
[[nodiscard]] bool ShowProgramMessageOffering(QWidget* owner, const QString& text, MessageIcon icon,
                                              const QString& offer);

inline constexpr const char* kOpenErrorLogButtonName = "OpenErrorLog";

// The question before each file operation: caption "Confirmation", a question icon and the four
// buttons captioned from the interface texts. Closing the box (Escape) counts as Cancel.
[[nodiscard]] ConfirmAnswer AskConfirmation(QWidget* owner, const TextLookup& texts, const QString& question);

// The object names of the confirmation box's buttons, for whoever needs to find them.
inline constexpr const char* kYesButtonName = "Yes";
inline constexpr const char* kYesToAllButtonName = "YesToAll";
inline constexpr const char* kNoButtonName = "No";
inline constexpr const char* kCancelButtonName = "Cancel";

}  // namespace vantro::window
