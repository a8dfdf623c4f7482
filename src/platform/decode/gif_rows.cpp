// GIF through giflib: the first frame, laid on the logical screen, whose other pixels, and
// the frame's transparent colour, are white. A frame stored row by row is decoded as it is
// read; an interlaced one comes in four passes over the frame, so it alone is kept whole, as
// its colour indices.

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/core/byte_buffer.h"
#include "platform/core/messages.h"
#include "platform/decode/decode_failure.h"
#include "platform/decode/file_reader.h"
#include "platform/decode/format_decoders.h"
#include "platform/decode/grey_levels.h"

namespace plotwick::platform::decode {

namespace {

constexpr const char* kFormat = "GIF";

int onRead(GifFileType* gif, GifByteType* into, int count) {
    auto* reader = static_cast<FileReader*>(gif->UserData);
    return int(reader->read({into, std::size_t(count)}));
}

// giflib's decoder, closed with whatever holds it, even a half-built reader.
struct Giflib {
    GifFileType* gif = nullptr;
    Giflib() = default;
    Giflib(const Giflib&) = delete;
    Giflib& operator=(const Giflib&) = delete;
    ~Giflib() { reset(); }
    void reset() {
        if (gif)
            DGifCloseFile(gif, nullptr);
        gif = nullptr;
    }
};

class GifRows final : public GreyRows {
  public:
    GifRows(PictureFile file, std::uint64_t memoryLimit) : reader_(std::move(file)) {
        start();
        const std::uint64_t width = std::uint64_t(std::max(0, screenWidth_));
        const std::uint64_t height = std::uint64_t(std::max(0, screenHeight_));
        const GifImageDesc& frame = lib_.gif->Image;
        const std::uint64_t frameBytes =
            std::uint64_t(std::max(0, frame.Width)) * std::uint64_t(std::max(0, frame.Height));
        checkSize(kFormat, width, height, 2 * width + (frame.Interlace ? frameBytes : 0),
                  memoryLimit);
        facts_.width = screenWidth_;
        facts_.height = screenHeight_;
        facts_.format = kFormat;
        facts_.bitsPerPixel = colours_ ? colours_->BitsPerPixel : 8;
        facts_.samples = PixelSamples::palette;
        facts_.alpha = transparent_ != NO_TRANSPARENT_COLOR;
    }

    const PictureFacts& facts() const override { return facts_; }

    void nextRowDown(std::span<std::uint8_t> grey) override {
        const GifImageDesc& frame = lib_.gif->Image;
        std::fill_n(grey.data(), std::size_t(facts_.width), std::uint8_t(255));
        const int inFrame = row_ - frame.Top;
        ++row_;
        if (inFrame < 0 || inFrame >= frame.Height)
            return;
        const GifPixelType* indices = nullptr;
        if (frame.Interlace) {
            if (whole_.empty())
                readInterlaced();
            indices = whole_.data() + std::size_t(inFrame) * std::size_t(frame.Width);
        } else {
            // The frame is read in order, a row for each of the screen's rows it covers.
            while (framesRowsRead_ <= inFrame)
                readLine(line_.data());
            indices = line_.data();
        }
        // The frame's pixels that fall on the screen.
        const int first = std::max(0, -frame.Left);
        const int last = std::min(frame.Width, facts_.width - frame.Left);
        for (int x = first; x < last; ++x)
            grey[std::size_t(frame.Left + x)] = levelOf(indices[x]);
    }

    void rewind() override {
        lib_.reset();
        reader_.restart();
        start();
    }

