// The final flushes of a commit under the caller's looks: through the kernel's submission ring
// where this machine gives one, blocking where it does not or nobody looks, and the same file,
// the same result and the same errors by either road.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/file_commit.h"
#include "platform/core/file_system_faults.h"
#include "support/kernel_ring.h"
#include "support/scratch_folder.h"

namespace plotwick::platform {
namespace {

namespace fs = std::filesystem;
using testsupport::readFile;
using testsupport::ringOnThisMachine;
using testsupport::writeFile;

const std::string kOld = "old content\r\n";

// About 3 MB: more than a slice that goes to the disk on the way.
std::string records() {
    std::string text;
    for (int i = 0; i < 200000; ++i)
        text += "X" + std::to_string(i) + "Y0508D02*\r\n";
    return text;
}

struct FlushCase {
    const char* name;
    bool looks;  // the caller passes a callback, as the window does
    seam::FaultInjection faults;
    bool written;
    int fileFlushes;    // fsyncs of the file that reached the disk
    int folderFlushes;  // and of its folder
    bool ringRoad;      // they go through the ring, where this machine has one
};

std::vector<FlushCase> flushCases() {
    seam::FaultInjection noRing;
    noRing.noRing = true;
    seam::FaultInjection failFlush;
    failFlush.failFlush = true;
    seam::FaultInjection failFlushNoRing = failFlush;
    failFlushNoRing.noRing = true;
    seam::FaultInjection skip;
    skip.skipDiskFlush = true;
    seam::FaultInjection skipNoRing = skip;
    skipNoRing.noRing = true;
    return {
        {"looked at, through the ring", true, {}, true, 1, 1, true},
        {"looked at, without a ring", true, noRing, true, 1, 1, false},
        {"nobody looks: blocking", false, {}, true, 1, 1, false},
        {"the flush fails, through the ring", true, failFlush, false, 1, 0, true},
        {"the flush fails, without a ring", true, failFlushNoRing, false, 1, 0, false},
        {"no flush at all, through the ring", true, skip, true, 0, 0, true},
        {"no flush at all, without a ring", true, skipNoRing, true, 0, 0, false},
    };
}

class FlushWhileWaitingTest : public testsupport::ScratchFolderTest {
  protected:
    void TearDown() override {
        seam::setFaultInjectionForTesting({});
        ScratchFolderTest::TearDown();
    }
};

// Every road replaces the old file with the whole new one, or fails with the flush's own error
// and leaves it as it was. The looks come only from inside a flush through the ring, and a
// stop they ask for is not heeded: the file is whole by then.
TEST_F(FlushWhileWaitingTest, EitherRoadGivesTheSameFileAndTheSameErrors) {
    const bool ring = ringOnThisMachine();
    const fs::path target = folder_ / "out.grb";
    const std::string text = records();
    for (const FlushCase& row : flushCases()) {
        SCOPED_TRACE(std::string(row.name) + (ring ? "" : ", this machine giving no ring"));
        writeFile(target, kOld);
        int looks = 0;
        int looksWhileFlushing = 0;
        const KeepWaiting keepWaiting = [&] {
            ++looks;
            looksWhileFlushing += seam::flushesSeenForTesting().waitingNow;
            return false;
        };
        seam::setFaultInjectionForTesting(row.faults);
        const CommitResult result = commitFile(
            target, Replacing::allowed, [&](TextOutput& out) { out.write(text); },
            row.looks ? keepWaiting : KeepWaiting());
        const seam::FlushesSeen seen = seam::flushesSeenForTesting();
        seam::setFaultInjectionForTesting({});

        if (row.written) {
            EXPECT_TRUE(std::holds_alternative<Written>(result));
            EXPECT_EQ(readFile(target), text);
        } else {
            ASSERT_TRUE(std::holds_alternative<Failed>(result));
            EXPECT_EQ(std::get<Failed>(result).error, std::errc::io_error);
            EXPECT_EQ(std::get<Failed>(result).stage, Failed::Stage::writing);
            EXPECT_EQ(readFile(target), kOld);
        }
        EXPECT_EQ(entries(), std::vector<std::string>{"out.grb"});
        EXPECT_EQ(seen.files, row.fileFlushes);
        EXPECT_EQ(seen.folders, row.folderFlushes);
        const int throughRing = row.ringRoad && ring ? row.fileFlushes + row.folderFlushes : 0;
        EXPECT_EQ(seen.throughRing, throughRing);
        // At least one look for each flush through the ring, once it is on its way.
        EXPECT_GE(looks, throughRing);
        if (throughRing == 0) {
            EXPECT_EQ(looks, 0);
        }
        EXPECT_EQ(looksWhileFlushing, looks);
        EXPECT_FALSE(seen.waitingNow);
    }
}

}  // namespace
}  // namespace plotwick::platform
