#pragma once

// Which layers line up. Every RS-274X file says that its coordinates are the board's
// (.SameCoordinates); the layers converted for one set, at one place, also share an
// identifier there, so that a board house can tell them from layers placed another time.

#include <cstdint>
#include <string>
#include <string_view>

#include "conversion/x_choices.h"

namespace plotwick::conversion {

// The lower-left corner of the picture's frame on the board: `choices.origin`, or without one
// (half a pitch, three half pitches), where the pixels put it.
BoardPoint frameCorner(const XChoices& choices, std::uint64_t halfPitchNanometres);

// "" for an empty `setName`; otherwise the name-based GUID (an RFC 4122 version 3 UUID, in
// lower case) of the set's name and the corner, the same for the same two whatever else the
// layer is.
std::string sameCoordinatesIdent(std::string_view setName, BoardPoint corner);

}  // namespace plotwick::conversion
