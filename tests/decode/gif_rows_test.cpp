// GIF pictures written here with giflib: a frame covering the screen, a transparent frame
// smaller than its screen (a logo), and an interlaced frame, read back as grey rows and
// compared with the levels worked out from the colour table; and GIF files cut short.

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "decode/grey_expectations.h"
#include "platform/core/errors.h"
#include "platform/core/messages.h"
#include "platform/decode/open_picture.h"
#include "support/scratch_folder.h"

namespace plotwick::platform {
namespace {

namespace fs = std::filesystem;
using testsupport::expectedGrey;
using testsupport::Rgba;
using testsupport::spreadSample;

constexpr std::uint64_t kPlenty = std::uint64_t(1) << 30;

struct GifCase {
    const char* name;
    int screenWidth, screenHeight;
    int left, top, width, height;
    bool interlaced = false;
    int transparent = NO_TRANSPARENT_COLOR;
};

std::vector<GifColorType> colourTable() {
    std::vector<GifColorType> colours;
    for (int i = 0; i < 16; ++i)
        colours.push_back({GifByteType(spreadSample(i, 2, 0, 8)),
                           GifByteType(spreadSample(i, 2, 1, 8)),
                           GifByteType(spreadSample(i, 2, 2, 8))});
    return colours;
}

// Writes the picture and gives the levels it must read as: the frame's colours where it
// lies on the screen, white elsewhere and where it is transparent.
std::vector<std::uint8_t> writeGif(const fs::path& path, const GifCase& c) {
    auto colours = colourTable();
    int error = 0;
    GifFileType* gif = EGifOpenFileName(path.c_str(), false, &error);
    ColorMapObject* map = GifMakeMapObject(16, colours.data());
    EGifSetGifVersion(gif, true);
    EGifPutScreenDesc(gif, c.screenWidth, c.screenHeight, 8, 0, map);
    if (c.transparent != NO_TRANSPARENT_COLOR) {
        GraphicsControlBlock control{};
        control.TransparentColor = c.transparent;
        GifByteType block[4];
        EGifGCBToExtension(&control, block);
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, block);
    }
    EGifPutImageDesc(gif, c.left, c.top, c.width, c.height, c.interlaced, nullptr);
    std::vector<std::vector<GifPixelType>> rows;
    for (int y = 0; y < c.height; ++y) {
        std::vector<GifPixelType> row;
        for (int x = 0; x < c.width; ++x)
            row.push_back(GifPixelType(spreadSample(x, y, 0, 4)));
        rows.push_back(row);
    }
    std::vector<int> order;
    if (c.interlaced) {
        for (const auto& [start, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}})
            for (int y = start; y < c.height; y += step)
                order.push_back(y);
    } else {
        for (int y = 0; y < c.height; ++y)
            order.push_back(y);
    }
    for (const int y : order)
        EGifPutLine(gif, rows[std::size_t(y)].data(), c.width);
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);

    std::vector<std::uint8_t> expected;
    for (int y = 0; y < c.screenHeight; ++y) {
        for (int x = 0; x < c.screenWidth; ++x) {
            const bool inFrame =
                x >= c.left && x < c.left + c.width && y >= c.top && y < c.top + c.height;
            const int index = inFrame ? rows[std::size_t(y - c.top)][std::size_t(x - c.left)] : -1;
            if (index < 0 || index == c.transparent) {
                expected.push_back(255);
            } else {
                const GifColorType& e = colours[std::size_t(index)];
                expected.push_back(expectedGrey(Rgba{e.Red, e.Green, e.Blue}));
            }
        }
    }
    return expected;
}

class GifRowsTest : public testsupport::ScratchFolderTest,
                    public ::testing::WithParamInterface<GifCase> {};

TEST_P(GifRowsTest, ReadsTheLevelsOfItsFirstFrame) {
    const GifCase& c = GetParam();
    const fs::path path = folder_ / "picture.gif";
    const std::vector<std::uint8_t> expected = writeGif(path, c);

    const auto rows = openGreyRows(path, 0.1, kPlenty);
    EXPECT_EQ(rows->facts().format, "GIF");
    EXPECT_EQ(rows->facts().width, c.screenWidth);
    EXPECT_EQ(rows->facts().height, c.screenHeight);
    EXPECT_FALSE(rows->facts().oneBit);
    EXPECT_EQ(testsupport::allRows(*rows), expected);
    rows->rewind();
    EXPECT_EQ(testsupport::allRows(*rows), expected);
}

INSTANTIATE_TEST_SUITE_P(
    EveryKind, GifRowsTest,
    ::testing::Values(GifCase{"wholeScreen", 23, 17, 0, 0, 23, 17},
                      GifCase{"transparentLogo", 30, 20, 5, 3, 19, 11, false, 4},
                      GifCase{"interlaced", 21, 19, 0, 0, 21, 19, true},
                      GifCase{"interlacedInside", 25, 25, 2, 6, 20, 13, true, 0}),
    [](const auto& info) { return std::string(info.param.name); });

class GifFileTest : public testsupport::ScratchFolderTest {};

TEST_F(GifFileTest, AFileCutShortIsRefusedAsEndingInsideItsData) {
    const fs::path path = folder_ / "cut.gif";
    writeGif(path, {"whole", 64, 64, 0, 0, 64, 64});
    const std::string bytes = testsupport::readFile(path);
    for (const std::size_t keep : {std::size_t(8), std::size_t(40), bytes.size() / 2}) {
        SCOPED_TRACE(keep);
        testsupport::writeFile(path, bytes.substr(0, keep));
        std::string message = "(no refusal)";
        try {
            const auto rows = openGreyRows(path, 0.1, kPlenty);
            testsupport::allRows(*rows);
        } catch (const EInvalidGraphic& e) {
            message = e.what();
        }
        EXPECT_EQ(message, messages::pictureTruncated("GIF"));
    }
}

TEST_F(GifFileTest, AScreenOfTooManyPixelsIsRefusedBeforeItsRowsAreRead) {
    const fs::path path = folder_ / "huge.gif";
    writeGif(path, {"whole", 64, 64, 0, 0, 64, 64});
    std::string bytes = testsupport::readFile(path);
    // The logical screen's width and height, little-endian after the signature.
    for (const std::size_t at : {std::size_t(6), std::size_t(8)}) {
        bytes[at] = char(0xFF);
        bytes[at + 1] = char(0xFF);
    }
    testsupport::writeFile(path, bytes);
    const std::uint64_t limit = std::uint64_t(64) << 20;
    std::string message;
    try {
        openGreyRows(path, 0.1, limit);
    } catch (const EInvalidGraphic& e) {
        message = e.what();
    }
    // The one-bit picture and two rows.
    const std::uint64_t needed = (std::uint64_t(65535) * 65535 + 7) / 8 + 2 * 65535;
    EXPECT_EQ(message, messages::pictureNeedsTooMuchMemory("GIF", 65535, 65535, needed, limit));
}

}  // namespace
}  // namespace plotwick::platform
