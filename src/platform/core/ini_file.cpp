#include "platform/core/ini_file.h"

#include <fstream>
#include <iterator>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/core/errors.h"
#include "platform/core/file_commit.h"
#include "platform/core/messages.h"
#include "platform/core/number_text.h"

namespace plotwick::platform {
namespace {

// The longest text a read gives, as the platform's 2048-character buffer with its end mark.
constexpr std::size_t kMaxValueBytes = 2047;
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}
bool isQuote(char c) {
    return c == '"' || c == '\'';
}

std::string_view trimBlanks(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

char foldAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (foldAscii(a[i]) != foldAscii(b[i])) {
            return false;
        }
    }
    return true;
}

// The lines of a settings file, without their line ends, and whether it began with a UTF-8
// mark (kept when the file is written again).
struct Lines {
    std::vector<std::string> lines;
    bool utf8Mark = false;
};

Lines splitLines(std::string text) {
    Lines result;
    std::string_view rest = text;
    if (rest.starts_with(kUtf8Mark)) {
        result.utf8Mark = true;
        rest.remove_prefix(kUtf8Mark.size());
    }
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        result.lines.emplace_back(line);
    }
    return result;
}

// The whole file, or std::nullopt when it cannot be read. A missing file is empty. Only a
// regular file is read: a folder reads as nothing, and a FIFO could make the program wait.
std::optional<std::string> readWholeFile(const std::filesystem::path& path) {
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (status.type() == std::filesystem::file_type::not_found) {
        return std::string();
    }
    if (error || status.type() != std::filesystem::file_type::regular) {
        return std::nullopt;
    }
    try {
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            return std::nullopt;
        }
        std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        if (in.bad()) {
            return std::nullopt;
        }
        return text;
    } catch (const std::exception&) {
        // The stream reports some read errors by throwing.
        return std::nullopt;
    }
}

// The name of a "[name]" line, or std::nullopt for any other line.
std::optional<std::string_view> sectionName(std::string_view line) {
    line = trimBlanks(line);
    if (!line.starts_with('[')) {
        return std::nullopt;
    }
    const std::size_t close = line.find(']');
    if (close == std::string_view::npos) {
        return std::nullopt;
    }
    return trimBlanks(line.substr(1, close - 1));
}

// The key and the raw value of a "key=value" line, or std::nullopt for a comment, a section
// line or a line without "=".
std::optional<std::pair<std::string_view, std::string_view>> keyAndValue(std::string_view line) {
    const std::string_view trimmed = trimBlanks(line);
    if (trimmed.empty() || trimmed.front() == ';' || trimmed.front() == '[') {
        return std::nullopt;
    }
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) {
        return std::nullopt;
    }
    return std::make_pair(trimBlanks(line.substr(0, equals)), line.substr(equals + 1));
}

// Where one section's lines lie: its "[name]" line and the first line past its last.
struct SectionSpan {
    std::size_t header;
    std::size_t end;
};

std::optional<SectionSpan> findSection(const std::vector<std::string>& lines,
                                       std::string_view section) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::optional<std::string_view> name = sectionName(lines[i]);
        if (!name || !sameName(*name, section)) {
            continue;
        }
        std::size_t end = i + 1;
        while (end < lines.size() && !sectionName(lines[end])) {
            ++end;
        }
        return SectionSpan{i, end};
    }
    return std::nullopt;
}

// The first line of `span` that holds `key`.
std::optional<std::size_t> findKey(const std::vector<std::string>& lines, SectionSpan span,
                                   std::string_view key) {
    for (std::size_t i = span.header + 1; i < span.end; ++i) {
        const auto entry = keyAndValue(lines[i]);
        if (entry && sameName(entry->first, key)) {
            return i;
        }
    }
    return std::nullopt;
}

// A stored value as a read gives it: unblanked, unquoted, cut to the longest read.
std::string readableValue(std::string_view raw) {
    std::string_view value = trimBlanks(raw);
    if (value.size() >= 2 && isQuote(value.front()) && value.back() == value.front()) {
        value = value.substr(1, value.size() - 2);
    }
    if (value.size() > kMaxValueBytes) {
        std::size_t cut = kMaxValueBytes;
        // Back off over continuation bytes so that no character is cut in two.
        while (cut > 0 && (static_cast<unsigned char>(value[cut]) & 0xC0) == 0x80) {
            --cut;
        }
        value = value.substr(0, cut);
    }
    return std::string(value);
}

