// libFuzzer entry point over the BMP reader: any bytes must give a picture or an error,
// never a fault, an out-of-bounds access or an allocation the bytes do not justify (run.sh
// caps single allocations). An accepted header rewritten to the plain form must read again
// as the same picture. A one-bit picture is then made smaller for display and checked
// against the board house's minimum, which read every row word by word, whatever its shape.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "conversion/minimum_width.h"
#include "platform/core/bmp_format.h"
#include "platform/core/bmp_reader.h"
#include "platform/core/dark_reduction.h"

using namespace plotwick::platform;

namespace {

// Reads every byte of every row, so that a row past the bytes is caught.
unsigned touchRows(const MonoBitmap& bitmap) {
    unsigned sum = 0;
    for (std::int32_t y = 0; y < bitmap.height(); ++y)
        for (std::uint8_t byte : bitmap.rowUnchecked(y))
            sum += byte;
    return sum + unsigned(bitmap.pixel(bitmap.width() - 1, bitmap.height() - 1));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> bytes(data, data + size);
    const auto result = readBmp(bytes);
    const auto* picture = std::get_if<BmpPicture>(&result);
    if (!picture) {
        if (std::get<BmpError>(result).message.empty())
            __builtin_trap();
        return 0;
    }
    if (picture->format.isUncompressedMono() != picture->mono.has_value())
        __builtin_trap();
    volatile unsigned sink = picture->mono ? touchRows(*picture->mono) : 0;
    (void)sink;
    if (picture->mono) {
        const MonoBitmap& mono = *picture->mono;
        for (int step = 1; step <= 7; step += 3) {
            const MonoBitmap reduced = reduceDarkWins(mono, step);
            const std::int32_t f = 1 << step;
            if (reduced.width() != (mono.width() + f - 1) / f ||
                reduced.height() != (mono.height() + f - 1) / f)
                __builtin_trap();
        }
        const auto check = plotwick::conversion::checkMinimumWidth(mono, 3);
        if (check.thinnestLine < 1 || check.thinnestLine > 3 || check.narrowestGap < 1 ||
            check.narrowestGap > 3)
            __builtin_trap();
    }

    const auto plain = withPlainHeader(picture->format, bytes);
    if (!plain)
        return 0;
    const auto again = readBmp(*plain);
    const auto* reread = std::get_if<BmpPicture>(&again);
    if (!reread || reread->format.width != picture->format.width ||
        reread->format.height != picture->format.height ||
        reread->format.bitCount != picture->format.bitCount ||
        reread->format.topDown != picture->format.topDown)
        __builtin_trap();
    return 0;
}
