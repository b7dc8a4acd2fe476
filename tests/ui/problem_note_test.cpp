/*
 * Checks the two texts that report problems after a run, one for the status line and one for a
 * message, against a table of counts with logging on and off.
 */
#include "ui/problem_note.h"

#include <gtest/gtest.h>

namespace vantro::ui {
namespace {

// A negative count is treated like zero and gives two empty texts. With logging off, neither text
// may send the user to a log.
TEST(ProblemNote, SaysHowManyAndWhereUnlessThereAreNone) {
    struct Case {
        int Count;
        bool Logged;
        const char* Status;
        const char* Message;
    };
    const Case cases[] = {
        {0, true, "", ""},
        {-1, true, "", ""},
        {1, true, " - 1 problem(s), see the error log (Ctrl+E)", "1 problem(s) were written to the error log."},
        {12, true, " - 12 problem(s), see the error log (Ctrl+E)", "12 problem(s) were written to the error log."},
        {3, false, " - 3 problem(s) (logging is switched off)",
         "3 problem(s); logging is switched off, so no log holds them."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ProblemsStatusNote(c.Count, c.Logged), c.Status) << c.Count;
        EXPECT_EQ(ProblemsMessageLine(c.Count, c.Logged), c.Message) << c.Count;
    }
}

}  // namespace
}  // namespace vantro::ui
