// A BMP file read as a conversion reads it, through a small buffer, and a picture loaded whole
// for the window: the same rows as the file holds, the headers checked before a row is read,
// nothing past the pixels read, and a file that is not a picture file, or that shrinks, is
// refused.

#include "platform/core/bmp_file_rows.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "platform/core/bmp_reader.h"
#include "platform/core/errors.h"
#include "platform/core/file_system_seam.h"
#include "platform_core/bmp_fixture.h"
#include "support/one_bit_rows.h"
#include "support/scratch_folder.h"

namespace plotwick::platform {
namespace {

namespace fs = std::filesystem;
using testing::BmpLayout;
using testing::buildBmp;
using testsupport::rowsBottomUp;

const fs::path kData = PLOTWICK_TEST_DATA;

void writeBytes(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A picture of `height` rows, each different, so that a row handed out in the wrong place
// shows.
BmpLayout numberedRows(std::int32_t width, std::int32_t height, bool topDown) {
    BmpLayout layout;
    layout.topDown = topDown;
    for (std::int32_t y = 0; y < height; ++y) {
        std::string row(std::size_t(width), '.');
        for (std::int32_t x = 0; x < width; ++x)
            row[std::size_t(x)] = ((x * 7 + y * 3) % 5 == 0 || x == y % width) ? '#' : '.';
        layout.rows.push_back(row);
    }
    return layout;
}

class BmpRows : public testsupport::ScratchFolderTest {
  protected:
    // The rows read through a buffer of `chunkBytes`, beside those of the picture read whole.
    void expectSameRows(const fs::path& path, std::size_t chunkBytes) {
        SCOPED_TRACE(path.filename().string() + ", chunks of " + std::to_string(chunkBytes));
        auto streamed = openBmpRows(path, chunkBytes);
        ASSERT_TRUE(std::holds_alternative<BmpRowsFile>(streamed));
        auto& file = std::get<BmpRowsFile>(streamed);
        ASSERT_NE(file.rows, nullptr);
        const auto whole = loadBmpFile(path);
        ASSERT_TRUE(std::holds_alternative<BmpPicture>(whole));
        const MonoBitmap& picture = *std::get<BmpPicture>(whole).mono;
        MonoBitmapRows wholeRows(picture);
        EXPECT_EQ(file.rows->width(), picture.width());
        EXPECT_EQ(file.rows->palette(), picture.palette());
        EXPECT_EQ(rowsBottomUp(*file.rows), rowsBottomUp(wholeRows));
    }
};

TEST_F(BmpRows, GiveTheRowsOfTheFileBottomUpWhateverTheChunk) {
    const std::vector<std::pair<std::string, BmpLayout>> pictures = {
        {"bottom-up.bmp", numberedRows(45, 23, false)},
        {"top-down.bmp", numberedRows(45, 23, true)},
        {"one-row.bmp", numberedRows(70, 1, true)},
    };
    for (const auto& [name, layout] : pictures) {
        const fs::path path = folder_ / name;
        writeBytes(path, buildBmp(layout));
        // One row, three rows and a part, and all rows in one chunk; a stride is 8 bytes.
        for (const std::size_t chunk : {1u, 30u, 4096u})
            expectSameRows(path, chunk);
    }
    // A last row without its padding reads as if the padding were there.
    BmpLayout cut = numberedRows(9, 5, true);
    cut.dropFromEnd = 2;
    writeBytes(folder_ / "cut.bmp", buildBmp(cut));
    expectSameRows(folder_ / "cut.bmp", 8);
    for (const char* name : {"g/pal1.bmp", "g/pal1bg.bmp", "g/pal1wb.bmp"})
        expectSameRows(kData / "bmpsuite" / name, 1000);
}

TEST_F(BmpRows, OtherPicturesGiveTheirFormatWithoutRows) {
    const auto result = openBmpRows(kData / "bmpsuite" / "g" / "pal8.bmp");
    ASSERT_TRUE(std::holds_alternative<BmpRowsFile>(result));
    EXPECT_EQ(std::get<BmpRowsFile>(result).rows, nullptr);
    EXPECT_EQ(std::get<BmpRowsFile>(result).format.bitCount, 8);
}

// Both readers: a file whose rows are not all there is refused from its size alone, with the
// same words as a file read whole.
TEST_F(BmpRows, AShortFileIsRefusedBeforeItsRowsAreRead) {
    BmpLayout layout = numberedRows(40, 10, false);
    layout.cutTo = buildBmp(layout).size() - 9;
    const auto bytes = buildBmp(layout);
    writeBytes(folder_ / "short.bmp", bytes);
    const auto inMemory = readBmp(bytes);
    ASSERT_TRUE(std::holds_alternative<BmpError>(inMemory));
    const auto streamed = openBmpRows(folder_ / "short.bmp");
    ASSERT_TRUE(std::holds_alternative<BmpError>(streamed));
    const auto whole = loadBmpFile(folder_ / "short.bmp");
    ASSERT_TRUE(std::holds_alternative<BmpError>(whole));
    EXPECT_EQ(std::get<BmpError>(streamed).tag, BmpError::Tag::truncated);
    EXPECT_EQ(std::get<BmpError>(streamed).message, std::get<BmpError>(inMemory).message);
    EXPECT_EQ(std::get<BmpError>(whole).message, std::get<BmpError>(inMemory).message);
}

// A picture followed by 64 GiB of nothing (a sparse file, so it costs no disk): only the
// picture is read. Reading the file whole would need more memory than the machine has.
TEST_F(BmpRows, NothingPastThePixelsIsRead) {
    const fs::path path = folder_ / "long.bmp";
    writeBytes(path, buildBmp(numberedRows(45, 23, false)));
    const auto reference = readBmp(buildBmp(numberedRows(45, 23, false)));
    fs::resize_file(path, std::uintmax_t(64) << 30);

    auto streamed = openBmpRows(path);
    ASSERT_TRUE(std::holds_alternative<BmpRowsFile>(streamed));
    MonoBitmapRows referenceRows(*std::get<BmpPicture>(reference).mono);
    EXPECT_EQ(rowsBottomUp(*std::get<BmpRowsFile>(streamed).rows), rowsBottomUp(referenceRows));

    const auto whole = loadBmpFile(path);
    ASSERT_TRUE(std::holds_alternative<BmpPicture>(whole)) << std::get<BmpError>(whole).message;
    MonoBitmapRows wholeRows(*std::get<BmpPicture>(whole).mono);
    MonoBitmapRows referenceAgain(*std::get<BmpPicture>(reference).mono);
    EXPECT_EQ(rowsBottomUp(wholeRows), rowsBottomUp(referenceAgain));
}

// A header whose pixels are all in the file but need more memory than the machine has: the
// window's whole-picture load refuses it at once, the conversion streams it through one row.
TEST_F(BmpRows, APictureLargerThanMemoryIsRefusedBeforeAnyAllocation) {
    const std::uint64_t memory = seam::physicalMemoryBytes();
    ASSERT_GT(memory, 0u);
    BmpLayout layout;
    layout.width = 1 << 20;  // 128 KiB a row
    layout.height = std::int32_t(memory / (128 * 1024) + 1);
    layout.rows = {"#"};  // the first stored row only; the rest of the file is a hole
    const fs::path path = folder_ / "huge.bmp";
    writeBytes(path, buildBmp(layout));
    const std::uint64_t pixels = std::uint64_t(layout.height) * (128 * 1024);
    fs::resize_file(path, 62 + pixels);

    const auto whole = loadBmpFile(path);
    ASSERT_TRUE(std::holds_alternative<BmpError>(whole));
    EXPECT_EQ(std::get<BmpError>(whole).tag, BmpError::Tag::tooLarge);
    EXPECT_EQ(std::get<BmpError>(whole).message,
              "its pixels need " + std::to_string(pixels) + " bytes of memory, more than the " +
                  std::to_string(memory) + " bytes this computer has");

    auto streamed = openBmpRows(path);
    ASSERT_TRUE(std::holds_alternative<BmpRowsFile>(streamed));
    const auto bottom = std::get<BmpRowsFile>(streamed).rows->nextRowUp();
    EXPECT_EQ(bottom[0], 0x80);
}

// The size is taken when the file is opened; a file cut short afterwards fails when the rows
// that are gone are read, never with rows of zeros or a fault.
TEST_F(BmpRows, AFileThatShrinksWhileItIsReadFails) {
    const fs::path path = folder_ / "shrinking.bmp";
    const auto bytes = buildBmp(numberedRows(45, 23, false));
    writeBytes(path, bytes);
    auto streamed = openBmpRows(path, 8 * 4);  // four rows a chunk
    ASSERT_TRUE(std::holds_alternative<BmpRowsFile>(streamed));
    PictureRows& rows = *std::get<BmpRowsFile>(streamed).rows;
    for (int r = 0; r < 4; ++r)
        rows.nextRowUp();
    fs::resize_file(path, bytes.size() - 8 * 10);
    try {
        for (int r = 4; r < 23; ++r)
            rows.nextRowUp();
        FAIL() << "every row was read";
    } catch (const EInvalidGraphic& e) {
        EXPECT_EQ(std::string(e.what()), "the file became shorter than its " +
                                             std::to_string(bytes.size()) +
                                             " bytes while it was read");
    }
}

// What is not a regular file is refused at once, without waiting for a FIFO's writer or
// reading a device that never ends.
TEST_F(BmpRows, FilesThatAreNotPictureFilesAreRefusedAtOnce) {
    struct Case {
        std::string name;
        fs::path path;
        std::string message;
    };
    std::vector<Case> cases = {
        {"folder", folder_, "it is a folder, not a file"},
        {"missing", folder_ / "missing.bmp", "the file cannot be opened (no such file or folder)"},
    };
#ifndef _WIN32
    cases.push_back({"endless device", "/dev/zero", "it is not a regular file"});
    const fs::path fifo = folder_ / "fifo.bmp";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    cases.push_back({"FIFO without a writer", fifo, "it is not a regular file"});
#endif
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto streamed = openBmpRows(c.path);
        const auto whole = loadBmpFile(c.path);
        ASSERT_TRUE(std::holds_alternative<BmpError>(streamed));
        ASSERT_TRUE(std::holds_alternative<BmpError>(whole));
        EXPECT_EQ(std::get<BmpError>(streamed).message, c.message);
        EXPECT_EQ(std::get<BmpError>(whole).message, c.message);
    }
}

}  // namespace
}  // namespace plotwick::platform
