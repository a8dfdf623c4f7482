#include "conversion/picture_facts.h"

#include <limits>

#include "conversion/pitch_reading.h"

namespace plotwick::conversion {

PictureFacts pictureFacts(const platform::BmpFormat& format, const platform::MonoBitmap* mono,
                          std::string_view pitchFieldText, double minimumMillimetres,
                          MinimumWidthMemo* memo) {
    const PitchReading reading = readPitchField(pitchFieldText);
    PictureFacts facts;
    facts.width = format.width;
    facts.height = format.height;
    facts.pitchText = reading.text;
    if (reading.millimetres && *reading.millimetres > 0)
        facts.pitch = double(*reading.millimetres);
    if (format.hasResolution()) {
        facts.xPixelsPerMetre = format.xPixelsPerMetre;
        facts.yPixelsPerMetre = format.yPixelsPerMetre;
    }
    if (!mono || !facts.pitch)
        return facts;

    const std::int32_t side = minimumSquareSide(minimumMillimetres, *facts.pitch)
                                  .value_or(std::numeric_limits<std::int32_t>::max());
    MinimumFacts minimum;
    minimum.minimumMillimetres = minimumMillimetres;
    minimum.check = memo ? memo->at(*mono, side) : checkMinimumWidth(*mono, side);
    minimum.thinnestLineMillimetres = minimum.check.thinnestLine * *facts.pitch;
    minimum.narrowestGapMillimetres = minimum.check.narrowestGap * *facts.pitch;
    facts.minimum = minimum;
    return facts;
}

}  // namespace plotwick::conversion
