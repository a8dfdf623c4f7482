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

// The longest name one folder entry may have on the file systems we write to: 255 bytes on
// Linux's, 255 UTF-16 units on Windows'.
constexpr std::size_t kLongestEntryName = 255;
// What a temporary's name adds to the output's: ".", then "." and 16 hex digits and ".tmp".
constexpr std::size_t kTemporaryNameOverhead = 22;

// Buffered output into an open handle. The first failure is kept: every later write fails
// with it too, so that nothing is ever committed after a lost write.
class HandleOutput final : public TextOutput {
  public:
    HandleOutput(seam::WriteHandle& handle, std::string name)
        : handle_(handle), name_(std::move(name)) {
        buffer_.reserve(kBufferSize);
    }

    void write(std::string_view text) override {
        if (error_)
            fail(error_);
        if (buffer_.size() + text.size() > kBufferSize)
            flush();
        if (text.size() >= kBufferSize) {
            if (const std::error_code error = seam::writeAll(handle_, text.data(), text.size()))
                fail(error);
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
        const std::error_code error = seam::writeAll(handle_, buffer_.data(), buffer_.size());
        buffer_.clear();
        if (error)
            fail(error);
    }

    const std::error_code& error() const { return error_; }
    const std::string& name() const { return name_; }

    [[noreturn]] void fail(const std::error_code& error) {
        error_ = error;
        throw EInOutError(messages::writeFailed(name_, messages::systemReason(error)));
    }

  private:
    seam::WriteHandle& handle_;
    std::string name_;
    std::vector<char> buffer_;
    std::error_code error_;
};

Failed failure(const std::string& name, const std::error_code& error) {
    return Failed{messages::writeFailed(name, messages::systemReason(error)), error};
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
        return Failed{e.what(), output.error()};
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
    std::array<char, 17> suffix{};
    const std::uint64_t random = names();
    for (std::size_t i = 0; i < 16; ++i)
        suffix[i] = "0123456789abcdef"[(random >> (4 * i)) & 0xF];
    std::filesystem::path temporary = target;
    temporary.replace_filename("." + temporaryStem(target) + "." + suffix.data() + ".tmp");
    return temporary;
}

constexpr int kNameAttempts = 16;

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
        for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
            std::filesystem::path name = temporaryName(target);
            // Guarded before it exists, so that no moment is left in which a signal would
            // leave it behind.
            seam::guardTemporary(name);
            const std::error_code error = seam::createExclusive(name, handle_);
            if (!error) {
                name_ = std::move(name);
                return {};
            }
            seam::releaseTemporary();
            if (error != std::errc::file_exists)
                return error;
        }
        return std::make_error_code(std::errc::file_exists);
    }

    seam::WriteHandle& handle() { return handle_; }

    // Flushes the file to the disk, closes it and puts it under the target's name. Returns
    // a refusal or a failure; the target is then as it was.
    std::optional<std::variant<Refused, Failed>> putInPlace(const std::filesystem::path& target,
                                                            Replacing replacing,
                                                            const std::string& shownName) {
        if (const std::error_code error = seam::flushToDisk(handle_))
            return failure(shownName, error);
        const bool unnamed = name_.empty();
        if (unnamed && replacing == Replacing::refused)
            return linkUnnamedAsTarget(target, shownName);
        if (unnamed) {
            if (const std::error_code error = nameTheUnnamed(target))
                return failure(shownName, error);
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

    // Links the unnamed file under a temporary name, guarded as a named temporary is.
    std::error_code nameTheUnnamed(const std::filesystem::path& target) {
        for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
            std::filesystem::path name = temporaryName(target);
            seam::guardTemporary(name);
            const std::error_code error = seam::nameUnnamed(handle_, name);
            if (!error) {
                name_ = std::move(name);
                return {};
            }
            seam::releaseTemporary();
            if (error != std::errc::file_exists)
                return error;
        }
        return std::make_error_code(std::errc::file_exists);
    }

    // What a failed final step means: a name taken meanwhile, or (without replacing) a file
    // system that cannot refuse to replace, or a failure.
    static std::variant<Refused, Failed> refusalOrFailure(const std::error_code& error,
                                                          Replacing replacing,
                                                          const std::string& shownName) {
        if (replacing == Replacing::refused && error == std::errc::file_exists)
            return Refused{Refused::Kind::appeared, error};
        if (replacing == Replacing::refused && (error == std::errc::operation_not_permitted ||
                                                error == std::errc::operation_not_supported))
            return Refused{Refused::Kind::noAtomicPlace, error};
        return failure(shownName, error);
    }

    void forget() {
        name_.clear();
        seam::releaseTemporary();
    }

    void drop() {
        handle_ = seam::WriteHandle();
        if (!name_.empty()) {
            seam::removeQuietly(name_);
            forget();
        }
    }

    seam::WriteHandle handle_;
    std::filesystem::path name_;  // empty while unnamed, and once in place
};

