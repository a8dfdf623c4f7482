// The converter's progress line: nothing within the delay, then one line rewritten in place as
// the share of rows read grows, wiped at the end whichever way the conversion ends; and the
// conversion with the line is the same conversion.

#include "cli/progress_line.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <sstream>
#include <string>
#include <vector>

#include "cli/convert_command.h"
#include "platform/core/file_system_faults.h"
#include "platform/core/file_system_seam.h"
#include "support/english_messages.h"
#include "support/scratch_folder.h"

#include <sys/wait.h>
#include <unistd.h>

namespace plotwick::cli {
namespace {

using namespace std::chrono_literals;
using Clock = ProgressLine::Clock;

// A clock that says what the test sets.
struct FakeClock {
    Clock::time_point now{};
    std::function<Clock::time_point()> function() {
        return [this] { return now; };
    }
};

// Ctrl+C while the line shows: the line is wiped before the program ends, so that the
// shell's prompt starts on a clean line, and the program still ends by the signal. The child
// gives SIGINT its default handling first, as the shell gives it to a foreground program.
TEST(ProgressLine, AnInterruptWipesTheLineBeforeTheProgramEnds) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::signal(SIGINT, SIG_DFL);
        ::dup2(ends[1], STDERR_FILENO);
        std::ostringstream terminal;
        FakeClock clock;
        ProgressLine line(terminal, 0ms, clock.function());
        line.rowsRead(0, 200);
        clock.now += 1s;
        line.rowsRead(20, 200);
        ::raise(SIGINT);
        ::_exit(0);
    }
    ::close(ends[1]);
    std::string wiped;
    char buffer[256];
    ssize_t size = 0;
    while ((size = ::read(ends[0], buffer, sizeof buffer)) > 0)
        wiped.append(buffer, std::size_t(size));
    ::close(ends[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGINT);
    const std::string shown = "plotwick-convert: converting, 10 %";
    EXPECT_EQ(wiped, "\r" + std::string(shown.size(), ' ') + "\r");
}

TEST(ProgressLine, SilentWithinTheDelayThenRewrittenInPlaceThenWiped) {
    std::ostringstream terminal;
    FakeClock clock;
    {
        ProgressLine line(terminal, 500ms, clock.function());
        EXPECT_TRUE(line.rowsRead(0, 200));
        clock.now += 499ms;
        EXPECT_TRUE(line.rowsRead(10, 200));
        EXPECT_EQ(terminal.str(), "");

        clock.now += 1ms;
        EXPECT_TRUE(line.rowsRead(20, 200));
        EXPECT_EQ(terminal.str(), "\rplotwick-convert: converting, 10 %");

        // Within a tenth of a second, and at the same share, nothing more.
        clock.now += 50ms;
        EXPECT_TRUE(line.rowsRead(180, 200));
        clock.now += 100ms;
        EXPECT_TRUE(line.rowsRead(21, 200));
        EXPECT_EQ(terminal.str(), "\rplotwick-convert: converting, 10 %");

        clock.now += 100ms;
        EXPECT_TRUE(line.rowsRead(199, 200));
    }
    EXPECT_EQ(terminal.str(),
              "\rplotwick-convert: converting, 10 %"
              "\rplotwick-convert: converting, 99 %"
              "\r                                  \r");
}

TEST(ProgressLine, AConversionWithinTheDelayLeavesNothing) {
    std::ostringstream terminal;
    FakeClock clock;
    {
        ProgressLine line(terminal, 500ms, clock.function());
        for (int row = 0; row < 100; ++row) {
            clock.now += 4ms;
            EXPECT_TRUE(line.rowsRead(row, 100));
        }
    }
    EXPECT_EQ(terminal.str(), "");
}

class ConversionWithProgress : public testsupport::ScratchFolderTest {
  protected:
    void TearDown() override {
        platform::seam::setFaultInjectionForTesting({});
        ScratchFolderTest::TearDown();
    }

    ConvertRequest request() const {
        ConvertRequest request;
        request.input = std::string(PLOTWICK_TEST_DATA) + "/bmpsuite/g/pal1.bmp";
        request.output = (folder_ / "out.grb").string();
        return request;
    }
};

TEST_F(ConversionWithProgress, WritesTheSameFileAndWipesTheLine) {
    std::ostringstream quiet;
    ConvertRequest plain = request();
    plain.output = (folder_ / "plain.grb").string();
    ASSERT_EQ(runConversion(plain, quiet), kExitWritten);
    EXPECT_EQ(quiet.str(), "");

    // No delay: the line shows at the first row.
    std::ostringstream terminal;
    ASSERT_EQ(runConversion(request(), terminal, 0ms), kExitWritten);
    EXPECT_EQ(testsupport::readFile(folder_ / "out.grb"),
              testsupport::readFile(folder_ / "plain.grb"));
    const std::string shown = terminal.str();
    EXPECT_EQ(shown.rfind("\rplotwick-convert: converting, 0 %", 0), 0u) << shown;
    EXPECT_EQ(shown.substr(shown.size() - 3), "  \r") << shown;
}

TEST_F(ConversionWithProgress, TheLineIsWipedBeforeAnErrorIsReported) {
    platform::seam::FaultInjection faults;
    faults.writableBytes = 10;
    platform::seam::setFaultInjectionForTesting(faults);
    std::ostringstream terminal;
    EXPECT_EQ(runConversion(request(), terminal, 0ms), kExitFailed);
    const std::string shown = terminal.str();
    const std::size_t wiped = shown.find("  \r");
    const std::size_t reported = shown.find("plotwick-convert: " + request().output + ": ");
    ASSERT_NE(wiped, std::string::npos) << shown;
    ASSERT_NE(reported, std::string::npos) << shown;
    EXPECT_LT(wiped, reported) << shown;
    EXPECT_EQ(shown.back(), '\n');
}

}  // namespace
}  // namespace plotwick::cli
