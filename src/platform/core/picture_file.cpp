#include "platform/core/picture_file.h"

#include <algorithm>
#include <system_error>
#include <utility>

#include "platform/core/messages.h"

namespace plotwick::platform {

std::variant<PictureFile, std::string> PictureFile::open(const std::filesystem::path& path) {
    seam::Handle handle;
    seam::ReadableFile file;
    if (const std::error_code error = seam::openForReading(path, handle, file))
        return messages::fileCannotBeOpened(messages::systemReason(error));
    switch (file.kind) {
        case seam::ReadableKind::directory:
            return messages::fileIsAFolder();
        case seam::ReadableKind::special:
            return messages::fileIsNotRegular();
        case seam::ReadableKind::regular:
            break;
    }
    return PictureFile(std::move(handle), file.size);
}

std::variant<std::vector<std::uint8_t>, std::string> PictureFile::readHead(
    std::size_t count) const {
    std::vector<std::uint8_t> head(std::size_t(std::min<std::uint64_t>(count, size_)));
    std::string why = readExactly(0, head);
    if (!why.empty())
        return why;
    return head;
}

std::string PictureFile::readExactly(std::uint64_t offset, std::span<std::uint8_t> into) const {
    std::size_t got = 0;
    if (const std::error_code error = seam::readAt(handle_, offset, into.data(), into.size(), got))
        return messages::fileCannotBeRead(messages::systemReason(error));
    if (got < into.size())
        return messages::fileShrankWhileRead(size_);
    return {};
}

void PictureFile::adviseWillRead(std::uint64_t offset, std::uint64_t count) const {
    seam::adviseWillRead(handle_, offset, count);
}

}  // namespace plotwick::platform
