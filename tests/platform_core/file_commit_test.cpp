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
#include "platform/core/file_system_seam.h"
#include "support/english_messages.h"
#include "support/scratch_folder.h"
#include "support/unprivileged.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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
                               std::make_error_code(std::errc::no_space_on_device)}),
              "no new file can be made beside it, so it was left as it was (no space is left "
              "on the device)");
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
    const std::vector<std::pair<const char*, std::string>> names = {
        {"233 bytes", std::string(229, 'a') + ".grb"},
        {"the longest a folder entry may be", std::string(251, 'b') + ".grb"},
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
    EXPECT_EQ(refusalOf(commitText(folder_ / (std::string(252, 'c') + ".grb"), "new")),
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
};

std::vector<FaultCase> failuresAfterCreation() {
    seam::FaultInjection close;
    close.failClose = true;
    seam::FaultInjection rename;
    rename.failReplace = true;
    seam::FaultInjection flush;
    flush.failFlush = true;
    return {
        {"disk full after 1000 bytes", diskFullAfter(1000), std::errc::no_space_on_device},
        {"disk full at once", diskFullAfter(0), std::errc::no_space_on_device},
        {"flush to the disk fails", flush, std::errc::io_error},
        {"close fails", close, std::errc::io_error},
        {"rename fails", rename, std::errc::io_error},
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
                const CommitResult result = commitFile(written, replacing, [](TextOutput& out) {
                    for (int i = 0; i < 10000; ++i)
                        out.write("X0254Y0508D02*\r\n");
                });
                seam::setFaultInjectionForTesting({});
                ASSERT_TRUE(std::holds_alternative<Failed>(result));
                EXPECT_EQ(std::get<Failed>(result).error, row.error);
                EXPECT_NE(std::get<Failed>(result).message.find(written.string()),
                          std::string::npos);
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

TEST_F(FileCommitTest, DevicesAndFifosAreWrittenAsTheyAre) {
    EXPECT_TRUE(written(commitText("/dev/null", "discarded", Replacing::refused)));
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    // /dev/full fails every write as a full disk does.
    const CommitResult full = commitText("/dev/full", "X0254D01*\r\n");
    ASSERT_TRUE(std::holds_alternative<Failed>(full));
    EXPECT_EQ(std::get<Failed>(full).error, std::errc::no_space_on_device);
    EXPECT_TRUE(fs::is_character_file("/dev/full"));

    const fs::path fifo = folder_ / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const auto start = std::chrono::steady_clock::now();
    const CommitResult noReader = commitText(fifo, "x");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    ASSERT_EQ(refusalOf(noReader), Refused::Kind::cannotOpen);
    EXPECT_EQ(std::get<Refused>(noReader).error, std::errc::no_such_device_or_address);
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

// A signal that ends the program while a named temporary exists removes it first, and the
// program still ends by that signal.
TEST_F(FileCommitTest, EndingSignalsLeaveNoTemporary) {
    const fs::path target = folder_ / "out.grb";
    writeFile(target, kOld);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        for (const bool unnamed : {true, false}) {
            SCOPED_TRACE(std::to_string(signal) + (unnamed ? " unnamed" : " named"));
            const pid_t child = ::fork();
            if (child == 0) {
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
