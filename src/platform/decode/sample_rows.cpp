#include "platform/decode/sample_rows.h"

#include <cstring>

#include "platform/decode/grey_levels.h"

namespace plotwick::platform::decode {

namespace {

unsigned sampleAt(const std::uint8_t* pixel, int index, const SampleLayout& layout) {
    if (!layout.sixteen)
        return pixel[index];
    const std::uint8_t* at = pixel + 2 * index;
    const unsigned value =
        layout.bigEndian ? unsigned(at[0]) << 8 | at[1] : unsigned(at[1]) << 8 | at[0];
    return eightBitOf(value);
}

// A colour sample under `alpha` over white; a premultiplied one has its share of the colour
// already, so only the white behind is added.
unsigned laid(unsigned colour, unsigned alpha, bool premultiplied) {
    if (!premultiplied)
        return overWhite(colour, alpha);
    const unsigned sum = colour + 255 - alpha;
    return sum > 255 ? 255 : sum;
}

}  // namespace

void greyOfSamples(const std::uint8_t* samples, const SampleLayout& layout, std::size_t pixels,
                   std::uint8_t* grey, std::size_t step) {
    // The common case of a grey picture of 8 bits: the samples are the levels.
    if (!layout.colour && layout.alpha < 0 && !layout.sixteen && layout.samplesPerPixel == 1 &&
        !layout.oneBit && step == 1) {
        std::memcpy(grey, samples, pixels);
        return;
    }
    const std::size_t pixelBytes = std::size_t(layout.samplesPerPixel) * (layout.sixteen ? 2 : 1);
    for (std::size_t i = 0; i < pixels; ++i) {
        const std::uint8_t* pixel = samples + i * pixelBytes;
        unsigned red = sampleAt(pixel, 0, layout);
        unsigned green = layout.colour ? sampleAt(pixel, 1, layout) : red;
        unsigned blue = layout.colour ? sampleAt(pixel, 2, layout) : red;
        if (layout.alpha >= 0) {
            const unsigned alpha = sampleAt(pixel, layout.alpha, layout);
            red = laid(red, alpha, layout.premultiplied);
            green = laid(green, alpha, layout.premultiplied);
            blue = laid(blue, alpha, layout.premultiplied);
        }
        grey[i * step] = layout.oneBit ? oneBitLevelOf(red, green, blue) : lumaOf(red, green, blue);
    }
}

}  // namespace plotwick::platform::decode
