#include "conversion/outline_tracer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cstring>
#include <memory>
#include <tuple>
#include <vector>

#include "conversion/chain_spool.h"
#include "conversion/outline_loops.h"
#include "conversion/outline_nests.h"
#include "conversion/reused_slots.h"
#include "conversion/turned_picture.h"

namespace plotwick::conversion {

namespace {

// How the sweep works. It visits the horizontal lines of the lattice from the bottom up. Below
// the current line lie the parts of the outlines found so far; those still open are chains,
// each with two ends on the line, where an edge of it goes on upwards. A line is read left to
// right: where the rows below and above it differ, a horizontal edge runs along it; where
// the row below changes colour, a chain's end arrives from below; where the row above does, an
// end must leave upwards. A horizontal edge joins the two things at its ends: two arriving
// ends (two chains become one, or a chain closes into an outline), an arriving end and a
// leaving one (an end moves along the line), or two leaving ends (a new chain begins).
//
// Where four pixels meet and only two diagonal ones are dark, all four edges at the point are
// outline edges. The dark pixels do not join there: the edges pair off round each dark pixel,
// so each outline turns away from the other.
//
// Chains on the line nest like brackets: the left end of each is an opening bracket, its
// right end the closing one.
//
// Between the ends on a line lie the runs of one colour; the sweep keeps for each the face it
// belongs to, the area of one colour joined through pixel edges that it is part of, and faces
// that meet across the line become one. An outline's level is one more than the level of the
// face just outside it, which is the face above the edge where it closes. Faces other than the
// outside of the picture have no certain level until they end or join the outside, so the
// outlines closed in them wait in the face's nest by their level relative to it. A face that
// ends, capped by an edge of a chain, leaves its nest on that edge's corner; when the chain's
// outline closes, the nests on its corners and in the face it encloses move into the nest of
// the face outside it, one level deeper where they lie inside it. Each outline thus waits only
// for the faces round it, and each nest moves once per outline closed round it.
//
// A saddle whose two outlines turn out to be two (one of them closes while the other is open)
// is a point where white meets white: its two white pixels lie inside exactly the same
// outlines, so their faces have one level and are joined as if they met across an edge. On
// fine-grained art, where most white areas reach the outside only through such points, this
// is what lets the outlines in them go as soon as their neighbours close, instead of waiting
// for the top of the picture. Where the two outlines are one, the point is cut and the faces
// stay apart, two levels from each other.

constexpr std::uint32_t kNil = 0;
constexpr std::uint32_t kFlip = UINT32_MAX;
constexpr std::uint32_t kSaddleHalf = 0x8000'0000u;  // in Vertex::y
constexpr std::uint32_t kNestMark = 0x8000'0000u;    // in Vertex::x: no corner but a nest
// A stretch of corners that goes to the spool holds at least this many, fewer only where
// little may stay in memory, so that its mark and its record cost little beside it.
constexpr std::size_t kLeastStretch = 64;
constexpr std::uint32_t kNoFace = UINT32_MAX;
constexpr std::uint32_t kOutside = 0;  // the face round the picture, level 0
constexpr int kWordBits = 64;

bool bitAt(std::span<const std::uint64_t> row, std::int32_t x) {
    return (row[std::size_t(x) / kWordBits] >> (std::size_t(x) % kWordBits)) & 1;
}

// A corner of a chain. Its two neighbours are kept as the exclusive or of their indices (an
// open end has kNil on its open side), which halves the links a corner costs: chains are only
// ever walked from a known pair of neighbouring corners, so one neighbour always gives the
// other. A nest waiting on a horizontal edge sits in the chain between the edge's corners as a
// vertex of its own, marked in x, its id in y; so does a stretch of corners sent to the spool,
// its name in y beside kSaddleHalf.
struct Vertex {
    std::uint32_t x;
    std::uint32_t y;  // with kSaddleHalf at a saddle: a point where four outline edges meet
    std::uint32_t link;

    bool isMark() const { return (x & kNestMark) != 0; }
    bool isStretch() const { return isMark() && (y & kSaddleHalf) != 0; }
    std::uint32_t stretch() const { return y & ~kSaddleHalf; }
    Corner corner() const { return {std::int32_t(x), std::int32_t(y & ~kSaddleHalf)}; }
};

// Corners in blocks that never move, so that a growing picture never copies them and memory
// grows in small steps. Corners of closed outlines are reused.
class VertexPool {
  public:
    VertexPool() { make(0, 0); }  // index 0 is kNil

    std::uint32_t make(std::int32_t x, std::int32_t y) {
        ++live_;
        std::uint32_t index = free_;
        if (index != kNil) {
            free_ = (*this)[index].link;
            if (sorting_)
                freeSlots_[index / 64] &= ~(std::uint64_t{1} << (index % 64));
        } else {
            index = take();
        }
        (*this)[index] = {std::uint32_t(x), std::uint32_t(y), kNil};
        return index;
    }

    void release(std::uint32_t index) {
        --live_;
        if (sorting_)
            freeSlots_[index / 64] |= std::uint64_t{1} << (index % 64);
        (*this)[index].link = free_;
        free_ = index;
    }

