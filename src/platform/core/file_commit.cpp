#include "platform/core/file_commit.h"

#include <array>
#include <optional>
#include <random>
#include <utility>
#include <vector>

#include "platform/core/errors.h"
#include "platform/core/file_system_seam.h"
#include "platform/core/messages.h"
#include "platform/core/path_text.h"

namespace plotwick::platform {

namespace {

// Large enough that a Gerber file of millions of records takes few system calls.
constexpr std::size_t kBufferSize = 64 * 1024;
// How much of a new file is handed to the disk at a time while it is written: one such slice
// is written in a few milliseconds, and at most two stand unwritten when the final flush
// comes.
constexpr std::uint64_t kWriteBackSlice = 2 * 1024 * 1024;

// The longest name one folder entry may have on the file systems we write to: 255 bytes on
// Linux's, 255 UTF-16 units on Windows'.
constexpr std::size_t kLongestEntryName = 255;
// What a temporary's name adds to the output's: ".", then "." and 16 hex digits and ".tmp".
constexpr std::size_t kTemporaryNameOverhead = 22;

// Whether an output hands what it has written to the disk on the way: a new file that is
// flushed at the end does; a FIFO, a device or a descriptor written as it is does not.
enum class WriteBack { onTheWay, none };

// Buffered output into an open handle. The first failure is kept: every later write fails
// with it too, so that nothing is ever committed after a lost write.
class HandleOutput final : public TextOutput {
  public:
    HandleOutput(seam::Handle& handle, std::string name, WriteBack writeBack)
        : handle_(handle), name_(std::move(name)), writeBack_(writeBack) {
        buffer_.reserve(kBufferSize);
    }

    void write(std::string_view text) override {
        if (error_)
            fail(error_);
        if (buffer_.size() + text.size() > kBufferSize)
            flush();
        if (text.size() >= kBufferSize) {
            hand(text.data(), text.size());
            return;
        }
        buffer_.insert(buffer_.end(), text.begin(), text.end());
    }

    // Hands the buffer to the system. Throws EInOutError.
    void flush() {
        if (error_)
            fail(error_);
        if (buffer_.empty())
            return;
        std::uint64_t wrote = 0;
        const std::error_code error =
            seam::writeAll(handle_, buffer_.data(), buffer_.size(), wrote);
        written_ += wrote;
        buffer_.clear();
        if (error)
            fail(error);
        writeBackOnTheWay();
    }

    const std::error_code& error() const { return error_; }
    // The bytes the system took, up to the first failure.
    std::uint64_t written() const { return written_; }

  private:
    void hand(const char* data, std::size_t size) {
        std::uint64_t wrote = 0;
        const std::error_code error = seam::writeAll(handle_, data, size, wrote);
        written_ += wrote;
        if (error)
            fail(error);
        writeBackOnTheWay();
    }

    // Once a slice has been written since the last, starts it on its way to the disk and
    // waits for the one before, which has had a slice's time to get there.
    void writeBackOnTheWay() {
        if (writeBack_ == WriteBack::none || written_ - started_ < kWriteBackSlice)
            return;
        if (const std::error_code error = seam::startWriteBack(handle_, started_, written_))
            fail(error);
        if (const std::error_code error = seam::awaitWriteBack(handle_, settled_, started_))
            fail(error);
        settled_ = started_;
        started_ = written_;
    }

    [[noreturn]] void fail(const std::error_code& error) {
        error_ = error;
        throw EInOutError(messages::writeFailed(name_, messages::systemReason(error)));
    }

