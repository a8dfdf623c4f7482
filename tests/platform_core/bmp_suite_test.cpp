// The reader over the whole BMP suite: every file's header read as the suite's own table
// (headers.tsv) lists it, the one-bit pictures decoded alike whatever their palette order or
// damaged size fields, and the damaged files refused for the reason they are damaged.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/bmp_reader.h"
#include "platform/core/file_bytes.h"

namespace plotwick::platform {
namespace {

const std::filesystem::path kSuite = std::filesystem::path(PLOTWICK_TEST_DATA) / "bmpsuite";

// One row of headers.tsv: the fields as the suite's author read them.
struct Listed {
    std::int32_t width = 0;
    std::int32_t height = 0;  // negative for top-down
    int bitCount = 0;
    std::string compression;
};

std::map<std::string, Listed> listedHeaders() {
    std::ifstream in(kSuite / "headers.tsv");
    std::map<std::string, Listed> listed;
    std::string line;
    std::getline(in, line);  // column names
    while (std::getline(in, line)) {
        std::vector<std::string> cells;
        std::stringstream split(line);
        for (std::string cell; std::getline(split, cell, '\t');)
            cells.push_back(cell);
        if (cells.size() < 9 || cells[4].empty())
            continue;  // the bitmap array lists no fields
        listed[cells[0]] = {std::stoi(cells[4]), std::stoi(cells[5]), std::stoi(cells[7]),
                            cells[8]};
    }
    return listed;
}

std::string listedName(const BmpFormat& f) {
    switch (f.compression) {
        case BmpCompression::Rgb:
            return "BI_RGB";
        case BmpCompression::Rle8:
            return "BI_RLE8";
        case BmpCompression::Rle4:
            return "BI_RLE4";
        case BmpCompression::Bitfields:
            return "BI_BITFIELDS";
        case BmpCompression::Jpeg:
            return "BI_JPEG";
        case BmpCompression::Png:
            return "BI_PNG";
        case BmpCompression::AlphaBitfields:
            return "BI_ALPHABITFIELDS";
        case BmpCompression::Huffman1D:
            return "OS2_HUFFMAN1D";
        case BmpCompression::Rle24:
            return "OS2_RLE24";
        case BmpCompression::Other:
            break;
    }
    return "other";
}

std::vector<std::string> suiteFiles() {
    std::vector<std::string> files;
    for (const char* folder : {"g", "q", "b", "x"})
        for (const auto& entry : std::filesystem::directory_iterator(kSuite / folder))
            if (entry.path().extension() == ".bmp")
                files.push_back(std::string(folder) + "/" + entry.path().filename().string());
    std::sort(files.begin(), files.end());
    return files;
}

// The files refused, each for the fault its name announces.
const std::map<std::string, BmpError::Tag> kRefused{
    {"b/badbitcount.bmp", BmpError::Tag::badBitCount},
    {"b/badheadersize.bmp", BmpError::Tag::badHeaderSize},
    {"b/badpalettesize.bmp", BmpError::Tag::badPalette},
    {"b/badplanes.bmp", BmpError::Tag::badPlanes},
    {"b/badwidth.bmp", BmpError::Tag::badWidth},
    {"b/reallybig.bmp", BmpError::Tag::truncated},
    {"b/rletopdown.bmp", BmpError::Tag::badTopDown},
    {"b/shortfile.bmp", BmpError::Tag::truncated},
    {"x/ba-bm.bmp", BmpError::Tag::bitmapArray},
};

// The colour of every pixel, row by row from the top.
std::vector<Colour> colours(const MonoBitmap& bitmap) {
    std::vector<Colour> all;
    for (std::int32_t y = 0; y < bitmap.height(); ++y)
        for (std::int32_t x = 0; x < bitmap.width(); ++x)
            all.push_back(bitmap.pixel(x, y));
    return all;
}

TEST(Suite, EveryFileIsReadAsListedOrRefusedForItsFault) {
    const auto listed = listedHeaders();
    const auto files = suiteFiles();
    ASSERT_EQ(files.size(), 91u);
    for (const auto& name : files) {
        SCOPED_TRACE(name);
        const auto result = loadBmpFile(kSuite / name);
        if (const auto* error = std::get_if<BmpError>(&result)) {
            std::cout << name << ": refused (" << tagName(error->tag) << "): " << error->message
                      << "\n";
            ASSERT_TRUE(kRefused.count(name)) << error->message;
            EXPECT_EQ(error->tag, kRefused.at(name));
            EXPECT_FALSE(error->message.empty());
            continue;
        }
        EXPECT_FALSE(kRefused.count(name)) << "read, though damaged";
        const BmpFormat& f = std::get<BmpPicture>(result).format;
        std::cout << name << ": read, " << describeFormat(f) << "\n";
        ASSERT_TRUE(listed.count(name));
        const Listed& row = listed.at(name);
        EXPECT_EQ(f.width, row.width);
        EXPECT_EQ(f.topDown ? -f.height : f.height, row.height);
        EXPECT_EQ(f.bitCount, row.bitCount);
        EXPECT_EQ(listedName(f), row.compression);
        EXPECT_EQ(std::get<BmpPicture>(result).mono.has_value(), f.isUncompressedMono());
    }
}

// pal1 is black on white; the others show the same picture, with the palette in the other
// order, with other colours, or with size and density fields that are wrong but harmless.
TEST(Suite, OneBitPicturesDecodeToTheSamePicture) {
    const auto reference = loadBmpFile(kSuite / "g/pal1.bmp");
    const MonoBitmap& pal1 = *std::get<BmpPicture>(reference).mono;
    ASSERT_EQ(pal1.width(), 127);
    ASSERT_EQ(pal1.height(), 64);
    const auto pal1Colours = colours(pal1);

    struct Case {
        std::string name;
        std::array<Colour, 2> palette;
        bool sameIndices;
    };
    const std::vector<Case> cases{
        {"g/pal1wb.bmp", {kWhite, 0}, false},     {"g/pal1bg.bmp", {0xFF4040, 0x40FF40}, true},
        {"b/badbitssize.bmp", {0, kWhite}, true}, {"b/baddens1.bmp", {0, kWhite}, true},
        {"b/baddens2.bmp", {0, kWhite}, true},    {"b/badfilesize.bmp", {0, kWhite}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = loadBmpFile(kSuite / c.name);
        ASSERT_TRUE(std::holds_alternative<BmpPicture>(result));
        const MonoBitmap& bitmap = *std::get<BmpPicture>(result).mono;
        EXPECT_EQ(bitmap.palette(), c.palette);
        ASSERT_EQ(bitmap.width(), pal1.width());
        ASSERT_EQ(bitmap.height(), pal1.height());
        std::size_t differing = 0;
        for (std::int32_t y = 0; y < bitmap.height(); ++y)
            for (std::int32_t x = 0; x < bitmap.width(); ++x)
                differing += (bitmap.index(x, y) == pal1.index(x, y)) != c.sameIndices;
        EXPECT_EQ(differing, 0u);
    }
    // pal1wb stores the inverse indices with the inverse palette: the same colours.
    const auto wb = loadBmpFile(kSuite / "g/pal1wb.bmp");
    EXPECT_EQ(colours(*std::get<BmpPicture>(wb).mono), pal1Colours);
}

// A one-entry table: index 0 is the listed colour and index 1, which has no entry, black.
TEST(Suite, OneEntryPaletteGivesBlackForTheMissingEntry) {
    const auto result = loadBmpFile(kSuite / "q/pal1p1.bmp");
    const BmpPicture& picture = std::get<BmpPicture>(result);
    EXPECT_EQ(picture.format.paletteEntries, 1u);
    EXPECT_EQ(picture.mono->palette(), (std::array<Colour, 2>{0xFF4040, 0}));
}

// The plain-header rewrite, used where a displaying reader knows only the common headers,
// keeps what the headers say and, for one-bit pictures, every pixel.
TEST(Suite, PlainHeaderKeepsThePicture) {
    std::size_t rewritten = 0;
    for (const auto& name : suiteFiles()) {
        auto bytes = std::get<std::vector<std::uint8_t>>(readFileBytes(kSuite / name));
        const auto original = readBmp(bytes);
        if (!std::holds_alternative<BmpPicture>(original))
            continue;
        const BmpFormat& f = std::get<BmpPicture>(original).format;
        const auto plain = withPlainHeader(f, bytes);
        const bool plainKind =
            f.compression == BmpCompression::Rgb || f.compression == BmpCompression::Rle8 ||
            f.compression == BmpCompression::Rle4 || f.compression == BmpCompression::Bitfields ||
            f.compression == BmpCompression::AlphaBitfields;
        SCOPED_TRACE(name);
        ASSERT_EQ(plain.has_value(), plainKind);
        if (!plain)
            continue;
        const auto again = readBmp(*plain);
        ASSERT_TRUE(std::holds_alternative<BmpPicture>(again));
        const BmpFormat& g = std::get<BmpPicture>(again).format;
        EXPECT_TRUE(g.headerSize == 40 || g.headerSize == 108);
        EXPECT_EQ(g.width, f.width);
        EXPECT_EQ(g.height, f.height);
        EXPECT_EQ(g.topDown, f.topDown);
        EXPECT_EQ(g.bitCount, f.bitCount);
        EXPECT_EQ(g.pixelOffset + (bytes.size() - f.pixelOffset), plain->size());
        if (f.isUncompressedMono()) {
            EXPECT_EQ(colours(*std::get<BmpPicture>(again).mono),
                      colours(*std::get<BmpPicture>(original).mono));
        }
        ++rewritten;
    }
    EXPECT_GT(rewritten, 60u);
}

}  // namespace
}  // namespace plotwick::platform
