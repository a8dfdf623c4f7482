#pragma once

// The MD5 signature a Gerber file carries of itself, taken while the file is written: an
// output that hands every text on to another and hashes it on the way, without the CR and
// LF bytes, which a move between systems may change without changing the file's meaning.

#include <nettle/md5.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/text_file.h"

namespace plotwick::platform {

// MD5 of a stream of bytes.
class Md5 {
  public:
    Md5();
    void add(std::string_view bytes);
    // The 128 bits so far as 32 lower-case hexadecimal digits; the bytes added stay counted.
    std::string hexDigest() const;
    std::array<std::uint8_t, 16> digest() const;

  private:
    md5_ctx state_;
};

class Md5Output : public TextOutput {
  public:
    explicit Md5Output(TextOutput& output) : output_(output) {}
    void write(std::string_view text) override;
    // The signature of what has passed, CR and LF left out.
    std::string hexDigest() const { return md5_.hexDigest(); }

  private:
    TextOutput& output_;
    Md5 md5_;
    std::string kept_;  // room for the text being written without its CR and LF
};

}  // namespace plotwick::platform
