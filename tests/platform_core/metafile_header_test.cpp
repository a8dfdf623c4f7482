// The metafile header checks on hand-built headers: the size each kind states, and each
// refusal with its sentence.

#include "platform/core/metafile_header.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace plotwick::platform {
namespace {

using Bytes = std::vector<std::uint8_t>;

void put16(Bytes& b, std::size_t at, std::uint16_t v) {
    b[at] = std::uint8_t(v);
    b[at + 1] = std::uint8_t(v >> 8);
}
void put32(Bytes& b, std::size_t at, std::uint32_t v) {
    put16(b, at, std::uint16_t(v));
    put16(b, at + 2, std::uint16_t(v >> 16));
}

// An enhanced metafile's header record with bounds (left, top) .. (right, bottom).
Bytes emf(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) {
    Bytes b(88);
    put32(b, 0, 1);
    put32(b, 4, 88);
    put32(b, 8, std::uint32_t(left));
    put32(b, 12, std::uint32_t(top));
    put32(b, 16, std::uint32_t(right));
    put32(b, 20, std::uint32_t(bottom));
    put32(b, 40, 0x464D4520);
    return b;
}

// A placeable Windows metafile of 2 x 1 inches in twips, then its 9-word header.
Bytes placeableWmf() {
    Bytes b(22 + 18);
    put32(b, 0, 0x9AC6CDD7);
    put16(b, 10, 2880);
    put16(b, 12, 1440);
    put16(b, 14, 1440);
    std::uint16_t sum = 0;
    for (std::size_t i = 0; i < 10; ++i)
        sum ^= std::uint16_t(b[2 * i] | b[2 * i + 1] << 8);
    put16(b, 20, sum);
    put16(b, 22, 1);
    put16(b, 24, 9);
    put16(b, 26, 0x300);
    return b;
}

struct SizeCase {
    const char* name;
    bool enhanced;
    Bytes bytes;
    std::int32_t width;
    std::int32_t height;
};

TEST(MetafileHeader, StatesTheSizeOfItsBounds) {
    const Bytes placeable = placeableWmf();
    const std::vector<SizeCase> cases = {
        {"EmfBounds", true, emf(0, 0, 99, 49), 100, 50},
        {"EmfBoundsReversed", true, emf(10, 10, 0, 0), 0, 0},
        {"EmfBoundsHuge", true, emf(-2147483647 - 1, 0, 2147483647, 0), 1 << 30, 1},
        {"WmfPlaceable", false, placeableWmf(), 192, 96},
        {"WmfBare", false, Bytes(placeable.begin() + 22, placeable.end()), 0, 0},
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const MetafileHeaderResult result =
            c.enhanced ? readEmfHeader(c.bytes) : readWmfHeader(c.bytes);
        ASSERT_TRUE(std::holds_alternative<MetafileSize>(result));
        EXPECT_EQ(std::get<MetafileSize>(result).width, c.width);
        EXPECT_EQ(std::get<MetafileSize>(result).height, c.height);
    }
}

TEST(MetafileHeader, RefusesADamagedHeaderWithItsReason) {
    const Bytes placeable = placeableWmf();
    Bytes noSignature = emf(0, 0, 9, 9);
    noSignature[40] = 'X';
    Bytes oddRecord = emf(0, 0, 9, 9);
    put32(oddRecord, 4, 90);
    Bytes badSum = placeableWmf();
    badSum[20] ^= 1;
    Bytes badVersion = placeableWmf();
    put16(badVersion, 26, 0x200);
    struct Case {
        const char* name;
        bool enhanced;
        Bytes bytes;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {"EmfShort", true, Bytes(87), "拡張メタファイルとしては短すぎます"},
        {"EmfNoSignature", true, noSignature,
         "拡張メタファイルではありません (ヘッダーレコードがありません)"},
        {"EmfRecordSize", true, oddRecord,
         "拡張メタファイルのヘッダーレコードの大きさが正しくありません"},
        {"WmfChecksum", false, badSum, "配置可能メタファイルのヘッダーのチェックサムが合いません"},
        {"WmfShort", false, Bytes(placeable.begin(), placeable.begin() + 30),
         "メタファイルとしては短すぎます"},
        {"WmfVersion", false, badVersion,
         "Windows メタファイルではありません (ヘッダーが違います)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MetafileHeaderResult result =
            c.enhanced ? readEmfHeader(c.bytes) : readWmfHeader(c.bytes);
        ASSERT_TRUE(std::holds_alternative<std::string>(result));
        EXPECT_EQ(std::get<std::string>(result), c.reason);
    }
}

}  // namespace
}  // namespace plotwick::platform
