/*
 * Gathers an outline that comes in pieces into one array and hands it to outline() whole.
 */
#include "conversion/outline_sink.h"

#include <vector>

namespace plotwick::conversion {

void OutlineSink::outlineInPieces(int level, std::size_t count, OutlinePieces& pieces) {
    std::vector<Corner> corners;
    corners.reserve(count);
    // Each piece is copied before the next call, since a piece stays valid only until then.
    for (auto piece = pieces.next(); !piece.empty(); piece = pieces.next())
        corners.insert(corners.end(), piece.begin(), piece.end());
    outline(level, corners);
}

}  // namespace plotwick::conversion
