#include "platform/decode/picture_kind.h"

#include <algorithm>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/core/picture_file.h"

namespace plotwick::platform::decode {

namespace {

bool startsWith(std::span<const std::uint8_t> head, std::string_view magic, std::size_t at = 0) {
    return head.size() >= at + magic.size() &&
           std::equal(magic.begin(), magic.end(), head.begin() + std::ptrdiff_t(at),
                      [](char m, std::uint8_t b) { return std::uint8_t(m) == b; });
}

bool isSpace(std::uint8_t b) {
    return b == ' ' || b == '\t' || b == '\n' || b == '\r' || b == '\f' || b == '\v';
}

// "P1" to "P6" followed by white space: PBM, PGM and PPM, in text or in binary.
bool isPnm(std::span<const std::uint8_t> head) {
    return head.size() >= 3 && head[0] == 'P' && head[1] >= '1' && head[1] <= '6' &&
           (isSpace(head[2]) || head[2] == '#');
}

// XML whose first element is <svg: an optional byte-order mark, then declarations, comments,
// a document type and white space before it.
bool isSvg(std::span<const std::uint8_t> head) {
    std::string_view text(reinterpret_cast<const char*>(head.data()), head.size());
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    while (true) {
        while (!text.empty() && isSpace(std::uint8_t(text.front())))
            text.remove_prefix(1);
        if (text.starts_with("<svg"))
            return text.size() > 4 && (isSpace(std::uint8_t(text[4])) || text[4] == '>');
        std::string_view end;
        if (text.starts_with("<?"))
            end = "?>";
        else if (text.starts_with("<!--"))
            end = "-->";
        else if (text.starts_with("<!"))
            end = ">";
        else
            return false;
        const std::size_t at = text.find(end);
        if (at == std::string_view::npos)
            return false;
        text.remove_prefix(at + end.size());
    }
}

}  // namespace

PictureKind pictureKindOf(std::span<const std::uint8_t> head) {
    if (startsWith(head, "\x89PNG\r\n\x1A\n"))
        return PictureKind::png;
    if (startsWith(head, "\xFF\xD8\xFF"))
        return PictureKind::jpeg;
    if (startsWith(head, std::string_view("II*\0", 4)) ||
        startsWith(head, std::string_view("MM\0*", 4)) ||
        startsWith(head, std::string_view("II+\0", 4)) ||
        startsWith(head, std::string_view("MM\0+", 4)))
        return PictureKind::tiff;
    if (startsWith(head, "GIF87a") || startsWith(head, "GIF89a"))
        return PictureKind::gif;
    if (startsWith(head, "RIFF") && startsWith(head, "WEBP", 8))
        return PictureKind::webp;
    if (isPnm(head))
        return PictureKind::pnm;
    // "BA" is an OS/2 bitmap array, which the BMP reader names for what it is.
    if (startsWith(head, "BM") || startsWith(head, "BA"))
        return PictureKind::bmp;
    if (isSvg(head))
        return PictureKind::svg;
    return PictureKind::unknown;
}

PictureKind pictureKindOfFile(const std::filesystem::path& path) {
    const auto opened = PictureFile::open(path);
    const auto* file = std::get_if<PictureFile>(&opened);
    if (!file)
        return PictureKind::unknown;
    const auto head = file->readHead(kKindHeadBytes);
    const auto* bytes = std::get_if<std::vector<std::uint8_t>>(&head);
    return bytes ? pictureKindOf(*bytes) : PictureKind::unknown;
}

}  // namespace plotwick::platform::decode
