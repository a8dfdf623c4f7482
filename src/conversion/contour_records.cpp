#include "conversion/contour_records.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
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

std::span<const Corner> ContourRecords::ahead() {
    if (at_ == piece_.size() && pieces_ != nullptr) {
        piece_ = pieces_->next();
        at_ = 0;
    }
    return piece_.subspan(at_);
}

void ContourRecords::writeNext(TextBlock& block) {
    const std::size_t last = std::min(next_ + kPieceCorners, count_ + 1);
    char* out = block.room(kMoveBytes + (last - next_) * kDrawBytes + kSlotRoom);
    if (next_ == 0) {
        first_ = ahead()[0];
        ++at_;
        *out++ = 'X';
        out = coordinates_.writeX(out, first_.x);
        *out++ = 'Y';
        out = coordinates_.writeY(out, first_.y);
        out = copy(out, kMove);
        out = copy(out, kRecordEnd);
        previous_ = first_;
        next_ = 1;
    }
    // Kept apart from the members, which the text written might alias.
    Corner previous = previous_;
    const auto draw = [&](Corner to) {
        if (to.x != previous.x) {
            *out++ = 'X';
            out = coordinates_.writeX(out, to.x);
        } else {
            *out++ = 'Y';
            out = coordinates_.writeY(out, to.y);
        }
        out = copy(out, kDraw);
        out = copy(out, kRecordEnd);
        previous = to;
    };
    while (next_ < last && next_ < count_) {
        const std::span<const Corner> corners = ahead();
        if (corners.empty())
            throw std::logic_error("an outline's pieces ended before its corners");
        const std::size_t n = std::min({corners.size(), last - next_, count_ - next_});
        for (std::size_t i = 0; i < n; ++i)
            draw(corners[i]);
        at_ += n;
        next_ += n;
    }
    if (next_ < last) {
        draw(first_);  // back to the first corner closes the contour
        ++next_;
    }
    previous_ = previous;
    block.endAt(out);
}

}  // namespace plotwick::conversion
