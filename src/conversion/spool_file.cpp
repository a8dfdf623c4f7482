#include "conversion/spool_file.h"

namespace plotwick::conversion {

std::unique_ptr<platform::TemporaryFile> makeSpool() {
    return std::make_unique<platform::TemporaryFile>();
}

}  // namespace plotwick::conversion
