#pragma once

// The temporary file a conversion keeps what waits in once it outgrows memory.

#include <filesystem>
#include <memory>

#include "platform/core/temporary_file.h"

namespace plotwick::conversion {

// Made in this one place, without a name, in `folder`: the one the edge chose for the output
// (platform::spoolFolderFor), or where the system keeps scratch files when it is empty.
// Throws platform::EInOutError, naming the folder, when none can be made.
std::unique_ptr<platform::TemporaryFile> makeSpool(const std::filesystem::path& folder = {});

}  // namespace plotwick::conversion
