#pragma once

// Coordinate texts made once and copied from then on. The columns of a picture come back on
// every line, and so do its rows on every outline that crosses them, so a conversion makes
// the text of each index once, through the rule itself, and copies it afterwards in one
// 16-byte move: the bytes are the rule's, whatever it is. The table grows with the largest
// index asked for, up to kMaxSlots slots (1 MiB); an index past that, or a text longer than
// a slot holds, is made by the rule each time, so memory stays bounded whatever the picture.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace plotwick::conversion {

// Room SlotTable::write needs at its `out`: it may store a whole slot past a shorter text.
inline constexpr std::size_t kSlotRoom = 32;
// The most slots a table holds: 1 MiB.
inline constexpr std::size_t kMaxSlots = std::size_t(1) << 16;

// `Rule` is called as `char* rule(char* out, std::size_t index)`: it writes the text of
// `index` at `out`, at most kRoom - 1 bytes, and returns its end; what it throws, write()
// throws, and the index then stays unmade.
template <class Rule>
class SlotTable {
  public:
    static constexpr std::size_t kRoom = kSlotRoom;
    static constexpr std::size_t kMaxEntries = kMaxSlots;

    explicit SlotTable(Rule rule, std::size_t expected = 0) : rule_(std::move(rule)) {
        slots_.resize(std::min(expected, kMaxEntries));
    }

    // Writes the text of `index` at `out`, which has room for kRoom bytes, and returns the end
    // of the text.
    char* write(char* out, std::size_t index) {
        if (index < slots_.size()) {
            Slot& slot = slots_[index];
            if (slot.length == kNotMade)
                make(slot, index);
            if (slot.length != kNotHeld) {
                // The whole slot in one move; the bytes past the text are overwritten next.
                std::memcpy(out, &slot, sizeof slot);
                return out + slot.length;
            }
            return rule_(out, index);
        }
        return writePastEnd(out, index);
    }

  private:
    struct Slot {
        char text[15];
        std::uint8_t length;
    };
    static_assert(sizeof(Slot) == 16 && sizeof(Slot) <= kRoom);
    // No rule's text is empty, so a length of 0 marks a slot not made yet.
    static constexpr std::uint8_t kNotMade = 0;
    static constexpr std::uint8_t kNotHeld = 0xFF;

    void make(Slot& slot, std::size_t index) {
        char text[kRoom];
        const auto length = std::size_t(rule_(text, index) - text);
        if (length > sizeof slot.text) {
            slot.length = kNotHeld;
            return;
        }
        std::memcpy(slot.text, text, length);
        slot.length = std::uint8_t(length);
    }

    // Grows the table by doubling when `index` may be held, else leaves it to the rule.
    char* writePastEnd(char* out, std::size_t index) {
        if (index >= kMaxEntries)
            return rule_(out, index);
        slots_.resize(std::min(kMaxEntries, std::max(index + 1, 2 * slots_.size())));
        return write(out, index);
    }

    Rule rule_;
    std::vector<Slot> slots_;
};

}  // namespace plotwick::conversion
