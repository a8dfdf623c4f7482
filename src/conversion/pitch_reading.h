#pragma once

// The pitch field's text read once: "0." followed by the text, as a number of millimetres.
// Every use of the pitch (the readout, the report, both writers) starts from this reading, so
// the text's rule is written in one place.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace plotwick::conversion {

struct PitchReading {
    // "0." and the field's text, as the pitch is written in messages and reports.
    std::string text;
    // The pitch in millimetres, correctly rounded to extended precision; std::nullopt when
    // the text is no number (digits, an optional exponent, then spaces).
    std::optional<long double> millimetres;
    // The same number as decimal digits, read exactly: 0.<digits> times 10^exponent. The
    // exponent saturates far outside any pitch a writer takes. Meaningful with `millimetres`.
    std::string_view digits;
    std::int64_t exponent = 0;
};

// Reads `fieldText`; `digits` points into it, so the text must outlive the reading.
PitchReading readPitchField(std::string_view fieldText);

}  // namespace plotwick::conversion
