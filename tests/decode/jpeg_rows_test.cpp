// JPEG pictures, grey and colour, baseline and progressive, and CMYK, written here with
// libjpeg and read back as grey rows. JPEG loses detail, so the levels expected are worked
// out from the same file decoded here to its samples, whole, by libjpeg itself; and JPEG
// files that are cut short, damaged or promise too many pixels.

#include <csetjmp>
#include <cstddef>
#include <cstdio>

#include <gtest/gtest.h>
#include <jpeglib.h>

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

constexpr std::uint64_t kPlenty = std::uint64_t(1) << 30;

struct JpegCase {
    const char* name;
    J_COLOR_SPACE colours;  // what the samples written are: grey, RGB or CMYK
    bool progressive = false;
    int densityUnit = 1;
    int density = 300;
};

void writeJpeg(const fs::path& path, const JpegCase& c, int width, int height) {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    FILE* file = std::fopen(path.c_str(), "wb");
    jpeg_stdio_dest(&info, file);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = c.colours == JCS_GRAYSCALE ? 1 : c.colours == JCS_RGB ? 3 : 4;
    info.in_color_space = c.colours;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 90, TRUE);
    if (c.progressive)
        jpeg_simple_progression(&info);
    info.density_unit = UINT8(c.densityUnit);
    info.X_density = UINT16(c.density);
    info.Y_density = UINT16(c.density);
    jpeg_start_compress(&info, TRUE);
    std::vector<JSAMPLE> row(std::size_t(width * info.input_components));
    for (int y = 0; y < height; ++y) {
        for (std::size_t i = 0; i < row.size(); ++i)
            row[i] = JSAMPLE((i * 7 + std::size_t(y) * 13 + (i / 3) * (std::size_t(y) % 5)) % 256);
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::fclose(file);
}

