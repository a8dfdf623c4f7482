#pragma once

// The settings file: a profile file of "[section]" lines and "key=value" lines, read and
// written as the Windows profile functions do. Writes change only their own line; they are
// kept together and go to the file in one commit, so that a close stores all its keys or
// none.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace plotwick::platform {

// A settings file holds a few dozen short lines; a file larger than this is something else
// the user put there, never read as settings and never written over.
inline constexpr std::uintmax_t kLargestSettingsFile = std::uintmax_t(1) << 20;

// The settings file of the program at `executable`: the same folder and base name with the
// last extension replaced by ".ini"; a name without extension gets ".ini" appended.
std::filesystem::path settingsFilePath(const std::filesystem::path& executable);

// The value of the first `key` in the first `section` of a settings file's text, by the
// reading rules of TIniFile::ReadString. Takes any bytes.
std::string profileString(std::string_view fileText, std::string_view section, std::string_view key,
                          std::string_view defaultValue);

// Section and key names are compared without regard to case (ASCII letters). Lines whose
// first non-blank character is ";" are comments. Text is UTF-8; lines end in CR LF or LF
// when read and in CR LF when written.
class TIniFile {
  public:
    // Nothing is read or created here: a missing file reads as empty and is created by the
    // first write. The file is read once, at the first read or write; later reads give what
    // it held then, with the writes since.
    explicit TIniFile(std::filesystem::path fileName);

    // Whether the file is larger than kLargestSettingsFile: it then reads as empty (every
    // read gives its default), and writes refuse it.
    bool NotASettingsFile() const;

    const std::filesystem::path& FileName() const { return fileName_; }

    // The value of the first `key` in the first `section`, as the writes so far left it, without
    // the blanks around it and then without one pair of matching quotes (" or ') around that, cut
    // to 2047 bytes (never inside a UTF-8 character). `defaultValue` when the file, the section or
    // the key is missing. Never fails.
    std::string ReadString(std::string_view section, std::string_view key,
                           std::string_view defaultValue) const;

    // ReadString's text read as a 32-bit integer: decimal, or hexadecimal after "$", "x" or
    // "0x", with leading spaces and one sign. `defaultValue` when it is missing, empty, has
    // anything after its digits or lies outside the 32-bit range. Never fails.
    std::int32_t ReadInteger(std::string_view section, std::string_view key,
                             std::int32_t defaultValue) const;

    // Stores `value` under the first `key` of the first `section`: replaces that line, or
    // adds the key at the end of its section, or adds the section and the key at the end of
    // the file; every other line stays as it was. A value that begins or ends with a blank or
    // a quote is written inside one pair of double quotes, so that it reads back as written.
    // Nothing reaches the file before UpdateFile. Throws EIniFileException
    // "<full path> に書き込めません" with the reason on a second line for an existing file that
    // cannot be read (its other lines would be lost) or is no settings file, and for a value
    // (or a name) that holds a line break, which no line can hold.
    void WriteString(std::string_view section, std::string_view key, std::string_view value);

    // Writes the value in plain decimal, with a leading "-" for negatives.
    void WriteInteger(std::string_view section, std::string_view key, std::int32_t value);

    // Commits what the writes changed, in one go through a new file that replaces the old
    // one (keeping its mode) only when whole. Nothing to do without writes. Throws
    // EIniFileException "<full path> に書き込めません", with the system's reason on a second
    // line, when the file cannot be written; it is then as it was, and the writes stay for
    // another attempt.
    void UpdateFile();

  private:
    // The text the writes left, or the file's; std::nullopt when it cannot be read.
    std::optional<std::string> currentText() const;
    std::string failureMessage(std::string_view reason) const;

    std::filesystem::path fileName_;
    std::optional<std::string> pending_;  // the file's text after the writes not yet stored
    // What the file held when it was read, once read; nullopt inside when it could not be.
    mutable std::optional<std::optional<std::string>> read_;
    mutable bool tooLarge_ = false;
};

}  // namespace plotwick::platform
