#pragma once

// When the window makes a file, as its .CreationDate attribute says it. Stands in for the
// platform's shared helper of the same contract until the window takes that one.

#include <string>

namespace plotwick {

// This moment in ISO 8601 with the local zone's offset: "2026-12-17T05:02:59+09:00". When
// SOURCE_DATE_EPOCH holds a number of seconds since 1970 (digits only, up to the year
// 9999), that moment in UTC instead, as "+00:00", so that a build or a golden file comes out
// the same every time; any other value is ignored.
std::string creationDate();

}  // namespace plotwick
