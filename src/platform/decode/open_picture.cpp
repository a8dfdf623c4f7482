#include "platform/decode/open_picture.h"

#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/messages.h"
#include "platform/core/picture_file.h"
#include "platform/decode/decode_failure.h"
#include "platform/decode/format_decoders.h"
#include "platform/decode/picture_kind.h"

namespace plotwick::platform {

std::unique_ptr<GreyRows> openGreyRows(const std::filesystem::path& path,
                                       double svgPitchMillimetres, std::uint64_t memoryLimitBytes) {
    auto opened = PictureFile::open(path);
    if (auto* reason = std::get_if<std::string>(&opened))
        decode::refuse(std::move(*reason));
    PictureFile& file = std::get<PictureFile>(opened);
    auto head = file.readHead(decode::kKindHeadBytes);
    if (auto* reason = std::get_if<std::string>(&head))
        decode::refuse(std::move(*reason));
    const decode::PictureKind kind =
        decode::pictureKindOf(std::get<std::vector<std::uint8_t>>(head));
    switch (kind) {
        case decode::PictureKind::png:
            return decode::openPng(std::move(file), memoryLimitBytes);
        case decode::PictureKind::jpeg:
            return decode::openJpeg(std::move(file), memoryLimitBytes);
        case decode::PictureKind::tiff:
            return decode::openTiff(std::move(file), memoryLimitBytes);
        case decode::PictureKind::gif:
            return decode::openGif(std::move(file), memoryLimitBytes);
        case decode::PictureKind::webp:
            return decode::openWebp(std::move(file), memoryLimitBytes);
        case decode::PictureKind::pnm:
            return decode::openPnm(std::move(file), memoryLimitBytes);
        case decode::PictureKind::bmp:
            return decode::openBmp(std::move(file), memoryLimitBytes);
        case decode::PictureKind::svg:
            return decode::openSvg(std::move(file), svgPitchMillimetres, memoryLimitBytes);
        case decode::PictureKind::unknown:
            break;
    }
    decode::refuse(messages::pictureKindUnknown());
}

PictureFacts readPictureFacts(const std::filesystem::path& path, double svgPitchMillimetres) {
    // Every opener reads only the header until a row is asked for, so no limit is needed to
    // keep this cheap; the caller weighs the facts against the memory it has.
    return openGreyRows(path, svgPitchMillimetres, std::numeric_limits<std::uint64_t>::max())
        ->facts();
}

}  // namespace plotwick::platform
