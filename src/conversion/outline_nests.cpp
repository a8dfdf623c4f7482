#include "conversion/outline_nests.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>

#include "conversion/spool_file.h"
#include "platform/core/file_system_seam.h"

namespace plotwick::conversion {

void OutlineNests::Free::operator()(Corner* corners) const {
    if (largePage)
        ::operator delete(corners, std::align_val_t(kLargePageBytes));
    else
        ::operator delete(corners);
}

OutlineNests::OutlineNests(std::size_t memoryCorners, std::filesystem::path spoolFolder)
    : nests_(1), stored_(1), memoryCorners_(memoryCorners), spoolFolder_(std::move(spoolFolder)) {}

OutlineNests::~OutlineNests() = default;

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

constexpr std::uint32_t kBlockCorners =
    std::uint32_t(OutlineNests::kLargePageBytes / sizeof(Corner));

}  // namespace

// A block with room for `corners` more: the one being filled, a free one, or a new one; an
// outline longer than a block gets a block of its own.
std::uint32_t OutlineNests::blockFor(std::uint32_t corners) {
    if (current_ != UINT32_MAX && blocks_[current_].size - blocks_[current_].used >= corners)
        return current_;
    if (current_ != UINT32_MAX && blocks_[current_].live == 0) {
        if (blocks_[current_].size == kBlockCorners) {
            freeBlocks_.push_back(current_);
        } else {
            inMemory_ -= blocks_[current_].size;
            blocks_[current_] = {};
        }
    }
    current_ = UINT32_MAX;
    // The first blocks are small, so that a small picture costs little.
    const std::uint32_t usual = std::min<std::uint32_t>(
        kBlockCorners, std::uint32_t(1024) << std::min<std::size_t>(blocks_.size(), 8));
    const std::uint32_t size = std::max(corners, usual);
    std::uint32_t index = 0;
    if (size == kBlockCorners && !freeBlocks_.empty()) {
        index = freeBlocks_.back();
        freeBlocks_.pop_back();
    } else {
        index = std::uint32_t(blocks_.size());
        const std::size_t bytes = std::size_t(size) * sizeof(Corner);
        const bool largePage = size == kBlockCorners;
        auto* corners = static_cast<Corner*>(
            largePage ? ::operator new(bytes, std::align_val_t(kLargePageBytes))
                      : ::operator new(bytes));
        if (largePage)
            platform::seam::adviseLargePages(corners, bytes);
        blocks_.push_back(
            {std::unique_ptr<Corner[], Free>(corners, Free{largePage}), 0, size, 0, 0});
        inMemory_ += size;
    }
    blocks_[index].used = 0;
    if (size == usual)
        current_ = index;
    return index;
}

void OutlineNests::add(Id nest, int relative, std::span<const Corner> corners) {
    assert(nest != kNone && relative >= 1);
    const auto count = std::uint32_t(corners.size());
    const std::uint32_t block = blockFor(count);
    Block& b = blocks_[block];
    std::memcpy(b.corners.get() + b.used, corners.data(), corners.size_bytes());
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
    if (inMemory_ > memoryCorners_)
        spoolFullBlocks();
}

// Writes every block in memory but the one being filled to the spool, and frees its memory;
// its outlines are read back when they go to the sink.
void OutlineNests::spoolFullBlocks() {
    if (!spool_)
        spool_ = makeSpool(spoolFolder_);
    for (std::uint32_t index = 0; index < blocks_.size(); ++index) {
        Block& b = blocks_[index];
        if (index == current_ || !b.corners || b.live == 0)
            continue;
        b.spooledAt = spool_->append(std::string_view(
            reinterpret_cast<const char*>(b.corners.get()), std::size_t(b.used) * sizeof(Corner)));
        b.corners.reset();
        inMemory_ -= b.size;
    }
}

std::span<const Corner> OutlineNests::cornersOf(const Stored& stored) {
    const Block& b = blocks_[stored.block];
    if (b.corners)
        return {b.corners.get() + stored.first, stored.count};
    // The whole block is read back at once: the outlines of one block mostly go together.
    if (cachedBlock_ != stored.block) {
        readBack_.clear();
        spool_->readAt(b.spooledAt, std::size_t(b.used) * sizeof(Corner), readBack_);
        spooled_.resize(b.used);
        std::memcpy(spooled_.data(), readBack_.data(), readBack_.size());
        cachedBlock_ = stored.block;
    }
    return {spooled_.data() + stored.first, stored.count};
}

void OutlineNests::forget(const Stored& stored) {
    Block& b = blocks_[stored.block];
    b.live -= stored.count;
    if (b.live != 0 || stored.block == current_ || !b.corners)
        return;
    if (b.size == kBlockCorners) {
        freeBlocks_.push_back(stored.block);
    } else {
        inMemory_ -= b.size;
        b = {};  // a small first block or an outline's own: its memory goes back at once
    }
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
            sink.outline(level, cornersOf(stored));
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
