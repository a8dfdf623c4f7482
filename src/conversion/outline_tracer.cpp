#include "conversion/outline_tracer.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

#include "conversion/held_outlines.h"
#include "conversion/outline_loops.h"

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
// right end the closing one. The number of chains that span a point is how many outlines may
// enclose it, which gives a closing outline its level.

constexpr std::uint32_t kNil = 0;
constexpr std::uint32_t kFlip = UINT32_MAX;
constexpr std::uint32_t kSaddleHalf = 0x8000'0000u;
constexpr int kWordBits = 64;

bool bitAt(std::span<const std::uint64_t> row, std::int32_t x) {
    return (row[std::size_t(x) / kWordBits] >> (std::size_t(x) % kWordBits)) & 1;
}

// A corner of a chain. Its two neighbours are kept as the exclusive or of their indices (an
// open end has kNil on its open side), which halves the links a corner costs: chains are only
// ever walked from a known pair of neighbouring corners, so one neighbour always gives the
// other.
struct Vertex {
    std::int32_t x;
    std::uint32_t y;  // with kSaddleHalf while its saddle's other half has not closed
    std::uint32_t link;
};

// Corners in blocks that never move, so that a growing picture never copies them and memory
// grows in small steps. Corners of closed outlines are reused.
class VertexPool {
  public:
    VertexPool() { make(0, 0); }  // index 0 is kNil

    std::uint32_t make(std::int32_t x, std::int32_t y) {
        std::uint32_t index = free_;
        if (index != kNil) {
            free_ = (*this)[index].link;
        } else {
            if (size_ % kBlock == 0)
                blocks_.push_back(std::make_unique<Vertex[]>(kBlock));
            index = size_++;
        }
        (*this)[index] = {x, std::uint32_t(y), kNil};
        return index;
    }

    void release(std::uint32_t index) {
        (*this)[index].link = free_;
        free_ = index;
    }

    Vertex& operator[](std::uint32_t index) { return blocks_[index / kBlock][index % kBlock]; }

  private:
    static constexpr std::uint32_t kBlock = 1u << 16;
    std::vector<std::unique_ptr<Vertex[]>> blocks_;
    std::uint32_t size_ = 0;
    std::uint32_t free_ = kNil;
};

class Sweep {
  public:
    Sweep(std::int32_t width, OutlineSink& sink)
        : sink_(sink), ends_(std::size_t(width) + 2), oldPos_(ends_.size()) {}

    void line(std::int32_t y, std::span<const std::uint64_t> below,
              std::span<const std::uint64_t> above);

    TraceSummary finish() {
        summary_.deepestLevel = std::max(summary_.deepestLevel, held_.release(sink_));
        return summary_;
    }

  private:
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
    void hand(std::span<const Corner> corners, int level, std::uint64_t closedAt);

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
    void pairSaddle(std::uint32_t first, std::uint32_t second) {
        if (first == kNil)
            return;
        pool_[first].y |= kSaddleHalf;
        pool_[second].y |= kSaddleHalf;
        saddlePartner_[first] = second;
        saddlePartner_[second] = first;
    }

    OutlineSink& sink_;
    VertexPool pool_;
    // The ends on the line, left to right, each its corner's index shifted left by one with
    // the low bit set for an opening end. Those of the line below are read from the back of
    // the array while those of the line above are written from its front: the ones still to
    // read lie right of the current point and the ones written left of it, so both fit.
    std::vector<std::uint32_t> ends_;
    std::size_t oldPos_;
    std::size_t newCount_ = 0;
    // The opening ends written whose chain spans the current point, as their index in the new
    // ends, and kFlip for a chain both of whose ends are still to come, the first of which
    // reads as a closing end but now opens it.
    std::vector<std::uint32_t> stack_;
    int spanning_ = 0;  // entries of stack_ other than kFlip
    Start start_;
    std::int32_t y_ = 0;
    std::span<const std::uint64_t> below_;
    std::span<const std::uint64_t> above_;
    // The two corners of each saddle both of whose outlines are still open.
    std::unordered_map<std::uint32_t, std::uint32_t> saddlePartner_;
    HeldOutlines held_;
    TraceSummary summary_;
    std::vector<Corner> loop_;
    std::vector<std::uint32_t> saddles_;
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
    // The ends written become the ends to read, at the back of the array.
    oldPos_ = ends_.size() - newCount_;
    std::memmove(ends_.data() + oldPos_, ends_.data(), newCount_ * sizeof(std::uint32_t));
}

