#pragma once

// A decoding library of the system opened when a picture of its format is read, rather than
// linked: a library linked is loaded, with everything it links, at every start of the
// programs, whatever they read. Opening it again once it is loaded costs a count and the
// look-ups, a few microseconds a picture.

#include <string_view>

#include "platform/core/file_system_seam.h"
#include "platform/decode/decode_failure.h"

namespace plotwick::platform::decode {

class SystemLibrary {
  public:
    // Opens `fileName` ("libtiff.so.6"); refuses the picture of `format` where it cannot be.
    SystemLibrary(const char* fileName, std::string_view format);

    // Sets `function` to the library's function `name`, found in it or in what it loaded;
    // refuses the picture where there is none.
    template <typename Function>
    void lookUp(const char* name, Function& function) const {
        function = reinterpret_cast<Function>(address(name));
    }

  private:
    void* address(const char* name) const;

    void* library_;
    const char* fileName_;
    std::string_view format_;
};

}  // namespace plotwick::platform::decode
