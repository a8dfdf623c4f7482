#pragma once

// Where written text goes. The Gerber writers and the settings file write to this; the
// commit of a file (file_commit.h) gives them one, and tests give them one that keeps the
// text or fails half-way.

#include <string_view>

namespace plotwick::platform {

class TextOutput {
  public:
    virtual ~TextOutput() = default;
    // Throws EInOutError when the text cannot be written.
    virtual void write(std::string_view text) = 0;
};

}  // namespace plotwick::platform
