#pragma once

#include <string>

namespace vantro::ui {

// What a run's end adds about the entries it wrote to the error log, so that "done" never hides
// them. `logged` is false when logging is switched off (the entries were counted, not written).

// After the status line's text: "" for none, else " - 3 problem(s), see the error log (Ctrl+E)".
[[nodiscard]] std::string ProblemsStatusNote(int count, bool logged);

// The line added to the end message: "3 problem(s) were written to the error log." ("" for none).
[[nodiscard]] std::string ProblemsMessageLine(int count, bool logged);

// The end message's button that opens the error log.
inline constexpr const char* kOpenErrorLogText = "Open error log";

}  // namespace vantro::ui
