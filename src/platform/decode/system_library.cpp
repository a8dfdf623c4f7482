#include "platform/decode/system_library.h"

#include "platform/core/messages.h"

namespace plotwick::platform::decode {

SystemLibrary::SystemLibrary(const char* fileName, std::string_view format)
    : library_(seam::openSystemLibrary(fileName)), fileName_(fileName), format_(format) {
    if (library_ == nullptr)
        refuse(messages::decodingLibraryMissing(format_, fileName_));
}

void* SystemLibrary::address(const char* name) const {
    void* found = seam::systemLibrarySymbol(library_, name);
    if (found == nullptr)
        refuse(messages::decodingLibraryMissing(format_, fileName_));
    return found;
}

}  // namespace plotwick::platform::decode
