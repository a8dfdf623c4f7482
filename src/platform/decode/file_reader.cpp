#include "platform/decode/file_reader.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace plotwick::platform::decode {

namespace {

// Large enough that a library's small reads cost nothing, small enough to stay in cache.
constexpr std::size_t kBufferBytes = 64 * 1024;

}  // namespace

FileReader::FileReader(PictureFile file) : file_(std::move(file)), buffer_(kBufferBytes) {}

std::size_t FileReader::read(std::span<std::uint8_t> into) {
    std::size_t done = 0;
    while (done < into.size()) {
        const bool buffered = position_ >= bufferStart_ && position_ < bufferStart_ + bufferSize_;
        if (!buffered && !fill())
            break;
        const std::size_t at = std::size_t(position_ - bufferStart_);
        const std::size_t count = std::min(into.size() - done, bufferSize_ - at);
        std::memcpy(into.data() + done, buffer_.data() + at, count);
        done += count;
        position_ += count;
    }
    return done;
}

std::size_t FileReader::readAvailable(std::span<std::uint8_t> into) {
    const bool endedBefore = endReached_;
    const std::size_t got = read(into);
    if (got > 0)
        endReached_ = endedBefore;
    return got;
}

void FileReader::seek(std::uint64_t offset) {
    position_ = std::min(offset, file_.size());
}

void FileReader::restart() {
    seek(0);
    endReached_ = false;
    failure_.clear();
}

bool FileReader::fill() {
    if (!failure_.empty())
        return false;
    if (position_ >= file_.size()) {
        endReached_ = true;
        return false;
    }
    const std::size_t count =
        std::size_t(std::min<std::uint64_t>(buffer_.size(), file_.size() - position_));
    std::string why = file_.readExactly(position_, std::span(buffer_.data(), count));
    if (!why.empty()) {
        failure_ = std::move(why);
        bufferSize_ = 0;
        return false;
    }
    bufferStart_ = position_;
    bufferSize_ = count;
    return true;
}

}  // namespace plotwick::platform::decode
