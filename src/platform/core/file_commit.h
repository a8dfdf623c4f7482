#pragma once

// The one way the program writes a file: a writer fills a new file beside the target, and
// only when it is whole and on the disk does it take the target's place. A failure at any
// step leaves the target as it was and no temporary file behind.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <system_error>
#include <variant>

#include "platform/core/text_file.h"

namespace plotwick::platform {

// Whether an existing file of the target's name may be replaced.
enum class Replacing { allowed, refused };

// The longest output path, in characters, that the program writes: the limit of the Windows
// platform's paths, kept so that a file made here can be named there too.
inline constexpr std::size_t kLongestOutputPath = 259;

// The number of code points in `utf8`: every byte that does not continue a sequence counts
// one, so a damaged sequence still counts rather than vanishing.
std::size_t countCodePoints(std::string_view utf8);

// The file was written whole and stands under the target's name.
struct Written {
    // A replaced file that belonged to another user now belongs to the runner: that user's
    // name (or number). Empty where the owner was kept or no file was replaced.
    std::string formerOwner;
};

// Nothing was written and nothing changed, because the target cannot take a file.
struct Refused {
    enum class Kind {
        pathTooLong,    // longer than kLongestOutputPath characters
        unreachable,    // a missing folder, a file where a folder should be, a loop of links
        folder,         // the target is a folder
        nameTooLong,    // longer than a folder entry may be
        exists,         // a file of that name exists, and replacing was refused
        appeared,       // the same, for a file that appeared while the new one was written
        notWritable,    // the existing file may not be written (mode, immutable, read-only)
        noTemporary,    // no new file can be made beside it, so it cannot be replaced whole
        cannotOpen,     // a FIFO, a device or a descriptor's name that cannot be opened
        noAtomicPlace,  // the file system can neither rename without replacing nor link
        waitStopped     // a FIFO had no reader, and the wait for one was stopped
    };
    Kind kind;
    std::error_code error;  // the system's reason
    bool existing = false;  // a file of the target's name was there, and still is
};

// A write, the flush, the close or the final rename failed after the new file was begun.
struct Failed {
    enum class Stage {
        writing,  // before the new file was whole: it is gone, the target as it was
        placing,  // the new file was whole, but could not take the target's name: it is gone
        inPlace   // a FIFO, a device or a descriptor, written as it is: `written` bytes got there
    };
    std::string message;  // what happened, naming the file, in the catalogue's language
    std::error_code error;
    Stage stage = Stage::writing;
    std::uint64_t written = 0;  // bytes that reached the target written in place
};

using CommitResult = std::variant<Written, Refused, Failed>;

// Asked now and then while a FIFO waits for its reader: false stops the wait. Asked too
// while a new file and its folder are flushed to the disk, where the system lets the flush be
// waited for; a stop is not heeded there, since the file is whole by then.
using KeepWaiting = std::function<bool()>;

// Fills the output. An EInOutError it lets through (the output's own) becomes Failed; any
// other exception (a conversion error, a cancellation) discards the new file and passes on
// once everything is cleaned up.
using Writer = std::function<void(TextOutput& output)>;

// Writes `target` through `writer`.
// - A path longer than kLongestOutputPath characters: Refused (pathTooLong).
// - A regular file, or a name not yet taken in a folder that exists: the writer fills an
//   unnamed file in the target's folder (a named temporary where the file system has no
//   unnamed files or /proc is missing, removed by every catchable ending signal and by
//   exit() too); it is flushed to the disk, then put in place by one rename, and the folder
//   is flushed, each flush under `keepWaiting`'s looks where the system allows. A replaced
//   file's owner, group, mode and extended attributes are kept as far as the runner may set
//   them (Written says when the owner could not be); a new one gets the mode a plain
//   creation gives. A symbolic link is followed and the file it names replaced. The
//   replacement is a new file: other hard links keep the old content.
// - With Replacing::refused, the new file is put in place only if no file of the name exists
//   at that moment; otherwise Refused (exists), however late the other file appeared.
// - Where no new file can be made beside the target, Refused (noTemporary): the target is
//   never written in place.
// - A FIFO or a device is written as it is, without a temporary and whatever `replacing`
//   says: nothing stored there can be lost. A FIFO without a reader yet is waited for, while
//   `keepWaiting` says so.
// - The name of one of our open descriptors (/dev/stdout, /dev/stderr, /dev/fd/N,
//   /proc/self/fd/N) is written through that descriptor, at its position or appending as it
//   was opened, never opened again nor emptied.
CommitResult commitFile(const std::filesystem::path& target, Replacing replacing,
                        const Writer& writer, const KeepWaiting& keepWaiting = {});

// Streams what the writer writes to standard output, as it comes, without a commit.
// Written, or Failed (a reader that went away gives EPIPE); exceptions as above.
CommitResult streamToStandardOutput(const Writer& writer);

// The refusal as the user reads it after the file's name: what kind and the system's reason,
// in the catalogue's language.
std::string describeRefusal(const Refused& refused);

// What the user reads after the file's name when a replaced file changed hands; empty when
// it did not.
std::string describeOwnerChange(const Written& written);

// From here on, a write into a pipe whose reader has gone fails with EPIPE, a Failed like any
// other, instead of ending the program without a word. The edges call it once at start.
void reportBrokenPipesAsErrors();

}  // namespace plotwick::platform
