// PNG pictures of every colour type and depth, written here with libpng from known samples,
// read back as grey rows and compared with the levels worked out from those samples; and PNG
// files that are damaged, cut short or too large for the memory allowed.

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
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
using testsupport::expectedOneBit;
using testsupport::Rgba;

constexpr std::uint64_t kPlenty = std::uint64_t(1) << 30;

struct PngCase {
    const char* name;
    int colourType;
    int depth;
    bool interlaced = false;
    bool transparency = false;  // a tRNS chunk: one colour, or the palette's alphas
};

using testsupport::spreadSample;

struct Written {
    std::vector<std::uint8_t> expected;
    bool oneBit = false;
};

class PngWriter {
  public:
    PngWriter(const PngCase& c, int width, int height) : c_(c), width_(width), height_(height) {}

    // Writes the picture to `path` and gives the grey levels it must read as.
    Written write(const fs::path& path, int pixelsPerMetre = 0, int unit = PNG_RESOLUTION_METER) {
        const int channels = channelCount();
        const int max = (1 << c_.depth) - 1;
        std::vector<std::vector<unsigned>> samples(static_cast<std::size_t>(height_));
        Written out;
        out.oneBit = c_.depth == 1 && (c_.colourType == PNG_COLOR_TYPE_GRAY ||
                                       c_.colourType == PNG_COLOR_TYPE_PALETTE);
        makePalette();
        for (int y = 0; y < height_; ++y) {
            for (int x = 0; x < width_; ++x) {
                std::vector<unsigned> pixel;
                for (int ch = 0; ch < channels; ++ch)
                    pixel.push_back(spreadSample(x, y, ch, c_.depth));
                samples[std::size_t(y)].insert(samples[std::size_t(y)].end(), pixel.begin(),
                                               pixel.end());
                const Rgba rgba = colourOf(pixel, max);
                out.expected.push_back(out.oneBit ? expectedOneBit(rgba) : expectedGrey(rgba));
            }
        }
        FILE* file = std::fopen(path.c_str(), "wb");
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        png_init_io(png, file);
        png_set_IHDR(png, info, png_uint_32(width_), png_uint_32(height_), c_.depth, c_.colourType,
                     c_.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        if (c_.colourType == PNG_COLOR_TYPE_PALETTE)
            png_set_PLTE(png, info, palette_.data(), int(palette_.size()));
        if (c_.transparency) {
            if (c_.colourType == PNG_COLOR_TYPE_PALETTE)
                png_set_tRNS(png, info, alphas_.data(), int(alphas_.size()), nullptr);
            else
                png_set_tRNS(png, info, nullptr, 0, &transparent_);
        }
        if (pixelsPerMetre != 0)
            png_set_pHYs(png, info, png_uint_32(pixelsPerMetre), png_uint_32(pixelsPerMetre), unit);
        png_write_info(png, info);
        std::vector<std::vector<png_byte>> rows;
        for (const auto& row : samples)
            rows.push_back(packed(row));
        std::vector<png_bytep> pointers;
        for (auto& row : rows)
            pointers.push_back(row.data());
        png_write_image(png, pointers.data());
        png_write_end(png, nullptr);
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return out;
    }

  private:
    int channelCount() const {
        switch (c_.colourType) {
            case PNG_COLOR_TYPE_GRAY_ALPHA:
                return 2;
            case PNG_COLOR_TYPE_RGB:
                return 3;
            case PNG_COLOR_TYPE_RGB_ALPHA:
                return 4;
            default:
                return 1;
        }
    }

    unsigned eight(unsigned v, int max) const {
        return c_.depth == 16 ? testsupport::from16(v) : v * 255 / unsigned(max);
    }

    Rgba colourOf(const std::vector<unsigned>& pixel, int max) const {
        switch (c_.colourType) {
            case PNG_COLOR_TYPE_PALETTE: {
                const png_color& e = palette_[pixel[0]];
                const unsigned alpha =
                    c_.transparency && pixel[0] < alphas_.size() ? alphas_[pixel[0]] : 255;
                return {e.red, e.green, e.blue, alpha};
            }
            case PNG_COLOR_TYPE_GRAY: {
                const unsigned g = eight(pixel[0], max);
                const bool clear = c_.transparency && pixel[0] == transparent_.gray;
                return {g, g, g, clear ? 0u : 255u};
            }
            case PNG_COLOR_TYPE_GRAY_ALPHA: {
                const unsigned g = eight(pixel[0], max);
                return {g, g, g, eight(pixel[1], max)};
            }
            case PNG_COLOR_TYPE_RGB: {
                const bool clear = c_.transparency && pixel[0] == transparent_.red &&
                                   pixel[1] == transparent_.green && pixel[2] == transparent_.blue;
                return {eight(pixel[0], max), eight(pixel[1], max), eight(pixel[2], max),
                        clear ? 0u : 255u};
            }
            default:
                return {eight(pixel[0], max), eight(pixel[1], max), eight(pixel[2], max),
                        eight(pixel[3], max)};
        }
    }

    // A palette with a pure white, a near white that counts as dark, and spread colours;
    // the alphas run from clear to opaque.
    void makePalette() {
        if (c_.colourType != PNG_COLOR_TYPE_PALETTE)
            return;
        const int entries = 1 << c_.depth;
        for (int i = 0; i < entries; ++i) {
            png_color e{png_byte(spreadSample(i, 0, 0, 8)), png_byte(spreadSample(i, 0, 1, 8)),
                        png_byte(spreadSample(i, 0, 2, 8))};
            if (i == 1)
                e = {255, 255, 255};
            if (i == 0)
                e = {254, 255, 255};
            palette_.push_back(e);
            alphas_.push_back(png_byte(i * 255 / std::max(1, entries - 1)));
        }
        if (c_.depth == 1)
            alphas_ = {255, 0};  // the dark entry opaque, the white one clear
    }

    std::vector<png_byte> packed(const std::vector<unsigned>& row) const {
        std::vector<png_byte> bytes;
        if (c_.depth == 16) {
            for (unsigned v : row) {
                bytes.push_back(png_byte(v >> 8));
                bytes.push_back(png_byte(v & 0xFF));
            }
        } else if (c_.depth == 8) {
            for (unsigned v : row)
                bytes.push_back(png_byte(v));
        } else {
            bytes.assign((row.size() * std::size_t(c_.depth) + 7) / 8, 0);
            for (std::size_t i = 0; i < row.size(); ++i) {
                const std::size_t bit = i * std::size_t(c_.depth);
                bytes[bit / 8] |= png_byte(row[i] << (8 - c_.depth - int(bit % 8)));
            }
        }
        return bytes;
    }

    PngCase c_;
    int width_;
    int height_;
    std::vector<png_color> palette_;
    std::vector<png_byte> alphas_;
    png_color_16 transparent_{0, 1, 2, 3, 1};
};

class PngRowsTest : public testsupport::ScratchFolderTest,
                    public ::testing::WithParamInterface<PngCase> {};

TEST_P(PngRowsTest, ReadsTheLevelsOfItsSamples) {
    const PngCase& c = GetParam();
    const fs::path path = folder_ / "picture.png";
    const Written written = PngWriter(c, 13, 11).write(path);

    const auto rows = openGreyRows(path, 0.1, kPlenty);
    EXPECT_EQ(rows->facts().format, "PNG");
    EXPECT_EQ(rows->facts().width, 13);
    EXPECT_EQ(rows->facts().height, 11);
    EXPECT_EQ(rows->facts().oneBit, written.oneBit);
    EXPECT_EQ(testsupport::allRows(*rows), written.expected);
    // A second pass reads the same.
    rows->rewind();
    EXPECT_EQ(testsupport::allRows(*rows), written.expected);
}

INSTANTIATE_TEST_SUITE_P(
    EveryKind, PngRowsTest,
    ::testing::Values(
        PngCase{"grey1", PNG_COLOR_TYPE_GRAY, 1}, PngCase{"grey2", PNG_COLOR_TYPE_GRAY, 2},
        PngCase{"grey4", PNG_COLOR_TYPE_GRAY, 4}, PngCase{"grey8", PNG_COLOR_TYPE_GRAY, 8},
        PngCase{"grey16", PNG_COLOR_TYPE_GRAY, 16},
        PngCase{"grey8Transparent", PNG_COLOR_TYPE_GRAY, 8, false, true},
        PngCase{"greyAlpha8", PNG_COLOR_TYPE_GRAY_ALPHA, 8},
        PngCase{"greyAlpha16", PNG_COLOR_TYPE_GRAY_ALPHA, 16},
        PngCase{"rgb8", PNG_COLOR_TYPE_RGB, 8}, PngCase{"rgb16", PNG_COLOR_TYPE_RGB, 16},
        PngCase{"rgb16Transparent", PNG_COLOR_TYPE_RGB, 16, false, true},
        PngCase{"logoRgba8", PNG_COLOR_TYPE_RGB_ALPHA, 8},
        PngCase{"rgba16", PNG_COLOR_TYPE_RGB_ALPHA, 16},
        PngCase{"palette1", PNG_COLOR_TYPE_PALETTE, 1},
        PngCase{"palette1Transparent", PNG_COLOR_TYPE_PALETTE, 1, false, true},
        PngCase{"palette2Transparent", PNG_COLOR_TYPE_PALETTE, 2, false, true},
        PngCase{"palette4", PNG_COLOR_TYPE_PALETTE, 4},
        PngCase{"palette8Transparent", PNG_COLOR_TYPE_PALETTE, 8, false, true},
        PngCase{"interlacedGrey1", PNG_COLOR_TYPE_GRAY, 1, true},
        PngCase{"interlacedRgba8", PNG_COLOR_TYPE_RGB_ALPHA, 8, true},
        PngCase{"interlacedGrey16", PNG_COLOR_TYPE_GRAY, 16, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A PNG chunk: its length, type, data and checksum.
std::string chunk(const std::string& type, const std::vector<std::uint8_t>& data) {
    std::string bytes;
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes += char(data.size() >> shift & 0xFF);
    std::string body = type + std::string(data.begin(), data.end());
    const uLong sum = crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()));
    bytes += body;
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes += char(sum >> shift & 0xFF);
    return bytes;
}

class PngFileTest : public testsupport::ScratchFolderTest {
  protected:
    fs::path writeGrey(const std::string& name) {
        const fs::path path = folder_ / name;
        PngWriter({"grey8", PNG_COLOR_TYPE_GRAY, 8}, 40, 30).write(path);
        return path;
    }

    // The message of the EInvalidGraphic that opening and reading `path` throws.
    static std::string refusal(const fs::path& path, std::uint64_t limit = kPlenty) {
        try {
            const auto rows = openGreyRows(path, 0.1, limit);
            testsupport::allRows(*rows);
        } catch (const EInvalidGraphic& e) {
            return e.what();
        }
        return "(no refusal)";
    }
};

TEST_F(PngFileTest, AResolutionInPixelsPerMetreIsInDotsPerInchAndOneWithoutUnitIsNone) {
    const fs::path metres = folder_ / "metres.png";
    PngWriter({"grey8", PNG_COLOR_TYPE_GRAY, 8}, 4, 4).write(metres, 11811);
    const PictureFacts facts = readPictureFacts(metres, 0.1);
    EXPECT_NEAR(facts.xDpi, 300.0, 0.001);
    EXPECT_NEAR(facts.yDpi, 300.0, 0.001);

    const fs::path noUnit = folder_ / "aspect.png";
    PngWriter({"grey8", PNG_COLOR_TYPE_GRAY, 8}, 4, 4).write(noUnit, 11811, PNG_RESOLUTION_UNKNOWN);
    EXPECT_EQ(readPictureFacts(noUnit, 0.1).xDpi, 0.0);
    EXPECT_EQ(readPictureFacts(noUnit, 0.1).yDpi, 0.0);
}

TEST_F(PngFileTest, APngNamedAsABmpOpensAsAPng) {
    const fs::path path = writeGrey("logo.bmp");
    EXPECT_EQ(readPictureFacts(path, 0.1).format, "PNG");
}

TEST_F(PngFileTest, AFileCutShortIsRefusedAsEndingInsideItsData) {
    const fs::path path = writeGrey("cut.png");
    const std::string bytes = testsupport::readFile(path);
    for (const std::size_t keep : {std::size_t(20), std::size_t(60), bytes.size() - 20}) {
        SCOPED_TRACE(keep);
        testsupport::writeFile(path, bytes.substr(0, keep));
        EXPECT_EQ(refusal(path), messages::pictureTruncated("PNG"));
    }
}

TEST_F(PngFileTest, DamagedDataIsRefusedAsDamagedPng) {
    const fs::path path = writeGrey("damaged.png");
    std::string bytes = testsupport::readFile(path);
    const std::size_t idat = bytes.find("IDAT");
    ASSERT_NE(idat, std::string::npos);
    bytes[idat + 6] = char(bytes[idat + 6] ^ 0x5A);
    testsupport::writeFile(path, bytes);
    const std::string message = refusal(path);
    EXPECT_TRUE(message.starts_with(messages::pictureDamaged("PNG", "")));
    EXPECT_NE(message.find("IDAT"), std::string::npos) << message;
}

TEST_F(PngFileTest, AHeaderPromisingTooManyPixelsIsRefusedBeforeItsRowsAreRead) {
    // A header for a million by a million pixels, and the start of their data.
    const fs::path path = folder_ / "huge.png";
    const std::string ihdr =
        chunk("IHDR", {0, 0x0F, 0x42, 0x40, 0, 0x0F, 0x42, 0x40, 8, 2, 0, 0, 0});
    const std::string idat = chunk("IDAT", {0x78, 0x9C, 0x63, 0x60, 0x00, 0x00});
    testsupport::writeFile(path, "\x89PNG\r\n\x1A\n" + ihdr + idat);

    const std::uint64_t limit = std::uint64_t(64) << 20;
    const std::string message = refusal(path, limit);
    const std::uint64_t oneBit = std::uint64_t(1000000) * 1000000 / 8;
    EXPECT_TRUE(message.starts_with(
        messages::pictureNeedsTooMuchMemory("PNG", 1000000, 1000000, oneBit + 16000000, limit)))
        << message;
    // Its facts are there to be weighed, all the same.
    EXPECT_EQ(readPictureFacts(path, 0.1).width, 1000000);
}

TEST_F(PngFileTest, BytesOfNoKnownFormatAreRefusedAsSuch) {
    const fs::path path = folder_ / "notes.png";
    testsupport::writeFile(path, "These are notes, not a picture.\n");
    EXPECT_EQ(refusal(path), messages::pictureKindUnknown());
}

}  // namespace
}  // namespace plotwick::platform
