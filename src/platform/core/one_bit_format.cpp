#include "platform/core/one_bit_format.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace plotwick::platform {

BmpFormat oneBitFormatOf(const PictureFacts& facts) {
    constexpr double kMetresPerInch = 0.0254;
    const auto perMetre = [](double dpi) -> std::uint32_t {
        if (!(dpi > 0) || !std::isfinite(dpi))
            return 0;
        return std::uint32_t(std::min(std::round(dpi / kMetresPerInch), 4294967295.0));
    };
    BmpFormat format;
    format.width = facts.width;
    format.height = facts.height;
    format.bitCount = 1;
    format.xPixelsPerMetre = perMetre(facts.xDpi);
    format.yPixelsPerMetre = perMetre(facts.yDpi);
    if (format.xPixelsPerMetre == 0 || format.yPixelsPerMetre == 0)
        format.xPixelsPerMetre = format.yPixelsPerMetre = 0;
    return format;
}

}  // namespace plotwick::platform