    // Sorts the free slots so that the next ones taken lie in the order of memory, as fresh
    // ones would: a chain then runs through memory at a steady stride, which the processor
    // foresees when it is walked, instead of hopping wherever its slots were freed.
    // The free slots are marked from the first sort on, when the list is read once to mark them.
    void sortFree() {
        if (!sorting_) {
            for (std::uint32_t index = free_; index != kNil; index = (*this)[index].link)
                freeSlots_[index / 64] |= std::uint64_t{1} << (index % 64);
            sorting_ = true;
        }
        free_ = kNil;
        for (std::size_t word = freeSlots_.size(); word-- > 0;) {
            for (std::uint64_t bits = freeSlots_[word]; bits != 0;) {
                const int bit = 63 - std::countl_zero(bits);
                bits &= ~(std::uint64_t{1} << bit);
                const auto index = std::uint32_t(word * 64 + std::size_t(bit));
                (*this)[index].link = free_;
                free_ = index;
            }
        }
    }

    Vertex& operator[](std::uint32_t index) { return blocks_[index / kBlock][index % kBlock]; }

    // Vertices in use.
    std::size_t live() const { return live_; }

  private:
    std::uint32_t take() {
        if (size_ % kBlock == 0) {
            blocks_.push_back(std::make_unique_for_overwrite<Vertex[]>(kBlock));
            freeSlots_.resize(freeSlots_.size() + kBlock / 64, 0);
        }
        return size_++;
    }

    static constexpr std::uint32_t kBlock = 1u << 12;
    std::vector<std::unique_ptr<Vertex[]>> blocks_;
    std::uint32_t size_ = 0;
    std::uint32_t free_ = kNil;
    std::vector<std::uint64_t> freeSlots_;  // a bit per slot, set while it is free
    bool sorting_ = false;                  // whether freeSlots_ is kept
    std::size_t live_ = 0;
};

// The sink, counting what it is handed.
class CountingSink final : public OutlineSink {
  public:
    explicit CountingSink(OutlineSink& sink) : sink_(sink) {}
    void outline(int level, std::span<const Corner> corners) override {
        sink_.outline(level, corners);
        count(level);
    }
    void outlineInPieces(int level, std::size_t corners, OutlinePieces& pieces) override {
        sink_.outlineInPieces(level, corners, pieces);
        count(level);
    }
    void count(int level) {
        ++summary.outlines;
        summary.deepestLevel = std::max(summary.deepestLevel, level);
    }
    TraceSummary summary;

  private:
    OutlineSink& sink_;
};

class Sweep {
  public:
    Sweep(std::int32_t width, OutlineSink& sink, std::size_t waitingCorners,
          const std::filesystem::path& spoolFolder, std::size_t openCorners)
        : sink_(sink),
          ends_(std::size_t(width) + 2),
          endFaces_(ends_.size()),
          oldPos_(ends_.size()),
          faces_(1, Face{kOutside, 0, OutlineNests::kNone, 0}),
          faceUses_(1),
          nests_(waitingCorners, spoolFolder),
          chainSpool_(spoolFolder),
          openCorners_(std::max<std::size_t>(openCorners, 1)),
          leastStretch_(std::clamp<std::size_t>(openCorners / 16384, 1, kLeastStretch)),
          spoolAbove_(openCorners_) {}

    void line(std::int32_t y, std::span<const std::uint64_t> below,
              std::span<const std::uint64_t> above);

    TraceSummary finish() {
        assert(nests_.none());
        return sink_.summary;
    }

  private:
    // What a face's slot in faces_ has been through, beside it: a slot is used again once its
    // face is over, so a saddle that names a face checks the slot's generation, and a face
    // joined away that saddles still name is kept, pointing at the face it joined.
    struct FaceUse {
        std::uint32_t generation = 0;
        std::uint32_t parentGeneration = 0;  // of the parent when this one was linked to it
        std::uint32_t refs : 31 = 0;         // saddle halves naming it, and kept faces linked to it
        std::uint32_t kept : 1 = 0;          // joined away on an earlier line, kept for its refs
    };
    // A face as a saddle names it: its slot and the slot's generation then.
    struct FaceRef {
        std::uint32_t face = kNoFace;
        std::uint32_t generation = 0;
    };
    // An end that arrived from below: its corner, whether it opens its chain, and, for one
    // that closes its chain, where the opening end was written in the new ends (kNil when it
    // closes against the end waiting on its left).
    struct Arrived {
        std::uint32_t vertex;
        bool opens;
        std::uint32_t opener;
    };
    // The start of a horizontal edge still running along the line.
    struct Start {
        enum class Kind { None, Arrived, Leaving } kind = Kind::None;
        Arrived end{};
        std::int32_t x = 0;
        std::uint32_t saddleHalf = kNil;  // the saddle corner this start pairs with, if any
        // The faces of the two white pixels at that saddle.
        FaceRef whiteBelow;
        FaceRef whiteAbove;
    };

    void event(std::int32_t x, bool fromBelow, bool upwards);
    void saddle(std::int32_t x);
    Arrived arrive();
    void leave(std::uint32_t vertex, bool opens);
    std::uint32_t endWithArrived(const Arrived& end, std::int32_t x);
    std::uint32_t endWithLeaving(std::int32_t x);
    bool join(const Arrived& left, const Arrived& right, std::uint32_t leftCorner,
              std::uint32_t rightCorner);
    void closeOutline(std::uint32_t leftCorner, std::uint32_t rightCorner);
    void spoolColdCorners();
    bool cold(std::uint32_t previous, std::uint32_t vertex, std::uint32_t next);
    void spoolRun(std::uint32_t before, std::uint32_t after);
    class SpooledLoop;

