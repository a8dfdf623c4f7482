// libFuzzer entry point over the metafile header checks: any bytes must give a size within
// the stated bounds or a reason, never a fault or a read past the bytes.

#include <cstddef>
#include <cstdint>
#include <span>
#include <variant>

#include "platform/core/metafile_header.h"

using namespace plotwick::platform;

namespace {

void check(const MetafileHeaderResult& result) {
    if (const auto* size = std::get_if<MetafileSize>(&result)) {
        if (size->width < 0 || size->height < 0 || size->width > (1 << 30) ||
            size->height > (1 << 30))
            __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    check(readEmfHeader(bytes));
    check(readWmfHeader(bytes));
    return 0;
}
