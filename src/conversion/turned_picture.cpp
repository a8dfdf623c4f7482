#include "conversion/turned_picture.h"

#include <algorithm>

namespace plotwick::conversion {

TurnedPicture::TurnedPicture(DarkRows& rows)
    : width_(rows.width()), height_(rows.height()), rowWords_(rows.words()) {
    bits_.reserve(rowWords_ * std::size_t(height_));
    for (std::int32_t y = 0; y < height_; ++y) {
        const std::span<const std::uint64_t> row = rows.nextRowUp();
        bits_.insert(bits_.end(), row.begin(), row.begin() + std::ptrdiff_t(rowWords_));
    }
}

void TurnedPicture::row(std::int32_t y, std::span<std::uint64_t> out) const {
    std::fill(out.begin(), out.end(), 0);
    const std::size_t word = std::size_t(y) / 64;
    const unsigned bit = unsigned(y) % 64;
    // The top row of the picture is the turned row's first column.
    for (std::int32_t x = 0; x < height_; ++x) {
        const std::size_t from = std::size_t(height_ - 1 - x) * rowWords_ + word;
        out[std::size_t(x) / 64] |= ((bits_[from] >> bit) & 1) << (unsigned(x) % 64);
    }
}

std::span<const Corner> TurnedBackSink::turnedBack(std::span<const Corner> corners) {
    corners_.resize(corners.size());
    std::transform(corners.begin(), corners.end(), corners_.begin(), [this](Corner c) {
        return Corner{c.y, height_ - c.x};
    });
    return corners_;
}

void TurnedBackSink::outline(int level, std::span<const Corner> corners) {
    sink_.outline(level, turnedBack(corners));
}

void TurnedBackSink::outlineInPieces(int level, std::size_t count, OutlinePieces& pieces) {
    class TurnedBackPieces final : public OutlinePieces {
      public:
        TurnedBackPieces(OutlinePieces& pieces, TurnedBackSink& sink)
            : pieces_(pieces), sink_(sink) {}
        std::span<const Corner> next() override { return sink_.turnedBack(pieces_.next()); }

      private:
        OutlinePieces& pieces_;
        TurnedBackSink& sink_;
    };
    TurnedBackPieces turned(pieces, *this);
    sink_.outlineInPieces(level, count, turned);
}

}  // namespace plotwick::conversion
