#pragma once

// The temporary file a conversion keeps what waits in once it outgrows memory.

#include <memory>

#include "platform/core/temporary_file.h"

namespace plotwick::conversion {

// Made in this one place, where the system keeps unnamed temporary files. Throws
// platform::EInOutError when none can be made.
std::unique_ptr<platform::TemporaryFile> makeSpool();

}  // namespace plotwick::conversion
