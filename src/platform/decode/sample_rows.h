#pragma once

// Rows of samples as the libraries hand them out (grey or RGB, with or without alpha, 8 or 16
// bits a sample) turned into grey levels by the rules of grey_levels.h.

#include <cstddef>
#include <cstdint>

namespace plotwick::platform::decode {

struct SampleLayout {
    int samplesPerPixel = 1;
    bool colour = false;         // samples 0, 1, 2 are red, green, blue; else sample 0 is grey
    int alpha = -1;              // the alpha sample's index, -1 for none
    bool premultiplied = false;  // the colours are already multiplied by the alpha
    bool sixteen = false;        // two bytes a sample, else one
    bool bigEndian = true;       // the byte order of two-byte samples
    bool oneBit = false;         // the levels are 0 or 255 by the one-bit dark rule
};

// Writes the grey level of each of `pixels` pixels from `samples` to grey[0], grey[step],
// grey[2 step] ... (step 1 for a whole row, more for a pass of an interlaced picture).
void greyOfSamples(const std::uint8_t* samples, const SampleLayout& layout, std::size_t pixels,
                   std::uint8_t* grey, std::size_t step = 1);

}  // namespace plotwick::platform::decode
