#pragma once

// Outlines whose level is known only relative to a face of the picture that is still open:
// an island closed inside a white area is one level deeper than that area, but whether the
// area is a hole (level 2) or a notch of the outside (level 0) shows only once it is closed
// or joins the outside. Such outlines wait in a nest, by their level relative to the face;
// nests move into one another as faces join and outlines close round them, and go to the
// sink once their face's level is certain.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "conversion/outline_sink.h"
#include "platform/core/temporary_file.h"

namespace plotwick::conversion {

class OutlineNests {
  public:
    using Id = std::uint32_t;
    static constexpr std::size_t kLargePageBytes = std::size_t(2) << 20;
    static constexpr Id kNone = 0;

    // Waiting corners beyond `memoryCorners` go to a temporary file in `spoolFolder` (empty:
    // where scratch files go), in blocks.
    OutlineNests(std::size_t memoryCorners, std::filesystem::path spoolFolder);
    ~OutlineNests();

    // A new, empty nest.
    Id make();

    bool empty(Id nest) const { return nests_[nest].empty(); }

    // Whether no nest is in use.
    bool none() const { return freeNests_.size() + 1 == nests_.size(); }

    // Keeps `corners` in `nest` at `relative` (1 or more) levels below the nest's face.
    void add(Id nest, int relative, std::span<const Corner> corners);

    // Moves every outline of `from` into `into`, `shift` levels deeper than it was, and frees
    // `from`.
    void merge(Id into, Id from, int shift);

    // Hands every outline of `nest` to `sink` at `base` plus its relative level, and frees
    // `nest`. Returns the deepest level handed, or 0.
    int release(Id nest, int base, OutlineSink& sink);

    // Frees a nest, forgetting what it holds.
    void free(Id nest);

  private:
    // The corners of the outlines waiting, in blocks that are used again once every outline in
    // them has gone, so that waiting costs no allocation per outline. A full block is one
    // large page, asked for as such: the corners waiting are written once into fresh memory,
    // and on a virtual machine a fault per 4 KiB page of it costs more than the copy.
    // Blocks are not cleared: every corner in them is copied in before it is read.
    struct Free {
        bool largePage;
        void operator()(Corner* corners) const;
    };
    struct Block {
        std::unique_ptr<Corner[], Free> corners;  // null once written to the spool
        std::uint64_t spooledAt = 0;              // where in the spool, once there
        std::uint32_t size = 0;                   // corners it holds
        std::uint32_t used = 0;                   // corners handed out
        std::uint32_t live = 0;                   // corners of outlines still waiting
    };
    struct Stored {
        std::uint32_t block = 0;
        std::uint32_t first = 0;
        std::uint32_t count = 0;
        std::uint32_t next = 0;  // the next outline of its list; 0 ends it
    };
    struct List {
        std::uint32_t head = 0;  // in stored_
        std::uint32_t tail = 0;
    };
    using Levels = std::vector<List>;  // index 0 is relative level 1

    void append(List& to, const List& from);
    std::uint32_t blockFor(std::uint32_t corners);
    void forget(const Stored& stored);
    void spoolFullBlocks();
    std::span<const Corner> cornersOf(const Stored& stored);

    std::vector<Levels> nests_;  // index 0 unused
    std::vector<Id> freeNests_;
    std::vector<Stored> stored_;  // index 0 unused
    std::vector<std::uint32_t> freeStored_;
    std::vector<Block> blocks_;
    std::vector<std::uint32_t> freeBlocks_;
    std::uint32_t current_ = UINT32_MAX;  // the block being filled
    std::size_t memoryCorners_;
    std::filesystem::path spoolFolder_;
    std::size_t inMemory_ = 0;  // corners of the blocks held in memory
    std::unique_ptr<platform::TemporaryFile> spool_;
    std::string readBack_;
    std::vector<Corner> spooled_;  // the corners of the block read back last
    std::uint32_t cachedBlock_ = UINT32_MAX;
};

}  // namespace plotwick::conversion
