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

namespace {

constexpr std::uint32_t kBlockCorners = 1u << 16;

}  // namespace

// A block with room for `corners` more: the one being filled, a free one, or a new one; an
// outline longer than a block gets a block of its own.
std::uint32_t OutlineNests::blockFor(std::uint32_t corners) {
    if (current_ != UINT32_MAX && blocks_[current_].size - blocks_[current_].used >= corners)
        return current_;
    if (current_ != UINT32_MAX && blocks_[current_].live == 0)
        freeBlocks_.push_back(current_);
    current_ = UINT32_MAX;
    const std::uint32_t size = std::max(corners, kBlockCorners);
    std::uint32_t index = 0;
    if (size == kBlockCorners && !freeBlocks_.empty()) {
        index = freeBlocks_.back();
        freeBlocks_.pop_back();
    } else {
        index = std::uint32_t(blocks_.size());
        blocks_.push_back({std::make_unique<Corner[]>(size), size, 0, 0});
    }
    blocks_[index].used = 0;
    if (size == kBlockCorners)
        current_ = index;
    return index;
}

void OutlineNests::add(Id nest, int relative, std::span<const Corner> corners) {
    assert(nest != kNone && relative >= 1);
    const auto count = std::uint32_t(corners.size());
    const std::uint32_t block = blockFor(count);
    Block& b = blocks_[block];
    std::copy(corners.begin(), corners.end(), b.corners.get() + b.used);
    std::uint32_t index = 0;
    if (!freeStored_.empty()) {
        index = freeStored_.back();
        freeStored_.pop_back();
    } else {
        stored_.emplace_back();
        index = std::uint32_t(stored_.size() - 1);
    }
    stored_[index] = {block, b.used, count, 0};
    b.used += count;
    b.live += count;
    Levels& levels = nests_[nest];
    if (levels.size() < std::size_t(relative))
        levels.resize(std::size_t(relative));
    append(levels[std::size_t(relative - 1)], {index, index});
}

void OutlineNests::forget(const Stored& stored) {
    Block& b = blocks_[stored.block];
    b.live -= stored.count;
    if (b.live != 0 || stored.block == current_)
        return;
    if (b.size == kBlockCorners)
        freeBlocks_.push_back(stored.block);
    else
        b = {};  // an outline's own block: its memory goes back at once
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
            const Stored stored = stored_[index];
            const int level = base + int(k) + 1;
            sink.outline(level,
                         std::span<const Corner>(blocks_[stored.block].corners.get() + stored.first,
                                                 stored.count));
            deepest = std::max(deepest, level);
            forget(stored);
            freeStored_.push_back(index);
            index = stored.next;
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
