#include "platform/core/temporary_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/core/errors.h"
#include "platform/core/file_system_faults.h"
#include "platform/core/file_system_seam.h"
#include "support/scratch_folder.h"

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

namespace plotwick::platform {
namespace {

namespace fs = std::filesystem;

class SpoolFolder : public testsupport::ScratchFolderTest {
  protected:
    void TearDown() override {
        seam::setFaultInjectionForTesting({});
        if (tmpdir_)
            ::setenv("TMPDIR", tmpdir_->c_str(), 1);
        else
            ::unsetenv("TMPDIR");
        ScratchFolderTest::TearDown();
    }
    void SetUp() override {
        ScratchFolderTest::SetUp();
        if (const char* set = std::getenv("TMPDIR"))
            tmpdir_ = set;
    }
    std::optional<std::string> tmpdir_;
};

// TMPDIR first; else beside the output where its folder takes unnamed files; else /tmp.
TEST_F(SpoolFolder, TmpdirThenTheOutputsFolderThenTmp) {
    const fs::path output = folder_ / "out.gbr";
    ::setenv("TMPDIR", (folder_ / "chosen").c_str(), 1);
    EXPECT_EQ(spoolFolderFor(output), folder_ / "chosen");
    ::unsetenv("TMPDIR");
    EXPECT_EQ(spoolFolderFor(output), folder_);
    EXPECT_EQ(spoolFolderFor("/dev/stdout"), fs::path("/tmp"));
    EXPECT_EQ(spoolFolderFor(""), fs::path("/tmp"));
    seam::FaultInjection faults;
    faults.noUnnamedFiles = true;
    seam::setFaultInjectionForTesting(faults);
    EXPECT_EQ(spoolFolderFor(output), fs::path("/tmp"));
}

// A folder that takes no scratch file is named in the message.
TEST_F(SpoolFolder, AFailureNamesTheFolder) {
    const fs::path missing = folder_ / "no such folder";
    try {
        TemporaryFile file(missing);
        ADD_FAILURE() << "made a scratch file in a missing folder";
    } catch (const EInOutError& error) {
        EXPECT_NE(std::string(error.what()).find(missing.string()), std::string::npos)
            << error.what();
    }
    // Made in the folder given, and without a name there.
    TemporaryFile file(folder_);
    EXPECT_EQ(file.append("kept"), 0u);
    EXPECT_TRUE(fs::is_empty(folder_));
}

}  // namespace
}  // namespace plotwick::platform
