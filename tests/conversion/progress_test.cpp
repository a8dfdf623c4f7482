#include "conversion/progress.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ostream>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "conversion/gerber_x_writer.h"
#include "conversion/outline_tracer.h"
#include "conversion/output_form.h"
#include "platform/core/errors.h"
#include "support/counting_rows.h"
#include "support/memory_output.h"
#include "test_pictures.h"

namespace plotwick::conversion {
namespace {

using namespace std::chrono_literals;
using testing::pictureFromRows;

// Records every report and asks to stop before row `stopAt` is read (never when negative).
class RecordingProgress final : public ConversionProgress {
  public:
    explicit RecordingProgress(std::int32_t stopAt = -1) : stopAt_(stopAt) {}

    bool rowsRead(std::int32_t done, std::int32_t rows) override {
        reports.emplace_back(done, rows);
        return done != stopAt_;
    }

    std::vector<std::pair<std::int32_t, std::int32_t>> reports;

  private:
    std::int32_t stopAt_;
};

using testsupport::CountingRows;

// The first pixel of a row: '#' reads as a cleared high bit.
char firstPixel(std::span<const std::uint8_t> row) {
    return (row[0] & 0x80) ? '.' : '#';
}

const platform::MonoBitmap kThreeRows = pictureFromRows({"#..", "...", "#.."});

TEST(ProgressRows, HandsOutTheRowsBottomUpAndReportsEachBeforeItIsRead) {
    CountingRows rows(kThreeRows);
    RecordingProgress progress;
    ProgressRows watched(rows, progress);

    EXPECT_EQ(watched.width(), 3);
    EXPECT_EQ(watched.height(), 3);
    EXPECT_EQ(watched.palette(), kThreeRows.palette());
    std::string firstColumn;
    for (int i = 0; i < 3; ++i)
        firstColumn += firstPixel(watched.nextRowUp());

    EXPECT_EQ(firstColumn, "#.#");
    using Report = std::pair<std::int32_t, std::int32_t>;
    EXPECT_EQ(progress.reports, (std::vector<Report>{{0, 3}, {1, 3}, {2, 3}}));
    EXPECT_EQ(rows.read, 3);
}

TEST(ProgressRows, AskedToStopThrowsBeforeReadingTheRow) {
    CountingRows rows(kThreeRows);
    RecordingProgress progress(/*stopAt=*/1);
    ProgressRows watched(rows, progress);

    watched.nextRowUp();
    EXPECT_THROW(watched.nextRowUp(), ConversionCancelled);
    EXPECT_EQ(rows.read, 1);
}

// Writing the outline form reports every row and then the writing out of its deeper levels,
// out of one total that stays the same, reaching it only once the program is written whole.
TEST(JobProgress, CoversTheWholeOutlineFormAndEndsWhenTheFileIsWritten) {
    // Rings within rings: four levels, the deeper three waiting until the last row.
    std::vector<std::string> rows(41, std::string(41, '#'));
    for (int y = 0; y < 41; ++y)
        for (int x = 0; x < 41; ++x)
            rows[std::size_t(y)][std::size_t(x)] =
                std::max(std::abs(x - 20), std::abs(y - 20)) % 4 < 2 ? '#' : '.';
    const auto picture = pictureFromRows(rows);
    struct Watch final : ConversionProgress {
        bool rowsRead(std::int32_t done, std::int32_t total) override {
            reports.emplace_back(done, total);
            whole.push_back(out->text().ends_with("M02*\r\n"));
            return true;
        }
        const testsupport::MemoryOutput* out = nullptr;
        std::vector<std::pair<std::int32_t, std::int32_t>> reports;
        std::vector<bool> whole;
    } watch;
    testsupport::MemoryOutput out;
    watch.out = &out;
    platform::MonoBitmapRows source(picture);
    writeGerberIn(OutputForm::Rs274X, out, GerberJob{source, 10, "254", "", {}, {}, &watch});

    const std::int32_t total = 41 + regionStepsAfterRows(picture.width(), 41);
    ASSERT_GT(watch.reports.size(), 41u);
    for (std::size_t i = 0; i < watch.reports.size(); ++i) {
        EXPECT_EQ(watch.reports[i].second, total);
        if (i > 0) {
            EXPECT_GE(watch.reports[i].first, watch.reports[i - 1].first);
        }
        EXPECT_EQ(watch.whole[i], i + 1 == watch.reports.size()) << "report " << i;
    }
    EXPECT_EQ(watch.reports.back().first, total);
    EXPECT_EQ(watch.reports[41].first, 41);  // the first step after the rows
}

// A picture swept along its columns reads its rows first; the sweep then reports its own
// steps after them, in order, and a stop asked for during it ends the conversion there.
TEST(JobProgress, CoversTheSweepAlongTheColumns) {
    const std::int32_t width = kWideColumns;
    std::vector<std::string> rows(3, std::string(std::size_t(width), '.'));
    for (std::size_t x = 0; x < rows[1].size(); x += 3)
        rows[1][x] = '#';
    const auto picture = pictureFromRows(rows);
    const std::int32_t total = 3 + regionStepsAfterRows(width, 3);
    ASSERT_EQ(total, 3 + kColumnSweepSteps + 1);

    RecordingProgress watch;
    testsupport::MemoryOutput out;
    platform::MonoBitmapRows source(picture);
    writeGerberIn(OutputForm::Rs274X, out, GerberJob{source, 10, "001", "", {}, {}, &watch});
    std::size_t duringSweep = 0;
    for (std::size_t i = 0; i < watch.reports.size(); ++i) {
        EXPECT_EQ(watch.reports[i].second, total);
        if (i > 0) {
            EXPECT_GE(watch.reports[i].first, watch.reports[i - 1].first);
        }
        duringSweep += watch.reports[i].first > 3 && watch.reports[i].first < 3 + kColumnSweepSteps;
    }
    EXPECT_GT(duringSweep, std::size_t(kColumnSweepSteps) / 2);
    EXPECT_EQ(watch.reports.back().first, total);

    const std::int32_t stopAt = 3 + kColumnSweepSteps / 2;
    RecordingProgress stop(stopAt);
    testsupport::MemoryOutput stopped;
    platform::MonoBitmapRows again(picture);
    EXPECT_THROW(
        writeGerberIn(OutputForm::Rs274X, stopped, GerberJob{again, 10, "001", "", {}, {}, &stop}),
        ConversionCancelled);
    EXPECT_EQ(stop.reports.back().first, stopAt);
    EXPECT_EQ(stopped.text().find("M02*"), std::string::npos);
}

// Asked to stop while the deeper levels are written out, the conversion stops there.
TEST(JobProgress, AStopWhileWritingOutEndsTheConversion) {
    const auto picture = pictureFromRows({"#####", "#...#", "#.#.#", "#...#", "#####"});
    RecordingProgress stop(5);  // the first report after the five rows
    testsupport::MemoryOutput out;
    platform::MonoBitmapRows source(picture);
    EXPECT_THROW(
        writeGerberIn(OutputForm::Rs274X, out, GerberJob{source, 10, "254", "", {}, {}, &stop}),
        ConversionCancelled);
    EXPECT_EQ(stop.reports.back(), (std::pair<std::int32_t, std::int32_t>{5, 5 + 1}));
    EXPECT_EQ(out.text().find("%LPC*%"), std::string::npos);
}

TEST(ProgressRows, AnErrorOfTheProgressPropagates) {
    class Failing final : public ConversionProgress {
        bool rowsRead(std::int32_t, std::int32_t) override {
            throw platform::EInOutError("the terminal went away");
        }
    } failing;
    CountingRows rows(kThreeRows);
    ProgressRows watched(rows, failing);

    EXPECT_THROW(watched.nextRowUp(), platform::EInOutError);
    EXPECT_EQ(rows.read, 0);
}

// What reports errors to the user catches platform::Exception; a cancel must pass it by.
static_assert(!std::is_base_of_v<platform::Exception, ConversionCancelled>);
static_assert(std::is_base_of_v<std::exception, ConversionCancelled>);

const char* nameOf(ProgressPace::Step step) {
    switch (step) {
        case ProgressPace::Step::wait:
            return "wait";
        case ProgressPace::Step::show:
            return "show";
        case ProgressPace::Step::refresh:
            break;
    }
    return "refresh";
}

struct PaceCase {
    const char* name;
    std::chrono::milliseconds delay;
    std::vector<std::chrono::milliseconds> times;  // since the start, in order
    std::vector<ProgressPace::Step> expected;
};

void PrintTo(const PaceCase& row, std::ostream* os) {
    *os << row.name;
}

class ProgressPaceSteps : public ::testing::TestWithParam<PaceCase> {};

TEST_P(ProgressPaceSteps, ShowsOnceAtTheDelayAndLooksAgainOncePerInterval) {
    const PaceCase& row = GetParam();
    const ProgressPace::Clock::time_point start{};
    ProgressPace pace(row.delay, 50ms, start);
    std::vector<std::string> steps;
    std::vector<std::string> expected;
    for (const std::chrono::milliseconds time : row.times)
        steps.push_back(nameOf(pace.at(start + time)));
    for (const ProgressPace::Step step : row.expected)
        expected.push_back(nameOf(step));
    EXPECT_EQ(steps, expected);
    EXPECT_EQ(pace.shown(),
              std::ranges::find(row.expected, ProgressPace::Step::show) != row.expected.end());
}

using Step = ProgressPace::Step;
INSTANTIATE_TEST_SUITE_P(
    Cases, ProgressPaceSteps,
    ::testing::Values(
        PaceCase{"EndsWithinTheDelay",
                 500ms,
                 {0ms, 49ms, 50ms, 60ms, 100ms, 499ms},
                 {Step::wait, Step::wait, Step::refresh, Step::wait, Step::refresh, Step::refresh}},
        PaceCase{"ShowsAtTheDelayThenEveryInterval",
                 500ms,
                 {0ms, 480ms, 500ms, 520ms, 549ms, 550ms, 560ms, 700ms, 701ms},
                 {Step::wait, Step::refresh, Step::show, Step::wait, Step::wait, Step::refresh,
                  Step::wait, Step::refresh, Step::wait}},
        PaceCase{
            "FirstStepLongAfterTheDelayShows", 500ms, {3s, 3s + 10ms}, {Step::show, Step::wait}},
        PaceCase{"NoDelayShowsAtTheFirstStep",
                 0ms,
                 {0ms, 0ms, 50ms},
                 {Step::show, Step::wait, Step::refresh}}),
    [](const auto& info) { return std::string(info.param.name); });

struct PercentCase {
    std::int64_t done;
    std::int64_t total;
    int expected;
};

TEST(PercentOf, IsTheWholePercentageWithinZeroToHundred) {
    const PercentCase cases[] = {
        {0, 20000, 0},      {199, 20000, 0},     {200, 20000, 1},
        {19999, 20000, 99}, {20000, 20000, 100}, {5, 0, 0},
        {-1, 10, 0},        {11, 10, 100},       {2147483647, 2147483647, 100}};
    for (const PercentCase& row : cases) {
        SCOPED_TRACE(std::to_string(row.done) + " of " + std::to_string(row.total));
        EXPECT_EQ(percentOf(row.done, row.total), row.expected);
    }
}

}  // namespace
}  // namespace plotwick::conversion
