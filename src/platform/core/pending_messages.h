#pragma once

// Texts of long conversions, kept together until they join the program's one message
// catalogue: the window's progress dialog and the converter's progress line. UTF-8.

#include <string>

namespace plotwick::messages {

// The progress dialog of a conversion that takes long.
inline std::string progressCaption() {
    return "変換中";
}
inline std::string progressText() {
    return "ガーバーファイルを書き出しています…";
}
inline std::string cancelButton() {
    return "キャンセル";
}

// The converter's line on a terminal while a conversion takes long: the share of the
// picture's rows read so far, 0 to 100.
inline std::string conversionProgressLine(int percent) {
    return "plotwick-convert: converting, " + std::to_string(percent) + " %";
}

}  // namespace plotwick::messages
