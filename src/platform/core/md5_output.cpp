#include "platform/core/md5_output.h"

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

// Whether any of the eight bytes of `word` is a CR or an LF: a byte equal to one of them is
// zero after the exclusive or, and (v - 1) & ~v sets the high bit of a byte that was zero
// (and never when no byte was).
bool holdsLineEnd(std::uint64_t word) {
    constexpr std::uint64_t kOnes = 0x0101'0101'0101'0101;
    constexpr std::uint64_t kHighs = 0x8080'8080'8080'8080;
    const auto zeroByte = [](std::uint64_t v) { return (v - kOnes) & ~v & kHighs; };
    return (zeroByte(word ^ (kOnes * '\r')) | zeroByte(word ^ (kOnes * '\n'))) != 0;
}

// Stores every byte of `text` at `out` but CR and LF; returns the end.
char* withoutLineEnds(std::string_view text, char* out) {
    const char* in = text.data();
    const char* const end = in + text.size();
    const auto keep = [&](const char* stop) {
        for (; in < stop; ++in) {
            *out = *in;
            out += *in != '\r' && *in != '\n';
        }
    };
    // Records are short, but most runs of eight bytes between their ends pass in one move.
    while (end - in >= 8) {
        std::uint64_t word;
        std::memcpy(&word, in, sizeof word);
        if (holdsLineEnd(word)) {
            keep(in + 8);
        } else {
            std::memcpy(out, &word, sizeof word);
            in += 8;
            out += 8;
        }
    }
    keep(end);
    return out;
}

}  // namespace

void Md5Output::write(std::string_view text) {
    // One pass and one call of the hash per text, however many short records it holds.
    if (kept_.size() < text.size())
        kept_.resize(text.size());
    const char* end = withoutLineEnds(text, kept_.data());
    md5_.add(std::string_view(kept_.data(), std::size_t(end - kept_.data())));
    output_.write(text);
}

}  // namespace plotwick::platform
