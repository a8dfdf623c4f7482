/*
 * Checks the header of an enhanced or a Windows metafile held in memory, and gives either its size
 * in screen pixels or the catalogue's sentence for the first check that fails. Each reader takes
 * little-endian fields at fixed offsets only after a length check that covers them.
 */
#include "platform/core/metafile_header.h"

#include <algorithm>
#include <cstdlib>

#include "platform/core/little_endian.h"
#include "platform/core/messages.h"

namespace plotwick::platform {

namespace {

constexpr std::size_t kEmfHeaderSize = 88;
constexpr std::uint32_t kEmfSignature = 0x464D4520;  // " EMF"
constexpr std::uint32_t kPlaceableKey = 0x9AC6CDD7;
constexpr std::size_t kPlaceableSize = 22;
constexpr std::size_t kWmfHeaderSize = 18;
// The unit of a placeable header without its own: twips.
constexpr int kDefaultUnitsPerInch = 1440;
constexpr int kScreenPixelsPerInch = 96;

}  // namespace

MetafileHeaderResult readEmfHeader(std::span<const std::uint8_t> b) {
    if (b.size() < kEmfHeaderSize)
        return messages::emfTooShort();
    const std::uint32_t type = le::u32(b, 0);
    const std::uint32_t recordSize = le::u32(b, 4);
    if (type != 1 || le::u32(b, 40) != kEmfSignature)
        return messages::emfNoHeader();
    // The record must fit in the given bytes; the bounds read next lie within the 88 bytes checked
    // first.
    if (recordSize < kEmfHeaderSize || recordSize % 4 != 0 || recordSize > b.size())
        return messages::emfBadHeaderSize();
    // Inclusive bounds; a rectangle given the wrong way round states no size.
    const std::int64_t width = std::int64_t(le::i32(b, 16)) - le::i32(b, 8) + 1;
    const std::int64_t height = std::int64_t(le::i32(b, 20)) - le::i32(b, 12) + 1;
    // Sides are taken in 64 bits so the subtraction cannot overflow, then clamped: bounds from 10
    // to 5 give 5 - 10 + 1 = -4, kept as 0.
    constexpr std::int64_t kLargest = std::int64_t(1) << 30;
    return MetafileSize{std::int32_t(std::clamp<std::int64_t>(width, 0, kLargest)),
                        std::int32_t(std::clamp<std::int64_t>(height, 0, kLargest))};
}

MetafileHeaderResult readWmfHeader(std::span<const std::uint8_t> b) {
    MetafileSize size;
    std::size_t at = 0;
    if (b.size() >= kPlaceableSize && le::u32(b, 0) == kPlaceableKey) {
        std::uint16_t sum = 0;
        // The checksum is the XOR of the ten 16-bit words at bytes 0 to 19, and it must equal the
        // word at byte 20.
        for (std::size_t i = 0; i < 10; ++i)
            sum ^= le::u16(b, 2 * i);
        if (sum != le::u16(b, 20))
            return messages::wmfBadChecksum();
        // Example: bounds 1440 apart at 1440 units per inch give 1440 * 96 / 1440 = 96 pixels.
        const int perInch = le::u16(b, 14) != 0 ? le::u16(b, 14) : kDefaultUnitsPerInch;
        // 16-bit bounds: the products stay far inside int.
        size.width = std::abs(le::i16(b, 10) - le::i16(b, 6)) * kScreenPixelsPerInch / perInch;
        size.height = std::abs(le::i16(b, 12) - le::i16(b, 8)) * kScreenPixelsPerInch / perInch;
        at = kPlaceableSize;
    }
    if (b.size() < at + kWmfHeaderSize)
        return messages::wmfTooShort();
    const std::uint16_t type = le::u16(b, at);
    const std::uint16_t headerWords = le::u16(b, at + 2);
    const std::uint16_t version = le::u16(b, at + 4);
    if ((type != 1 && type != 2) || headerWords != 9 || (version != 0x100 && version != 0x300))
        return messages::wmfNoHeader();
    // Without a placeable header the size stays 0 x 0.
    return size;
}

}  // namespace plotwick::platform
