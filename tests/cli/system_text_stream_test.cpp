// What the converter prints reaches the system one piece per call, in the locale's encoding.

#include "cli/system_text_stream.h"

#include <gtest/gtest.h>

#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "cli/convert_command.h"
#include "support/english_messages.h"

namespace plotwick::cli {
namespace {

TEST(SystemTextBuffer, HandsEachPieceOnInOneCall) {
    std::vector<std::string> calls;
    SystemTextBuffer buffer([&](std::string_view text) { calls.emplace_back(text); }, "UTF-8");
    std::ostream stream(&buffer);
    const std::string line = "plotwick-convert: out.grb: cannot be created\n";
    stream.write(line.data(), std::streamsize(line.size()));
    stream << '\n';
    EXPECT_EQ(calls, (std::vector<std::string>{line, "\n"}));
}

// EUC-JP's bytes for the text, as its code table gives them; a byte that is no UTF-8 (a name
// in the locale's own encoding) passes as it is.
TEST(SystemTextBuffer, ConvertsToTheLocalesEncoding) {
    std::vector<std::string> calls;
    SystemTextBuffer buffer([&](std::string_view text) { calls.emplace_back(text); }, "EUC-JP");
    std::ostream stream(&buffer);
    const std::string text = "a: \xE3\x81\x82\xE6\xBC\xA2 \xA4\xA2\n";  // a: あ漢, then EUC-JP's あ
    stream.write(text.data(), std::streamsize(text.size()));
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], "a: \xA4\xA2\xB4\xC1 \xA4\xA2\n");
}

// The converter hands each of its error lines to the stream in one piece.
TEST(SystemTextBuffer, EachErrorLineOfTheConverterIsOnePiece) {
    std::vector<std::string> calls;
    SystemTextBuffer buffer([&](std::string_view text) { calls.emplace_back(text); }, "UTF-8");
    std::ostream errors(&buffer);
    std::ostringstream out;
    for (const std::vector<std::string_view>& args :
         {std::vector<std::string_view>{"no such.bmp"},
          std::vector<std::string_view>{"--fast", "in.bmp"}}) {
        calls.clear();
        runCommandLine(args, out, errors, std::nullopt);
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].rfind("plotwick-convert: ", 0), 0u) << calls[0];
        EXPECT_EQ(calls[0].find('\n'), calls[0].size() - 1) << calls[0];
    }
}

}  // namespace
}  // namespace plotwick::cli
