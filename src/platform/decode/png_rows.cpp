// PNG through libpng, a row at a time. An interlaced picture stores its rows in seven passes
// over the whole picture, so it alone keeps its grey levels whole; every other is decoded as
// it is read, through one row of samples.

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <string>
#include <vector>

#include "platform/core/byte_buffer.h"
#include "platform/core/messages.h"
#include "platform/decode/decode_failure.h"
#include "platform/decode/file_reader.h"
#include "platform/decode/format_decoders.h"
#include "platform/decode/sample_rows.h"

namespace plotwick::platform::decode {

namespace {

constexpr const char* kFormat = "PNG";

using PngContext = ReaderWithComplaint;  // what the library's callbacks reach

void onError(png_structp png, png_const_charp message) {
    auto* context = static_cast<PngContext*>(png_get_error_ptr(png));
    std::strncpy(context->complaint, message, sizeof context->complaint - 1);
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}

void onRead(png_structp png, png_bytep data, std::size_t length) {
    auto* context = static_cast<PngContext*>(png_get_io_ptr(png));
    if (context->reader.read({data, length}) < length)
        png_error(png, "the file ends early");
}

// The calls into libpng, each behind its own jump target: libpng leaves a failing call by
// longjmp, which must not cross a frame with anything to destroy.
bool readInfo(png_structp png, png_infop info) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_info(png, info);
    return true;
}

bool expandRows(png_structp png, png_infop info) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    // Palettes become colours, transparency an alpha sample, and grey of fewer than eight
    // bits eight-bit grey; sixteen-bit samples are kept, to be rounded as every format's are.
    png_set_expand(png);
    png_read_update_info(png, info);
    return true;
}

bool readRow(png_structp png, png_bytep row) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_row(png, row, nullptr);
    return true;
}

// libpng's two structures, destroyed with whatever holds them, even a half-built reader.
struct Libpng {
    png_structp png = nullptr;
    png_infop info = nullptr;
    Libpng() = default;
    Libpng(const Libpng&) = delete;
    Libpng& operator=(const Libpng&) = delete;
    ~Libpng() { reset(); }
    void reset() {
        if (png)
            png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        png = nullptr;
        info = nullptr;
    }
};

class PngRows final : public GreyRows {
  public:
    PngRows(PictureFile file, std::uint64_t memoryLimit) : context_{FileReader(std::move(file))} {
        start();
        const bool interlaced = png_get_interlace_type(lib_.png, lib_.info) != PNG_INTERLACE_NONE;
        const std::uint64_t width = png_get_image_width(lib_.png, lib_.info);
        const std::uint64_t height = png_get_image_height(lib_.png, lib_.info);
        // Two rows of up to eight bytes a pixel, and an interlaced picture's grey levels.
        checkSize(kFormat, width, height, 16 * width + (interlaced ? width * height : 0),
                  memoryLimit);
        facts_.width = std::int32_t(width);
        facts_.height = std::int32_t(height);
        facts_.format = kFormat;
        const int colourType = png_get_color_type(lib_.png, lib_.info);
        const int depth = png_get_bit_depth(lib_.png, lib_.info);
        facts_.oneBit = depth == 1 &&
                        (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_PALETTE);
        facts_.bitsPerPixel = depth * png_get_channels(lib_.png, lib_.info);
        facts_.samples = colourType == PNG_COLOR_TYPE_PALETTE       ? PixelSamples::palette
                         : (colourType & PNG_COLOR_MASK_COLOR) != 0 ? PixelSamples::colour
                                                                    : PixelSamples::grey;
        facts_.alpha = (colourType & PNG_COLOR_MASK_ALPHA) != 0 ||
                       png_get_valid(lib_.png, lib_.info, PNG_INFO_tRNS) != 0;
        png_uint_32 xPerUnit = 0;
        png_uint_32 yPerUnit = 0;
        int unit = PNG_RESOLUTION_UNKNOWN;
        if (png_get_pHYs(lib_.png, lib_.info, &xPerUnit, &yPerUnit, &unit) &&
            unit == PNG_RESOLUTION_METER) {
            facts_.xDpi = double(xPerUnit) * 0.0254;
            facts_.yDpi = double(yPerUnit) * 0.0254;
        }
        interlaced_ = interlaced;
    }

