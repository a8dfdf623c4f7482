/*
 * Looks up each output form's command-line letter, default extension, pitch check and writer in
 * one table, so each public function is a lookup. writeGerberIn alone adds work: with a progress
 * it wraps the picture in ProgressRows and hands the writer a copy of the job around it.
 */
#include "conversion/output_form.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "conversion/coordinate_text.h"
#include "conversion/exact_pitch.h"
#include "conversion/gerber_writer.h"
#include "conversion/gerber_x_writer.h"
#include "conversion/progress.h"
#include "platform/core/errors.h"

namespace plotwick::conversion {

namespace {

std::uint64_t writeStrokes(platform::TextOutput& output, const GerberJob& job) {
    return writeGerber(output, job.picture, job.aperture, job.pitchFieldText);
}

std::uint64_t writeRegions(platform::TextOutput& output, const GerberJob& job) {
    return writeGerberX(output, job).contours;
}

// A text that parses as a pitch can still be refused by indistinctPitchMessage; a parse failure's
// message becomes the problem instead.
std::optional<std::string> strokePitchProblem(std::string_view fieldText) {
    try {
        return indistinctPitchMessage(Pitch::fromFieldText(fieldText));
    } catch (const platform::EConvertError& e) {
        return std::string(e.what());
    }
}

std::optional<std::string> regionPitchProblem(std::string_view fieldText) {
    try {
        // Only whether the text parses as an exact pitch matters here; the parsed value is
        // dropped.
        ExactPitch::fromFieldText(fieldText);
    } catch (const platform::EConvertError& e) {
        return std::string(e.what());
    }
    return std::nullopt;
}

// Entries must sit in kForms in the enum's order, since traitsOf indexes by value: Rs274D is 0,
// Rs274X is 1.
struct FormTraits {
    OutputForm form;
    std::string_view letter;
    std::string_view extension;
    std::uint64_t (*write)(platform::TextOutput&, const GerberJob&);
    std::optional<std::string> (*pitchProblem)(std::string_view);
};

// Indexed by the form's value.
constexpr std::array<FormTraits, 2> kForms = {{
    {OutputForm::Rs274D, "d", ".grb", writeStrokes, strokePitchProblem},
    {OutputForm::Rs274X, "x", ".gbr", writeRegions, regionPitchProblem},
}};

const FormTraits& traitsOf(OutputForm form) {
    return kForms[static_cast<std::size_t>(form)];
}

}  // namespace

std::string_view letterOf(OutputForm form) {
    return traitsOf(form).letter;
}

// The comparison is exact, so "D" or " x" gives std::nullopt.
std::optional<OutputForm> outputFormOfLetter(std::string_view letter) {
    for (const FormTraits& traits : kForms) {
        if (traits.letter == letter)
            return traits.form;
    }
    return std::nullopt;
}

std::string_view defaultExtension(OutputForm form) {
    return traitsOf(form).extension;
}

std::optional<std::string> pitchProblem(OutputForm form, std::string_view pitchFieldText) {
    return traitsOf(form).pitchProblem(pitchFieldText);
}

std::uint64_t writeGerberIn(OutputForm form, platform::TextOutput& output, const GerberJob& job) {
    if (job.progress == nullptr)
        return traitsOf(form).write(output, job);
    // Negative sizes count as 0 here, so a width of -5 adds no column steps to the total.
    ProgressRows watched(
        job.picture, *job.progress,
        stepsAfterRows(form, std::max(job.picture.width(), 0), std::max(job.picture.height(), 0)));
    // The copy differs from the job only in its picture, which now reports each row as it is read.
    const GerberJob watchedJob{watched, job.aperture,   job.pitchFieldText, job.pictureName,
                               job.x,   job.provenance, job.progress,       job.spoolFolder};
    return traitsOf(form).write(output, watchedJob);
}

std::int32_t stepsAfterRows(OutputForm form, std::int32_t width, std::int32_t height) {
    // Only RS-274X has steps after the rows.
    return form == OutputForm::Rs274X ? regionStepsAfterRows(width, height) : 0;
}

}  // namespace plotwick::conversion
