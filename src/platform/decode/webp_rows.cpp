// WebP through libwebp. libwebp decodes a picture whole into an output buffer; so as not to
// hold a large picture's colours, the picture is decoded a band of rows at a time through
// libwebp's cropping, each band from the same bytes of the file held in memory. A picture
// whose colours fit one band is decoded once.

#include <webp/decode.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/core/byte_buffer.h"
#include "platform/core/messages.h"
#include "platform/decode/decode_failure.h"
#include "platform/decode/format_decoders.h"
#include "platform/decode/grey_levels.h"

namespace plotwick::platform::decode {

namespace {

constexpr const char* kFormat = "WebP";
// The most a band's colours may take; less when the memory allowed is less.
constexpr std::uint64_t kBandBytes = 16u << 20;
// A lossy picture's colours are upsampled from half as many rows, each from its neighbours:
// a crop's first and last rows lack a neighbour, and come out otherwise than in the whole
// picture. Each band is decoded with this many rows more on either side, which are dropped.
constexpr std::uint32_t kMargin = 4;
// Enough of a file's first bytes for its features, whatever chunks come before its frame.
constexpr std::size_t kHeadBytes = 4096;

[[noreturn]] void refuseStatus(VP8StatusCode status) {
    switch (status) {
        case VP8_STATUS_NOT_ENOUGH_DATA:
            refuse(messages::pictureTruncated(kFormat));
        case VP8_STATUS_OUT_OF_MEMORY:
            refuse(messages::fileNoMemory());
        case VP8_STATUS_UNSUPPORTED_FEATURE:
            refuse(messages::pictureKindUnsupported(kFormat, "this feature of the format"));
        default:
            refuse(messages::pictureDamaged(kFormat, "libwebp: bitstream error"));
    }
}

class WebpRows final : public GreyRows {
  public:
    WebpRows(PictureFile file, std::uint64_t memoryLimit) : file_(std::move(file)) {
        // libwebp reads from memory: the file must fit what may be used before anything.
        if (file_.size() > memoryLimit)
            refuse(messages::fileTooLargeForMemory());
        // The features are in the first bytes; the whole file is read when rows are asked
        // for, or here when its first bytes are not enough.
        WebPBitstreamFeatures features{};
        VP8StatusCode status = VP8_STATUS_NOT_ENOUGH_DATA;
        if (file_.size() > kHeadBytes) {
            std::vector<std::uint8_t> head(kHeadBytes);
            if (std::string why = file_.readExactly(0, head); !why.empty())
                refuse(std::move(why));
            status = WebPGetFeatures(head.data(), head.size(), &features);
        }
        if (status == VP8_STATUS_NOT_ENOUGH_DATA) {
            readWhole();
            status = WebPGetFeatures(bytes_.data(), bytes_.size(), &features);
        }
        if (status != VP8_STATUS_OK)
            refuseStatus(status);
        if (features.has_animation)
            refuse(messages::pictureKindUnsupported(kFormat, "an animated picture"));
        const std::uint64_t width = std::uint64_t(std::max(0, features.width));
        const std::uint64_t height = std::uint64_t(std::max(0, features.height));
        alpha_ = features.has_alpha != 0;
        channels_ = alpha_ ? 4 : 3;
        // Bands of an even number of rows: libwebp starts a crop on an even row.
        const std::uint64_t rowBytes = std::max<std::uint64_t>(1, width * channels_);
        checkSize(kFormat, width, height, file_.size() + (2 + 2 * kMargin) * rowBytes, memoryLimit);
        const std::uint64_t spare = memoryLimit - (width * height + 7) / 8 - file_.size();
        const std::uint64_t bandBytes = std::min(kBandBytes, spare) - 2 * kMargin * rowBytes;
        bandRows_ = std::uint32_t(std::clamp<std::uint64_t>(bandBytes / rowBytes / 2 * 2, 2,
                                                            std::max<std::uint64_t>(2, height)));
        facts_.width = features.width;
        facts_.height = features.height;
        facts_.format = kFormat;
        facts_.bitsPerPixel = 8 * channels_;
        facts_.samples = PixelSamples::colour;
        facts_.alpha = alpha_;
    }

    const PictureFacts& facts() const override { return facts_; }

    void nextRowDown(std::span<std::uint8_t> grey) override {
        if (row_ < bandFirst_ || row_ >= bandFirst_ + bandCount_)
            decodeBand();
        const std::size_t width = std::size_t(facts_.width);
        const std::uint8_t* s =
            band_.data() + std::size_t(row_ - bandTop_) * width * std::size_t(channels_);
        for (std::size_t x = 0; x < width; ++x, s += channels_) {
            const unsigned a = alpha_ ? s[3] : 255;
            grey[x] = lumaOf(overWhite(s[0], a), overWhite(s[1], a), overWhite(s[2], a));
        }
        ++row_;
    }

    void rewind() override { row_ = 0; }

  private:
    void readWhole() {
        bytes_ = ByteBuffer::uninitialised(std::size_t(file_.size()));
        if (std::string why = file_.readExactly(0, {bytes_.data(), bytes_.size()}); !why.empty())
            refuse(std::move(why));
    }

    void decodeBand() {
        if (bytes_.empty())
            readWhole();
        const std::uint32_t height = std::uint32_t(facts_.height);
        const std::uint32_t first = row_ / bandRows_ * bandRows_;
        const std::uint32_t count = std::min(bandRows_, height - first);
        const std::uint32_t top = first >= kMargin ? first - kMargin : 0;
        const std::uint32_t bottom = std::min(height, first + count + kMargin);
        const std::size_t stride = std::size_t(facts_.width) * std::size_t(channels_);
        band_.resize(stride * (bottom - top));
        WebPDecoderConfig config;
        if (!WebPInitDecoderConfig(&config))
            refuse(messages::fileNoMemory());
        if (bottom - top < height) {
            config.options.use_cropping = 1;
            config.options.crop_left = 0;
            config.options.crop_top = int(top);
            config.options.crop_width = facts_.width;
            config.options.crop_height = int(bottom - top);
        }
        config.output.colorspace = alpha_ ? MODE_RGBA : MODE_RGB;
        config.output.is_external_memory = 1;
        config.output.u.RGBA.rgba = band_.data();
        config.output.u.RGBA.stride = int(stride);
        config.output.u.RGBA.size = band_.size();
        const VP8StatusCode status = WebPDecode(bytes_.data(), bytes_.size(), &config);
        WebPFreeDecBuffer(&config.output);
        if (status != VP8_STATUS_OK)
            refuseStatus(status);
        bandFirst_ = first;
        bandCount_ = count;
        bandTop_ = top;
    }

    PictureFile file_;
    ByteBuffer bytes_;
    PictureFacts facts_;
    bool alpha_ = false;
    int channels_ = 3;
    std::uint32_t bandRows_ = 2;
    std::vector<std::uint8_t> band_;
    std::uint32_t row_ = 0;
    std::uint32_t bandFirst_ = 0;
    std::uint32_t bandCount_ = 0;
    std::uint32_t bandTop_ = 0;  // the first row decoded with the band, margin and all
};

}  // namespace

std::unique_ptr<GreyRows> openWebp(PictureFile file, std::uint64_t memoryLimit) {
    return std::make_unique<WebpRows>(std::move(file), memoryLimit);
}

}  // namespace plotwick::platform::decode
