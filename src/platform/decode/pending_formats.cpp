// The formats whose decoders are still to come, refused by name meanwhile.

#include "platform/core/messages.h"
#include "platform/decode/decode_failure.h"
#include "platform/decode/format_decoders.h"

namespace plotwick::platform::decode {

std::unique_ptr<GreyRows> openJpeg(PictureFile, std::uint64_t) {
    refuse(messages::pictureKindUnsupported("JPEG", "JPEG"));
}
std::unique_ptr<GreyRows> openTiff(PictureFile, std::uint64_t) {
    refuse(messages::pictureKindUnsupported("TIFF", "TIFF"));
}
std::unique_ptr<GreyRows> openGif(PictureFile, std::uint64_t) {
    refuse(messages::pictureKindUnsupported("GIF", "GIF"));
}
std::unique_ptr<GreyRows> openWebp(PictureFile, std::uint64_t) {
    refuse(messages::pictureKindUnsupported("WebP", "WebP"));
}
std::unique_ptr<GreyRows> openPnm(PictureFile, std::uint64_t) {
    refuse(messages::pictureKindUnsupported("PNM", "PNM"));
}
std::unique_ptr<GreyRows> openBmp(PictureFile, std::uint64_t) {
    refuse(messages::pictureKindUnsupported("BMP", "BMP"));
}
std::unique_ptr<GreyRows> openSvg(PictureFile, double, std::uint64_t) {
    refuse(messages::pictureKindUnsupported("SVG", "SVG"));
}

}  // namespace plotwick::platform::decode