// `text` between `open` and `close`, appended into one string: GCC 12 warns of an overlap that
// cannot happen (-Wrestrict) when a literal is put before a string with operator+.
std::string enclosed(char open, std::string_view text, char close) {
    std::string out;
    out.reserve(text.size() + 2);
    out += open;
    out += text;
    out += close;
    return out;
}

// The value as it is written, quoted where its own blanks or quotes would be lost.
std::string storedValue(std::string_view value) {
    if (!value.empty() && (isBlank(value.front()) || isQuote(value.front()) ||
                           isBlank(value.back()) || isQuote(value.back()))) {
        return enclosed('"', value, '"');
    }
    return std::string(value);
}

bool holdsLineBreak(std::string_view text) {
    return text.find_first_of("\r\n") != std::string_view::npos;
}

// The last line of a section that is not blank, so that a new key follows the others and
// not the blank lines that set the next section apart.
std::size_t endOfContent(const std::vector<std::string>& lines, SectionSpan span) {
    std::size_t end = span.end;
    while (end > span.header + 1 && trimBlanks(lines[end - 1]).empty()) {
        --end;
    }
    return end;
}

}  // namespace

std::string profileString(std::string_view fileText, std::string_view section, std::string_view key,
                          std::string_view defaultValue) {
    const Lines file = splitLines(std::string(fileText));
    const std::optional<SectionSpan> span = findSection(file.lines, section);
    if (!span) {
        return std::string(defaultValue);
    }
    const std::optional<std::size_t> line = findKey(file.lines, *span, key);
    if (!line) {
        return std::string(defaultValue);
    }
    return readableValue(keyAndValue(file.lines[*line])->second);
}

std::filesystem::path settingsFilePath(const std::filesystem::path& executable) {
    std::filesystem::path path = executable;
    return path.replace_extension(".ini");
}

TIniFile::TIniFile(std::filesystem::path fileName) : fileName_(std::move(fileName)) {}

std::optional<std::string> TIniFile::currentText() const {
    if (pending_)
        return *pending_;
    return readWholeFile(fileName_);
}

std::string TIniFile::ReadString(std::string_view section, std::string_view key,
                                 std::string_view defaultValue) const {
    const std::optional<std::string> text = currentText();
    if (!text) {
        return std::string(defaultValue);
    }
    return profileString(*text, section, key, defaultValue);
}

std::int32_t TIniFile::ReadInteger(std::string_view section, std::string_view key,
                                   std::int32_t defaultValue) const {
    const std::string text = ReadString(section, key, "");
    return parseInteger32(text).value_or(defaultValue);
}

std::string TIniFile::failureMessage() const {
    std::error_code noFolder;
    const std::filesystem::path fullPath = std::filesystem::absolute(fileName_, noFolder);
    return messages::settingsNotWritable((noFolder ? fileName_ : fullPath).string());
}

void TIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    if (holdsLineBreak(section) || holdsLineBreak(key) || holdsLineBreak(value)) {
        throw EIniFileException(failureMessage());
    }
    // A file that exists but cannot be read would lose its other lines: refuse it.
    std::optional<std::string> text = currentText();
    if (!text) {
        throw EIniFileException(failureMessage());
    }
    Lines file = splitLines(std::move(*text));
    std::vector<std::string>& lines = file.lines;
    const std::optional<SectionSpan> span = findSection(lines, section);
    if (!span) {
        lines.push_back(enclosed('[', section, ']'));
        lines.push_back(std::string(key) + "=" + storedValue(value));
    } else if (const std::optional<std::size_t> line = findKey(lines, *span, key)) {
        // Keep the key as the file spells it.
        const std::string storedKey(keyAndValue(lines[*line])->first);
        lines[*line] = storedKey + "=" + storedValue(value);
    } else {
        const auto at = static_cast<std::ptrdiff_t>(endOfContent(lines, *span));
        lines.insert(lines.begin() + at, std::string(key) + "=" + storedValue(value));
    }

    std::string stored = file.utf8Mark ? std::string(kUtf8Mark) : std::string();
    for (const std::string& line : lines) {
        stored += line;
        stored += "\r\n";
    }
    pending_ = std::move(stored);
}

void TIniFile::UpdateFile() {
    if (!pending_)
        return;
    const std::string& text = *pending_;
    const CommitResult result =
        commitFile(fileName_, Replacing::allowed, [&text](TextOutput& out) { out.write(text); });
    if (!std::holds_alternative<Written>(result))
        throw EIniFileException(failureMessage());
    pending_.reset();
}

void TIniFile::WriteInteger(std::string_view section, std::string_view key, std::int32_t value) {
    WriteString(section, key, std::to_string(value));
}

}  // namespace plotwick::platform
