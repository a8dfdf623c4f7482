#pragma once

// The one way the program writes a file: a writer fills a new file beside the target, and
// only when it is whole and on the disk does it take the target's place. A failure at any
// step leaves the target as it was and no temporary file behind.

#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <variant>

#include "platform/core/text_file.h"

namespace plotwick::platform {

// Whether an existing file of the target's name may be replaced.
enum class Replacing { allowed, refused };

// The file was written whole and stands under the target's name.
struct Written {};

// Nothing was written and nothing changed, because the target cannot take a file.
struct Refused {
    enum class Kind {
        unreachable,   // a missing folder, a file where a folder should be, a loop of links
        folder,        // the target is a folder
        nameTooLong,   // longer than a folder entry may be
        exists,        // a file of that name exists, and replacing was refused
        appeared,      // the same, for a file that appeared while the new one was written
        notWritable,   // the existing file may not be written (mode, immutable, read-only)
        noTemporary,   // no new file can be made beside it, so it cannot be replaced whole
        cannotOpen,    // a FIFO, a device or a descriptor's name that cannot be opened
        noAtomicPlace  // the file system can neither rename without replacing nor link
    };
    Kind kind;
    std::error_code error;  // the system's reason
};

// A write, the flush or the close failed after the new file was begun; the target is as it
// was (a special target keeps what reached it).
struct Failed {
    std::string message;  // the write error's message, naming the file
    std::error_code error;
};

using CommitResult = std::variant<Written, Refused, Failed>;

// Fills the output. An EInOutError it lets through (the output's own) becomes Failed; any
// other exception (a conversion error, a cancellation) discards the new file and passes on
// once everything is cleaned up.
using Writer = std::function<void(TextOutput& output)>;

// Writes `target` through `writer`.
// - A regular file, or a name not yet taken in a folder that exists: the writer fills an
//   unnamed file in the target's folder (a named temporary where the file system has no
//   unnamed files, removed by SIGINT, SIGTERM and SIGHUP too); it is flushed to the disk,
//   then put in place by one rename, and the folder is flushed. A replaced file's mode and
//   owner are kept; a new one gets the mode a plain creation gives. A symbolic link is
//   followed and the file it names replaced.
// - With Replacing::refused, the new file is put in place only if no file of the name exists
//   at that moment; otherwise Refused (exists), however late the other file appeared.
// - Where no new file can be made beside the target, Refused (noTemporary): the target is
//   never written in place.
// - A FIFO, a character device or an open descriptor's name (/dev/stdout, /dev/fd/N) is
//   written as it is, without a temporary and whatever `replacing` says: nothing stored
//   there can be lost.
CommitResult commitFile(const std::filesystem::path& target, Replacing replacing,
                        const Writer& writer);

// Streams what the writer writes to standard output, as it comes, without a commit.
// Written, or Failed (a reader that went away gives EPIPE); exceptions as above.
CommitResult streamToStandardOutput(const Writer& writer);

// The refusal as the user reads it after the file's name: what kind and the system's reason,
// in the catalogue's language.
std::string describeRefusal(const Refused& refused);

// From here on, a write into a pipe whose reader has gone fails with EPIPE, a Failed like any
// other, instead of ending the program without a word. The edges call it once at start.
void reportBrokenPipesAsErrors();

}  // namespace plotwick::platform
