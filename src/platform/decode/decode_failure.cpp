#include "platform/decode/decode_failure.h"

#include "platform/core/errors.h"
#include "platform/core/messages.h"

namespace plotwick::platform::decode {

void refuse(std::string reason) {
    throw EInvalidGraphic(reason);
}

void refuseDecoding(const FileReader& reader, std::string_view format, std::string_view detail) {
    if (!reader.failure().empty())
        refuse(reader.failure());
    if (reader.endReached())
        refuse(messages::pictureTruncated(format));
    refuse(messages::pictureDamaged(format, detail));
}

void checkSize(std::string_view format, std::uint64_t width, std::uint64_t height,
               std::uint64_t stateBytes, std::uint64_t memoryLimit) {
    if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide)
        refuse(messages::pictureSizeUnusable(format, width, height));
    const std::uint64_t needed = (width * height + 7) / 8 + stateBytes;
    if (needed > memoryLimit)
        refuse(messages::pictureNeedsTooMuchMemory(format, width, height, needed, memoryLimit));
}

}  // namespace plotwick::platform::decode
