#pragma once

// What the converter prints, handed to the system as it is given: each piece a stream writes
// at once (one line of an error, the help text) goes on in one system call, so that the
// lines of converters running side by side never interleave, and in the encoding of the
// user's locale where that is not UTF-8 (an EUC-JP terminal reads its own bytes).

#include <functional>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>

namespace plotwick::cli {

class SystemTextBuffer final : public std::streambuf {
  public:
    // Each piece goes to `sink` in one call, in `encoding` (empty or "UTF-8": as it is).
    SystemTextBuffer(std::function<void(std::string_view)> sink, std::string encoding);

  protected:
    std::streamsize xsputn(const char* text, std::streamsize size) override;
    int_type overflow(int_type c) override;

  private:
    void hand(std::string_view text);

    std::function<void(std::string_view)> sink_;
    std::string encoding_;
};

// The two streams of the process, in the locale's encoding.
std::ostream& standardOutputStream();
std::ostream& standardErrorStream();

}  // namespace plotwick::cli
