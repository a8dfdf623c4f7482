// JPEG through libjpeg, a row at a time. A progressive picture's decoder holds every
// coefficient of the picture until its last scan is read, which its memory estimate counts;
// libjpeg is also told the memory it may use, so that it fails rather than exceeds it.

// jpeglib.h needs size_t and FILE declared before it.
#include <csetjmp>
#include <cstddef>
#include <cstdio>

#include <jerror.h>
#include <jpeglib.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/core/messages.h"
#include "platform/decode/decode_failure.h"
#include "platform/decode/file_reader.h"
#include "platform/decode/format_decoders.h"
#include "platform/decode/grey_levels.h"

namespace plotwick::platform::decode {

namespace {

constexpr const char* kFormat = "JPEG";
constexpr std::size_t kSourceBytes = 64 * 1024;

// What libjpeg's callbacks reach: the error manager first, so that the library's pointer to
// it is a pointer to the whole.
struct JpegContext {
    jpeg_error_mgr errors{};
    jpeg_source_mgr source{};
    std::jmp_buf jump{};
    FileReader* reader = nullptr;
    std::vector<JOCTET> buffer = std::vector<JOCTET>(kSourceBytes);
    char complaint[JMSG_LENGTH_MAX] = {};
};

JpegContext& contextOf(j_common_ptr info) {
    return *reinterpret_cast<JpegContext*>(info->err);
}

void onError(j_common_ptr info) {
    JpegContext& context = contextOf(info);
    (*info->err->format_message)(info, context.complaint);
    std::longjmp(context.jump, 1);
}

// Damage that libjpeg would only warn of and paint over in grey: a picture read that way is
// not the picture the file was meant to hold.
void onMessage(j_common_ptr info, int level) {
    if (level >= 0)
        return;
    switch (info->err->msg_code) {
        case JWRN_HUFF_BAD_CODE:
        case JWRN_JPEG_EOF:
        case JWRN_MUST_RESYNC:
        case JWRN_HIT_MARKER:
        case JWRN_NOT_SEQUENTIAL:
            onError(info);
            break;
        default:
            break;
    }
}

void initSource(j_decompress_ptr) {}
void termSource(j_decompress_ptr) {}

boolean fillBuffer(j_decompress_ptr info) {
    JpegContext& context = contextOf(reinterpret_cast<j_common_ptr>(info));
    const std::size_t got = context.reader->readAvailable(context.buffer);
    if (got == 0)
        ERREXIT(info, JERR_INPUT_EOF);
    context.source.next_input_byte = context.buffer.data();
    context.source.bytes_in_buffer = got;
    return TRUE;
}

void skipInput(j_decompress_ptr info, long count) {
    JpegContext& context = contextOf(reinterpret_cast<j_common_ptr>(info));
    while (count > 0) {
        if (context.source.bytes_in_buffer == 0)
            fillBuffer(info);
        const std::size_t step = std::min(std::size_t(count), context.source.bytes_in_buffer);
        context.source.next_input_byte += step;
        context.source.bytes_in_buffer -= step;
        count -= long(step);
    }
}

// The calls into libjpeg, each behind its own jump target: libjpeg leaves a failing call by
// the error manager's longjmp, which must not cross a frame with anything to destroy.
bool readHeader(JpegContext& context, jpeg_decompress_struct& info) {
    if (setjmp(context.jump))
        return false;
    jpeg_read_header(&info, TRUE);
    return true;
}

bool startDecompress(JpegContext& context, jpeg_decompress_struct& info) {
    if (setjmp(context.jump))
        return false;
    jpeg_start_decompress(&info);
    return true;
}

bool readScanline(JpegContext& context, jpeg_decompress_struct& info, JSAMPROW row) {
    if (setjmp(context.jump))
        return false;
    JSAMPROW rows[1] = {row};
    return jpeg_read_scanlines(&info, rows, 1) == 1;
}

bool create(JpegContext& context, jpeg_decompress_struct& info) {
    if (setjmp(context.jump))
        return false;
    jpeg_create_decompress(&info);
    return true;
}

// libjpeg's decompressor, destroyed with whatever holds it, even a half-built reader.
struct Libjpeg {
    jpeg_decompress_struct info{};
    bool created = false;
    Libjpeg() = default;
    Libjpeg(const Libjpeg&) = delete;
    Libjpeg& operator=(const Libjpeg&) = delete;
    ~Libjpeg() { reset(); }
    void reset() {
        if (created)
            jpeg_destroy_decompress(&info);
        info = {};
        created = false;
    }
};

class JpegRows final : public GreyRows {
  public:
    JpegRows(PictureFile file, std::uint64_t memoryLimit)
        : reader_(std::move(file)), memoryLimit_(memoryLimit) {
        context_.reader = &reader_;
        start();
        const std::uint64_t width = info_.image_width;
        const std::uint64_t height = info_.image_height;
        const std::uint64_t components = std::uint64_t(info_.num_components);
        // A progressive picture's coefficients, two bytes a sample of each component; else
        // the rows of one band of blocks, with room for the library's own buffers.
        const std::uint64_t state = jpeg_has_multiple_scans(&info_)
                                        ? 2 * width * height * components + width * 64
                                        : width * 64 * (components + 1);
        checkSize(kFormat, width, height, state, memoryLimit);
        facts_.width = std::int32_t(width);
        facts_.height = std::int32_t(height);
        facts_.format = kFormat;
        facts_.bitsPerPixel = 8 * info_.num_components;
        facts_.samples = info_.num_components == 1 ? PixelSamples::grey : PixelSamples::colour;
        if (info_.saw_JFIF_marker && info_.X_density != 0 && info_.Y_density != 0) {
            const double perInch = info_.density_unit == 1   ? 1.0
                                   : info_.density_unit == 2 ? 2.54
                                                             : 0.0;
            facts_.xDpi = info_.X_density * perInch;
            facts_.yDpi = info_.Y_density * perInch;
        }
    }

