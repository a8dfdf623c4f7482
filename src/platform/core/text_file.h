#pragma once

// Buffered text output that replaces its target only when the whole file is written and
// closed, so that a failure half-way never leaves a half-written or emptied file behind.

#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

namespace plotwick::platform {

// Where written text goes. The Gerber writers write to this, so that tests can give them an
// output that fails half-way.
class TextOutput {
  public:
    virtual ~TextOutput() = default;
    // Throws EInOutError when the text cannot be written.
    virtual void write(std::string_view text) = 0;
};

class TextFile final : public TextOutput {
  public:
    // Opens an output for `target`: a temporary file beside it, or the target itself where it
    // must be written in place. Returns std::nullopt when the file cannot be created (a
    // missing folder, a folder of that name, an existing file that may not be written ...);
    // nothing is touched then. A symbolic link is followed and the file it names replaced.
    // A new file gets the mode a plain creation gives, a replaced file keeps its mode. A FIFO
    // or a device, or an existing file in a folder that takes no new file, is written in
    // place (emptied at once, as any plain output would be).
    static std::optional<TextFile> create(const std::filesystem::path& target);

    TextFile(TextFile&&) noexcept;
    TextFile& operator=(TextFile&&) noexcept;
    // Without a commit, discards what was written: the target stays as it was and no
    // temporary file is left.
    ~TextFile() override;

    // Buffered. Throws EInOutError when the file cannot take the text.
    void write(std::string_view text) override;

    // Flushes, closes and puts the file in place of the target. Throws EInOutError; the
    // target is then as it was before.
    void commit();

  private:
    struct State;
    explicit TextFile(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

}  // namespace plotwick::platform