    const PictureFacts& facts() const override { return facts_; }

    void nextRowDown(std::span<std::uint8_t> grey) override {
        if (!rowsStarted_)
            startRows();
        if (interlaced_) {
            std::memcpy(grey.data(), picture_.data() + std::size_t(rowsTaken_) * width(), width());
        } else {
            decodeRow();
            greyOfSamples(row_.data(), layout_, width(), grey.data());
        }
        ++rowsTaken_;
    }

    void rewind() override {
        rowsTaken_ = 0;
        if (interlaced_ && rowsStarted_)
            return;  // the grey levels are kept whole
        lib_.reset();
        context_.reader.restart();
        start();
    }

  private:
    std::size_t width() const { return std::size_t(facts_.width); }

    void start() {
        lib_.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &context_, onError, onWarning);
        if (lib_.png)
            lib_.info = png_create_info_struct(lib_.png);
        if (!lib_.png || !lib_.info)
            refuse(messages::fileNoMemory());
        png_set_read_fn(lib_.png, &context_, onRead);
        if (!readInfo(lib_.png, lib_.info))
            refuseDecoding(context_.reader, kFormat, context_.complaint);
        rowsStarted_ = false;
    }

    void startRows() {
        if (!expandRows(lib_.png, lib_.info))
            refuseDecoding(context_.reader, kFormat, context_.complaint);
        const int channels = png_get_channels(lib_.png, lib_.info);
        layout_.samplesPerPixel = channels;
        layout_.colour = channels >= 3;
        layout_.alpha = channels == 2 || channels == 4 ? channels - 1 : -1;
        layout_.sixteen = png_get_bit_depth(lib_.png, lib_.info) == 16;
        layout_.bigEndian = true;
        layout_.oneBit = facts_.oneBit;
        row_.resize(png_get_rowbytes(lib_.png, lib_.info));
        rowsStarted_ = true;
        if (interlaced_)
            decodeInterlaced();
    }

    void decodeRow() {
        if (!readRow(lib_.png, row_.data()))
            refuseDecoding(context_.reader, kFormat, context_.complaint);
    }

    // Each pass holds every pixel of a sub-grid; its rows are placed into the grey picture.
    void decodeInterlaced() {
        picture_ = ByteBuffer::uninitialised(width() * std::size_t(facts_.height));
        for (int pass = 0; pass < 7; ++pass) {
            const png_uint_32 columns = PNG_PASS_COLS(png_uint_32(facts_.width), pass);
            const png_uint_32 rows = PNG_PASS_ROWS(png_uint_32(facts_.height), pass);
            if (columns == 0 || rows == 0)
                continue;
            for (png_uint_32 r = 0; r < rows; ++r) {
                decodeRow();
                const std::size_t y = PNG_ROW_FROM_PASS_ROW(r, pass);
                std::uint8_t* first = picture_.data() + y * width() + PNG_PASS_START_COL(pass);
                greyOfSamples(row_.data(), layout_, columns, first,
                              std::size_t(1) << PNG_PASS_COL_SHIFT(pass));
            }
        }
    }

    PngContext context_;
    Libpng lib_;
    PictureFacts facts_;
    bool interlaced_ = false;
    bool rowsStarted_ = false;
    SampleLayout layout_;
    std::vector<std::uint8_t> row_;
    ByteBuffer picture_;
    std::int32_t rowsTaken_ = 0;
};

}  // namespace

std::unique_ptr<GreyRows> openPng(PictureFile file, std::uint64_t memoryLimit) {
    return std::make_unique<PngRows>(std::move(file), memoryLimit);
}

}  // namespace plotwick::platform::decode
