#include "platform/core/picture_rows.h"

namespace plotwick::platform {

namespace {

// Asks for the bytes of the row handed out next while this one is scanned. Rows go from the
// bottom up, which for top-down files is backwards through memory, a pattern the processor's
// own prefetching does not follow; without this such files scan several times slower. Only a
// hint: compilers without the built-in skip it.
void prefetch(std::span<const std::uint8_t> row) {
#if defined(__GNUC__) || defined(__clang__)
    constexpr std::size_t kCacheLine = 64;
    for (std::size_t offset = 0; offset < row.size(); offset += kCacheLine)
        __builtin_prefetch(row.data() + offset);
#else
    (void)row;
#endif
}

}  // namespace

std::span<const std::uint8_t> MonoBitmapRows::nextRowUp() {
    const std::int32_t y = picture_.height() - 1 - rowsRead_++;
    const std::span<const std::uint8_t> row = picture_.rowUnchecked(y);
    // Forwards through memory (bottom-up storage) the processor's prefetching does better
    // alone.
    if (y > 0 && row.data() < picture_.rowUnchecked(y - 1).data())
        prefetch(picture_.rowUnchecked(y - 1));
    return row;
}

}  // namespace plotwick::platform
