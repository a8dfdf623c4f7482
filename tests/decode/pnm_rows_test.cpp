// PBM, PGM and PPM pictures, in text and in binary, of small and sixteen-bit maximum values,
// written here byte by byte, read back as grey rows and compared with the levels worked out
// from their samples; and files cut short or with a damaged header.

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
constexpr int kWidth = 19;
constexpr int kHeight = 7;

struct PnmCase {
    const char* name;
    char magic;          // '1' .. '6'
    unsigned maxval;     // ignored for PBM
    const char* format;  // "PBM", "PGM", "PPM"
};

struct Written {
    std::string bytes;
    std::vector<std::uint8_t> expected;
};

// The level of a sample of 0 .. maxval: the nearest of 0 .. 255, a half rounded up.
unsigned eight(unsigned v, unsigned maxval) {
    const unsigned long twice = 2ul * 255 * v;
    return unsigned((twice + maxval) / (2ul * maxval));
}

Written pnm(const PnmCase& c) {
    const bool bitmap = c.magic == '1' || c.magic == '4';
    const bool colour = c.magic == '3' || c.magic == '6';
    const bool text = c.magic <= '3';
    Written out;
    out.bytes = std::string("P") + c.magic + "\n# a comment\n" + std::to_string(kWidth) + " " +
                std::to_string(kHeight) + "\n";
    if (!bitmap)
        out.bytes += std::to_string(c.maxval) + "\n";
    const int depth = bitmap ? 1 : c.maxval > 255 ? 16 : 8;
    for (int y = 0; y < kHeight; ++y) {
        std::uint8_t bits = 0;
        for (int x = 0; x < kWidth; ++x) {
            std::vector<unsigned> s;
            for (int ch = 0; ch < (colour ? 3 : 1); ++ch)
                s.push_back(bitmap ? spreadSample(x, y, ch, 1)
                                   : spreadSample(x, y, ch, depth) % (c.maxval + 1));
            if (bitmap) {
                // 1 is black in a PBM.
                out.expected.push_back(s[0] ? 0 : 255);
                if (text)
                    out.bytes += s[0] ? "1 " : "0 ";
                bits = std::uint8_t(bits | s[0] << (7 - x % 8));
                if (!text && (x % 8 == 7 || x == kWidth - 1)) {
                    out.bytes += char(bits);
                    bits = 0;
                }
                continue;
            }
            const unsigned r = eight(s[0], c.maxval);
            const unsigned g = colour ? eight(s[1], c.maxval) : r;
            const unsigned b = colour ? eight(s[2], c.maxval) : r;
            out.expected.push_back(expectedGrey(Rgba{r, g, b}));
            for (const unsigned v : s) {
                if (text)
                    out.bytes += std::to_string(v) + " ";
                else if (depth == 16)
                    out.bytes += std::string{char(v >> 8), char(v & 0xFF)};
                else
                    out.bytes += char(v);
            }
        }
        if (text)
            out.bytes += "\n";
    }
    return out;
}

class PnmRowsTest : public testsupport::ScratchFolderTest,
                    public ::testing::WithParamInterface<PnmCase> {};

TEST_P(PnmRowsTest, ReadsTheLevelsOfItsSamples) {
    const PnmCase& c = GetParam();
    const fs::path path = folder_ / "picture.pnm";
    const Written written = pnm(c);
    testsupport::writeFile(path, written.bytes);

    const auto rows = openGreyRows(path, 0.1, kPlenty);
    EXPECT_EQ(rows->facts().format, c.format);
    EXPECT_EQ(rows->facts().width, kWidth);
    EXPECT_EQ(rows->facts().height, kHeight);
    EXPECT_EQ(rows->facts().oneBit, std::string(c.format) == "PBM");
    EXPECT_EQ(testsupport::allRows(*rows), written.expected);
    rows->rewind();
    EXPECT_EQ(testsupport::allRows(*rows), written.expected);
}

INSTANTIATE_TEST_SUITE_P(
    EveryKind, PnmRowsTest,
    ::testing::Values(PnmCase{"pbmText", '1', 1, "PBM"}, PnmCase{"pbmBinary", '4', 1, "PBM"},
                      PnmCase{"pgmText", '2', 255, "PGM"}, PnmCase{"pgmBinary", '5', 255, "PGM"},
                      PnmCase{"pgmBinaryMaxval100", '5', 100, "PGM"},
                      PnmCase{"pgmBinary16", '5', 65535, "PGM"},
                      PnmCase{"ppmText", '3', 1000, "PPM"}, PnmCase{"ppmBinary", '6', 255, "PPM"},
                      PnmCase{"ppmBinary16", '6', 65535, "PPM"}),
    [](const auto& info) { return std::string(info.param.name); });

class PnmFileTest : public testsupport::ScratchFolderTest {
  protected:
    std::string refusal(const std::string& bytes, std::uint64_t limit = kPlenty) {
        const fs::path path = folder_ / "picture.ppm";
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

TEST_F(PnmFileTest, AFileCutShortIsRefusedAsEndingInsideItsData) {
    const std::string bytes = pnm({"ppm", '6', 255, "PPM"}).bytes;
    EXPECT_EQ(refusal(bytes.substr(0, bytes.size() / 2)), messages::pictureTruncated("PPM"));
    EXPECT_EQ(refusal("P5\n19 7\n"), messages::pictureTruncated("PGM"));
}

TEST_F(PnmFileTest, AMaximumValueOfZeroIsRefusedAsDamaged) {
    const std::string message = refusal("P5\n2 2\n0\n\x01\x02\x03\x04");
    EXPECT_TRUE(message.starts_with(messages::pictureDamaged("PGM", ""))) << message;
}

TEST_F(PnmFileTest, AHeaderPromisingTooManyPixelsIsRefusedBeforeItsRowsAreRead) {
    const std::uint64_t limit = std::uint64_t(64) << 20;
    const std::string message = refusal("P6\n100000 100000\n255\n\x01\x02\x03", limit);
    // The one-bit picture, and two rows of the library's pixels of three samples each.
    const std::uint64_t needed =
        std::uint64_t(100000) * 100000 / 8 + 2 * 3 * sizeof(unsigned) * 100000;
    EXPECT_EQ(message, messages::pictureNeedsTooMuchMemory("PPM", 100000, 100000, needed, limit));
}

}  // namespace
}  // namespace plotwick::platform
