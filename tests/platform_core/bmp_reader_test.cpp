// The BMP reader on byte-built files: every header version and row order it decodes, the
// formats it reports without decoding, and the damaged headers it refuses.

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <climits>
#include <string>
#include <vector>

#include "bmp_fixture.h"
#include "platform/core/bmp_reader.h"
#include "support/english_messages.h"

namespace plotwick::platform {
namespace {

using testing::BmpLayout;
using testing::buildBmp;

const std::vector<std::string> kPicture{
    "#..#.####.#..#.#..#.#..#.#..#.#.#",  // 33 columns: a row spills into a second word
    ".##..#..#.#..#.#..#.#..#.#..#.##.",
    "#..#.####..##...##...##...##..#.#",
};

// The rows as the decoded bitmap gives them: '#' for index 1.
std::vector<std::string> decodedRows(const MonoBitmap& bitmap) {
    std::vector<std::string> rows;
    for (std::int32_t y = 0; y < bitmap.height(); ++y) {
        std::string row;
        for (std::int32_t x = 0; x < bitmap.width(); ++x)
            row += bitmap.index(x, y) ? '#' : '.';
        rows.push_back(row);
    }
    return rows;
}

BmpLayout picture(std::vector<std::string> rows = kPicture) {
    BmpLayout layout;
    layout.rows = std::move(rows);
    return layout;
}

struct DecodeCase {
    std::string name;
    BmpLayout layout;
    std::array<Colour, 2> palette{0x000000, 0xFFFFFF};
};

std::vector<DecodeCase> decodeCases() {
    std::vector<DecodeCase> cases;
    auto add = [&](std::string name, auto change, std::array<Colour, 2> palette = {0, kWhite}) {
        BmpLayout layout = picture();
        change(layout);
        cases.push_back({std::move(name), layout, palette});
    };
    add("bottom-up", [](BmpLayout&) {});
    add("top-down", [](BmpLayout& s) { s.topDown = true; });
    add("padding bits set", [](BmpLayout& s) { s.padding = 0xFF; });
    add("width 1", [](BmpLayout& s) { s.rows = {"#", ".", "#"}; });
    add("width 31", [](BmpLayout& s) { s.width = 31; });
    add("width 32", [](BmpLayout& s) { s.width = 32; });
    add("1 x 1", [](BmpLayout& s) { s.rows = {"#"}; });
    add("core header, 3-byte palette", [](BmpLayout& s) { s.headerSize = 12; });
    add("OS/2 2.x header of 16 bytes", [](BmpLayout& s) { s.headerSize = 16; });
    add("OS/2 2.x header of 64 bytes", [](BmpLayout& s) { s.headerSize = 64; });
    add("52-byte header", [](BmpLayout& s) { s.headerSize = 52; });
    add("56-byte header", [](BmpLayout& s) { s.headerSize = 56; });
    add("V4 header", [](BmpLayout& s) { s.headerSize = 108; });
    add("V5 header, top-down", [](BmpLayout& s) {
        s.headerSize = 124;
        s.topDown = true;
    });
    add("white first, black second",
        [](BmpLayout& s) {
            s.palette = {0xFFFFFF, 0x000000};
        },
        {kWhite, 0});
    // Stored as blue, green, red: red 0xFF0000 is 0x0000FF as 0x00BBGGRR.
    add("red and blue",
        [](BmpLayout& s) {
            s.palette = {0xFF0000, 0x0000FF};
        },
        {0x0000FF, 0xFF0000});
    add("one-entry table: index 1 is black",
        [](BmpLayout& s) {
            s.palette = {0x4040FF};
            s.coloursUsed = 1;
        },
        {0xFF4040, 0});
    add("no table at all: both black", [](BmpLayout& s) { s.palette = {}; }, {0, 0});
    add("more than two entries declared",
        [](BmpLayout& s) {
            s.palette = {0x112233, 0x445566, 0x778899};
            s.coloursUsed = 3;
        },
        {0x332211, 0x665544});
    add("gap between table and pixels", [](BmpLayout& s) { s.pixelOffset = 14 + 40 + 8 + 20; });
    add("file size field wrong", [](BmpLayout& s) { s.fileSizeField = 0xFFFFFFF0; });
    add("image size field wrong", [](BmpLayout& s) { s.imageSizeField = 0x7FFFFFFF; });
    add("absurd pixel density", [](BmpLayout& s) { s.pixelsPerMetre = -2147483647; });
    add("last row's padding missing", [](BmpLayout& s) { s.dropFromEnd = 3; });
    return cases;
}

class DecodeTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeTest, GivesTheRowsAndColoursThatWereWritten) {
    const DecodeCase& c = GetParam();
    const auto result = readBmp(buildBmp(c.layout));
    ASSERT_TRUE(std::holds_alternative<BmpPicture>(result)) << std::get<BmpError>(result).message;
    const BmpPicture& picture = std::get<BmpPicture>(result);
    ASSERT_TRUE(picture.format.isUncompressedMono());
    ASSERT_TRUE(picture.mono.has_value());
    std::vector<std::string> expected = c.layout.rows;
    if (c.layout.width)
        for (auto& row : expected)
            row.resize(std::size_t(*c.layout.width));
    EXPECT_EQ(decodedRows(*picture.mono), expected);
    EXPECT_EQ(picture.mono->palette(), c.palette);
    EXPECT_EQ(picture.format.topDown, c.layout.topDown);
    EXPECT_EQ(picture.mono->stride() % 4, 0u);
    const auto& bitmap = *picture.mono;
    EXPECT_EQ(bitmap.pixel(0, 0), c.palette[std::size_t(bitmap.index(0, 0))]);
}

INSTANTIATE_TEST_SUITE_P(Reader, DecodeTest, ::testing::ValuesIn(decodeCases()),
                         [](const auto& info) {
                             std::string name;
                             for (char ch : info.param.name)
                                 name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             return name;
                         });

struct ResolutionCase {
    std::string name;
    std::uint32_t headerSize;
    std::int32_t x;
    std::int32_t y;
    std::uint16_t os2Units;  // written at byte 54 when the header holds it
    std::uint32_t expectedX;
    std::uint32_t expectedY;
};

TEST(Reader, GivesTheResolutionTheHeaderStates) {
    const std::vector<ResolutionCase> cases = {
        {"300 dpi", 40, 11811, 11811, 0, 11811, 11811},
        {"X and Y differ", 40, 2835, 1417, 0, 2835, 1417},
        {"V5 header", 124, 3780, 3780, 0, 3780, 3780},
        {"none stated", 40, 0, 0, 0, 0, 0},
        {"only X stated", 40, 2835, 0, 0, 0, 0},
        {"negative", 40, -2835, 2835, 0, 0, 0},
        {"core header has no fields", 12, 2835, 2835, 0, 0, 0},
        {"OS/2 2.x, 64 bytes, metres", 64, 2835, 2835, 0, 2835, 2835},
        {"OS/2 2.x, 64 bytes, another unit", 64, 2835, 2835, 1, 0, 0},
    };
    for (const ResolutionCase& c : cases) {
        SCOPED_TRACE(c.name);
        BmpLayout layout = picture();
        layout.headerSize = c.headerSize;
        layout.pixelsPerMetre = c.x;
        layout.yPixelsPerMetre = c.y;
        auto bytes = buildBmp(layout);
        if (c.headerSize >= 42 && c.headerSize < 108)
            testing::put16(bytes, 54, c.os2Units);
        const auto result = readBmp(std::move(bytes));
        ASSERT_TRUE(std::holds_alternative<BmpPicture>(result));
        const BmpFormat& format = std::get<BmpPicture>(result).format;
        EXPECT_EQ(format.xPixelsPerMetre, c.expectedX);
        EXPECT_EQ(format.yPixelsPerMetre, c.expectedY);
        EXPECT_EQ(format.hasResolution(), c.expectedX != 0);
    }
}

TEST(Reader, GivesTheResolutionOfAShortOs2HeaderOnlyWhenItHoldsBothFields) {
    // The fields follow the Windows header's layout: X at byte 38, Y at byte 42.
    for (const std::uint32_t size : {16u, 24u, 28u, 32u, 36u}) {
        SCOPED_TRACE(size);
        BmpLayout layout = picture();
        layout.headerSize = size;
        auto bytes = buildBmp(layout);
        if (size >= 28)
            testing::put32(bytes, 38, 11811);
        if (size >= 32)
            testing::put32(bytes, 42, 11811);
        const auto result = readBmp(std::move(bytes));
        ASSERT_TRUE(std::holds_alternative<BmpPicture>(result));
        EXPECT_EQ(std::get<BmpPicture>(result).format.xPixelsPerMetre, size >= 32 ? 11811u : 0u);
    }
}

TEST(Reader, KeepsTheFileBytesWithoutACopy) {
    auto bytes = buildBmp(picture());
    const std::uint8_t* original = bytes.data();
    const std::size_t offset = 14 + 40 + 8;
    const auto result = readBmp(std::move(bytes));
    const auto& bitmap = *std::get<BmpPicture>(result).mono;
    // Bottom-up: the last row of the picture is the first stored one.
    EXPECT_EQ(bitmap.rowUnchecked(bitmap.height() - 1).data(), original + offset);
}

struct FormatCase {
    std::string name;
    BmpLayout layout;
    BmpCompression compression;
};

TEST(Reader, ReportsOtherDepthsAndCompressionsWithoutDecodingThem) {
    auto layout = [](std::uint32_t header, std::uint16_t bits, std::uint32_t compression) {
        BmpLayout s;
        s.headerSize = header;
        s.bitCount = bits;
        s.compression = compression;
        s.width = 8;
        s.height = 2;
        s.palette = {};
        s.coloursUsed = 1;  // one entry's room before the pixels
        s.pixelOffset = 14 + header + (header == 40 && compression == 3 ? 12 : 0) + 4;
        s.rows = {"", ""};  // room for two rows of any depth up to 64 bits
        return s;
    };
    const std::vector<FormatCase> cases{
        {"4 bits", layout(40, 4, 0), BmpCompression::Rgb},
        {"8 bits", layout(40, 8, 0), BmpCompression::Rgb},
        {"24 bits", layout(40, 24, 0), BmpCompression::Rgb},
        {"RLE8", layout(40, 8, 1), BmpCompression::Rle8},
        {"RLE4", layout(40, 4, 2), BmpCompression::Rle4},
        {"16-bit masks", layout(40, 16, 3), BmpCompression::Bitfields},
        {"JPEG", layout(124, 0, 4), BmpCompression::Jpeg},
        {"PNG", layout(124, 0, 5), BmpCompression::Png},
        {"OS/2 Huffman, one bit", layout(64, 1, 3), BmpCompression::Huffman1D},
        {"OS/2 RLE24", layout(64, 24, 4), BmpCompression::Rle24},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto bytes = buildBmp(c.layout);
        bytes.resize(bytes.size() + 64, 0);  // pixel data enough for every depth
        const auto result = readBmp(bytes);
        ASSERT_TRUE(std::holds_alternative<BmpPicture>(result))
            << std::get<BmpError>(result).message;
        const BmpPicture& picture = std::get<BmpPicture>(result);
        EXPECT_EQ(picture.format.compression, c.compression);
        EXPECT_EQ(picture.format.bitCount, c.layout.bitCount);
        EXPECT_FALSE(picture.format.isUncompressedMono());
        EXPECT_FALSE(picture.mono.has_value());
    }
}

struct RefusalCase {
    std::string name;
    std::vector<std::uint8_t> bytes;
    BmpError::Tag tag;
    std::string wordInMessage;
};

std::vector<RefusalCase> refusalCases() {
    std::vector<RefusalCase> cases;
    auto add = [&](std::string name, auto change, BmpError::Tag tag, std::string word) {
        BmpLayout layout = picture();
        change(layout);
        cases.push_back({std::move(name), buildBmp(layout), tag, std::move(word)});
    };
    cases.push_back({"empty file", {}, BmpError::Tag::notBmp, "BM"});
    cases.push_back(
        {"PNG signature", {0x89, 'P', 'N', 'G', 13, 10, 26, 10}, BmpError::Tag::notBmp, "BM"});
    cases.push_back({"bitmap array", {'B', 'A', 0, 0}, BmpError::Tag::bitmapArray, "array"});
    add(
        "cut inside the file header", [](BmpLayout& s) { s.cutTo = 10; },
        BmpError::Tag::truncatedHeader, "header");
    add(
        "cut inside the info header", [](BmpLayout& s) { s.cutTo = 30; },
        BmpError::Tag::truncatedHeader, "40-byte");
    add(
        "header size 66", [](BmpLayout& s) { s.headerSize = 66; }, BmpError::Tag::badHeaderSize,
        "66");
    add(
        "header size 0", [](BmpLayout& s) { s.headerSize = 0; }, BmpError::Tag::badHeaderSize,
        "0 bytes");
    add(
        "two planes", [](BmpLayout& s) { s.planes = 2; }, BmpError::Tag::badPlanes,
        "2 colour planes");
    add(
        "3 bits per pixel", [](BmpLayout& s) { s.bitCount = 3; }, BmpError::Tag::badBitCount,
        "3 bits");
    add(
        "30000 bits per pixel", [](BmpLayout& s) { s.bitCount = 30000; },
        BmpError::Tag::badBitCount, "30000");
    add(
        "RLE8 at one bit", [](BmpLayout& s) { s.compression = 1; }, BmpError::Tag::badBitCount,
        "RLE8");
    add(
        "unknown compression", [](BmpLayout& s) { s.compression = 77; },
        BmpError::Tag::badCompression, "77");
    add(
        "width 0", [](BmpLayout& s) { s.width = 0; }, BmpError::Tag::badWidth, "0 pixels");
    add(
        "width -127", [](BmpLayout& s) { s.width = -127; }, BmpError::Tag::badWidth, "-127");
    add(
        "width beyond reach",
        [](BmpLayout& s) {
            s.rows = {};
            s.width = INT32_MAX;
            s.height = 1;
        },
        BmpError::Tag::badWidth, "larger");
    add(
        "height -2^31",
        [](BmpLayout& s) {
            s.rows = {};
            s.width = 1;
            s.height = INT32_MIN;
        },
        BmpError::Tag::badHeight, "larger");
    add(
        "100000 x 100000 in a small file",
        [](BmpLayout& s) {
            s.rows = {};
            s.width = 100000;
            s.height = 100000;
        },
        BmpError::Tag::truncated, "rows");
    add(
        "pixel rows missing", [](BmpLayout& s) { s.dropFromEnd = 5; }, BmpError::Tag::truncated,
        "rows");
    add(
        "top-down RLE",
        [](BmpLayout& s) {
            s.bitCount = 8;
            s.compression = 1;
            s.topDown = true;
        },
        BmpError::Tag::badTopDown, "top-down");
    add(
        "pixel data past the end",
        [](BmpLayout& s) {
            s.pixelOffset = 5000;
            s.cutTo = 200;
        },
        BmpError::Tag::badPixelOffset, "past the end");
    add(
        "colour table larger than the file", [](BmpLayout& s) { s.coloursUsed = 305402420; },
        BmpError::Tag::badPalette, "305402420");
    add(
        "RLE stream missing",
        [](BmpLayout& s) {
            s.bitCount = 8;
            s.compression = 1;
            s.rows = {};
            s.width = 4;
            s.height = 4;
            s.coloursUsed = 2;
        },
        BmpError::Tag::truncated, "pixel data");
    auto insideHeader = buildBmp(picture());
    testing::put32(insideHeader, 10, 20);
    cases.push_back(
        {"pixel data inside the header", insideHeader, BmpError::Tag::badPixelOffset, "inside"});
    // Height 0 is written when neither rows nor a height are given.
    BmpLayout zeroHeight;
    zeroHeight.width = 4;
    cases.push_back({"height 0", buildBmp(zeroHeight), BmpError::Tag::badHeight, "0 pixels"});
    return cases;
}

TEST(Reader, RefusesDamagedFilesSayingWhatIsWrong) {
    for (const auto& c : refusalCases()) {
        SCOPED_TRACE(c.name);
        const auto result = readBmp(c.bytes);
        ASSERT_TRUE(std::holds_alternative<BmpError>(result));
        const BmpError& error = std::get<BmpError>(result);
        EXPECT_EQ(error.tag, c.tag);
        EXPECT_NE(error.message.find(c.wordInMessage), std::string::npos) << error.message;
    }
}

}  // namespace
}  // namespace plotwick::platform
