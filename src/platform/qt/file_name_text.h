#pragma once

// File names as the window holds them (QString) and as the file system gives and takes them
// (bytes). A name that is not UTF-8, as a command line or an older disk may hand over, keeps
// its every byte: each byte that is no UTF-8 is held as one of the lone surrogates
// U+DC80..U+DCFF, which no real text contains, and goes back as that byte.

#include <QString>
#include <filesystem>
#include <string_view>

namespace plotwick::platform {

// The name's bytes as text.
QString textOfFileName(std::string_view bytes);

// The path the text names, byte for byte as textOfFileName was given it.
std::filesystem::path pathOfFileName(const QString& text);

}  // namespace plotwick::platform
