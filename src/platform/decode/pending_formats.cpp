// The formats whose decoders are still to come, refused by name meanwhile.

#include "platform/core/messages.h"
#include "platform/decode/decode_failure.h"
#include "platform/decode/format_decoders.h"

namespace plotwick::platform::decode {

std::unique_ptr<GreyRows> openSvg(PictureFile, double, std::uint64_t) {
    refuse(messages::pictureKindUnsupported("SVG", "SVG"));
}

}  // namespace plotwick::platform::decode
