#include "conversion/spool_file.h"

namespace plotwick::conversion {

std::unique_ptr<platform::TemporaryFile> makeSpool(const std::filesystem::path& folder) {
    return folder.empty() ? std::make_unique<platform::TemporaryFile>()
                          : std::make_unique<platform::TemporaryFile>(folder);
}

}  // namespace plotwick::conversion
