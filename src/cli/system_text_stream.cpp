#include "cli/system_text_stream.h"

#include <utility>

#include "platform/core/file_system_seam.h"

namespace plotwick::cli {

namespace {

// Names the system gives the encoding that needs no conversion.
bool isUtf8(const std::string& encoding) {
    return encoding.empty() || encoding == "UTF-8" || encoding == "utf8";
}

}  // namespace

SystemTextBuffer::SystemTextBuffer(std::function<void(std::string_view)> sink, std::string encoding)
    : sink_(std::move(sink)), encoding_(isUtf8(encoding) ? std::string() : std::move(encoding)) {}

std::streamsize SystemTextBuffer::xsputn(const char* text, std::streamsize size) {
    hand({text, std::size_t(size)});
    return size;
}

SystemTextBuffer::int_type SystemTextBuffer::overflow(int_type c) {
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        const char one = traits_type::to_char_type(c);
        hand({&one, 1});
    }
    return traits_type::not_eof(c);
}

void SystemTextBuffer::hand(std::string_view text) {
    if (encoding_.empty())
        sink_(text);
    else
        sink_(platform::seam::fromUtf8(text, encoding_));
}

std::ostream& standardOutputStream() {
    static SystemTextBuffer buffer(platform::seam::writeStandardOutput,
                                   platform::seam::localeEncoding());
    static std::ostream stream(&buffer);
    return stream;
}

std::ostream& standardErrorStream() {
    static SystemTextBuffer buffer(platform::seam::writeStandardError,
                                   platform::seam::localeEncoding());
    static std::ostream stream(&buffer);
    return stream;
}

}  // namespace plotwick::cli
