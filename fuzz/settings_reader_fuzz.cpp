// libFuzzer entry point over the settings file's reader: any text must give a value or the
// default, never a fault, a read past the text or a value longer than the read limit; the value
// is then read as a number and as a place on the board, which must not fault either. The
// input's first line names the section and key asked for (as "section=key"); the whole input
// is the file, so the names can match something in it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "conversion/board_point_text.h"
#include "platform/core/ini_file.h"
#include "platform/core/number_text.h"

using namespace plotwick::platform;

namespace {

void readOne(std::string_view text, std::string_view section, std::string_view key) {
    const std::string value = profileString(text, section, key, "default");
    if (value.size() > 2047)
        __builtin_trap();
    volatile bool integer = parseInteger32(value).has_value();
    (void)integer;
    // The window reads the board's place from two keys as one "X,Y".
    volatile bool place = plotwick::conversion::boardPointOfText(value + "," + value).has_value();
    (void)place;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string_view firstLine = text.substr(0, text.find('\n'));
    const std::size_t equals = firstLine.find('=');
    if (equals != std::string_view::npos)
        readOne(text, firstLine.substr(0, equals), firstLine.substr(equals + 1));
    readOne(text, "MainForm", "Width");
    readOne(text, "DATA", "GBR_SAVE");
    return 0;
}
