#include "conversion/region_spools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "platform/core/errors.h"
#include "support/memory_output.h"
#include "support/scratch_folder.h"

namespace plotwick::conversion {
namespace {

using testsupport::MemoryOutput;

// Nested squares, one per level, level 1 outermost, handed innermost first as the tracer
// hands them.
std::string spooled(std::size_t memoryBytes, int levels,
                    const std::filesystem::path& spoolFolder = {}) {
    MemoryOutput out;
    {
        RecordBuffer buffer(out, 256);
        const ExactPitch pitch = ExactPitch::fromFieldText("254");
        RegionSpools spools(buffer, pitch, memoryBytes, spoolFolder);
        for (int level = levels; level >= 1; --level) {
            const std::int32_t a = level - 1;
            const std::int32_t b = 2 * levels + 1 - level;
            const std::vector<Corner> square = {{a, b}, {b, b}, {b, a}, {a, a}};
            spools.outline(level, square);
        }
        EXPECT_EQ(spools.finish(), levels);
        buffer.flush();
    }
    return out.text();
}

TEST(RegionSpools, GiveTheSameFileFromMemoryAndFromTheTemporaryFile) {
    const std::string inMemory = spooled(std::size_t(1) << 30, 40);
    EXPECT_EQ(spooled(16, 40), inMemory);
    EXPECT_EQ(inMemory.substr(0, 51),
              "%LPD*%\r\nG36*\r\nX127000Y20701000D02*\r\nX20447000D01*\r\n");
}

// The spool goes into the folder the edge chose, without a name there; a folder that takes
// none is named in the error.
class SpoolIn : public testsupport::ScratchFolderTest {};

TEST_F(SpoolIn, TheFolderChosenForIt) {
    const std::string inMemory = spooled(std::size_t(1) << 30, 40);
    EXPECT_EQ(spooled(16, 40, folder_), inMemory);
    EXPECT_TRUE(entries().empty());
    const std::filesystem::path missing = folder_ / "gone";
    try {
        spooled(16, 40, missing);
        ADD_FAILURE() << "spooled into a folder that is not there";
    } catch (const platform::EInOutError& error) {
        EXPECT_NE(std::string(error.what()).find(missing.string()), std::string::npos)
            << error.what();
    }
}

TEST(RegionSpools, LevelsOfOnePolarityWithNothingBetweenShareAStatement) {
    MemoryOutput out;
    RecordBuffer buffer(out);
    const ExactPitch pitch = ExactPitch::fromFieldText("254");
    RegionSpools spools(buffer, pitch);
    const std::vector<Corner> square = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    spools.outline(3, square);
    spools.outline(1, square);
    spools.outline(5, square);
    EXPECT_EQ(spools.finish(), 1);
    buffer.flush();
    const std::string contour =
        "X127000Y635000D02*\r\nX381000D01*\r\nY381000D01*\r\n"
        "X127000D01*\r\nY635000D01*\r\n";
    EXPECT_EQ(out.text(), "%LPD*%\r\nG36*\r\n" + contour + contour + contour + "G37*\r\n");
}

// Corners handed a piece of at most `size` at a time.
class PiecesOf final : public OutlinePieces {
  public:
    PiecesOf(std::span<const Corner> corners, std::size_t size) : corners_(corners), size_(size) {}
    std::span<const Corner> next() override {
        const std::size_t n = std::min(size_, corners_.size() - at_);
        const auto piece = corners_.subspan(at_, n);
        at_ += n;
        return piece;
    }

  private:
    std::span<const Corner> corners_;
    std::size_t size_;
    std::size_t at_ = 0;
};

// A staircase of many corners: written in several pieces, and at a deeper level spilled to
// the temporary file in the middle of the contour, handed whole or in pieces that do not fall
// where the writer's pieces do, it is still one contour with every coordinate exact.
TEST(RegionSpools, ALongOutlineIsOneContourWhereverItWaits) {
    constexpr std::int32_t kSteps = 5000;
    std::vector<Corner> stairs = {{0, 0}};
    for (std::int32_t step = 0; step < kSteps; ++step) {
        stairs.push_back({step, step + 1});
        stairs.push_back({step + 1, step + 1});
    }
    stairs.push_back({kSteps, 0});
    // At pitch 0.254 mm column x's left edge is (2 x + 1) 127000 nm, row y's bottom edge
    // (2 y + 3) 127000 nm.
    const auto x = [](std::int32_t c) {
        return std::to_string((2 * std::int64_t(c) + 1) * 127000);
    };
    const auto y = [](std::int32_t r) {
        return std::to_string((2 * std::int64_t(r) + 3) * 127000);
    };
    std::string contour = "X" + x(0) + "Y" + y(0) + "D02*\r\n";
    for (std::size_t i = 1; i <= stairs.size(); ++i) {
        const Corner from = stairs[i - 1];
        const Corner to = stairs[i % stairs.size()];
        contour += (to.x != from.x ? "X" + x(to.x) : "Y" + y(to.y)) + "D01*\r\n";
    }
    for (const auto& [level, memoryBytes, pieceSize] :
         std::vector<std::tuple<int, std::size_t, std::size_t>>{{1, 16, 0},
                                                                {1, std::size_t(1) << 30, 0},
                                                                {2, 16, 0},
                                                                {2, std::size_t(1) << 30, 0},
                                                                {1, 16, 1},
                                                                {1, std::size_t(1) << 30, 3000},
                                                                {2, 16, 4097},
                                                                {2, std::size_t(1) << 30, 7}}) {
        SCOPED_TRACE("level " + std::to_string(level) + ", " + std::to_string(memoryBytes) +
                     " bytes in memory, pieces of " + std::to_string(pieceSize));
        MemoryOutput out;
        RecordBuffer buffer(out, 256);
        const ExactPitch pitch = ExactPitch::fromFieldText("254");
        RegionSpools spools(buffer, pitch, memoryBytes);
        PiecesOf pieces(stairs, pieceSize);
        if (pieceSize == 0)
            spools.outline(level, stairs);
        else
            spools.outlineInPieces(level, stairs.size(), pieces);
        EXPECT_EQ(spools.finish(), 1);
        buffer.flush();
        EXPECT_EQ(out.text(),
                  (level == 1 ? "%LPD*%\r\n" : "%LPC*%\r\n") + ("G36*\r\n" + contour) + "G37*\r\n");
    }
}

}  // namespace
}  // namespace plotwick::conversion
