// The commit of a file: the target changes only when the new file is whole and on the disk,
// every refusal and failure leaves it as it was and no temporary behind, in every way the
// file system or the user can stop it.

#include "platform/core/file_commit.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/errors.h"
#include "platform/core/file_system_faults.h"
#include "platform/core/file_system_seam.h"
#include "platform/core/path_text.h"
#include "support/english_messages.h"
#include "support/scratch_folder.h"
#include "support/unprivileged.h"

#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstring>

namespace plotwick::platform {
namespace {

namespace fs = std::filesystem;
using testsupport::readFile;
using testsupport::writeFile;

const std::string kOld = "old content\r\n";

class FileCommitTest : public testsupport::ScratchFolderTest {
  protected:
    void TearDown() override {
        seam::setFaultInjectionForTesting({});
        ScratchFolderTest::TearDown();
    }
};

CommitResult commitText(const fs::path& target, const std::string& text,
                        Replacing replacing = Replacing::allowed) {
    return commitFile(target, replacing, [&](TextOutput& out) { out.write(text); });
}

bool written(const CommitResult& result) {
    return std::holds_alternative<Written>(result);
}

// The refusal's kind, or std::nullopt when the result is no refusal.
std::optional<Refused::Kind> refusalOf(const CommitResult& result) {
    if (const auto* refused = std::get_if<Refused>(&result))
        return refused->kind;
    return std::nullopt;
}

TEST_F(FileCommitTest, WritesTheWholeTextThroughTheBuffer) {
    const fs::path target = folder_ / "out.grb";
    std::string expected;
    const CommitResult result = commitFile(target, Replacing::refused, [&](TextOutput& out) {
        // Small records, one larger than the buffer, and enough to fill it several times.
        for (int i = 0; i < 20000; ++i) {
            const std::string record = "X" + std::to_string(i) + "D01*\r\n";
            out.write(record);
            expected += record;
            if (i == 7000) {
                const std::string big(200000, 'b');
                out.write(big);
                expected += big;
            }
        }
        EXPECT_FALSE(fs::exists(target)) << "the target appears only once whole";
        EXPECT_TRUE(entries().empty()) << "an unnamed file has no name while it is written";
    });
    ASSERT_TRUE(written(result));
    EXPECT_EQ(readFile(target), expected);
    EXPECT_EQ(entries(), std::vector<std::string>{"out.grb"});
}

TEST_F(FileCommitTest, ANewFileGetsThePlainCreationModeAndAReplacedOneKeepsItsMode) {
    writeFile(folder_ / "plain", "x");  // created as any program creates a file
    ASSERT_TRUE(written(commitText(folder_ / "new", "text")));
    EXPECT_EQ(fs::status(folder_ / "new").permissions(),
              fs::status(folder_ / "plain").permissions());

    const fs::path target = folder_ / "out.grb";
    writeFile(target, kOld);
    const fs::perms mode = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
    fs::permissions(target, mode);
    ASSERT_TRUE(written(commitText(target, "new")));
    EXPECT_EQ(readFile(target), "new");
    EXPECT_EQ(fs::status(target).permissions(), mode);
}

// The named temporary serves where the file system has no unnamed files; it too is gone
// afterwards, whatever happened.
TEST_F(FileCommitTest, WithoutUnnamedFilesANamedTemporaryServesAndGoes) {
    seam::FaultInjection faults;
    faults.noUnnamedFiles = true;
    seam::setFaultInjectionForTesting(faults);
    const fs::path target = folder_ / "out.grb";
    writeFile(target, kOld);
    const CommitResult result = commitFile(target, Replacing::allowed, [&](TextOutput& out) {
        out.write("new");
        EXPECT_EQ(entries().size(), 2u) << "the named temporary beside the old file";
    });
    ASSERT_TRUE(written(result));
    EXPECT_EQ(readFile(target), "new");
    EXPECT_EQ(entries(), std::vector<std::string>{"out.grb"});
}

struct UncreatableCase {
    const char* name;
    const char* relativePath;
    Refused::Kind kind;
    std::errc error;
};

// As root file modes are no barrier: the paths below cannot be created for anyone.
TEST_F(FileCommitTest, UncreatableTargetsAreRefusedWithTheReason) {
    writeFile(folder_ / "file", kOld);
    fs::create_directory(folder_ / "folder");
    fs::create_symlink("loop2", folder_ / "loop1");
    fs::create_symlink("loop1", folder_ / "loop2");
    const std::vector<UncreatableCase> cases = {
        {"missing folder", "missing/out.grb", Refused::Kind::unreachable,
         std::errc::no_such_file_or_directory},
        {"folder as target", "folder", Refused::Kind::folder, std::errc::is_a_directory},
        {"a regular file where a folder should be", "file/out.grb", Refused::Kind::unreachable,
         std::errc::not_a_directory},
        {"a loop of links", "loop1", Refused::Kind::unreachable,
         std::errc::too_many_symbolic_link_levels},
        {"the folder itself", ".", Refused::Kind::folder, std::errc::is_a_directory},
    };
    for (const UncreatableCase& row : cases) {
        SCOPED_TRACE(row.name);
        const CommitResult result = commitText(folder_ / row.relativePath, "new");
        ASSERT_EQ(refusalOf(result), row.kind);
        EXPECT_EQ(std::get<Refused>(result).error, row.error);
    }
    EXPECT_EQ(refusalOf(commitText("", "new")), Refused::Kind::unreachable);
    EXPECT_EQ(readFile(folder_ / "file"), kOld);
    EXPECT_EQ(entries(), (std::vector<std::string>{"file", "folder", "loop1", "loop2"}));
    EXPECT_TRUE(fs::is_empty(folder_ / "folder"));
}

TEST_F(FileCommitTest, RefusalsReadAsTheKindAndTheSystemsReason) {
    EXPECT_EQ(describeRefusal({Refused::Kind::unreachable,
                               std::make_error_code(std::errc::no_such_file_or_directory)}),
              "cannot be created (no such file or folder)");
    EXPECT_EQ(describeRefusal({Refused::Kind::noTemporary,
                               std::make_error_code(std::errc::no_space_on_device), true}),
              "no new file can be made beside it, so it was left as it was (no space is left "
              "on the device)");
    // Only a file that was there is "left as it was".
    EXPECT_EQ(describeRefusal({Refused::Kind::noTemporary,
                               std::make_error_code(std::errc::no_space_on_device), false}),
              "no new file can be made in its folder (no space is left on the device)");
    EXPECT_EQ(describeRefusal({Refused::Kind::notWritable,
                               std::make_error_code(std::errc::operation_not_permitted)}),
              "cannot be replaced (the operation is not permitted)");
    EXPECT_EQ(
        describeRefusal({Refused::Kind::appeared, std::make_error_code(std::errc::file_exists)}),
        "a file of that name appeared while it was written, and was left as it was");
}

// The temporary's name is longer than the output's; it must not make a long but valid name
// fail, nor fall back on writing the old file in place.
TEST_F(FileCommitTest, LongNamesAreReplacedWhole) {
    std::string japanese;
    for (int i = 0; i < 83; ++i)
        japanese += "\xE5\x9B\xB3";  // a three-byte character: 253 bytes with ".grb"
    // Short in characters, as the output path's limit counts them, long in bytes.
    const std::string wide = japanese.substr(0, 210);  // 70 characters
    const std::vector<std::pair<const char*, std::string>> names = {
        {"235 bytes", wide + std::string(21, 'a') + ".grb"},
        {"the longest a folder entry may be",
         japanese.substr(0, 240) + std::string(11, 'b') + ".grb"},
        {"multi-byte characters", japanese + ".grb"},
    };
    seam::FaultInjection named;
    named.noUnnamedFiles = true;
    for (const auto& faults : {seam::FaultInjection{}, named}) {
        seam::setFaultInjectionForTesting(faults);
        for (const auto& [label, name] : names) {
            SCOPED_TRACE(label);
            const fs::path target = folder_ / name;
            writeFile(target, kOld);
            ASSERT_TRUE(written(commitText(target, "new")));
            EXPECT_EQ(readFile(target), "new");
            EXPECT_EQ(entries(), std::vector<std::string>{name});
            fs::remove(target);
        }
    }
    EXPECT_EQ(refusalOf(commitText(folder_ / (japanese + "\xE5\x9B\xB3.grb"), "new")),
              Refused::Kind::nameTooLong);
    EXPECT_TRUE(entries().empty());
}

seam::FaultInjection diskFullAfter(std::uint64_t bytes) {
    seam::FaultInjection faults;
    faults.writableBytes = bytes;
    return faults;
}

struct FaultCase {
    const char* name;
    seam::FaultInjection faults;
    std::errc error;
    Failed::Stage stage;  // a failure before the new file was whole, or of its final rename
};

std::vector<FaultCase> failuresAfterCreation() {
    seam::FaultInjection close;
    close.failClose = true;
    seam::FaultInjection rename;
    rename.failReplace = true;
    seam::FaultInjection flush;
    flush.failFlush = true;
    seam::FaultInjection writeBack;
    writeBack.failWriteBack = true;
    return {
        {"disk full after 1000 bytes", diskFullAfter(1000), std::errc::no_space_on_device,
         Failed::Stage::writing},
        {"disk full at once", diskFullAfter(0), std::errc::no_space_on_device,
         Failed::Stage::writing},
        {"flush to the disk fails", flush, std::errc::io_error, Failed::Stage::writing},
        {"the disk fails a slice handed to it on the way", writeBack, std::errc::io_error,
         Failed::Stage::writing},
        {"close fails", close, std::errc::io_error, Failed::Stage::writing},
        {"rename fails", rename, std::errc::io_error, Failed::Stage::placing},
    };
}

// A full disk half-way, a failing flush, close or rename, with either kind of temporary and
// either way of putting it in place: the old file stays exactly as it was.
TEST_F(FileCommitTest, AFailureAfterCreationKeepsTheOldFileAndLeavesNoTemporary) {
    const fs::path target = folder_ / "out.grb";
    writeFile(target, kOld);
    for (FaultCase row : failuresAfterCreation()) {
        for (const bool unnamed : {true, false}) {
            for (const Replacing replacing : {Replacing::allowed, Replacing::refused}) {
                SCOPED_TRACE(std::string(row.name) + (unnamed ? ", unnamed" : ", named") +
                             (replacing == Replacing::allowed ? ", replacing" : ", new"));
                // An unnamed file that replaces nothing is linked under its name: no rename.
                if (row.faults.failReplace && unnamed && replacing == Replacing::refused)
                    continue;
                const fs::path written =
                    replacing == Replacing::allowed ? target : folder_ / "new.grb";
                row.faults.noUnnamedFiles = !unnamed;
                seam::setFaultInjectionForTesting(row.faults);
                // About 3 MB: more than a slice that goes to the disk on the way.
                const CommitResult result = commitFile(written, replacing, [](TextOutput& out) {
                    for (int i = 0; i < 200000; ++i)
                        out.write("X0254Y0508D02*\r\n");
                });
                seam::setFaultInjectionForTesting({});
                ASSERT_TRUE(std::holds_alternative<Failed>(result));
                EXPECT_EQ(std::get<Failed>(result).error, row.error);
                EXPECT_EQ(std::get<Failed>(result).stage, row.stage);
                EXPECT_NE(std::get<Failed>(result).message.find(written.string()),
                          std::string::npos);
                // Only a failure before the file was whole says that writing failed.
                EXPECT_EQ(
                    std::get<Failed>(result).message.find("written whole") == std::string::npos,
                    row.stage == Failed::Stage::writing)
                    << std::get<Failed>(result).message;
                EXPECT_EQ(readFile(target), kOld);
                EXPECT_EQ(entries(), std::vector<std::string>{"out.grb"});
            }
        }
    }
}

// A folder that takes no new file, or a file system without a free inode: the target is
// refused and never written in place.
TEST_F(FileCommitTest, NoTemporaryBesideTheTargetRefusesItUntouched) {
    const fs::path target = folder_ / "out.grb";
    writeFile(target, kOld);
    for (const std::errc error : {std::errc::permission_denied, std::errc::no_space_on_device}) {
        SCOPED_TRACE(std::make_error_code(error).message());
        seam::FaultInjection faults;
        faults.creationError = error;
        seam::setFaultInjectionForTesting(faults);
        bool writerRan = false;
        const CommitResult result =
            commitFile(target, Replacing::allowed, [&](TextOutput&) { writerRan = true; });
        ASSERT_EQ(refusalOf(result), Refused::Kind::noTemporary);
        EXPECT_EQ(std::get<Refused>(result).error, error);
        EXPECT_FALSE(writerRan);
        EXPECT_EQ(readFile(target), kOld);
        EXPECT_EQ(entries(), std::vector<std::string>{"out.grb"});
    }
}

// Exceptions of the writer's own (a conversion error, a cancellation) pass on after the
// new file is dropped.
TEST_F(FileCommitTest, TheWritersOwnErrorsPassOnAndNothingChanges) {
    const fs::path target = folder_ / "out.grb";
    writeFile(target, kOld);
    for (const bool unnamed : {true, false}) {
        seam::FaultInjection faults;
        faults.noUnnamedFiles = !unnamed;
        seam::setFaultInjectionForTesting(faults);
        EXPECT_THROW(commitFile(target, Replacing::allowed,
                                [](TextOutput& out) {
                                    out.write("half");
                                    throw EConvertError("pitch");
                                }),
                     EConvertError);
        EXPECT_THROW(commitFile(target, Replacing::allowed,
                                [](TextOutput&) { throw EInOutError("not this output's"); }),
                     EInOutError);
        EXPECT_EQ(readFile(target), kOld);
        EXPECT_EQ(entries(), std::vector<std::string>{"out.grb"});
    }
}

// Without replacing, a file of the name refuses the commit: one there at the start, and one
// that appears while the new file is written (another run that got there first), on file
// systems with and without a rename that refuses to replace.
TEST_F(FileCommitTest, WithoutReplacingAFileOfTheNameIsNeverReplaced) {
    const fs::path target = folder_ / "out.grb";
    writeFile(target, kOld);
    EXPECT_EQ(refusalOf(commitText(target, "new", Replacing::refused)), Refused::Kind::exists);
    EXPECT_EQ(readFile(target), kOld);
    fs::remove(target);

    seam::FaultInjection named;
    named.noUnnamedFiles = true;
    seam::FaultInjection linked = named;
    linked.noRenameNoReplace = true;
    for (const auto& faults : {seam::FaultInjection{}, named, linked}) {
        seam::setFaultInjectionForTesting(faults);
        const CommitResult result = commitFile(target, Replacing::refused, [&](TextOutput& out) {
            out.write("second");
            writeFile(target, "first");
        });
        EXPECT_EQ(refusalOf(result), Refused::Kind::appeared);
        EXPECT_EQ(readFile(target), "first");
        EXPECT_EQ(entries(), std::vector<std::string>{"out.grb"});
        fs::remove(target);
        ASSERT_TRUE(written(commitText(target, "alone", Replacing::refused)));
        EXPECT_EQ(readFile(target), "alone");
        fs::remove(target);
    }
}

// Where neither a rename that refuses to replace nor a hard link exists, the output is
// refused rather than checked for and then renamed.
TEST_F(FileCommitTest, WithoutAnAtomicWayToRefuseReplacingTheOutputIsRefused) {
    seam::FaultInjection faults;
    faults.noUnnamedFiles = true;
    faults.noRenameNoReplace = true;
    faults.noHardLinks = true;
    seam::setFaultInjectionForTesting(faults);
    EXPECT_EQ(refusalOf(commitText(folder_ / "out.grb", "new", Replacing::refused)),
              Refused::Kind::noAtomicPlace);
    EXPECT_TRUE(entries().empty());
    EXPECT_TRUE(written(commitText(folder_ / "out.grb", "new", Replacing::allowed)));
}

TEST_F(FileCommitTest, SymbolicLinksAreFollowedAndTheirTargetReplaced) {
    fs::create_directory(folder_ / "real");
    writeFile(folder_ / "real" / "out.grb", kOld);
    fs::create_symlink("real/out.grb", folder_ / "link.grb");
    fs::create_symlink(folder_ / "link.grb", folder_ / "link-to-link.grb");
    ASSERT_TRUE(written(commitText(folder_ / "link-to-link.grb", "new")));
    EXPECT_TRUE(fs::is_symlink(folder_ / "link.grb"));
    EXPECT_TRUE(fs::is_symlink(folder_ / "link-to-link.grb"));
    EXPECT_EQ(readFile(folder_ / "real" / "out.grb"), "new");
    EXPECT_EQ(fs::directory_iterator(folder_ / "real")->path().filename(), "out.grb");

    fs::create_symlink("made.grb", folder_ / "dangling.grb");
    ASSERT_TRUE(written(commitText(folder_ / "dangling.grb", "made", Replacing::refused)));
    EXPECT_TRUE(fs::is_symlink(folder_ / "dangling.grb"));
    EXPECT_EQ(readFile(folder_ / "made.grb"), "made");
}

TEST_F(FileCommitTest, DevicesAreWrittenAsTheyAre) {
    EXPECT_TRUE(written(commitText("/dev/null", "discarded", Replacing::refused)));
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    // /dev/full fails every write as a full disk does.
    const CommitResult full = commitText("/dev/full", "X0254D01*\r\n");
    ASSERT_TRUE(std::holds_alternative<Failed>(full));
    EXPECT_EQ(std::get<Failed>(full).error, std::errc::no_space_on_device);
    EXPECT_EQ(std::get<Failed>(full).stage, Failed::Stage::inPlace);
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
}

// A FIFO without a reader yet waits for one, as a shell's redirection does: a reader that
// comes a moment later gets the whole text, and a wait that is stopped writes nothing.
TEST_F(FileCommitTest, AFifoWaitsForItsReaderUntilTheWaitIsStopped) {
    const fs::path fifo = folder_ / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    int result[2];
    ASSERT_EQ(::pipe(result), 0);
    const pid_t reader = ::fork();
    if (reader == 0) {
        ::usleep(300 * 1000);  // the commit starts first and finds no reader
        const int in = ::open(fifo.c_str(), O_RDONLY);
        char buffer[4096];
        ssize_t got = 0;
        while ((got = ::read(in, buffer, sizeof buffer)) > 0)
            [[maybe_unused]] const ssize_t passed = ::write(result[1], buffer, std::size_t(got));
        ::_exit(0);
    }
    ::close(result[1]);
    int asked = 0;
    const CommitResult waited = commitFile(
        fifo, Replacing::refused, [](TextOutput& out) { out.write("through the fifo"); },
        [&asked] { return ++asked > 0; });
    EXPECT_TRUE(written(waited));
    EXPECT_GT(asked, 0) << "the wait was asked about while there was no reader";
    std::string got;
    char buffer[256];
    ssize_t size = 0;
    while ((size = ::read(result[0], buffer, sizeof buffer)) > 0)
        got.append(buffer, std::size_t(size));
    ::close(result[0]);
    ::waitpid(reader, nullptr, 0);
    EXPECT_EQ(got, "through the fifo");

    bool wrote = false;
    const auto start = std::chrono::steady_clock::now();
    const CommitResult stopped = commitFile(
        fifo, Replacing::refused, [&](TextOutput&) { wrote = true; }, [] { return false; });
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(refusalOf(stopped), Refused::Kind::waitStopped);
    EXPECT_FALSE(wrote);
    EXPECT_TRUE(fs::is_fifo(fifo));
}

// A reader that goes away: the write fails with EPIPE instead of ending the program.
TEST_F(FileCommitTest, APipeWhoseReaderWentAwayIsAWriteError) {
    reportBrokenPipesAsErrors();
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    ::close(ends[0]);
    const fs::path writeEnd = "/proc/self/fd/" + std::to_string(ends[1]);
    const CommitResult result = commitText(writeEnd, "X0254D01*\r\n", Replacing::refused);
    ::close(ends[1]);
    ASSERT_TRUE(std::holds_alternative<Failed>(result));
    EXPECT_EQ(std::get<Failed>(result).error, std::errc::broken_pipe);
}

// The name of an open descriptor leads to a pipe that has no name of its own; it is written
// as it is, without asking to replace anything.
TEST_F(FileCommitTest, AnOpenDescriptorsNameIsWrittenAsItIs) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    const fs::path writeEnd = "/dev/fd/" + std::to_string(ends[1]);
    ASSERT_TRUE(written(commitText(writeEnd, "through the pipe", Replacing::refused)));
    ::close(ends[1]);
    char got[64] = {};
    const ssize_t size = ::read(ends[0], got, sizeof got);
    ::close(ends[0]);
    EXPECT_EQ(std::string(got, std::size_t(std::max<ssize_t>(size, 0))), "through the pipe");
}

struct DescriptorCase {
    const char* name;
    int flags;             // how the descriptor is opened on a file holding kHeld
    off_t position;        // where it stands when the commit begins
    const char* expected;  // the file afterwards
};

const std::string kHeld = "KEEP ME\nAND ME\n";

// A descriptor that leads to a regular file is written through, at its position, appending
// where it appends: never opened again, never emptied, whatever its name.
TEST_F(FileCommitTest, ADescriptorOnAFileIsWrittenAtItsPosition) {
    const std::vector<DescriptorCase> cases = {
        {"appending (>>)", O_WRONLY | O_APPEND, 0, "KEEP ME\nAND ME\nnew"},
        {"at the start (<>)", O_RDWR, 0, "newP ME\nAND ME\n"},
        {"after a header", O_WRONLY, 8, "KEEP ME\nnew ME\n"},
    };
    for (const char* folderName : {"/dev/fd/", "/proc/self/fd/"}) {
        for (const DescriptorCase& c : cases) {
            SCOPED_TRACE(std::string(folderName) + c.name);
            const fs::path file = folder_ / "log";
            writeFile(file, kHeld);
            const int descriptor = ::open(file.c_str(), c.flags);
            ASSERT_GE(descriptor, 0);
            ASSERT_EQ(::lseek(descriptor, c.position, SEEK_SET), c.position);
            const CommitResult result =
                commitText(folderName + std::to_string(descriptor), "new", Replacing::refused);
            // The descriptor moved on past what was written, as any filter leaves it.
            const off_t after = ::lseek(descriptor, 0, SEEK_CUR);
            ::close(descriptor);
            EXPECT_TRUE(written(result));
            EXPECT_EQ(readFile(file), c.expected);
            EXPECT_EQ(after, off_t(std::string(c.expected).find("new") + 3));
            EXPECT_EQ(entries(), std::vector<std::string>{"log"});
        }
    }
}

// /dev/stdout is our descriptor 1, whatever it leads to: a redirection to a file keeps what
// came before.
TEST_F(FileCommitTest, StandardOutputsNameWritesAfterWhatCameBefore) {
    const fs::path file = folder_ / "log";
    writeFile(file, "HEADER\n");
    const pid_t child = ::fork();
    if (child == 0) {
        const int out = ::open(file.c_str(), O_WRONLY | O_APPEND);
        ::dup2(out, STDOUT_FILENO);
        const bool ok = written(commitText("/dev/stdout", "BODY\n", Replacing::refused));
        [[maybe_unused]] const ssize_t footer = ::write(STDOUT_FILENO, "FOOTER\n", 7);
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(readFile(file), "HEADER\nBODY\nFOOTER\n");
}

TEST_F(FileCommitTest, ASocketsDescriptorIsWrittenAsAPipeIs) {
    int ends[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
    ASSERT_TRUE(written(commitText("/proc/self/fd/" + std::to_string(ends[0]), "to the socket",
                                   Replacing::refused)));
    ::close(ends[0]);
    char got[64] = {};
    const ssize_t size = ::read(ends[1], got, sizeof got);
    ::close(ends[1]);
    EXPECT_EQ(std::string(got, std::size_t(std::max<ssize_t>(size, 0))), "to the socket");
}

TEST_F(FileCommitTest, ADescriptorNotOpenForWritingIsRefused) {
    const fs::path file = folder_ / "log";
    writeFile(file, kHeld);
    const int readOnly = ::open(file.c_str(), O_RDONLY);
    const int closed = ::dup(readOnly);
    ::close(closed);
    for (const int descriptor : {readOnly, closed}) {
        const CommitResult result =
            commitText("/dev/fd/" + std::to_string(descriptor), "new", Replacing::allowed);
        EXPECT_EQ(refusalOf(result), Refused::Kind::cannotOpen);
        EXPECT_EQ(std::get<Refused>(result).error, std::errc::bad_file_descriptor);
    }
    ::close(readOnly);
    EXPECT_EQ(readFile(file), kHeld);
}

// A full disk midway through a descriptor's file: what reached it stays, and the failure
// says how much that was, never that nothing was replaced.
TEST_F(FileCommitTest, AFailedWriteThroughADescriptorSaysHowFarItGot) {
    const fs::path file = folder_ / "out.grb";
    writeFile(file, kHeld);
    const int descriptor = ::open(file.c_str(), O_RDWR);
    seam::FaultInjection faults;
    faults.writableBytes = 5;
    seam::setFaultInjectionForTesting(faults);
    const fs::path name = "/dev/fd/" + std::to_string(descriptor);
    const CommitResult result = commitText(name, "0123456789", Replacing::refused);
    ::close(descriptor);
    ASSERT_TRUE(std::holds_alternative<Failed>(result));
    const Failed& failed = std::get<Failed>(result);
    EXPECT_EQ(failed.stage, Failed::Stage::inPlace);
    EXPECT_EQ(failed.written, 5u);
    EXPECT_EQ(failed.error, std::errc::no_space_on_device);
    EXPECT_NE(failed.message.find("after the first 5 bytes"), std::string::npos) << failed.message;
    EXPECT_EQ(failed.message.find("not replaced"), std::string::npos) << failed.message;
    EXPECT_EQ(readFile(file), "01234ME\nAND ME\n");
}

// A signal that ends the program while a named temporary exists removes it first, and the
// program still ends by that signal. The child gives each signal its default handling
// first: under nohup or in a background job the test runner inherits some ignored, and a
// signal the program ignores stays ignored.
TEST_F(FileCommitTest, EndingSignalsLeaveNoTemporary) {
    const fs::path target = folder_ / "out.grb";
    writeFile(target, kOld);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGXFSZ,
                             SIGXCPU, SIGVTALRM, SIGPROF}) {
        for (const bool unnamed : {true, false}) {
            SCOPED_TRACE(std::to_string(signal) + (unnamed ? " unnamed" : " named"));
            const pid_t child = ::fork();
            if (child == 0) {
                ::signal(signal, SIG_DFL);
                seam::FaultInjection faults;
                faults.noUnnamedFiles = !unnamed;
                seam::setFaultInjectionForTesting(faults);
                commitFile(target, Replacing::allowed, [&](TextOutput& out) {
                    out.write(std::string(200000, 'x'));
                    ::raise(signal);
                });
                ::_exit(0);  // not reached: the signal ends the child
            }
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFSIGNALED(status));
            EXPECT_EQ(WTERMSIG(status), signal);
            EXPECT_EQ(readFile(target), kOld);
            EXPECT_EQ(entries(), std::vector<std::string>{"out.grb"});
        }
    }
}

