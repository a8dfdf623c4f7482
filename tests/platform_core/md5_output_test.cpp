#include "platform/core/md5_output.h"

#include <gtest/gtest.h>

#include <string>

#include "support/independent_md5.h"
#include "support/memory_output.h"

namespace plotwick::platform {
namespace {

// A text of many blocks, with its line ends (CR LF and LF alone) anywhere, also across the
// ends of the blocks the output hashes it in, is signed as the same bytes without them, and
// passes on whole.
TEST(Md5Output, SignsEveryByteButCrAndLfOfALongText) {
    std::string text;
    for (int i = 0; text.size() < 300'000; ++i)
        text += "X" + std::to_string(i * 7919 % 100'003) + (i % 3 == 0 ? "D01*\r\n" : "*\n");
    testsupport::MemoryOutput written;
    Md5Output output(written);
    output.write(text.substr(0, 5));
    output.write(text.substr(5));
    EXPECT_EQ(written.text(), text);
    EXPECT_EQ(output.hexDigest(), testsupport::independentMd5(text + "%TF.MD5,*%"));
}

}  // namespace
}  // namespace plotwick::platform
