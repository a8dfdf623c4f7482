#include "platform/core/temporary_file.h"

#include "platform/core/errors.h"
#include "platform/core/messages.h"

namespace plotwick::platform {

namespace {

// std::fseek takes a long, which is 32 bits on some systems; the spools of a large picture
// exceed 2 GB, so the position goes in steps that a long always holds.
bool seekTo(std::FILE* file, std::uint64_t offset) {
    constexpr std::uint64_t kStep = 1u << 30;
    if (std::fseek(file, 0, SEEK_SET) != 0)
        return false;
    while (offset > 0) {
        const std::uint64_t step = offset < kStep ? offset : kStep;
        if (std::fseek(file, long(step), SEEK_CUR) != 0)
            return false;
        offset -= step;
    }
    return true;
}

}  // namespace

TemporaryFile::TemporaryFile() : file_(std::tmpfile()) {
    if (!file_)
        throw EInOutError(messages::temporaryFileCannotBeCreated());
}

std::uint64_t TemporaryFile::append(std::string_view bytes) {
    if (!atEnd_) {
        if (std::fseek(file_.get(), 0, SEEK_END) != 0)
            throw EInOutError(messages::temporaryFileCannotBeUsed());
        atEnd_ = true;
    }
    const std::uint64_t offset = size_;
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_.get()) != bytes.size())
        throw EInOutError(messages::temporaryFileCannotBeUsed());
    size_ += bytes.size();
    return offset;
}

void TemporaryFile::readAt(std::uint64_t offset, std::size_t length, std::string& out) {
    atEnd_ = false;
    if (std::fflush(file_.get()) != 0 || !seekTo(file_.get(), offset))
        throw EInOutError(messages::temporaryFileCannotBeUsed());
    const std::size_t start = out.size();
    out.resize(start + length);
    if (std::fread(out.data() + start, 1, length, file_.get()) != length)
        throw EInOutError(messages::temporaryFileCannotBeUsed());
}

}  // namespace plotwick::platform
