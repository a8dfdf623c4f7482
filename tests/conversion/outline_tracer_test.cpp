#include "conversion/outline_tracer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "conversion/dark_rows.h"
#include "outline_oracle.h"
#include "platform/core/errors.h"
#include "support/counting_rows.h"
#include "support/scratch_folder.h"
#include "test_pictures.h"

namespace plotwick::conversion {
namespace {

using testing::CollectedOutlines;
using testing::Grid;
using testing::kBlack;
using testing::outlineFaults;
using testing::paint;
using testing::TracedOutline;

// The picture drawn by text rows, top row first, '#' dark.
Grid gridOf(const std::vector<std::string>& rows) {
    Grid grid{rows.empty() ? 0 : std::int32_t(rows[0].size()), std::int32_t(rows.size()), {}};
    for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
        std::vector<bool> line;
        for (const char c : *row)
            line.push_back(c == '#');
        grid.dark.push_back(line);
    }
    return grid;
}

std::vector<std::string> rowsOf(const Grid& grid) {
    std::vector<std::string> rows;
    for (std::int32_t y = grid.height - 1; y >= 0; --y) {
        std::string row;
        for (std::int32_t x = 0; x < grid.width; ++x)
            row += grid.at(x, y) ? '#' : '.';
        rows.push_back(row);
    }
    return rows;
}

// What the tracer should see: the picture mirrored left to right and turned negative within
// its frame, as asked.
Grid transformed(const Grid& grid, bool mirror, bool negative) {
    Grid out = grid;
    for (std::int32_t y = 0; y < grid.height; ++y)
        for (std::int32_t x = 0; x < grid.width; ++x)
            out.dark[std::size_t(y)][std::size_t(x)] =
                grid.at(mirror ? grid.width - 1 - x : x, y) != negative;
    return out;
}

std::vector<TracedOutline> trace(const Grid& grid, bool mirror = false, bool negative = false,
                                 std::size_t openCorners = kOpenCornersInMemory,
                                 Sweeping sweeping = Sweeping::chosen) {
    const auto bitmap = testing::pictureFromRows(rowsOf(grid));
    platform::MonoBitmapRows rows(bitmap);
    DarkRows dark(rows, mirror, negative);
    CollectedOutlines sink;
    TraceSettings settings;
    settings.openCorners = openCorners;
    settings.sweeping = sweeping;
    const TraceSummary summary = traceOutlines(dark, sink, settings);
    EXPECT_EQ(summary.outlines, sink.outlines.size());
    return sink.outlines;
}

// Traces `grid` as asked and checks the outlines against the expected picture: each one on its
// own, and all of them painted together.
void expectTracedExactly(const Grid& grid, bool mirror = false, bool negative = false,
                         std::size_t openCorners = kOpenCornersInMemory,
                         Sweeping sweeping = Sweeping::chosen) {
    const Grid expected = transformed(grid, mirror, negative);
    const auto outlines = trace(grid, mirror, negative, openCorners, sweeping);
    EXPECT_EQ(outlineFaults(outlines, expected), "");
    EXPECT_EQ(testing::levelFaults(outlines, grid.width, grid.height), "");
    const Grid painted = paint(outlines, grid.width, grid.height);
    EXPECT_EQ(rowsOf(painted), rowsOf(expected));
}

struct DrawnCase {
    std::string name;
    std::vector<std::string> rows;
    std::size_t outlines;
    int deepest;
    friend void PrintTo(const DrawnCase& c, std::ostream* os) { *os << c.name; }
};

class DrawnPictures : public ::testing::TestWithParam<DrawnCase> {};

// Along the rows and along the columns, the same outlines at the same levels.
TEST_P(DrawnPictures, TraceToTheirOutlines) {
    const DrawnCase& c = GetParam();
    const Grid grid = gridOf(c.rows);
    for (const Sweeping sweeping : {Sweeping::alongRows, Sweeping::alongColumns}) {
        SCOPED_TRACE(sweeping == Sweeping::alongRows ? "along the rows" : "along the columns");
        expectTracedExactly(grid, false, false, kOpenCornersInMemory, sweeping);
        const auto outlines = trace(grid, false, false, kOpenCornersInMemory, sweeping);
        EXPECT_EQ(outlines.size(), c.outlines);
        int deepest = 0;
        for (const auto& o : outlines)
            deepest = std::max(deepest, o.level);
        EXPECT_EQ(deepest, c.deepest);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DrawnPictures,
    ::testing::Values(
        DrawnCase{"OnePixel", {"#"}, 1, 1}, DrawnCase{"AllWhite", {"...", "..."}, 0, 0},
        DrawnCase{"FilledBlock", {"###", "###"}, 1, 1},
        // Corners touching: four pixels, four outlines.
        DrawnCase{"Checkerboard", {"#.", ".#", "#.", ".#"}, 4, 1},
        DrawnCase{"Ring", {"###", "#.#", "###"}, 2, 2},
        DrawnCase{"IslandInAHole", {"#####", "#...#", "#.#.#", "#...#", "#####"}, 3, 3},
        // A ring whose two ends touch at a corner only: the white inside is joined to the
        // outside there, so the outline passes that corner twice and is cut into the outer
        // loop and a hole; the island inside must still be drawn after the hole.
        DrawnCase{"PinchedAtTheTop", {"####.", "#...#", "#.#.#", "#...#", "#####"}, 3, 3},
        DrawnCase{"PinchedAtTheBottom", {"#####", "#...#", "#.#.#", "#...#", "####."}, 3, 3},
        DrawnCase{
            "PinchedWithHoleInIsland",
            {"########", "#......#", "#.####.#", "#.#..#.#", "#.####.#", "#......#", "#######."},
            4,
            4},
        // A U whose notch holds an island: the island is not inside the U, which shows only
        // once the notch opens to the outside above it.
        DrawnCase{"IslandInANotch", {"#...#", "#.#.#", "#...#", "#####"}, 2, 1},
        // The same with the notch closed above: a hole, and the island inside it.
        DrawnCase{"IslandInAClosedNotch", {"#####", "#...#", "#.#.#", "#...#", "#####"}, 3, 3},
        // Shapes inside no hole that touch one another at corners are all of level 1.
        DrawnCase{"TouchingShapesInsideNoHole",
                  {"###..#", "#.#..#", "##.#.#", ".#..##", "######", "..####"},
                  3,
                  2},
        // A white pocket closed in by shapes that only touch at corners is no hole of any.
        DrawnCase{"PocketBetweenCorners", {".#.", "#.#", ".#."}, 4, 1}),
    [](const auto& info) { return info.param.name; });

// Random pictures of awkward widths, at densities from sparse to nearly full, pixel by pixel
// so that corners touch everywhere, mirrored and negative as well, with the open outlines'
// cold corners going through the temporary file as soon as there are any, and swept along
// the columns.
TEST(RandomPictures, TraceExactly) {
    std::mt19937 random(12);
    std::uniform_real_distribution<double> chance(0.0, 1.0);
    const std::vector<std::int32_t> widths = {1, 2, 3, 7, 31, 63, 64, 65, 100, 127, 128, 129, 130};
    for (const std::int32_t width : widths) {
        for (const double density : {0.1, 0.3, 0.5, 0.7, 0.9}) {
            const std::int32_t height = 1 + std::int32_t(random() % 40);
            Grid grid{width, height, {}};
            for (std::int32_t y = 0; y < height; ++y) {
                std::vector<bool> line;
                for (std::int32_t x = 0; x < width; ++x)
                    line.push_back(chance(random) < density);
                grid.dark.push_back(line);
            }
            for (const int variant : {0, 1, 2, 3, 4, 7, 8, 12, 15}) {
                SCOPED_TRACE("width " + std::to_string(width) + ", density " +
                             std::to_string(density) + ", variant " + std::to_string(variant));
                expectTracedExactly(
                    grid, variant & 1, variant & 2, (variant & 4) != 0 ? 1 : kOpenCornersInMemory,
                    (variant & 8) != 0 ? Sweeping::alongColumns : Sweeping::alongRows);
                if (::testing::Test::HasFailure()) {
                    for (const auto& row : rowsOf(grid))
                        ADD_FAILURE() << row;
                    return;
                }
            }
        }
    }
}

// Many small pictures, where the rare arrangements of touching corners turn up.
TEST(RandomPictures, SmallOnesTraceExactly) {
    std::mt19937 random(7);
    for (int n = 0; n < 20000; ++n) {
        const std::int32_t width = 1 + std::int32_t(random() % 9);
        const std::int32_t height = 1 + std::int32_t(random() % 9);
        Grid grid{width, height, {}};
        for (std::int32_t y = 0; y < height; ++y) {
            std::vector<bool> line;
            for (std::int32_t x = 0; x < width; ++x)
                line.push_back(random() % 2 == 0);
            grid.dark.push_back(line);
        }
        expectTracedExactly(grid);
        if (::testing::Test::HasFailure()) {
            for (const auto& row : rowsOf(grid))
                ADD_FAILURE() << row;
            return;
        }
    }
}

// A bar up the left edge with teeth two pixels thick at 45 degrees every four rows: one
// outline open from the bottom row to the top, its corners gathering on the way.
std::vector<std::string> comb(std::size_t side) {
    std::vector<std::string> rows(side, std::string(side, '.'));
    for (std::size_t y = 0; y < side; ++y) {
        rows[y][0] = rows[y][1] = '#';
        for (std::size_t x = 2; x < side; ++x)
            if ((y + x) % 4 < 2)
                rows[y][x] = '#';
    }
    return rows;
}

std::vector<std::string> randomPixels(std::size_t side, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<std::string> rows(side, std::string(side, '.'));
    for (auto& row : rows)
        for (auto& c : row)
            c = random() % 2 == 0 ? '#' : '.';
    return rows;
}

// A frame round it all, so that everything inside waits until the top.
std::vector<std::string> framed(std::vector<std::string> rows) {
    const std::size_t side = rows.size();
    for (std::size_t i = 0; i < side; ++i) {
        rows[0][i] = rows[side - 1][i] = rows[i][0] = rows[i][side - 1] = '#';
        rows[1][i] = rows[side - 2][i] = rows[i][1] = rows[i][side - 2] = '.';
    }
    return rows;
}

struct SpooledCase {
    std::string name;
    std::vector<std::string> rows;
    std::size_t waitingCorners;  // of the outlines waiting for their level
    std::size_t openCorners;     // of the outlines still open
    bool inPieces;               // whether the long outline reaches the sink in pieces
    bool sameOrder;              // whether the outlines come in the same order
    Sweeping sweeping = Sweeping::alongRows;
    friend void PrintTo(const SpooledCase& c, std::ostream* os) { *os << c.name; }
};

class SpooledOutlines : public ::testing::TestWithParam<SpooledCase> {};

// Outlines that wait, or stay open, beyond the memory they may keep go through a temporary
// file and come back the same: whole to the sink, in pieces to it, or into the outlines
// waiting, cut at their corners or not. They come in the same order where no two open
// outlines touch at a corner; where some do, the saddles of an outline closing are settled in
// the order of their corners' slots, which the spool hands out again in another order, so
// there only each level's outlines must be the same.
TEST_P(SpooledOutlines, AreTheSameAsFromMemory) {
    const SpooledCase& c = GetParam();
    const auto bitmap = testing::pictureFromRows(c.rows);
    std::size_t pieces = 0;
    const auto traced = [&](std::size_t waitingCorners, std::size_t openCorners) {
        platform::MonoBitmapRows source(bitmap);
        DarkRows dark(source, false, false);
        CollectedOutlines sink;
        TraceSettings settings;
        settings.waitingCorners = waitingCorners;
        settings.openCorners = openCorners;
        settings.sweeping = c.sweeping;
        traceOutlines(dark, sink, settings);
        pieces = sink.inPieces;
        return sink.outlines;
    };
    const auto byLevel = [&](std::vector<TracedOutline> outlines) {
        if (!c.sameOrder)
            std::sort(outlines.begin(), outlines.end(), [](const auto& a, const auto& b) {
                const auto before = [](Corner p, Corner q) {
                    return std::tie(p.x, p.y) < std::tie(q.x, q.y);
                };
                return a.level != b.level ? a.level < b.level
                                          : std::lexicographical_compare(
                                                a.corners.begin(), a.corners.end(),
                                                b.corners.begin(), b.corners.end(), before);
            });
        return outlines;
    };
    const auto inMemory = byLevel(traced(std::size_t(1) << 30, std::size_t(1) << 30));
    EXPECT_EQ(pieces, 0u);
    const auto spooled = byLevel(traced(c.waitingCorners, c.openCorners));
    EXPECT_EQ(pieces > 0, c.inPieces);
    ASSERT_GT(inMemory.size(), 0u);
    ASSERT_EQ(spooled.size(), inMemory.size());
    for (std::size_t i = 0; i < inMemory.size(); ++i) {
        EXPECT_EQ(spooled[i].level, inMemory[i].level) << "outline " << i;
        EXPECT_TRUE(spooled[i].corners == inMemory[i].corners) << "outline " << i;
    }
    EXPECT_EQ(outlineFaults(spooled, gridOf(c.rows)), "");
}

constexpr std::size_t kAll = std::size_t(1) << 30;

INSTANTIATE_TEST_SUITE_P(
    Cases, SpooledOutlines,
    ::testing::Values(
        SpooledCase{"WaitingRandomPixels", framed(randomPixels(150, 21)), 16, kAll, false, true},
        SpooledCase{"OpenRandomPixels", randomPixels(150, 22), kAll, 1, true, false},
        SpooledCase{"OpenAndWaitingRandomPixels", framed(randomPixels(150, 23)), 16, 1, true,
                    false},
        SpooledCase{"OpenComb", comb(300), kAll, 1, true, true},
        SpooledCase{"OpenCombInLargeStretches", comb(300), kAll, 2000, true, true},
        SpooledCase{"OpenCombInAFrame", framed(comb(300)), kAll, 1, true, true},
        SpooledCase{"OpenAndWaitingCombInAFrame", framed(comb(300)), 16, 1, true, true},
        // Turned a quarter, the comb's teeth lie along the sweep, and its outline still comes
        // back from the temporary file in pieces, turned back on the way.
        SpooledCase{"OpenCombAlongTheColumns", comb(300), kAll, 1, true, true,
                    Sweeping::alongColumns},
        SpooledCase{"OpenAndWaitingRandomPixelsAlongTheColumns", framed(randomPixels(150, 24)), 16,
                    1, true, false, Sweeping::alongColumns}),
    [](const auto& info) { return info.param.name; });

// The waiting outlines' temporary file goes into the folder the edge chose for the output's
// scratch files, without a name there; a folder that takes none is named in the error.
class WaitingOutlinesSpoolIn : public testsupport::ScratchFolderTest {};

TEST_F(WaitingOutlinesSpoolIn, TheFolderChosenForIt) {
    std::vector<std::string> rows(40, std::string(40, '.'));
    for (std::size_t i = 0; i < 40; ++i) {
        rows[0][i] = rows[39][i] = rows[i][0] = rows[i][39] = '#';  // everything inside waits
        if (i % 4 == 2 && i < 36)
            rows[20][i] = '#';  // nine islands
    }
    const auto bitmap = testing::pictureFromRows(rows);
    const auto traced = [&](const std::filesystem::path& folder) {
        platform::MonoBitmapRows source(bitmap);
        DarkRows dark(source, false, false);
        CollectedOutlines sink;
        TraceSettings settings;
        settings.waitingCorners = 1;
        settings.spoolFolder = folder;
        traceOutlines(dark, sink, settings);
        return sink.outlines.size();
    };
    EXPECT_EQ(traced(folder_), 9u + 2u);
    EXPECT_TRUE(entries().empty());
    const std::filesystem::path missing = folder_ / "gone";
    try {
        traced(missing);
        ADD_FAILURE() << "spooled into a folder that is not there";
    } catch (const platform::EInOutError& error) {
        EXPECT_NE(std::string(error.what()).find(missing.string()), std::string::npos)
            << error.what();
    }
}

// Every outline with the number of rows read when it came.
class TimedOutlines final : public OutlineSink {
  public:
    explicit TimedOutlines(const testsupport::CountingRows& rows) : rows_(rows) {}
    void outline(int level, std::span<const Corner> corners) override {
        outlines.push_back({level, {corners.begin(), corners.end()}});
        rowsRead.push_back(rows_.read);
    }
    std::vector<TracedOutline> outlines;
    std::vector<int> rowsRead;

  private:
    const testsupport::CountingRows& rows_;
};

// An island in a white area that reaches the outside only through corners where pixels of a
// ring touch goes as soon as those pixels close, not when the bar on top of the ring does, at
// the top of the picture: the white inside the ring is the outside. Two shapes beside it that
// touch at a corner and stay open to the top keep a saddle open on every line.
TEST(WaitingOutlines, EndOnceTheWhiteRoundThemMeetsTheOutsideAtACorner) {
    constexpr int kHeight = 40;
    constexpr int kWidth = 15;
    std::vector<std::string> rows(kHeight, std::string(kWidth, '.'));  // top row first
    const auto dark = [&](int x, int y) {
        rows[std::size_t(kHeight - 1 - y)][std::size_t(x)] = '#';
    };
    for (int dx = -3; dx <= 3; ++dx)
        for (int dy = -3; dy <= 3; ++dy)
            if (std::abs(dx) + std::abs(dy) == 3)
                dark(5 + dx, 4 + dy);  // the ring, pixels touching at corners only
    dark(5, 4);                        // the island
    for (int y = 7; y < kHeight - 1; ++y) {
        dark(5, y);       // the bar, from the ring's top pixel up
        dark(10, y - 6);  // the shapes touching at (11, 1)
        dark(13, y - 6);
    }
    for (int x = 11; x <= 13; ++x)
        dark(x, 0);
    const auto bitmap = testing::pictureFromRows(rows);
    testsupport::CountingRows counted(bitmap);
    DarkRows darkRows(counted, false, false);
    TimedOutlines sink(counted);
    traceOutlines(darkRows, sink);
    EXPECT_EQ(outlineFaults(sink.outlines, gridOf(rows)), "");
    EXPECT_EQ(testing::levelFaults(sink.outlines, kWidth, kHeight), "");
    const std::vector<Corner> island = {{5, 4}, {5, 5}, {6, 5}, {6, 4}};
    bool found = false;
    for (std::size_t i = 0; i < sink.outlines.size(); ++i) {
        auto corners = sink.outlines[i].corners;
        if (corners.size() != 4 ||
            !std::is_permutation(corners.begin(), corners.end(), island.begin(), island.end()))
            continue;
        found = true;
        EXPECT_EQ(sink.outlines[i].level, 1);
        EXPECT_LE(sink.rowsRead[i], 8);
    }
    EXPECT_TRUE(found);
}

// The oracle can fail: an outline left out paints a picture that is not the original.
TEST(Oracle, NoticesAMissingOutline) {
    const Grid grid = gridOf({"###", "#.#", "###"});
    auto outlines = trace(grid);
    ASSERT_EQ(outlines.size(), 2u);
    outlines.pop_back();
    EXPECT_NE(rowsOf(paint(outlines, 3, 3)), rowsOf(grid));
    EXPECT_NE(outlineFaults(outlines, grid), "");
}

// ... and an outline at a level other than its depth, even of the right parity.
TEST(Oracle, NoticesALevelTooDeep) {
    const Grid grid = gridOf({"#...#", "#.#.#", "#...#", "#####"});
    auto outlines = trace(grid);
    ASSERT_EQ(testing::levelFaults(outlines, grid.width, grid.height), "");
    outlines.back().level += 2;
    EXPECT_NE(testing::levelFaults(outlines, grid.width, grid.height), "");
}

}  // namespace
}  // namespace plotwick::conversion
