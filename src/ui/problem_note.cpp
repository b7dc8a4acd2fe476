/*
 * Words the number of problems for the status line and for the end message. A count of zero or
 * less gives an empty string, so the result can be appended without a test.
 */
#include "ui/problem_note.h"

namespace vantro::ui {

std::string ProblemsStatusNote(int count, bool logged) {
    if (count <= 0) return {};
    const std::string problems = " - " + std::to_string(count) + " problem(s)";
    return logged ? problems + ", see the error log (Ctrl+E)" : problems + " (logging is switched off)";
}

std::string ProblemsMessageLine(int count, bool logged) {
    if (count <= 0) return {};
    return std::to_string(count) + (logged ? " problem(s) were written to the error log."
                                           : " problem(s); logging is switched off, so no log holds them.");
}

}  // namespace vantro::ui
