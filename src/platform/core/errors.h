#pragma once

// The errors our platform layer raises. Each carries the user's message as UTF-8 text; the
// application's default error box shows it as it stands.

#include <stdexcept>
#include <string>

namespace plotwick::platform {

// Base of every error that a command may end with and the default error box reports.
class Exception : public std::runtime_error {
  public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
};

// A text that is not a number of the kind asked for.
class EConvertError : public Exception {
  public:
    using Exception::Exception;
};

// A write to, or the close of, an output file that failed after the file was created.
class EInOutError : public Exception {
  public:
    using Exception::Exception;
};

// A picture file that cannot be read.
class EInvalidGraphic : public Exception {
  public:
    using Exception::Exception;
};

// A settings file that cannot be written.
class EIniFileException : public Exception {
  public:
    using Exception::Exception;
};

}  // namespace plotwick::platform
