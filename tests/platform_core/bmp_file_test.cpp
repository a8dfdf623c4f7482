// Loading a BMP from a path: files that cannot be read at all, and every fixture kept under
// tests/data/bmp (crash cases the fuzzer once found among them), read without fault.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/core/bmp_reader.h"
#include "platform/core/file_bytes.h"
#include "support/english_messages.h"

namespace plotwick::platform {
namespace {

namespace fs = std::filesystem;
const fs::path kData = PLOTWICK_TEST_DATA;

TEST(LoadBmpFile, FilesThatCannotBeReadSayWhy) {
    struct Case {
        std::string name;
        fs::path path;
        std::string word;
    };
    std::vector<Case> cases{
        {"missing file", kData / "bmp" / "no-such-picture.bmp", "cannot be opened"},
        {"folder", kData / "bmp", "folder"},
    };
    if (fs::exists("/dev/null"))
        cases.push_back({"device", "/dev/null", "not a regular file"});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = loadBmpFile(c.path);
        ASSERT_TRUE(std::holds_alternative<BmpError>(result));
        EXPECT_EQ(std::get<BmpError>(result).tag, BmpError::Tag::cannotRead);
        EXPECT_NE(std::get<BmpError>(result).message.find(c.word), std::string::npos)
            << std::get<BmpError>(result).message;
    }
}

TEST(LoadBmpFile, ReadsTheWholeFile) {
    const fs::path path = kData / "bmpsuite" / "g" / "pal1.bmp";
    const auto bytes = readFileBytes(path);
    ASSERT_TRUE(std::holds_alternative<std::vector<std::uint8_t>>(bytes));
    const auto& data = std::get<std::vector<std::uint8_t>>(bytes);
    EXPECT_EQ(data.size(), fs::file_size(path));
    EXPECT_EQ(data[0], 'B');
    EXPECT_EQ(data.back(), [&] {
        std::ifstream in(path, std::ios::binary);
        in.seekg(-1, std::ios::end);
        return std::uint8_t(in.get());
    }());
}

// Every kept fixture is either read or refused with a message; none may crash, hang or leak
// past its bytes (the sanitizer build checks the last).
TEST(LoadBmpFile, KeptFixturesReadWithoutFault) {
    std::size_t count = 0;
    for (const auto& entry : fs::directory_iterator(kData / "bmp")) {
        if (!entry.is_regular_file())
            continue;
        SCOPED_TRACE(entry.path().filename().string());
        const auto result = loadBmpFile(entry.path());
        if (const auto* error = std::get_if<BmpError>(&result)) {
            EXPECT_FALSE(error->message.empty());
        } else if (const auto& mono = std::get<BmpPicture>(result).mono) {
            // Touch the first and last byte of every row.
            for (std::int32_t y = 0; y < mono->height(); ++y) {
                EXPECT_GE(mono->index(0, y), 0);
                EXPECT_LE(mono->index(mono->width() - 1, y), 1);
            }
        }
        ++count;
    }
    EXPECT_GT(count, 0u);
}

}  // namespace
}  // namespace plotwick::platform
