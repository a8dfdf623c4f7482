#pragma once

// The catalogue's texts as Qt shows them.

#include <QString>
#include <string>

namespace plotwick::platform {

// A UTF-8 text of the message catalogue as a QString.
inline QString qtText(const std::string& utf8) {
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

}  // namespace plotwick::platform
