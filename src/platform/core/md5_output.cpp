#include "platform/core/md5_output.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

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

namespace {

constexpr std::uint64_t kOnes = 0x0101'0101'0101'0101;

// The high bit of each byte of `word` that is a CR or an LF, and perhaps of bytes above the
// lowest such one: a byte equal to either is zero after the exclusive or, and (v - 1) & ~v
// sets the high bit of a zero byte; the borrow can mark bytes above it, never one below.
std::uint64_t lineEndBits(std::uint64_t word) {
    constexpr std::uint64_t kHighs = kOnes * 0x80;
    const auto zeroBytes = [](std::uint64_t v) { return (v - kOnes) & ~v & kHighs; };
    return zeroBytes(word ^ (kOnes * '\r')) | zeroBytes(word ^ (kOnes * '\n'));
}

// Stores every byte of `text` at `out` but CR and LF and returns the end; `out` has room for
// all of `text` and lies apart from it.
char* withoutLineEnds(std::string_view text, char* out) {
    const char* in = text.data();
    const char* const end = in + text.size();
    if constexpr (std::endian::native == std::endian::little) {
        // Eight bytes at a time: all of them up to the first line end among them, which is
        // skipped. The whole word is stored, and what follows the kept bytes is overwritten
        // by the next.
        while (end - in >= 8) {
            std::uint64_t word;
            std::memcpy(&word, in, sizeof word);
            std::memcpy(out, &word, sizeof word);
            const std::uint64_t bits = lineEndBits(word);
            if (bits == 0) {
                in += 8;
                out += 8;
                continue;
            }
            const auto kept = std::size_t(std::countr_zero(bits) / 8);
            in += kept + 1;
            out += kept;
            if (in < end && *in == '\n')  // the LF of a CR LF, in the same step
                ++in;
        }
    }
    for (; in < end; ++in) {
        *out = *in;
        out += *in != '\r' && *in != '\n';
    }
    return out;
}

}  // namespace

void Md5Output::write(std::string_view text) {
    // One call of the hash per block of the text, however many short records it holds, and a
    // block's worth of memory however long the text (one outline of a comb is hundreds of
    // megabytes).
    constexpr std::size_t kBlock = std::size_t(1) << 16;
    if (kept_.size() < std::min(text.size(), kBlock))
        kept_.resize(std::min(text.size(), kBlock));
    for (std::size_t from = 0; from < text.size(); from += kBlock) {
        const char* end = withoutLineEnds(text.substr(from, kBlock), kept_.data());
        md5_.add(std::string_view(kept_.data(), std::size_t(end - kept_.data())));
    }
    output_.write(text);
}

}  // namespace plotwick::platform
