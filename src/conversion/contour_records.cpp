#include "conversion/contour_records.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "conversion/gerber_words.h"

namespace plotwick::conversion {

namespace {

using namespace gerber;

// The longest records: a move gives both coordinates, a draw one.
constexpr std::size_t kMoveBytes =
    2 * (1 + kLongestNanometreText) + kMove.size() + kRecordEnd.size();
constexpr std::size_t kDrawBytes = 1 + kLongestNanometreText + kDraw.size() + kRecordEnd.size();

char* copy(char* out, std::string_view text) {
    std::memcpy(out, text.data(), text.size());
    return out + text.size();
}

}  // namespace

void ContourRecords::writeNext(TextBlock& block) {
    const std::size_t count = corners_.size();
    const std::size_t last = std::min(next_ + kPieceCorners, count + 1);
    char* out = block.room(kMoveBytes + (last - next_) * kDrawBytes + kSlotRoom);
    if (next_ == 0) {
        *out++ = 'X';
        out = coordinates_.writeX(out, corners_[0].x);
        *out++ = 'Y';
        out = coordinates_.writeY(out, corners_[0].y);
        out = copy(out, kMove);
        out = copy(out, kRecordEnd);
        next_ = 1;
    }
    for (std::size_t i = next_; i < last; ++i) {
        const Corner from = corners_[i - 1];
        const Corner to = corners_[i == count ? 0 : i];
        if (to.x != from.x) {
            *out++ = 'X';
            out = coordinates_.writeX(out, to.x);
        } else {
            *out++ = 'Y';
            out = coordinates_.writeY(out, to.y);
        }
        out = copy(out, kDraw);
        out = copy(out, kRecordEnd);
    }
    block.endAt(out);
    next_ = last;
}

}  // namespace plotwick::conversion
