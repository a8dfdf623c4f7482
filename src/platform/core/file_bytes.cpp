#include "platform/core/file_bytes.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <system_error>

#include "platform/core/file_system_seam.h"
#include "platform/core/messages.h"

namespace plotwick::platform {

namespace {

// Room kept past the file's last byte so that a reader may pad a short final row without
// the vector moving (a move would copy the whole picture).
constexpr std::size_t kSlack = 16;

// The streams say only that an operation failed; the C library's errno, which the standard
// library's file streams set on every platform we build for, says why.
std::string reasonFromErrno(int error) {
    return messages::systemReason(
        std::error_code(error != 0 ? error : EIO, std::generic_category()));
}

}  // namespace

// Refuses anything but a regular file before opening it, so that a FIFO or a device never
// blocks or streams without end. The size is taken once; a file that shrinks while it is read
// gives what was there, and one that grows gives its first `size` bytes.
std::variant<std::vector<std::uint8_t>, std::string> readFileBytes(
    const std::filesystem::path& path) {
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    if (error || !std::filesystem::exists(status))
        return messages::fileCannotBeOpened(error ? messages::systemReason(error)
                                                  : messages::fileDoesNotExist());
    if (std::filesystem::is_directory(status))
        return messages::fileIsAFolder();
    if (!std::filesystem::is_regular_file(status))
        return messages::fileIsNotRegular();
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error)
        return messages::fileSizeUnreadable(messages::systemReason(error));
    if (size > std::uintmax_t(PTRDIFF_MAX) - kSlack)
        return messages::fileTooLargeForMemory();

    errno = 0;
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return messages::fileCannotBeOpened(reasonFromErrno(errno));

    std::vector<std::uint8_t> bytes;
    try {
        bytes.reserve(std::size_t(size) + kSlack);
        seam::adviseLargePages(bytes.data(), bytes.capacity());
        bytes.resize(std::size_t(size));
    } catch (const std::bad_alloc&) {
        return messages::fileNoMemory();
    }
    errno = 0;
    file.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
    const auto got = std::size_t(file.gcount());
    if (got < bytes.size()) {
        if (file.bad())
            return messages::fileCannotBeRead(reasonFromErrno(errno));
        bytes.resize(got);
    }
    return bytes;
}

}  // namespace plotwick::platform