void Sweep::event(std::int32_t x, bool fromBelow, bool upwards) {
    const bool edgeLeft = x > 0 && bitAt(below_, x - 1) != bitAt(above_, x - 1);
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
        if (edgeLeft)
            endWithArrived(end, x);
        else
            start_ = {Start::Kind::Arrived, end, x, kNil};
        return;
    }
    if (edgeLeft)
        endWithLeaving(x);
    else
        start_ = {Start::Kind::Leaving, {}, x, kNil};
}

void Sweep::saddle(std::int32_t x) {
    if (bitAt(below_, x - 1)) {
        // Dark below left and above right: the end from below turns left, the end leaving
        // upwards comes from the right.
        const Arrived end = arrive();
        const std::uint32_t half = endWithArrived(end, x);
        start_ = {Start::Kind::Leaving, {}, x, half};
    } else {
        // Dark below right and above left: the end leaving upwards comes from the left, the
        // end from below turns right.
        const std::uint32_t half = endWithLeaving(x);
        const Arrived end = arrive();
        start_ = {Start::Kind::Arrived, end, x, half};
    }
}

Sweep::Arrived Sweep::arrive() {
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
    if (top == kFlip) {
        end.opens = true;
    } else {
        --spanning_;
        end.opener = top;
    }
    return end;
}

void Sweep::leave(std::uint32_t vertex, bool opens) {
    ends_[newCount_] = vertex << 1 | std::uint32_t(opens);
    if (opens) {
        stack_.push_back(std::uint32_t(newCount_));
        ++spanning_;
    }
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
        link(atX, atStart);
        pairSaddle(start.saddleHalf, atStart);
        leave(atStart, end.opens);
    } else {
        const std::uint32_t atStart = extend(start.end.vertex, start.x);
        link(atStart, atX);
        pairSaddle(start.saddleHalf, atStart);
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
        link(atStart, atX);
        pairSaddle(start.saddleHalf, atStart);
        leave(atStart, true);
        ends_[newCount_++] = atX << 1;
        stack_.pop_back();
        --spanning_;
    } else {
        // The end moves right along the line.
        const std::uint32_t atStart = extend(start.end.vertex, start.x);
        link(atStart, atX);
        pairSaddle(start.saddleHalf, atStart);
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
        ++spanning_;
    } else {
        // Two closing ends: the inner chain's opening end, already written, now closes the
        // chain they make.
        ends_[left.opener] &= ~std::uint32_t{1};
    }
    return false;
}

