// BMP pictures of every depth, from the BMP Suite, read as grey rows and compared with the
// suite's own reference renderings (PNG, decoded here by libpng), reduced to grey levels by
// the rules; and BMP files that are cut short or promise too many pixels.

#include <gtest/gtest.h>
#include <png.h>

#include <string>
#include <vector>

#include "decode/grey_expectations.h"
#include "platform/core/bmp_reader.h"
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

const fs::path kSuite = fs::path(PLOTWICK_TEST_DATA) / "bmpsuite";
constexpr std::uint64_t kPlenty = std::uint64_t(1) << 30;

struct SuiteCase {
    const char* bmp;        // under bmpsuite/
    const char* reference;  // under bmpsuite/html/
};

// The reference's levels: its 8-bit RGBA pixels, alpha laid over white.
std::vector<std::uint8_t> referenceLevels(const fs::path& png, bool oneBit) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    EXPECT_TRUE(png_image_begin_read_from_file(&image, png.c_str())) << png;
    image.format = PNG_FORMAT_RGBA;
    std::vector<png_byte> pixels(PNG_IMAGE_SIZE(image));
    EXPECT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) << png;
    std::vector<std::uint8_t> levels;
    for (std::size_t i = 0; i + 3 < pixels.size(); i += 4) {
        const Rgba p{pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
        levels.push_back(oneBit ? expectedOneBit(p) : expectedGrey(p));
    }
    return levels;
}

class BmpSuiteRowsTest : public ::testing::TestWithParam<SuiteCase> {};

TEST_P(BmpSuiteRowsTest, ReadsTheLevelsOfTheReferenceRendering) {
    const SuiteCase& c = GetParam();
    const auto rows = openGreyRows(kSuite / c.bmp, 0.1, kPlenty);
    EXPECT_EQ(rows->facts().format, "BMP");
    const bool oneBit = std::string(c.reference).starts_with("pal1");
    EXPECT_EQ(rows->facts().oneBit, oneBit);
    const auto expected = referenceLevels(kSuite / "html" / c.reference, oneBit);
    ASSERT_EQ(expected.size(),
              std::size_t(rows->facts().width) * std::size_t(rows->facts().height));
    EXPECT_EQ(testsupport::allRows(*rows), expected);
    rows->rewind();
    EXPECT_EQ(testsupport::allRows(*rows), expected);
}

INSTANTIATE_TEST_SUITE_P(
    EveryDepth, BmpSuiteRowsTest,
    ::testing::Values(
        SuiteCase{"g/pal1.bmp", "pal1.png"}, SuiteCase{"g/pal1wb.bmp", "pal1.png"},
        SuiteCase{"g/pal1bg.bmp", "pal1bg.png"}, SuiteCase{"q/pal2.bmp", "pal2.png"},
        SuiteCase{"q/pal2color.bmp", "pal2color.png"}, SuiteCase{"g/pal4.bmp", "pal4.png"},
        SuiteCase{"g/pal4gs.bmp", "pal4gs.png"}, SuiteCase{"g/pal4rle.bmp", "pal4.png"},
        SuiteCase{"q/pal4rletrns.bmp", "pal4rletrns.png"}, SuiteCase{"g/pal8-0.bmp", "pal8.png"},
        SuiteCase{"g/pal8.bmp", "pal8.png"}, SuiteCase{"g/pal8gs.bmp", "pal8gs.png"},
        SuiteCase{"g/pal8nonsquare.bmp", "pal8nonsquare-e.png"},
        SuiteCase{"g/pal8os2.bmp", "pal8.png"}, SuiteCase{"g/pal8rle.bmp", "pal8.png"},
        SuiteCase{"q/pal8rletrns.bmp", "pal8rletrns.png"},
        // Streams that end early on purpose: the rest lies behind the picture, white.
        SuiteCase{"q/pal8rlecut.bmp", "pal8rlecut.png"},
        SuiteCase{"q/pal4rlecut.bmp", "pal4rlecut.png"}, SuiteCase{"g/pal8topdown.bmp", "pal8.png"},
        SuiteCase{"g/pal8v4.bmp", "pal8.png"}, SuiteCase{"g/pal8v5.bmp", "pal8.png"},
        SuiteCase{"g/pal8w124.bmp", "pal8w124.png"}, SuiteCase{"g/pal8w125.bmp", "pal8w125.png"},
        SuiteCase{"g/pal8w126.bmp", "pal8w126.png"}, SuiteCase{"g/rgb16.bmp", "rgb16.png"},
        SuiteCase{"g/rgb16bfdef.bmp", "rgb16.png"}, SuiteCase{"g/rgb16-565.bmp", "rgb16-565.png"},
        SuiteCase{"g/rgb16-565pal.bmp", "rgb16-565.png"},
        SuiteCase{"q/rgb16-231.bmp", "rgb16-231.png"},
        SuiteCase{"q/rgba16-4444.bmp", "rgba16-4444.png"}, SuiteCase{"g/rgb24.bmp", "rgb24.png"},
        SuiteCase{"g/rgb24pal.bmp", "rgb24.png"}, SuiteCase{"g/rgb32.bmp", "rgb24.png"},
        SuiteCase{"g/rgb32bf.bmp", "rgb24.png"}, SuiteCase{"g/rgb32bfdef.bmp", "rgb24.png"},
        SuiteCase{"q/rgba32-1.bmp", "rgba32.png"}, SuiteCase{"q/rgba32abf.bmp", "rgba32.png"},
        SuiteCase{"q/rgba32-1010102.bmp", "rgba32-1010102.png"}),
    [](const auto& info) {
        std::string name = fs::path(info.param.bmp).stem().string();
        std::erase_if(name, [](char ch) { return !std::isalnum(static_cast<unsigned char>(ch)); });
        return name;
    });

