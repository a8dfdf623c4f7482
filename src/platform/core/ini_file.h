#pragma once

// The settings file: a profile file of "[section]" lines and "key=value" lines, read and
// written as the Windows profile functions do. Every write goes to the file at once and
// changes only its own line.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace plotwick::platform {

// The settings file of the program at `executable`: the same folder and base name with the
// last extension replaced by ".ini"; a name without extension gets ".ini" appended.
std::filesystem::path settingsFilePath(const std::filesystem::path& executable);

// Section and key names are compared without regard to case (ASCII letters). Lines whose
// first non-blank character is ";" are comments. Text is UTF-8; lines end in CR LF or LF
// when read and in CR LF when written.
class TIniFile {
  public:
    // Nothing is read or created here: a missing file reads as empty and is created by the
    // first write.
    explicit TIniFile(std::filesystem::path fileName);

    const std::filesystem::path& FileName() const { return fileName_; }

    // The value of the first `key` in the first `section`, without the blanks around it and
    // then without one pair of matching quotes (" or ') around that, cut to 2047 bytes (never
    // inside a UTF-8 character). `defaultValue` when the file, the section or the key is
    // missing. Never fails.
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
    // The file is rewritten through a temporary file and a rename, keeping its mode. Throws
    // EIniFileException "<full path> に書き込めません" when the file cannot be written, and
    // for a value (or a name) that holds a line break, which no line can hold; the file is
    // then as it was.
    void WriteString(std::string_view section, std::string_view key, std::string_view value);

    // Writes the value in plain decimal, with a leading "-" for negatives.
    void WriteInteger(std::string_view section, std::string_view key, std::int32_t value);

  private:
    std::filesystem::path fileName_;
};

}  // namespace plotwick::platform