  private:
    // Opens the file and reads up to the first frame's descriptor, noting the transparent
    // colour a graphic control block gives before it.
    void start() {
        int error = 0;
        lib_.gif = DGifOpen(&reader_, onRead, &error);
        if (!lib_.gif)
            fail(error);
        transparent_ = NO_TRANSPARENT_COLOR;
        while (true) {
            GifRecordType type = UNDEFINED_RECORD_TYPE;
            if (DGifGetRecordType(lib_.gif, &type) == GIF_ERROR)
                fail(lib_.gif->Error);
            if (type == IMAGE_DESC_RECORD_TYPE)
                break;
            if (type == TERMINATE_RECORD_TYPE)
                refuse(messages::pictureDamaged(kFormat, "no frame"));
            if (type == EXTENSION_RECORD_TYPE)
                readExtension();
        }
        if (DGifGetImageDesc(lib_.gif) == GIF_ERROR)
            fail(lib_.gif->Error);
        const GifImageDesc& frame = lib_.gif->Image;
        colours_ = frame.ColorMap ? frame.ColorMap : lib_.gif->SColorMap;
        if (!colours_)
            refuse(messages::pictureDamaged(kFormat, "no colour table"));
        // A screen of no size is the frame's own.
        screenWidth_ = lib_.gif->SWidth > 0 ? lib_.gif->SWidth : frame.Left + frame.Width;
        screenHeight_ = lib_.gif->SHeight > 0 ? lib_.gif->SHeight : frame.Top + frame.Height;
        if (frame.Width <= 0 || frame.Height <= 0)
            refuse(messages::pictureSizeUnusable(kFormat, std::uint64_t(std::max(0, frame.Width)),
                                                 std::uint64_t(std::max(0, frame.Height))));
        row_ = 0;
        framesRowsRead_ = 0;
        line_.assign(std::size_t(frame.Width), 0);
    }

    void readExtension() {
        int code = 0;
        GifByteType* block = nullptr;
        if (DGifGetExtension(lib_.gif, &code, &block) == GIF_ERROR)
            fail(lib_.gif->Error);
        if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4) {
            GraphicsControlBlock control{};
            if (DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK)
                transparent_ = control.TransparentColor;
        }
        while (block) {
            if (DGifGetExtensionNext(lib_.gif, &block) == GIF_ERROR)
                fail(lib_.gif->Error);
        }
    }

    void readLine(GifPixelType* into) {
        if (DGifGetLine(lib_.gif, into, lib_.gif->Image.Width) == GIF_ERROR)
            fail(lib_.gif->Error);
        ++framesRowsRead_;
    }

    // The four passes: every eighth row from 0, every eighth from 4, every fourth from 2,
    // every second from 1.
    void readInterlaced() {
        const GifImageDesc& frame = lib_.gif->Image;
        const std::size_t width = std::size_t(frame.Width);
        whole_.resize(width * std::size_t(frame.Height));
        constexpr int kStart[] = {0, 4, 2, 1};
        constexpr int kStep[] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass)
            for (int y = kStart[pass]; y < frame.Height; y += kStep[pass])
                readLine(whole_.data() + std::size_t(y) * width);
    }

    std::uint8_t levelOf(GifPixelType index) const {
        if (index == transparent_)
            return 255;
        if (index >= colours_->ColorCount)
            refuse(messages::pictureDamaged(kFormat, "a colour index past its colour table"));
        const GifColorType& c = colours_->Colors[index];
        return lumaOf(c.Red, c.Green, c.Blue);
    }

    [[noreturn]] void fail(int error) const {
        const char* text = GifErrorString(error);
        refuseDecoding(reader_, kFormat, text ? text : "");
    }

    FileReader reader_;
    Giflib lib_;
    PictureFacts facts_;
    int screenWidth_ = 0;
    int screenHeight_ = 0;
    int transparent_ = NO_TRANSPARENT_COLOR;
    const ColorMapObject* colours_ = nullptr;
    int row_ = 0;
    int framesRowsRead_ = 0;
    std::vector<GifPixelType> line_;
    std::vector<GifPixelType> whole_;
};

}  // namespace

std::unique_ptr<GreyRows> openGif(PictureFile file, std::uint64_t memoryLimit) {
    return std::make_unique<GifRows>(std::move(file), memoryLimit);
}

}  // namespace plotwick::platform::decode