class BmpFileTest : public testsupport::ScratchFolderTest {
  protected:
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

TEST_F(BmpFileTest, ARunLengthStreamCutShortIsRefusedAsEndingInsideItsData) {
    for (const char* name : {"g/pal8rle.bmp", "g/pal4rle.bmp"}) {
        SCOPED_TRACE(name);
        const std::string bytes = testsupport::readFile(kSuite / name);
        const fs::path path = folder_ / "cut.bmp";
        testsupport::writeFile(path, bytes.substr(0, bytes.size() / 2));
        EXPECT_EQ(refusal(path), messages::pictureTruncated("BMP"));
    }
}

TEST_F(BmpFileTest, RowsCutShortAreRefusedByTheHeaderChecksOfTheOneBitRoad) {
    const fs::path path = kSuite / "b/shortfile.bmp";
    const BmpReadResult oneBitRoad = loadBmpFile(path);
    ASSERT_TRUE(std::holds_alternative<BmpError>(oneBitRoad));
    EXPECT_EQ(refusal(path), messages::bmpRefused(std::get<BmpError>(oneBitRoad).message));
}

TEST_F(BmpFileTest, AHeaderPromisingTooManyPixelsIsRefusedBeforeItsRowsAreRead) {
    // A 24-bit header of 30000 x 30000 pixels over a run-length stream of a few bytes: the
    // stream's length is not known from the header, so the size alone must refuse it.
    std::string bytes = testsupport::readFile(kSuite / "g/pal8rle.bmp");
    for (const std::size_t at : {std::size_t(18), std::size_t(22)}) {
        bytes[at] = char(30000 & 0xFF);
        bytes[at + 1] = char(30000 >> 8);
        bytes[at + 2] = 0;
        bytes[at + 3] = 0;
    }
    const fs::path path = folder_ / "huge.bmp";
    testsupport::writeFile(path, bytes);
    const std::uint64_t limit = std::uint64_t(64) << 20;
    // The one-bit picture, the grey levels the stream is decoded to, and the stream itself.
    const std::uint64_t pixelOffset = std::uint8_t(bytes[10]) | std::uint8_t(bytes[11]) << 8;
    const std::uint64_t needed = std::uint64_t(30000) * 30000 / 8 + std::uint64_t(30000) * 30000 +
                                 bytes.size() - pixelOffset;
    EXPECT_EQ(refusal(path, limit),
              messages::pictureNeedsTooMuchMemory("BMP", 30000, 30000, needed, limit));
}

}  // namespace
}  // namespace plotwick::platform
