// libFuzzer entry point over one format's reading road, from a file on disk as the program
// reads it: the header, the facts, every row, a rewind and every row again. Whatever the
// bytes, the road must end in its rows or in EInvalidGraphic, within the memory allowed: a
// header that promises more is refused before the memory is taken. The format is chosen at
// build time (PLOTWICK_FUZZ_OPENER names the opener), so that each road has its own target
// and the bytes need not name it.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <variant>
#include <vector>

#include "platform/core/errors.h"
#include "platform/core/picture_file.h"
#include "platform/decode/format_decoders.h"

using namespace plotwick::platform;

namespace {

// Below the fuzzer's cap on a single allocation, so that only a decoder that takes more than
// it was allowed trips it.
constexpr std::uint64_t kMemoryAllowed = 16u << 20;
// An SVG's pitch: a document of a few centimetres is a few hundred pixels across.
[[maybe_unused]] constexpr double kPitch = 0.1;

const std::filesystem::path& scratchFile() {
    static const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                              ("plotwick-picture-fuzz-" + std::to_string(getpid()));
    return path;
}

// Removes the scratch file when an input is done, so that none is left behind.
struct RemovedAfterwards {
    ~RemovedAfterwards() {
        std::error_code ignored;
        std::filesystem::remove(scratchFile(), ignored);
    }
};

std::unique_ptr<GreyRows> open(PictureFile file) {
#if defined(PLOTWICK_FUZZ_SVG)
    return decode::openSvg(std::move(file), kPitch, kMemoryAllowed);
#else
    return decode::PLOTWICK_FUZZ_OPENER(std::move(file), kMemoryAllowed);
#endif
}

void readAll(GreyRows& rows, std::vector<std::uint8_t>& grey) {
    for (std::int32_t y = 0; y < rows.facts().height; ++y)
        rows.nextRowDown(grey);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const RemovedAfterwards removed;
    std::ofstream(scratchFile(), std::ios::binary)
        .write(reinterpret_cast<const char*>(data), std::streamsize(size));
    auto opened = PictureFile::open(scratchFile());
    if (!std::holds_alternative<PictureFile>(opened))
        return 0;
    try {
        const auto rows = open(std::move(std::get<PictureFile>(opened)));
        const PictureFacts& facts = rows->facts();
        if (facts.width <= 0 || facts.height <= 0)
            __builtin_trap();  // a picture of no size must have been refused
        std::vector<std::uint8_t> grey(std::size_t(facts.width));
        readAll(*rows, grey);
        rows->rewind();
        readAll(*rows, grey);
    } catch (const EInvalidGraphic&) {
    }
    return 0;
}