    // Faces: a union-find forest; each root counts the runs of it on the line (those below
    // still to read and those above written) and holds the nest of the outlines closed in it.
    struct Face {
        std::uint32_t parent;
        std::int32_t runs;
        OutlineNests::Id nest;
        std::int32_t level;  // kUnknown until certain; then the nest stays empty
    };
    static constexpr std::int32_t kUnknown = -1;
    void settleLevel(std::uint32_t face, std::int32_t level);
    std::uint32_t find(std::uint32_t face);
    std::uint32_t newFace();
    std::uint32_t joinFaces(std::uint32_t a, std::uint32_t b);
    void touch();
    void settleEndedFace();
    void freeFace(std::uint32_t face);
    FaceRef refer(std::uint32_t face);
    void unrefer(std::uint32_t face);
    void forget(FaceRef ref);
    std::uint32_t liveRoot(FaceRef ref);
    void joinAcrossSaddle(FaceRef a, FaceRef b);
    void keepJoinedAway();
    OutlineNests::Id nestOf(std::uint32_t face);

    std::uint32_t extend(std::uint32_t end, std::int32_t x) {
        const std::uint32_t corner = pool_.make(x, y_);
        pool_[end].link ^= corner;
        pool_[corner].link = end;
        return corner;
    }
    void link(std::uint32_t a, std::uint32_t b) {
        pool_[a].link ^= b;
        pool_[b].link ^= a;
    }
    void link(std::uint32_t a, std::uint32_t b, bool edge) {
        link(a, b);
        if (edge)
            lastEdge_ = {a, b};
    }
    // Both halves of a saddle are marked while both their outlines are open: an outline that
    // closes with both passes the point twice and is cut there.
    // Each half names one of the faces of the saddle's two white pixels.
    void pairSaddle(std::uint32_t first, std::uint32_t second, const Start& start) {
        if (first == kNil)
            return;
        pool_[first].y |= kSaddleHalf;
        pool_[second].y |= kSaddleHalf;
        const std::size_t needed = std::size_t(std::max(first, second)) + 1;
        if (saddleOf_.size() < needed)
            saddleOf_.resize(std::max(needed, 2 * saddleOf_.size()));
        const std::uint32_t slot = takeSlot(freeSaddles_, saddles_);
        saddles_[slot] = {{first, second}, {start.whiteBelow, start.whiteAbove}};
        saddleOf_[first] = slot;
        saddleOf_[second] = slot;
        ++openSaddles_;
    }

