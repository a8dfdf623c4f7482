#pragma once

// The moment a file is made, as its creation-date attribute spells it: ISO 8601 with the
// time zone. Builds and tests that must give the same bytes every time set
// SOURCE_DATE_EPOCH, the convention of reproducible builds, to the seconds since 1970.

#include <ctime>
#include <optional>
#include <string>

namespace plotwick::platform {

// "2026-12-17T05:02:59+09:00": `now` in the local time zone, or, when `sourceDateEpoch` is a
// decimal number of seconds since 1970-01-01 00:00 UTC (digits only, up to the last second of
// the year 9999), that moment in UTC, "...+00:00". Any other text, and nullptr, leave `now`.
std::string creationDate(const char* sourceDateEpoch, std::time_t now);

// creationDate() of the environment's SOURCE_DATE_EPOCH and the clock. For the edges (window
// and command line); the engine takes the text it is given.
std::string creationDateNow();

// The text of SOURCE_DATE_EPOCH when it is set, not empty, and not what creationDate() reads,
// so that the current time is written instead; nullopt otherwise. The edges warn of it: a
// build that sets it means the file to be reproducible.
std::optional<std::string> ignoredSourceDateEpoch(const char* sourceDateEpoch);
std::optional<std::string> ignoredSourceDateEpochNow();

}  // namespace plotwick::platform