// The file decoded whole to its samples, then each pixel's level by the rules; a CMYK file
// stores its inks inverted, as files with Adobe's marker do: the light is C K / 255.
std::vector<std::uint8_t> expectedLevels(const fs::path& path) {
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    FILE* file = std::fopen(path.c_str(), "rb");
    jpeg_stdio_src(&info, file);
    jpeg_read_header(&info, TRUE);
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    info.out_color_space = info.jpeg_color_space == JCS_GRAYSCALE ? JCS_GRAYSCALE
                           : cmyk                                 ? JCS_CMYK
                                                                  : JCS_RGB;
    jpeg_start_decompress(&info);
    const std::size_t components = std::size_t(info.output_components);
    std::vector<JSAMPLE> samples(info.output_width * info.output_height * components);
    while (info.output_scanline < info.output_height) {
        JSAMPROW rows[1] = {samples.data() + info.output_scanline * info.output_width * components};
        jpeg_read_scanlines(&info, rows, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    std::fclose(file);

    std::vector<std::uint8_t> levels;
    for (std::size_t i = 0; i < samples.size(); i += components) {
        const JSAMPLE* s = samples.data() + i;
        Rgba pixel;
        if (components == 1) {
            pixel = {s[0], s[0], s[0]};
        } else if (components == 3) {
            pixel = {s[0], s[1], s[2]};
        } else {
            const auto light = [k = unsigned(s[3])](unsigned ink) {
                return ink * k / 255 + (ink * k % 255 > 127 ? 1 : 0);
            };
            pixel = {light(s[0]), light(s[1]), light(s[2])};
        }
        levels.push_back(expectedGrey(pixel));
    }
    return levels;
}

class JpegRowsTest : public testsupport::ScratchFolderTest,
                     public ::testing::WithParamInterface<JpegCase> {};

TEST_P(JpegRowsTest, ReadsTheLevelsOfItsSamples) {
    const JpegCase& c = GetParam();
    const fs::path path = folder_ / "picture.jpg";
    writeJpeg(path, c, 37, 29);
    const std::vector<std::uint8_t> expected = expectedLevels(path);

    const auto rows = openGreyRows(path, 0.1, kPlenty);
    EXPECT_EQ(rows->facts().format, "JPEG");
    EXPECT_EQ(rows->facts().width, 37);
    EXPECT_EQ(rows->facts().height, 29);
    EXPECT_FALSE(rows->facts().oneBit);
    EXPECT_EQ(testsupport::allRows(*rows), expected);
    rows->rewind();
    EXPECT_EQ(testsupport::allRows(*rows), expected);

    const double dpi = c.densityUnit == 1 ? c.density : c.densityUnit == 2 ? c.density * 2.54 : 0;
    EXPECT_DOUBLE_EQ(rows->facts().xDpi, dpi);
    EXPECT_DOUBLE_EQ(rows->facts().yDpi, dpi);
}

INSTANTIATE_TEST_SUITE_P(EveryKind, JpegRowsTest,
                         ::testing::Values(JpegCase{"grey", JCS_GRAYSCALE},
                                           JpegCase{"colour", JCS_RGB},
                                           JpegCase{"progressiveGrey", JCS_GRAYSCALE, true},
                                           JpegCase{"progressiveColour", JCS_RGB, true},
                                           // Without a JFIF marker: no density.
                                           JpegCase{"cmykAdobe", JCS_CMYK, false, 0},
                                           JpegCase{"densityPerCentimetre", JCS_RGB, false, 2, 118},
                                           JpegCase{"densityWithoutUnit", JCS_RGB, false, 0, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

class JpegFileTest : public testsupport::ScratchFolderTest {
  protected:
    std::string bytesOfAPicture() {
        const fs::path path = folder_ / "source.jpg";
        writeJpeg(path, {"colour", JCS_RGB}, 64, 48);
        return testsupport::readFile(path);
    }

    std::string refusal(const std::string& bytes, std::uint64_t limit = kPlenty) {
        const fs::path path = folder_ / "picture.jpg";
        testsupport::writeFile(path, bytes);
        try {
            const auto rows = openGreyRows(path, 0.1, limit);
            testsupport::allRows(*rows);
        } catch (const EInvalidGraphic& e) {
            return e.what();
        }
        return "(no refusal)";
    }
};

TEST_F(JpegFileTest, AFileCutShortIsRefusedAsEndingInsideItsData) {
    const std::string bytes = bytesOfAPicture();
    for (const std::size_t keep : {std::size_t(4), std::size_t(200), bytes.size() / 2}) {
        SCOPED_TRACE(keep);
        EXPECT_EQ(refusal(bytes.substr(0, keep)), messages::pictureTruncated("JPEG"));
    }
}

TEST_F(JpegFileTest, AFrameOfAnImpossiblePrecisionIsRefusedAsDamagedJpeg) {
    std::string bytes = bytesOfAPicture();
    const std::size_t frame = bytes.find("\xFF\xC0");
    ASSERT_NE(frame, std::string::npos);
    bytes[frame + 4] = 7;  // bits per sample
    const std::string message = refusal(bytes);
    EXPECT_TRUE(message.starts_with(messages::pictureDamaged("JPEG", ""))) << message;
}

TEST_F(JpegFileTest, AHeaderPromisingTooManyPixelsIsRefusedBeforeItsRowsAreRead) {
    std::string bytes = bytesOfAPicture();
    const std::size_t frame = bytes.find("\xFF\xC0");
    ASSERT_NE(frame, std::string::npos);
    // Height and width of 60000 each.
    for (const std::size_t at : {frame + 5, frame + 7}) {
        bytes[at] = char(60000 >> 8);
        bytes[at + 1] = char(60000 & 0xFF);
    }
    const std::uint64_t limit = std::uint64_t(64) << 20;
    const std::string message = refusal(bytes, limit);
    const std::uint64_t needed = std::uint64_t(60000) * 60000 / 8 + 60000 * 64 * 4;
    EXPECT_EQ(message, messages::pictureNeedsTooMuchMemory("JPEG", 60000, 60000, needed, limit));
}

}  // namespace
}  // namespace plotwick::platform
