#include "platform/core/bmp_file_rows.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <span>
#include <string>
#include <utility>

#include "platform/core/byte_buffer.h"
#include "platform/core/errors.h"
#include "platform/core/messages.h"
#include "platform/core/picture_file.h"

namespace plotwick::platform {

namespace {

class BmpFileRows final : public PictureRows {
  public:
    BmpFileRows(PictureFile file, const BmpFormat& format, const std::array<Colour, 2>& palette,
                std::size_t chunkBytes)
        : file_(std::move(file)),
          width_(format.width),
          height_(format.height),
          palette_(palette),
          stride_(std::size_t(format.stride)),
          pixelOffset_(format.pixelOffset),
          pixelEnd_(pixelArrayEnd(format, file_.size())),
          topDown_(format.topDown),
          rowsPerChunk_(std::int64_t(
              std::clamp<std::uint64_t>(chunkBytes / stride_, 1, std::uint64_t(height_)))),
          buffer_(ByteBuffer::uninitialised(std::size_t(rowsPerChunk_) * stride_)) {}

    std::int32_t width() const override { return width_; }
    std::int32_t height() const override { return height_; }
    const std::array<Colour, 2>& palette() const override { return palette_; }

    std::span<const std::uint8_t> nextRowUp() override {
        // The bottom row is stored first in a bottom-up file and last in a top-down one.
        const std::int64_t stored = topDown_ ? std::int64_t(height_) - 1 - rowsRead_ : rowsRead_;
        ++rowsRead_;
        if (stored < first_ || stored >= first_ + count_)
            load(stored);
        return {buffer_.data() + std::size_t(stored - first_) * stride_, stride_};
    }

  private:
    // Reads the chunk of stored rows that holds `stored` and the rows to be taken after it:
    // the ones above it in the file for bottom-up storage, below it for top-down.
    void load(std::int64_t stored) {
        const std::int64_t first =
            topDown_ ? std::max<std::int64_t>(0, stored - rowsPerChunk_ + 1) : stored;
        const std::int64_t count =
            topDown_ ? stored - first + 1 : std::min<std::int64_t>(rowsPerChunk_, height_ - stored);
        const std::uint64_t offset = pixelOffset_ + std::uint64_t(first) * stride_;
        const std::size_t wanted = std::size_t(count) * stride_;
        // Only the last stored row may lack its padding in the file; it reads as zero bits.
        const std::size_t inFile = std::size_t(std::min<std::uint64_t>(wanted, pixelEnd_ - offset));
        const std::string why = file_.readExactly(offset, std::span(buffer_.data(), inFile));
        if (!why.empty())
            throw EInvalidGraphic(why);
        std::fill(buffer_.data() + inFile, buffer_.data() + wanted, std::uint8_t(0));
        first_ = first;
        count_ = count;
        // Backwards through a file the system's own read-ahead does not follow.
        if (topDown_ && first > 0) {
            const std::int64_t before = std::max<std::int64_t>(0, first - rowsPerChunk_);
            file_.adviseWillRead(pixelOffset_ + std::uint64_t(before) * stride_,
                                 std::uint64_t(first - before) * stride_);
        }
    }

    PictureFile file_;
    std::int32_t width_;
    std::int32_t height_;
    std::array<Colour, 2> palette_;
    std::size_t stride_;
    std::uint64_t pixelOffset_;
    std::uint64_t pixelEnd_;
    bool topDown_;
    std::int64_t rowsPerChunk_;
    ByteBuffer buffer_;
    std::int64_t rowsRead_ = 0;
    // The stored rows the buffer holds: [first_, first_ + count_), in the file's order.
    std::int64_t first_ = 0;
    std::int64_t count_ = 0;
};

}  // namespace

BmpRowsResult openBmpRows(const std::filesystem::path& path, std::size_t chunkBytes) {
    auto opened = openBmpFile(path);
    if (auto* error = std::get_if<BmpError>(&opened))
        return std::move(*error);
    auto& [file, headBytes, format] = std::get<OpenedBmpFile>(opened);
    BmpRowsFile result{format, nullptr};
    if (result.format.isUncompressedMono()) {
        // The buffer holds at least one row, and a row is in the file (the headers were
        // checked against its size): no header can ask for more memory than the file takes.
        try {
            result.rows = std::make_unique<BmpFileRows>(
                std::move(file), result.format, monoPalette(headBytes, result.format), chunkBytes);
        } catch (const std::bad_alloc&) {
            return BmpError{BmpError::Tag::tooLarge, messages::fileNoMemory()};
        }
    }
    return result;
}

}  // namespace plotwick::platform
