#pragma once

// An independent reading of traced outlines, for the tests: the outlines painted with their
// polarity at pixel centres, level after level, and the checks every outline must pass on its
// own (edges on pixel boundaries between a dark and a white pixel, closed simple loops that
// turn at every corner), and each outline's true depth among the others. It shares nothing
// with the tracer but the corner type.

#include <algorithm>
#include <cstdint>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "conversion/outline_tracer.h"

namespace plotwick::conversion::testing {

// A picture as the tests draw it: dark[row][column], row 0 the bottom row.
struct Grid {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::vector<bool>> dark;

    bool at(std::int32_t x, std::int32_t y) const {
        return x >= 0 && y >= 0 && x < width && y < height && dark[std::size_t(y)][std::size_t(x)];
    }
};

struct TracedOutline {
    int level = 0;
    std::vector<Corner> corners;
};

// Every outline a sink is handed, in order.
class CollectedOutlines : public OutlineSink {
  public:
    void outline(int level, std::span<const Corner> corners) override {
        outlines.push_back({level, {corners.begin(), corners.end()}});
    }
    void outlineInPieces(int level, std::size_t count, OutlinePieces& pieces) override {
        ++inPieces;
        OutlineSink::outlineInPieces(level, count, pieces);
    }
    std::vector<TracedOutline> outlines;
    std::size_t inPieces = 0;  // of the outlines, those handed in pieces
};

// The outlines painted: each level in order, dark for odd levels and white for even ones,
// over every pixel whose centre the outline encloses (even-odd rule, crossings counted on a
// ray to the left).
inline Grid paint(const std::vector<TracedOutline>& outlines, std::int32_t width,
                  std::int32_t height) {
    Grid grid{
        width, height,
        std::vector<std::vector<bool>>(std::size_t(height), std::vector<bool>(std::size_t(width)))};
    std::vector<const TracedOutline*> order;
    for (const auto& o : outlines)
        order.push_back(&o);
    std::stable_sort(order.begin(), order.end(),
                     [](const auto* a, const auto* b) { return a->level < b->level; });
    for (const TracedOutline* o : order) {
        for (std::int32_t y = 0; y < height; ++y) {
            // The columns where the ray at this row's centre crosses a vertical edge.
            std::vector<std::int32_t> crossings;
            for (std::size_t i = 0; i < o->corners.size(); ++i) {
                const Corner a = o->corners[i];
                const Corner b = o->corners[(i + 1) % o->corners.size()];
                if (a.x == b.x && std::min(a.y, b.y) <= y && y < std::max(a.y, b.y))
                    crossings.push_back(a.x);
            }
            std::sort(crossings.begin(), crossings.end());
            for (std::size_t i = 0; i + 1 < crossings.size(); i += 2) {
                for (std::int32_t x = std::max(crossings[i], 0);
                     x < std::min(crossings[i + 1], width); ++x)
                    grid.dark[std::size_t(y)][std::size_t(x)] = o->level % 2 == 1;
            }
        }
    }
    return grid;
}

// How many of `outlines` enclose each pixel's centre (even-odd rule), by row and column.
inline std::vector<std::vector<int>> enclosingCounts(const std::vector<TracedOutline>& outlines,
                                                     std::int32_t width, std::int32_t height) {
    std::vector<std::vector<int>> counts(std::size_t(height),
                                         std::vector<int>(std::size_t(width), 0));
    for (const TracedOutline& o : outlines) {
        for (std::int32_t y = 0; y < height; ++y) {
            std::vector<std::int32_t> crossings;
            for (std::size_t i = 0; i < o.corners.size(); ++i) {
                const Corner a = o.corners[i];
                const Corner b = o.corners[(i + 1) % o.corners.size()];
                if (a.x == b.x && std::min(a.y, b.y) <= y && y < std::max(a.y, b.y))
                    crossings.push_back(a.x);
            }
            std::sort(crossings.begin(), crossings.end());
            for (std::size_t i = 0; i + 1 < crossings.size(); i += 2)
                for (std::int32_t x = std::max(crossings[i], 0);
                     x < std::min(crossings[i + 1], width); ++x)
                    ++counts[std::size_t(y)][std::size_t(x)];
        }
    }
    return counts;
}

// What is wrong with the levels of `outlines`, or "" when nothing is: each must be its true
// depth, one more than the number of other outlines round it (counted at the pixel just
// inside its lowest left corner), and the levels must run from 1 without a gap.
inline std::string levelFaults(const std::vector<TracedOutline>& outlines, std::int32_t width,
                               std::int32_t height) {
    std::ostringstream faults;
    const auto counts = enclosingCounts(outlines, width, height);
    std::set<int> levels;
    for (std::size_t n = 0; n < outlines.size(); ++n) {
        const auto& c = outlines[n].corners;
        if (c.empty())
            continue;
        const auto lowest = *std::min_element(c.begin(), c.end(), [](Corner p, Corner q) {
            return std::tie(p.y, p.x) < std::tie(q.y, q.x);
        });
        if (lowest.x < 0 || lowest.y < 0 || lowest.x >= width || lowest.y >= height)
            continue;  // outlineFaults reports it
        const int depth = counts[std::size_t(lowest.y)][std::size_t(lowest.x)];
        if (outlines[n].level != depth)
            faults << "outline " << n << " at level " << outlines[n].level << " lies at depth "
                   << depth << "; ";
        levels.insert(outlines[n].level);
    }
    if (!levels.empty() && (*levels.begin() != 1 || *levels.rbegin() != int(levels.size())))
        faults << "the levels do not run from 1 without a gap; ";
    return faults.str();
}

// What is wrong with the outlines of `picture`, or "" when nothing is: an edge not between a
// dark and a white pixel, a boundary edge on no outline or on two, an open or self-touching
// loop, a zero-length edge, a corner where the outline goes straight on, a level whose parity
// is not the colour inside.
inline std::string outlineFaults(const std::vector<TracedOutline>& outlines, const Grid& picture) {
    std::ostringstream faults;
    // Unit edges: (x, y, vertical?) with the edge from (x, y) one step right or up.
    std::set<std::tuple<std::int32_t, std::int32_t, bool>> seen;
    for (std::size_t n = 0; n < outlines.size(); ++n) {
        const auto& c = outlines[n].corners;
        if (c.size() < 4 || c.size() % 2 != 0) {
            faults << "outline " << n << " has " << c.size() << " corners; ";
            continue;
        }
        std::set<std::pair<std::int32_t, std::int32_t>> corners;
        for (std::size_t i = 0; i < c.size(); ++i) {
            const Corner a = c[i];
            const Corner b = c[(i + 1) % c.size()];
            const Corner after = c[(i + 2) % c.size()];
            if (!corners.insert({a.x, a.y}).second)
                faults << "outline " << n << " passes (" << a.x << "," << a.y << ") twice; ";
            if ((a.x != b.x) == (a.y != b.y))
                faults << "outline " << n
                       << " has an edge that is not axis-parallel or has no length; ";
            if ((a.x == b.x) == (b.x == after.x))
                faults << "outline " << n << " goes straight on at (" << b.x << "," << b.y << "); ";
            const bool vertical = a.x == b.x;
            const std::int32_t from = vertical ? std::min(a.y, b.y) : std::min(a.x, b.x);
            const std::int32_t to = vertical ? std::max(a.y, b.y) : std::max(a.x, b.x);
            for (std::int32_t s = from; s < to; ++s) {
                const std::int32_t x = vertical ? a.x : s;
                const std::int32_t y = vertical ? s : a.y;
                const bool one = vertical ? picture.at(x - 1, y) : picture.at(x, y - 1);
                const bool two = vertical ? picture.at(x, y) : picture.at(x, y);
                if (one == two)
                    faults << "outline " << n << " runs between two like pixels at (" << x << ","
                           << y << "); ";
                if (!seen.insert({x, y, vertical}).second)
                    faults << "edge (" << x << "," << y << ") on two outlines; ";
            }
        }
        // The colour just inside: the pixel above and right of the lowest left corner.
        const auto lowest = *std::min_element(c.begin(), c.end(), [](Corner p, Corner q) {
            return std::tie(p.y, p.x) < std::tie(q.y, q.x);
        });
        if (picture.at(lowest.x, lowest.y) != (outlines[n].level % 2 == 1))
            faults << "outline " << n << " at level " << outlines[n].level
                   << " has the other colour inside; ";
    }
    for (std::int32_t y = 0; y <= picture.height; ++y) {
        for (std::int32_t x = 0; x <= picture.width; ++x) {
            if (picture.at(x - 1, y) != picture.at(x, y) && y < picture.height &&
                !seen.count({x, y, true}))
                faults << "vertical boundary (" << x << "," << y << ") on no outline; ";
            if (picture.at(x, y - 1) != picture.at(x, y) && x < picture.width &&
                !seen.count({x, y, false}))
                faults << "horizontal boundary (" << x << "," << y << ") on no outline; ";
        }
    }
    return faults.str();
}

}  // namespace plotwick::conversion::testing