    CountingSink sink_;
    VertexPool pool_;
    // The ends on the line, left to right, each its corner's index shifted left by one with
    // the low bit set for an opening end. Those of the line below are read from the back of
    // the array while those of the line above are written from its front: the ones still to
    // read lie right of the current point and the ones written left of it, so both fit.
    std::vector<std::uint32_t> ends_;
    std::vector<std::uint32_t> endFaces_;  // beside ends_: the face of the run left of the end
    std::size_t oldPos_;
    std::size_t newCount_ = 0;
    // The opening ends written whose chain spans the current point, as their index in the new
    // ends, and kFlip for a chain both of whose ends are still to come, the first of which
    // reads as a closing end but now opens it.
    std::vector<std::uint32_t> stack_;
    Start start_;
    std::int32_t y_ = 0;
    std::span<const std::uint64_t> below_;
    std::span<const std::uint64_t> above_;
    // The two corners of each saddle both of whose outlines are still open.
    std::pair<std::uint32_t, std::uint32_t> lastEdge_{kNil, kNil};  // the last horizontal edge
    std::size_t openSaddles_ = 0;  // saddles both of whose outlines are open
    // A saddle both of whose outlines are open: its halves, and the faces of its white pixels.
    struct Saddle {
        std::array<std::uint32_t, 2> halves;
        std::array<FaceRef, 2> whites;
    };
    std::vector<Saddle> saddles_;
    std::vector<std::uint32_t> freeSaddles_;
    std::vector<std::uint32_t> saddleOf_;  // by corner: its saddle in saddles_, if marked
    std::vector<Face> faces_;
    std::vector<FaceUse> faceUses_;  // beside faces_
    std::vector<std::uint32_t> freeFaces_;
    std::vector<std::uint32_t> joinedAway_;  // faces no longer roots, freed once the line ends
    std::uint32_t oldFace_ = kOutside;       // the run below the line at the current point
    std::uint32_t newFace_ = kOutside;       // the run above it, kNoFace until known
    std::uint32_t endedFace_ = kNoFace;      // a face whose last run was just capped
    OutlineNests nests_;
    std::vector<Corner> loop_;
    struct WaitingNest {
        std::size_t edge;  // in the whole loop: the corner its edge leaves
        std::size_t kept;  // the same in loop_, which holds no stretch from the spool
        OutlineNests::Id nest;
    };
    // Open chains' corners in the spool, the vertex before each stretch of them (by name), and
    // while one is being chosen, its vertices.
    ChainSpool chainSpool_;
    std::vector<std::uint32_t> stretchAfter_;
    std::vector<std::uint32_t> run_;
    std::vector<Corner> runCorners_;
    std::size_t openCorners_;
    std::size_t leastStretch_;
    std::size_t spoolAbove_;
    // The stretches on the outline closing: where each goes in loop_, its name, and whether
    // the way round meets it from its end.
    struct Stretch {
        std::size_t at;
        std::uint32_t name;
        bool backwards;
    };
    std::vector<Stretch> stretches_;
    std::vector<Corner> whole_;
    std::vector<WaitingNest> waiting_;
    std::vector<std::uint32_t> halves_;  // the saddle halves on the outline closing
    std::vector<Corner> passedTwice_;
    LoopPieces pieces_;
};

void Sweep::line(std::int32_t y, std::span<const std::uint64_t> below,
                 std::span<const std::uint64_t> above) {
    y_ = y;
    below_ = below;
    above_ = above;
    newCount_ = 0;
    start_ = {};
    oldFace_ = kOutside;
    newFace_ = kOutside;
    std::uint64_t carryBelow = 0;
    std::uint64_t carryAbove = 0;
    for (std::size_t k = 0; k < below.size(); ++k) {
        const std::uint64_t b = below[k];
        const std::uint64_t a = above[k];
        // Bit x of a change mask: the colour changes between column x - 1 and column x.
        const std::uint64_t changesBelow = b ^ (b << 1 | carryBelow);
        const std::uint64_t changesAbove = a ^ (a << 1 | carryAbove);
        carryBelow = b >> (kWordBits - 1);
        carryAbove = a >> (kWordBits - 1);
        for (std::uint64_t events = changesBelow | changesAbove; events != 0;
             events &= events - 1) {
            const int bit = std::countr_zero(events);
            event(std::int32_t(k * kWordBits + std::size_t(bit)), (changesBelow >> bit) & 1,
                  (changesAbove >> bit) & 1);
        }
    }
    assert(oldPos_ == ends_.size() && start_.kind == Start::Kind::None && stack_.empty());
    touch();  // right of the last end both rows are the outside
    assert(find(newFace_) == kOutside && endedFace_ == kNoFace);
    // The ends written become the ends to read, at the back of the array, each naming the
    // root of its face, so that the faces joined away can go. While no saddle is open, no
    // outline still open will be cut into pieces, so each chain is part of the outline it
    // closes into: a run that no chain spans lies inside no outline (those closed lie below
    // the line), its face has level 0, and one that a single chain spans has level 1.
    const bool certain = openSaddles_ == 0;
    int spanning = 0;
    for (std::size_t i = 0; i < newCount_; ++i) {
        std::uint32_t face = find(endFaces_[i]);
        if (certain && spanning == 0)
            face = joinFaces(face, kOutside);
        else if (certain && spanning == 1 && faces_[face].level == kUnknown)
            settleLevel(face, 1);
        endFaces_[i] = face;
        spanning += (ends_[i] & 1) != 0 ? 1 : -1;
    }
    keepJoinedAway();
    oldPos_ = ends_.size() - newCount_;
    std::memmove(ends_.data() + oldPos_, ends_.data(), newCount_ * sizeof(std::uint32_t));
    std::memmove(endFaces_.data() + oldPos_, endFaces_.data(), newCount_ * sizeof(std::uint32_t));
    if (pool_.live() >= spoolAbove_)
        spoolColdCorners();
}

// A vertex the sweep will not touch again before its outline closes: inside a chain, not on
// this line, and neither a mark nor a saddle's half nor beside a mark, so that a nest's edge
// and the vertex that tells a stretch's direction stay in memory.
bool Sweep::cold(std::uint32_t previous, std::uint32_t vertex, std::uint32_t next) {
    if (previous == kNil || next == kNil)
        return false;
    const Vertex& v = pool_[vertex];
    return !v.isMark() && (v.y & kSaddleHalf) == 0 && v.y != std::uint32_t(y_) &&
           !pool_[previous].isMark() && !pool_[next].isMark();
}

// Too many corners in memory: the cold middles of the open chains go to the spool, each run of
// cold vertices replaced by one mark. Each chain is walked from its opening end on the line to
// its closing one. The next walk waits till memory holds twice what stayed, so every walk
// costs at most twice the corners made since the last.
void Sweep::spoolColdCorners() {
    const std::size_t liveBefore = pool_.live();
    for (std::size_t i = oldPos_; i < ends_.size(); ++i) {
        if ((ends_[i] & 1) == 0)
            continue;
        std::uint32_t previous = kNil;
        std::uint32_t current = ends_[i] >> 1;
        std::uint32_t before = kNil;
        run_.clear();
        while (current != kNil) {
            const std::uint32_t next = pool_[current].link ^ previous;
            if (cold(previous, current, next)) {
                if (run_.empty())
                    before = previous;
                run_.push_back(current);
            } else if (!run_.empty()) {
                spoolRun(before, current);
            }
            previous = current;
            current = next;
        }
    }
    chainSpool_.flush();
    if (pool_.live() < liveBefore)
        pool_.sortFree();
    spoolAbove_ = std::max(openCorners_, 2 * pool_.live());
}

// The run of cold vertices between `before` and `after` goes to the spool if it is long enough.
void Sweep::spoolRun(std::uint32_t before, std::uint32_t after) {
    if (run_.size() >= leastStretch_) {
        runCorners_.clear();
        for (const std::uint32_t vertex : run_)
            runCorners_.push_back(pool_[vertex].corner());
        const std::uint32_t name = chainSpool_.put(runCorners_);
        if (stretchAfter_.size() <= name)
            stretchAfter_.resize(name + 1);
        stretchAfter_[name] = before;
        const std::uint32_t mark = pool_.make(0, 0);
        pool_[mark] = {kNestMark, name | kSaddleHalf, before ^ after};
        pool_[before].link ^= run_.front() ^ mark;
        pool_[after].link ^= run_.back() ^ mark;
        for (const std::uint32_t vertex : run_)
            pool_.release(vertex);
    }
    run_.clear();
}

// The corners of an outline closing that holds stretches from the spool: those kept in loop_
// with the stretches read back in between, a bounded piece at a time.
class Sweep::SpooledLoop final : public OutlinePieces {
  public:
    SpooledLoop(std::span<const Corner> kept, std::span<const Stretch> stretches, ChainSpool& spool)
        : kept_(kept), stretches_(stretches), spool_(spool) {}

