#include "platform/core/temporary_file.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/core/errors.h"

namespace plotwick::platform {
namespace {

TEST(TemporaryFile, GivesBackWhatWasAppendedInAnyOrder) {
    TemporaryFile file;
    const std::string big(300000, 'b');
    EXPECT_EQ(file.append("first"), 0u);
    EXPECT_EQ(file.append(big), 5u);
    std::string out;
    file.readAt(0, 5, out);
    EXPECT_EQ(out, "first");
    // Appending after a read goes on at the end.
    EXPECT_EQ(file.append("last"), 300005u);
    out.clear();
    file.readAt(300005, 4, out);
    file.readAt(5, big.size(), out);
    EXPECT_EQ(out, "last" + big);
}

TEST(TemporaryFile, RefusesToReadPastWhatItHolds) {
    TemporaryFile file;
    file.append("abc");
    std::string out;
    EXPECT_THROW(file.readAt(1, 5, out), EInOutError);
}

}  // namespace
}  // namespace plotwick::platform
