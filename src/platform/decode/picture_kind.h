#pragma once

// Which format a file holds, told by its first bytes alone: never by its name.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>

namespace plotwick::platform::decode {

enum class PictureKind { unknown, png, jpeg, tiff, gif, webp, pnm, bmp, svg };

// How many first bytes pictureKindOf() looks at, at most: an SVG may open with an XML
// declaration, comments and a document type before its root.
inline constexpr std::size_t kKindHeadBytes = 4096;

PictureKind pictureKindOf(std::span<const std::uint8_t> head);

// The kind of the file at `path`, from its first bytes; unknown also for a file that cannot
// be read (the reader that opens it then says why).
PictureKind pictureKindOfFile(const std::filesystem::path& path);

}  // namespace plotwick::platform::decode
