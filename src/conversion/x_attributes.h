#pragma once

// What the RS-274X file says about itself: the plain comment naming the picture, and the file
// attributes a board house reads (which software made it and when, which layer and side it
// is, and whether its dark area is material or the absence of it). They go either as the
// format's standard comments, "G04 #@! TF...*", which every reader takes silently, or as
// real attribute statements, "%TF...*%", which older readers report as errors.

#include <cstdint>
#include <string>
#include <string_view>

#include "conversion/x_choices.h"

namespace plotwick::conversion {

// "Legend,Top", "Copper,L1,Top", "Copper,L<copperLayers>,Bot", "Soldermask,Bot",
// "Other,Artwork Top", "Other,Artwork Bot".
std::string fileFunction(const XChoices& choices);

// "Negative" for a solder mask, whose dark areas are its openings; "Positive" otherwise. It
// follows the layer alone: the negative choice changes which pixels are dark, not this.
std::string_view filePolarity(Layer layer);

// The records of the attributes, each followed by CR LF, for a picture of `width` x `height`
// pixels: the plain comment "G04 Plotwick, from <name>, <width> x <height> pixels, pitch
// <pitch> mm*" (without ", from <name>" when the name keeps nothing), then
// .GenerationSoftware (Plotwick, the program, the version), .CreationDate (left out when
// empty), .FileFunction, .FilePolarity and .SameCoordinates (with `sameCoordinatesIdent`
// unless it is empty). Texts from outside keep only what a comment or an attribute field can
// hold (see commentSafeName; commas go from fields too).
std::string fileAttributeRecords(const XChoices& choices, const Provenance& provenance,
                                 std::string_view pictureName, std::int32_t width,
                                 std::int32_t height, std::string_view pitchMillimetres,
                                 std::string_view sameCoordinatesIdent = "");

// The .MD5 record, which stands just before the file's end: the signature of every byte
// before it but CR and LF (see platform::Md5Output), as the attributes' style writes it.
std::string md5Record(const XChoices& choices, std::string_view hexDigest);

// The aperture attribute the regions take, as a record, or "" where none applies: copper art
// is "NonConductor" copper (lettering, logos), which a board house must not take for
// tracks; the other layers have no function for regions that would say more.
std::string regionAttributeRecord(const XChoices& choices);

// `name` with every character dropped that a G04 comment cannot hold: bytes outside
// printable ASCII (0x20..0x7E, so every byte of a multi-byte UTF-8 character), '*' and '%'.
std::string commentSafeName(std::string_view name);

}  // namespace plotwick::conversion
