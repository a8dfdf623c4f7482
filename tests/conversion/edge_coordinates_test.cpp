#include "conversion/edge_coordinates.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/errors.h"

namespace plotwick::conversion {
namespace {

constexpr std::size_t kTableEnd = kMaxSlots;

std::string written(EdgeCoordinates& edges, bool column, std::int32_t index) {
    char out[kSlotRoom];
    const char* end = column ? edges.writeX(out, index) : edges.writeY(out, index);
    return std::string(out, std::size_t(end - out));
}

// Column x's left edge is 2 x + 1 half pitches from the origin, row y's bottom edge
// 2 y + 3, both moved by the shift: plain decimal of whole nanometres.
std::string expected(std::uint64_t halfPitch, bool column, std::int32_t index, std::int64_t shift) {
    const std::int64_t halfSteps = 2 * std::int64_t(index) + (column ? 1 : 3);
    return std::to_string(halfSteps * std::int64_t(halfPitch) + shift);
}

// The texts copied from the tables are the edges' own: made the first time, copied the
// second, on either side of the table's end, for shifts that make values of every sign and
// the longest texts, and with the tables grown in any order.
TEST(EdgeCoordinates, CopiesGiveEveryEdgeExactly) {
    struct Case {
        const char* name;
        const char* pitch;
        BoardPoint shift;
    };
    const std::vector<Case> cases = {
        {"NoShift", "254", {0, 0}},
        {"FinePitch", "001002", {0, 0}},
        {"ShiftedThroughZero", "254", {-127'000 * 41, -127'000 * 43}},
        {"ShiftedAway", "0254", {12'500'000, 3'000'000}},
        // A sign and twelve digits, the longest texts there are.
        {"LongestTexts", "999", {-999'999'999'999 + 499'500, 0}},
    };
    std::vector<std::int32_t> indices;
    for (std::int32_t i = 0; i < 3000; ++i)
        indices.push_back(i);
    for (const std::size_t i : {kTableEnd - 1, kTableEnd, kTableEnd + 1, 2 * kTableEnd})
        indices.push_back(std::int32_t(i));
    indices.push_back(40'000);  // after the end: the table grows back to it
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ExactPitch pitch = ExactPitch::fromFieldText(c.pitch);
        EdgeCoordinates edges(pitch, c.shift);
        for (int pass = 0; pass < 2; ++pass) {
            for (const std::int32_t i : indices) {
                ASSERT_EQ(written(edges, true, i),
                          expected(pitch.halfPitchNanometres(), true, i, c.shift.x))
                    << "column " << i;
                ASSERT_EQ(written(edges, false, i),
                          expected(pitch.halfPitchNanometres(), false, i, c.shift.y))
                    << "row " << i;
            }
        }
    }
}

// An edge beyond 999999.999999 mm fails every time it is asked for, in the table and past it,
// and the edges before it are still written.
TEST(EdgeCoordinates, AnEdgeBeyondTheFormatFailsEachTime) {
    const ExactPitch pitch = ExactPitch::fromFieldText("999");
    // The last column in range: (2 x + 1) 499500 <= 999999999999.
    const std::int32_t lastInRange = 1'001'000;
    for (const std::int64_t shift :
         {std::int64_t(0), std::int64_t(999'999'999'999 - 2'497'500 + 1)}) {
        EdgeCoordinates edges(pitch, {shift, 0});
        const std::int32_t first = shift == 0 ? lastInRange + 1 : 2;
        for (int pass = 0; pass < 2; ++pass) {
            EXPECT_THROW(written(edges, true, first), platform::EConvertError) << shift;
            EXPECT_EQ(written(edges, true, first - 1),
                      expected(pitch.halfPitchNanometres(), true, first - 1, shift));
        }
    }
}

}  // namespace
}  // namespace plotwick::conversion
