#include "platform/core/temporary_file.h"

#include "platform/core/errors.h"

namespace plotwick::platform {

namespace {

// The user's words for the two ways a temporary file fails. They reach the user as the
// reason a conversion stopped.
constexpr const char* kCannotCreate = "一時ファイルを作成できません";
constexpr const char* kCannotUse = "一時ファイルに書き込めません (ディスクの空きが足りない可能性があります)";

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
        throw EInOutError(kCannotCreate);
}

std::uint64_t TemporaryFile::append(std::string_view bytes) {
    if (!atEnd_) {
        if (std::fseek(file_.get(), 0, SEEK_END) != 0)
            throw EInOutError(kCannotUse);
        atEnd_ = true;
    }
    const std::uint64_t offset = size_;
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_.get()) != bytes.size())
        throw EInOutError(kCannotUse);
    size_ += bytes.size();
    return offset;
}

void TemporaryFile::readAt(std::uint64_t offset, std::size_t length, std::string& out) {
    atEnd_ = false;
    if (std::fflush(file_.get()) != 0 || !seekTo(file_.get(), offset))
        throw EInOutError(kCannotUse);
    const std::size_t start = out.size();
    out.resize(start + length);
    if (std::fread(out.data() + start, 1, length, file_.get()) != length)
        throw EInOutError(kCannotUse);
}

}  // namespace plotwick::platform
