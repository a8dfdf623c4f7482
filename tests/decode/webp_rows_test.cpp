// WebP pictures written here with libwebp: lossless ones, whose levels are worked out from
// the pixels written, and a lossy one, whose levels come from the same file decoded whole by
// libwebp here; each also read a band of rows at a time, as a picture too large for the
// memory allowed is. And WebP files cut short.

#include <gtest/gtest.h>
#include <webp/decode.h>
#include <webp/encode.h>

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
constexpr int kWidth = 45;
constexpr int kHeight = 61;

struct WebpCase {
    const char* name;
    bool alpha;
    bool lossless;
};

struct Written {
    std::string bytes;
    std::vector<std::uint8_t> expected;
};

Written webp(const WebpCase& c) {
    const int channels = c.alpha ? 4 : 3;
    std::vector<std::uint8_t> pixels;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            for (int ch = 0; ch < channels; ++ch)
                pixels.push_back(std::uint8_t(spreadSample(x, y, ch, 8)));
    std::uint8_t* encoded = nullptr;
    const int stride = kWidth * channels;
    const std::size_t size =
        c.lossless
            ? (c.alpha ? WebPEncodeLosslessRGBA(pixels.data(), kWidth, kHeight, stride, &encoded)
                       : WebPEncodeLosslessRGB(pixels.data(), kWidth, kHeight, stride, &encoded))
            : (c.alpha ? WebPEncodeRGBA(pixels.data(), kWidth, kHeight, stride, 90, &encoded)
                       : WebPEncodeRGB(pixels.data(), kWidth, kHeight, stride, 90, &encoded));
    Written out;
    out.bytes.assign(reinterpret_cast<const char*>(encoded), size);
    WebPFree(encoded);
    // A lossy picture's pixels are what libwebp gives back from the whole file.
    if (!c.lossless) {
        int w = 0, h = 0;
        std::uint8_t* decoded =
            c.alpha ? WebPDecodeRGBA(reinterpret_cast<const std::uint8_t*>(out.bytes.data()),
                                     out.bytes.size(), &w, &h)
                    : WebPDecodeRGB(reinterpret_cast<const std::uint8_t*>(out.bytes.data()),
                                    out.bytes.size(), &w, &h);
        pixels.assign(decoded, decoded + std::size_t(w * h * channels));
        WebPFree(decoded);
    }
    for (std::size_t i = 0; i < pixels.size(); i += std::size_t(channels))
        out.expected.push_back(expectedGrey(
            Rgba{pixels[i], pixels[i + 1], pixels[i + 2], c.alpha ? pixels[i + 3] : 255u}));
    return out;
}

class WebpRowsTest : public testsupport::ScratchFolderTest,
                     public ::testing::WithParamInterface<WebpCase> {};

TEST_P(WebpRowsTest, ReadsTheLevelsOfItsPixelsWholeAndInBands) {
    const WebpCase& c = GetParam();
    const fs::path path = folder_ / "picture.webp";
    const Written written = webp(c);
    testsupport::writeFile(path, written.bytes);

    const auto rows = openGreyRows(path, 0.1, kPlenty);
    EXPECT_EQ(rows->facts().format, "WebP");
    EXPECT_EQ(rows->facts().width, kWidth);
    EXPECT_EQ(rows->facts().height, kHeight);
    EXPECT_FALSE(rows->facts().oneBit);
    EXPECT_EQ(testsupport::allRows(*rows), written.expected);

    // Memory for the file, the one-bit picture and bands of about ten rows of colours.
    const std::uint64_t tight = written.bytes.size() + (kWidth * kHeight + 7) / 8 +
                                10 * std::uint64_t(kWidth) * (c.alpha ? 4 : 3);
    const auto banded = openGreyRows(path, 0.1, tight);
    EXPECT_EQ(testsupport::allRows(*banded), written.expected);
    banded->rewind();
    EXPECT_EQ(testsupport::allRows(*banded), written.expected);
}

INSTANTIATE_TEST_SUITE_P(EveryKind, WebpRowsTest,
                         ::testing::Values(WebpCase{"losslessRgb", false, true},
                                           WebpCase{"losslessLogoRgba", true, true},
                                           WebpCase{"lossyRgb", false, false},
                                           WebpCase{"lossyRgba", true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

class WebpFileTest : public testsupport::ScratchFolderTest {};

TEST_F(WebpFileTest, AFileCutShortIsRefusedAsEndingInsideItsData) {
    const std::string bytes = webp({"lossless", false, true}).bytes;
    const fs::path path = folder_ / "cut.webp";
    for (const std::size_t keep : {std::size_t(16), bytes.size() / 2}) {
        SCOPED_TRACE(keep);
        testsupport::writeFile(path, bytes.substr(0, keep));
        std::string message = "(no refusal)";
        try {
            const auto rows = openGreyRows(path, 0.1, kPlenty);
            testsupport::allRows(*rows);
        } catch (const EInvalidGraphic& e) {
            message = e.what();
        }
        EXPECT_EQ(message, messages::pictureTruncated("WebP"));
    }
}

TEST_F(WebpFileTest, APictureOfMorePixelsThanTheMemoryAllowedIsRefusedBeforeItIsDecoded) {
    const Written written = webp({"lossless", false, true});
    const fs::path path = folder_ / "picture.webp";
    testsupport::writeFile(path, written.bytes);
    // Room for the file and the one-bit picture, not for the rows decoded around each band.
    const std::uint64_t limit = written.bytes.size() + (kWidth * kHeight + 7) / 8;
    std::string message;
    try {
        openGreyRows(path, 0.1, limit);
    } catch (const EInvalidGraphic& e) {
        message = e.what();
    }
    // Ten rows: two of a band, and four more on either side of it.
    EXPECT_EQ(message, messages::pictureNeedsTooMuchMemory("WebP", kWidth, kHeight,
                                                           limit + 10 * kWidth * 3, limit));
}

}  // namespace
}  // namespace plotwick::platform
