#include "platform/core/text_file.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/errors.h"
#include "platform/core/file_system_seam.h"
#include "support/scratch_folder.h"

#if defined(__unix__)
#include <sys/stat.h>
#endif

namespace plotwick::platform {
namespace {

namespace fs = std::filesystem;
using testsupport::readFile;
using testsupport::writeFile;

class TextFileTest : public testsupport::ScratchFolderTest {
  protected:
    void TearDown() override {
        seam::setFaultInjectionForTesting({});
        ScratchFolderTest::TearDown();
    }
};

const std::string kOld = "old content\r\n";

TEST_F(TextFileTest, WritesTheWholeTextThroughTheBuffer) {
    const fs::path target = folder_ / "out.grb";
    std::string expected;
    std::optional<TextFile> file = TextFile::create(target);
    ASSERT_TRUE(file);
    // Small records, one larger than the buffer, and enough to fill it several times.
    for (int i = 0; i < 20000; ++i) {
        const std::string record = "X" + std::to_string(i) + "D01*\r\n";
        file->write(record);
        expected += record;
        if (i == 7000) {
            const std::string big(200000, 'b');
            file->write(big);
            expected += big;
        }
    }
    EXPECT_FALSE(fs::exists(target)) << "the target appears only on commit";
    file->commit();
    EXPECT_EQ(readFile(target), expected);
    EXPECT_EQ(entries(), std::vector<std::string>{"out.grb"});
}

TEST_F(TextFileTest, NewFileGetsThePlainCreationMode) {
    writeFile(folder_ / "plain", "x");  // created as any program creates a file
    std::optional<TextFile> file = TextFile::create(folder_ / "new");
    ASSERT_TRUE(file);
    file->write("text");
    file->commit();
    EXPECT_EQ(fs::status(folder_ / "new").permissions(),
              fs::status(folder_ / "plain").permissions());
}

TEST_F(TextFileTest, ReplacedFileKeepsItsContentUntilCommitAndItsModeAfter) {
    const fs::path target = folder_ / "out.grb";
    writeFile(target, kOld);
    const fs::perms mode = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
    fs::permissions(target, mode);
    std::optional<TextFile> file = TextFile::create(target);
    ASSERT_TRUE(file);
    file->write("new");
    EXPECT_EQ(readFile(target), kOld);
    file->commit();
    EXPECT_EQ(readFile(target), "new");
    EXPECT_EQ(fs::status(target).permissions(), mode);
    EXPECT_EQ(entries(), std::vector<std::string>{"out.grb"});
}

TEST_F(TextFileTest, WithoutCommitNothingChanges) {
    const fs::path target = folder_ / "out.grb";
    writeFile(target, kOld);
    {
        std::optional<TextFile> file = TextFile::create(target);
        ASSERT_TRUE(file);
        file->write(std::string(100000, 'x'));
    }
    EXPECT_EQ(readFile(target), kOld);
    EXPECT_EQ(entries(), std::vector<std::string>{"out.grb"});
    {
        std::optional<TextFile> file = TextFile::create(folder_ / "never.grb");
        ASSERT_TRUE(file);
        file->write("x");
    }
    EXPECT_EQ(entries(), std::vector<std::string>{"out.grb"});
}

struct UncreatableCase {
    const char* name;
    const char* relativePath;
};

// As root file modes are no barrier: the paths below cannot be created for anyone.
TEST_F(TextFileTest, UncreatableTargetsGiveNothingAndTouchNothing) {
    writeFile(folder_ / "file", kOld);
    fs::create_directory(folder_ / "folder");
    fs::create_symlink("loop2", folder_ / "loop1");
    fs::create_symlink("loop1", folder_ / "loop2");
    const std::vector<UncreatableCase> cases = {
        {"missing folder", "missing/out.grb"},
        {"folder as target", "folder"},
        {"a regular file where a folder should be", "file/out.grb"},
        {"a loop of links", "loop1"},
        {"the folder itself", "."},
    };
    for (const UncreatableCase& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_FALSE(TextFile::create(folder_ / row.relativePath));
    }
    EXPECT_FALSE(TextFile::create(""));
    EXPECT_EQ(readFile(folder_ / "file"), kOld);
    EXPECT_EQ(entries(), (std::vector<std::string>{"file", "folder", "loop1", "loop2"}));
    EXPECT_TRUE(fs::is_empty(folder_ / "folder"));
}

// The temporary's name is longer than the output's; it must not make a long but valid name
// fail, nor fall back on emptying the old file in place.
TEST_F(TextFileTest, LongNamesAreStillReplacedOnlyOnCommit) {
    std::string japanese;
    for (int i = 0; i < 83; ++i) {
        japanese += "\xE5\x9B\xB3";  // a three-byte character: 253 bytes with ".grb"
    }
    const std::vector<std::pair<const char*, std::string>> names = {
        {"233 bytes", std::string(229, 'a') + ".grb"},
        {"the longest a folder entry may be", std::string(251, 'b') + ".grb"},
        {"multi-byte characters", japanese + ".grb"},
    };
    for (const auto& [label, name] : names) {
        SCOPED_TRACE(label);
        const fs::path target = folder_ / name;
        writeFile(target, kOld);
        {
            std::optional<TextFile> file = TextFile::create(target);
            ASSERT_TRUE(file);
            file->write("new");
        }
        EXPECT_EQ(readFile(target), kOld);
        {
            std::optional<TextFile> file = TextFile::create(target);
            ASSERT_TRUE(file);
            file->write("new");
            file->commit();
        }
        EXPECT_EQ(readFile(target), "new");
        EXPECT_EQ(entries(), std::vector<std::string>{name});
        fs::remove(target);
    }
    EXPECT_FALSE(TextFile::create(folder_ / (std::string(252, 'c') + ".grb")));
    EXPECT_TRUE(entries().empty());
}

TEST_F(TextFileTest, ReadOnlyFileIsNotCreatable) {
    const fs::path target = folder_ / "read-only.grb";
    writeFile(target, kOld);
    fs::permissions(target, fs::perms::owner_read);
    if (std::ofstream(target, std::ios::app)) {
        GTEST_SKIP() << "running with privileges for which file modes are no barrier";
    }
    EXPECT_FALSE(TextFile::create(target));
    EXPECT_EQ(readFile(target), kOld);
    EXPECT_EQ(entries(), std::vector<std::string>{"read-only.grb"});
}

seam::FaultInjection diskFullAfter(std::uint64_t bytes) {
    seam::FaultInjection faults;
    faults.writableBytes = bytes;
    return faults;
}

seam::FaultInjection failingClose() {
    seam::FaultInjection faults;
    faults.failClose = true;
    return faults;
}

seam::FaultInjection failingRename() {
    seam::FaultInjection faults;
    faults.failReplace = true;
    return faults;
}

seam::FaultInjection refusedCreation() {
    seam::FaultInjection faults;
    faults.refuseCreation = true;
    return faults;
}

struct FaultCase {
    const char* name;
    seam::FaultInjection faults;
};

// A full disk half-way, a failing close or rename: the old file stays exactly as it was.
TEST_F(TextFileTest, FailureAfterCreationRaisesAndKeepsTheOldFile) {
    const std::vector<FaultCase> cases = {
        {"disk full after 1000 bytes", diskFullAfter(1000)},
        {"disk full at once", diskFullAfter(0)},
        {"close fails", failingClose()},
        {"rename fails", failingRename()},
    };
    const fs::path target = folder_ / "out.grb";
    writeFile(target, kOld);
    for (const FaultCase& row : cases) {
        SCOPED_TRACE(row.name);
        {
            std::optional<TextFile> file = TextFile::create(target);
            ASSERT_TRUE(file);
            seam::setFaultInjectionForTesting(row.faults);
            try {
                for (int i = 0; i < 10000; ++i) {
                    file->write("X0254Y0508D02*\r\n");
                }
                file->commit();
                ADD_FAILURE() << "no error";
            } catch (const EInOutError& error) {
                EXPECT_NE(std::string(error.what()).find(target.string()), std::string::npos);
            }
            EXPECT_THROW(file->commit(), EInOutError) << "a failed file never commits";
            seam::setFaultInjectionForTesting({});
        }
        EXPECT_EQ(readFile(target), kOld);
        EXPECT_EQ(entries(), std::vector<std::string>{"out.grb"});
    }
}

TEST_F(TextFileTest, SymbolicLinkIsFollowedAndItsTargetReplaced) {
    fs::create_directory(folder_ / "real");
    writeFile(folder_ / "real" / "out.grb", kOld);
    fs::create_symlink("real/out.grb", folder_ / "link.grb");
    fs::create_symlink(folder_ / "link.grb", folder_ / "link-to-link.grb");
    std::optional<TextFile> file = TextFile::create(folder_ / "link-to-link.grb");
    ASSERT_TRUE(file);
    file->write("new");
    file->commit();
    EXPECT_TRUE(fs::is_symlink(folder_ / "link.grb"));
    EXPECT_TRUE(fs::is_symlink(folder_ / "link-to-link.grb"));
    EXPECT_EQ(readFile(folder_ / "real" / "out.grb"), "new");
    EXPECT_EQ(entries(), (std::vector<std::string>{"link-to-link.grb", "link.grb", "real"}));
    EXPECT_EQ(fs::directory_iterator(folder_ / "real")->path().filename(), "out.grb");
}

TEST_F(TextFileTest, DanglingLinkCreatesItsTarget) {
    fs::create_symlink("made.grb", folder_ / "link.grb");
    std::optional<TextFile> file = TextFile::create(folder_ / "link.grb");
    ASSERT_TRUE(file);
    file->write("new");
    file->commit();
    EXPECT_TRUE(fs::is_symlink(folder_ / "link.grb"));
    EXPECT_EQ(readFile(folder_ / "made.grb"), "new");
}

// Where the folder takes no temporary file, an existing file is written in place.
TEST_F(TextFileTest, FolderWithoutRoomForATemporaryWritesInPlace) {
    const fs::path target = folder_ / "out.grb";
    writeFile(target, kOld);
    seam::setFaultInjectionForTesting(refusedCreation());
    std::optional<TextFile> file = TextFile::create(target);
    ASSERT_TRUE(file);
    file->write("new");
    file->commit();
    EXPECT_EQ(readFile(target), "new");
    EXPECT_FALSE(TextFile::create(folder_ / "missing.grb")) << "a new file needs the folder";
    EXPECT_EQ(entries(), std::vector<std::string>{"out.grb"});
}

TEST_F(TextFileTest, DevicesAreWrittenInPlace) {
    if (!fs::exists("/dev/null") || !fs::exists("/dev/full")) {
        GTEST_SKIP() << "no /dev/null and /dev/full here";
    }
    std::optional<TextFile> sink = TextFile::create("/dev/null");
    ASSERT_TRUE(sink);
    sink->write("discarded");
    sink->commit();
    EXPECT_TRUE(fs::is_character_file("/dev/null"));

    // /dev/full fails every write as a full disk does.
    std::optional<TextFile> full = TextFile::create("/dev/full");
    ASSERT_TRUE(full);
    full->write("X0254D01*\r\n");
    EXPECT_THROW(full->commit(), EInOutError);
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
}

#if defined(__unix__)
TEST_F(TextFileTest, FifoWithoutReaderFailsAtOnce) {
    const fs::path fifo = folder_ / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(TextFile::create(fifo));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_TRUE(fs::is_fifo(fifo));
}
#endif

}  // namespace
}  // namespace plotwick::platform
