#include "platform/core/text_file.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "platform/core/errors.h"
#include "platform/core/file_system_seam.h"

#if defined(__unix__)
#include <sys/stat.h>
#endif

namespace plotwick::platform {
namespace {

namespace fs = std::filesystem;

std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeAll(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// A fresh folder per test; every check of "nothing left behind" lists it.
class TextFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::random_device random;
        dir_ = fs::temp_directory_path() / ("plotwick-text-file-" + std::to_string(random()));
        fs::create_directories(dir_);
    }
    void TearDown() override {
        seam::setFaultInjectionForTesting({});
        fs::remove_all(dir_);
    }

    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(dir_)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path dir_;
};

const std::string kOld = "old content\r\n";

TEST_F(TextFileTest, WritesTheWholeTextThroughTheBuffer) {
    const fs::path target = dir_ / "out.grb";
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
    EXPECT_EQ(readAll(target), expected);
    EXPECT_EQ(entries(), std::vector<std::string>{"out.grb"});
}

TEST_F(TextFileTest, NewFileGetsThePlainCreationMode) {
    writeAll(dir_ / "plain", "x");  // created as any program creates a file
    std::optional<TextFile> file = TextFile::create(dir_ / "new");
    ASSERT_TRUE(file);
    file->write("text");
    file->commit();
    EXPECT_EQ(fs::status(dir_ / "new").permissions(), fs::status(dir_ / "plain").permissions());
}

TEST_F(TextFileTest, ReplacedFileKeepsItsContentUntilCommitAndItsModeAfter) {
    const fs::path target = dir_ / "out.grb";
    writeAll(target, kOld);
    const fs::perms mode = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
    fs::permissions(target, mode);
    std::optional<TextFile> file = TextFile::create(target);
    ASSERT_TRUE(file);
    file->write("new");
    EXPECT_EQ(readAll(target), kOld);
    file->commit();
    EXPECT_EQ(readAll(target), "new");
    EXPECT_EQ(fs::status(target).permissions(), mode);
    EXPECT_EQ(entries(), std::vector<std::string>{"out.grb"});
}

TEST_F(TextFileTest, WithoutCommitNothingChanges) {
    const fs::path target = dir_ / "out.grb";
    writeAll(target, kOld);
    {
        std::optional<TextFile> file = TextFile::create(target);
        ASSERT_TRUE(file);
        file->write(std::string(100000, 'x'));
    }
    EXPECT_EQ(readAll(target), kOld);
    EXPECT_EQ(entries(), std::vector<std::string>{"out.grb"});
    {
        std::optional<TextFile> file = TextFile::create(dir_ / "never.grb");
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
    writeAll(dir_ / "file", kOld);
    fs::create_directory(dir_ / "folder");
    fs::create_symlink("loop2", dir_ / "loop1");
    fs::create_symlink("loop1", dir_ / "loop2");
    const std::vector<UncreatableCase> cases = {
        {"missing folder", "missing/out.grb"},
        {"folder as target", "folder"},
        {"a regular file where a folder should be", "file/out.grb"},
        {"a loop of links", "loop1"},
        {"the folder itself", "."},
    };
    for (const UncreatableCase& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_FALSE(TextFile::create(dir_ / row.relativePath));
    }
    EXPECT_FALSE(TextFile::create(""));
    EXPECT_EQ(readAll(dir_ / "file"), kOld);
    EXPECT_EQ(entries(), (std::vector<std::string>{"file", "folder", "loop1", "loop2"}));
    EXPECT_TRUE(fs::is_empty(dir_ / "folder"));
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
        const fs::path target = dir_ / name;
        writeAll(target, kOld);
        {
            std::optional<TextFile> file = TextFile::create(target);
            ASSERT_TRUE(file);
            file->write("new");
        }
        EXPECT_EQ(readAll(target), kOld);
        {
            std::optional<TextFile> file = TextFile::create(target);
            ASSERT_TRUE(file);
            file->write("new");
            file->commit();
        }
        EXPECT_EQ(readAll(target), "new");
        EXPECT_EQ(entries(), std::vector<std::string>{name});
        fs::remove(target);
    }
    EXPECT_FALSE(TextFile::create(dir_ / (std::string(252, 'c') + ".grb")));
    EXPECT_TRUE(entries().empty());
}

TEST_F(TextFileTest, ReadOnlyFileIsNotCreatable) {
    const fs::path target = dir_ / "read-only.grb";
    writeAll(target, kOld);
    fs::permissions(target, fs::perms::owner_read);
    if (std::ofstream(target, std::ios::app)) {
        GTEST_SKIP() << "running with privileges for which file modes are no barrier";
    }
    EXPECT_FALSE(TextFile::create(target));
    EXPECT_EQ(readAll(target), kOld);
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
    const fs::path target = dir_ / "out.grb";
    writeAll(target, kOld);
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
        EXPECT_EQ(readAll(target), kOld);
        EXPECT_EQ(entries(), std::vector<std::string>{"out.grb"});
    }
}

TEST_F(TextFileTest, SymbolicLinkIsFollowedAndItsTargetReplaced) {
    fs::create_directory(dir_ / "real");
    writeAll(dir_ / "real" / "out.grb", kOld);
    fs::create_symlink("real/out.grb", dir_ / "link.grb");
    fs::create_symlink(dir_ / "link.grb", dir_ / "link-to-link.grb");
    std::optional<TextFile> file = TextFile::create(dir_ / "link-to-link.grb");
    ASSERT_TRUE(file);
    file->write("new");
    file->commit();
    EXPECT_TRUE(fs::is_symlink(dir_ / "link.grb"));
    EXPECT_TRUE(fs::is_symlink(dir_ / "link-to-link.grb"));
    EXPECT_EQ(readAll(dir_ / "real" / "out.grb"), "new");
    EXPECT_EQ(entries(), (std::vector<std::string>{"link-to-link.grb", "link.grb", "real"}));
    EXPECT_EQ(fs::directory_iterator(dir_ / "real")->path().filename(), "out.grb");
}

TEST_F(TextFileTest, DanglingLinkCreatesItsTarget) {
    fs::create_symlink("made.grb", dir_ / "link.grb");
    std::optional<TextFile> file = TextFile::create(dir_ / "link.grb");
    ASSERT_TRUE(file);
    file->write("new");
    file->commit();
    EXPECT_TRUE(fs::is_symlink(dir_ / "link.grb"));
    EXPECT_EQ(readAll(dir_ / "made.grb"), "new");
}

// Where the folder takes no temporary file, an existing file is written in place.
TEST_F(TextFileTest, FolderWithoutRoomForATemporaryWritesInPlace) {
    const fs::path target = dir_ / "out.grb";
    writeAll(target, kOld);
    seam::setFaultInjectionForTesting(refusedCreation());
    std::optional<TextFile> file = TextFile::create(target);
    ASSERT_TRUE(file);
    file->write("new");
    file->commit();
    EXPECT_EQ(readAll(target), "new");
    EXPECT_FALSE(TextFile::create(dir_ / "missing.grb")) << "a new file needs the folder";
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
    const fs::path fifo = dir_ / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(TextFile::create(fifo));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_TRUE(fs::is_fifo(fifo));
}
#endif

}  // namespace
}  // namespace plotwick::platform