// exit() from the middle of a write, as a display library calls it when its connection goes
// away, removes a named temporary too.
TEST_F(FileCommitTest, AnExitMidwayLeavesNoTemporary) {
    const fs::path target = folder_ / "out.grb";
    writeFile(target, kOld);
    const pid_t child = ::fork();
    if (child == 0) {
        seam::FaultInjection faults;
        faults.noUnnamedFiles = true;
        seam::setFaultInjectionForTesting(faults);
        commitFile(target, Replacing::allowed, [&](TextOutput& out) {
            out.write(std::string(200000, 'x'));
            std::exit(3);
        });
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3);
    EXPECT_EQ(readFile(target), kOld);
    EXPECT_EQ(entries(), std::vector<std::string>{"out.grb"});
}

// Without /proc (a chroot, a small container) an unnamed file could never be named: the
// named temporary serves from the start. The child hides /proc in a mount namespace of its
// own, which needs root; CI runs as root.
TEST_F(FileCommitTest, WithoutProcANamedTemporaryServesAndGoes) {
    const fs::path target = folder_ / "out.grb";
    writeFile(target, kOld);
    ASSERT_EQ(::geteuid(), 0u) << "hiding /proc needs root";
    const pid_t child = ::fork();
    if (child == 0) {
        // Under a chroot "/" is no mount point and cannot be made private; /proc, mounted
        // there of its own, can, and the tmpfs over it then stays in this namespace either way.
        if (::unshare(CLONE_NEWNS) != 0 ||
            (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 &&
             ::mount(nullptr, "/proc", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) ||
            ::mount("none", "/proc", "tmpfs", 0, nullptr) != 0)
            ::_exit(10);
        bool namedWhileWritten = false;
        const CommitResult result = commitText(target, "new");
        const CommitResult watched =
            commitFile(folder_ / "second.grb", Replacing::refused, [&](TextOutput& out) {
                out.write("second");
                namedWhileWritten = fs::directory_iterator(folder_) != fs::directory_iterator();
            });
        ::_exit(written(result) && written(watched) && namedWhileWritten ? 0 : 11);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(readFile(target), "new");
    EXPECT_EQ(readFile(folder_ / "second.grb"), "second");
    EXPECT_EQ(entries(), (std::vector<std::string>{"out.grb", "second.grb"}));
}

// The output path's limit, counted in characters: 259 are written, 260 refused untouched.
TEST_F(FileCommitTest, APathLongerThanTheLimitIsRefused) {
    fs::path folder = folder_;
    while (countCodePoints(utf8FromPath(folder)) < kLongestOutputPath - 120) {
        folder /= std::string(100, 'd');
        fs::create_directory(folder);
    }
    const std::size_t used = countCodePoints(utf8FromPath(folder / ""));
    // A two-byte character in the name: the limit counts characters, not bytes.
    const std::string stem = "\xC3\xA9" + std::string(kLongestOutputPath - used - 1, 'n');
    const fs::path longest = folder / pathFromUtf8(stem);
    const fs::path tooLong = folder / pathFromUtf8(stem + "n");
    ASSERT_EQ(countCodePoints(utf8FromPath(longest)), kLongestOutputPath);
    EXPECT_TRUE(written(commitText(longest, "fits", Replacing::refused)));
    const CommitResult refused = commitText(tooLong, "too long", Replacing::refused);
    EXPECT_EQ(refusalOf(refused), Refused::Kind::pathTooLong);
    EXPECT_NE(describeRefusal(std::get<Refused>(refused)).find("259"), std::string::npos);
    EXPECT_FALSE(fs::exists(tooLong));
}

TEST(FileNames, CountCharactersNotBytes) {
    EXPECT_EQ(countCodePoints(""), 0u);
    EXPECT_EQ(countCodePoints("out.grb"), 7u);
    EXPECT_EQ(countCodePoints("\xE5\x87\xBA\xE5\x8A\x9B.grb"), 6u);  // 出力.grb
}

// A member of a file's group replaces it in a shared folder: the group stays (the other
// members keep their access), the mode with its set-group-id bit and the ACL stay, and the
// change of owner is reported. The replacing user is made up here, in a child that drops to
// it; CI runs as root.
TEST_F(FileCommitTest, AnotherUsersFileKeepsItsGroupModeAndAclAndReportsItsOwner) {
    constexpr uid_t kOwner = 64101;
    constexpr uid_t kMember = 64102;
    constexpr gid_t kShared = 64103;
    constexpr gid_t kMembersOwn = 64104;
    constexpr uid_t kNamedInAcl = 64105;
    ASSERT_EQ(::geteuid(), 0u) << "making up users needs root";
    const fs::path target = folder_ / "shared.grb";
    writeFile(target, kOld);
    ASSERT_EQ(::chown(folder_.c_str(), kOwner, kShared), 0);
    ASSERT_EQ(::chmod(folder_.c_str(), 0775), 0);
    ASSERT_EQ(::chown(target.c_str(), kOwner, kShared), 0);
    ASSERT_EQ(::chmod(target.c_str(), 02664), 0);
    // An access ACL that also lets one more user write: owner rw, that user rw, group rw,
    // mask rw, others r (the binary form the kernel keeps in system.posix_acl_access).
    const auto entry = [](std::uint16_t tag, std::uint16_t perm, std::uint32_t id) {
        std::string bytes(8, '\0');
        std::memcpy(bytes.data(), &tag, 2);
        std::memcpy(bytes.data() + 2, &perm, 2);
        std::memcpy(bytes.data() + 4, &id, 4);
        return bytes;
    };
    const std::uint32_t version = 2;
    std::string acl(reinterpret_cast<const char*>(&version), 4);
    acl += entry(0x01, 6, ~0u) + entry(0x02, 6, kNamedInAcl) + entry(0x04, 6, ~0u) +
           entry(0x10, 6, ~0u) + entry(0x20, 4, ~0u);
    ASSERT_EQ(::setxattr(target.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0), 0)
        << std::strerror(errno);

    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(report[0]);
        const gid_t groups[] = {kShared};
        if (::setgroups(1, groups) != 0 || ::setgid(kMembersOwn) != 0 || ::setuid(kMember) != 0)
            ::_exit(10);
        const CommitResult result = commitText(target, "new");
        if (!written(result))
            ::_exit(11);
        const std::string change = describeOwnerChange(std::get<Written>(result));
        [[maybe_unused]] const ssize_t sent = ::write(report[1], change.data(), change.size());
        ::_exit(0);
    }
    ::close(report[1]);
    char got[512] = {};
    const ssize_t size = ::read(report[0], got, sizeof got);
    ::close(report[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);

    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(readFile(target), "new");
    EXPECT_EQ(st.st_uid, kMember);
    EXPECT_EQ(st.st_gid, kShared);
    EXPECT_EQ(st.st_mode & 07777, 02664u);
    std::string kept(acl.size() + 64, '\0');
    const ssize_t aclSize =
        ::getxattr(target.c_str(), "system.posix_acl_access", kept.data(), kept.size());
    ASSERT_GE(aclSize, 0);
    kept.resize(std::size_t(aclSize));
    EXPECT_EQ(kept, acl);
    // The user database has no name for the made-up owner: the number stands for it.
    const std::string change(got, std::size_t(std::max<ssize_t>(size, 0)));
    EXPECT_NE(change.find(std::to_string(kOwner)), std::string::npos) << change;
    EXPECT_EQ(entries(), std::vector<std::string>{"shared.grb"});
}

// As root the owner itself is kept, and nothing is reported.
TEST_F(FileCommitTest, AFileWhoseOwnerIsKeptReportsNoChange) {
    const fs::path target = folder_ / "theirs.grb";
    writeFile(target, kOld);
    ASSERT_EQ(::chown(target.c_str(), 64111, 64112), 0);
    const CommitResult result = commitText(target, "new");
    ASSERT_TRUE(written(result));
    EXPECT_EQ(describeOwnerChange(std::get<Written>(result)), "");
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 64111u);
    EXPECT_EQ(st.st_gid, 64112u);
}

// File modes need a user for whom they count: the checks run as one.
TEST_F(FileCommitTest, AReadOnlyFileOrFolderIsRefusedUntouched) {
    const fs::path readOnlyFile = folder_ / "read-only.grb";
    const fs::path closedFolder = folder_ / "closed";
    writeFile(readOnlyFile, kOld);
    fs::create_directory(closedFolder);
    writeFile(closedFolder / "out.grb", kOld);
    fs::permissions(folder_, fs::perms::all);
    fs::permissions(readOnlyFile, fs::perms::owner_read | fs::perms::others_read);
    // A folder that takes no new file, holding a file that could be written in place.
    fs::permissions(closedFolder,
                    fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(closedFolder / "out.grb", fs::perms::all);
    EXPECT_TRUE(testsupport::holdsUnprivileged([&] {
        const CommitResult file = commitText(readOnlyFile, "new");
        const CommitResult folder = commitText(closedFolder / "out.grb", "new");
        return refusalOf(file) == Refused::Kind::notWritable &&
               std::get<Refused>(file).error == std::errc::permission_denied &&
               refusalOf(folder) == Refused::Kind::noTemporary &&
               std::get<Refused>(folder).error == std::errc::permission_denied;
    }));
    EXPECT_EQ(readFile(readOnlyFile), kOld);
    EXPECT_EQ(readFile(closedFolder / "out.grb"), kOld);
    EXPECT_EQ(entries(), (std::vector<std::string>{"closed", "read-only.grb"}));
    EXPECT_EQ(fs::directory_iterator(closedFolder)->path().filename(), "out.grb");
}

}  // namespace
}  // namespace plotwick::platform
