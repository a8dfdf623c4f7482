#include "conversion/same_coordinates.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>

#include "platform/core/md5_output.h"

namespace plotwick::conversion {

namespace {

// The namespace of Plotwick's sets among name-based UUIDs, chosen once at random.
constexpr std::array<std::uint8_t, 16> kSetNamespace = {
    0x46, 0xd5, 0x77, 0x44, 0x10, 0x5f, 0x48, 0x7a, 0xa3, 0x85, 0x06, 0xd1, 0xa8, 0xda, 0x6b, 0x09};

std::string uuidText(const std::array<std::uint8_t, 16>& bytes) {
    constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            text += '-';
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 0xF];
    }
    return text;
}

}  // namespace

BoardPoint frameCorner(const XChoices& choices, std::uint64_t halfPitchNanometres) {
    if (choices.origin)
        return *choices.origin;
    const auto half = std::int64_t(halfPitchNanometres);
    return {half, 3 * half};
}

std::string sameCoordinatesIdent(std::string_view setName, BoardPoint corner) {
    if (setName.empty())
        return "";
    // The name is the set's name and the corner in nanometres, one to a line, so that no
    // two different pairs spell the same bytes.
    platform::Md5 md5;
    md5.add(std::string_view(reinterpret_cast<const char*>(kSetNamespace.data()),
                             kSetNamespace.size()));
    md5.add(setName);
    for (const std::int64_t coordinate : {corner.x, corner.y}) {
        md5.add("\n");
        md5.add(std::to_string(coordinate));
    }
    std::array<std::uint8_t, 16> bytes = md5.digest();
    bytes[6] = std::uint8_t((bytes[6] & 0x0F) | 0x30);  // version 3: MD5, name-based
    bytes[8] = std::uint8_t((bytes[8] & 0x3F) | 0x80);  // the RFC 4122 variant
    return uuidText(bytes);
}

}  // namespace plotwick::conversion
