#pragma once

// A decoding library of the system opened when a picture of its format is read, rather than
// linked: a library linked is loaded, with everything it links, at every start of the
// programs, whatever they read. Opening it again once it is loaded costs a count and the
// look-ups, a few microseconds a picture.

#include <string_view>
#include <type_traits>

namespace plotwick::platform::decode {

class SystemLibrary {
  public:
    // Opens `fileName` ("libtiff.so.6"); refuses the picture of `format` where it cannot be.
    SystemLibrary(const char* fileName, std::string_view format);

    // A function of the library, as whatever type of function pointer it is given to.
    class Function {
      public:
        template <typename Pointer>
        requires std::is_function_v<std::remove_pointer_t<Pointer>>
        operator Pointer() const { return reinterpret_cast<Pointer>(address_); }

      private:
        friend SystemLibrary;
        explicit Function(void* address) : address_(address) {}
        void* address_;
    };

    // The function `name`, found in the library or in what it loaded; refuses the picture
    // where there is none. A struct of a library's functions thus names each once:
    //   decltype(&TIFFClose) close = library.find("TIFFClose");
    Function find(const char* name) const;

  private:
    void* library_;
    const char* fileName_;
    std::string_view format_;
};

}  // namespace plotwick::platform::decode