void Sweep::closeOutline(std::uint32_t leftCorner, std::uint32_t rightCorner) {
    // The chains spanning this edge may each turn out to enclose it; the level is the first
    // above them whose parity is the colour inside, which lies just below the edge.
    const bool darkInside = bitAt(below_, pool_[leftCorner].x);
    int level = spanning_ + 1;
    if ((level % 2 == 1) != darkInside)
        ++level;

    // Walking from the edge's left corner to its right one goes round clockwise, with the
    // inside on the right.
    loop_.clear();
    saddles_.clear();
    std::uint32_t previous = leftCorner;
    std::uint32_t current = rightCorner;
    loop_.push_back({pool_[leftCorner].x, std::int32_t(pool_[leftCorner].y & ~kSaddleHalf)});
    if (pool_[leftCorner].y & kSaddleHalf)
        saddles_.push_back(leftCorner);
    while (current != leftCorner) {
        const Vertex v = pool_[current];
        loop_.push_back({v.x, std::int32_t(v.y & ~kSaddleHalf)});
        if (v.y & kSaddleHalf)
            saddles_.push_back(current);
        const std::uint32_t next = v.link ^ previous;
        pool_.release(previous);
        previous = current;
        current = next;
    }
    pool_.release(previous);

    // Settle the saddles this outline passes: the other half of each is either on this
    // outline too, a point it passes twice, or on an outline still open, which therefore is a
    // different one.
    std::sort(saddles_.begin(), saddles_.end());
    bool passesTwice = false;
    passedTwice_.clear();
    for (const std::uint32_t half : saddles_) {
        const auto found = saddlePartner_.find(half);
        if (found == saddlePartner_.end())
            continue;  // settled by its other half, on this outline
        const std::uint32_t other = found->second;
        saddlePartner_.erase(found);
        saddlePartner_.erase(other);
        if (std::binary_search(saddles_.begin(), saddles_.end(), other)) {
            passesTwice = true;
            passedTwice_.push_back({pool_[half].x, std::int32_t(pool_[half].y & ~kSaddleHalf)});
        } else
            pool_[other].y &= ~kSaddleHalf;
    }

    const std::uint64_t closedAt = traceOrder({pool_[rightCorner].x, y_});
    if (!passesTwice) {
        hand(loop_, level, closedAt);
        return;
    }
    // Cut at the points passed twice. Pieces that run round the other way have the other
    // colour inside: holes one level deeper, which outlines held since their corner closed
    // lie inside and must be drawn after.
    cutAtRepeatedCorners(loop_, pieces_);
    const std::span<const Corner> all(pieces_.corners);
    const auto piece = [&](std::size_t p) {
        return all.subspan(pieces_.starts[p], pieces_.starts[p + 1] - pieces_.starts[p]);
    };
    const std::size_t count = pieces_.starts.size() - 1;
    for (std::size_t p = 0; p < count; ++p) {
        if (isClockwise(piece(p)))
            continue;
        std::uint64_t since = UINT64_MAX;
        for (const Corner c : piece(p)) {
            if (std::find(passedTwice_.begin(), passedTwice_.end(), c) != passedTwice_.end())
                since = std::min(since, traceOrder(c));
        }
        held_.deepenInside(piece(p), since);
    }
    for (std::size_t p = 0; p < count; ++p)
        hand(piece(p), isClockwise(piece(p)) ? level : level + 1, closedAt);
}

// An outline goes to the sink at once when no saddle is open, else waits with the others.
void Sweep::hand(std::span<const Corner> corners, int level, std::uint64_t closedAt) {
    ++summary_.outlines;
    if (!saddlePartner_.empty()) {
        std::size_t lowest = 0;
        for (std::size_t i = 1; i < corners.size(); ++i) {
            if (corners[i].y < corners[lowest].y ||
                (corners[i].y == corners[lowest].y && corners[i].x < corners[lowest].x))
                lowest = i;
        }
        held_.hold(level, corners, corners[lowest], closedAt);
        return;
    }
    if (!held_.empty())
        summary_.deepestLevel = std::max(summary_.deepestLevel, held_.release(sink_));
    sink_.outline(level, corners);
    summary_.deepestLevel = std::max(summary_.deepestLevel, level);
}

}  // namespace

TraceSummary traceOutlines(DarkRows& rows, OutlineSink& sink) {
    const std::int32_t width = rows.width();
    const std::int32_t height = rows.height();
    if (width == 0) {
        for (std::int32_t y = 0; y < height; ++y)
            rows.nextRowUp();
        return {};
    }
    Sweep sweep(width, sink);
    std::vector<std::uint64_t> below(rows.words(), 0);
    std::vector<std::uint64_t> above(rows.words(), 0);
    for (std::int32_t y = 0; y <= height; ++y) {
        if (y < height) {
            const auto row = rows.nextRowUp();
            std::copy(row.begin(), row.end(), above.begin());
        } else {
            std::fill(above.begin(), above.end(), 0);
        }
        sweep.line(y, below, above);
        std::swap(below, above);
    }
    return sweep.finish();
}

}  // namespace plotwick::conversion
