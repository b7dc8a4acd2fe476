// Destinations that refuse attributes, or take them without keeping them: FAT through fusefat
// refuses them, exFAT through exfat-fuse answers chmod and keeps nothing. Each says so once.
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "plan_fixture.h"
#include "support/mounted_image.h"

namespace vantro::synctest {
namespace {

using Stick = testing::MountedImage::Kind;

class AttributeRefusalsOnSticks : public PlanFixture {
protected:
    // Runs the fixture's plan with the caller's mounted stick as destination instead of the
    // fixture's own folder.
    void ExecuteOnto(const std::string& stick) {
        state.StopFlag.store(false);
        JobContext job = Job();
        ExecutePlan(job, {source.Path(), stick}, plan, PairPosition::Last);
    }
    // Two files on both sides equal in content, whose source has other bits and an attribute.
    void PlanUpdates(const std::string& stick) {
        for (const char* name : {"c.txt", "d.txt"}) {
            WriteFileAt(source, name, "same", kOld, 0600);
            SetModificationTime(source / name, kOld);
            ::setxattr((source / name).c_str(), "user.u", "u", 1, 0);
            // The name is appended without a separator, so the stick's path must end in a slash.
            // The temporary stream closes at the end of this statement, before the time is set
            // below; a later write would move that time again.
            std::ofstream(stick + name) << "same";
            SetModificationTime(stick + name, kOld);
            AttributeUpdate update;
            update.RelativePath = name;
            update.Differs = Bit(AttributeKind::Mode) | Bit(AttributeKind::Xattrs);
            // Four is the length of "same". Size and time agree on both sides, so only the mode
            // and the extended attributes are left to bring over.
            update.SourceSize = update.DestinationSize = 4;
            update.SourceTime = update.DestinationTime = FileTime{kOld, 0};
            plan.AttributeUpdates.push_back(update);
        }
    }
    [[nodiscard]] std::vector<std::string> Warnings() const { return log.Entries(LogTarget::Warning); }
    // Counts finished update rows by the ending of their activity line, whatever the destination
    // kept of the attributes.
    [[nodiscard]] std::size_t Updated() const {
        std::size_t count = 0;
        for (const std::string& line : ActivityLines())
            if (line.ends_with(" - attributes updated successfully")) ++count;
        return count;
    }
};

// Two fresh copies and two attribute updates each carry user.u, so four files meet the refusal
// while a single warning is allowed.
TEST_F(AttributeRefusalsOnSticks, FatRefusesExtendedAttributesOfCopiesAndUpdatesWithOneWarning) {
    const testing::MountedImage stick(Stick::Fat);
    if (stick.Problem()) GTEST_SKIP() << *stick.Problem();
    for (const char* name : {"a.txt", "b.txt"}) {
        WriteFileAt(source, name, "copied", kOld);
        ::setxattr((source / name).c_str(), "user.u", "u", 1, 0);
        MarkSource(name);
    }
    PlanUpdates(stick.Root());

    ExecuteOnto(stick.Root());

    const std::vector<std::string> warnings = Warnings();
    // Stops the test here on any other count, since the next check reads warnings[0].
    ASSERT_EQ(warnings.size(), 1u) << ::testing::PrintToString(warnings);
    EXPECT_NE(warnings[0].find("without extended attributes: Operation not supported"), std::string::npos)
        << warnings[0];
    EXPECT_EQ(Contents(stick.Root() + "a.txt"), "copied");
    EXPECT_EQ(Updated(), 2u);
    // A refused attribute costs the file nothing: its content arrives and it is not counted as not
    // copied.
    EXPECT_EQ(state.NotCopiedCount.load(), 0);
}

// The chmod succeeds here, so no error code shows the loss. Both updates want mode 0600 on the
// stick, yet the warning may come only once.
TEST_F(AttributeRefusalsOnSticks, ExFatTakesPermissionBitsWithoutKeepingThemAndIsToldSoOnce) {
    const testing::MountedImage stick(Stick::ExFat);
    if (stick.Problem()) GTEST_SKIP() << *stick.Problem();
    PlanUpdates(stick.Root());

    ExecuteOnto(stick.Root());

    const std::vector<std::string> warnings = Warnings();
    // Counts just the lines with this text, so a warning about something else, such as the
    // extended attributes the files also carry, does not fail the test.
    const auto notKept = std::count_if(warnings.begin(), warnings.end(), [](const std::string& line) {
        return line.find("accepts permission bits but does not keep them; they are not set on it again in this run") !=
               std::string::npos;
    });
    EXPECT_EQ(notKept, 1) << ::testing::PrintToString(warnings);
    EXPECT_EQ(Updated(), 2u);
    EXPECT_EQ(state.NotCopiedCount.load(), 0);
}

}  // namespace
}  // namespace vantro::synctest
