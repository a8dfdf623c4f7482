/*
 * Opens a system library by file name through the seam and looks up its functions by name,
 * refusing the picture with the same missing-library message whether the library or any one
 * function is absent.
 */
#include "platform/decode/system_library.h"

#include "platform/core/file_system_seam.h"
#include "platform/core/messages.h"
#include "platform/decode/decode_failure.h"

namespace plotwick::platform::decode {

SystemLibrary::SystemLibrary(const char* fileName, std::string_view format)
    : library_(seam::openSystemLibrary(fileName)), fileName_(fileName), format_(format) {
    if (library_ == nullptr)
        refuse(messages::decodingLibraryMissing(format_, fileName_));
}

SystemLibrary::Function SystemLibrary::find(const char* name) const {
    void* found = seam::systemLibrarySymbol(library_, name);
    if (found == nullptr)
        refuse(messages::decodingLibraryMissing(format_, fileName_));
    // The address stays untyped until it is assigned, when Function's conversion casts it to the
    // declared pointer type.
    return Function(found);
}

}  // namespace plotwick::platform::decode
