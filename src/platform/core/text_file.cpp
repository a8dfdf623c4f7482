#include "platform/core/text_file.h"

#include <array>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "platform/core/errors.h"
#include "platform/core/file_system_seam.h"
#include "platform/core/messages.h"

namespace plotwick::platform {
namespace {

// Large enough that a Gerber file of millions of records takes few system calls.
constexpr std::size_t kBufferSize = 64 * 1024;

std::string writeFailedMessage(const std::filesystem::path& target, const std::error_code& error) {
    return messages::writeFailed(target.string(), messages::systemReason(error));
}

// The longest name one folder entry may have on the file systems we write to: 255 bytes on
// Linux's, 255 UTF-16 units on Windows'.
constexpr std::size_t kLongestEntryName = 255;
// What a temporary's name adds to the output's: ".", then "." and 16 hex digits and ".tmp".
constexpr std::size_t kTemporaryNameOverhead = 22;

// The output's name, cut so that the temporary's name stays within kLongestEntryName; a
// multi-byte character is never cut in two.
std::string temporaryStem(const std::filesystem::path& target) {
    std::string name = target.filename().string();
    const std::size_t room = kLongestEntryName - kTemporaryNameOverhead;
    if (name.size() <= room) {
        return name;
    }
    std::size_t cut = room;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) {
        --cut;
    }
    name.resize(cut);
    return name;
}

// A fresh, hidden temporary beside `target`, so that the final rename never crosses file
// systems. Returns the open handle and its path, or std::nullopt when the folder cannot take
// a new file.
std::optional<std::pair<seam::WriteHandle, std::filesystem::path>> createTemporaryBeside(
    const std::filesystem::path& target) {
    thread_local std::mt19937_64 names{std::random_device{}()};
    constexpr int kAttempts = 16;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        std::array<char, 17> suffix{};
        const std::uint64_t random = names();
        for (std::size_t i = 0; i < 16; ++i) {
            suffix[i] = "0123456789abcdef"[(random >> (4 * i)) & 0xF];
        }
        std::filesystem::path temporary = target;
        temporary.replace_filename("." + temporaryStem(target) + "." + suffix.data() + ".tmp");
        seam::WriteHandle handle;
        const std::error_code error = seam::createExclusive(temporary, handle);
        if (!error) {
            return std::make_pair(std::move(handle), std::move(temporary));
        }
        if (error != std::errc::file_exists) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

}  // namespace

struct TextFile::State {
    seam::WriteHandle handle;
    std::filesystem::path target;     // the file that is replaced or written in place
    std::filesystem::path temporary;  // empty when writing in place
    std::vector<char> buffer;
    bool failed = false;
    bool done = false;

    State(seam::WriteHandle h, std::filesystem::path t, std::filesystem::path tmp)
        : handle(std::move(h)), target(std::move(t)), temporary(std::move(tmp)) {
        buffer.reserve(kBufferSize);
    }

    ~State() {
        // Without a commit: close and drop the temporary, the target stays as it was.
        handle = seam::WriteHandle();
        if (!done && !temporary.empty()) {
            seam::removeQuietly(temporary);
        }
    }

    // Throws EInOutError and marks the file failed, so that a commit can never follow.
    [[noreturn]] void fail(const std::error_code& error) {
        failed = true;
        throw EInOutError(writeFailedMessage(target, error));
    }

    void ensureWritable() {
        if (failed || done) {
            fail(std::make_error_code(std::errc::bad_file_descriptor));
        }
    }

    void flush() {
        if (buffer.empty()) {
            return;
        }
        const std::error_code error = seam::writeAll(handle, buffer.data(), buffer.size());
        buffer.clear();
        if (error) {
            fail(error);
        }
    }
};

std::optional<TextFile> TextFile::create(const std::filesystem::path& target) {
    const seam::TargetInfo info = seam::inspectTarget(target);
    switch (info.kind) {
        case seam::TargetKind::unreachable:
        case seam::TargetKind::directory:
            return std::nullopt;
        case seam::TargetKind::special: {
            // A FIFO or a device is written as it is; renaming over it would replace it.
            seam::WriteHandle handle;
            if (!info.writable || seam::openInPlace(info.path, handle)) {
                return std::nullopt;
            }
            return TextFile(std::make_unique<State>(std::move(handle), info.path, ""));
        }
        case seam::TargetKind::missing:
        case seam::TargetKind::regular:
            break;
    }
    // A name no folder can hold cannot be created; finding that out only at the final rename
    // would report a failed write instead.
    if (info.path.filename().native().size() > kLongestEntryName) {
        return std::nullopt;
    }
    const bool exists = info.kind == seam::TargetKind::regular;
    if (exists && !info.writable) {
        return std::nullopt;
    }
    if (auto temporary = createTemporaryBeside(info.path)) {
        if (exists) {
            seam::copyModeAndOwner(info.path, temporary->first);
        }
        return TextFile(std::make_unique<State>(std::move(temporary->first), info.path,
                                                std::move(temporary->second)));
    }
    // The folder takes no new file, but an existing file may still be written: in place.
    seam::WriteHandle handle;
    if (!exists || seam::openInPlace(info.path, handle)) {
        return std::nullopt;
    }
    return TextFile(std::make_unique<State>(std::move(handle), info.path, ""));
}

TextFile::TextFile(std::unique_ptr<State> state) : state_(std::move(state)) {}
TextFile::TextFile(TextFile&&) noexcept = default;
TextFile& TextFile::operator=(TextFile&&) noexcept = default;
TextFile::~TextFile() = default;

void TextFile::write(std::string_view text) {
    State& s = *state_;
    s.ensureWritable();
    if (s.buffer.size() + text.size() > kBufferSize) {
        s.flush();
    }
    if (text.size() >= kBufferSize) {
        const std::error_code error = seam::writeAll(s.handle, text.data(), text.size());
        if (error) {
            s.fail(error);
        }
        return;
    }
    s.buffer.insert(s.buffer.end(), text.begin(), text.end());
}

void TextFile::commit() {
    State& s = *state_;
    s.ensureWritable();
    s.flush();
    if (const std::error_code error = seam::close(s.handle)) {
        s.fail(error);
    }
    if (!s.temporary.empty()) {
        if (const std::error_code error = seam::replace(s.temporary, s.target)) {
            s.fail(error);  // the destructor drops the temporary
        }
    }
    s.done = true;
}

}  // namespace plotwick::platform