CommitResult writeInPlace(const seam::TargetInfo& info, const std::string& shownName,
                          const Writer& writer) {
    seam::WriteHandle handle;
    if (const std::error_code error = seam::openInPlace(info.path, handle))
        return Refused{Refused::Kind::cannotOpen, error};
    HandleOutput output(handle, shownName);
    if (auto failed = fill(output, writer))
        return *failed;
    if (const std::error_code error = seam::close(handle))
        return failure(shownName, error);
    return Written{};
}

}  // namespace

CommitResult commitFile(const std::filesystem::path& target, Replacing replacing,
                        const Writer& writer) {
    const std::string shownName = utf8FromPath(target);
    // A name no folder can hold: finding that out only at the final rename would report a
    // failed write instead.
    if (target.filename().native().size() > kLongestEntryName)
        return Refused{Refused::Kind::nameTooLong,
                       std::make_error_code(std::errc::filename_too_long)};
    const seam::TargetInfo info = seam::inspectTarget(target);
    switch (info.kind) {
        case seam::TargetKind::unreachable:
            return Refused{Refused::Kind::unreachable, info.error};
        case seam::TargetKind::directory:
            return Refused{Refused::Kind::folder, info.error};
        case seam::TargetKind::special:
            return writeInPlace(info, shownName, writer);
        case seam::TargetKind::missing:
        case seam::TargetKind::regular:
            break;
    }
    // The same for the name a link leads to.
    if (info.path.filename().native().size() > kLongestEntryName)
        return Refused{Refused::Kind::nameTooLong,
                       std::make_error_code(std::errc::filename_too_long)};
    const bool exists = info.kind == seam::TargetKind::regular;
    if (exists && replacing == Replacing::refused)
        return Refused{Refused::Kind::exists, std::make_error_code(std::errc::file_exists)};
    if (exists && !info.writable)
        return Refused{Refused::Kind::notWritable, info.error};

    Temporary temporary;
    if (const std::error_code error = temporary.create(info.path))
        return Refused{Refused::Kind::noTemporary, error};
    if (exists)
        seam::copyModeAndOwner(info.path, temporary.handle());
    HandleOutput output(temporary.handle(), shownName);
    if (auto failed = fill(output, writer))
        return *failed;
    if (auto problem = temporary.putInPlace(info.path, replacing, shownName)) {
        if (auto* refused = std::get_if<Refused>(&*problem))
            return *refused;
        return std::get<Failed>(*problem);
    }
    seam::flushFolder(info.path.has_parent_path() ? info.path.parent_path()
                                                  : std::filesystem::path("."));
    return Written{};
}

CommitResult streamToStandardOutput(const Writer& writer) {
    const std::string shownName = messages::standardOutputName();
    seam::WriteHandle handle;
    if (const std::error_code error = seam::standardOutput(handle))
        return Refused{Refused::Kind::cannotOpen, error};
    HandleOutput output(handle, shownName);
    if (auto failed = fill(output, writer))
        return *failed;
    if (const std::error_code error = seam::close(handle))
        return failure(shownName, error);
    return Written{};
}

std::string describeRefusal(const Refused& refused) {
    const std::string reason = messages::systemReason(refused.error);
    switch (refused.kind) {
        case Refused::Kind::exists:
            return messages::outputExistsNotReplaced();
        case Refused::Kind::appeared:
            return messages::outputAppeared();
        case Refused::Kind::noTemporary:
            return messages::noTemporaryBeside(reason);
        case Refused::Kind::notWritable:
            return messages::cannotBeReplaced(reason);
        case Refused::Kind::noAtomicPlace:
            return messages::cannotPlaceWithoutReplacing(reason);
        case Refused::Kind::unreachable:
        case Refused::Kind::folder:
        case Refused::Kind::nameTooLong:
        case Refused::Kind::cannotOpen:
            break;
    }
    return messages::cannotBeCreated(reason);
}

void reportBrokenPipesAsErrors() {
    seam::reportBrokenPipesAsErrors();
}

}  // namespace plotwick::platform
