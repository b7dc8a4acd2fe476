// The four answers to "Sure to copy/delete file ...?" on a script, and the rules that follow them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "plan_fixture.h"

namespace vantro::synctest {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::StartsWith;

// Sets up three marked source files to copy and one marked destination file to delete, with asking
// switched on, so a full run asks four questions.
class Confirmation : public PlanFixture {
protected:
    void SetUp() override {
        for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
            source.WriteFile(name, name);
            MarkSource(name);
        }
        destination.WriteFile("d.txt", "d");
        MarkDestination("d.txt");
        host.SetAskOperationChecked(true);
    }
    // Which of a, b, c, d were carried out.
    std::string Done() const {
        // A copy counts once the file is in the destination, the deletion once d.txt is gone: "ac"
        // means b was not copied and d is still there.
        std::string done;
        for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
            if (PathExists(destination / name)) done += name[0];
        }
        if (!PathExists(destination / "d.txt")) done += 'd';
        return done;
    }
};

TEST_F(Confirmation, AsksWithTheFullPathsOfBothPhases) {
    Execute();

    // Copy questions name the source path and delete questions the destination path, with all
    // copies before the deletion. No answer is queued, so each question gets the host's default,
    // Yes.
    EXPECT_THAT(host.Questions(), ElementsAre("Sure to copy file '" + source / "a.txt" + "'?",
                                              "Sure to copy file '" + source / "b.txt" + "'?",
                                              "Sure to copy file '" + source / "c.txt" + "'?",
                                              "Sure to delete file '" + destination / "d.txt" + "'?"));
    EXPECT_EQ(Done(), "abcd");
}

TEST_F(Confirmation, AnswersOnAScript) {
    using A = ConfirmAnswer;
    struct Case {
        const char* Name;
        std::vector<ConfirmAnswer> Answers;
        std::size_t Questions;
        std::string Done;
        std::vector<bool> SourceMarks;
        bool EndMessage;
    };
    // Rows carried out lose their mark; rows refused or not reached keep it. In the second case No
    // leaves a marked, then Yes to all at b also covers c and the deletion of d, so two questions
    // give "bcd". In the third, Cancel at b leaves b and c marked and d in place.
    const Case cases[] = {
        {"no leaves the mark", {A::Yes, A::No, A::Yes, A::No}, 4, "ac", {false, true, false}, true},
        {"yes to all asks no more in either phase", {A::No, A::YesToAll}, 2, "bcd", {true, false, false}, true},
        {"cancel ends the call without a message", {A::Yes, A::Cancel}, 2, "a", {false, true, true}, false},
        {"cancel in the delete phase", {A::Yes, A::Yes, A::Yes, A::Cancel}, 4, "abc", {false, false, false}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case has its own destination and host; otherwise files copied and questions asked
        // in the case before would count again.
        testing::TempFolder caseDestination;
        destinationRows.Clear();
        for (std::size_t row = 0; row < sourceRows.Count(); ++row) sourceRows.SetMarked(row, true);
        caseDestination.WriteFile("d.txt", "d");
        destinationRows.SetMarked(destinationRows.AppendRow("d.txt", "1", "2020-01-01 00:00:00"), true);
        RecordingHost caseHost;
        caseHost.SetAskOperationChecked(true);
        caseHost.QueueConfirmAnswers(c.Answers);
        state.StopFlag.store(false);
        JobContext job = Job(caseHost, texts, log);

        ExecutePlan(job, {source.Path(), caseDestination.Path()}, plan, PairPosition::Last);

        std::string done;
        for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
            if (PathExists(caseDestination / name)) done += name[0];
        }
        if (!PathExists(caseDestination / "d.txt")) done += 'd';
        EXPECT_EQ(done, c.Done);
        EXPECT_EQ(caseHost.Questions().size(), c.Questions);
        for (std::size_t row = 0; row < c.SourceMarks.size(); ++row) {
            EXPECT_EQ(sourceRows.IsMarked(row), c.SourceMarks[row]) << row;
        }
        // Either closing text counts as an end message, whether or not the run succeeded; after
        // Cancel the last status is neither.
        const bool ended = caseHost.LastStatus().starts_with("Synchronization done.") ||
                           caseHost.LastStatus().starts_with("Synchronisierung failed!!");
        EXPECT_EQ(ended, c.EndMessage) << caseHost.LastStatus();
    }
}

TEST_F(Confirmation, UntickingTheBoxKeepsThePhasesLastAnswer) {
    // The box is read before every entry: untick it after answering No for a, and b and c follow
    // that No; the delete phase starts again from Yes.
    host.QueueConfirmAnswers({ConfirmAnswer::No});
    host.SetOnCall(testing::HostCallKind::Confirm, [this](const std::string&) { host.SetAskOperationChecked(false); });

    Execute();

    EXPECT_EQ(host.Questions().size(), 1u);
    // The three copies follow the No, yet d is deleted without a question, since the delete phase
    // does not inherit that answer.
    EXPECT_EQ(Done(), "d");
}

TEST_F(Confirmation, TickingTheBoxDuringTheRunStartsAskingAtTheNextEntry) {
    host.SetAskOperationChecked(false);
    host.SetOnCall(testing::HostCallKind::SetStatus, [this](const std::string& status) {
        // The status line for b comes before the box is read for it, so a is copied unasked and
        // the No goes to b, followed by Yes for c and d.
        if (status.find("[2/3]") != std::string::npos) host.SetAskOperationChecked(true);
    });
    host.QueueConfirmAnswers({ConfirmAnswer::No, ConfirmAnswer::Yes, ConfirmAnswer::Yes});

    Execute();

    EXPECT_EQ(host.Questions().size(), 3u);
    EXPECT_EQ(Done(), "acd");
}

TEST_F(Confirmation, YesToAllLastsForOneCallOnly) {
    host.QueueConfirmAnswers({ConfirmAnswer::YesToAll});
    Execute();
    ASSERT_EQ(host.Questions().size(), 1u);

    // The first call used up the copy marks, so d is the only work left. Its one question brings
    // the total to 2; a lasting Yes to all would leave it at 1.
    destination.WriteFile("d.txt", "d again");
    MarkDestination("d.txt");
    Execute();

    EXPECT_EQ(host.Questions().size(), 2u);
    EXPECT_FALSE(PathExists(destination / "d.txt"));
}

}  // namespace
}  // namespace vantro::synctest
