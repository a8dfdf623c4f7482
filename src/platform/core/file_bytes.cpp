#include "platform/core/file_bytes.h"

#include <cstdint>
#include <new>

#include "platform/core/messages.h"
#include "platform/core/picture_file.h"

namespace plotwick::platform {

// Refuses anything but a regular file, so that a FIFO or a device never blocks or streams
// without end. The size is taken once, when the file is opened; one that grows gives its
// first `size` bytes, one that shrinks while it is read is refused.
std::variant<std::vector<std::uint8_t>, std::string> readFileBytes(
    const std::filesystem::path& path) {
    auto opened = PictureFile::open(path);
    if (auto* reason = std::get_if<std::string>(&opened))
        return std::move(*reason);
    const PictureFile& file = std::get<PictureFile>(opened);
    if (file.size() > std::uint64_t(PTRDIFF_MAX))
        return messages::fileTooLargeForMemory();
    try {
        return file.readHead(std::size_t(file.size()));
    } catch (const std::bad_alloc&) {
        return messages::fileNoMemory();
    }
}

}  // namespace plotwick::platform
