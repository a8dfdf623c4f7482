#include "conversion/outline_nests.h"

#include <algorithm>
#include <cassert>

namespace plotwick::conversion {

OutlineNests::OutlineNests() : nests_(1), stored_(1) {}

OutlineNests::Id OutlineNests::make() {
    if (!freeNests_.empty()) {
        const Id id = freeNests_.back();
        freeNests_.pop_back();
        return id;
    }
    nests_.emplace_back();
    return Id(nests_.size() - 1);
}

void OutlineNests::add(Id nest, int relative, std::span<const Corner> corners) {
    assert(nest != kNone && relative >= 1);
    std::uint32_t index = 0;
    if (!freeStored_.empty()) {
        index = freeStored_.back();
        freeStored_.pop_back();
    } else {
        stored_.emplace_back();
        index = std::uint32_t(stored_.size() - 1);
    }
    Stored& stored = stored_[index];
    stored.corners.assign(corners.begin(), corners.end());
    stored.next = 0;
    Levels& levels = nests_[nest];
    if (levels.size() < std::size_t(relative))
        levels.resize(std::size_t(relative));
    append(levels[std::size_t(relative - 1)], {index, index});
}

void OutlineNests::append(List& to, const List& from) {
    if (from.head == 0)
        return;
    if (to.head == 0) {
        to = from;
        return;
    }
    stored_[to.tail].next = from.head;
    to.tail = from.tail;
}

void OutlineNests::merge(Id into, Id from, int shift) {
    assert(into != kNone && from != kNone && into != from && shift >= 0);
    Levels& source = nests_[from];
    Levels& target = nests_[into];
    if (target.empty() && shift == 0) {
        std::swap(target, source);
    } else if (!source.empty()) {
        if (target.size() < source.size() + std::size_t(shift))
            target.resize(source.size() + std::size_t(shift));
        for (std::size_t k = 0; k < source.size(); ++k)
            append(target[k + std::size_t(shift)], source[k]);
    }
    free(from);
}

int OutlineNests::release(Id nest, int base, OutlineSink& sink) {
    Levels& levels = nests_[nest];
    int deepest = 0;
    for (std::size_t k = 0; k < levels.size(); ++k) {
        for (std::uint32_t index = levels[k].head; index != 0;) {
            Stored& stored = stored_[index];
            const int level = base + int(k) + 1;
            sink.outline(level, stored.corners);
            deepest = std::max(deepest, level);
            const std::uint32_t next = stored.next;
            stored.corners = {};
            freeStored_.push_back(index);
            index = next;
        }
    }
    free(nest);
    return deepest;
}

void OutlineNests::free(Id nest) {
    nests_[nest].clear();
    nests_[nest].shrink_to_fit();
    freeNests_.push_back(nest);
}

}  // namespace plotwick::conversion
