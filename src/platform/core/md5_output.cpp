#include "platform/core/md5_output.h"

#include <algorithm>

namespace plotwick::platform {

Md5::Md5() : state_{} {
    md5_init(&state_);
}

void Md5::add(std::string_view bytes) {
    md5_update(&state_, bytes.size(), reinterpret_cast<const std::uint8_t*>(bytes.data()));
}

std::array<std::uint8_t, 16> Md5::digest() const {
    // md5_digest resets its context; a copy keeps the running one.
    md5_ctx copy = state_;
    std::array<std::uint8_t, 16> out{};
    md5_digest(&copy, out.size(), out.data());
    return out;
}

std::string Md5::hexDigest() const {
    constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (const std::uint8_t byte : digest()) {
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 0xF];
    }
    return hex;
}

void Md5Output::write(std::string_view text) {
    // One call of the hash per block of the text, however many short records it holds, and a
    // block's worth of memory however long the text (one outline of a comb is hundreds of
    // megabytes). Every byte is stored and the store kept only where it is neither CR nor LF,
    // without a branch per byte: an append per character was a tenth of a large conversion.
    constexpr std::size_t kBlock = std::size_t(1) << 16;
    kept_.resize(std::min(text.size(), kBlock));
    for (std::size_t from = 0; from < text.size(); from += kBlock) {
        const std::string_view block = text.substr(from, kBlock);
        char* out = kept_.data();
        for (const char c : block) {
            *out = c;
            out += std::size_t(c != '\r' && c != '\n');
        }
        md5_.add(std::string_view(kept_.data(), std::size_t(out - kept_.data())));
    }
    output_.write(text);
}

}  // namespace plotwick::platform
