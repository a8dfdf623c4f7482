#include "platform/core/file_bytes.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <system_error>

#include "platform/core/file_system_seam.h"

namespace plotwick::platform {

namespace {

// Room kept past the file's last byte so that a reader may pad a short final row without
// the vector moving (a move would copy the whole picture).
constexpr std::size_t kSlack = 16;

// The streams say only that an operation failed; the C library's errno, which the standard
// library's file streams set on every platform we build for, says why.
std::string reasonFromErrno(int error) {
    return error != 0 ? std::string(std::strerror(error)) : std::string("unknown error");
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
        return "the file cannot be opened (" +
               (error ? error.message() : std::string("it does not exist")) + ")";
    if (std::filesystem::is_directory(status))
        return std::string("it is a folder, not a file");
    if (!std::filesystem::is_regular_file(status))
        return std::string("it is not a regular file");
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error)
        return "the file's size cannot be read (" + error.message() + ")";
    if (size > std::uintmax_t(PTRDIFF_MAX) - kSlack)
        return std::string("the file is too large to be read into memory");

    errno = 0;
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return "the file cannot be opened (" + reasonFromErrno(errno) + ")";

    std::vector<std::uint8_t> bytes;
    try {
        bytes.reserve(std::size_t(size) + kSlack);
        seam::adviseLargePages(bytes.data(), bytes.capacity());
        bytes.resize(std::size_t(size));
    } catch (const std::bad_alloc&) {
        return std::string("there is not enough memory to read the file");
    }
    errno = 0;
    file.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
    const auto got = std::size_t(file.gcount());
    if (got < bytes.size()) {
        if (file.bad())
            return "the file cannot be read (" + reasonFromErrno(errno) + ")";
        bytes.resize(got);
    }
    return bytes;
}

}  // namespace plotwick::platform