    seam::Handle& handle_;
    std::string name_;
    std::vector<char> buffer_;
    WriteBack writeBack_;
    std::error_code error_;
    std::uint64_t written_ = 0;
    std::uint64_t started_ = 0;  // bytes [0, started_) are on their way to the disk
    std::uint64_t settled_ = 0;  // and [0, settled_) are on it
};

Failed failure(const std::string& name, const std::error_code& error) {
    return Failed{messages::writeFailed(name, messages::systemReason(error)), error,
                  Failed::Stage::writing, 0};
}

// The new file was whole, and only its final step failed.
Failed placingFailure(const std::string& name, const std::error_code& error) {
    return Failed{messages::placingFailed(name, messages::systemReason(error)), error,
                  Failed::Stage::placing, 0};
}

// Runs the writer into `output` and flushes it. Returns the failure of the output itself;
// every other exception passes on.
std::optional<Failed> fill(HandleOutput& output, const Writer& writer) {
    try {
        writer(output);
        output.flush();
    } catch (const EInOutError& e) {
        if (!output.error())
            throw;  // not this output's: let whoever raised it have it
        return Failed{e.what(), output.error(), Failed::Stage::writing, output.written()};
    }
    return std::nullopt;
}

// The output's name, cut so that the temporary's name stays within kLongestEntryName; a
// multi-byte character is never cut in two.
std::string temporaryStem(const std::filesystem::path& target) {
    std::string name = target.filename().string();
    const std::size_t room = kLongestEntryName - kTemporaryNameOverhead;
    if (name.size() <= room)
        return name;
    std::size_t cut = room;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
        --cut;
    name.resize(cut);
    return name;
}

// A fresh hidden name beside `target`, so that the final rename never crosses file systems.
std::filesystem::path temporaryName(const std::filesystem::path& target) {
    thread_local std::mt19937_64 names{std::random_device{}()};
    const std::uint64_t random = names();
    std::string name = ".";
    name += temporaryStem(target);
    name += '.';
    for (std::size_t i = 0; i < 16; ++i)
        name += "0123456789abcdef"[(random >> (4 * i)) & 0xF];
    name += ".tmp";
    std::filesystem::path temporary = target;
    temporary.replace_filename(name);
    return temporary;
}

constexpr int kNameAttempts = 16;

// Gives a new file a fresh temporary name beside `target` through `make`, which fails with
// std::errc::file_exists when the name is taken. The name is guarded before the file has it,
// so that no moment is left in which a signal would leave it behind.
template <typename Make>
std::error_code underFreshName(const std::filesystem::path& target, std::filesystem::path& named,
                               const Make& make) {
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        std::filesystem::path name = temporaryName(target);
        seam::guardTemporary(name);
        const std::error_code error = make(name);
        if (!error) {
            named = std::move(name);
            return {};
        }
        seam::releaseTemporary();
        if (error != std::errc::file_exists)
            return error;
    }
    return std::make_error_code(std::errc::file_exists);
}

// The new file beside the target: unnamed where the file system allows, named otherwise.
// Destroyed before it is put in place, it leaves nothing behind.
class Temporary {
  public:
    Temporary() = default;
    Temporary(const Temporary&) = delete;
    Temporary& operator=(const Temporary&) = delete;
    ~Temporary() { drop(); }

    // Creates the file; the system's error when the folder takes no new file.
    std::error_code create(const std::filesystem::path& target) {
        const std::filesystem::path folder =
            target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
        const std::error_code unnamed = seam::createUnnamed(folder, handle_);
        if (unnamed != std::errc::operation_not_supported)
            return unnamed;
        return underFreshName(target, name_, [this](const std::filesystem::path& name) {
            return seam::createExclusive(name, handle_);
        });
    }

    seam::Handle& handle() { return handle_; }

    // Flushes the file to the disk, closes it and puts it under the target's name. Returns
    // a refusal or a failure; the target is then as it was.
    std::optional<std::variant<Refused, Failed>> putInPlace(
        const std::filesystem::path& target, Replacing replacing, const std::string& shownName,
        const seam::WhileFlushing& whileFlushing) {
        if (const std::error_code error = seam::flushToDisk(handle_, whileFlushing))
            return failure(shownName, error);
        const bool unnamed = name_.empty();
        if (unnamed && replacing == Replacing::refused)
            return linkUnnamedAsTarget(target, shownName);
        if (unnamed) {
            const std::error_code error =
                underFreshName(target, name_, [this](const std::filesystem::path& name) {
                    return seam::nameUnnamed(handle_, name);
                });
            if (error)
                return placingFailure(shownName, error);
        }
        if (const std::error_code error = seam::close(handle_))
            return failure(shownName, error);
        const std::error_code error = replacing == Replacing::allowed
                                          ? seam::replace(name_, target)
                                          : seam::renameNoReplace(name_, target);
        if (error)
            return refusalOrFailure(error, replacing, shownName);
        forget();
        return std::nullopt;
    }

