// libFuzzer entry point over the reading of a BMP file from disk: the headers read first and
// checked against the file's size, then the rows streamed through a small buffer (forwards or
// backwards in chunks), and the whole-picture load of the window. Any bytes must give exactly
// what the reader of bytes in memory gives: the same refusal, or the same format and the same
// rows. The input's length chooses the chunk size, so that chunk edges fall everywhere while
// the seeds stay whole BMP files.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "platform/core/bmp_file_rows.h"
#include "platform/core/bmp_reader.h"
#include "support/one_bit_rows.h"

using namespace plotwick::platform;
using plotwick::testsupport::rowsBottomUp;

namespace {

const std::filesystem::path& scratchFile() {
    static const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("plotwick-rows-fuzz-" + std::to_string(getpid()));
    return path;
}

// Removes the scratch file when an input is done, so that none is left behind.
struct RemovedAfterwards {
    ~RemovedAfterwards() {
        std::error_code ignored;
        std::filesystem::remove(scratchFile(), ignored);
    }
};

bool sameFormat(const BmpFormat& a, const BmpFormat& b) {
    return a.width == b.width && a.height == b.height && a.topDown == b.topDown &&
           a.bitCount == b.bitCount && a.compression == b.compression &&
           a.pixelOffset == b.pixelOffset && a.paletteEntries == b.paletteEntries &&
           a.stride == b.stride;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::size_t chunkBytes = std::size_t(std::uint32_t(size) * 2654435761u % 769) + 1;
    const std::vector<std::uint8_t> bytes(data, data + size);
    const RemovedAfterwards removed;
    std::ofstream(scratchFile(), std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));

    const auto inMemory = readBmp(bytes);
    auto streamed = openBmpRows(scratchFile(), chunkBytes);
    const auto whole = loadBmpFile(scratchFile());
    if (const auto* error = std::get_if<BmpError>(&inMemory)) {
        const auto* streamedError = std::get_if<BmpError>(&streamed);
        const auto* wholeError = std::get_if<BmpError>(&whole);
        if (!streamedError || !wholeError || streamedError->message != error->message ||
            wholeError->message != error->message)
            __builtin_trap();
        return 0;
    }
    const auto& picture = std::get<BmpPicture>(inMemory);
    auto* file = std::get_if<BmpRowsFile>(&streamed);
    const auto* loaded = std::get_if<BmpPicture>(&whole);
    if (!file || !loaded || !sameFormat(file->format, picture.format) ||
        !sameFormat(loaded->format, picture.format) ||
        (file->rows != nullptr) != picture.mono.has_value() ||
        loaded->mono.has_value() != picture.mono.has_value())
        __builtin_trap();
    if (!picture.mono)
        return 0;
    MonoBitmapRows reference(*picture.mono);
    MonoBitmapRows loadedRows(*loaded->mono);
    const auto expected = rowsBottomUp(reference);
    if (file->rows->palette() != picture.mono->palette() || rowsBottomUp(*file->rows) != expected ||
        rowsBottomUp(loadedRows) != expected)
        __builtin_trap();
    return 0;
}