    const PictureFacts& facts() const override { return facts_; }

    void nextRowDown(std::span<std::uint8_t> grey) override {
        if (!started_)
            startRows();
        if (!readScanline(context_, info_, row_.data()))
            refuseDecoding(reader_, kFormat, context_.complaint);
        const std::size_t width = std::size_t(facts_.width);
        const JSAMPLE* s = row_.data();
        switch (info_.out_color_space) {
            case JCS_GRAYSCALE:
                std::memcpy(grey.data(), s, width);
                break;
            case JCS_CMYK:
                for (std::size_t x = 0; x < width; ++x, s += 4)
                    grey[x] = greyOfCmyk(s[0], s[1], s[2], s[3]);
                break;
            default:
                for (std::size_t x = 0; x < width; ++x, s += 3)
                    grey[x] = lumaOf(s[0], s[1], s[2]);
                break;
        }
    }

    void rewind() override {
        lib_.reset();
        reader_.restart();
        start();
    }

  private:
    void start() {
        info_.err = jpeg_std_error(&context_.errors);
        context_.errors.error_exit = onError;
        context_.errors.emit_message = onMessage;
        if (!create(context_, info_))
            refuse(messages::fileNoMemory());
        lib_.created = true;
        context_.source.init_source = initSource;
        context_.source.fill_input_buffer = fillBuffer;
        context_.source.skip_input_data = skipInput;
        context_.source.resync_to_restart = jpeg_resync_to_restart;
        context_.source.term_source = termSource;
        context_.source.bytes_in_buffer = 0;
        context_.source.next_input_byte = nullptr;
        info_.src = &context_.source;
        if (!readHeader(context_, info_))
            refuseDecoding(reader_, kFormat, context_.complaint);
        started_ = false;
    }

    void startRows() {
        switch (info_.jpeg_color_space) {
            case JCS_GRAYSCALE:
                info_.out_color_space = JCS_GRAYSCALE;
                break;
            case JCS_CMYK:
            case JCS_YCCK:
                info_.out_color_space = JCS_CMYK;
                break;
            default:
                info_.out_color_space = JCS_RGB;
                break;
        }
        info_.mem->max_memory_to_use = long(std::min<std::uint64_t>(memoryLimit_, 1ull << 62));
        if (!startDecompress(context_, info_))
            refuseDecoding(reader_, kFormat, context_.complaint);
        row_.resize(std::size_t(info_.output_width) * std::size_t(info_.output_components));
        started_ = true;
    }

    // Ink to light by the convention of the files libjpeg reads: a file with Adobe's marker
    // stores each ink inverted (255 for none), one without it stores the ink itself.
    std::uint8_t greyOfCmyk(unsigned c, unsigned m, unsigned y, unsigned k) const {
        if (!info_.saw_Adobe_marker) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        const auto light = [k](unsigned ink) { return (ink * k + 127) / 255; };
        return lumaOf(light(c), light(m), light(y));
    }

    FileReader reader_;
    std::uint64_t memoryLimit_;
    JpegContext context_;
    Libjpeg lib_;
    jpeg_decompress_struct& info_ = lib_.info;
    PictureFacts facts_;
    bool started_ = false;
    std::vector<JSAMPLE> row_;
};

}  // namespace

std::unique_ptr<GreyRows> openJpeg(PictureFile file, std::uint64_t memoryLimit) {
    return std::make_unique<JpegRows>(std::move(file), memoryLimit);
}

}  // namespace plotwick::platform::decode