    std::span<const Corner> next() override {
        for (;;) {
            if (reading_) {
                const Stretch& s = stretches_[stretch_];
                const std::size_t size = spool_.size(s.name);
                if (read_ < size) {
                    buffer_.resize(std::min(kPiece, size - read_));
                    spool_.read(s.name, s.backwards, read_, buffer_);
                    read_ += buffer_.size();
                    return buffer_;
                }
                spool_.drop(s.name);
                reading_ = false;
                ++stretch_;
            }
            const std::size_t until =
                stretch_ < stretches_.size() ? stretches_[stretch_].at : kept_.size();
            if (at_ < until) {
                const std::span<const Corner> piece = kept_.subspan(at_, until - at_);
                at_ = until;
                return piece;
            }
            if (stretch_ == stretches_.size())
                return {};
            reading_ = true;
            read_ = 0;
        }
    }

  private:
    static constexpr std::size_t kPiece = std::size_t(1) << 16;
    std::span<const Corner> kept_;
    std::span<const Stretch> stretches_;
    ChainSpool& spool_;
    std::vector<Corner> buffer_;
    std::size_t at_ = 0;       // in kept_
    std::size_t stretch_ = 0;  // in stretches_
    bool reading_ = false;
    std::size_t read_ = 0;  // of the stretch being read
};

std::uint32_t Sweep::find(std::uint32_t face) {
    std::uint32_t root = face;
    while (faces_[root].parent != root)
        root = faces_[root].parent;
    while (faces_[face].parent != root) {
        const std::uint32_t next = faces_[face].parent;
        faces_[face].parent = root;
        faceUses_[face].parentGeneration = faceUses_[root].generation;
        face = next;
    }
    return root;
}

// The slot of a face that is over goes back for use again, under a new generation, so that
// the saddles and kept faces naming the old one see that it has gone.
void Sweep::freeFace(std::uint32_t face) {
    FaceUse& use = faceUses_[face];
    ++use.generation;
    use.refs = 0;
    use.kept = 0;
    freeFaces_.push_back(face);
}

Sweep::FaceRef Sweep::refer(std::uint32_t face) {
    ++faceUses_[face].refs;
    return {face, faceUses_[face].generation};
}

// One name of `face` (a slot of the generation named) is gone; a kept face that nothing names
// any longer goes, and with it its own name of the face it points at.
void Sweep::unrefer(std::uint32_t face) {
    while (--faceUses_[face].refs == 0 && faceUses_[face].kept) {
        const std::uint32_t parent = faces_[face].parent;
        const bool parentSame = faceUses_[parent].generation == faceUses_[face].parentGeneration;
        freeFace(face);
        if (!parentSame)
            return;
        face = parent;
    }
}

// The face that `ref` names is part of now, or kNoFace when it, or a face it joined, is over.
// Faces over no longer matter here: what waited in them has gone on with the edges that
// capped them.
std::uint32_t Sweep::liveRoot(FaceRef ref) {
    std::uint32_t face = ref.face;
    if (faceUses_[face].generation != ref.generation)
        return kNoFace;
    while (faces_[face].parent != face) {
        const std::uint32_t parent = faces_[face].parent;
        if (faceUses_[parent].generation != faceUses_[face].parentGeneration)
            return kNoFace;
        face = parent;
    }
    return face;
}

// The two outlines of a saddle turned out to be two: its white pixels lie inside the same
// outlines, so their faces have one level and are joined, as if white met white there.
void Sweep::joinAcrossSaddle(FaceRef a, FaceRef b) {
    const std::uint32_t rootA = liveRoot(a);
    const std::uint32_t rootB = liveRoot(b);
    if (rootA != kNoFace && rootB != kNoFace)
        joinFaces(rootA, rootB);
    forget(a);
    forget(b);
}

void Sweep::forget(FaceRef ref) {
    if (faceUses_[ref.face].generation == ref.generation)
        unrefer(ref.face);
}

// At the end of a line: faces joined away during it go, but those that open saddles still
// name are kept, pointing straight at the face they are part of.
void Sweep::keepJoinedAway() {
    for (const std::uint32_t face : joinedAway_) {
        if (faceUses_[face].refs == 0) {
            freeFace(face);
            continue;
        }
        const std::uint32_t root = liveRoot({face, faceUses_[face].generation});
        if (root == kNoFace) {
            freeFace(face);
            continue;
        }
        faces_[face].parent = root;
        faceUses_[face].parentGeneration = faceUses_[root].generation;
        faceUses_[face].kept = 1;
        ++faceUses_[root].refs;
    }
    joinedAway_.clear();
}

// A face met for the first time, with one run: the run above the line now being written.
std::uint32_t Sweep::newFace() {
    const std::uint32_t face = takeSlot(freeFaces_, faces_);
    if (faceUses_.size() < faces_.size())
        faceUses_.emplace_back();
    faces_[face] = {face, 1, OutlineNests::kNone, kUnknown};
    return face;
}

// Two faces found to be one. The outside stays the root; whatever joins it has level 0,
// so the outlines waiting in it are certain.
std::uint32_t Sweep::joinFaces(std::uint32_t a, std::uint32_t b) {
    a = find(a);
    b = find(b);
    if (a == b)
        return a;
    if (b == kOutside)
        std::swap(a, b);
    if (faces_[a].level == kUnknown && faces_[b].level != kUnknown)
        std::swap(a, b);
    Face& gone = faces_[b];
    Face& kept = faces_[a];
    assert(kept.level == kUnknown || gone.level == kUnknown || kept.level == gone.level);
    if (a != kOutside)
        kept.runs += gone.runs;
    if (gone.nest != OutlineNests::kNone) {
        if (kept.level != kUnknown)
            nests_.release(gone.nest, kept.level, sink_);
        else if (kept.nest == OutlineNests::kNone)
            kept.nest = gone.nest;
        else
            nests_.merge(kept.nest, gone.nest, 0);
    }
    gone = {a, 0, OutlineNests::kNone, kUnknown};
    faceUses_[b].parentGeneration = faceUses_[a].generation;
    joinedAway_.push_back(b);
    return a;
}

// The level of `face` (a root) is certain: what waits in it goes to the sink.
void Sweep::settleLevel(std::uint32_t face, std::int32_t level) {
    Face& f = faces_[face];
    assert(f.level == kUnknown || f.level == level);
    f.level = level;
    if (f.nest != OutlineNests::kNone)
        nests_.release(f.nest, level, sink_);
    f.nest = OutlineNests::kNone;
}

// Below and above the line have one colour left of the current point: the run below and the
// run above are one face.
void Sweep::touch() {
    if (newFace_ == kNoFace) {
        newFace_ = find(oldFace_);
        if (newFace_ != kOutside)
            ++faces_[newFace_].runs;
    } else {
        newFace_ = joinFaces(newFace_, oldFace_);
    }
}

// The face whose last run the last horizontal edge has just capped is over: its nest waits on
// that edge for the outline the edge belongs to.
void Sweep::settleEndedFace() {
    if (endedFace_ == kNoFace)
        return;
    Face& face = faces_[endedFace_];
    if (face.nest != OutlineNests::kNone) {
        const auto [a, b] = lastEdge_;
        const std::uint32_t nest = pool_.make(0, 0);
        pool_[nest] = {kNestMark, face.nest, a ^ b};
        pool_[a].link ^= b ^ nest;
        pool_[b].link ^= a ^ nest;
    }
    face = {endedFace_, 0, OutlineNests::kNone, kUnknown};
    freeFace(endedFace_);
    endedFace_ = kNoFace;
}

OutlineNests::Id Sweep::nestOf(std::uint32_t face) {
    Face& f = faces_[face];
    if (f.nest == OutlineNests::kNone)
        f.nest = nests_.make();
    return f.nest;
}

void Sweep::event(std::int32_t x, bool fromBelow, bool upwards) {
    const bool edgeLeft = x > 0 && bitAt(below_, x - 1) != bitAt(above_, x - 1);
    if (!edgeLeft)
        touch();
    if (fromBelow && upwards) {
        if (edgeLeft) {
            saddle(x);
        } else {
            const Arrived end = arrive();  // straight on upwards
            leave(end.vertex, end.opens);
        }
        return;
    }
    if (fromBelow) {
        const Arrived end = arrive();
        if (edgeLeft) {
            if (endWithArrived(end, x) != kNil)
                settleEndedFace();
        } else {
            start_ = {Start::Kind::Arrived, end, x, kNil, {}, {}};
        }
        return;
    }
    if (edgeLeft)
        endWithLeaving(x);
    else
        start_ = {Start::Kind::Leaving, {}, x, kNil, {}, {}};
}

void Sweep::saddle(std::int32_t x) {
    if (bitAt(below_, x - 1)) {
        // Dark below left and above right: the end from below turns left, the end leaving
        // upwards comes from the right.
        const Arrived end = arrive();
        const std::uint32_t whiteBelow = oldFace_;  // the run right of the end
        const std::uint32_t half = endWithArrived(end, x);
        if (half != kNil)
            settleEndedFace();
        if (newFace_ == kNoFace)
            newFace_ = newFace();
        start_ = {Start::Kind::Leaving, {}, x, half, {}, {}};
        if (half == kNil) {
            // The outline below closed here: the one above is another.
            joinFaces(whiteBelow, newFace_);
        } else {
            start_.whiteBelow = refer(whiteBelow);
            start_.whiteAbove = refer(newFace_);
        }
    } else {
        // Dark below right and above left: the end leaving upwards comes from the left, the
        // end from below turns right.
        const FaceRef whiteBelow = refer(oldFace_);
        const std::uint32_t half = endWithLeaving(x);
        newFace_ = newFace();  // the run above right of x begins
        const FaceRef whiteAbove = refer(newFace_);
        const Arrived end = arrive();
        settleEndedFace();
        start_ = {Start::Kind::Arrived, end, x, half, whiteBelow, whiteAbove};
    }
}

Sweep::Arrived Sweep::arrive() {
    // The run below left of this end is over; the next one begins.
    const std::uint32_t face = find(oldFace_);
    if (face != kOutside && --faces_[face].runs == 0)
        endedFace_ = face;
    oldFace_ = oldPos_ + 1 < ends_.size() ? endFaces_[oldPos_ + 1] : kOutside;
    const std::uint32_t entry = ends_[oldPos_++];
    Arrived end{entry >> 1, (entry & 1) != 0, kNil};
    if (end.opens)
        return end;
    // A closing end right after an opening one waiting on the left closes that chain.
    if (start_.kind == Start::Kind::Arrived && start_.end.opens)
        return end;
    assert(!stack_.empty());
    const std::uint32_t top = stack_.back();
    stack_.pop_back();
    if (top == kFlip)
        end.opens = true;
    else
        end.opener = top;
    return end;
}

// Writes an end leaving upwards; the run above left of it is over.
void Sweep::leave(std::uint32_t vertex, bool opens) {
    if (newFace_ == kNoFace)
        newFace_ = newFace();
    ends_[newCount_] = vertex << 1 | std::uint32_t(opens);
    endFaces_[newCount_] = newFace_;
    newFace_ = kNoFace;
    if (opens)
        stack_.push_back(std::uint32_t(newCount_));
    ++newCount_;
}

// The horizontal edge from the start waiting on the left ends at `end`, arrived at x. Returns
// the corner made at x, or kNil when the edge closed an outline and the corner is gone with it.
std::uint32_t Sweep::endWithArrived(const Arrived& end, std::int32_t x) {
    const Start start = start_;
    start_ = {};
    const std::uint32_t atX = extend(end.vertex, x);
    if (start.kind == Start::Kind::Leaving) {
        // The end moves left along the line and leaves upwards there.
        const std::uint32_t atStart = pool_.make(start.x, y_);
        link(atX, atStart, true);
        pairSaddle(start.saddleHalf, atStart, start);
        leave(atStart, end.opens);
    } else {
        const std::uint32_t atStart = extend(start.end.vertex, start.x);
        link(atStart, atX, true);
        pairSaddle(start.saddleHalf, atStart, start);
        if (join(start.end, end, atStart, atX))
            return kNil;
    }
    return atX;
}

// The horizontal edge from the start waiting on the left ends where an end leaves upwards at
// x. Returns the corner made at x.
std::uint32_t Sweep::endWithLeaving(std::int32_t x) {
    const Start start = start_;
    start_ = {};
    const std::uint32_t atX = pool_.make(x, y_);
    if (start.kind == Start::Kind::Leaving) {
        // A new chain: its two ends leave upwards, and nothing lies between them.
        const std::uint32_t atStart = pool_.make(start.x, y_);
        link(atStart, atX, true);
        pairSaddle(start.saddleHalf, atStart, start);
        leave(atStart, true);
        leave(atX, false);
        stack_.pop_back();
    } else {
        // The end moves right along the line.
        const std::uint32_t atStart = extend(start.end.vertex, start.x);
        link(atStart, atX, true);
        pairSaddle(start.saddleHalf, atStart, start);
        leave(atX, start.end.opens);
    }
    return atX;
}

// Two ends that arrived meet along the line: `left` at `leftCorner`, `right` at `rightCorner`.
// Returns whether they were the two ends of one chain, which thus closed.
bool Sweep::join(const Arrived& left, const Arrived& right, std::uint32_t leftCorner,
                 std::uint32_t rightCorner) {
    if (left.opens && !right.opens) {
        closeOutline(leftCorner, rightCorner);
        return true;
    }
    if (left.opens) {
        // Two opening ends: the inner chain's closing end, still to come, opens the chain
        // they make, whose closing end is the outer chain's.
        stack_.push_back(kFlip);
    } else if (right.opens) {
        // Side by side: the chain they make opens where the left one opened, still spanning.
        stack_.push_back(left.opener);
    } else {
        // Two closing ends: the inner chain's opening end, already written, now closes the
        // chain they make.
        ends_[left.opener] &= ~std::uint32_t{1};
    }
    return false;
}

void Sweep::closeOutline(std::uint32_t leftCorner, std::uint32_t rightCorner) {
    // The face just outside is the one above the closing edge; the face the edge capped is
    // inside.
    if (newFace_ == kNoFace)
        newFace_ = newFace();
    std::uint32_t outside = find(newFace_);
    newFace_ = outside;
    const std::uint32_t inside = endedFace_;
    endedFace_ = kNoFace;
    assert(inside != kNoFace);
    const OutlineNests::Id insideNest = faces_[inside].nest;
    faces_[inside] = {inside, 0, OutlineNests::kNone, kUnknown};
    freeFace(inside);

    // Walking from the edge's left corner to its right one goes round clockwise, with the
    // inside on the right.
    loop_.clear();
    halves_.clear();
    waiting_.clear();
    stretches_.clear();
    std::size_t spooled = 0;  // corners of the stretches met so far
    std::uint32_t previous = leftCorner;
    std::uint32_t current = rightCorner;
    const auto visit = [&](std::uint32_t index) {
        const Vertex& v = pool_[index];
        if (v.isStretch()) {
            const std::uint32_t name = v.stretch();
            stretches_.push_back({loop_.size(), name, stretchAfter_[name] != previous});
            spooled += chainSpool_.size(name);
            return;
        }
        if (v.isMark()) {
            waiting_.push_back({loop_.size() - 1 + spooled, loop_.size() - 1, v.y});
            return;
        }
        if (v.y & kSaddleHalf)
            halves_.push_back(index);
        loop_.push_back(v.corner());
    };
    visit(leftCorner);
    while (current != leftCorner) {
        visit(current);
        const std::uint32_t next = pool_[current].link ^ previous;
        pool_.release(previous);
        previous = current;
        current = next;
    }
    pool_.release(previous);

    // Both halves of a saddle on this outline: a point it passes twice. A half whose other
    // half is on an outline still open marks a point where two outlines touch.
    std::sort(halves_.begin(), halves_.end());
    passedTwice_.clear();
    for (const std::uint32_t half : halves_) {
        const std::uint32_t slot = saddleOf_[half];
        const Saddle saddle = saddles_[slot];
        const std::uint32_t other = saddle.halves[saddle.halves[0] == half ? 1 : 0];
        if (std::binary_search(halves_.begin(), halves_.end(), other)) {
            if (half > other)
                continue;
            passedTwice_.push_back(pool_[half].corner());
            forget(saddle.whites[0]);
            forget(saddle.whites[1]);
        } else {
            pool_[other].y &= ~kSaddleHalf;
            joinAcrossSaddle(saddle.whites[0], saddle.whites[1]);
        }
        --openSaddles_;
        freeSaddles_.push_back(slot);
    }
    outside = find(outside);

    // Cut at the points passed twice. Pieces that run round the other way have the other
    // colour inside: holes one level deeper.
    const bool cut = !passedTwice_.empty();
    const std::int32_t base = faces_[outside].level;

    // Stretches from the spool go straight on to the sink where the outline goes there whole;
    // otherwise they are read back into the loop.
    const std::size_t kept = loop_.size();
    if (!stretches_.empty()) {
        SpooledLoop pieces(loop_, stretches_, chainSpool_);
        if (!cut && base != kUnknown) {
            sink_.outlineInPieces(base + 1, kept + spooled, pieces);
        } else {
            whole_.clear();
            for (auto piece = pieces.next(); !piece.empty(); piece = pieces.next())
                whole_.insert(whole_.end(), piece.begin(), piece.end());
            loop_.swap(whole_);
            stretches_.clear();
        }
    }
    if (cut)
        cutAtCorners(loop_, passedTwice_, pieces_);

    // Everything goes to the face outside, at levels relative to it: at once when that is the
    // outside of the picture, into its nest otherwise.
    const auto place = [&](int relative, std::span<const Corner> corners) {
        if (base != kUnknown)
            sink_.outline(base + relative, corners);
        else
            nests_.add(nestOf(outside), relative, corners);
    };
    const auto placeNest = [&](OutlineNests::Id nest, int shift) {
        if (nest == OutlineNests::kNone)
            return;
        if (base != kUnknown)
            nests_.release(nest, base + shift, sink_);
        else
            nests_.merge(nestOf(outside), nest, shift);
    };
    if (cut) {
        for (std::size_t p = 0; p + 1 < pieces_.starts.size(); ++p)
            place(pieces_.clockwise[p] ? 1 : 2, pieces_.piece(p));
    } else if (stretches_.empty()) {
        place(1, loop_);
    }
    placeNest(insideNest, 1);
    // A nest on an edge waits below it. Going round, the right of the way has the level of
    // this outline; the left is outside it, or inside a hole.
    // Where stretches were handed on from the spool, loop_ holds the corners kept in memory,
    // and each nest's edge lies among them: no stretch comes beside a nest.
    const bool wholeLoop = stretches_.empty();
    const std::size_t n = loop_.size();
    for (const WaitingNest& w : waiting_) {
        const std::size_t edge = wholeLoop ? w.edge : w.kept;
        const bool rightward = loop_[(edge + 1) % n].x > loop_[edge].x;
        const bool holeOnLeft = cut && !pieces_.clockwise[pieces_.pieceOfEdge[w.edge]];
        placeNest(w.nest, rightward ? 1 : (holeOnLeft ? 2 : 0));
    }
}

// Sweeps the lines that `nextLine` fills, from the bottom up, `lines` of them of `width`
// columns in `words` words each; with `reportLines`, tells the settings' linesSwept how far.
template <typename NextLine>
TraceSummary sweepLines(std::int32_t width, std::int32_t lines, std::size_t words,
                        OutlineSink& sink, const TraceSettings& settings, NextLine nextLine,
                        bool reportLines) {
    Sweep sweep(width, sink, settings.waitingCorners, settings.spoolFolder, settings.openCorners);
    std::vector<std::uint64_t> below(words, 0);
    std::vector<std::uint64_t> above(words, 0);
    // The line above the last row is line `lines` itself, which may be the largest int32.
    for (std::int64_t y = 0; y <= lines; ++y) {
        if (reportLines && settings.linesSwept && y % kLinesPerReport == 0)
            settings.linesSwept(y, std::int64_t(lines) + 1);
        if (y < lines)
            nextLine(std::int32_t(y), std::span<std::uint64_t>(above));
        else
            std::fill(above.begin(), above.end(), 0);
        sweep.line(std::int32_t(y), below, above);
        std::swap(below, above);
    }
    return sweep.finish();
}

}  // namespace

bool sweepsAlongColumns(std::int32_t width, std::int32_t height) {
    return width >= kWideColumns && height <= kLowRows;
}

TraceSummary traceOutlines(DarkRows& rows, OutlineSink& sink, const TraceSettings& settings) {
    const std::int32_t width = rows.width();
    const std::int32_t height = rows.height();
    if (width == 0 || height == 0) {
        for (std::int32_t y = 0; y < height; ++y)
            rows.nextRowUp();
        return {};
    }
    const bool alongColumns =
        settings.sweeping == Sweeping::alongColumns ||
        (settings.sweeping == Sweeping::chosen && sweepsAlongColumns(width, height));
    if (!alongColumns) {
        return sweepLines(
            width, height, rows.words(), sink, settings,
            [&rows](std::int32_t, std::span<std::uint64_t> line) {
                const auto row = rows.nextRowUp();
                std::copy(row.begin(), row.end(), line.begin());
            },
            false);
    }
    const TurnedPicture turned(rows);
    TurnedBackSink turnedBack(sink, height);
    return sweepLines(
        turned.width(), turned.height(), turned.words(), turnedBack, settings,
        [&turned](std::int32_t y, std::span<std::uint64_t> line) { turned.row(y, line); }, true);
}

}  // namespace plotwick::conversion