  private:
    // A link to the unnamed file under the target's own name: it never replaces one.
    std::optional<std::variant<Refused, Failed>> linkUnnamedAsTarget(
        const std::filesystem::path& target, const std::string& shownName) {
        if (const std::error_code error = seam::nameUnnamed(handle_, target))
            return refusalOrFailure(error, Replacing::refused, shownName);
        if (const std::error_code error = seam::close(handle_)) {
            seam::removeQuietly(target);  // our own link, made a moment ago
            return failure(shownName, error);
        }
        return std::nullopt;
    }

    // What a failed final step means: a name taken meanwhile, or (without replacing) a file
    // system that cannot refuse to replace, or a failure to place a file written whole.
    static std::variant<Refused, Failed> refusalOrFailure(const std::error_code& error,
                                                          Replacing replacing,
                                                          const std::string& shownName) {
        if (replacing == Replacing::refused && error == std::errc::file_exists)
            return Refused{Refused::Kind::appeared, error};
        if (replacing == Replacing::refused && (error == std::errc::operation_not_permitted ||
                                                error == std::errc::operation_not_supported))
            return Refused{Refused::Kind::noAtomicPlace, error};
        return placingFailure(shownName, error);
    }

    void forget() {
        name_.clear();
        seam::releaseTemporary();
    }

    void drop() {
        handle_ = seam::Handle();
        if (!name_.empty()) {
            seam::removeQuietly(name_);
            forget();
        }
    }

    seam::Handle handle_;
    std::filesystem::path name_;  // empty while unnamed, and once in place
};

// A FIFO, a device or one of our descriptors, written as it is: what fails midway has
// reached it in part, and the message says how far.
CommitResult writeInPlace(seam::Handle& handle, const std::string& shownName,
                          const Writer& writer) {
    HandleOutput output(handle, shownName, WriteBack::none);
    std::optional<Failed> failed = fill(output, writer);
    if (!failed) {
        if (const std::error_code error = seam::close(handle))
            failed = Failed{{}, error, Failed::Stage::inPlace, output.written()};
        else
            return Written{};
    }
    failed->stage = Failed::Stage::inPlace;
    failed->message =
        messages::writtenInPart(shownName, failed->written, messages::systemReason(failed->error));
    return *failed;
}

CommitResult openAndWriteInPlace(const seam::TargetInfo& info, const std::string& shownName,
                                 const Writer& writer, const KeepWaiting& keepWaiting) {
    seam::Handle handle;
    const std::error_code error = info.kind == seam::TargetKind::descriptor
                                      ? seam::duplicateDescriptor(info.descriptor, handle)
                                      : seam::openInPlace(info.path, handle, keepWaiting);
    if (error == std::errc::operation_canceled)
        return Refused{Refused::Kind::waitStopped, error};
    if (error)
        return Refused{Refused::Kind::cannotOpen, error};
    return writeInPlace(handle, shownName, writer);
}

Refused nameTooLong() {
    return Refused{Refused::Kind::nameTooLong, std::make_error_code(std::errc::filename_too_long)};
}

// The caller's looks, made while the file and its folder are flushed. A stop asked for
// meanwhile is not heeded: the file is whole by then, as it is once the writer has written its
// last, and it goes in place.
seam::WhileFlushing whileFlushing(const KeepWaiting& keepWaiting) {
    if (!keepWaiting)
        return {};
    return [&keepWaiting] { [[maybe_unused]] const bool heeded = keepWaiting(); };
}

}  // namespace

std::size_t countCodePoints(std::string_view utf8) {
    std::size_t count = 0;
    for (const char c : utf8)
        count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return count;
}

