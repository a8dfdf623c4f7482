#include "platform/core/md5_output.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>

#include "support/independent_md5.h"
#include "support/memory_output.h"

namespace plotwick::platform {
namespace {

// The signature covers every byte but CR and LF, wherever they fall among the eight-byte
// words the output moves at once and however the text is cut into writes; what passes on is
// the text itself.
TEST(Md5Output, SignsTheTextWithoutItsLineEndsWhereverTheyFall) {
    const std::string filler = "X1234567890123Y-98765432109D01*G36*%LPD*%";
    for (std::size_t length = 0; length <= 40; ++length) {
        for (std::size_t at = 0; at < std::max<std::size_t>(length, 1); ++at) {
            for (const std::string ends : {"\r", "\n", "\r\n", "\n\n\r"}) {
                std::string text = filler.substr(0, length);
                text.insert(std::min(at, text.size()), ends);
                std::string bare = text;
                std::erase_if(bare, [](char c) { return c == '\r' || c == '\n'; });
                Md5 expected;
                expected.add(bare);
                for (const std::size_t cut : {std::size_t(0), at / 2, text.size()}) {
                    testsupport::MemoryOutput out;
                    Md5Output signing(out);
                    signing.write(text.substr(0, cut));
                    signing.write(text.substr(cut));
                    ASSERT_EQ(signing.hexDigest(), expected.hexDigest())
                        << "length " << length << ", line end at " << at << ", cut " << cut;
                    ASSERT_EQ(out.text(), text);
                }
            }
        }
    }
}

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
