/*
 * Gives a conversion a spool file and picks its folder. spoolFolderFor prefers the folder the
 * environment names, then the output's own folder when it takes unnamed files, then the scratch
 * folder. TemporaryFile creates its file through the seam and keeps size_ as the end of the data.
 * append writes at that end and returns the offset, which readAt and readInto later use to read
 * the bytes back. Every failure throws EInOutError naming the folder.
 */
#include "platform/core/temporary_file.h"

#include "platform/core/errors.h"
#include "platform/core/messages.h"
#include "platform/core/path_text.h"

namespace plotwick::platform {

std::filesystem::path spoolFolderFor(const std::filesystem::path& output) {
    if (std::filesystem::path chosen = seam::scratchFolderOfEnvironment(); !chosen.empty())
        return chosen;
    // Only a file that is replaced, or a new one, has a folder of its own: a FIFO's, a
    // device's or a descriptor's (/dev) is no place for a spool.
    const seam::TargetInfo target = seam::inspectTarget(output);
    if (target.kind != seam::TargetKind::regular && target.kind != seam::TargetKind::missing)
        return seam::scratchFolder();
    // An output given without a folder, such as "out.gbr", lies in the current folder ".".
    const std::filesystem::path folder =
        target.path.has_parent_path() ? target.path.parent_path() : std::filesystem::path(".");
    return seam::takesUnnamedFiles(folder) ? folder : seam::scratchFolder();
}

TemporaryFile::TemporaryFile() : TemporaryFile(seam::scratchFolder()) {}

TemporaryFile::TemporaryFile(const std::filesystem::path& folder) : folder_(folder) {
    if (const std::error_code error = seam::createScratch(folder_, handle_))
        throw EInOutError(messages::temporaryFileCannotBeCreatedIn(utf8FromPath(folder_),
                                                                   messages::systemReason(error)));
}

std::uint64_t TemporaryFile::append(std::string_view bytes) {
    // The offset is the size before the write: appending "abc" and then "de" returns 0 and 3, and
    // leaves size_ at 5.
    const std::uint64_t offset = size_;
    if (const std::error_code error = seam::writeAt(handle_, offset, bytes.data(), bytes.size()))
        throw EInOutError(messages::temporaryFileCannotBeUsedIn(utf8FromPath(folder_),
                                                                messages::systemReason(error)));
    // size_ grows only after a write succeeds, so a failed append leaves the next offset where it
    // was.
    size_ += bytes.size();
    return offset;
}

void TemporaryFile::readAt(std::uint64_t offset, std::size_t length, std::string& out) {
    // out grows first so that the read lands in its tail; on a throw it is cut back to its former
    // length.
    const std::size_t start = out.size();
    out.resize(start + length);
    try {
        readInto(offset, std::span<char>(out.data() + start, length));
    } catch (...) {
        out.resize(start);
        throw;
    }
}

void TemporaryFile::readInto(std::uint64_t offset, std::span<char> into) {
    std::size_t got = 0;
    std::error_code error = seam::readAt(handle_, offset, into.data(), into.size(), got);
    // A read that returns fewer bytes than asked counts as an I/O error.
    if (!error && got != into.size())
        error = std::make_error_code(std::errc::io_error);  // shorter than what was appended
    if (error)
        throw EInOutError(messages::temporaryFileCannotBeUsedIn(utf8FromPath(folder_),
                                                                messages::systemReason(error)));
}

}  // namespace plotwick::platform