CommitResult commitFile(const std::filesystem::path& target, Replacing replacing,
                        const Writer& writer, const KeepWaiting& keepWaiting) {
    const std::string shownName = utf8FromPath(target);
    if (countCodePoints(shownName) > kLongestOutputPath)
        return Refused{Refused::Kind::pathTooLong,
                       std::make_error_code(std::errc::filename_too_long)};
    // A name no folder can hold: finding that out only at the final rename would report a
    // failed write instead.
    if (target.filename().native().size() > kLongestEntryName)
        return nameTooLong();
    const seam::TargetInfo info = seam::inspectTarget(target);
    switch (info.kind) {
        case seam::TargetKind::unreachable:
            return Refused{Refused::Kind::unreachable, info.error};
        case seam::TargetKind::directory:
            return Refused{Refused::Kind::folder, info.error};
        case seam::TargetKind::special:
        case seam::TargetKind::descriptor:
            return openAndWriteInPlace(info, shownName, writer, keepWaiting);
        case seam::TargetKind::missing:
        case seam::TargetKind::regular:
            break;
    }
    // The same for the name a link leads to.
    if (info.path.filename().native().size() > kLongestEntryName)
        return nameTooLong();
    const bool exists = info.kind == seam::TargetKind::regular;
    if (exists && replacing == Replacing::refused)
        return Refused{Refused::Kind::exists, std::make_error_code(std::errc::file_exists)};
    if (exists && !info.writable)
        return Refused{Refused::Kind::notWritable, info.error};

    Temporary temporary;
    if (const std::error_code error = temporary.create(info.path))
        return Refused{Refused::Kind::noTemporary, error, exists};
    Written written;
    if (exists) {
        const seam::OwnerKept kept =
            seam::copyOwnerModeAndAttributes(info.path, temporary.handle());
        if (!kept.owner)
            written.formerOwner = seam::userName(kept.oldOwner);
    }
    HandleOutput output(temporary.handle(), shownName, WriteBack::onTheWay);
    if (auto failed = fill(output, writer))
        return *failed;
    const seam::WhileFlushing looks = whileFlushing(keepWaiting);
    if (auto problem = temporary.putInPlace(info.path, replacing, shownName, looks)) {
        if (auto* refused = std::get_if<Refused>(&*problem))
            return *refused;
        return std::get<Failed>(*problem);
    }
    seam::flushFolder(
        info.path.has_parent_path() ? info.path.parent_path() : std::filesystem::path("."), looks);
    return written;
}

CommitResult streamToStandardOutput(const Writer& writer) {
    const std::string shownName = messages::standardOutputName();
    seam::Handle handle;
    if (const std::error_code error = seam::standardOutput(handle))
        return Refused{Refused::Kind::cannotOpen, error};
    return writeInPlace(handle, shownName, writer);
}

std::string describeRefusal(const Refused& refused) {
    const std::string reason = messages::systemReason(refused.error);
    switch (refused.kind) {
        case Refused::Kind::pathTooLong:
            return messages::cannotBeCreated(messages::nameLongerThan(kLongestOutputPath));
        case Refused::Kind::exists:
            return messages::outputExistsNotReplaced();
        case Refused::Kind::appeared:
            return messages::outputAppeared();
        case Refused::Kind::noTemporary:
            return refused.existing ? messages::noTemporaryBeside(reason)
                                    : messages::noNewFileInFolder(reason);
        case Refused::Kind::notWritable:
            return messages::cannotBeReplaced(reason);
        case Refused::Kind::noAtomicPlace:
            return messages::cannotPlaceWithoutReplacing(reason);
        case Refused::Kind::waitStopped:
            return messages::waitForReaderStopped();
        case Refused::Kind::unreachable:
        case Refused::Kind::folder:
        case Refused::Kind::nameTooLong:
        case Refused::Kind::cannotOpen:
            break;
    }
    return messages::cannotBeCreated(reason);
}

std::string describeOwnerChange(const Written& written) {
    return written.formerOwner.empty() ? std::string()
                                       : messages::ownerChanged(written.formerOwner);
}

void reportBrokenPipesAsErrors() {
    seam::reportBrokenPipesAsErrors();
}

}  // namespace plotwick::platform
