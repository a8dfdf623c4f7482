#include "conversion/read_ahead_rows.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/errors.h"

namespace plotwick::conversion {
namespace {

// Rows whose levels say where they are, failing at row `failAt` when it is set.
class NumberedRows final : public platform::GreyRows {
  public:
    NumberedRows(std::int32_t width, std::int32_t height, std::int32_t failAt = -1)
        : failAt_(failAt) {
        facts_.width = width;
        facts_.height = height;
    }
    const platform::PictureFacts& facts() const override { return facts_; }
    void nextRowDown(std::span<std::uint8_t> grey) override {
        if (next_ == failAt_)
            throw platform::EInvalidGraphic("the file ends inside row " + std::to_string(next_));
        for (std::size_t x = 0; x < std::size_t(facts_.width); ++x)
            grey[x] = std::uint8_t(next_ * 7 + std::int32_t(x));
        ++next_;
    }
    void rewind() override {
        next_ = 0;
        ++rewinds;
    }
    int rewinds = 0;
    std::int32_t rowsGiven() const { return next_; }

  private:
    platform::PictureFacts facts_;
    std::int32_t failAt_;
    std::int32_t next_ = 0;
};

std::vector<std::uint8_t> rowOf(std::int32_t y, std::int32_t width) {
    std::vector<std::uint8_t> row;
    for (std::int32_t x = 0; x < width; ++x)
        row.push_back(std::uint8_t(y * 7 + x));
    return row;
}

TEST(ReadAheadRows, GivesEveryRowInOrderAndAgainAfterARewind) {
    for (const std::size_t depth : {std::size_t(1), std::size_t(3), std::size_t(64)}) {
        SCOPED_TRACE(depth);
        NumberedRows source(13, 100);
        ReadAheadRows ahead(source, depth);
        EXPECT_EQ(ahead.facts().height, 100);
        std::vector<std::uint8_t> row(13);
        for (int pass = 0; pass < 2; ++pass) {
            for (std::int32_t y = 0; y < 100; ++y) {
                ahead.nextRowDown(row);
                ASSERT_EQ(row, rowOf(y, 13)) << "pass " << pass << " row " << y;
            }
            ahead.rewind();
        }
        EXPECT_EQ(source.rewinds, 2);
    }
}

TEST(ReadAheadRows, AFailureComesAtItsRowAfterTheRowsBeforeIt) {
    NumberedRows source(5, 50, 17);
    ReadAheadRows ahead(source, 4);
    std::vector<std::uint8_t> row(5);
    for (std::int32_t y = 0; y < 17; ++y) {
        ahead.nextRowDown(row);
        EXPECT_EQ(row, rowOf(y, 5));
    }
    EXPECT_THROW(ahead.nextRowDown(row), platform::EInvalidGraphic);
}

TEST(ReadAheadRows, StopsWhenLeftHalfRead) {
    NumberedRows source(8, 100000);
    {
        ReadAheadRows ahead(source, 2);
        std::vector<std::uint8_t> row(8);
        ahead.nextRowDown(row);
    }
    // Left after one row, the reader stopped within its two rows ahead instead of reading
    // the picture to its end.
    EXPECT_GE(source.rowsGiven(), 1);
    EXPECT_LE(source.rowsGiven(), 1 + 2);
}

}  // namespace
}  // namespace plotwick::conversion
