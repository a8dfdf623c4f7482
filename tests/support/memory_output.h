#pragma once

// An output that keeps what a writer hands it, so that tests read the program without a
// file; it can fail at a chosen write to stand for a full disk.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/errors.h"
#include "platform/core/text_file.h"

namespace plotwick::testsupport {

class MemoryOutput : public platform::TextOutput {
  public:
    // Throws platform::EInOutError at write number failAtWrite (counted from 0), if set.
    void write(std::string_view text) override {
        if (failAtWrite && writes.size() == *failAtWrite)
            throw platform::EInOutError("no space left on the device");
        text_.append(text);
        writes.push_back(text.size());
    }
    const std::string& text() const { return text_; }

    std::optional<std::size_t> failAtWrite;
    std::vector<std::size_t> writes;  // the size of each write that succeeded

  private:
    std::string text_;
};

}  // namespace plotwick::testsupport
