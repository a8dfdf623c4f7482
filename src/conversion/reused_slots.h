#pragma once

// Slots of a table that are handed out again once freed: the tracer's faces, saddles and
// spooled stretches each keep a table that grows only to the most in use at once.

#include <cstdint>
#include <vector>

namespace plotwick::conversion {

// A free slot of `items` from `free`, or a new one at its end; the slot's value is left to the
// caller.
template <class T>
std::uint32_t takeSlot(std::vector<std::uint32_t>& free, std::vector<T>& items) {
    if (!free.empty()) {
        const std::uint32_t slot = free.back();
        free.pop_back();
        return slot;
    }
    items.emplace_back();
    return std::uint32_t(items.size() - 1);
}

}  // namespace plotwick::conversion
